// The flight frame's duties toward the ship and its crew: the interceptor crews, the power
// balance, the 12-second step of the ship's time, the intruder alarm, the capital ship's
// consumables and the messages the player-ship code queued.
#include <algorithm>
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys.h"
#include "host/crt.h"
#include "i32/console.h"
#include "language.h"
#include "mainloop.h"
#include "render/renderer.h"
#include "ship/crew.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/alliance.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/rates.h"
#include "world/transit.h"

// Keeps two sets of records in step: the craft records in g_craft, which hold live fuel, shields,
// radiation and status, and the career in g_player_ship, which holds crew, stores, systems and
// upgrade levels. Live values flow to the career in sync_interceptor_fuel; crew losses, spent
// stores and ratings flow back to the craft. Within the 12-second step the career ticks before its
// status is read, so a status set by a tick is acted on in the same step. The helpers in the
// unnamed namespace mostly use g_player_ship without a test, so their public callers must return
// first when it is null.
int g_pilot_life_reported = 100;
int g_copilot_life_reported = 100;

namespace {

constexpr int kOfficerShortMs = 500;
constexpr int kDutyMessageMs = 1000;
constexpr int kChiefEngineerPerson = 1;

// Interceptor crews: below this life a crew cannot fly; life messages from this life down, and
// again after each further drop of this much.
constexpr int kCrewLifeToFly = 15;
// With the reported life starting at 100, a life of 50 is told at once and the next message waits
// for 45 or less. The reported value only goes down in this file, so a crew member who recovers is
// not told of again until he falls 5 below the lowest value told.
constexpr int kLifeMessageFrom = 50;
constexpr int kLifeMessageStep = 5;

// The 12-second step.
constexpr int32_t kDriveEnergyPerFuel = 1000000;
// The same value as the second radiation warning, so decks come into danger only once that warning
// has been passed.
constexpr int32_t kDeckRadiationAbove = 379980;
constexpr int kDeckRadiationChance = 20;
constexpr int kDeckOrder[kDecks] = {1, 2, 0, 3};
constexpr int kArenaAssignment = 21;
constexpr int16_t kShieldMaxTopLevel = 5000;
constexpr int kTopUpgradeLevel = 4;
constexpr int kHullSystem = 51;

// The intruder alarm: checks once a second, looks for hostiles after 2.4 s of quiet, three calls.
constexpr int32_t kAlarmCallMs = 1000;
constexpr int32_t kAlarmSearchAfterMs = 2400;
constexpr int kAlarmCalls = 3;
constexpr int kAlarmVoiceMs = 500;

// Consumables of the capital ship: power consumers, store items and the radiation marks.
constexpr int kTractorUnits = 5;
constexpr int kCloakUnits = 10;
constexpr int16_t kItemShieldSaver = 332;
constexpr int32_t kCloakUnitMs = 6000;
constexpr int32_t kCloakUnitDetectedMs = 24000;
constexpr int32_t kRadiationWarnings[2] = {300000, 379980};
constexpr int32_t kRadiationMax = 480000;
constexpr int kRadiationVoiceMs = 1000;
constexpr int kCloakSystem = 20;
constexpr int32_t kShieldReservePerUnit = 10000;
constexpr int32_t kShieldDrainDivisor = 1000000;
constexpr int32_t kShieldDrainDivisorSaver = 6000000;
constexpr int32_t kDriveEnergyPerUnit = 10000;

CraftRecord& capital_ship() { return g_craft[kCraftCapitalShip]; }
bool in_flight(const CraftRecord& craft) { return craft.status == kCraftStatusInFlight; }

// Wraps one voice in a two-entry list whose last entry is null; a null voice passes no list at
// all.
void post(int person, const char* text, const char* voice, int duration, int type) {
  const char* const voices[2] = {voice, nullptr};
  commlink_post(person, text, voice ? voices : nullptr, duration, kColourMessage, type);
}

// The life of a pilot (index 0-7), 0 when there is none.
int pilot_life(int16_t pilot) {
  // An empty seat reads as life 0, the same as a dead pilot. Callers that must tell the two apart
  // compare the index with kNoPerson themselves.
  if (pilot == kNoPerson || !g_player_ship) return 0;
  const CrewMember* person = g_player_ship->Person(static_cast<int16_t>(kFirstPilot + pilot));
  return person ? person->Life() : 0;
}

bool crew_can_fly(int16_t pilot) { return pilot != kNoPerson && pilot_life(pilot) >= kCrewLifeToFly; }

// Needs g_player_ship and an interceptor as the craft. The branches run from worst to mildest:
// nobody left, the viewed seat's occupant gone, then falling life, so at most one of these kinds
// is told in a frame.
void player_interceptor_crew(CraftRecord* craft) {
  const int16_t n = static_cast<int16_t>(craft->craft_slot - kInterceptorFirst);
  const int16_t pilot = g_player_ship->InterceptorPilot(n), copilot = g_player_ship->InterceptorCopilot(n);
  const int p = pilot_life(pilot);
  const int c = pilot_life(copilot);
  char text[160];
  if (p <= 0 && c <= 0 && g_view_state < kViewExternal) {
    std::snprintf(text, sizeof text, "IC%d %s", craft->craft_slot, translate("MAINLOOP_PILOTS_DEAD"));
    // The player moves to the capital ship if it is flying. With nowhere to go, the interceptor is
    // destroyed and the career ends as killed in action.
    if (in_flight(capital_ship())) {
      player_switch_craft(kCraftCapitalShip);
    } else if (in_flight(*g_current_craft)) {
      object_destroy(g_current_craft, nullptr, 0);
      g_player_ship->status = kCareerKilledInAction;
    }
    post(0, text, "BEEP1.WAV", kDutyMessageMs, kMessageNotice);
  } else if (p <= 0 && g_view_state == kViewCockpit) {
    post(0, translate("MAINLOOP_PILOT_DEAD"), "BEEP1.WAV", kDutyMessageMs, kMessageNotice);
    select_cockpit_view(4);
  } else if (c <= 0 && g_view_state == kViewCopilot) {
    post(0, translate("MAINLOOP_COPILOT_DEAD"), "BEEP1.WAV", kDutyMessageMs, kMessageNotice);
    // An empty copilot seat also counts as life 0, so the copilot view is left in that case too.
    select_cockpit_view(1);
  } else {
    // A life is told of a person in the seat: an empty seat (a crew that ejected, a copilot
    // who stayed aboard) is no casualty.
    if (pilot != kNoPerson && p <= kLifeMessageFrom && p <= g_pilot_life_reported - kLifeMessageStep) {
      std::snprintf(text, sizeof text, "%s %d%%", translate("MAINLOOP_PILOT_LF"), p);
      post(0, text, "DHV15.WAV", kDutyMessageMs, kMessageNotice);
      g_pilot_life_reported = p;
    }
    if (copilot != kNoPerson && c <= kLifeMessageFrom && c <= g_copilot_life_reported - kLifeMessageStep) {
      std::snprintf(text, sizeof text, "%s %d%%", translate("MAINLOOP_COPILOT_LF"), c);
      post(0, text, "DHV15.WAV", kDutyMessageMs, kMessageNotice);
      g_copilot_life_reported = c;
    }
  }
}

// The capital ship's drive efficiencies, armour and shields follow the four upgrade levels.
void capital_ship_ratings(CraftRecord& ship) {
  const uint8_t* level = g_player_ship->upgrade_levels;
  // The indices cross over: level 1 sets the first efficiency and level 0 the second. A level of 0
  // gives 100, a level of 3 gives 400.
  ship.drive_efficiency_1 = static_cast<int16_t>((level[1] + 1) * 100);
  ship.drive_efficiency_2 = static_cast<int16_t>((level[0] + 1) * 100);
  const ClassRecord* cls = ship.object_class;
  if (!cls) return;
  // Each level adds half the class value: level 0 gives the class armour itself, level 2 twice and
  // level 4 three times as much.
  const int16_t armour_max = static_cast<int16_t>((level[2] + 2) * cls->armour / 2);
  // The top level ignores the class and gives a fixed maximum; below it the shield follows the
  // same half steps as the armour, up to 2.5 times at level 3.
  const int16_t shield_max = level[3] == kTopUpgradeLevel ? kShieldMaxTopLevel
                                                          : static_cast<int16_t>((level[3] + 2) * cls->shield / 2);
  ShipSystem& hull = g_player_ship->systems[kHullSystem];
  // A changed maximum also restores the hull to 100, so the new armour starts full.
  if (armour_max != ship.armour_max) {
    ship.armour_max = armour_max;
    hull.condition = 100;
    ship.armour = armour_max;
  }
  // Armour is derived from the hull's condition at every step, so the condition is the value that
  // lasts: a maximum of 300 at condition 50 gives 150. The shield is not recomputed this way and
  // is refilled only when its maximum changes.
  ship.armour = static_cast<int16_t>(ship.armour_max * hull.condition / 100);
  if (shield_max != ship.shield_max) {
    ship.shield_max = shield_max;
    ship.shield = shield_max;
  }
}

// court_martial_minute works as a latch: 0 means the summons has not been shown. It is cleared as
// soon as the status is something else, so a later court martial can be shown again.
void court_martial_check(CraftRecord& ship) {
  PlayerShip* p = g_player_ship;
  if (p->status != kCareerCourtMarshalled) ship.court_martial_minute = 0;
  if (p->assignment == kArenaAssignment || p->status != kCareerCourtMarshalled || ship.court_martial_minute != 0)
    return;
  std::snprintf(g_screen_argument, sizeof g_screen_argument, "M");
  g_return_screen = kScreenFlight;
  g_active_screen = kScreenCommlink;
  // The added 1 keeps the latch from being 0 when the clock is 0; otherwise the commlink screen
  // would open again at the next 12-second step.
  ship.court_martial_minute = p->Clock() + 1;
}

// Power is checked before the timer, so a cloak that fails for lack of power spends no unit.
void cloak_consumables(CraftRecord& ship) {
  PlayerShip* p = g_player_ship;
  if (ship.cloak_level <= 0) return;
  if (p->PowerLevel(kConsumerCloak) < kCloakUnits) {
    craft_cloak_off(&ship);
    post(kChiefEngineerPerson, translate("DHV96PCE"), "DHV96PCE.WAV", kDutyMessageMs, kMessageNotice);
    return;
  }
  ship.cloak_timer -= g_frame_ms;
  if (ship.cloak_timer >= 0) return;
  if (p->ItemCount(kItemCloakUnit)) {
    // Added to the negative timer rather than assigned, so the overshoot is charged to the new
    // unit: 20 ms left and a 100 ms frame give -80, then 5920. The unit lasts four times as long
    // when tmcd_ready holds.
    ship.cloak_timer += tmcd_ready(&ship) ? kCloakUnitDetectedMs : kCloakUnitMs;
    p->AddItems(kItemCloakUnit, -1);
    return;
  }
  post(kChiefEngineerPerson, translate("DHV97CCE"), "DHV97CCE.WAV", kOfficerShortMs, kMessageNotice);
  craft_cloak_off(&ship);
}

void radiation(CraftRecord& ship) {
  // The old value lets each mark sound only in the frame that crosses it: 299950 plus 100 passes
  // 300000, and the next frame already starts above it.
  const int32_t before = ship.radiation;
  if (ship.cloak_level > 0) {
    // One unit per ms of cloaked frame time, so from zero the first warning comes after five
    // minutes and the limit after eight.
    ship.radiation += g_frame_ms;
    for (const int32_t mark : kRadiationWarnings)
      if (before < mark && ship.radiation >= mark) queue_voice("DHV15.WAV", kRadiationVoiceMs);
  } else {
    // The "+1" is one unit per 100 ms of frame time, and the cut-off rest carries to the next
    // frame: the ship cools alike at any frame rate.
    const int condition = g_player_ship->systems[kCloakSystem].condition;
    ship.radiation -= static_cast<int32_t>(rate_frame(int64_t{2} * condition, 300, 1, g_frame_ms, &ship.radiation_rest));
  }
  ship.radiation = std::clamp(ship.radiation, 0, kRadiationMax);
}

void shield_reserve(CraftRecord& ship) {
  PlayerShip* p = g_player_ship;
  if (ship.shield_setting == 0) return;
  // One saver in store is enough and is not used up; it cuts the part of the drain that follows
  // shield_energy to a sixth.
  const int32_t divisor = p->ItemCount(kItemShieldSaver) ? kShieldDrainDivisorSaver : kShieldDrainDivisor;
  ship.shield_reserve -= static_cast<int32_t>(rate_frame(ship.shield_energy, divisor, 1, g_frame_ms, &ship.reserve_rest));
  if (ship.shield_reserve > 0) return;
  // The overshoot is dropped here, so a new unit always starts at its full 10000, unlike the cloak
  // timer and the drive energy, which carry it over.
  ship.shield_reserve = 0;
  if (p->ItemCount(kItemShieldUnit)) {
    p->AddItems(kItemShieldUnit, -1);
    ship.shield_reserve += kShieldReservePerUnit;
    return;
  }
  post(kChiefEngineerPerson, translate("DHV97BCE"), "DHV97BCE.WAV", kOfficerShortMs, kMessageNotice);
  craft_shields_down(&ship);
}

// Energy that a frame takes below zero is made good at the next call: -40 and one fuel unit give
// 9960, and that call burns nothing.
void drive_energy(CraftRecord& ship) {
  PlayerShip* p = g_player_ship;
  if (ship.drive_energy < 0) {
    if (p->ItemCount(kItemFuel)) {
      p->AddItems(kItemFuel, -1);
      ship.drive_energy += kDriveEnergyPerUnit;
      return;
    }
    post(kChiefEngineerPerson, translate("DHV97ACE"), "DHV97ACE.WAV", kOfficerShortMs, kMessageNotice);
    drive_shutdown(&ship);
    tractor_release(&ship);
    craft_engines_off(&ship);
    // Back to exactly 0, so the shutdown and its message do not repeat every frame while nothing
    // more is burned.
    ship.drive_energy = 0;
    return;
  }
  if (!ship.drive_available) return;
  // 10 / e1 + 10 / e2 (+ 25 / e2 towing) a ms, the cut-off rest carried to the next frame so
  // that short frames burn their share too. An efficiency of 0 or less (a damaged record) is 1.
  const int64_t e1 = std::max<int64_t>(ship.drive_efficiency_1, 1), e2 = std::max<int64_t>(ship.drive_efficiency_2, 1);
  // Both fractions over the common denominator e1 * e2. With both efficiencies at 100 this is 2000
  // / 10000, or 20 energy in a 100 ms frame; towing makes it 4500 / 10000, or 45.
  const int64_t per_ms = 10 * e2 + (ship.tow ? 35 : 10) * e1;
  ship.drive_energy -= static_cast<int32_t>(rate_frame(per_ms, e1 * e2, 0, g_frame_ms, &ship.drive_use_rest));
}

}  // namespace

