// The plan helpers of the ship systems screen, which the trading, loading bay and launch
// control screens share: which systems a deck or craft plan shows, the carried craft's
// standing, titles, status colours and place names. Craft numbers and system rows come from
// the commander's record, so every index is checked before it is used.
#include <cstdio>
#include <cstring>

#include "i32/fgemu.h"
#include "frontend.h"
#include "screentext.h"
#include "ship/databases.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "systems.h"

// Answers questions about a craft kind and number: which system ids it spans, whether the craft is
// out, aboard or fit for use, and what to call it. plan_range is the base: it turns the pair into
// a span of ids, and plan_system, plan_system_type and system_place_name work from that span. The
// standing checks read g_player_ship directly and meet in craft_is_serviceable.
const char* const kCraftKindNames[kCraftKinds] = {"DREADHULL", "INTERCEPTOR", "SHUTTLE", "ATV", "TRANSPORTER", "DRONE"};

namespace {

constexpr int kPlanKindCapital = 0;
constexpr int kPlanKindInterceptor = 1;
constexpr int kPlanKindShuttle = 2;
constexpr int kPlanKindAtv = 3;
constexpr int kPlanKindTransporter = 4;
constexpr int kPlanKindDrone = 5;
constexpr int kSubDeck = 3;
constexpr int kFirstDeckPost = 296;

bool plan_craft_number(int n) { return n >= 0 && n < kCarriedCraft; }

// The shuttle that carries ATV or drone n, or -1.
int plan_carrier(const PlayerShip& ship, int kind, int n) {
  // The link is held on the shuttle's side, so the shuttles are asked in turn and the first match
  // wins. A kind other than ATV is compared with the drone field, so callers must pass one of
  // those two kinds.
  for (int k = 0; k < kCarriedCraft; ++k) {
    const ShuttleRecord& s = ship.shuttles[k];
    if ((kind == kPlanKindAtv ? s.atv : s.drone) == n) return k;
  }
  return -1;
}

// count is how many ids the row spans, while on_plan is handed on unchanged and may be smaller:
// the last deck row spans 9 ids, 44 to 52, with 7 on the plan.
struct PlanRow {
  int first, step, count, on_plan;
};
// Kind 0 by deck, then the craft kinds with the ids of craft n at first + step n.
constexpr PlanRow kDeckRows[4] = {{0, 0, 12, 12}, {12, 0, 12, 12}, {24, 0, 20, 20}, {44, 0, 9, 7}};
constexpr PlanRow kCraftRows[3] = {{kFirstInterceptorSystemId, kInterceptorSystems, kInterceptorSystems, 15},
                                   {kFirstShuttleSystemId, kShuttleSystems, kShuttleSystems, 11},
                                   {kFirstAtvSystemId, kAtvSystems, kAtvSystems, 13}};

}  // namespace

PlanRange plan_range(int kind, int number) {
  PlanRange r;
  const PlanRow* row = nullptr;
  if (kind == kPlanKindCapital && number >= 0 && number <= kSubDeck) row = &kDeckRows[number];
  else if (kind >= kPlanKindInterceptor && kind <= kPlanKindAtv && plan_craft_number(number)) row = &kCraftRows[kind - 1];
  if (!row) return r;
  // A deck's step of 0 cancels its number: deck 2 gives 24 + 0 * 2 = 24 and an inclusive last of
  // 24 + 20 - 1 = 43. For craft the step equals the count, so one kind's ids lie back to back.
  r.first = row->first + row->step * number;
  r.last = r.first + row->count - 1;
  r.on_plan = row->on_plan;
  return r;
}

