// The input of the playing fuzz target: its bytes read as a script of the scripted input's
// events (keys, modifiers, the pointer and its left button), each after a delay counted in
// frames of fixed length. The seed writer encodes readable scripts the same way, and a finding
// decodes to a script the real program can be given.
//
// Every event is three bytes, so that a changed byte changes one event. The first byte's bits
// 0-2 say what it is, bits 3-5 how many frames (0..7) pass before it; longer pauses take a wait,
// so that random bytes give many events rather than long plays:
//   0 <key> <mods>   press and release, with the modifiers of bits 0-2 (Shift, Ctrl, Alt) held,
//                    1 + bits 6-7 of the first byte times
//   1 <key> -        press only               4 <x> <y>   pointer to x, y
//   2 <key> -        release                  5 <x> <y>   pointer there, left button down
//   3 <n> -          no event: n more frames  6 <x> <y>   pointer there, left button up
//   7                as 0
// A key byte picks from kPlayKeys (modulo its size); x and y are scaled from 0..255 to the
// 640 x 480 client area. A last event cut short by the end of the input is dropped.
#pragma once
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/scripted_input.h"

// The play's frame: every present and every sleep of the game moves its clock on by this much.
constexpr uint32_t kPlayFrameMs = 50;

// Every key of the keyboard the host maps, the ones flight uses most first.
inline constexpr SDL_Scancode kPlayKeys[] = {
    SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE,
    SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F, SDL_SCANCODE_G,
    SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_M, SDL_SCANCODE_N,
    SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_Q, SDL_SCANCODE_R, SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_U,
    SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X, SDL_SCANCODE_Y, SDL_SCANCODE_Z,
    SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6,
    SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0,
    SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE, SDL_SCANCODE_HOME, SDL_SCANCODE_END, SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_PAGEDOWN,
    SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6,
    SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12,
    SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE, SDL_SCANCODE_SLASH,
    SDL_SCANCODE_TAB, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_PAUSE, SDL_SCANCODE_PRINTSCREEN,
    SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_NUMLOCKCLEAR,
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
    SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_MULTIPLY,
    SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_ENTER,
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT,
    SDL_SCANCODE_RALT,
};
inline constexpr SDL_Scancode kPlayModifiers[] = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT};

constexpr int kPlayClientWidth = 640;
constexpr int kPlayClientHeight = 480;
constexpr size_t kPlayEventBytes = 3;
constexpr uint32_t kPlayMaxDelay = 7;  // frames the first byte carries
constexpr uint32_t kPlayMaxWait = 255;  // frames a wait adds

// One scripted event and the frames that pass before it (after the event before).
struct PlayStep {
  uint32_t frames = 0;
  ScriptedEvent event;
};

inline std::vector<PlayStep> play_decode(const uint8_t* data, size_t size) {
  std::vector<PlayStep> steps;
  uint32_t frames = 0;
  auto event = [&](ScriptedKind kind, int scancode, int x = 0, int y = 0) {
    steps.push_back({frames, {frames * kPlayFrameMs, kind, scancode, x, y, {}}});
    frames = 0;
  };
  for (size_t i = 0; i + kPlayEventBytes <= size; i += kPlayEventBytes) {
    const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
    frames += (op >> 3) & kPlayMaxDelay;
    const int key = kPlayKeys[a % std::size(kPlayKeys)];
    switch (op & 7) {
      case 1: event(ScriptedKind::Down, key); break;
      case 2: event(ScriptedKind::Up, key); break;
      case 3: frames += a; break;
      case 4: case 5: case 6: {
        static constexpr ScriptedKind kKinds[] = {ScriptedKind::Move, ScriptedKind::Press, ScriptedKind::Release};
        event(kKinds[(op & 7) - 4], 0, a * kPlayClientWidth / 256, b * kPlayClientHeight / 256);
        break;
      }
      default:
        for (size_t m = 0; m < std::size(kPlayModifiers); ++m)
          if (b & (1 << m)) event(ScriptedKind::Down, kPlayModifiers[m]);
        for (int n = 0; n <= op >> 6; ++n) event(ScriptedKind::Key, key);
        for (size_t m = std::size(kPlayModifiers); m-- > 0;)
          if (b & (1 << m)) event(ScriptedKind::Up, kPlayModifiers[m]);
        break;
    }
  }
  return steps;
}

