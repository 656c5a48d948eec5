// The program's exit after a failed allocation: the game's shutdown, then "Memory allocation
// failed at %s, line %d" and exit code 10. With a null file it only runs the shutdown and
// returns (the normal end of the game uses it so).
#pragma once

void out_of_memory(const char* source, int line);
