// Scripted input (see scripted_input.h).
#include "scripted_input.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host_sdl.h"
#include "hostdisplay.h"
#include "hostfile.h"

namespace {

using Kind = ScriptedKind;

// Events wait in g_events, from the script file or from host_scripted_input_run, and the pump
// passes the due ones from its front into SDL's queue. Marks gather in g_marks, and a wait at the
// front of the events searches them while the events behind it stay put. The file is read once, by
// whichever comes first of a pump, a mark or a question whether marks are taken.
bool g_loaded = false;
bool g_started = false;  // the first pump started the script's clock
std::deque<ScriptedEvent> g_events;
uint32_t g_last_push = 0;        // ms
uint32_t g_last_push_frame = 0;  // frames
uint32_t g_frames = 0;           // presented since start
bool g_waiting = false;          // the wait in front has begun to wait
bool g_new_action = true;        // the next input event starts the answer the next wait takes
uint32_t g_wait_start = 0;
// The marks a wait may take, oldest first; a long wait over a busy log keeps the latest.
std::deque<std::string> g_marks;
constexpr size_t kMarksKept = 4096;
// The front marks the wait in front has looked through already: each pass looks only at the new.
size_t g_marks_seen = 0;
// Modifiers and buttons held by earlier events. They outlast a single event, so "down Left Alt"
// followed by "key F4" sends F4 with KMOD_LALT set.
uint16_t g_mod = 0;
uint32_t g_buttons = 0;

void load() {
  // Set before anything can fail, so a missing variable or a file that does not open is not tried
  // again at every pump.
  g_loaded = true;
  const char* name = std::getenv("VORK_SCRIPTED_KEYS");
  if (!name || !*name) return;
  std::ifstream in(name);
  if (!in) {
    std::fprintf(stderr, "VORK_SCRIPTED_KEYS: cannot open %s\n", name);
    return;
  }
  std::vector<ScriptedEvent> events;
  // Lines that do not read are only reported; the events that did read still play.
  for (const std::string& error : host_scripted_input_read(in, &events))
    std::fprintf(stderr, "VORK_SCRIPTED_KEYS: %s\n", error.c_str());
  g_events.assign(events.begin(), events.end());
  // Exit handlers run in the reverse order of registration and construction, so one registered
  // after g_events was constructed still finds the queue alive.
  std::atexit([] { host_scripted_input_report_unplayed(); });
}

// Whether the event's delay has passed since the previous event.
bool due(const ScriptedEvent& e, uint32_t now) {
  // The unsigned differences stay right when a counter wraps: a last push at 0xFFFFFFF0 and now at
  // 0x10 give 0x20, or 32 ms.
  return e.in_frames ? g_frames - g_last_push_frame >= e.delay : now - g_last_push >= e.delay;
}

// With VORK_SCRIPTED_MARKS set, the states marked and the other marks a wait takes are written
// out, for writing a script.
bool marks_shown() {
  // The environment is asked once, at the first call; a later change of the variable has no
  // effect.
  static const bool shown = std::getenv("VORK_SCRIPTED_MARKS") != nullptr;
  return shown;
}

bool is_state(std::string_view mark) { return mark.starts_with("state "); }

// Takes the first mark holding the text, with the marks noted before it.
bool take_mark(const std::string& text) {
  // Marks already searched for this wait are skipped: with 5 marks and 3 seen, the search begins
  // at the fourth. The minimum keeps the start inside the queue.
  for (auto it = g_marks.begin() + static_cast<std::ptrdiff_t>(std::min(g_marks_seen, g_marks.size()));
       it != g_marks.end(); ++it)
    if (it->find(text) != std::string::npos) {
      if (marks_shown() && !is_state(*it)) std::fprintf(stderr, "VORK_SCRIPTED_TAKEN: %s\n", it->c_str());
      // The erase must follow the report, which still reads the mark. Dropping the earlier marks
      // too means the next wait can only take one noted after this one.
      g_marks.erase(g_marks.begin(), it + 1);
      g_marks_seen = 0;
      return true;
    }
  g_marks_seen = g_marks.size();
  return false;
}

// A wait lets the later events go once it took its mark or its limit passed (saying so).
bool wait_over(const ScriptedEvent& e, uint32_t now) {
  // The pump asks only once the wait's delay has passed, so the limit runs from that first call.
  // Later pumps find g_waiting set and keep the start.
  if (!g_waiting) {
    g_waiting = true;
    g_wait_start = now;
  }
  // The marks are searched before the limit is checked, so a wait with a limit of 0 still gets one
  // look at them.
  if (!take_mark(e.file)) {
    if (now - g_wait_start < e.limit) return false;
    std::fprintf(stderr, "VORK_SCRIPTED_KEYS: line %d: no '%s' within %u ms\n", e.line, e.file.c_str(),
                 static_cast<unsigned>(e.limit));
  }
  // A taken mark and a passed limit end the wait alike: the next input event begins a new action,
  // and the next wait searches from the front of the marks.
  g_waiting = false;
  g_new_action = true;
  g_marks_seen = 0;
  return true;
}

// Keys that are no modifiers give 0, which leaves g_mod unchanged in push_key.
uint16_t mod_of(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    default: return 0;
  }
}

