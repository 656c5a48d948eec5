// On a planet surface: the cargo lists of a shuttle and its vehicle with their transfers and
// cargo pods, the collect of a targeted pod, and the vehicle and mining drone options of the
// shuttle cockpit.
#include "menus/menu_cargo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "shell/language.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/playercraft.h"
#include "world/regions.h"
#include "world/surfaceops.h"
#include "world/update.h"

// Builds and answers the popup menus that move cargo between a shuttle, an ATV and a pod on the
// ground, and that deploy, extract, switch to or target ATVs and drones. A menu procedure called
// with a null menu opens itself; called with a menu, it acts on the picked item. Opening a cargo
// list refills cargo_lines and clears cargo_marks, picks then set marks, and "transfer to" stores
// cargo_targets and cargo_from_atv before the transfer menu reads them. Optional lines are
// resolved by an action table or by repeating the scan that listed them, so listing and picking
// must use the same conditions.
int16_t cargo_marks[kCargoTallyItems] = {};
std::vector<int> cargo_lines;
int cargo_targets = 0;
int cargo_from_atv = 0;
int shown_drone = 0;

// Clears the whole table, past the codes the lists show too, because a dropped pod copies every
// entry of it.
void clear_cargo_marks() {
  for (int16_t& mark : cargo_marks) mark = 0;
}

