// Test facility: scripted input for runs of the real program without a person at the keys.
// When the environment variable VORK_SCRIPTED_KEYS names a file, its events are pushed into
// SDL's queue as real input while the program pumps its messages, so they take exactly the
// path that typed keys and mouse clicks take. One event per line ('#' starts a comment):
//   <delay> key <SDL key name>     press and release ("N", "Q", "Return", "Escape")
//   <delay> down <SDL key name>    press only (modifiers stay held until "up")
//   <delay> up <SDL key name>
//   <delay> move <x> <y>           pointer to a client position
//   <delay> press <x> <y>          pointer there, left button down
//   <delay> release <x> <y>        pointer there, left button up
//   <delay> rpress <x> <y>         pointer there, right button down
//   <delay> rrelease <x> <y>       pointer there, right button up
//   <delay> shot <file>            the displayed 8-bit picture with its palette, as a PCX
//   <delay> wait <limit ms> <text> holds the later events until a mark holding the text
//   <delay> close                  the window's close box, as a window manager sends it
// A delay counts from the previous event (the first from the first pump): "N" is N ms of the
// wall clock, "Nf" N frames the game presented (on its still pictures, the logo and the main
// menu, which present none, its passes there; headless, flight presents one every 40 ms at
// most). A run must pass on a slow or busy machine as on a fast one, so a script waits on the
// game: on its frames, or on its marks with "wait". Plain
// milliseconds are for rules about real time (a logo that shows for 3 s; flight's own clock,
// which runs with the wall clock while a frame takes less than 500 ms), and even there the
// next line waits for the state that follows.
//
// Marks are texts the program notes as it runs (host_scripted_input_mark): every line it writes
// through its logging calls (console, debug log, error reports), and its states. The
// input events between two waits make one action (a click, Alt+Q, a typed name), and the game
// answers it after its first event: a wait takes the first mark that holds its text (a
// substring, case-sensitive) among those noted since the first key, button or pointer event
// after the previous wait was pushed, and after the mark the previous wait took. A mark noted
// before that event does not count. Without such a mark within the limit (counted from the end
// of the wait's delay) it writes
//   VORK_SCRIPTED_KEYS: line N: no '<text>' within L ms
// to the standard error and goes on. A shot counts as no input. Events the program ends before
// (a wait whose mark never came, a key after it) are reported when it ends, as
//   VORK_SCRIPTED_KEYS: line N: '<event>' and K more unplayed at exit
// so that a run cannot pass on the part of its script it never reached.
//
// A state is a mark whose text begins with the word "state" and a blank: the program marks one
// when a screen, dialog or refusal is shown and takes input. The host knows no state's name;
// the game names its own.
//
// With VORK_SCRIPTED_MARKS set, the states are written to the standard error as they are
// marked, for writing a script, and a mark that is no state as a wait takes it:
//   VORK_SCRIPTED_TAKEN: <mark>
//
// Buttons stay held until their release, so a left press during a right press makes a
// two-button drag. A line that does not read is reported with its line number and skipped.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

enum class ScriptedKind { Key, Down, Up, Move, Press, Release, Shot, RightPress, RightRelease, Wait, Close };

// One event of a script; scancode is an SDL scan code.
struct ScriptedEvent {
  uint32_t delay = 0;
  ScriptedKind kind = ScriptedKind::Key;
  int scancode = 0;
  int x = 0, y = 0;
  std::string file;        // of a shot; the text a wait waits for
  bool in_frames = false;  // the delay counts frames presented, not ms
  uint32_t limit = 0;      // of a wait, in ms
  int line = 0;            // in its script, for the reports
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

// Runs these events instead of the file's, from the next pump on, with no marks, frames or
// held wait left from before; an empty list ends the script. For tests of the waits.
void host_scripted_input_run(const std::vector<ScriptedEvent>& events);

// Notes a mark for the script's waits (see above); costs next to nothing without a script.
void host_scripted_input_mark(const char* text);
// Writes the report of the events left unplayed (see above) to the standard error; false when
// none are left. The program's exit calls it once a script file was read.
bool host_scripted_input_report_unplayed();
// Whether marks are taken: a script with events left is running.
bool host_scripted_input_takes_marks();
// Whether a key can still come: a window a person sees, or, headless, a script with events
// left. A wait for a key that nobody can press would never end.
bool host_key_can_come();
// Counts a frame the game presented, for the delays in frames.
void host_scripted_input_frame();

// Pushes one event into SDL's queue now, ignoring its delay, with the modifiers and buttons
// that earlier events left held. The file's events and in-process players go through it.
void host_scripted_input_push(const ScriptedEvent& event);

// Writes the display's picture (palette indices) with its palette as a PCX file (version 5,
// 8 bits, one plane, the 256-colour block at the end). false when it cannot be written.
bool host_write_display_pcx(const char* path);

// Pushes one key event (an SDL scan code, down or up, with the modifier state) into SDL's
// queue as typed input. The scripted input and the input tests use it.
void host_push_key_event(int scancode, bool down, uint16_t modifiers);
