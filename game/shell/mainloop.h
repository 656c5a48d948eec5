// The game loop and the start and end of a game, as the outer loop calls them.
#pragma once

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
