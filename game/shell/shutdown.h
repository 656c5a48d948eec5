// The game's orderly shutdown, run once before every exit, and the fatal exits.
#pragma once

extern int g_shutdown_done;  // 1 once game_shutdown has run
extern int g_quick_exit;     // 1 when the resource libraries are ending the program

// Releases what the game holds; only its first call does anything.
void game_shutdown();
// The resource libraries' fatal exit runs this first: a quick shutdown.
void game_mfs_fatal_hook();
// The fatal exit of the ship screens and the player-ship library: shutdown, then
// "FATAL ERROR, FRONTEND: %s", exit code 1.
[[noreturn]] void frontend_fatal_error(const char* message);
// The program-wide fatal exit that i_fail ends in: shutdown, then "FATAL ERROR, ZVE: %s",
// exit code 1.
[[noreturn]] void game_fatal_exit(const char* message);
// Installs the fatal exits above in the platform layer and the player-ship library.
void install_fatal_exits();
