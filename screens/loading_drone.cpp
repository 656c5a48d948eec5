// The loading bay's drone page: a mining drone's state, where it is, and the minerals it holds,
// unloaded into the stores or thrown away.
#include <cstdio>

#include "cargo.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "loading_bay.h"
#include "screentext.h"
#include "ship/craftrecords.h"
#include "ship/playership.h"
#include "trading.h"

// Shows one drone's state and load, and empties that load into the stores or discards it.
// open_drone_page checks the number and sets g_drone_shown, on which the button handlers act;
// after each press they call ld_cargo to redraw the load. Unloading adds one unit at a time until
// the stores refuse, so a slot may be left part full, and the result is false if anything stayed
// behind. The pictures come from those loaded for the cargo page, which must be in memory first.
bool drone_unload_all(PlayerShip& ship, int drone) {
  if (drone < 0 || drone >= kCarriedCraft) return true;
  DroneRecord& d = ship.drones[drone];
  bool stayed = false;
  for (int s = 0; s < kDroneSlots; ++s) {
    if (d.minerals[s] == kNoItem) continue;
    const auto code = static_cast<int16_t>(d.minerals[s]);
    // A unit that does not fit stops this slot only.
    while (d.amounts[s] > 0 && ship.AddItems(code, 1) == 0) --d.amounts[s];
    // An emptied slot also loses its mineral code, because kNoItem is what marks a slot as unused.
    if (d.amounts[s] <= 0) d.minerals[s] = kNoItem;
    else stayed = true;
  }
  return !stayed;
}

// Clears code and amount together and adds nothing to the stores, so the load is lost for good.
void drone_jettison_all(PlayerShip& ship, int drone) {
  if (drone < 0 || drone >= kCarriedCraft) return;
  DroneRecord& d = ship.drones[drone];
  for (int s = 0; s < kDroneSlots; ++s) {
    d.minerals[s] = kNoItem;
    d.amounts[s] = 0;
  }
}

namespace {

// Counted from 0, while the texts show it plus one. Only open_drone_page sets it, after a range
// check, so the handlers use it as an index directly.
int g_drone_shown = 0;

int ld_picker(Hotspot* copy);
int ld_unload(Hotspot* copy);
int ld_jettison(Hotspot* copy);

// Reads g_player_ship without a null test, so callers check it first.
void ld_cargo() {
  PlayerShip* ship = g_player_ship;
  const DroneRecord& d = ship->drones[g_drone_shown];
  // Removes the old buttons at the start, so a drone that is unavailable or empty has none that
  // can be clicked.
  clear_hotspots(4, 1);
  select_font(nullptr);
  fg_setcolor(250);
  draw_text_left(120, 50, "ITEM");
  draw_text_right(120, 300, "QUANTITY");
  fg_rect(50, 300, 135, 135);
  fg_rect(50, 300, 137, 137);
  char line[48];
  if (!d.IsAvailable()) {
    fg_setcolor(251);
    const char* form = d.state == kCraftDestroyed  ? "DRONE %d IS DESTROYED"
                       : d.state == kCraftDeployed ? "DRONE %d IS DEPLOYED"
                                                   : "DRONE %d IS UNAVAILABLE";
    std::snprintf(line, sizeof line, form, g_drone_shown + 1);
    draw_text_centred(160, 175, line);
    return;
  }
  restore_background(155, 45, 230, 260);
  int rows = 0;
  for (int s = 0; s < kDroneSlots; ++s) {
    if (d.minerals[s] == kNoItem || d.amounts[s] <= 0) continue;
    // Counts the lines drawn, not the slots: if only slots 0 and 3 are filled, they appear at y
    // 160 and 180 with no gap.
    const int y = 160 + 20 * rows++;
    fg_setcolor(250);
    draw_text_left(y, 50, cargo_item_name(d.minerals[s]));
    std::snprintf(line, sizeof line, "%d", d.amounts[s]);
    draw_text_right(y, 300, line);
  }
  const ScreenImage* unload = loading_button_image(false, rows > 0);
  const ScreenImage* jettison = loading_button_image(true, rows > 0);
  if (rows > 0) {
    image_hotspot(unload, 250, 330, 4, 0, ld_unload);
    image_hotspot(jettison, 290, 330, 4, 0, ld_jettison);
    return;
  }
  fg_setcolor(254);
  draw_text_centred(160, 175, "NO CARGO");
  draw_image(unload, 250, 330, 1);
  draw_image(jettison, 290, 330, 1);
}

int ld_unload(Hotspot*) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !loading_bay_pressed()) return 0;
  hide_mouse();
  // Part of the load may have moved even then, so the redraw follows in either case.
  if (!drone_unload_all(*ship, g_drone_shown)) show_trade_message("INSUFFICIENT SPACE TO STORE ALL CARGO");
  ld_cargo();
  show_mouse();
  return 0;
}

