// Console output of the platform layer: text for the standard output and error streams
// is drawn into the window once it exists, and i_fprintf is the program's logging call.
// i_fail is the platform's fatal error: a message box, then the program-wide fatal exit.
#pragma once
#include <cstdio>

int i_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int i_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Message box "FATAL ERROR:" with the message, then the program-wide fatal exit.
[[noreturn]] void i_fail(const char* message);

// The program-wide fatal exit that i_fail ends in. The game installs its own (which shuts
// the game down first); the default prints "FATAL ERROR, ZVE: %s\n" and exits with code 1.
using FatalExitFn = void (*)(const char* message);
void i_SetFatalExit(FatalExitFn fn);
[[noreturn]] void i_FatalExit(const char* message);