uint32_t window_id() {
  SDL_Window* w = host_sdl_window();
  return w ? SDL_GetWindowID(w) : 0;
}

void push_key(SDL_Scancode sc, bool down) {
  // g_mod changes before the event is pushed, so the press of a modifier already carries its own
  // bit and its release no longer does.
  if (down) g_mod |= mod_of(sc);
  else g_mod &= static_cast<uint16_t>(~mod_of(sc));
  host_push_key_event(sc, down, g_mod);
}

void push_move(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window_id();
  e.motion.state = g_buttons;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void push_button(int x, int y, int button, bool down) {
  // The pointer moves first, with the buttons held until now, so it is in place when the button
  // changes. With left held, a right press sends a move with state 1; moves after it carry 1 | 4 =
  // 5.
  push_move(x, y);
  if (down) g_buttons |= SDL_BUTTON(button);
  else g_buttons &= ~SDL_BUTTON(button);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window_id();
  e.button.button = static_cast<uint8_t>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// The request a window manager's close box sends.
void push_close() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window_id();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}

// Reads digits only, at most nine of them.
bool whole_number(const std::string& text, uint32_t* value) {
  // Nine digits reach 999999999 at most, which fits 32 bits, so std::stoul cannot throw. Signs,
  // blanks and fractions are refused, and *value stays as it was.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = static_cast<uint32_t>(std::stoul(text));
  return true;
}

}  // namespace

bool host_scripted_input_parse(const std::string& text, ScriptedEvent* event, std::string* error) {
  // Cleared first, because host_scripted_input_read tells a line to report from one to pass over
  // by whether a reason was left here. *event is written only on success.
  if (error) error->clear();
  std::string line = text;
  // The comment is cut off before anything else is read, so neither a wait's text nor a file name
  // can hold a '#'.
  if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  std::istringstream s(line);
  ScriptedEvent e;
  std::string delay, word;
  if (!(s >> delay >> word)) return false;
  // The delay: whole milliseconds, or whole frames with an "f" behind.
  e.in_frames = delay.size() > 1 && delay.back() == 'f';
  // "250f" is read as 250 with in_frames set. A lone "f" does not count as a frame delay, so it
  // comes here whole and is refused.
  if (!whole_number(e.in_frames ? delay.substr(0, delay.size() - 1) : delay, &e.delay)) {
    if (error) *error = "the delay '" + delay + "' is not a whole number of ms or frames";
    return false;
  }
  if (word == "key" || word == "down" || word == "up") {
    std::string key;
    // The rest of the line is the name, since SDL's key names may hold blanks ("Left Shift").
    // Trailing blanks and the carriage return of a CR LF line end are trimmed before the lookup.
    std::getline(s >> std::ws, key);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\r')) key.pop_back();
    e.kind = word == "key" ? Kind::Key : word == "down" ? Kind::Down : Kind::Up;
    e.scancode = SDL_GetScancodeFromName(key.c_str());
    if (e.scancode == SDL_SCANCODE_UNKNOWN) {
      if (error) *error = "unknown key '" + key + "'";
      return false;
    }
  } else if (word == "move" || word == "press" || word == "release" || word == "rpress" || word == "rrelease") {
    std::string rest;
    // The second extraction has to fail: "move 10 20 30" is refused rather than read as 10 20.
    if (!(s >> e.x >> e.y) || (s >> rest)) {
      if (error) *error = "'" + word + "' needs two whole numbers x y";
      return false;
    }
    e.kind = word == "move"      ? Kind::Move
             : word == "press"   ? Kind::Press
             : word == "release" ? Kind::Release
             : word == "rpress"  ? Kind::RightPress
                                 : Kind::RightRelease;
  } else if (word == "close") {
    std::string rest;
    if (s >> rest) {
      if (error) *error = "'close' takes nothing after it";
      return false;
    }
    e.kind = Kind::Close;
  } else if (word == "shot") {
    if (!(s >> e.file)) return false;
    e.kind = Kind::Shot;
  } else if (word == "wait") {
    std::string limit;
    // Read as text so that whole_number can judge it. "wait 5000 state menu" gives the limit 5000
    // and the text "state menu"; a missing limit stays empty and is refused.
    s >> limit;
    std::getline(s >> std::ws, e.file);
    while (!e.file.empty() && (e.file.back() == ' ' || e.file.back() == '\r')) e.file.pop_back();
    if (!whole_number(limit, &e.limit) || e.file.empty()) {
      if (error) *error = "'wait' needs a limit in whole ms and a text";
      return false;
    }
    e.kind = Kind::Wait;
  } else {
    if (error) *error = "unknown event '" + word + "'";
    return false;
  }
  *event = e;
  return true;
}

