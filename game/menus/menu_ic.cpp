// The interceptor menu IC-n and what it opens: the flight profile a docked interceptor
// launches with, and its orders; the switch into it, the target and its crew's radio gag.
#include <string>

#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/playercraft.h"

namespace {

// Opens and answers the popup menus of the interceptor that cmd_craft_index selects. Each menu
// procedure has two uses: a null menu makes it build its text and open, an open menu makes it act
// on the picked item. A submenu is opened by calling its procedure with null and hanging the
// result on menu->child. The interceptor's own menu varies with the state of the game, so it
// records a code for each line it builds; the orders and loadout menus keep a fixed line order and
// work from the item number.
int g_ic_result = 0;
int g_ic_orders_result = 0;
int g_loadout_result = 0;

// Filled when the menu is built and read by the later call that brings the pick, so it has to
// outlive both.
OrderActions g_ic_codes;

// The interceptor menu's codes.
constexpr int kIcZoomBack = 1;
constexpr int kIcPriority = 2;
constexpr int kIcLaunch = 3;
constexpr int kIcSwitchTo = 4;
constexpr int kIcOrders = 5;
constexpr int kIcTarget = 6;
constexpr int kIcGag = 7;

constexpr int kInterceptors = kInterceptorLast - kInterceptorFirst + 1;

// The flight profile each line of the loadout menu stores, in line order.
constexpr int16_t kLineProfiles[] = {0, 5, 6, 1, 2, 3, 4};

bool valid_index() { return cmd_craft_index >= 0 && cmd_craft_index < kInterceptors; }

// Indexes g_craft without a check, so valid_index() must have passed first.
CraftRecord& interceptor() { return g_craft[kInterceptorFirst + cmd_craft_index]; }

// The pilot and the copilot aboard the interceptor, null where none is.
struct Crew {
  CrewMember* pilot;
  CrewMember* copilot;
};
Crew crew_of(int n) {
  if (!g_player_ship) return {nullptr, nullptr};
  const PlayerShip& p = *g_player_ship;
  return {p.PilotPerson(p.InterceptorPilot(static_cast<int16_t>(n))),
          p.PilotPerson(p.InterceptorCopilot(static_cast<int16_t>(n)))};
}

// One silent member is enough: with the pilot silent and the copilot not, toggle_gag sees a gagged
// crew and clears both, which brings the two back in step.
bool gagged(const Crew& crew) {
  return (crew.pilot && crew.pilot->RadioSilent()) || (crew.copilot && crew.copilot->RadioSilent());
}

void toggle_gag(int n) {
  const Crew crew = crew_of(n);
  const int on = gagged(crew) ? 0 : 1;
  if (crew.pilot) crew.pilot->SetRadioSilent(on);
  if (crew.copilot) crew.copilot->SetRadioSilent(on);
}

// The index counts from 0 and the title from 1, so index 0 reads IC-1.
std::string numbered_title(const std::string& rest) { return "IC-" + std::to_string(cmd_craft_index + 1) + rest; }

}  // namespace

PopupMenu* menu_ic(PopupMenu* menu, int item) {
  // An index outside the interceptors closes a menu that is open and keeps a new one from opening.
  if (!valid_index()) return menu ? close_chain() : nullptr;
  CraftRecord& ic = interceptor();
  // run_pending takes the ship for a chooser's order from this slot; menu_ic_orders relies on it
  // and does not set it itself.
  order_objects[0] = &ic;
  order_object_count = 1;
  OrderActions& codes = g_ic_codes;
  if (!menu) {
    codes.Clear();
    std::string text = numbered_title("|-");
    if (from_tacops) {
      codes.Add(text, mark_line(translate("MENU_GEN_ZOOM_BACK"), kPlain), kIcZoomBack);
      // priority_line writes its code through the cursor without a bounds check, so the room is
      // checked here. It also advances the cursor, which keeps Built() right.
      if (codes.Built() < OrderActions::kLines) priority_line(text, &codes.at, kIcPriority, &ic);
      text += "|-";
    }
    if (ic.status == kCraftStatusAboard && g_current_craft && g_current_craft->kind_capital_ship)
      codes.Add(text, mark_line(translate("MENU_GEN_LAUNCH"), kArrow), kIcLaunch);
    if (ic.status == kCraftStatusInFlight) {
      // The title and the separators get no code. In flight in the player's region with
      // from_tacops 0, the codes are 4, 5, 6, 7, so item 2 gives kIcOrders; with the two
      // from_tacops lines in front, the same line is item 4.
      codes.Add(text, mark_line(translate("MENU_GEN_SWITCH_TO"), kPlain), kIcSwitchTo);
      codes.Add(text, mark_line(translate("MENU_GEN_ORDERS"), kArrow), kIcOrders);
      if (g_current_craft && ic.region == g_current_craft->region)
        codes.Add(text, mark_line(translate("MENU_GEN_TARGET"), kPlain), kIcTarget);
    }
    const char* gag = gagged(crew_of(cmd_craft_index)) ? translate("MENU_GEN_UNGAG") : translate("MENU_GEN_GAG");
    codes.Add(text, mark_line(gag, kPlain), kIcGag);
    return menu_open(menu_ic, &g_ic_result, text);
  }
  switch (codes.Code(item)) {
    case kIcZoomBack:
      tacops_zoom_pop();
      return close_chain();
    case kIcPriority:
      // A menu comes back only when the priority list is full and an entry has to be replaced;
      // otherwise the toggle is already done.
      if (PopupMenu* chooser = priority_toggle(&ic)) {
        menu->child = chooser;
        return menu;
      }
      return close_chain();
    case kIcLaunch:
      menu->child = menu_loadout(nullptr, 0);
      return menu;
    case kIcSwitchTo:
      player_switch_craft(kInterceptorFirst + cmd_craft_index);
      return close_chain();
    case kIcOrders:
      menu->child = menu_ic_orders(nullptr, 0);
      return menu;
    case kIcTarget:
      show_target_on_left_display(&ic);
      return close_chain();
    case kIcGag:
      toggle_gag(cmd_craft_index);
      return close_chain();
    default: return menu;
  }
}

