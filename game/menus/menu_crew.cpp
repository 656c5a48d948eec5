// The CREW menus of the shuttle and vehicle cockpits, their crew lists and TRANSFER TO, and the
// away-team list of a craft.
#include "menus/menu_crew.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "cockpit/cockpit.h"
#include "menus/cockpit_click.h"
#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/shipnode.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/surfaceops.h"

uint8_t person_marks[kRosterSlots] = {};
int16_t marked_person = 0;
int32_t transfer_targets = 0;

namespace {

int g_shuttle_crew_result = 0;
int g_atv_crew_result = 0;
int g_shuttle_list_result = 0;
int g_atv_list_result = 0;
int g_transfer_result = 0;
int g_away_team_result = 0;

constexpr int kCrewCraftCount = 4;    // shuttles, and vehicles
constexpr int kCrewShuttleSize = 20;
constexpr int kCrewAtvSize = 4;

// The CREW menus' lines.
constexpr int kCrewShuttle = 1;
constexpr int kCrewAtv = 2;
constexpr int kCrewAwayTeam = 3;
constexpr int kCrewDeployed = 4;

ActionTable<4> g_shuttle_crew_actions;
ActionTable<3> g_atv_crew_actions;
// The TRANSFER TO line, then a line per person.
ActionTable<1 + kCrewShuttleSize> g_shuttle_list_actions;
ActionTable<1 + kCrewAtvSize> g_atv_list_actions;
ActionTable<3> g_transfer_actions;
// DEPLOY, TRANSFER TO, then a line per entry.
ActionTable<2 + kCrewAboardSlots> g_away_team_actions;

bool crew_index_ok(int n) { return n >= 0 && n < kCrewCraftCount; }

CraftRecord* crew_shuttle(int n) { return crew_index_ok(n) ? &g_craft[kShuttleFirst + n] : nullptr; }
CraftRecord* crew_atv(int n) { return crew_index_ok(n) ? &g_craft[kAtvFirst + n] : nullptr; }

// The vehicle shuttle n carries, kNoCarriedCraft for none.
int crew_carried_atv(int n) {
  if (!g_player_ship || !crew_index_ok(n)) return kNoCarriedCraft;
  return g_player_ship->shuttles[n].atv;
}

// Ticks and TRANSFER TO belong to the craft's own cockpit, not to the bridge or the map.
bool crew_lists_editable() {
  return g_current_craft && !g_current_craft->kind_capital_ship && g_view_state != kViewTacticalMap;
}

bool crew_has_deployed(const CraftRecord* craft) {
  if (!craft || !craft->region) return false;
  for (auto* o = craft->region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o->roster_slot >= 0 && o->roster_slot <= kCrewSlotLast) return true;
  return false;
}

std::string crew_title(int slot) { return menu_entry_text(g_player_ship->PersonTitle(static_cast<int16_t>(slot))); }

void crew_flip_mark(int slot) {
  if (slot >= 0 && slot < kRosterSlots) person_marks[slot] ^= 1;
}

// The vehicle whose crew the vehicle list shows, and the craft whose away team it leaves out
// (null: none), by where the player sits.
struct CrewAtvListed {
  int atv;
  const CraftRecord* excluded;
};
CrewAtvListed crew_atv_listed() {
  const CraftRecord* sits = g_current_craft;
  if (sits && sits->kind_atv) return {sits->craft_slot - kAtvFirst, crew_atv(cmd_craft_index)};
  if (sits && sits->kind_shuttle) return {crew_carried_atv(cmd_craft_index), crew_shuttle(cmd_craft_index)};
  return {cmd_craft_index, nullptr};
}

// The roster slot of the k-th person of a crew.
using CrewFinder = int16_t (PlayerShip::*)(int16_t, int16_t) const;

// A crew list: its title, the TRANSFER TO line when editable, then a line per person of the
// craft's crew who sits in its compartment and is not on the away team left out.
template <int N>
std::string crew_list_text(const char* prefix, int n, CrewFinder find, int compartment, int size,
                           const CraftRecord* excluded, ActionTable<N>& actions) {
  char head[16];
  std::snprintf(head, sizeof head, "%s-%d ", prefix, n + 1);
  std::string text = head + menu_entry_text(translate("MENU_GEN_CREW")) + "|-";
  const bool editable = crew_lists_editable();
  actions.Clear();
  // The table starts with the TRANSFER TO code whether or not its line is there.
  std::string transfer;
  if (editable) transfer = mark_line(translate("MENU_GEN_TRANSFERTO"), kArrow) + "|-";
  actions.Add(text, transfer, 1);
  for (int k = 0; k < size; ++k) {
    const int slot = (g_player_ship->*find)(static_cast<int16_t>(n), static_cast<int16_t>(k));
    const CrewMember* person = slot == kNoPerson ? nullptr : g_player_ship->Person(static_cast<int16_t>(slot));
    if (!person || person->CompartmentId() != compartment || craft_person_aboard(excluded, slot)) continue;
    actions.Add(text, "|" + crew_title(slot) + (editable ? "~" : " "), k + 2);
  }
  return text;
}

// A pick in a crew list: TRANSFER TO, or a person's tick flipped; anything else, or any pick
// in a list that is not editable, closes the chain.
template <int N>
PopupMenu* crew_list_pick(PopupMenu* menu, int item, int n, CrewFinder find, int size, const ActionTable<N>& actions) {
  if (!crew_lists_editable()) return item > 0 ? close_chain() : menu;
  if (item == 1) {
    menu->child = menu_transfer_to(nullptr, 0);
    return menu;
  }
  const int code = actions.Code(item);
  if (code < 2 || code > size + 1) return close_chain();
  marked_person = (g_player_ship->*find)(static_cast<int16_t>(n), static_cast<int16_t>(code - 2));
  menu->ToggleTick();
  crew_flip_mark(marked_person);
  return menu;
}

}  // namespace

