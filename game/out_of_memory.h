// The program's exit after a failed allocation: "Memory allocation failed at %s, line %d",
// exit code 10, after the game's shutdown.
#pragma once

[[noreturn]] void out_of_memory(const char* source, int line);