std::vector<std::string> host_scripted_input_read(std::istream& in, std::vector<ScriptedEvent>* events) {
  std::vector<std::string> errors;
  std::string line, error;
  for (int number = 1; std::getline(in, line); ++number) {
    ScriptedEvent e;
    e.line = number;
    if (host_scripted_input_parse(line, &e, &error)) {
      // A successful parse replaces the whole event, its line number included, so the number is
      // set again.
      e.line = number;
      events->push_back(e);
    }
    else if (!error.empty()) errors.push_back("line " + std::to_string(number) + ": " + error);
  }
  return errors;
}

std::string host_scripted_input_format(const ScriptedEvent& e) {
  // Indexed by ScriptedKind, so the words must stand in the enumerators' order: Wait is 9 and
  // finds "wait". A new kind needs its word at the same place.
  static const char* const kWords[] = {"key",     "down", "up",     "move",     "press", "release",
                                       "shot",    "rpress", "rrelease", "wait", "close"};
  // A Move to 10 20 after 3 frames becomes "3f move 10 20".
  std::string line = std::to_string(e.delay) + (e.in_frames ? "f " : " ") + kWords[static_cast<int>(e.kind)] + " ";
  if (e.kind == Kind::Key || e.kind == Kind::Down || e.kind == Kind::Up)
    return line + SDL_GetScancodeName(static_cast<SDL_Scancode>(e.scancode));
  if (e.kind == Kind::Shot) return line + e.file;
  if (e.kind == Kind::Wait) return line + std::to_string(e.limit) + " " + e.file;
  // Nothing follows "close", so the blank added behind the word is taken off again.
  if (e.kind == Kind::Close) return line.substr(0, line.size() - 1);
  return line + std::to_string(e.x) + " " + std::to_string(e.y);
}

void host_scripted_input_push(const ScriptedEvent& e) {
  const auto sc = static_cast<SDL_Scancode>(e.scancode);
  switch (e.kind) {
    case Kind::Key: push_key(sc, true); push_key(sc, false); break;
    case Kind::Down: push_key(sc, true); break;
    case Kind::Up: push_key(sc, false); break;
    case Kind::Move: push_move(e.x, e.y); break;
    case Kind::Press: push_button(e.x, e.y, SDL_BUTTON_LEFT, true); break;
    case Kind::Release: push_button(e.x, e.y, SDL_BUTTON_LEFT, false); break;
    case Kind::RightPress: push_button(e.x, e.y, SDL_BUTTON_RIGHT, true); break;
    case Kind::RightRelease: push_button(e.x, e.y, SDL_BUTTON_RIGHT, false); break;
    case Kind::Shot:
      if (!host_write_display_pcx(e.file.c_str()))
        std::fprintf(stderr, "VORK_SCRIPTED_KEYS: cannot write %s\n", e.file.c_str());
      break;
    case Kind::Wait: break;  // the pump's
    case Kind::Close: push_close(); break;
  }
}