CraftRecord* crew_menu_craft() {
  if (cmd_craft_kind == 2) return crew_shuttle(cmd_craft_index);
  if (cmd_craft_kind == 3) return crew_atv(cmd_craft_index);
  return nullptr;
}

int craft_crew_remove(CraftRecord* craft, int slot) {
  if (!craft) return 0;
  for (uint8_t& entry : craft->crew_aboard)
    if (entry == slot) {
      entry = kNoCrew;
      return 1;
    }
  return 0;
}

int craft_team_add(CraftRecord* craft, int slot) {
  // A byte holds no larger slot: it would name someone else.
  if (!craft || slot < 0 || slot >= kRosterSlots) return 0;
  if (craft_person_aboard(craft, slot)) return 1;
  for (uint8_t& entry : craft->crew_aboard)
    if (entry == kNoCrew) {
      entry = static_cast<uint8_t>(slot);
      return 1;
    }
  return 0;
}

int craft_has_team(const CraftRecord* craft) {
  if (!craft) return 0;
  for (uint8_t entry : craft->crew_aboard)
    if (entry != kNoCrew) return 1;
  return 0;
}

void clear_person_marks() {
  for (uint8_t& mark : person_marks) mark = 0;
}

const char* team_name(int team) {
  static constexpr const char* kNames[] = {"SC-1 TEAM",  "SC-2 TEAM",  "SC-3 TEAM",  "SC-4 TEAM",       "ATV-1 TEAM",
                                           "ATV-2 TEAM", "ATV-3 TEAM", "ATV-4 TEAM", "TRANSPORTER TEAM"};
  constexpr int kFirst = 13;
  if (team < kFirst || team >= kFirst + static_cast<int>(std::size(kNames))) return "NO TEAM";
  return kNames[team - kFirst];
}

