// Docking, capture and delivery. The dock command acts on the HUD target of the player's
// craft: headquarters and the rows of the station table end the flight (the ship docks, the
// screens open), after the capture and delivery questions have been answered; the capital ship
// gives landing clearance; a shuttle and a vehicle dock together; the capital ship sends its
// own craft off.
#include "world/docking.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipnode.h"
#include "ship/visitors.h"
#include "world/alliance.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regionchange.h"
#include "world/regions.h"

// Carries the player's dock command from the HUD target to a docking, a refusal or a question.
// dock_command stores the target in g_dock_target and branches on dock_target_kind. At
// headquarters or a table row, the hostile and range checks come first, then the docking is
// recorded, then a capture or delivery question may hold up its end. The answer comes in later
// through dock_after_capture or dock_after_delivery, which work from g_dock_target alone, so that
// pointer must stay valid while a question is open. A docking ends by choosing the active and the
// return screen.
DynamicObject* g_dock_target = nullptr;
// Written by dock_target_kind whenever a name matches a row, whoever calls it. end_docking_by_kind
// looks the kind up again, so the row is fresh when dock_at_station reads it after an answer.
int g_station_index = 0;

// Stations first, then planets; the six planet rows that repeat a station's name are never
// matched (the station row comes first).
const StationRow g_stations[kStationRows] = {
    {"ASTCOMHQ", 1},  {"GENESIS", 1},   {"STARPATH", 1},    {"GAZER1", 1},    {"CENTAURI", 1},  {"ALERI", 1},
    {"SYGAN", 1},     {"IDAN", 1},      {"PIXAN", 1},       {"ERIDANI", 1},   {"RAMIX", 1},     {"TULON", 1},
    {"ZERIN", 1},     {"CENTRON", 1},   {"VELARI", 1},      {"PROCYON", 1},   {"PROCIN", 1},    {"VANGUARD", 1},
    {"BARIN", 1},     {"ORUNA", 1},     {"STARON", 1},      {"STARWIND", 1},  {"ALLIANCE", 1},  {"ADONIS", 1},
    {"DABRIS", 1},    {"TORON1", 1},    {"TORON2", 1},      {"ARENIS", 1},    {"ELURO", 1},     {"RAGIN", 1},
    {"EXIN", 1},      {"ALIDIS", 1},    {"AVINO", 1},       {"CYGNI", 1},     {"HEXAR", 1},     {"ZERATHA", 1},
    {"SORIUS", 1},    {"PARIX", 1},     {"ROGAN", 1},       {"SOVAR", 1},     {"CYCLONE", 1},   {"ROCON", 1},
    {"SARIEN", 1},    {"LV125", 1},     {"LV130", 1},       {"ALTERIS", 1},   {"MONDIAL", 1},   {"RECARA", 1},
    {"MAJORIS", 1},   {"WRAITH", 1},    {"ORION", 1},       {"ISS", 1},       {"SCID", 1},      {"SPECTRE", 1},
    {"EARTH", 0},     {"MARS", 0},      {"CENTRIS", 0},     {"VARAX", 0},     {"TRAMIS", 0},    {"SYGAN", 0},
    {"LYRIUS", 0},    {"BADRAN", 0},    {"FRELLIS", 0},     {"XYLAN", 0},     {"CARON", 0},     {"POLARIS-1", 0},
    {"ELTIN", 0},     {"ACTIS-V", 0},   {"TRENIS", 0},      {"BELIN", 0},     {"SCORPIA", 0},   {"SIMPIX", 0},
    {"KRYNON", 0},    {"LANIX-V", 0},   {"CYRIAN", 0},      {"HADAR-9", 0},   {"TAU RANIS", 0}, {"ARENIS", 0},
    {"XYON", 0},      {"OMEGA-9", 0},   {"ALIDIS", 0},      {"ALPHA CYGNI", 0}, {"LV-105", 0},  {"GAMMA", 0},
    {"ZERATHA", 0},   {"TYRINIS", 0},   {"LV-110", 0},      {"ALPHA GAMMA", 0}, {"CRYSTAR", 0}, {"CYRON-VI", 0},
    {"REGULUS", 0},   {"SARIEN", 0},    {"TAREAN", 0},      {"OLINDA", 0},    {"YLISIA", 0},    {"MAJORIS", 0},
};

