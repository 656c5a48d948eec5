// The capital ship's sensor probes: launching one from a probe slot, relaying the news of a
// region a probe watches, how well the probes cover a region, and rebuilding the slots from
// the player record.
#include "world/probes.h"

#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/update.h"

char g_text_buffer[kTextBufferSize] = {};

namespace {

constexpr int kSystemPerson = 0;
constexpr int kNavigator = 4;
constexpr int kRefusalMs = 1000;
constexpr int kMessageMs = 500;
// Launching a probe draws two units from the launcher's consumer.
constexpr int kProbeConsumer = 5;
constexpr int kProbeLaunchUnits = 2;
constexpr int kProbeTube = 0;

constexpr int kSlotNavigating = 2;
constexpr int kSlotInOrbit = 3;
constexpr int kSlotReady = 1;

// The probes by item, long range first: jumps they may make and the coverage they give.
constexpr int kProbeItemFirst = 196;
struct ProbeKind {
  int range;
  int coverage;
};
constexpr ProbeKind kProbeKinds[] = {{8, 100}, {6, 75}, {4, 50}};

const ProbeKind* kind_of(int item) {
  const int k = item - kProbeItemFirst;
  return k >= 0 && k < static_cast<int>(sizeof kProbeKinds / sizeof kProbeKinds[0]) ? &kProbeKinds[k] : nullptr;
}

// A launched probe that is not held and lies in the region.
bool watches(const ProbeSlot& slot, const RegionRecord* region) {
  return (slot.state == kSlotNavigating || slot.state == kSlotInOrbit) && slot.hold == 0 && slot.object &&
         slot.object->region == region;
}

bool ship_in_flight() { return g_craft[kCraftCapitalShip].status == kCraftStatusInFlight; }

void say(int person, const char* text, const char* voice, int ms, int type) {
  const char* const voices[2] = {voice, nullptr};
  commlink_post(person, text, voices, ms, kColourMessage, type);
}

}  // namespace

int probe_slot_range(const ProbeSlot* slot) {
  const ProbeKind* kind = kind_of(slot->item);
  return kind ? kind->range : 0;
}

DynamicObject* probe_launch(int n) {
  if (n < 0 || n >= kProbeSlots || !g_player_ship) return nullptr;
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  if (!craft_power_request(ship, kProbeConsumer, kProbeLaunchUnits)) {
    say(kCommsOfficer, translate("DHV83KCM"), "DHV83KCM.WAV", kRefusalMs, kMessageNotice);
    return nullptr;
  }
  const uint16_t item = g_player_ship->ProbeSlotItem(static_cast<int16_t>(n));
  // Only probe items leave a probe slot, whatever the record holds.
  const int object_type = kind_of(item) ? item_class_index(item) : 0;
  if (object_type == 0) return nullptr;
  SpaceObject* made = object_launch(ship->region, kLaunchMissile, kProbeTube, nullptr, ship, object_type, nullptr);
  if (!made || !object_is_dynamic(made)) return nullptr;
  auto* probe = static_cast<DynamicObject*>(made);
  ProbeSlot& slot = ship->probes[n];
  slot.object = probe;
  probe->region = ship->region;
  slot.index = n;
  slot.state = kSlotNavigating;
  slot.hold = 0;
  slot.launch_minute = g_game_minutes;
  slot.jumps = 0;
  object_set_target(probe, nullptr);
  probe->order = kOrderPatrol;
  g_player_ship->MarkProbeLaunched(static_cast<int16_t>(n));
  say(kNavigator, translate("DHV82JNO"), "DHV82JNO.WAV", kMessageMs, kMessagePlain);
  return probe;
}

void probe_report(int, RegionRecord* region) {
  if (!ship_in_flight()) return;
  for (const ProbeSlot& slot : g_craft[kCraftCapitalShip].probes) {
    if (!watches(slot, region)) continue;
    commlink_post(kSystemPerson, g_text_buffer, nullptr, kMessageMs, kColourMessage, kMessagePlain);
    return;
  }
}

int region_probe_coverage(RegionRecord* region) {
  if (!region) return 0;
  if (region->coverage_cache != 0) return region->coverage_cache;
  if (!ship_in_flight()) return 0;
  for (const ProbeSlot& slot : g_craft[kCraftCapitalShip].probes)
    if (watches(slot, region))
      if (const ProbeKind* kind = kind_of(slot.item)) region->coverage_cache += kind->coverage;
  return region->coverage_cache;
}

void probe_slots_sync() {
  PlayerShip* p = g_player_ship;
  if (!p || !g_current_craft) return;
  for (int i = 0; i < kProbeSlots; ++i) {
    ProbeSlot& slot = g_craft[kCraftCapitalShip].probes[i];
    const auto index = static_cast<int16_t>(i);
    const uint16_t item = p->ProbeSlotItem(index);
    if (i == 0)
      if (FILE* log = gfx_debug_log(0)) {
        i_fprintf(log, "probe 0 status is %d\n", p->probe_states[0]);
        i_fprintf(log, "probe 0 itm is %d\n", item);
      }
    // Destroying an object twice does nothing the second time.
    if (item == kNoItem && slot.object) object_destroy(slot.object, nullptr, 0);
    if (p->probe_states[i] == kCraftDeployed) continue;
    if (slot.object) object_destroy(slot.object, nullptr, 0);
    probe_slot_init(&slot);
    slot.index = i;
    slot.item = item;
    if (item != kNoItem) slot.state = kSlotReady;
  }
}