namespace {

int g_shuttle_cargo_result = 0;
int g_atv_cargo_result = 0;
int g_cargo_transfer_result = 0;
int g_atv_options_result = 0;
int g_switch_atv_result = 0;
int g_extract_atv_result = 0;
int g_drone_options_result = 0;
int g_target_drone_result = 0;
int g_extract_drone_result = 0;
int g_show_drone_result = 0;
int g_drone_cargo_result = 0;

constexpr int kCargoCraftKinds = kCarriedCraft;
constexpr int kFirstCargoItem = 4;  // items 1-3: heading, transfer to, collect
constexpr int kCargoPodType = 4;
constexpr int kCargoMessageMs = 1000;
constexpr const char* kCargoPodFile = "CARGO.3DC";
constexpr const char* kCargoSurfaceOnly = "ONLY ON A PLANET'S SURFACE";

using CargoCodes = ActionTable<8>;
// Each table is refilled when its menu opens and read when a line is picked. The code names the
// action, so a pick stays right whichever optional lines were left out above it.
CargoCodes g_transfer_codes;
CargoCodes g_atv_option_codes;
CargoCodes g_drone_option_codes;

// Only a range check on an index: true does not mean that anything is aboard. It guards the
// shuttles, atvs and drones arrays and the offsets into g_craft.
bool cargo_carried(int n) { return n >= 0 && n < kCargoCraftKinds; }

void cargo_post(const char* text) { commlink_post(0, text, nullptr, kCargoMessageMs, kColourMessage, kMessagePlain); }

const char* cargo_item_name(int code) { return idx_item_name(code); }
// With no item table loaded, or for a code outside it, the weight is 0, so such a unit uses up no
// free weight in a transfer.
int cargo_item_weight(int code) { return g_items_idx && code >= 0 && code < kItemRows ? g_items_idx[code].Weight() : 0; }

CraftRecord* cargo_shuttle_of(int n) { return cargo_carried(n) ? &g_craft[kShuttleFirst + n] : nullptr; }

// The ATV that shuttle n carries, -1 none.
int cargo_carried_atv(int n) {
  // The range check on the stored index turns every value outside the array into -1, so callers
  // need only test for a negative result.
  if (!g_player_ship || !cargo_carried(n)) return -1;
  const int atv = g_player_ship->shuttles[n].atv;
  return cargo_carried(atv) ? atv : -1;
}
// Works as cargo_carried_atv does, for the shuttle's drone: -1 stands for no player ship, a bad
// shuttle index or no drone aboard.
int cargo_carried_drone(int n) {
  if (!g_player_ship || !cargo_carried(n)) return -1;
  const int drone = g_player_ship->shuttles[n].drone;
  return cargo_carried(drone) ? drone : -1;
}

// The ATV whose cargo the ATV list shows: the vehicle itself, or the one the shuttle carries.
int cargo_listed_atv() { return cmd_craft_kind == 3 ? (cargo_carried(cmd_craft_index) ? cmd_craft_index : -1) : cargo_carried_atv(cmd_craft_index); }

bool cargo_player_on_surface() { return g_current_craft && object_in_surface_region(g_current_craft); }
bool cargo_in_player_region(const SpaceObject* o) { return o && g_current_craft && o->region == g_current_craft->region; }

// The deployed drone i's object when it is in the player's region.
DynamicObject* cargo_drone_here(int i) {
  // Deployed drones hang on the capital ship's record, whichever shuttle is being commanded. A
  // null entry fails the region test, so a non-null result is a drone that exists and is here.
  DynamicObject* o = g_craft[kCraftCapitalShip].drones[i];
  return cargo_in_player_region(o) ? o : nullptr;
}

// The cargo list of a craft's table: heading, transfer to, collect, then a ticked line for each
// item code held (0-340).
PopupMenu* cargo_open_cargo_list(MenuProc proc, int* result, const std::string& heading, const int16_t* table) {
  // The menu opens empty and is filled item by item, so the item numbers are set by hand.
  // Separators carry 0, and the cases in the two cargo list menus rely on 2 and 3 for the
  // commands.
  PopupMenu* menu = menu_open(proc, result, "");
  menu->AddItem(kMenuItemSelectable, heading, 1);
  menu->AddItem(kMenuItemSeparator, "", 0);
  menu->AddItem(kMenuItemSelectable, "transfer to@", 2);
  menu->AddItem(kMenuItemSelectable, "Collect", 3);
  menu->AddItem(kMenuItemSeparator, "", 0);
  cargo_lines.clear();
  int number = 3;
  // Codes with nothing held get no line, so item numbers and item codes differ. If only codes 7
  // and 52 are held, they become items 4 and 5, and cargo_lines holds {7, 52}.
  for (int t = 0; t < kCargoCodes; ++t) {
    if (table[t] < 1) continue;
    menu->AddItem(kMenuItemSelectable, std::to_string(table[t]) + " \tx " + cargo_item_name(t) + " ~", ++number);
    cargo_lines.push_back(t);
  }
  menu->LayoutList(g_menu_x, g_menu_y);
  // Marks are counts copied from one craft's table. Left over from another list, they would be
  // moved out of a hold they were never taken from.
  clear_cargo_marks();
  return menu;
}

// A cargo line picked: its mark flips between none and the craft's whole count.
void cargo_toggle_mark(PopupMenu* menu, int item, const int16_t* table) {
  // An item below the first cargo line would wrap to a huge unsigned value, so the one size check
  // rejects it along with items past the end.
  const size_t line = static_cast<size_t>(item - kFirstCargoItem);
  if (line >= cargo_lines.size()) return;
  const int t = cargo_lines[line];
  // The mark stores the count itself rather than a flag: with 12 units held, the first pick marks
  // 12 and the second returns it to 0. Part of a stack cannot be marked here.
  cargo_marks[t] = cargo_marks[t] ? 0 : table[t];
  menu->ToggleTick();
}

// Lets both cargo lists ignore "transfer to" while nothing is marked, so that the list stays up
// and no empty transfer menu opens.
bool cargo_any_marked() {
  for (int16_t mark : cargo_marks)
    if (mark) return true;
  return false;
}

// The craft collects the cargo pod it targets, when the pod is near enough.
void cargo_collect_target(CraftRecord* craft) {
  // The target is tested for null, then for being dynamic, and only then cast to read its class
  // type. The cast is valid only after the second test, so the order matters.
  SpaceObject* target = craft->hud_target;
  if (!target) {
    cargo_post("NO CARGO POD TARGETTED");
    return;
  }
  if (!object_is_dynamic(target) || object_class_type(static_cast<DynamicObject*>(target)) != kCargoPodType) {
    cargo_post("TARGET IS NOT A CARGO POD");
    return;
  }
  // Differences past the 32-bit range are far beyond any reach.
  const int64_t d[3] = {int64_t{target->position.x} - craft->position.x, int64_t{target->position.y} - craft->position.y,
                        int64_t{target->position.z} - craft->position.z};
  // Both radii count, so the reach is measured between hulls. With radii of 100 and 50 it is 100 +
  // 50 + 3125 = 3275, and since the test is strict, a pod at exactly 3275 is refused.
  const int64_t reach = int64_t{craft->radius} + target->radius + kCollectReach;
  bool near = true;
  // vec_length takes 32-bit parts, so a larger difference has to be refused before the narrowing
  // casts; cut down to 32 bits, it could pass for a short distance.
  for (int64_t c : d)
    if (std::llabs(c) > INT32_MAX) near = false;
  if (near) near = vec_length(static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2])) < reach;
  if (!near) {
    cargo_post("CARGO POD IS TOO FAR AWAY");
    return;
  }
  object_load_cargo(craft, target);
}

