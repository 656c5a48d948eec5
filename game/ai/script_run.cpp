// The mission scripts' interpreter: one handler's conditions and actions, walked in order.
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "ai/script.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "raster/fixmath.h"
#include "shell/language.h"
#include "ship/playership.h"
#include "ship/reports.h"
#include "ship/visitors.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/events.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/update.h"

// Walks the bytecode of one script handler: conditional skips decide which records are reached,
// and each action reached changes the world, an object's orders or the player's record.
// script_run_handler finds the next record, script_condition judges the skips and run_action
// dispatches on the opcode byte, with the longer actions in helpers of their own. Operands are
// read at fixed byte offsets from the opcode, and object ids are resolved relative to the object
// that owns the script. Store actions share one global cargo tally, which has to be cleared and
// refilled before it is written to a hold. An action can also ask for the record after it to be
// skipped, which is how scripts react to a visitor change that had no effect.
const char* g_external_speaker_name = nullptr;

namespace {

constexpr int kScriptRunLogOpen = 1;
constexpr int kLastCondition = 30;
constexpr uint16_t kStatusActive = 0;
constexpr uint16_t kStatusCourtMartial = 1;
constexpr uint16_t kStatusIncarcerated = 5;
constexpr int kRelationRaces = kRaces;
// The craft kinds of damage_system take this many consecutive numbers each: 1 to 4, 5 to 8 and 9
// to 12.
constexpr int kSystemsOfKind = 4;
constexpr int32_t kDriveEnergyPerCharge = 1000000;
// The largest 32-bit value, close to 25 days when read as milliseconds, so a hidden object stays
// hidden unless a script brings it back.
constexpr int32_t kHiddenForGood = 2147483647;
constexpr int8_t kCloaked = 127;
// The bit means off, so switching generation on for a region clears it.
constexpr int kRegionAutogenOff = 0x100;
// Medal announcements and the scripts' messages stay on the comms line this long, in this colour.
constexpr int kMessageDuration = 1000;
constexpr int kMessageColour = 15;
constexpr int kExternalSpeaker = -20;

// The result can be null, so callers test it before they print.
FILE* log_open() { return gfx_debug_log(kScriptRunLogOpen); }

const char* on_off(int v) { return v ? "ON" : "OFF"; }

PlayerShip* commander() { return g_player_ship; }

SpaceObject* resolve(DynamicObject* self, const uint8_t* p) { return script_resolve_id(self, script_i16(p)); }
DynamicObject* resolve_dynamic(DynamicObject* self, const uint8_t* p) {
  return script_resolve_dynamic(self, script_i16(p));
}

// Gives null for a missing table or an index outside it, so a number from a script can be passed
// in unchecked.
RegionRecord* region_at(int index) {
  if (!g_regions || index < 0 || index >= g_region_count) return nullptr;
  return &g_regions[index];
}

RegionRecord* capital_region() { return g_craft[kCraftCapitalShip].region; }
// Null without a current craft; in_region then answers false.
RegionRecord* player_region() { return g_current_craft ? g_current_craft->region : nullptr; }

// A script's class that names no object type spawns nothing (the world would end the program).
bool object_type_valid(int type) { return type > 0 && type < g_class_record_count; }

// Two nulls do not count as a match: an object that has no region is not "in" a region that was
// not found.
bool in_region(const SpaceObject* o, const RegionRecord* r) { return o && r && o->region == r; }

// The object that tows X, when the link is confirmed from both ends.
SpaceObject* tower_of(const SpaceObject* x) {
  if (!x || !object_is_dynamic(x)) return nullptr;
  const DynamicObject* d = static_cast<const DynamicObject*>(x);
  // Checking the tower's own link as well keeps a one-sided towed_by from counting as a tow.
  return d->towed_by && d->towed_by->tow == x ? d->towed_by : nullptr;
}

}  // namespace

// Translates the script's bytes into small order codes; a byte not listed leaves its code at 0.
// Bytes 144 and 82 give mode 2 and after 1, which tow() packs as 2 << 16 | 1 = 131073.
ScriptTowCodes script_tow_codes(uint8_t mode_byte, uint8_t after_byte) {
  ScriptTowCodes c{0, 0};
  if (mode_byte == 144) c.mode = 2;
  else if (mode_byte == 145) c.mode = 1;
  if (after_byte == 11) c.after = 3;
  else if (after_byte == 16) c.after = 2;
  else if (after_byte == 82) c.after = 1;
  return c;
}

const char* medal_name(int medal) {
  static constexpr const char* kNames[kMedals] = {"ORDER OF THE UNIVERSE", "STAR OF MERIT",     "EYE OF ANDROMEDA",
                                                  "COMMANDER'S SHIELD",    "PLANETARY SHIELD",  "ORDER OF THE WRAITH",
                                                  "COMBAT SHIELD",         "AWARD FOR GALLANTRY"};
  // An out-of-range number gives an empty string instead of reading past the table.
  return medal >= 0 && medal < kMedals ? kNames[medal] : "";
}

void object_order_sar(DynamicObject* object, int n, int8_t v) {
  // A negative n keeps the destination the object already has, while the parameter and the order
  // are written regardless.
  if (n >= 0) object->route_destination = static_cast<int16_t>(n);
  object->order_param = v;
  object->order = kOrderSar;
}