int ld_jettison(Hotspot*) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !loading_bay_pressed()) return 0;
  hide_mouse();
  drone_jettison_all(*ship, g_drone_shown);
  ld_cargo();
  show_mouse();
  return 0;
}

// Unlike the shuttle's selector, this list has no entry for "none": row e shows picture e + 1, and
// the chosen row is the drone's index as it stands.
int ld_picker(Hotspot*) {
  const ScreenImage* first = drone_entry_image(1, true);
  // The strips take their size from this picture, so without it there is nothing to build.
  if (!first || !first->pixels) return 0;
  const int entry_height = first->height + 1;
  HeldImages<2> held;
  ScreenImage* const strips = held.images;
  for (int look = 0; look < 2; ++look) {
    create_image(&strips[look], nullptr, entry_height * kCarriedCraft, first->width);
    for (int e = 0; e < kCarriedCraft; ++e) {
      const ScreenImage* im = drone_entry_image(e + 1, look == 1);
      copy_image_part(&strips[look], im, 0, 0, im->height, im->width, e * entry_height, 0, 1);
    }
  }
  const int chosen = drop_down_strip(strips, 80, 25, kCarriedCraft, 0, entry_height, 75, 15, 80 + strips[0].height + 10,
                                     25 + strips[0].width + 10);
  if (chosen < 0 || chosen >= kCarriedCraft || chosen == g_drone_shown) return 0;
  hide_mouse();
  open_drone_page(chosen);
  show_mouse();
  return 0;
}

}  // namespace

// Does nothing for a number out of range. All three hotspot groups are cleared, since the page is
// redrawn from scratch.
void open_drone_page(int drone) {
  PlayerShip* ship = g_player_ship;
  if (!ship || drone < 0 || drone >= kCarriedCraft) return;
  g_drone_shown = drone;
  clear_hotspots(3, 1);
  clear_hotspots(4, 1);
  clear_hotspots(5, 1);
  restore_background(60, 20, 390, 620);
  const bool replaced = show_replacement_or_absence(kLoadDrone, drone, 5);
  // Added before the early return below, so another drone can still be picked when the rest of the
  // page is not drawn.
  if (Hotspot* h = image_hotspot(drone_entry_image(drone + 1, true), 80, 25, 3, 0, ld_picker))
    h->flags |= kHotspotHover;
  if (replaced) return;
  const DroneRecord& d = ship->drones[drone];
  restore_background(400, 25, 15, 300);
  char line[64];
  const int carrier = vehicle_carrier(*ship, drone, true);
  // Tested first, so a deployed drone reads as deployed even if a shuttle's record still names it.
  if (d.state == kCraftDeployed) std::snprintf(line, sizeof line, "DRONE %d is DEPLOYED", drone + 1);
  else if (carrier >= 0) std::snprintf(line, sizeof line, "DRONE %d IS LOADED IN SHUTTLE %d", drone + 1, carrier + 1);
  else std::snprintf(line, sizeof line, "DRONE %d IS AVAILABLE", drone + 1);
  select_font(nullptr);
  fg_setcolor(254);
  draw_text_centred(400, 175, line);
  ld_cargo();
  restore_background(100, 330, 60, 250);
  fg_setcolor(250);
  draw_text_left(100, 330, "Status:");
  draw_text_left(100, 430, d.StatusText());
  // A destroyed drone shows its status only, without level or assignment.
  if (d.state != kCraftDestroyed) {
    std::snprintf(line, sizeof line, "%d%%", d.condition);
    draw_text_left(120, 330, "Level:");
    draw_text_left(120, 430, line);
    draw_text_left(140, 330, "Assignment:");
    draw_text_left(140, 430, ship->DroneStatusText(static_cast<int16_t>(drone)));
  }
}