// One crew member with a life of 15 or more keeps an interceptor flying, whichever seat he has.
// The loop covers all interceptors in flight; the player's own then gets its messages and view
// changes.
void interceptor_crew_check() {
  if (!g_player_ship) return;
  for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot) {
    CraftRecord& craft = g_craft[slot];
    const int16_t n = static_cast<int16_t>(slot - kInterceptorFirst);
    if (in_flight(craft) && !crew_can_fly(g_player_ship->InterceptorPilot(n)) &&
        !crew_can_fly(g_player_ship->InterceptorCopilot(n)))
      object_destroy(&craft, nullptr, 0);
  }
  if (g_current_craft && object_is_interceptor(g_current_craft)) player_interceptor_crew(g_current_craft);
}

void power_balance_check() {
  if (g_player_ship && g_player_ship->PowerBalance() < 0) g_player_ship->BalancePower();
}

// The division cuts off the rest: 2500000 is stored as 2. Interceptors not in flight keep the
// charge already in their records.
void sync_interceptor_fuel() {
  if (!g_player_ship) return;
  for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot)
    if (in_flight(g_craft[slot]))
      g_player_ship->interceptors[slot - kInterceptorFirst].reactor_charge =
          static_cast<int16_t>(g_craft[slot].drive_energy / kDriveEnergyPerFuel);
}