void object_order_capture(DynamicObject* object, SpaceObject* target) {
  // Without a target, or with the object itself as target, its current order stays untouched.
  if (!target || target == object) return;
  object_set_target(object, target);
  object->goal = target;
  object->action = kActionPursue;
  // Strike is the default; it becomes a capture only when the object's class type is 23 or 24 and
  // the target is a dynamic object of the base type.
  object->order = kOrderStrike;
  if (object_is_dynamic(target)) {
    const int own = object_class_type(object);
    if ((own == 23 || own == 24) && object_class_type(static_cast<DynamicObject*>(target)) == kClassTypeBase)
      object->order = kOrderCapture;
    object_mark_hostile(object, target);
  }
}

// Judges one condition record. Bytes 2-3 and 4-5 are two signed operands whose meaning depends on
// the code. An unresolved object makes the tests that need one fail instead of stopping the
// script, and so does an unknown code.
bool script_condition(DynamicObject* object, const ScriptView& s, int32_t at) {
  // The size is checked before any operand is read, so a record of another length is not read as a
  // condition.
  if (script_record_size(s, at) != kScriptConditionBytes) return false;
  const uint8_t* p = s.start + at;
  const int code = p[1];
  const int a1 = script_i16(p + 2);
  const int a2 = script_i16(p + 4);
  if (code > kLastCondition) return false;
  if (code >= 4 && code <= 18) {
    static constexpr uint16_t kBits[] = {kFlagPresent, kFlagDestroyed, kFlagDocked, kFlagDistress, kFlagDisabled,
                                         kFlagSpare};
    // Codes 4 to 9 index the table and 10 to 18 shift the first user flag by 0 to 8. Code 12, for
    // example, tests kFlagUser1 << 2, the bit that action 90 sets or clears.
    const uint16_t bit = code <= 9 ? kBits[code - 4] : static_cast<uint16_t>(kFlagUser1 << (code - 10));
    return script_object_flag_test(bit, object, a1) != 0;
  }
  switch (code) {
    case 0: return in_region(object, capital_region());
    case 1: return in_region(object, player_region());
    case 2: return in_region(object, capital_region()) || in_region(object, player_region());
    case 3: return acm_current_step_id() >= 0 && acm_current_step_id() == a1;
    case 19: {
      const DynamicObject* x = script_resolve_dynamic(object, a1);
      // The region of x is tested first, so an object without one does not match an index that
      // region_at turned into null.
      return x && x->region && x->region == region_at(a2);
    }
    case 20: return tower_of(script_resolve_id(object, a1)) != nullptr;
    case 21: {
      const SpaceObject* tower = tower_of(script_resolve_id(object, a1));
      // The tower must exist before the comparison; otherwise no tower and an unresolved second id
      // would compare equal as two nulls.
      return tower && tower == script_resolve_id(object, a2);
    }
    case 22: {
      const DynamicObject* x = script_resolve_dynamic(object, a1);
      return x && object_item_count(x, a2) != 0;
    }
    case 23: script_resolve_id(object, a1); return true;
    case 24: return in_region(script_resolve_id(object, a1), object->region);
    case 25: {
      const DynamicObject* x = script_resolve_dynamic(object, a1);
      // Here the second operand is read as two signed bytes, race then caste, and both must match.
      return x && race_matches(x, static_cast<int8_t>(p[4])) && caste_matches(x, static_cast<int8_t>(p[5]));
    }
    case 26: {
      const DynamicObject* x = script_resolve_dynamic(object, a1);
      return x && x->hostile_hits != 0;
    }
    case 27: {
      const DynamicObject* x = script_resolve_dynamic(object, a1);
      // The limit is included: a hull of 40 passes a limit of 40.
      return x && x->hull <= a2;
    }
    case 28: return commander() && commander()->status == kStatusCourtMartial;
    case 29: return commander() && commander()->career_points >= a1;
    case 30: return commander() && commander()->rank == a1;
    default: return false;
  }
}

