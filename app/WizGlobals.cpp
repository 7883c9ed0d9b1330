#include "WizGlobals.h"
