// Interim part of the engine that the tear-down calls: no object file exists yet, so there is
// nothing to close.
#include "zve/zve.h"

int zvePofClose() { return 0; }