void elapse_time() {
  PlayerShip* p = g_player_ship;
  if (!p) return;
  // The random number is drawn only above the threshold. One step in 20 on average irradiates a
  // single deck, the first in kDeckOrder that is still unaffected.
  if (capital_ship().radiation > kDeckRadiationAbove && crt_rand() % kDeckRadiationChance == 0) {
    for (const int deck : kDeckOrder)
      if (!p->IsDeckIrradiated(deck)) {
        p->IrradiateDeck(deck);
        break;
      }
  }
  const int32_t pending = std::max<int32_t>(0, p->pending_minutes);
  g_game_minutes += pending;
  p->pending_minutes = 0;
  // Skipped minutes are made up in 12-second ticks, plus one for the current step: 2 pending
  // minutes give 11 ticks, none gives 1.
  const int32_t ticks = pending * kMinuteMs / kTwelveSecondMs + 1;
  if (g_test_object) return;
  script_check_region_clear();
  // Collected over all ticks, so the loss of the ship starts once even if several ticks report it.
  bool lost = false;
  for (int32_t i = 0; i < ticks; ++i)
    if (p->Tick() == kReactorLost) lost = true;
  if (lost) capital_ship_loss_start();
  for (int n = 0; n < kCarriedCraft; ++n) {
    CraftRecord& shuttle = g_craft[kShuttleFirst + n];
    // Only a shuttle still aboard is sent off; its new status keeps the next step from giving the
    // command again.
    if (p->shuttles[n].state == kCraftStolen && shuttle.status == kCraftStatusAboard) {
      shuttle.status = kCraftStatusStolenLeaving;
      shuttle_command(n);
    }
  }
  for (int n = 0; n < kCarriedCraft; ++n) {
    CraftRecord& interceptor = g_craft[kInterceptorFirst + n];
    if (p->interceptors[n].state == kCraftStolen && interceptor.status == kCraftStatusAboard) {
      interceptor.status = kCraftStatusStolenLeaving;
      interceptor_command(n);
    }
  }
}

