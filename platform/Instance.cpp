#include "Instance.h"