// The bytes of a script, its delays in milliseconds rounded up to whole frames of the play (a
// delay in the game's frames taken as frames of the play). Null for a key outside kPlayKeys
// and for a wait, which the play cannot hold: its frames are all it has.
inline std::optional<std::vector<uint8_t>> play_encode(const std::vector<ScriptedEvent>& script) {
  std::vector<uint8_t> bytes;
  auto add = [&](uint32_t frames, int op, int a, int b) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>((frames << 3) | op), static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
  };
  for (const ScriptedEvent& e : script) {
    if (e.kind == ScriptedKind::Wait) return std::nullopt;
    uint32_t frames = e.in_frames ? e.delay : (e.delay + kPlayFrameMs - 1) / kPlayFrameMs;
    while (frames > kPlayMaxDelay) {
      const uint32_t wait = std::min(frames - kPlayMaxDelay, kPlayMaxWait);
      add(0, 3, static_cast<int>(wait), 0);
      frames -= wait;
    }
    if (e.kind == ScriptedKind::Key || e.kind == ScriptedKind::Down || e.kind == ScriptedKind::Up) {
      size_t k = 0;
      while (k < std::size(kPlayKeys) && kPlayKeys[k] != e.scancode) ++k;
      if (k == std::size(kPlayKeys)) return std::nullopt;
      add(frames, static_cast<int>(e.kind), static_cast<int>(k), 0);
    } else {
      auto scaled = [](int v, int extent) { return std::clamp((v * 256 + extent - 1) / extent, 0, 255); };
      add(frames, static_cast<int>(e.kind) + 1, scaled(e.x, kPlayClientWidth), scaled(e.y, kPlayClientHeight));
    }
  }
  return bytes;
}
// A script of scripted-input lines as bytes; null when a line does not read or a key has no byte.
inline std::optional<std::vector<uint8_t>> play_encode_script(const std::string& text, std::string* error) {
  std::vector<ScriptedEvent> script;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ScriptedEvent e;
    if (host_scripted_input_parse(line, &e, error)) script.push_back(e);
    else if (!error->empty()) return std::nullopt;
  }
  auto bytes = play_encode(script);
  if (!bytes) *error = "a key or a wait the play input has no byte for";
  return bytes;
}

// Mutations of whole events, so that the events after the one changed keep their bytes and
// their meaning: a byte inserted or erased would shift every later event into another kind and
// key. One of: a field of an event changed (its key, a modifier, its delay, kind or repeats), a
// random event inserted, an event repeated or erased, a run of events copied elsewhere. The
// result is whole events, at most max_size bytes and never empty when there is room for one.
inline void play_mutate(std::vector<uint8_t>& bytes, size_t max_size, uint32_t seed) {
  std::minstd_rand rng(seed);
  auto below = [&rng](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  auto byte = [&rng] { return static_cast<uint8_t>(rng() >> 8); };
  bytes.resize(bytes.size() / kPlayEventBytes * kPlayEventBytes);
  const size_t room = max_size / kPlayEventBytes;
  if (!room) return;
  auto at = [&bytes](size_t event) { return bytes.begin() + static_cast<ptrdiff_t>(event * kPlayEventBytes); };
  auto insert = [&](size_t before, const std::vector<uint8_t>& events) {
    bytes.insert(at(before), events.begin(), events.end());
  };
  for (;;) {
    const size_t events = bytes.size() / kPlayEventBytes;
    switch (below(5)) {
      case 0: {  // a field of one event
        if (!events) continue;
        uint8_t* e = &*at(below(events));
        switch (below(5)) {
          case 0: e[1] = static_cast<uint8_t>(below(std::size(kPlayKeys))); break;
          case 1: e[2] ^= static_cast<uint8_t>(1 << below(std::size(kPlayModifiers))); break;
          case 2: e[0] = static_cast<uint8_t>((e[0] & ~0x38) | below(kPlayMaxDelay + 1) << 3); break;
          case 3: e[0] = static_cast<uint8_t>((e[0] & ~7) | below(8)); break;
          default: e[0] = static_cast<uint8_t>((e[0] & 0x3f) | below(4) << 6); break;
        }
        return;
      }
      case 1: {  // a random event, a key with modifiers as often as all the others
        if (events >= room) continue;
        uint8_t op = byte(), a = byte();
        if (below(2)) op &= ~7;
        if ((op & 7) == 3) a %= 41;  // a wait of at most 2 s: longer ones only cost frames
        insert(below(events + 1), {op, a, byte()});
        return;
      }
      case 2: {  // an event repeated
        if (!events || events >= room) continue;
        const size_t e = below(events);
        insert(e + 1, std::vector<uint8_t>(at(e), at(e + 1)));
        return;
      }
      case 3: {  // an event erased
        if (events < 2) continue;
        const size_t e = below(events);
        bytes.erase(at(e), at(e + 1));
        return;
      }
      default: {  // a run of up to 8 events copied to another place
        if (!events || events >= room) continue;
        const size_t from = below(events);
        const size_t n = 1 + below(std::min({events - from, room - events, size_t{8}}));
        insert(below(events + 1), std::vector<uint8_t>(at(from), at(from + n)));
        return;
      }
    }
  }
}

// The first events of one play followed by the last of another, cut at random event bounds and
// at most max_size bytes long.
inline std::vector<uint8_t> play_cross(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second,
                                       size_t max_size, uint32_t seed) {
  std::minstd_rand rng(seed);
  const size_t a = first.size() / kPlayEventBytes, b = second.size() / kPlayEventBytes;
  const size_t head = rng() % (a + 1), tail = b - rng() % (b + 1);
  std::vector<uint8_t> out(first.begin(), first.begin() + static_cast<ptrdiff_t>(head * kPlayEventBytes));
  out.insert(out.end(), second.begin() + static_cast<ptrdiff_t>(tail * kPlayEventBytes),
             second.begin() + static_cast<ptrdiff_t>(b * kPlayEventBytes));
  out.resize(std::min(out.size(), max_size / kPlayEventBytes * kPlayEventBytes));
  return out;
}