namespace {

// One store action's pairs added to (sign 1) or taken from (sign -1) the tally; no entry
// falls below 0.
void tally_pairs(const uint8_t* pairs, int n, int sign) {
  // A pair takes four bytes, the count first and the item second. Items outside the tally are
  // passed over and the rest still apply.
  for (int i = 0; i < n; ++i) {
    const int count = script_i16(pairs + 4 * i);
    const int item = script_i16(pairs + 4 * i + 2);
    if (item < 0 || item >= kCargoTallyItems) continue;
    // The sum is made in int and clamped before it is narrowed. Taking 8 from 5 gives 0, and
    // adding 10 to 32760 gives 32767 instead of wrapping to a negative count.
    int v = g_cargo_tally[item] + sign * count;
    if (v < 0) v = 0;
    if (v > INT16_MAX) v = INT16_MAX;
    g_cargo_tally[item] = static_cast<int16_t>(v);
  }
}

void store_change(DynamicObject* x, const uint8_t* pairs, int n, int sign) {
  if (!x) return;
  // The tally is global and may still hold another object's goods, so it is cleared, loaded from
  // x, changed and only then written back. Leaving out the load would replace the hold with the
  // pairs alone.
  cargo_tally_clear();
  cargo_tally_add(x);
  tally_pairs(pairs, n, sign);
  cargo_tally_to_hold(x);
}

void tow(DynamicObject* self, SpaceObject* target, int mode_byte, SpaceObject* destination, int after_byte) {
  const ScriptTowCodes codes = script_tow_codes(static_cast<uint8_t>(mode_byte), static_cast<uint8_t>(after_byte));
  object_order_tow(self, target, destination);
  // What happens at the destination is the order parameter's low half; the mode rides above.
  if (self->order == kOrderTow) self->order_param = codes.mode << 16 | codes.after;
}

// The follow-up order of a launch, given to the new group's leader.
void launch_follow_up(DynamicObject* self, DynamicObject* leader, int op, int a, int b, int c, int d) {
  SpaceObject* ta = nullptr;
  DynamicObject* da = nullptr;
  switch (op) {
    case 9: case 11: case 13: case 16: case 71: case 80: case 81: case 123: case 125:
      ta = script_resolve_id(self, a);
      // Escort and dock take a dynamic object, so a target of another sort reaches them as null,
      // while attack and strike still get it through ta.
      da = ta && object_is_dynamic(ta) ? static_cast<DynamicObject*>(ta) : nullptr;
      break;
    default: break;
  }
  switch (op) {
    case 9: case 13: object_order_attack(leader, ta); break;
    case 11: object_order_escort(leader, da); break;
    case 16: object_order_dock(leader, da, b, 0); break;
    case 17: object_order_leave(leader, a); break;
    case 60: object_flee(leader, 0); break;
    case 71: tow(leader, ta, b, script_resolve_id(self, c), d); break;
    case 72: object_order_patrol(leader, a); break;
    case 73: object_order_lay(leader, a, b); break;
    case 74: object_order_sar(leader, a, static_cast<int8_t>(b)); break;
    case 75: object_order_sweep(leader, a, static_cast<int16_t>(b)); break;
    case 76: object_order_sad(leader, a); break;
    case 77: object_order_sead(leader, a); break;
    case 78: object_order_cap(leader, a); break;
    case 80: object_order_strike(leader, ta); break;
    case 81: object_order_escort_keep_leader(leader, ta); break;
    case 123: object_order_recover(leader, ta); break;
    case 125: object_order_capture(leader, ta); break;
    default: break;
  }
}

void say(DynamicObject* self, const uint8_t* p) {
  // The name goes into the global before the post, because the post itself carries only a speaker
  // number.
  g_external_speaker_name = object_name(self);
  // The speaker is a signed byte. Zero means that the script names nobody: the speaker is then
  // looked up from the portrait in the object's script text, and if that also gives 0 the external
  // speaker, -20, is used.
  int speaker = static_cast<int8_t>(p[1]);
  if (speaker == 0) {
    speaker = person_by_portrait(self->script_text[kScriptPortrait]);
    if (speaker == 0) speaker = kExternalSpeaker;
  }
  const char* text = mission_text(script_i16(p + 2));
  const char* voice = mission_text(script_i16(p + 4));
  if (FILE* log = log_open()) i_fprintf(log, "broadcast %d,%s,%s\n", speaker, text, voice);
  // The voice list ends with a null entry. When the voice text is empty, null is passed in place
  // of the list.
  const char* voices[] = {voice, nullptr};
  commlink_post(speaker, text, voice[0] ? voices : nullptr, kMessageDuration, kMessageColour, 0);
}

// Raises a user event now or later. A key that is already waiting in the queue is left as it is,
// so signalling it again neither adds a second event nor moves the first.
void signal(const uint8_t* p) {
  const uint16_t key = script_u16(p + 1);
  const int32_t minutes = script_i32(p + 3);
  FILE* log = log_open();
  if (log) i_fprintf(log, "signal...event %d ", key);
  if (!event_queue_has_user_event(g_event_queue, key)) {
    if (minutes != 0) {
      if (log) i_fprintf(log, "adding %d minutes\n", minutes);
      const int32_t now = g_player_ship ? g_player_ship->Clock() : 0;
      // The due time is added as unsigned so that an overflow wraps instead of being undefined.
      // With the clock at 100 and a delay of 30, the event falls due at 130.
      event_add(kEventOneOff, nullptr, static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(minutes)),
                &g_event_queue, 0, static_cast<int16_t>(key), 0);
    } else {
      if (log) i_fprintf(log, "as user event\n");
      // A delay of zero does not go through the queue; the signal is raised at once, while the
      // current handler is still running.
      script_signal(key);
    }
  }
  if ((log = log_open())) i_fprintf(log, "\n");
}

void add_medal(const uint8_t* p) {
  PlayerShip* c = commander();
  const int medal = p[1];
  // A commander under court martial or incarcerated gets no medal, no message and no log entry.
  // The range test protects the medals array, which is indexed straight from a script byte.
  if (!c || c->status == kStatusCourtMartial || c->status == kStatusIncarcerated || medal >= kMedals) return;
  c->medals[medal] = static_cast<uint16_t>(c->medals[medal] + p[2]);
  const std::string text = format_report(translate("SCRIPT_AWARD"), medal_name(medal));
  commlink_post(0, text.c_str(), nullptr, kMessageDuration, kMessageColour, 0);
  // The general channel's notice is not filed; an award is the commander's own record.
  c->LogEvent(c->CommanderName(), text.c_str());
}