// Moves the marked units from one table to the other while the free weight holds them; the
// first unit that does not fit is reported by "<label><n>: " and ends the transfer.
void cargo_transfer_marked(int16_t* from, int16_t* to, int free, const char* label, int number) {
  // Works unit by unit, so a stack may be split. With 10 free and three marked units of weight 4,
  // two move and leave 2 free; the third is reported, and the later codes are not tried. What has
  // already moved stays moved.
  for (int t = 0; t < kCargoCodes; ++t)
    for (int k = 0; k < cargo_marks[t]; ++k) {
      const int w = cargo_item_weight(t);
      // A count at its top holds no more, as a full hold does.
      if (free - w < 0 || to[t] == INT16_MAX) {
        char text[96];
        std::snprintf(text, sizeof text, "%s%d: %s", label, number, translate("DYN_AI_FULL"));
        cargo_post(text);
        return;
      }
      free -= w;
      ++to[t];
      if (from[t] > 0) --from[t];
    }
}

// The marked cargo leaves the source in a new pod on the ground in front of it.
void cargo_drop_pod() {
  PlayerShip* p = g_player_ship;
  if (!p || !cargo_carried(cmd_craft_index)) return;
  // The pod is launched from the commanded craft, the ATV for kind 3 and the shuttle otherwise.
  // cargo_from_atv decides separately, further down, whose table is lowered.
  CraftRecord* source = &g_craft[(cmd_craft_kind == 3 ? kAtvFirst : kShuttleFirst) + cmd_craft_index];
  SpaceObject* made = object_launch(source->region, kLaunchNamedBehind, 0, nullptr, source, 0, kCargoPodFile);
  // Leaving here keeps the cargo aboard, because the source's counts are lowered only after the
  // pod exists and has been loaded.
  if (!made || !object_is_dynamic(made)) return;
  auto* pod = static_cast<DynamicObject*>(made);
  object_order_hold(pod);
  pod->life_ms = 0;
  // The shared tally is the way into the pod's hold: it is emptied, filled from the marks and then
  // handed over by cargo_tally_to_hold. The marks must still be set here, so the transfer menu
  // clears them only afterwards.
  cargo_tally_clear();
  for (int t = 0; t < kCargoTallyItems; ++t) g_cargo_tally[t] = cargo_marks[t];
  cargo_tally_to_hold(pod);
  const Vec3 at = pod->position;
  // Keeps the x and y the launch gave the pod and replaces only its height with that of the ground
  // at that point. The source's position is the point to face.
  object_place_facing(pod, Vec3{at.x, at.y, ground_height(at.x, at.y, at.z)}, source->position);
  int16_t* table = nullptr;
  if (!cargo_from_atv) {
    table = p->shuttles[cmd_craft_index].cargo;
  } else {
    const int atv = cargo_listed_atv();
    if (atv >= 0) table = p->atvs[atv].cargo;
  }
  if (!table) return;
  // Each count is lowered by its mark and stops at 0: 12 held with 12 marked leaves 0, and an
  // unmarked code keeps its count.
  for (int t = 0; t < kCargoCodes; ++t) table[t] = static_cast<int16_t>(table[t] > cargo_marks[t] ? table[t] - cargo_marks[t] : 0);
}