void craft_area_title(int kind, int number, char* out, size_t size) {
  if (!out || size == 0) return;
  if (kind < 0 || kind >= kCraftKinds) {
    out[0] = '\0';
    return;
  }
  const char* name = kCraftKindNames[kind];
  if (kind == kPlanKindCapital && number == -1) {
    std::snprintf(out, size, "%s", name);
    return;
  }
  char suffix[16] = "";
  if (kind == kPlanKindCapital) {
    if (number >= 0 && number < kSubDeck) std::snprintf(suffix, sizeof suffix, " DECK  %d", number + 1);
    else if (number == kSubDeck) std::snprintf(suffix, sizeof suffix, " S-DECK");
  } else if (kind != kPlanKindTransporter && number >= 0) {
    std::snprintf(suffix, sizeof suffix, " %d", number + 1);
  }
  // The suffix brings its own leading blank, so interceptor 1 reads "INTERCEPTOR  2" with two
  // blanks, and a transporter reads as its name and one blank.
  std::snprintf(out, size, "%s %s", name, suffix);
}

int craft_is_deployed(int kind, int n) {
  const PlayerShip* ship = g_player_ship;
  // A 0 from here does not prove that the craft is aboard, as it also stands for no ship, a flown
  // craft slot in use or a number out of range.
  if (!ship || ship->flown_craft_slot != 0 || !plan_craft_number(n)) return 0;
  int16_t state;
  switch (kind) {
    case kPlanKindInterceptor: state = ship->interceptors[n].state; break;
    case kPlanKindShuttle: state = ship->shuttles[n].state; break;
    case kPlanKindAtv:
    case kPlanKindDrone: {
      const int carrier = plan_carrier(*ship, kind, n);
      // A carried ATV or drone goes where its shuttle goes, so the shuttle's state decides and the
      // craft's own state counts only without a carrier.
      if (carrier >= 0) state = ship->shuttles[carrier].state;
      else state = kind == kPlanKindAtv ? ship->atvs[n].state : ship->drones[n].state;
      break;
    }
    default: return 0;
  }
  return state == kCraftDeployed ? 1 : 0;
}

int craft_is_aboard(int kind, int n) {
  const PlayerShip* ship = g_player_ship;
  if (kind < kPlanKindInterceptor || kind == kPlanKindTransporter || kind > kPlanKindDrone) return 1;
  if (!ship || !plan_craft_number(n)) return 0;
  switch (kind) {
    case kPlanKindInterceptor: return ship->interceptors[n].IsAboard();
    case kPlanKindShuttle: return ship->shuttles[n].IsAvailable();
    default: {
      const int carrier = plan_carrier(*ship, kind, n);
      if (carrier < 0) return 1;
      if (!ship->shuttles[carrier].IsAvailable()) return 0;
      return kind == kPlanKindAtv ? ship->atvs[n].IsAvailable() : ship->drones[n].IsAvailable();
    }
  }
}

int craft_is_usable(int kind, int n) {
  const PlayerShip* ship = g_player_ship;
  if (kind < kPlanKindInterceptor || kind == kPlanKindTransporter || kind > kPlanKindDrone) return 1;
  if (!ship || !plan_craft_number(n)) return 0;
  switch (kind) {
    case kPlanKindInterceptor: return ship->interceptors[n].IsIntact();
    case kPlanKindShuttle: return ship->shuttles[n].IsUsable();
    case kPlanKindAtv: return ship->atvs[n].IsUsable();
    default: return ship->drones[n].state != kCraftDestroyed ? 1 : 0;
  }
}

int craft_is_serviceable(int kind, int n) {
  // The capital ship, and anything while docked, passes without a look at the craft. In space a
  // transporter passes too, since the checks below answer 0, 1 and 1 for it.
  if (kind == kPlanKindCapital || g_systems_docked) return 1;
  if (craft_is_deployed(kind, n) || !craft_is_aboard(kind, n) || !craft_is_usable(kind, n)) return 0;
  return 1;
}

ShipSystem* plan_system(int kind, int number, int i) {
  PlayerShip* ship = g_player_ship;
  const PlanRange r = plan_range(kind, number);
  // The default branch below takes whatever kind is left as an ATV, so it relies on this bound to
  // turn away kinds without a plan row.
  if (!ship || i < 0 || i >= r.count()) return nullptr;
  switch (kind) {
    case kPlanKindCapital: return ship->System(static_cast<int16_t>(r.first + i));
    case kPlanKindInterceptor: return &ship->interceptors[number].systems[i];
    case kPlanKindShuttle: return &ship->shuttles[number].systems[i];
    default: return &ship->atvs[number].systems[i];
  }
}

