// The game's orderly shutdown, run once before every exit, and its flags.
#pragma once

extern int g_shutdown_done;  // 1 once game_shutdown has run
extern int g_quick_exit;     // 1 when the resource libraries are ending the program

// Releases what the game holds; only its first call does anything.
void game_shutdown();
// The resource libraries' fatal exit runs this first: a quick shutdown.
void game_mfs_fatal_hook();