void elapse_time_after() {
  PlayerShip* p = g_player_ship;
  if (!p) return;
  if (FILE* log = debug_log(2)) i_fprintf(log, "after elapse_time, gamer->status is %d\n", p->status);
  for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot)
    if (in_flight(g_craft[slot])) craft_refresh_launchers(&g_craft[slot]);
  CraftRecord& ship = capital_ship();
  if (ship.status == kCraftStatusAboard) return;
  capital_ship_ratings(ship);
  court_martial_check(ship);
}

void twelve_second_step() {
  sync_interceptor_fuel();
  elapse_time();
  elapse_time_after();
}

// A self-destruct state other than 0 silences the alarm. g_alarm_ms serves both as the spacing of
// the calls and as the wait before the next search.
void intruder_alarm_step() {
  if (g_alarm_ms < kAlarmCallMs || g_self_destruct_ms != 0) return;
  if (g_alarm_repeats != 0) {
    // The next call a second from now: the calls are a second apart, not one a frame.
    --g_alarm_repeats;
    queue_voice("BAT2.WAV", kAlarmVoiceMs);
    g_alarm_ms = 0;
    return;
  }
  CraftRecord& ship = capital_ship();
  if (g_alarm_ms <= kAlarmSearchAfterMs || ship.status != kCraftStatusInFlight) return;
  bool found = false;
  if (ship.region)
    for (const DynamicObject* o = ship.region->objects; o && !found; o = static_cast<const DynamicObject*>(o->next))
      found = o->towed_by != &ship && !o->invulnerable && object_is_hostile(&ship, o);
  g_alarm_ms = 0;
  if (found && ship.intruder_mark == 0) {
    g_alarm_repeats = kAlarmCalls;
    // Set to the call interval so that the first call sounds at the next step instead of a second
    // later.
    g_alarm_ms = kAlarmCallMs;
  }
  // Remembers the result of the search: hostiles that stay raise no second alarm, and a new one
  // needs a search that found none in between.
  ship.intruder_mark = found ? 1 : 0;
}