int plan_system_type(int kind, int number, int i) {
  // On the capital ship the id is the type itself, so no ship record is needed. A craft's system
  // is looked up instead, and its type is checked against the table size before it is handed out.
  if (kind == kPlanKindCapital) {
    const PlanRange r = plan_range(kind, number);
    return i >= 0 && i < r.count() ? r.first + i : -1;
  }
  const ShipSystem* s = plan_system(kind, number, i);
  if (!s) return -1;
  const int type = s->TypeIndex();
  return type >= 0 && type < kSystemRows ? type : -1;
}

void plan_system_name(int kind, int number, int i, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  const int type = plan_system_type(kind, number, i);
  if (type < 0 || !g_systems_idx) return;
  const char* name = idx_system_name(type);
  int slot = -1;
  for (int k = 0; k < kComponentSlots; ++k)
    if (kComponentSlotTable[k].system == type) slot = k;
  const uint16_t item =
      slot >= 0 && g_player_ship ? component_item(slot, g_player_ship->upgrade_levels[slot]) : kNoReplacementUnit;
  if (item == kNoReplacementUnit || item >= kItemRows || !g_items_idx) {
    std::snprintf(out, size, "%s", name);
    return;
  }
  std::snprintf(out, size, "%s [%s]", name, idx_item_name(item));
}

int system_status_colour(int status, int condition) {
  // The repair status is tested before the condition, so a wreck with suspended work shows 254 and
  // not 251.
  if (status == kSystemNotScheduled || status == kSystemSuspended) return 254;
  if (status == kSystemUnderRepair) return 250;
  if (condition < kDestroyedBelow) return 251;
  return condition >= kDamagedBelow ? 252 : 253;
}

const char* system_place_name(int id) {
  static const char* const kDecks[] = {"DECK 1", "DECK 2", "DECK 3", "SUB DECK"};
  static const char* const kCraft[3][kCarriedCraft] = {
      {"INT 1", "INT 2", "INT 3", "INT 4"}, {"SH 1", "SH 2", "SH 3", "SH 4"}, {"ATV 1", "ATV 2", "ATV 3", "ATV 4"}};
  // Ids 296 to 299 stand for the decks directly, so 297 gives "DECK 2". Other ids are sought in
  // the deck spans and then in the craft spans: 30 lies in 24 to 43 and gives "DECK 3".
  if (id >= kFirstDeckPost && id < kFirstDeckPost + 4) return kDecks[id - kFirstDeckPost];
  for (int deck = 0; deck < 4; ++deck) {
    const PlanRange r = plan_range(kPlanKindCapital, deck);
    if (id >= r.first && id <= r.last) return kDecks[deck];
  }
  for (int kind = kPlanKindInterceptor; kind <= kPlanKindAtv; ++kind)
    for (int n = 0; n < kCarriedCraft; ++n) {
      const PlanRange r = plan_range(kind, n);
      if (id >= r.first && id <= r.last) return kCraft[kind - 1][n];
    }
  return "DECK NAME";
}

void draw_finances() {
  // Cleared before the ship check, so an old amount disappears even when there is no new one to
  // print.
  restore_background(410, 45, 14, 256);
  if (!g_player_ship) return;
  char text[40];
  std::snprintf(text, sizeof text, "FINANCES: %ld", static_cast<long>(g_player_ship->money));
  fg_setcolor(252);
  draw_text_centred(410, 172, text);
}

void draw_status_legend() {
  static const struct {
    int colour;
    const char* label;
  } kRows[] = {{251, "Damaged; Inoperable"},
               {253, "Damaged, but still functioning"},
               {252, "Operational"},
               {250, "Undergoing repair"},
               {254, "Repair suspended or not scheduled"}};
  select_font(nullptr);
  for (int r = 0; r < 5; ++r) {
    const int y = 250 + 20 * r;
    fg_setcolor(kRows[r].colour);
    fg_rect(45, 52, y, y + 8);
    fg_setcolor(248);
    draw_text_left(y, 60, kRows[r].label);
  }
}
