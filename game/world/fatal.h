// The world's fatal exits: the game's refusal (the shutdown, the message in the window until a
// key and on the standard error stream), then the exit code the caller names (the class
// database, the group cache and the loaders end the program this way). Tests and fuzz targets
// set a hook that sees the exit instead; it must not return.
#pragma once

using WorldExitFn = void (*)(int exit_code, const char* message);
void world_set_exit_hook(WorldExitFn fn);

// 1 while a hook sees the exits (the caller may then skip what only a player needs).
bool world_exit_hooked();
// The bare exit: the hook, then the program ends with the code; no shutdown, no message (the
// caller has written it).
[[noreturn]] void world_exit(int exit_code, const char* message);

// The message is written as it is (it carries its own newline).
[[noreturn]] void world_fatal(int exit_code, const char* message);
// The same with a printf format.
[[noreturn]] void world_fatalf(int exit_code, const char* format, ...) __attribute__((format(printf, 2, 3)));
