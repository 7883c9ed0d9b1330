#include "WizError.h"