// Puts the first interceptor back to its starting state. The ship's record is reset first because
// the craft's energy and armour are derived from it, and the craft's state is reset before those
// two are filled in, so that the reset cannot undo them.
void xc_init() {
  if (!g_player_ship) return;
  InterceptorRecord& record = g_player_ship->interceptors[0];
  CraftRecord* craft = &g_craft[kInterceptorFirst];
  record.ResetSystems(0);
  craft_reset_state(craft);
  craft->drive_energy = record.reactor_charge * kDriveEnergyPerCharge;
  // The condition of the last system in the list is used as a percentage of full armour: 50 with a
  // maximum of 400 gives 200.
  craft->armour = static_cast<int16_t>(
      fixed_muldiv(record.systems[kInterceptorSystems - 1].condition, craft->armour_max, 100));
  craft_refresh_launchers(craft);
}

// Wears one system down to a given condition. Kind 0 is the ship itself; the higher kinds name a
// craft and its number together, so kind 6 is shuttle 6 - 5 = 1, counted from 0. An unknown kind
// leaves systems null and ends the call, as does a system number past that craft's list.
void damage_system(const uint8_t* p) {
  PlayerShip* ship = g_player_ship;
  const int kind = p[1];
  const int system = p[2];
  const int floor = static_cast<int8_t>(p[3]);
  if (!ship) return;
  ShipSystem* systems = nullptr;
  int count = 0;
  int craft = 0;
  if (kind == 0) {
    systems = ship->systems, count = kShipSystems;
  } else if (kind >= 1 && kind < 1 + kSystemsOfKind) {
    craft = kind - 1, systems = ship->interceptors[craft].systems, count = kInterceptorSystems;
  } else if (kind >= 5 && kind < 5 + kSystemsOfKind) {
    craft = kind - 5, systems = ship->shuttles[craft].systems, count = kShuttleSystems;
  } else if (kind >= 9 && kind < 9 + kSystemsOfKind) {
    craft = kind - 9, systems = ship->atvs[craft].systems, count = kAtvSystems;
  }
  if (!systems || system >= count) return;
  const int condition = systems[system].condition;
  // The script gives the condition to end at, not the damage. From 80 with a floor of 30 the
  // amount is 50; a system already at 30 or lower is left alone, so the action cannot repair.
  if (condition <= floor) return;
  const int amount = condition - floor;
  const auto s = static_cast<int16_t>(system);
  const auto n = static_cast<int16_t>(craft);
  if (kind == 0) ship->DamageSystem(s, amount);
  else if (kind < 5) ship->DamageInterceptorSystem(n, s, amount);
  else if (kind < 9) ship->DamageShuttleSystem(n, s, amount);
  else ship->DamageAtvSystem(n, s, amount);
}

void create_hostile(DynamicObject* self, const uint8_t* p) {
  const int anchor_id = script_i16(p + 9);
  // A negative id anchors the group on the player's current craft. That craft is needed even with
  // another anchor, since the group is spawned in its region.
  SpaceObject* anchor = anchor_id < 0 ? static_cast<SpaceObject*>(g_current_craft) : script_resolve_id(self, anchor_id);
  if (!anchor || !g_current_craft) return;
  const int type = class_random_concrete(script_i16(p + 5));
  // Tested after the random pick, so a class that yields no usable type is caught here too.
  if (!object_type_valid(type)) return;
  // The distances scale with the anchor's size: a radius of 10 passes 500 and 5000.
  const Vec3 offset = random_offset(50 * anchor->radius, 500 * anchor->radius, 100);
  spawn_group(g_current_craft->region, script_i16(p + 1), script_i16(p + 3), script_i16(p + 7),
              vec_add(anchor->position, offset), anchor->position, type, nullptr, nullptr, 0, 0);
}

void launch(DynamicObject* self, const uint8_t* p) {
  const int caste_field = script_i16(p + 1);
  const int class_field = script_i16(p + 3);
  // A negative caste field means the launcher's own caste; the race is taken from the launcher in
  // either case.
  const int caste = caste_field < 0 ? self->caste : caste_field;
  // A negative class field asks for a random pick and holds the class as its complement, so that
  // class 0 can be written too: -1 means class 0 and -5 means class 4. Other values are used as
  // the type directly.
  const int type = class_field < 0 ? class_random_concrete(~class_field) : class_field;
  if (!object_type_valid(type)) return;
  const Vec3 offset = random_offset(5 * self->radius, 500 * self->radius, 100);
  DynamicObject* leader = spawn_group(self->region, self->race, caste, script_i16(p + 5),
                                      vec_add(self->position, offset), self->position, type, nullptr, self, 1, 0);
  // Without a leader there is nobody to take the follow-up order, so it is dropped.
  if (leader)
    launch_follow_up(self, leader, p[7], script_i16(p + 8), script_i16(p + 10), script_i16(p + 12), script_i16(p + 14));
}