void host_scripted_input_pump() {
  if (!g_loaded) load();
  // Until SDL's events are up the script's clock does not start either, so the first delay counts
  // from the first pump that could push something.
  if (g_events.empty() || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  const uint32_t now = SDL_GetTicks();
  if (!g_started) {
    g_started = true;
    g_last_push = now;
    g_last_push_frame = g_frames;
  }
  // now is read once per pump and becomes the last push after each event. Events with a delay of 0
  // therefore go out together, while a longer delay ends the loop until a later pump.
  while (!g_events.empty() && due(g_events.front(), now)) {
    const ScriptedEvent& e = g_events.front();
    if (e.kind == Kind::Wait) {
      // The wait stays at the front and holds back everything behind it until a later pump finds
      // it over.
      if (!wait_over(e, now)) break;
    } else {
      // The game's answer to the events between two waits comes after the first of them.
      if (g_new_action && e.kind != Kind::Shot) {
        g_marks.clear();
        g_marks_seen = 0;
        g_new_action = false;
      }
      host_scripted_input_push(e);
    }
    g_events.pop_front();
    // The next delay counts from the actual push, not from the planned time: an event due at 100
    // ms but pushed at 140 puts a following delay of 50 at 190. A late pump shifts the script
    // instead of bunching its events.
    g_last_push = now;
    g_last_push_frame = g_frames;
  }
}

void host_scripted_input_run(const std::vector<ScriptedEvent>& events) {
  // Keeps the next pump from loading the script file over these events. Clearing g_started makes
  // that pump take both clocks anew, so g_frames can go on counting.
  g_loaded = true;
  g_events.assign(events.begin(), events.end());
  g_started = g_waiting = false;
  g_new_action = true;
  g_marks.clear();
  g_marks_seen = 0;
}

void host_scripted_input_mark(const char* text) {
  if (!g_loaded) load();
  if (g_events.empty() || !text) return;
  if (marks_shown() && is_state(text)) std::fprintf(stderr, "VORK_SCRIPTED_MARKS: %s\n", text);
  if (g_marks.size() >= kMarksKept) {
    g_marks.pop_front();
    // The dropped mark was one of those searched, so the count moves down with the queue. With
    // 4096 seen it becomes 4095, the index the new mark gets, and the wait still looks at it.
    if (g_marks_seen > 0) --g_marks_seen;
  }
  g_marks.emplace_back(text);
}

bool host_scripted_input_report_unplayed() {
  if (g_events.empty()) return false;
  const ScriptedEvent& e = g_events.front();
  std::fprintf(stderr, "VORK_SCRIPTED_KEYS: line %d: '%s' and %zu more unplayed at exit\n", e.line,
               host_scripted_input_format(e).c_str(), g_events.size() - 1);
  return true;
}

void host_scripted_input_frame() { ++g_frames; }

bool host_scripted_input_takes_marks() {
  // The script may not have been read yet when this is asked before the first pump; without the
  // load the answer would be false.
  if (!g_loaded) load();
  return !g_events.empty();
}

bool host_key_can_come() { return !host_sdl_headless() || host_scripted_input_takes_marks(); }

bool host_write_display_pcx(const char* path) {
  const int w = host_display_width(), h = host_display_height();
  const uint8_t* pixels = host_display_pixels();
  // PCX rows have an even length: a width of 641 takes 642 bytes, the last one a 0.
  const int row_bytes = w + (w & 1);
  // The 128-byte header starts as zeros, so the fields not set below, such as the left and top
  // edges, are 0.
  std::string out(128, '\0');
  // Room for the worst case (every byte behind a count) and the palette: grown byte by byte,
  // the string was copied to new memory a few dozen times for every shot.
  out.reserve(128 + 2 * size_t(row_bytes) * size_t(h) + 1 + 768);
  auto u16 = [&out](size_t at, int v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
  };
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoded
  out[3] = 8;   // bits per pixel
  // The header holds the last column and row, not the size: a width of 640 is stored as 639, bytes
  // 7F 02.
  u16(8, w - 1);
  u16(10, h - 1);
  u16(12, 72);
  u16(14, 72);
  out[65] = 1;  // planes
  u16(66, row_bytes);
  u16(68, 1);
  // Each byte as it is, those that would read as a run count behind a run of one.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < row_bytes; ++x) {
      const uint8_t v = x < w ? pixels[size_t(y) * size_t(w) + size_t(x)] : 0;
      // A byte with both top bits set reads as a run count, so 0xC5 is written as C1 C5, while
      // 0x20 stands alone.
      if (v >= 0xC0) out += char(0xC1);
      out += char(v);
    }
  // Readers look for this marker 769 bytes before the end of the file, so the palette has to be
  // the last thing written.
  out += char(12);
  for (int i = 0; i < 256; ++i) {
    const HostRgb c = host_display_palette_entry(i);
    out += char(c.r);
    out += char(c.g);
    out += char(c.b);
  }
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(path, "wb"));
  return f && std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
}

void host_push_key_event(int scancode, bool down, uint16_t modifiers) {
  const auto sc = static_cast<SDL_Scancode>(scancode);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window_id();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  // The key symbol follows from the scan code by SDL's current layout, as it would for a typed
  // key.
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = modifiers;
  SDL_PushEvent(&e);
}