// "|ATV-n" for each ATV out of its shuttle in the player's region, code n, while on a surface.
std::string cargo_atv_lines() {
  // Off a surface the text stays empty, so the switch and extract menus then show only their
  // title. The lines keep index order, which cargo_picked_atv depends on.
  std::string text;
  if (!cargo_player_on_surface()) return text;
  for (int i = 0; i < kCargoCraftKinds; ++i) {
    const CraftRecord& atv = g_craft[kAtvFirst + i];
    if (atv.status != kCraftStatusAboard && cargo_in_player_region(&atv)) text += "|ATV-" + std::to_string(i + 1);
  }
  return text;
}
// The ATV of an ATV line's code, -1 when that line was not offered.
int cargo_picked_atv(int item) {
  // Repeats the filter and order of cargo_atv_lines and counts the matches up to the picked line.
  // With ATV-1 and ATV-3 listed, item 2 gives index 2. The count starts at 1, so an item of 0 or
  // less matches nothing.
  int seen = 0;
  if (!cargo_player_on_surface()) return -1;
  for (int i = 0; i < kCargoCraftKinds; ++i) {
    const CraftRecord& atv = g_craft[kAtvFirst + i];
    if (atv.status != kCraftStatusAboard && cargo_in_player_region(&atv) && ++seen == item) return i;
  }
  return -1;
}

// "|DRN-n" for each deployed drone in the player's region, while on a surface.
std::string cargo_drone_lines() {
  std::string text;
  if (!cargo_player_on_surface()) return text;
  for (int i = 0; i < kDroneObjects; ++i)
    if (cargo_drone_here(i)) text += "|DRN-" + std::to_string(i + 1);
  return text;
}
// The counterpart of cargo_drone_lines, with the same test in the same order: if DRN-2 and DRN-4
// are listed, item 2 gives index 3. The scan is made afresh at the pick, so it goes by the drones
// here at that moment.
int cargo_picked_drone(int item) {
  int seen = 0;
  if (!cargo_player_on_surface()) return -1;
  for (int i = 0; i < kDroneObjects; ++i)
    if (cargo_drone_here(i) && ++seen == item) return i;
  return -1;
}

// The title is reduced to a single entry before the cut is added; a separator inside the language
// text would add lines and shift the picks below it.
std::string cargo_titled(const char* text) { return menu_entry_text(text) + "|-"; }

// Off a planet's surface the vehicle and drone options have nothing to offer: a line that
// cannot be chosen says why, where the title alone would look broken.
PopupMenu* cargo_surface_only(PopupMenu* menu) {
  // The line has number 0 and no action code is recorded for it, so the options menus find nothing
  // to carry out.
  menu->AddItem(kMenuItemTitle, kCargoSurfaceOnly, 0);
  menu->LayoutList(g_menu_x, g_menu_y);
  return menu;
}

}  // namespace

PopupMenu* menu_shuttle_cargo(PopupMenu* menu, int item) {
  const int n = cmd_craft_index;
  // Checked at every call, before the index is used: an open list whose shuttle is no longer valid
  // closes the chain, and a list that cannot open returns null.
  if (!g_player_ship || !cargo_carried(n)) return menu ? close_chain() : nullptr;
  int16_t* table = g_player_ship->shuttles[n].cargo;
  if (!menu)
    return cargo_open_cargo_list(menu_shuttle_cargo, &g_shuttle_cargo_result,
                           "SH-" + std::to_string(n + 1) + " " + menu_entry_text(translate("MENU_GEN_CARGO")), table);
  if (item == 2) {
    if (!cargo_any_marked()) return menu;
    // The destinations have to be set before the child opens, since it builds its lines from them
    // at once. A pod is always offered, the ATV only while this shuttle carries one.
    cargo_targets = kCargoToPod | (cargo_carried_atv(n) >= 0 ? kCargoToAtv : 0);
    cargo_from_atv = 0;
    menu->child = menu_cargo_transfer(nullptr, 0);
    return menu;
  }
  if (item == 3) {
    cargo_collect_target(cargo_shuttle_of(n));
    // The chain closes whether or not the pod was taken; a refusal is shown as a commlink message.
    return close_chain();
  }
  if (item >= kFirstCargoItem) cargo_toggle_mark(menu, item, table);
  return menu;
}