void patrolz(DynamicObject* self, const uint8_t* p) {
  DynamicObject* x = resolve_dynamic(self, p + 1);
  if (!x) return;
  const int n = script_i16(p + 7);
  // The object owns this array. The old one is freed and the pointer, count and index are reset
  // before the new count is looked at, so a count of zero or less simply removes the patrol list.
  delete[] x->patrol_regions;
  x->patrol_regions = nullptr;
  x->patrol_region_count = 0;
  x->patrol_region_index = 0;
  if (n <= 0) return;
  x->patrol_regions = new int16_t[static_cast<size_t>(n)];
  // The region numbers follow the count as 16-bit values: three of them sit at p + 9, p + 11 and p
  // + 13.
  for (int i = 0; i < n; ++i) x->patrol_regions[i] = script_i16(p + 9 + 2 * i);
  x->patrol_region_count = static_cast<int16_t>(n);
}

// The byte switches of 82-87, 63, 64 and 126 on a dynamic object.
void switch_byte(DynamicObject* self, const uint8_t* p, const char* format, uint8_t DynamicObject::*field,
                 uint8_t value) {
  DynamicObject* x = resolve_dynamic(self, p + 2);
  if (!x) return;
  // The stored value can differ from the script's byte, because some switches are held inverted;
  // the log shows the byte as the script wrote it.
  x->*field = value;
  if (FILE* log = log_open()) i_fprintf(log, format, object_name(x), p[1]);
}

void named_switch(DynamicObject* self, const uint8_t* p, const char* format, uint8_t DynamicObject::*field) {
  DynamicObject* x = resolve_dynamic(self, p + 2);
  if (!x) return;
  x->*field = p[1];
  if (FILE* log = log_open()) i_fprintf(log, format, object_name(x), on_off(p[1]));
}