namespace {

constexpr int kDockingGeneral = 0;
constexpr int kDockFlightOfficer = 2;
constexpr int kFirstNamedPerson = -1;
constexpr int kInvalidMs = 500;
constexpr int kHostileMs = 500;
constexpr int kDockedMs = 1250;
constexpr int kConflictMs = 1000;
constexpr int kRangeWarningMs = 1100;
// Measured between the hulls, not the centres: dock_range_check takes both radii off the distance
// first.
constexpr int32_t kDockRange = 775000;
// The questions blink in the message colour.
constexpr int kQuestionColour = kColourMessage | kCommsBlink;

constexpr int16_t kScreenPlanet = 4;
constexpr int16_t kScreenStation = 5;
constexpr int kMinutesPerWeek = 10080;
constexpr int kPrisonerPoints = 2;
constexpr int kNoScriptId = -1;

// False without a current craft, so callers such as capture_question may use the craft after this
// test without a null check of their own.
bool dock_in_capital_ship() { return g_current_craft && object_is_capital_ship(g_current_craft); }
// An open debug log relaxes the docking rules: distance is not measured, and a hostile target need
// not be disabled, nor its condition freeze run out.
bool docking_debug_log_open() { return gfx_debug_log(0) != nullptr; }
bool disabled(const DynamicObject* o) { return (o->disabled & kObjectDisabled) != 0; }
bool alive(const SpaceObject* o) { return o->state == kObjectAlive; }

void invalid_target() { transit_message(kDockingGeneral, translate("TRANSIT_INVALID_DOCK_TARGET"), nullptr, kInvalidMs); }

// Serves two refusals: a dock command without a HUD target, and hostiles near the craft.
void deny_docking() { transit_message(kDockFlightOfficer, translate("DHV81KFO"), "DHV81KFO.WAV", kHostileMs); }

// The type travels with the message and tells the capture question from the delivery question.
void question(const char* text, int type) {
  const char* const voices[2] = {"ALARM.WAV", "ALARM.WAV"};
  commlink_post(kDockingGeneral, text, voices, 0, kQuestionColour, type);
}

// "SC-n <conflict>" for shuttle n (0-3).
void vehicle_conflict(int shuttle) {
  char text[kNameLength];
  // The number shown is one above the index: shuttle 2 reads "SC-3". A long translation is cut to
  // the buffer.
  std::snprintf(text, sizeof text, "SC-%d %s", shuttle + 1, translate("TRANSIT_ATV_DOCK_CONFLICT"));
  transit_message(kDockingGeneral, text, nullptr, kConflictMs);
}

// Adds in 64 bits and holds the result at INT32_MAX, so a full score cannot wrap to a negative
// one: INT32_MAX - 1 plus 2 gives INT32_MAX. Only the upper end is held, which suits the positive
// awards made here.
void add_career_points(PlayerShip* p, int n) {
  const int64_t sum = int64_t{p->career_points} + n;
  p->career_points = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum);
}

// The docked station name holds 9 characters; a longer name is cut.
void set_docked_station(const char* name) {
  if (!g_player_ship) return;
  // The sizeof needs docked_station to stay an array inside PlayerShip; with a pointer it would
  // give the pointer's size. A null name is stored as an empty one.
  std::snprintf(g_player_ship->docked_station, sizeof g_player_ship->docked_station, "%s", name ? name : "");
}

// What a docking at headquarters or a station does before it may end: the cloak goes off in the
// capital ship, the messages go, the record learns which craft the player flies.
void begin_docking(CraftRecord* craft) {
  if (dock_in_capital_ship()) craft_cloak_off(craft);
}
// Must run before question_asked, because the flush would otherwise take the new question away
// with the old messages.
void settle_docking(CraftRecord* craft) {
  commlink_flush();
  if (g_player_ship) g_player_ship->flown_craft_slot = static_cast<uint16_t>(craft->craft_slot);
}

// Asks one question at most. Capture comes first; when it is asked, the delivery question waits
// until dock_after_capture raises it.
bool question_asked() { return capture_question() || delivery_question(); }

