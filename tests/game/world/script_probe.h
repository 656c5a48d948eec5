// A mission script that shows which events reached an object: each of its handlers raises one
// user flag of the object's own id (mission ids 2048-4095 keep flags), so a test sees what the
// dispatchers ran rather than that they were called.
#pragma once
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "world/dynamic.h"

// The events a probe listens for; a key of -1 leaves that handler out.
struct ProbeKeys {
  int dock_key = -1;
  int region = -1;
  int waypoint = -1;
  int hull = 50;                    // the condition-drop threshold
  int killer = kScriptIdAnyKiller;  // the destroyed handler's killer id
};

// The user flag each handler raises.
constexpr uint16_t kProbeEntry = kFlagUser1;
constexpr uint16_t kProbeArrival = kFlagUser1 << 1;
constexpr uint16_t kProbeHit = kFlagUser1 << 2;
constexpr uint16_t kProbeHull = kFlagUser1 << 3;
constexpr uint16_t kProbeDestroyed = kFlagUser1 << 4;
constexpr uint16_t kProbeRemoved = kFlagUser1 << 5;
constexpr uint16_t kProbeDocked = kFlagUser1 << 6;
constexpr uint16_t kProbeRegion = kFlagUser1 << 7;
constexpr uint16_t kProbeWaypoint = kFlagUser1 << 8;

// A script whose handler for each signal key k (1-9) raises user flag k of the object's id.
inline std::vector<uint8_t> signal_listener_script(const std::vector<int>& keys) {
  std::vector<uint8_t> b = {kScriptStart, 0, 0, 0, 0, 10, kScriptStartEnd, kScriptFilter, 0, 0, 0, 0};
  for (int k : keys) {
    const uint8_t handler[] = {20, 8, 0, static_cast<uint8_t>(k), 0, static_cast<uint8_t>(87 + k), 1, 0x00, 0x10};
    b.insert(b.end(), std::begin(handler), std::end(handler));
  }
  const size_t length = b.size() - 7 + 1;
  b[10] = static_cast<uint8_t>(length & 0xff);
  b[11] = static_cast<uint8_t>(length >> 8);
  return b;
}

// The script: a start record, no start orders, one block of handlers.
inline std::vector<uint8_t> probe_script(const ProbeKeys& k) {
  std::vector<uint8_t> b = {kScriptStart, 0, 0, 0, 0, 10, kScriptStartEnd, kScriptFilter, 0, 0, 0, 0};
  const size_t filter = 7;
  auto put16 = [&](int v) {
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
  };
  auto handler = [&](uint8_t op, std::vector<int> ids, uint16_t flag) {
    const size_t at = b.size();
    b.push_back(op);
    put16(0);
    if (op == 22) {
      put16(ids[0]);
      b.push_back(static_cast<uint8_t>(ids[1]));
    } else {
      for (int id : ids) put16(id);
    }
    int n = 1;
    while ((kFlagUser1 << (n - 1)) != flag) ++n;
    b.push_back(static_cast<uint8_t>(87 + n));  // flagN 1 self
    b.push_back(1);
    put16(kScriptIdSelf);
    const size_t length = b.size() - at - 1;
    b[at + 1] = static_cast<uint8_t>(length & 0xff);
    b[at + 2] = static_cast<uint8_t>(length >> 8);
  };
  handler(19, {}, kProbeEntry);
  handler(31, {kScriptIdSelf}, kProbeArrival);
  handler(21, {kScriptIdSelf}, kProbeHit);
  handler(22, {kScriptIdSelf, k.hull}, kProbeHull);
  handler(25, {kScriptIdSelf, k.killer}, kProbeDestroyed);
  handler(32, {kScriptIdSelf}, kProbeRemoved);
  if (k.dock_key >= 0) handler(97, {k.dock_key}, kProbeDocked);
  if (k.region >= 0) handler(24, {k.region}, kProbeRegion);
  if (k.waypoint >= 0) handler(23, {k.waypoint}, kProbeWaypoint);
  const size_t length = b.size() - filter + 1;
  b[filter + 3] = static_cast<uint8_t>(length & 0xff);
  b[filter + 4] = static_cast<uint8_t>(length >> 8);
  return b;
}

// Gives the object the bytes as its script (the end byte appended as the mission loader does);
// the object frees it with its other texts.
inline void give_script_bytes(DynamicObject* o, const std::vector<uint8_t>& bytes) {
  delete[] o->script_text[kScriptBuffer];
  char* buffer = new char[bytes.size() + 1];
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = static_cast<char>(kScriptEnd);
  o->script_text[kScriptBuffer] = buffer;
  o->script_length = static_cast<int16_t>(bytes.size());
  const int32_t filter = script_find_first_filter(script_view(o));
  o->script_handlers = filter >= 0 ? buffer + filter : nullptr;
  o->script_start_order = nullptr;
}

// The object takes the mission id and a probe script.
inline void give_probe(DynamicObject* o, int mission_id, const ProbeKeys& keys = {}) {
  object_set_ids(o, mission_id, o->dynamic_id);
  give_script_bytes(o, probe_script(keys));
}

inline bool probe_seen(const DynamicObject* o, uint16_t flag) { return script_flag_test(flag, object_id(o)) != 0; }
inline void probe_clear(const DynamicObject* o) { script_flag_clear(0xffff, object_id(o)); }