// Runs one action; false when the handler ends here.
bool run_action(DynamicObject* self, const uint8_t* p, bool* skip_next) {
  const uint8_t op = *p;
  FILE* log = log_open();
  switch (op) {
    case 11: {
      if (p[3]) {
        object_order_escort(self, resolve_dynamic(self, p + 1));
        break;
      }
      // With the switch byte at zero the escort ends. The leader, the former leader, the target
      // and the goal are dropped together, so no link to the old group remains.
      self->order = kOrderSad;
      object_set_target(self, nullptr);
      self->leader = self->former_leader = nullptr;
      self->goal = nullptr;
      break;
    }
    case 13: if (SpaceObject* x = resolve(self, p + 1)) object_order_attack(self, x); break;
    case 16: if (DynamicObject* x = resolve_dynamic(self, p + 1)) object_order_dock(self, x, script_i32(p + 3), 0); break;
    case 17: object_order_leave(self, script_i16(p + 1)); break;
    // The pair count is at p + 3 and the pairs start at p + 5; 45 adds them and 46 takes them
    // away.
    case 45: case 46: store_change(resolve_dynamic(self, p + 1), p + 5, script_i16(p + 3), op == 45 ? 1 : -1); break;
    case 47: {
      DynamicObject* from = resolve_dynamic(self, p + 1);
      DynamicObject* to = resolve_dynamic(self, p + 3);
      store_change(to, p + 7, script_i16(p + 5), 1);
      store_change(from, p + 7, script_i16(p + 5), -1);
      break;
    }
    case 48: {
      DynamicObject* from = resolve_dynamic(self, p + 1);
      DynamicObject* to = resolve_dynamic(self, p + 3);
      if (!from || !to) break;
      cargo_tally_clear();
      cargo_tally_add(to);
      // When both ids name the same object its goods are added once only, since a second add would
      // double them. For the same reason the code below stops before it empties the source.
      if (from != to) cargo_tally_add(from);
      cargo_tally_to_hold(to);
      if (from == to) break;
      // The receiver's hold has been written by now, so the tally can be cleared and used to empty
      // the giver.
      cargo_tally_clear();
      cargo_tally_to_hold(from);
      break;
    }
    case 49: {
      if (DynamicObject* x = resolve_dynamic(self, p + 1)) {
        cargo_tally_clear();
        cargo_tally_to_hold(x);
      }
      break;
    }
    case 50: {
      DynamicObject* a = resolve_dynamic(self, p + 5);
      DynamicObject* b = resolve_dynamic(self, p + 7);
      if (a && b) object_order_dock(a, b, script_i32(p + 1), static_cast<int8_t>(p[9]));
      break;
    }
    case 52: {
      const int a = script_i16(p + 1);
      const int b = script_i16(p + 3);
      // Both races index the table directly, so a number outside it ends the action before the
      // write. Only a's entry for b changes; the opposite direction takes an action of its own.
      if (a < 0 || a >= kRelationRaces || b < 0 || b >= kRelationRaces) break;
      g_race_relations[a][b] = p[5];
      g_radar_count = -1;
      break;
    }
    case 53: {
      DynamicObject* x = resolve_dynamic(self, p + 1);
      // Zero means that the object is already in play. For others the time left is cut to 1, the
      // smallest value that still counts as out of play.
      if (!x || x->out_of_play_ms == 0) break;
      if (log) i_fprintf(log, "activate %s\n", object_name(x));
      x->out_of_play_ms = 1;
      break;
    }
    case 54: {
      const int region = script_i16(p + 2);
      // A negative region switches generation for the whole world; otherwise only that region's
      // off bit changes and its other activity flags are kept.
      if (region < 0) {
        if (log) i_fprintf(log, "autogen now %s\n", on_off(p[1]));
        g_autogen = p[1];
      } else if (RegionRecord* r = region_at(region)) {
        r->activity_flags = static_cast<int16_t>(p[1] ? r->activity_flags & ~kRegionAutogenOff
                                                      : r->activity_flags | kRegionAutogenOff);
      }
      break;
    }
    case 55: {
      DynamicObject* x = resolve_dynamic(self, p + 1);
      if (!x) break;
      // An object that is already out of play is removed altogether, while one in play is only
      // hidden. Running this action twice on the same object therefore hides it first and then
      // makes it vanish.
      if (x->out_of_play_ms != 0) {
        if (log) i_fprintf(log, "deactivate vanishing %s\n", object_name(x));
        object_vanish(x);
      } else {
        if (log) i_fprintf(log, "deactivate hiding %s\n", object_name(x));
        x->out_of_play_ms = kHiddenForGood;
        x->state = kObjectDocked;
      }
      break;
    }
    case 56: case 57: say(self, p); break;
    case 58: break;
    case 59: {
      DynamicObject* x = resolve_dynamic(self, p + 1);
      if (!x) break;
      const int32_t time = script_i32(p + 3);
      // One is added so that a time of 0 becomes a life of 1; the largest value is kept as it is,
      // because adding to it would overflow.
      const int32_t life = time == INT32_MAX ? time : time + 1;
      // Byte 7 picks the ending: 0 sets the life and takes away the pods, 1 sets the life only,
      // and 2 makes the object flee and ignores the time. Other values change nothing.
      if (p[7] == 0) {
        x->life_ms = life;
        x->pods_left = 0;
      } else if (p[7] == 1) {
        x->life_ms = life;
      } else if (p[7] == 2) {
        object_flee(x, 0);
      }
      break;
    }
    case 60: object_flee(self, 0); break;
    case kScriptLaunch: launch(self, p); break;
    case 62: patrolz(self, p); break;
    case 63: named_switch(self, p, "invincible %s %s\n", &DynamicObject::invulnerable); break;
    case 64: named_switch(self, p, "ignore %s %s\n", &DynamicObject::ignore); break;
    case 65: if (g_player_ship) g_player_ship->AddViolations(static_cast<int16_t>(script_i32(p + 1))); break;
    case 66: case 67: {
      if (!g_player_ship) break;
      // The sum is worked out in 64 bits and clamped, so a large award stops at the 32-bit limit
      // instead of turning into a negative score. 66 adds and 67 subtracts.
      int64_t v = int64_t{g_player_ship->career_points} + (op == 66 ? 1 : -1) * int64_t{script_i32(p + 1)};
      if (v > INT32_MAX) v = INT32_MAX;
      if (v < INT32_MIN) v = INT32_MIN;
      g_player_ship->career_points = static_cast<int32_t>(v);
      break;
    }
    case 68: {
      PlayerShip* c = commander();
      if (!c) break;
      // Moves only between active and court martial. A commander in another state, such as
      // incarcerated, is not changed by either value.
      if (p[1] && c->status == kStatusActive) c->status = kStatusCourtMartial;
      else if (!p[1] && c->status == kStatusCourtMartial) c->status = kStatusActive;
      break;
    }
    case 69: {
      DynamicObject* captor = resolve_dynamic(self, p + 1);
      DynamicObject* captured = resolve_dynamic(self, p + 3);
      if (captor && captured) object_capture(captured, captor);
      break;
    }
    case 71: {
      // The old tow is let go before the new order. The towed object's link back is cleared only
      // while it still points here, as another tower may have taken it over.
      if (self->tow) {
        if (object_is_dynamic(self->tow)) {
          DynamicObject* towed = static_cast<DynamicObject*>(self->tow);
          if (towed->towed_by == self) towed->towed_by = nullptr;
        }
        self->tow = nullptr;
      }
      tow(self, resolve(self, p + 1), p[3], resolve(self, p + 4), p[6]);
      break;
    }
    case 72: object_order_patrol(self, script_i16(p + 1)); break;
    case 73: object_order_lay(self, script_i16(p + 1), static_cast<int8_t>(p[3])); break;
    case 74: object_order_sar(self, script_i16(p + 1), static_cast<int8_t>(p[3])); break;
    case 75: object_order_sweep(self, script_i16(p + 1), static_cast<int8_t>(p[3])); break;
    case 76: object_order_sad(self, script_i16(p + 1)); break;
    case 77: object_order_sead(self, script_i16(p + 1)); break;
    case 78: object_order_cap(self, script_i16(p + 1)); break;
    case 79: object_break_off(self); break;
    case 80: if (SpaceObject* x = resolve(self, p + 1)) object_order_strike(self, x); break;
    case 81: if (SpaceObject* x = resolve(self, p + 1)) object_order_escort_keep_leader(self, x); break;
    case 82: switch_byte(self, p, "halt %s %d\n", &DynamicObject::halt_switch, p[1]); break;
    case 83: {
      DynamicObject* x = resolve_dynamic(self, p + 2);
      if (!x) break;
      x->distress = p[1];
      if (log) i_fprintf(log, "sos_emit %s %d\n", object_name(x), p[1]);
      // The whole byte is stored, but only its lowest bit decides whether the distress flag is
      // set. That flag is what condition 7 tests, so it has to follow the field.
      if (p[1] & 1) {
        script_flag_set(kFlagDistress, object_id(x));
        // The text must be in the shared buffer before the report, which takes no text argument.
        std::snprintf(g_text_buffer, kTextBufferSize, "%s is emitting an SOS signal", object_name(x));
        probe_report(3, x->region);
      } else {
        script_flag_clear(kFlagDistress, object_id(x));
      }
      break;
    }
    // Stored inverted in the lowest bit: a script byte of 1 writes 0 and a 0 writes 1. Actions 86
    // and 87 do the same, since their fields hold back what the script switches on.
    case 84: switch_byte(self, p, "cloaking %s %d\n", &DynamicObject::cloak_command, static_cast<uint8_t>(p[1] ^ 1)); break;
    case 85: {
      DynamicObject* x = resolve_dynamic(self, p + 2);
      if (!x) break;
      x->cloak_level = p[1] ? kCloaked : 0;
      if (log) i_fprintf(log, "cloak %s %d\n", object_name(x), p[1]);
      break;
    }
    case 86: switch_byte(self, p, "weapons %s %d\n", &DynamicObject::weapon_hold, static_cast<uint8_t>(p[1] ^ 1)); break;
    case 87: switch_byte(self, p, "launches %s %d\n", &DynamicObject::fighter_hold, static_cast<uint8_t>(p[1] ^ 1)); break;
    case 88: case 89: case 90: case 91: case 92: case 93: case 94: case 95: case 96: {
      const int n = op - 88;
      const int id = script_i16(p + 2);
      // Actions 88 to 96 map to user flags 0 to 8 in the same order as conditions 10 to 18; the
      // log numbers them from 1.
      const auto bit = static_cast<uint16_t>(kFlagUser1 << n);
      if (log) i_fprintf(log, "flag%d %d %s\n", n + 1, id, p[1] ? "SET" : "CLEARED");
      if (p[1]) script_object_flag_set(bit, self, id);
      else script_object_flag_clear(bit, self, id);
      break;
    }
    case 99: signal(p); break;
    case 100: case 101: {
      DynamicObject* x = resolve_dynamic(self, p + 1);
      if (!x) break;
      if (log) i_fprintf(log, "sleep %s %s\n", object_name(x), op == 100 ? "ON" : "OFF");
      // Waking an object also cuts short its time out of play, as action 53 does. Putting it to
      // sleep leaves that time alone.
      if (op == 101 && x->out_of_play_ms != 0) x->out_of_play_ms = 1;
      x->sleep = op == 100 ? 1 : 0;
      break;
    }
    case 102: {
      SpaceObject* x = resolve(self, p + 1);
      if (!x) break;
      // Takes back the hiding of action 55: the state leaves docked and the endless time out of
      // play drops to 1.
      x->state = kObjectAlive;
      if (object_is_dynamic(x)) static_cast<DynamicObject*>(x)->out_of_play_ms = 1;
      break;
    }
    case 103: {
      const RegionRecord* r = region_at(script_i16(p + 1));
      const int def = script_i16(p + 3);
      // The class number indexes the definitions for its name, so it is checked against the table
      // first.
      if (!r || !g_class_defs || def < 0 || def >= g_class_count) break;
      zveAutoGenObj(r->fourth_name, g_class_defs[def].name, script_i32(p + 5), script_i32(p + 9), script_i32(p + 13),
                    script_i32(p + 17));
      break;
    }
    case 104: {
      g_player_caste = p[1];
      own_forces_set_caste();
      if (acm_step_count() > 0) {
        // Goes straight to the last step: with 5 steps that is index 4. The state and deadline are
        // written after acm_set_step, so whatever that call leaves in them does not last.
        acm_set_step(acm_step_count() - 1);
        g_acm_state = kAcmResolved;
        g_acm_deadline = 0;
      }
      break;
    }
    case 105: if (g_acm_state == kAcmRunning) g_acm_deadline = 1; break;
    // Acts only while the ACM is running, so it cannot put a deadline on one that is already
    // resolved.
    case 106: g_acm_skip_enabled = p[1] ? 1 : 0; break;
    case 107: g_player_caste = p[1], own_forces_set_caste(); break;
    case 108: add_medal(p); break;
    case 109: {
      if (!g_script_detector) break;
      const int32_t now = g_player_ship ? g_player_ship->Clock() : 0;
      // The event carries the current detector and handler offset, so it is tied to the handler
      // that queued it. Without a detector there is nothing to tie it to and no event is made.
      event_add(kEventRstDetect, g_script_detector,
                static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(script_i32(p + 1))),
                &g_event_queue, g_script_handler_offset, 0, 0);
      break;
    }
    case 110: if (DynamicObject* x = resolve_dynamic(self, p + 1)) x->hostile_hits = 0; break;
    case 111: create_hostile(self, p); break;
    // 114 - op gives the visitor list: 112 is 2, 113 is 1 and 114 is 0, the same numbers that 115,
    // 116 and 117 add to. A result of 0 skips the next record, so a script puts its reaction to a
    // successful change directly after.
    case 112: case 113: case 114:
      *skip_next = visitor_remove(114 - op, script_u16(p + 1), 0xffff) == 0;
      break;
    // Away from the capital ship's region visitor_add is not even called, and the next record is
    // skipped just as when the call returns 0.
    case 115:
      *skip_next = !in_region(self, capital_region()) || visitor_add(2, script_u16(p + 1), script_u16(p + 3), nullptr) == 0;
      break;
    case 116: *skip_next = visitor_add(1, script_u16(p + 1), script_u16(p + 3), nullptr) == 0; break;
    case 117:
      *skip_next = visitor_add(0, script_u16(p + 1), script_u16(p + 3), mission_text(script_i16(p + 5))) == 0;
      break;
    case 118: xc_init(); break;
    case 119: {
      if (!g_player_ship) break;
      g_player_ship->interceptors[0].SetMission(p[1]);
      // The launchers are refreshed after the mission is set, so that the craft follows the new
      // mission and not the old one.
      craft_refresh_launchers(&g_craft[kInterceptorFirst]);
      break;
    }
    case 120: group_break_off(script_i16(p + 1)); break;
    case 121: damage_system(p); break;
    case 122: break;
    case 123: if (SpaceObject* x = resolve(self, p + 1)) object_order_recover(self, x); break;
    // The counterpart of action 65: the same call with the amount negated.
    case 124: if (g_player_ship) g_player_ship->AddViolations(static_cast<int16_t>(-script_i32(p + 1))); break;
    case 125: if (SpaceObject* x = resolve(self, p + 1)) object_order_capture(self, x); break;
    case 126: named_switch(self, p, "slave %s %s\n", &DynamicObject::slave); break;
    case 127: if (g_player_ship) g_player_ship->rank = p[1]; break;
    case kScriptReturn: return false;
    default: break;
  }
  return true;
}

}  // namespace

