#include "SaverStore.h"
