// Test facility: scripted input for runs of the real program without a person at the keys.
// When the environment variable VORK_SCRIPTED_KEYS names a file, its events are pushed into
// SDL's queue as real input while the program pumps its messages, so they take exactly the
// path that typed keys and mouse clicks take. One event per line ('#' starts a comment):
//   <delay ms> key <SDL key name>     press and release ("N", "Q", "Return", "Escape")
//   <delay ms> down <SDL key name>    press only (modifiers stay held until "up")
//   <delay ms> up <SDL key name>
//   <delay ms> move <x> <y>           pointer to a client position
//   <delay ms> press <x> <y>          pointer there, left button down
//   <delay ms> release <x> <y>        pointer there, left button up
//   <delay ms> shot <file>            the displayed 8-bit picture with its palette, as a PCX
// The delay counts from the previous event (the first from the first pump).
#pragma once
#include <cstdint>

// Pushes the events that are due; called by the message pump. Does nothing without the file.
void host_scripted_input_pump();

// Writes the display's picture (palette indices) with its palette as a PCX file (version 5,
// 8 bits, one plane, the 256-colour block at the end). false when it cannot be written.
bool host_write_display_pcx(const char* path);

// Pushes one key event (an SDL scan code, down or up, with the modifier state) into SDL's
// queue as typed input. The scripted input and the input tests use it.
void host_push_key_event(int scancode, bool down, uint16_t modifiers);
