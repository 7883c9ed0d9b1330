#include "SystemFolders.h"