// Works the kind out again from g_dock_target, since the answer arrives long after dock_command
// returned. A null target, or one of another kind, opens no screen.
void end_docking_by_kind() {
  const int kind = dock_target_kind(g_dock_target);
  if (kind == kDockHeadquarters) dock_at_astcomhq();
  else if (kind == kDockStationRow) dock_at_station();
}

// The two checks report their own refusals, and the first to refuse stops the docking before
// anything is recorded. When a question is asked this returns with the docking still open, and the
// answer ends it.
void dock_at_headquarters(CraftRecord* craft) {
  if (dock_hostile_check() || !dock_range_check()) return;
  transit_message(kFirstNamedPerson,
                  dock_in_capital_ship() ? translate("TRANSIT_GHQ_DOCK_DH") : translate("TRANSIT_GHQ_DOCK_OTHER"), nullptr,
                  kDockedMs);
  begin_docking(craft);
  set_docked_station("ASTCOMHQ");
  settle_docking(craft);
  if (!question_asked()) dock_at_astcomhq();
}

void dock_at_station_row(CraftRecord* craft) {
  if (dock_hostile_check() || !dock_range_check()) return;
  begin_docking(craft);
  // The index was set by the dock_target_kind call in dock_command that led here.
  const StationRow& row = g_stations[g_station_index];
  // A station goes by its table name, a planet by the locale name of the craft's region. A craft
  // without a region gives an empty name.
  const char* name = row.station ? row.name : (craft->region ? craft->region->locale_name : "");
  set_docked_station(name);
  set_debrief(name ? name : "");
  settle_docking(craft);
  if (!question_asked()) dock_at_station();
}

// The player's vehicle docks with the shuttle, or the player's shuttle takes the vehicle.
void dock_vehicle_with_shuttle(DynamicObject* vehicle, DynamicObject* shuttle) {
  // Both callers have made sure that this is a shuttle, so n is a valid index into the ship's
  // shuttles.
  const int n = shuttle->craft_slot - kShuttleFirst;
  // A shuttle carries one vehicle at a time. Without a ship record there is no occupancy to
  // consult, and the order goes through.
  if (!g_player_ship || g_player_ship->shuttles[n].atv == kNoCarriedCraft) atv_order_dock(vehicle, shuttle);
  else vehicle_conflict(n);
}

}  // namespace

// Judges dynamic objects by type first and falls back on the display name, compared without regard
// to case. It is not a pure query: a table match moves g_station_index.
int dock_target_kind(const SpaceObject* object) {
  if (!object) return kDockNone;
  if (object_is_dynamic(object)) {
    const auto* o = static_cast<const DynamicObject*>(object);
    if (object_is_capital_ship(o)) return kDockCapitalShip;
    if (object_is_shuttle(o)) return kDockShuttle;
    if (object_is_atv(o)) return kDockAtv;
  }
  const char* name = object_display_name(object, 0);
  if (strcasecmp(name, "COMMAND CRAFT") == 0) return kDockCapitalShip;
  // Has to come before the table search: ASTCOMHQ is also row 0, and would otherwise be taken for
  // an ordinary station.
  if (strcasecmp(name, "ASTCOMHQ") == 0) return kDockHeadquarters;
  // The first match wins, so SYGAN gives row 6, the station, and never row 59, the planet. The
  // name test ends the search early if the table has fewer filled rows than kStationRows.
  for (int i = 0; i < kStationRows && g_stations[i].name; ++i)
    if (strcasecmp(name, g_stations[i].name) == 0) {
      g_station_index = i;
      return kDockStationRow;
    }
  // dock_command has no case for a planetary location; it falls to the default there.
  return location_type_is_planetary(object_location_kind(object)) ? kDockPlanetary : kDockNone;
}

// Returns 1 for permission, the opposite sense to dock_hostile_check, where 1 is a refusal.
int dock_range_check() {
  const CraftRecord* craft = g_current_craft;
  if (!craft || !craft->hud_target) return 0;
  if (docking_debug_log_open()) return 1;
  const SpaceObject* target = craft->hud_target;
  const Vec3 d = vec_sub(object_world_position(craft), object_world_position(target));
  // Centres 800000 apart with radii of 20000 and 10000 leave a gap of 770000, which is in range.
  // Overlapping objects give a negative gap and pass as well.
  const int64_t gap = int64_t{vec_length(d.x, d.y, d.z)} - craft->radius - target->radius;
  if (gap <= kDockRange) return 1;
  transit_message(kDockingGeneral, translate("TRANSIT_DOCK_RANGE_EXCEEDED"), "ALARM.WAV", kRangeWarningMs);
  return 0;
}