PopupMenu* menu_atv_cargo(PopupMenu* menu, int item) {
  const int m = cargo_listed_atv();
  if (!g_player_ship || m < 0) return menu ? close_chain() : nullptr;
  int16_t* table = g_player_ship->atvs[m].cargo;
  if (!menu)
    return cargo_open_cargo_list(menu_atv_cargo, &g_atv_cargo_result,
                           "ATV-" + std::to_string(m + 1) + " " + menu_entry_text(translate("MENU_GEN_CARGO")), table);
  if (item == 2) {
    if (!cargo_any_marked()) return menu;
    // Opened from a shuttle, the ATV's cargo can go only to that shuttle; opened from the vehicle
    // itself, only into a pod.
    cargo_targets = cmd_craft_kind == 2 ? kCargoToShuttle : kCargoToPod;
    cargo_from_atv = 1;
    menu->child = menu_cargo_transfer(nullptr, 0);
    return menu;
  }
  if (item == 3) {
    // The vehicle whose list is shown collects, also when a shuttle opened the list.
    cargo_collect_target(&g_craft[kAtvFirst + m]);
    return close_chain();
  }
  if (item >= kFirstCargoItem) cargo_toggle_mark(menu, item, table);
  return menu;
}

PopupMenu* menu_cargo_transfer(PopupMenu* menu, int item) {
  if (!menu) {
    // The codes are fixed per destination: 1 for the ATV, 2 for the shuttle and 3 for a pod. When
    // a pod is the only choice, its line is the first one and still yields 3.
    CargoCodes& c = g_transfer_codes;
    c.Clear();
    std::string text = cargo_titled(translate("MENU_GEN_TRANSFERTO"));
    if (cargo_targets & kCargoToAtv) c.Add(text, mark_line(translate("MENU_GEN_ATV"), kPlain), 1);
    if (cargo_targets & kCargoToShuttle) c.Add(text, mark_line(translate("MENU_GEN_SHUTTLE"), kPlain), 2);
    if (cargo_targets & kCargoToPod) c.Add(text, "|CARGO POD", 3);
    return menu_open(menu_cargo_transfer, &g_cargo_transfer_result, text);
  }
  PlayerShip* p = g_player_ship;
  const int n = cmd_craft_index;
  switch (g_transfer_codes.Code(item)) {
    case 1:
      // The carried ATV is looked up again at the pick, as it indexes the vehicle table; without
      // one, nothing moves. The free weight is read once, and the transfer counts down its own
      // copy.
      if (p && cargo_carried_atv(n) >= 0) {
        const int m = cargo_carried_atv(n);
        cargo_transfer_marked(p->shuttles[n].cargo, p->atvs[m].cargo, p->AtvFreeCargo(static_cast<int16_t>(m)), "ATV", m + 1);
      }
      break;
    case 2:
      if (p && cargo_carried_atv(n) >= 0)
        cargo_transfer_marked(p->atvs[cargo_carried_atv(n)].cargo, p->shuttles[n].cargo, p->ShuttleFreeCargo(static_cast<int16_t>(n)),
                        "SC", n + 1);
      break;
    case 3: cargo_drop_pod(); break;
    default: break;
  }
  // Reached from every case, including an item without a code and a transfer cut short, so marks
  // for units that did not fit are dropped as well.
  clear_cargo_marks();
  return close_chain();
}

