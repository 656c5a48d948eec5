// Launch and recovery of the own craft: what the frame loop asks of it.
#pragma once

// Once a frame: the landing delays of the interceptors in flight.
void interceptor_return_timers();
// What selecting interceptor n or shuttle n (0-3) does: launch it, switch into it or call it
// back. The 12-second step runs it for a stolen craft.
void interceptor_command(int n);
void shuttle_command(int n);