PopupMenu* menu_shuttle_crew(PopupMenu* menu, int item) {
  const int n = cmd_craft_index;
  CraftRecord* shuttle = crew_shuttle(n);
  if (!shuttle || !g_player_ship) return menu ? close_chain() : nullptr;
  const bool has_atv = crew_carried_atv(n) != kNoCarriedCraft;
  auto& a = g_shuttle_crew_actions;
  if (!menu) {
    a.Clear();
    std::string text = menu_entry_text(translate("MENU_GEN_CREW")) + "|-";
    a.Add(text, mark_line(translate("MENU_GEN_SHUTTLE"), kArrow), kCrewShuttle);
    if (has_atv) a.Add(text, mark_line(translate("MENU_GEN_ATV"), kArrow), kCrewAtv);
    if (craft_has_team(shuttle)) a.Add(text, mark_line(translate("MENU_GEN_AWAYTEAM"), kArrow), kCrewAwayTeam);
    if (crew_has_deployed(shuttle)) a.Add(text, mark_line(translate("MENU_GEN_DEPLOYEDTEAMS"), kArrow), kCrewDeployed);
    return menu_open(menu_shuttle_crew, &g_shuttle_crew_result, text);
  }
  transfer_targets = kTransferShuttle | kTransferAwayTeam | (has_atv ? kTransferAtv : 0);
  clear_person_marks();
  switch (a.Code(item)) {
    case kCrewShuttle:
      transfer_targets &= ~kTransferShuttle;
      menu->child = menu_shuttle_crew_list(nullptr, 0);
      return menu;
    case kCrewAtv:
      transfer_targets &= ~kTransferAtv;
      menu->child = menu_atv_crew_list(nullptr, 0);
      return menu;
    case kCrewAwayTeam:
      transfer_targets &= ~kTransferAwayTeam;
      menu->child = menu_away_team(nullptr, 0);
      return menu;
    case kCrewDeployed:
      menu->child = menu_deployed_teams(nullptr, 0);
      return menu;
    default: return close_chain();
  }
}

PopupMenu* menu_atv_crew(PopupMenu* menu, int item) {
  CraftRecord* atv = crew_atv(cmd_craft_index);
  if (!atv || !g_player_ship) return menu ? close_chain() : nullptr;
  auto& a = g_atv_crew_actions;
  if (!menu) {
    a.Clear();
    std::string text = menu_entry_text(translate("MENU_GEN_CREW")) + "|-";
    a.Add(text, mark_line(translate("MENU_GEN_ATV"), kArrow), 1);
    if (craft_has_team(atv)) a.Add(text, mark_line(translate("MENU_GEN_AWAYTEAM"), kArrow), 2);
    if (crew_has_deployed(atv)) a.Add(text, mark_line(translate("MENU_GEN_DEPLOYEDTEAMS"), kArrow), 3);
    return menu_open(menu_atv_crew, &g_atv_crew_result, text);
  }
  transfer_targets = kTransferAtv | kTransferAwayTeam;
  clear_person_marks();
  switch (a.Code(item)) {
    case 1:
      transfer_targets &= ~kTransferAtv;
      menu->child = menu_atv_crew_list(nullptr, 0);
      return menu;
    case 2:
      transfer_targets &= ~kTransferAwayTeam;
      menu->child = menu_away_team(nullptr, 0);
      return menu;
    case 3:
      menu->child = menu_deployed_teams(nullptr, 0);
      return menu;
    default: return close_chain();
  }
}

PopupMenu* menu_shuttle_crew_list(PopupMenu* menu, int item) {
  const int n = cmd_craft_index;
  CraftRecord* shuttle = crew_shuttle(n);
  if (!shuttle || !g_player_ship) return menu ? close_chain() : nullptr;
  order_objects[0] = shuttle;
  order_object_count = 1;
  if (menu)
    return crew_list_pick(menu, item, n, &PlayerShip::FindShuttleCrew, kCrewShuttleSize, g_shuttle_list_actions);
  const std::string text = crew_list_text("SC", n, &PlayerShip::FindShuttleCrew, kCompartmentShuttleFirst + n,
                                          kCrewShuttleSize, shuttle, g_shuttle_list_actions);
  return menu_open(menu_shuttle_crew_list, &g_shuttle_list_result, text);
}

