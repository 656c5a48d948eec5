// Interim mission visitors until they are in: no mission brings a visitor aboard, so the lists
// are always empty.
#include "visitors.h"

void visitor_free_all() {}
