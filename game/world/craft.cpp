// The 29 own-craft records: construction, the resets, start-up's preparation and the release
// at shutdown, and the answers about the player's craft that the game shell asks.
#include <new>

#include "cockpit/cockpit.h"
#include "shell/out_of_memory.h"
#include "ship/craftrecords.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/world.h"

// Holds the own-craft records and brings them to known states. Each record's constructor runs
// craft_reset, which finishes through craft_reset_state; craft_records_prepare then gives every
// slot its kind flags and weapon mounts from its index, and craft_records_free releases the
// mounts. Until the preparation has run, a record's mounts pointer is null. The lookups turn a
// plain object pointer back into a record by comparing addresses with the array.
CraftRecord g_craft[kCraftSlots];
CraftRecord* g_current_craft = nullptr;

namespace {

constexpr int32_t kRadarRangeStart = 25;
constexpr uint8_t kHudStyleStart = 3;
constexpr uint8_t kRadarModeStart = 2;
constexpr uint8_t kSelectionStart = 5;
constexpr uint8_t kCombatStateStart = 2;
constexpr int32_t kResetInts1169 = 20000;
constexpr int16_t kShieldSettingStart = 20;
constexpr int16_t kFullPercent = 100;
constexpr int32_t kDriveEnergyStart = 10000;
constexpr int32_t kWeaponEnergyStart = 29999;

// The energy counters as a reset leaves them: {requested, delivered, reserved, scale, period}.
constexpr EnergyCounter kEnergyStart[kEnergyCounters] = {
    {0, 0, 0, 256, 1000}, {0, 0, 0, 256, 0}, {0, 0, 1000, 256, 200}, {0, 0, 0, 256, 0}, {0, 0, 0, 256, 0}};

}  // namespace

CraftRecord::CraftRecord() { craft_reset(this); }

void craft_reset(CraftRecord* c) {
  // Only the link is cleared here; the record is not taken out of a region's list.
  c->region = nullptr;
  // Clears the one bit and leaves the base object's other flags as they were.
  c->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  c->throttle_input = 0;
  c->court_martial_minute = 0;
  c->radar_range = kRadarRangeStart;
  c->planet_nav_item = nullptr;
  c->hud_style_775 = c->hud_style_776 = kHudStyleStart;
  c->left_page = c->left_column = c->left_row = 0;
  c->nav_page = c->nav_column = c->nav_row = 0;
  c->saved_left_page = 0;
  c->active_display = 0;
  c->radar_mode = kRadarModeStart;
  c->nav_display_on = c->radar_display_on = c->left_display_on = 1;
  c->radar_filter = kRadarFilterDefault;
  c->gun_selection = c->weapon_selection = kSelectionStart;
  c->hud_target = nullptr;
  c->throttle = 0;
  c->status = kCraftStatusAboard;
  c->crew_display = 0;
  c->weapons_submode = 1;
  c->reset_1104 = 0;
  c->armed = 0;
  c->orbit_request = 0;
  c->drive_engaged = c->drive_available = 0;
  c->combat_state = kCombatStateStart;
  c->small_craft_display = 0;
  c->p_key_mode = 0;
  c->transit_scene = 0;
  c->target_lock = 0;
  c->control_mode = 0;
  c->fly_to_target = 0;
  c->hover = 0;
  c->forward_thrust = c->retro_thrust = 0;
  c->warn_aimed = c->warn_locks = c->warn_shots = 0;
  c->incoming_1128 = c->incoming_1129 = 0;
  c->selected_turret = 0;
  c->intruder_mark = 0;
  c->hover_velocity = Vec3{};
  c->energy_pool = 0;
  c->sun_power = 0;
  c->shield_energy = 0;
  for (int32_t& v : c->reset_1169) v = kResetInts1169;
  c->shield_reserve = 0;
  c->shield_setting = kShieldSettingStart;
  c->gun_aim_mode = 0;
  c->cloak_timer = 0;
  c->landing_delay = 0;
  matrix_identity(&c->gun_aim);
  c->radiation = 0;
  // Sets the drive and weapon energy too, which the lines above leave out. Called alone, it renews
  // condition and energy without touching controls, displays, probes or crew.
  craft_reset_state(c);
  for (ProbeSlot& p : c->probes) probe_slot_init(&p);
  // The pointers are dropped, not deleted.
  for (DynamicObject*& d : c->drones) d = nullptr;
  // The fill is needed because the member's own default of 0 is not the empty mark.
  for (uint8_t& b : c->crew_aboard) b = kNoCrew;
}

