#include "SequenceFile.h"