void capital_ship_consumables() {
  CraftRecord& ship = capital_ship();
  PlayerShip* p = g_player_ship;
  if (!p || ship.status != kCraftStatusInFlight) return;
  if (ship.tow && p->PowerLevel(kConsumerTractor) < kTractorUnits) {
    tractor_release(&ship);
    post(kChiefEngineerPerson, translate("DHV96PCE"), "DHV96PCE.WAV", kDutyMessageMs, kMessageNotice);
  }
  cloak_consumables(ship);
  radiation(ship);
  shield_reserve(ship);
  drive_energy(ship);
}

void player_messages_post() {
  PlayerShip* p = g_player_ship;
  if (!p) return;
  while (p->CommandCount() > 0) {
    const int16_t source = p->CurrentCommandSource();
    const char* text = p->CurrentCommandTitle();
    // Despite their names, the command's text and detail are passed on as the two voices; its
    // title is the text shown.
    const char* voices[2] = {p->CurrentCommandText(), p->CurrentCommandDetail()};
    if (FILE* log = debug_log(1))
      i_fprintf(log, "msg:%d:%s:%s:%s:\n", source, text ? text : "", voices[0] ? voices[0] : "",
                voices[1] ? voices[1] : "");
    commlink_post(source, text, voices, kDutyMessageMs, kColourMessage, 0);
    // Comes last because the values above are read from the current command; it is also what moves
    // the loop toward its end.
    p->DropCurrentCommand();
  }
}
