// The game's main and the process entry that leads to it.
#pragma once

// 1 in the full-screen build of the program (set before anything else runs).
extern int g_fullscreen_build;

// The outer loop's load of the current commander's record files: when they do not load, the
// record is deleted and the next game is new; when they do, the game goes on at the screen
// the record was saved on.
void load_current_commander();

// The games until the player quits: main menu, one game, saving, and again. A fuzz target
// plays through it in-process.
void game_outer_loop();

// The start of the game's main: console, banner, English, then init with the arguments; init's
// result.
int game_start(char** argv);

// The game's own main, called by the platform layer with its argument list.
int game_main(int argc, char** argv);

// The process entry: joins the arguments with single blanks into one command line and runs
// WinMain with it and game_main. Returns only when the window cannot be opened.
int vork_process_main(int argc, char** argv);
