// Scripted input (see scripted_input.h).
#include "scripted_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host_sdl.h"
#include "hostdisplay.h"
#include "hostfile.h"

namespace {

enum class Kind { Key, Down, Up, Move, Press, Release, Shot };

struct ScriptEvent {
  uint32_t delay = 0;
  Kind kind = Kind::Key;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  int x = 0, y = 0;
  std::string file;
};

bool g_loaded = false;
std::deque<ScriptEvent> g_events;
uint32_t g_last_push = 0;
uint16_t g_mod = 0;
uint32_t g_buttons = 0;

void load() {
  g_loaded = true;
  const char* name = std::getenv("VORK_SCRIPTED_KEYS");
  if (!name || !*name) return;
  std::ifstream in(name);
  if (!in) {
    std::fprintf(stderr, "VORK_SCRIPTED_KEYS: cannot open %s\n", name);
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream s(line);
    ScriptEvent e;
    std::string word;
    if (!(s >> e.delay >> word)) continue;
    if (word == "key" || word == "down" || word == "up") {
      std::string key;
      std::getline(s >> std::ws, key);
      while (!key.empty() && (key.back() == ' ' || key.back() == '\r')) key.pop_back();
      e.kind = word == "key" ? Kind::Key : word == "down" ? Kind::Down : Kind::Up;
      e.scancode = SDL_GetScancodeFromName(key.c_str());
      if (e.scancode == SDL_SCANCODE_UNKNOWN) {
        std::fprintf(stderr, "VORK_SCRIPTED_KEYS: unknown key '%s'\n", key.c_str());
        continue;
      }
    } else if (word == "move" || word == "press" || word == "release") {
      if (!(s >> e.x >> e.y)) continue;
      e.kind = word == "move" ? Kind::Move : word == "press" ? Kind::Press : Kind::Release;
    } else if (word == "shot") {
      if (!(s >> e.file)) continue;
      e.kind = Kind::Shot;
    } else {
      std::fprintf(stderr, "VORK_SCRIPTED_KEYS: unknown event '%s'\n", word.c_str());
      continue;
    }
    g_events.push_back(e);
  }
  g_last_push = SDL_GetTicks();
}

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

void push_button(int x, int y, bool down) {
  push_move(x, y);
  if (down) g_buttons |= SDL_BUTTON_LMASK;
  else g_buttons &= ~SDL_BUTTON_LMASK;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window_id();
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

}  // namespace

void host_scripted_input_pump() {
  if (!g_loaded) load();
  if (g_events.empty() || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  const uint32_t now = SDL_GetTicks();
  while (!g_events.empty() && now - g_last_push >= g_events.front().delay) {
    const ScriptEvent e = g_events.front();
    g_events.pop_front();
    g_last_push = now;
    switch (e.kind) {
      case Kind::Key: push_key(e.scancode, true); push_key(e.scancode, false); break;
      case Kind::Down: push_key(e.scancode, true); break;
      case Kind::Up: push_key(e.scancode, false); break;
      case Kind::Move: push_move(e.x, e.y); break;
      case Kind::Press: push_button(e.x, e.y, true); break;
      case Kind::Release: push_button(e.x, e.y, false); break;
      case Kind::Shot:
        if (!host_write_display_pcx(e.file.c_str()))
          std::fprintf(stderr, "VORK_SCRIPTED_KEYS: cannot write %s\n", e.file.c_str());
        break;
    }
  }
}

bool host_write_display_pcx(const char* path) {
  const int w = host_display_width(), h = host_display_height();
  const uint8_t* pixels = host_display_pixels();
  const int row_bytes = w + (w & 1);
  std::string out(128, '\0');
  auto u16 = [&out](size_t at, int v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
  };
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoded
  out[3] = 8;   // bits per pixel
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
      if (v >= 0xC0) out += char(0xC1);
      out += char(v);
    }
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
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = modifiers;
  SDL_PushEvent(&e);
}