PopupMenu* menu_atv_crew_list(PopupMenu* menu, int item) {
  const CrewAtvListed listed = crew_atv_listed();
  // A shuttle that carries no vehicle has no vehicle list.
  if (!crew_index_ok(listed.atv) || !g_player_ship) return menu ? close_chain() : nullptr;
  if (menu) return crew_list_pick(menu, item, listed.atv, &PlayerShip::FindAtvCrew, kCrewAtvSize, g_atv_list_actions);
  const std::string text = crew_list_text("ATV", listed.atv, &PlayerShip::FindAtvCrew,
                                          kCompartmentAtvFirst + listed.atv, kCrewAtvSize, listed.excluded,
                                          g_atv_list_actions);
  return menu_open(menu_atv_crew_list, &g_atv_list_result, text);
}

PopupMenu* menu_transfer_to(PopupMenu* menu, int item) {
  auto& a = g_transfer_actions;
  if (!menu) {
    a.Clear();
    std::string text = menu_entry_text(translate("MENU_GEN_TRANSFERTO")) + "|-";
    if (transfer_targets & kTransferShuttle) a.Add(text, mark_line(translate("MENU_GEN_SHUTTLE"), kPlain), 1);
    if (transfer_targets & kTransferAtv) a.Add(text, mark_line(translate("MENU_GEN_ATV"), kPlain), 2);
    if (transfer_targets & kTransferAwayTeam) a.Add(text, mark_line(translate("MENU_GEN_AWAYTEAM"), kPlain), 3);
    return menu_open(menu_transfer_to, &g_transfer_result, text);
  }
  CraftRecord* source = crew_menu_craft();
  // The moves between shuttle and vehicle take a shuttle: from the vehicle's own menus the
  // persons are already its crew and only leave its away team.
  CraftRecord* shuttle = cmd_craft_kind == 2 ? source : nullptr;
  const int code = a.Code(item);
  for (int slot = 0; source && slot < kRosterSlots; ++slot) {
    if (!person_marks[slot]) continue;
    switch (code) {
      case 1:
        craft_crew_remove(source, slot);
        if (shuttle) shuttle_crew_from_atv(shuttle, slot);
        break;
      case 2:
        craft_crew_remove(source, slot);
        if (shuttle) shuttle_crew_to_atv(shuttle, slot);
        break;
      case 3: craft_team_add(source, slot); break;
      default: break;
    }
  }
  clear_person_marks();
  return close_chain();
}

PopupMenu* menu_away_team(PopupMenu* menu, int item) {
  CraftRecord* craft = crew_menu_craft();
  if (!craft || !g_player_ship) return menu ? close_chain() : nullptr;
  auto& a = g_away_team_actions;
  if (!menu) {
    a.Clear();
    std::string text = menu_entry_text(translate("MENU_GEN_AWAYTEAM")) + "|-";
    if (craft_has_team(craft)) {
      a.Add(text, mark_line(translate("MENU_GEN_DEPLOY"), kArrow), 1);
      a.Add(text, mark_line(translate("MENU_GEN_TRANSFERTO"), kArrow) + "|-", 2);
    }
    for (int e = 0; e < kCrewAboardSlots; ++e) {
      const int slot = craft->crew_aboard[e];
      // An entry that is no roster slot has no person to show or to mark.
      if (slot >= kRosterSlots) continue;
      a.Add(text, "|" + crew_title(slot) + "~", e + 3);
    }
    return menu_open(menu_away_team, &g_away_team_result, text);
  }
  if (item < 1 || item > 2 + kCrewAboardSlots) return close_chain();
  const int code = a.Code(item);
  if (code == 1) {
    menu->child = menu_deploy_team(nullptr, 0);
  } else if (code == 2) {
    menu->child = menu_transfer_to(nullptr, 0);
  } else if (code >= 3) {
    menu->ToggleTick();
    crew_flip_mark(craft->crew_aboard[code - 3]);
  }
  return menu;
}