int dock_hostile_check() {
  const CraftRecord* craft = g_current_craft;
  if (!craft || craft->intruder_mark == 0) return 0;
  const SpaceObject* target = craft->hud_target;
  // A disabled HUD target lifts the refusal even though the intruder mark is set; otherwise a
  // crippled hostile could not be boarded while it still counts as an intruder.
  if (target && object_is_dynamic(target) && disabled(static_cast<const DynamicObject*>(target))) return 0;
  // The debug log lets the docking pass, and notes the refusal it passed over.
  if (FILE* log = gfx_debug_log(0)) {
    i_fprintf(log, "Docking denied: hostiles near; passed for the debug log\n");
    return 0;
  }
  deny_docking();
  return 1;
}

void dock_command() {
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  SpaceObject* hud = craft->hud_target;
  if (!hud) {
    deny_docking();
    return;
  }
  // What the command was given, for the debug log: a navigation point of the region bears a
  // name like the station's beside it, but only a ship docks.
  if (FILE* log = gfx_debug_log(0))
    i_fprintf(log, "Dock command at %s%s\n", object_name(hud), object_is_dynamic(hud) ? "" : ": no ship, passed over");
  // The cast below is valid only for dynamic objects. Leaving here keeps the previous
  // g_dock_target.
  if (!object_is_dynamic(hud)) return;
  auto* target = static_cast<DynamicObject*>(hud);
  // Recorded before the validity test, so a refused target is remembered too.
  g_dock_target = target;

  bool valid = alive(target);
  // A hostile target must be disabled with its condition freeze at 0: one that is disabled with
  // 300 ms of freeze left is still refused. Targets that are not hostile only need to be alive.
  if (valid && object_is_hostile(craft, target) && !docking_debug_log_open())
    valid = disabled(target) && target->condition_freeze_ms == 0;
  if (!valid) {
    invalid_target();
    return;
  }
  // A case that returns has dealt with the command; one that breaks falls through to the invalid
  // target message at the end.
  switch (dock_target_kind(target)) {
    case kDockHeadquarters:
      dock_at_headquarters(craft);
      return;
    case kDockStationRow:
      dock_at_station_row(craft);
      return;
    case kDockCapitalShip:
      if (dock_in_capital_ship()) break;
      // Landing on the capital ship depends on range alone; the hostile check belongs to
      // headquarters and the table rows.
      if (dock_range_check()) interceptor_landing_request(craft->craft_slot);
      return;
    case kDockShuttle:
      if (!object_is_atv(craft)) break;
      dock_vehicle_with_shuttle(craft, target);
      return;
    case kDockAtv:
      if (!object_is_shuttle(craft)) break;
      // The vehicle is the first argument in both cases, whichever of the two the player flies.
      dock_vehicle_with_shuttle(target, craft);
      return;
    default:
      // Shuttles and vehicles have cases of their own above, so of the capital ship's craft only
      // the others are sent off here.
      if (dock_in_capital_ship() && target->craft_slot >= kInterceptorFirst && target->craft_slot <= kOtherCraftLast) {
        object_break_off(target);
        return;
      }
      break;
  }
  invalid_target();
}

// Asked only from the capital ship, about a disabled target whose condition freeze is over. The
// target must differ in race or caste: the same race with another caste is still asked about.
int capture_question() {
  const CraftRecord* craft = g_current_craft;
  const DynamicObject* target = g_dock_target;
  if (!dock_in_capital_ship() || !target || !disabled(target)) return 0;
  if (target->condition_freeze_ms != 0 && !docking_debug_log_open()) return 0;
  if (target->race == craft->race && target->caste == craft->caste) return 0;
  question(translate("TRANSIT_CAPTURE?"), kQuestionCapture);
  return 1;
}

