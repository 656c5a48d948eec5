// One process runs every test of this program: once a test has opened the window, console text
// is drawn there and no longer reaches the standard streams. With the echo on from the start,
// the tests that read the program's messages see them whatever ran before them.
#include <stdlib.h>

namespace {
[[maybe_unused]] const int g_console_echo = setenv("VORK_CONSOLE_ECHO", "1", 0);
}  // namespace