PopupMenu* menu_ic_orders(PopupMenu* menu, int item) {
  if (!valid_index()) return menu ? close_chain() : nullptr;
  CraftRecord& ic = interceptor();
  if (!menu) {
    std::string text = numbered_title(" " + menu_entry_text(translate("MENU_GEN_ORDERS")) + "|-");
    // Items 1-14 in order.
    const struct {
      const char* text;
      LineMark mark;
    } lines[] = {
        {translate("MENU_GEN_RESUME_WAY"), kPlain}, {translate("MENU_GEN_FLYTO"), kArrow},
        {translate("MENU_GEN_JUMP_AT"), kArrow},    {translate("MENU_GEN_ESCORT"), kArrow},
        {translate("MENU_GEN_DEFENDDH"), kPlain},   {translate("MENU_GEN_DEFEND"), kArrow},
        {translate("MENU_GEN_ATTACK"), kArrow},     {translate("MENU_GEN_SAD"), kAfterSeparator},
        {translate("MENU_GEN_CAP"), kPlain},        {translate("MENU_GEN_SEAD"), kPlain},
        {translate("MENU_GEN_PATROL"), kPlain},     {translate("MENU_GEN_MINESWEEP"), kPlain},
        {translate("MENU_GEN_HALT"), kAfterSeparator}, {translate("MENU_GEN_RTB"), kPlain},
    };
    // The separators before SAD and HALT are part of those lines and take no item number, so HALT
    // is still item 13.
    for (const auto& line : lines) text += mark_line(line.text, line.mark);
    // Added last, so that it becomes item 15 without moving the others.
    if (debug_log(0)) text += "|Hyperjump@";
    return menu_open(menu_ic_orders, &g_ic_orders_result, text);
  }
  // Items 2-13: the orders that need a target and those given at once; 15 Hyperjump.
  static constexpr OrderItem kLines[] = {
      {kPendingFlyTo, kNoImmediate}, {kPendingJumpAt, kNoImmediate}, {kPendingEscort, kNoImmediate},
      {0, kEscortShip},               {kPendingDefend, kNoImmediate}, {kPendingAttack, kNoImmediate},
      {0, kSad},                      {0, kCap},                      {0, kSead},
      {0, kPatrol},                   {0, kSweepMines},               {0, kHold},
  };
  switch (item) {
    case 1:
      object_resume_waypoints(&ic);
      return close_chain();
    case 14:
      object_return_to_base(&ic);
      return close_chain();
    case 15: return order_item(menu, &ic, {kPendingHyperjump, kNoImmediate});
    default:
      // kLines starts at item 2: ATTACK, item 7, reads kLines[5], and HALT, item 13, reads the
      // last entry, kLines[11].
      if (item < 2 || item > 13) return menu;
      return order_item(menu, &ic, kLines[item - 2]);
  }
}

PopupMenu* menu_loadout(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = "LOADOUT|-";
    for (const char* name : {translate("HUD_STRIKE"), translate("HUD_CAP"), translate("HUD_SEAD"),
                             translate("HUD_INTERCEPT"), translate("HUD_PATROL"), translate("HUD_SAD"),
                             translate("HUD_ESCORT")})
      text += mark_line(name, kPlain);
    return menu_open(menu_loadout, &g_loadout_result, text);
  }
  if (item < 1 || item > static_cast<int>(std::size(kLineProfiles))) return menu;
  // Without a valid index or a player ship the pick stores nothing and only closes the menus.
  if (valid_index() && g_player_ship) {
    // Item 2, the CAP line, stores kLineProfiles[1], which is 5. The command below is given only
    // the index, so the profile is stored first.
    g_player_ship->interceptors[cmd_craft_index].mission = kLineProfiles[item - 1];
    interceptor_command(cmd_craft_index);
  }
  return close_chain();
}