// Both objects must be dynamic, the towed one alive and not one of the player's own craft, and the
// target not hostile. It is judged twice, before the question and again on the answer.
int delivery_acceptable(const SpaceObject* towed, const SpaceObject* target) {
  const CraftRecord* craft = g_current_craft;
  if (!craft || !towed || !target || towed == target || !object_is_towing(craft)) return 0;
  if (!object_is_dynamic(towed) || !object_is_dynamic(target)) return 0;
  const auto* t = static_cast<const DynamicObject*>(towed);
  if (object_is_own_craft(t) || !alive(t)) return 0;
  return object_is_hostile(craft, target) ? 0 : 1;
}

int delivery_question() {
  if (!g_current_craft || !delivery_acceptable(g_current_craft->tow, g_dock_target)) return 0;
  question(translate("TRANSIT_DELIVER?"), kQuestionDelivery);
  return 1;
}

// The reward is worked out while the target is still uncaptured. Either answer goes on to the
// delivery question, which sees the state after the capture, and the docking ends here only if
// that is not asked.
void dock_after_capture(int yes) {
  if (!g_dock_target) return;
  if (yes) {
    capture_reward(g_dock_target);
    object_capture(g_dock_target, g_current_craft);
  }
  if (!delivery_question()) end_docking_by_kind();
}

void dock_after_delivery(int yes) {
  CraftRecord* craft = g_current_craft;
  // Checked again because the tow or the target may have changed while the question was open. The
  // check also makes the cast below valid.
  if (yes && craft && delivery_acceptable(craft->tow, g_dock_target)) {
    auto* towed = static_cast<DynamicObject*>(craft->tow);
    // The reward needs the towed object, so it comes before the object vanishes.
    delivery_reward(towed);
    object_vanish(towed);
  }
  end_docking_by_kind();
}

// Prisoners are handed over at stations only; a planet row just opens its screen.
void dock_at_station() {
  if (g_stations[g_station_index].station) {
    hand_over_prisoners();
    g_active_screen = kScreenStation;
  } else {
    g_active_screen = kScreenPlanet;
  }
  g_return_screen = kScreenFlight;
}

void dock_at_astcomhq() {
  hand_over_prisoners();
  const PlayerShip* p = g_player_ship;
  const int32_t summons = g_craft[kCraftCapitalShip].court_martial_minute;
  // The court martial comes before the scenario report, so a commander with both pending faces the
  // court first.
  if (dock_in_capital_ship() && p && p->status == kCareerCourtMarshalled && summons != 0) {
    // A clock that stands before the summons counts as the summons week.
    const int64_t minutes = int64_t{p->clock} - summons;
    // The code counts whole weeks since the summons: 25000 minutes divided by 10080 gives "T2".
    char code[kScreenArgumentChars];
    std::snprintf(code, sizeof code, "T%d", static_cast<int>(minutes > 0 ? minutes / kMinutesPerWeek : 0));
    set_debrief(code);
    g_active_screen = kScreenCommlink;
  } else if (dock_in_capital_ship() && p && p->NextScenarioOpen()) {
    // A commander whose scenario is complete reports for his next orders.
    g_active_screen = kScreenMissions;
  } else {
    g_active_screen = kScreenShipFirst;
  }
  g_return_screen = kScreenFlight;
}

// Two passes, because prisoners are held both as visitors and as persons of the crew. Three
// visitors removed and one person released add 8 points. From any craft but the capital ship
// nothing is handed over.
void hand_over_prisoners() {
  PlayerShip* p = g_player_ship;
  if (!dock_in_capital_ship() || !p) return;
  for (int slot = kFirstPrisoner; slot < kFirstPrisoner + kVisitorGroupSize; ++slot)
    if (visitor_remove(kPrisonerVisitors, kNoScriptId, slot)) add_career_points(p, kPrisonerPoints);
  for (int slot = kFirstPrisoner; slot < kFirstPrisoner + kVisitorGroupSize; ++slot) {
    const CrewMember* person = p->Person(static_cast<int16_t>(slot));
    // A slot pays only for an active person who is in the detention hold now.
    if (!person || !person->IsActive() || person->CompartmentId() != kCompartmentDetentionHold) continue;
    p->ReleasePrisoner(static_cast<int16_t>(slot));
    add_career_points(p, kPrisonerPoints);
  }
}
