// The game loop and the start and end of a game, as the outer loop calls them, and the
// frame globals the simulation reads.
#pragma once
#include <cstdint>

// Written only by the frame loop.
extern int32_t g_frame_ms;    // the last frame's duration, 10..500 (100 at the start)
extern int32_t g_tick_count;  // 100-ms ticks of running game time
extern int32_t g_hold;        // the world stands still while it is not 0

// Runs one game: the ship screens and flight. 1 when the player quits the program.
int main_loop();
// Builds the world around the test object and starts it in flight.
void restart_test_object();
// Saves the commander profile and SETUP.CFG.
void save_player_profile();
// Forgets the whole game state.
void flush_game();
// Frees the mission texts.
void mission_texts_free();