PopupMenu* menu_atv_options(PopupMenu* menu, int item) {
  const int n = cmd_craft_index;
  CraftRecord* shuttle = cargo_shuttle_of(n);
  if (!menu) {
    CargoCodes& c = g_atv_option_codes;
    c.Clear();
    std::string text = cargo_titled(translate("MENU_ATV_OPTIONS"));
    // The null test comes first and returns, so the region comparison further down can use the
    // shuttle without another check.
    if (!shuttle || !object_in_surface_region(shuttle))
      return cargo_surface_only(menu_open(menu_atv_options, &g_atv_options_result, text));
    const int m = cargo_carried_atv(n);
    if (m >= 0) {
      c.Add(text, "|" + menu_entry_text(translate("MENU_GEN_DEPLOY")) + " ATV-" + std::to_string(m + 1), 1);
      c.Add(text, "|ATV-" + std::to_string(m + 1) + " " + menu_entry_text(translate("MENU_GEN_CARGO")), 2);
    }
    bool atv_here = false;
    for (int i = 0; i < kCargoCraftKinds; ++i) {
      const CraftRecord& atv = g_craft[kAtvFirst + i];
      if (atv.status != kCraftStatusAboard && atv.region == shuttle->region) atv_here = true;
    }
    // Extract is offered only while the shuttle's single ATV place is empty. With none aboard and
    // one outside, the menu's lines are switch to and extract, with codes 3 and 4.
    if (atv_here) {
      c.Add(text, mark_line(translate("MENU_GEN_SWITCH_TO"), kArrow), 3);
      if (m < 0) c.Add(text, mark_line(translate("MENU_GEN_EXTRACT"), kArrow), 4);
    }
    return menu_open(menu_atv_options, &g_atv_options_result, text);
  }
  switch (g_atv_option_codes.Code(item)) {
    case 1:
      atv_space_deploy(shuttle);
      return close_chain();
    case 2: menu->child = menu_atv_cargo(nullptr, 0); break;
    case 3: menu->child = menu_switch_to_atv(nullptr, 0); break;
    case 4: menu->child = menu_extract_atv(nullptr, 0); break;
    default: break;
  }
  return menu;
}

PopupMenu* menu_switch_to_atv(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_switch_to_atv, &g_switch_atv_result, cargo_titled(translate("MENU_GEN_SWITCH_TO")) + cargo_atv_lines());
  const int atv = cargo_picked_atv(item);
  if (atv < 0) return menu;
  player_switch_craft(kAtvFirst + atv);
  return close_chain();
}

PopupMenu* menu_extract_atv(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_extract_atv, &g_extract_atv_result, cargo_titled(translate("MENU_GEN_EXTRACT")) + cargo_atv_lines());
  const int atv = cargo_picked_atv(item);
  if (atv < 0) return menu;
  // Takes the index within the ATVs, while player_switch_craft in the switch menu takes a slot of
  // g_craft and so needs kAtvFirst added.
  atv_retrieve(cargo_shuttle_of(cmd_craft_index), atv);
  return close_chain();
}

PopupMenu* menu_drone_options(PopupMenu* menu, int item) {
  const int n = cmd_craft_index;
  CraftRecord* shuttle = cargo_shuttle_of(n);
  if (!menu) {
    CargoCodes& c = g_drone_option_codes;
    c.Clear();
    std::string text = cargo_titled(translate("MENU_DRONE_OPTIONS"));
    if (!cargo_player_on_surface())
      return cargo_surface_only(menu_open(menu_drone_options, &g_drone_options_result, text));
    const int d = cargo_carried_drone(n);
    // Added first although its code is 2: the order of the Add calls sets the order on screen, and
    // the codes only have to match the switch below.
    c.Add(text, mark_line(translate("MENU_SHOW_CARGO"), kArrow), 2);
    if (d >= 0)
      c.Add(text,
            "|" + menu_entry_text(translate("MENU_GEN_DEPLOY")) + " " + menu_entry_text(translate("MENU_GEN_DRONE")) + "-" +
                std::to_string(d + 1),
            1);
    bool drone_near = false;
    for (int i = 0; i < kDroneObjects; ++i)
      if (cargo_drone_here(i)) drone_near = true;
    if (drone_near) {
      c.Add(text, mark_line(translate("MENU_GEN_TARGET"), kArrow), 3);
      // Deploy needs a drone aboard and extract needs none, so the two lines never appear
      // together.
      if (d < 0) c.Add(text, mark_line(translate("MENU_GEN_EXTRACT"), kArrow), 4);
    }
    if (shuttle_drone_has_cargo(shuttle)) c.Add(text, "|Unload Drone Cargo", 5);
    return menu_open(menu_drone_options, &g_drone_options_result, text);
  }
  switch (g_drone_option_codes.Code(item)) {
    case 1:
      drone_deploy(g_current_craft);
      return close_chain();
    case 2: menu->child = menu_show_drone_cargo(nullptr, 0); break;
    case 3: menu->child = menu_target_drone(nullptr, 0); break;
    case 4: menu->child = menu_extract_drone(nullptr, 0); break;
    case 5:
      shuttle_load_drone_cargo(shuttle);
      return close_chain();
    default: break;
  }
  return menu;
}

