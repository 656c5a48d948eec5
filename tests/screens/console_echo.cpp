// The whole program runs in one process, and the window that the first test opens stays open:
// from then on console text is drawn there instead of reaching the standard streams. With the
// echo on from the start, the tests that read a refusal's message on stderr see it whatever
// ran before them.
#include <stdlib.h>

namespace {
[[maybe_unused]] const int g_echo_from_the_start = setenv("VORK_CONSOLE_ECHO", "1", 0);
}  // namespace