// Runs the records after the header until a return, a record that cannot be read, a limit or the
// end of the script, which script_advance reports as a negative offset. The loop first works
// through any skips at the current place, then runs one action.
void script_run_handler(DynamicObject* object, int32_t header) {
  const ScriptView s = script_view(object);
  int32_t q = script_advance(object, s, header);
  int records = 0;
  while (q >= 0) {
    // This budget is a global that is not refilled here, so it also bounds the work across several
    // handlers. It drops once per pass of the outer loop; the local count below takes in the
    // conditions as well.
    if (--g_script_record_budget < 0) return;
    if (++records > kScriptHandlerRecords) {
      if (FILE* log = log_open()) i_fprintf(log, "Script for %s ran too long\n", object_name(object));
      return;
    }
    // Skips are taken in a row until an action is reached, and a skip that lands on another
    // condition has that one judged too. Several skip-if-false records one after the other thus
    // act as an "and".
    while (s.valid(q) && (s.start[q] == kScriptSkipIfFalse || s.start[q] == kScriptSkipIfTrue)) {
      if (script_record_size(s, q) == 0) return;
      const uint8_t* p = s.start + q;
      const bool holds = script_condition(object, s, q);
      // True when skip-if-true meets a condition that holds, or skip-if-false meets one that does
      // not.
      const bool taken = (p[0] == kScriptSkipIfTrue) == holds;
      const int16_t skip = script_i16(p + 6);
      if (FILE* log = log_open())
        i_fprintf(log, "script (cond: %d,%d) branch %staken for %s\n", p[1], script_i16(p + 2), taken ? "" : "not ",
                  object_name(object));
      // A negative distance on a taken branch ends the handler. This also means that skips only go
      // forward, so they cannot form a loop.
      if (taken && skip < 0) return;
      // The distance counts from the end of the condition record: a taken skip of 16 moves on by
      // kScriptConditionBytes + 16, and one not taken by kScriptConditionBytes alone.
      q += kScriptConditionBytes + (taken ? skip : 0);
      if (++records > kScriptHandlerRecords) return;
    }
    if (!script_is_action(s, q)) return;
    if (FILE* log = log_open()) {
      char name[kScriptNameMax];
      i_fprintf(log, "Script action for %s:%s\n", object_name(object), script_opcode_name(s, q, name));
    }
    const int size = script_record_size(s, q);
    // A size of zero marks a record that cannot be measured, so it is not run, as its operands
    // could not be trusted to lie within the script.
    if (size == 0) return;
    bool skip_next = false;
    if (!run_action(object, s.start + q, &skip_next)) return;
    q = script_advance(object, s, q);
    // The skip starts from the record that follows the action, and only if there is one; a
    // negative offset has to stay negative to end the loop.
    if (skip_next && q >= 0) q = script_record_next(s, q);
  }
}