PopupMenu* menu_target_drone(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_target_drone, &g_target_drone_result, cargo_titled(translate("MENU_TARGET_DRONE")) + cargo_drone_lines());
  const int d = cargo_picked_drone(item);
  if (d < 0) return menu;
  // The navigation display is switched on at page 0 and the radar display off before the target is
  // shown on the left display.
  if (CraftRecord* player = g_current_craft) {
    player->nav_page = 0;
    player->nav_display_on = 1;
    player->radar_display_on = 0;
  }
  // The entry cannot be null here, because cargo_picked_drone accepts only drones whose object
  // exists in the player's region.
  show_target_on_left_display(g_craft[kCraftCapitalShip].drones[d]);
  return close_chain();
}

PopupMenu* menu_extract_drone(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_extract_drone, &g_extract_drone_result, cargo_titled(translate("MENU_GEN_EXTRACT")) + cargo_drone_lines());
  const int d = cargo_picked_drone(item);
  if (d < 0) return menu;
  drone_retrieve(cargo_shuttle_of(cmd_craft_index), d);
  return close_chain();
}

// Lists drones by a wider test than the other drone menus, so it counts its own lines instead of
// using cargo_picked_drone. A drone with an object in another region is left out even if the
// shuttle's record still names it.
PopupMenu* menu_show_drone_cargo(PopupMenu* menu, int item) {
  // The drones offered: deployed here, or carried by the shuttle.
  auto offered = [](int i) { return cargo_drone_here(i) || (!g_craft[kCraftCapitalShip].drones[i] && cargo_carried_drone(cmd_craft_index) == i); };
  if (!menu) {
    std::string text = cargo_titled(translate("MENU_SHOW_CARGO"));
    if (cargo_player_on_surface())
      for (int i = 0; i < kDroneObjects; ++i)
        if (offered(i)) text += "|DRN-" + std::to_string(i + 1) + "@";
    return menu_open(menu_show_drone_cargo, &g_show_drone_result, text);
  }
  if (item == 0) return close_chain();
  int seen = 0;
  if (cargo_player_on_surface())
    for (int i = 0; i < kDroneObjects; ++i)
      if (offered(i) && ++seen == item) {
        // Set before the child opens, because menu_drone_cargo takes no drone argument and reads
        // shown_drone to choose the record and the heading.
        shown_drone = i;
        menu->child = menu_drone_cargo(nullptr, 0);
        return menu;
      }
  return menu;
}

// A read-only list: its lines have no action, and picking one just closes the chain, while items 0
// and -1 leave it up. Lines follow the drone's slots, so a mineral held in two slots is shown
// twice, and empty slots are skipped.
PopupMenu* menu_drone_cargo(PopupMenu* menu, int item) {
  if (!menu) {
    if (!g_player_ship || !cargo_carried(shown_drone)) return nullptr;
    const DroneRecord& drone = g_player_ship->drones[shown_drone];
    PopupMenu* list = menu_open(menu_drone_cargo, &g_drone_cargo_result, "");
    list->AddItem(kMenuItemTitle, "DRN-" + std::to_string(shown_drone + 1) + " " + translate("MENU_GEN_CARGO"), 0);
    list->AddItem(kMenuItemSeparator, "", 0);
    int number = 0;
    for (int k = 0; k < kDroneSlots; ++k)
      if (drone.amounts[k] > 0)
        list->AddItem(kMenuItemSelectable, std::string(cargo_item_name(drone.minerals[k])) + "\t" + std::to_string(drone.amounts[k]),
                      ++number);
    list->LayoutList(g_menu_x, g_menu_y);
    return list;
  }
  if (item == -1 || item == 0) return menu;
  return close_chain();
}
