// Interim launch and recovery until they are in: no craft lands, launches or returns.
#include "world/craftlaunch.h"

void interceptor_return_timers() {}
void interceptor_command(int) {}
void shuttle_command(int) {}
