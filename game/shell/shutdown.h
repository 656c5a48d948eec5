// The game's orderly shutdown, run once before every exit, and the fatal exits.
#pragma once

extern int g_shutdown_done;  // 1 once game_shutdown has run
extern int g_quick_exit;     // 1 when the resource libraries are ending the program
// 1 once this process went past the holds on its run folder and home (held, or no lock to be had
// there): only then are the files there its own to tidy. A start refused before, or because
// another game holds them, removes nothing of theirs.
extern int g_folders_held;

#include <string>

#include "i32/state_marks.h"

// Releases what the game holds; only its first call does anything.
void game_shutdown();
// Every refusal the program ends with ends here: the shutdown, then the text in the window
// until a key (i_ShowRefusal, which notes the mark), then the exit code.
[[noreturn]] void game_refuse(int exit_code, const std::string& text, const char* mark = kStateRefusal);
// The shutdown of the resource libraries' fatal exit: it stops before the release steps.
void game_quick_shutdown();
// The resource libraries' fatal exit: the quick shutdown, then the message as a refusal with
// exit code 10.
[[noreturn]] void game_mfs_fatal_hook(const char* message);
// The fatal exit of the ship screens and the player-ship library: the refusal
// "FATAL ERROR, FRONTEND: %s", exit code 1.
[[noreturn]] void frontend_fatal_error(const char* message);
// The program-wide fatal exit that i_fail ends in: the refusal "FATAL ERROR, ZVE: %s", exit
// code 1.
[[noreturn]] void game_fatal_exit(const char* message);
// Installs the fatal exits above in the platform layer and the player-ship library, and the
// shutdown as what the window's quit message runs before its exit.
void install_fatal_exits();