void craft_reset_state(CraftRecord* c) {
  for (auto& table : c->jolt)
    for (uint8_t& b : table) b = 0;
  c->drive_efficiency_1 = c->drive_efficiency_2 = kFullPercent;
  c->pilot_life = c->copilot_life = kFullPercent;
  c->drive_energy = kDriveEnergyStart;
  c->weapon_energy = kWeaponEnergyStart;
  for (int i = 0; i < kEnergyCounters; ++i) c->energy[i] = kEnergyStart[i];
  // This and the rests below carry fractions between frames; cleared, no time from before the
  // reset counts toward the next step.
  c->energy_step_ms = 0;
  c->thrust_usage[0] = c->thrust_usage[1] = 0;
  c->thrust_asked[0] = c->thrust_asked[1] = 0;
  c->radiation_rest = c->reserve_rest = c->drive_use_rest = 0;
}

// Compares addresses instead of subtracting pointers, so an object outside the array is a valid
// argument.
int craft_index_of(const SpaceObject* object) {
  for (int i = 0; i < kCraftSlots; ++i)
    if (object == &g_craft[i]) return i;
  return -1;
}

CraftRecord* craft_record_of(const SpaceObject* object) {
  const int i = object ? craft_index_of(object) : -1;
  return i >= 0 ? &g_craft[i] : nullptr;
}

CraftRecord* craft_flown_after_loss(CraftRecord* flown) {
  CraftRecord* capital = &g_craft[kCraftCapitalShip];
  // With the flown craft destroyed (3) and the capital ship in flight (1) the capital ship is
  // returned; with the capital ship aboard (0) the flown craft stays. A null argument comes back
  // as null.
  if (flown && !craft_status_listed(flown->status) && craft_status_listed(capital->status)) return capital;
  return flown;
}

void craft_radar_filter_place(CraftRecord* c, bool surface) {
  c->radar_filter &= ~kRadarFilterPlace;
  // From the default 0x63f9 a surface gives 0x7f6bf9 and space 0x7f73f9.
  c->radar_filter |= (surface ? kRadarFilterSurface : kRadarFilterSpace) | kRadarFilterOwn;
}

void weapon_mount_reset(WeaponMount* m) {
  m->slot = kMountEmpty;
  m->locked_target = nullptr;
  m->lock_state = 0;
  // The count is shared, so resetting any one mount invalidates the whole radar list.
  g_radar_count = -1;
}

void probe_slot_init(ProbeSlot* s) {
  s->object = nullptr;
  s->launch_minute = 0;
  s->state = 0;
  s->hold = 0;
  s->jumps = 0;
  s->index = 0;
  s->item = kNoItem;
}

void craft_records_prepare() {
  for (int i = 0; i < kCraftSlots; ++i) {
    CraftRecord& c = g_craft[i];
    for (DynamicObject*& d : c.drones) d = nullptr;
    c.magazine_count = 0;
    // Deleting null does nothing, so the first preparation and a repeated one both work.
    delete[] c.magazines;
    c.magazines = nullptr;
    c.status = kCraftStatusAboard;
    c.region = nullptr;
    c.kind_capital_ship = i == kCraftCapitalShip;
    c.kind_interceptor = i >= kInterceptorFirst && i <= kInterceptorLast;
    c.kind_shuttle = i >= kShuttleFirst && i <= kShuttleLast;
    c.kind_atv = i >= kAtvFirst && i <= kAtvLast;
    c.kind_other = i >= kOtherCraftFirst;
    const int mounts = i == kCraftCapitalShip ? kCapitalShipMounts : kCraftMounts;
    delete[] c.mounts;
    // The nothrow form reports failure as null, hence the check below.
    c.mounts = new (std::nothrow) WeaponMount[mounts]();
    if (!c.mounts) out_of_memory("craft", __LINE__);
    // A new mount's slot is 0, not kMountEmpty, so each one must be reset before use.
    for (int m = 0; m < mounts; ++m) weapon_mount_reset(&c.mounts[m]);
    c.craft_slot = static_cast<int16_t>(i);
    // The capital ship's display switches keep the values they had.
    if (i != kCraftCapitalShip) c.nav_display_on = c.radar_display_on = c.left_display_on = 1;
  }
}

void craft_records_free() {
  for (CraftRecord& c : g_craft) {
    delete[] c.mounts;
    // Null lets a later craft_records_prepare delete the pointer again without harm.
    c.mounts = nullptr;
    dynamic_free(&c);
  }
}

int player_craft_is_atv() { return g_current_craft && object_is_atv(g_current_craft) ? 1 : 0; }

// The craft must not be null.
RegionRecord* craft_region(CraftRecord* craft) { return craft->region; }
