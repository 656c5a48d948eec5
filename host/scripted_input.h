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
//   <delay ms> rpress <x> <y>         pointer there, right button down
//   <delay ms> rrelease <x> <y>       pointer there, right button up
//   <delay ms> shot <file>            the displayed 8-bit picture with its palette, as a PCX
// The delay counts from the previous event (the first from the first pump). Buttons stay held
// until their release, so a left press during a right press makes a two-button drag. A line
// that does not read is reported with its line number and skipped.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

enum class ScriptedKind { Key, Down, Up, Move, Press, Release, Shot, RightPress, RightRelease };

// One event of a script; scancode is an SDL scan code.
struct ScriptedEvent {
  uint32_t delay = 0;
  ScriptedKind kind = ScriptedKind::Key;
  int scancode = 0;
  int x = 0, y = 0;
  std::string file;  // of a shot
};

// Reads one line of a script: false for a blank or comment line, and for a line it cannot read
// (with the reason in *error when given).
bool host_scripted_input_parse(const std::string& line, ScriptedEvent* event, std::string* error = nullptr);
// Reads a whole script into events; each line that does not read gives an error naming its
// line number ("line 3: ...").
std::vector<std::string> host_scripted_input_read(std::istream& in, std::vector<ScriptedEvent>* events);
// The line that parses back to the event (the delay first).
std::string host_scripted_input_format(const ScriptedEvent& event);

// Pushes the events that are due; called by the message pump. Does nothing without the file.
void host_scripted_input_pump();

// Pushes one event into SDL's queue now, ignoring its delay, with the modifiers and buttons
// that earlier events left held. The file's events and in-process players go through it.
void host_scripted_input_push(const ScriptedEvent& event);

// Writes the display's picture (palette indices) with its palette as a PCX file (version 5,
// 8 bits, one plane, the 256-colour block at the end). false when it cannot be written.
bool host_write_display_pcx(const char* path);

// Pushes one key event (an SDL scan code, down or up, with the modifier state) into SDL's
// queue as typed input. The scripted input and the input tests use it.
void host_push_key_event(int scancode, bool down, uint16_t modifiers);
