// The cargo page: the category list with its scrolling and drop-down, the storage display and
// the jettison dialog; and the category pictures the trading screen and the loading bay share.
#include "cargo.h"

#include <algorithm>
#include <cstdio>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "systems.h"

// Filled by load_category_buttons and released by free_category_buttons. The list heading and the
// drop-down both take widths from these pictures, so they have to be loaded before draw_cargo_list
// runs.
ScreenImage g_category_buttons[kItemCategories][2];
int g_cargo_category = 0;
// Starts at the category's first code and moves only by whole pages of kCargoRows, so comparing it
// with category_first is enough to tell the top page. The raw materials, 42-82, show 42-62 and
// then 63-82.
int g_cargo_first = 0;
// Item 0 is a real item, so the tests for an open dialog are for a negative value, not for zero.
int g_jettison_item = -1;
int g_jettison_quantity = 1;

namespace {

constexpr int kCargoNameX = 44;
constexpr int kCargoCountX = 297;
constexpr int kCargoArrowX = 300;
constexpr int kCargoArrowY = 71;
constexpr int kCargoPictureY = 40;
constexpr int kCargoPictureCentre = 170;
constexpr int kCargoRowGap = 15;
constexpr int kCargoListLayer = 3;
constexpr int kCargoDialogLayer = 4;
constexpr int kStorageNameX = 340;
constexpr int kStorageBarX = 452;
constexpr int kStorageFreeX = 590;
constexpr int kDialogY = 275;
constexpr int kDialogX = 340;
constexpr int kQuantityY = 300;
constexpr int kQuantityX = 536;
constexpr int kMinusX = 550;
constexpr int kPlusX = 569;
constexpr int kArrowsY = 297;
// Text colours the page sets: an item none of which is held, and one in stores; the cycled
// text and the highlight.
constexpr int kColourNoneHeld = 248;
constexpr int kColourHeld = 247;
constexpr int kColourText = 250;
constexpr int kColourHighlight = 253;
// The "lxrb" pictures: 1 all, 2 jettison, 3 cancel.
constexpr int kRbAll = 1;
constexpr int kRbJettison = 2;
constexpr int kRbCancel = 3;

// Indexed by item code less 331, the first special device. The size comes from the category table,
// 341 - 331 = 10: a name too many does not compile, and one too few leaves a null pointer at the
// end.
const char* const kSpecialDeviceNames[kCategoryStart[kItemCategories] - kCategoryStart[kSpecialDevices]] = {
    "HYPERION SUBSPACE DEVICE", "TACYON ANAGRAM SHIELD", "TRANS-MATRIX CLOAKING DEVICE",
    "R.A.N.D.O.M. WEAPON",      "R.A.N.D.O.M. DECODER", "KARANIAN MACH IV REACTOR",
    "ENHANCED NAVIGATION MODULE", "CELESTIAL ORB",      "J.A.C.",
    "PHASED ARRAY IOD"};
// In the order of the location numbers, since the index is also the argument to StorageSpace.
const char* const kStorageNames[kStorageLocations] = {"Cargo Bay 1:", "Cargo Bay 2:", "Weapon Bay 1:",
                                                      "Weapon Bay 2:"};

ScreenImage g_cargo_rb[4];  // "lxrb0.pcx"-"lxrb3.pcx"
ScreenImage g_cargo_bar_frame;
ScreenImage g_cargo_bar_fill;
ColourCycle g_cargo_cycle;

// Without a ship, or for a code outside the stores, the answer is 0, so callers treat the item as
// not held. The range check comes before the narrowing to 16 bits.
int cargo_count(int item) {
  return g_player_ship && item >= 0 && item < kCargoItemCodes ? g_player_ship->ItemCount(static_cast<int16_t>(item))
                                                               : 0;
}

// The storage location an item's record names, or -1 when it has no row here.
int cargo_location(int item) {
  if (!g_items_idx || item < 0 || item >= kCargoItemCodes) return -1;
  const int where = g_items_idx[item].StorageLocation();
  return where < kStorageLocations ? where : -1;
}

// First index 0 is up and 1 is down; the second is 1 for the live picture and 0 for the greyed
// one.
const ScreenImage& up_arrow(bool enabled) { return g_arrow_images[0][enabled ? 1 : 0]; }
const ScreenImage& down_arrow(bool enabled) { return g_arrow_images[1][enabled ? 1 : 0]; }

// An arrow: a hotspot when enabled, else only its greyed picture.
void cargo_arrow(const ScreenImage& image, bool enabled, int y, int x, int layer, int id, HotspotProc callback) {
  if (enabled) image_hotspot(&image, y, x, layer, id, callback);
  else draw_image(&image, y, x, 1);
}

// The dialog's arrows while it is open (null: greyed). A held arrow keeps its hotspot while
// it stays live, so the press repeats at the loop's pace rather than firing on every pass.
Hotspot* g_minus_spot = nullptr;
Hotspot* g_plus_spot = nullptr;

// The picture is drawn on every call, but the hotspot changes only when the arrow goes live or
// grey. With 3 held, going from 1 to 2 gives minus a hotspot and leaves plus its own; going on to
// 3 removes that of plus.
void dialog_arrow(Hotspot*& spot, const ScreenImage& image, bool enabled, int x, int id) {
  draw_image(&image, kArrowsY, x, 1);
  if (enabled && !spot) spot = image_hotspot(&image, kArrowsY, x, kCargoDialogLayer, id, jettison_quantity_click);
  if (!enabled && spot) {
    remove_hotspot(kCargoDialogLayer, spot);
    // Cleared so that the next live state makes a new hotspot and a second grey call removes
    // nothing.
    spot = nullptr;
  }
}

// The quantity and its two arrows.
void draw_jettison_quantity() {
  const int count = cargo_count(g_jettison_item);
  // The number ends at kQuantityX, so the 40 columns to its left, from 496, are wiped; otherwise 9
  // drawn after 10 would leave the old digit standing.
  restore_background(kQuantityY, kQuantityX - 40, 16, 40);
  char text[16];
  std::snprintf(text, sizeof text, "%d", g_jettison_quantity);
  select_font(nullptr);
  fg_setcolor(kColourHeld);
  draw_text_right(kQuantityY, kQuantityX, text);
  // Together these keep the quantity from 1 to the count held; with one item held both arrows are
  // grey.
  const bool minus = g_jettison_quantity >= 2, plus = g_jettison_quantity < count;
  // The ids -1 and 1 are the steps jettison_quantity_click adds to the quantity.
  dialog_arrow(g_minus_spot, down_arrow(minus), minus, kMinusX, -1);
  dialog_arrow(g_plus_spot, up_arrow(plus), plus, kPlusX, 1);
}

// The quantity with its arrows, and the dialog's three buttons.
void draw_jettison_controls() {
  draw_jettison_quantity();
  // An id has meaning only to its own callback: 0 is "all" for jettison_quantity_click but cancel
  // for close_jettison_dialog, where 1 is jettison.
  image_hotspot(&g_cargo_rb[kRbAll], 315, kQuantityX, kCargoDialogLayer, 0, jettison_quantity_click);
  image_hotspot(&g_cargo_rb[kRbJettison], 335, kDialogX, kCargoDialogLayer, 1, close_jettison_dialog);
  image_hotspot(&g_cargo_rb[kRbCancel], 335, 427, kCargoDialogLayer, 0, close_jettison_dialog);
}

// Takes the dialog away; with jettison the quantity goes overboard first. Nothing when no
// dialog is open.
void end_jettison_dialog(bool jettison) {
  if (g_jettison_item < 0) return;
  hide_mouse();
  clear_hotspots(kCargoDialogLayer, 1);
  // The pointers go with the layer's hotspots; one left set would make dialog_arrow believe the
  // next dialog already has its arrow.
  g_minus_spot = g_plus_spot = nullptr;
  restore_background(kDialogY, kDialogX, 150, 300);
  // Kept in a local because the global already reads -1, no dialog open, while the goods leave and
  // the list is redrawn.
  const int item = g_jettison_item;
  g_jettison_item = -1;
  if (jettison && g_player_ship) {
    // Never more than the stores hold, and in steps the count type carries.
    int left = std::min(g_jettison_quantity, cargo_count(item));
    // A quantity of 40000 would go as 32767 and then 7233. With nothing left in the stores the
    // loop does not run.
    while (left > 0) {
      const int step = std::min(left, INT16_MAX);
      g_player_ship->AddItems(static_cast<int16_t>(item), static_cast<int16_t>(-step));
      left -= step;
    }
    // Needed only when goods went: the counts change, and an item down to 0 loses its hotspots or,
    // among the special devices, its row.
    draw_cargo_list();
  }
  // -1 matches no location, which takes the highlight off; the levels are read from the ship again
  // and so show the space just freed.
  draw_storage_names(-1);
  draw_storage_levels(-1);
  show_mouse();
}

// The rows from the first item shown to the last: 21 at most, and in the special devices only
// those held.
void draw_cargo_rows(int last) {
  // Rows are counted apart from items, so skipped special devices leave no gaps: with only 331 and
  // 334 held, they stand at y 75 and 90.
  int row = 0;
  select_font(nullptr);
  for (int item = g_cargo_first; item <= last; ++item) {
    const int count = cargo_count(item);
    if (g_cargo_category == kSpecialDevices && count == 0) continue;
    const int y = kCargoRowsY + kCargoRowGap * row++;
    fg_setcolor(count == 0 ? kColourNoneHeld : kColourHeld);
    char text[16];
    std::snprintf(text, sizeof text, "%5d ", count);
    const char* name = cargo_item_name(item);
    if (count > 0) {
      // The item code is the hotspot's id, which open_jettison_dialog reads back. Name and count
      // each get a hotspot, so either opens the dialog; an item not held is plain text and cannot
      // be clicked.
      text_hotspot_left(y, kCargoNameX, name, kCargoListLayer, item, open_jettison_dialog);
      text_hotspot_right(y, kCargoCountX, text, kCargoListLayer, item, open_jettison_dialog);
    } else {
      draw_text_left(y, kCargoNameX, name);
      draw_text_right(y, kCargoCountX, text);
    }
  }
}

}  // namespace

// ---- Item categories -----------------------------------------------------------------------

int category_first(int category) { return kCategoryStart[std::clamp(category, 0, kItemCategories - 1)]; }
// The table has one entry more than there are categories, so the last category has an end too: 341
// - 1 = 340. For category 0 it is 42 - 1 = 41.
int category_last(int category) { return kCategoryStart[std::clamp(category, 0, kItemCategories - 1) + 1] - 1; }

const char* cargo_item_name(int item) {
  if (item >= kCategoryStart[kSpecialDevices] && item < kCargoItemCodes)
    return kSpecialDeviceNames[item - kCategoryStart[kSpecialDevices]];
  if (item < 0 || item >= kCargoItemCodes) return "";
  return idx_item_name(item);
}

void load_category_buttons(int library) {
  for (int c = 0; c < kItemCategories; ++c)
    for (int state = 0; state < 2; ++state) {
      char name[24];
      // File numbers start at 1: category 0, selected, is "lxbut11.pcx".
      std::snprintf(name, sizeof name, "lxbut%d%d.pcx", c + 1, state);
      // The picture held before is released first, so loading again does not pile up images.
      free_image(&g_category_buttons[c][state]);
      load_image_pcx(library, name, &g_category_buttons[c][state], nullptr);
    }
}

void free_category_buttons() {
  for (auto& button : g_category_buttons)
    for (ScreenImage& state : button) free_image(&state);
}

// The normal pictures alone set the size, and the selected ones have to fit it. Seven pictures 20
// high give entries of 21 and strips of 147; entry i starts at 21 i in both strips, so the two
// looks line up.
int build_category_strips(const ScreenImage (*buttons)[2], int count, ScreenImage strips[2]) {
  int width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    width = std::max(width, buttons[i][0].width);
    height = std::max(height, buttons[i][0].height);
  }
  const int entry_height = height + 1;
  for (int look = 0; look < 2; ++look) {
    create_image(&strips[look], nullptr, entry_height * count, width);
    for (int i = 0; i < count; ++i) {
      const ScreenImage& picture = buttons[i][look];
      copy_image_part(&strips[look], &picture, 0, 0, picture.height, picture.width, i * entry_height, 0, 1);
    }
  }
  return entry_height;
}

// ---- The storage display -------------------------------------------------------------------

int storage_percent(int location, int free_space) {
  if (location < 0 || location >= kStorageLocations) return 0;
  const int capacity = kCargoCapacity[location];
  // Multiplied before dividing, as whole-number division would otherwise give 0 for anything short
  // of full. A cargo bay with 1875 free gives 5625 * 100 / 7500 = 75. The clamp holds the bar in
  // range when the free space is negative or above the capacity.
  return std::clamp((capacity - free_space) * 100 / capacity, 0, 100);
}

void draw_storage_names(int highlighted) {
  select_font(nullptr);
  for (int k = 0; k < kStorageLocations; ++k) {
    fg_setcolor(k == highlighted ? kColourHighlight : kColourText);
    draw_text_left(kStorageRowsY + 25 * k, kStorageNameX, kStorageNames[k]);
  }
}

void draw_storage_levels(int highlighted) {
  select_font(nullptr);
  for (int k = 0; k < kStorageLocations; ++k) {
    const int y = kStorageRowsY + 25 * k;
    const int free_space = g_player_ship ? g_player_ship->StorageSpace(static_cast<int16_t>(k)) : 0;
    // Covers the 40 columns up to kStorageFreeX, where the right-aligned number ends, so a shorter
    // number leaves no old digits.
    restore_background(y, 550, 25, 40);
    char text[16];
    std::snprintf(text, sizeof text, "%d", free_space);
    fg_setcolor(k == highlighted ? kColourHighlight : kColourText);
    draw_text_right(y, kStorageFreeX, text);
    draw_slider(&g_cargo_bar_frame, &g_cargo_bar_fill, kStorageBarX, y, storage_percent(k, free_space));
  }
}

// ---- The page ------------------------------------------------------------------------------

void draw_cargo_list() {
  hide_mouse();
  restore_background(kCargoRowsY, kCargoNameX, 375, 253);
  clear_hotspots(2, 1);
  g_minus_spot = g_plus_spot = nullptr;
  const ScreenImage& picture = g_category_buttons[g_cargo_category][1];
  image_hotspot(&picture, kCargoPictureY, kCargoPictureCentre - picture.width / 2, kCargoListLayer, g_cargo_category,
                cargo_category_menu);
  const int start = category_first(g_cargo_category), end = category_last(g_cargo_category);
  // Cut at the category's end: the reactor materials, 83-94, would run to 103 but stop at 94, and
  // the down arrow is then grey.
  const int last = std::min(g_cargo_first + kCargoRows - 1, end);
  cargo_arrow(up_arrow(g_cargo_first != start), g_cargo_first != start, kCargoArrowY, kCargoArrowX, kCargoListLayer,
              -1, cargo_scroll_click);
  draw_cargo_rows(last);
  const bool more = last < end;
  // Placed by the height of the live up arrow whatever that arrow's state, so it does not shift
  // between pages.
  cargo_arrow(down_arrow(more), more, kCargoArrowY + up_arrow(true).height, kCargoArrowX, kCargoListLayer, 1,
              cargo_scroll_click);
  show_mouse();
}

int cargo_scroll_click(Hotspot* h) {
  const int start = category_first(g_cargo_category), end = category_last(g_cargo_category);
  // A null hotspot gives 0, which matches neither arrow, and nothing changes.
  const int id = h ? h->id : 0;
  // The tests repeat those that enable the arrows, so the first item stays within the category.
  // The weapons, 257-310, go 257, 278, 299; from 299 the next step is refused, as 310 is not above
  // 319.
  if (id == -1 && g_cargo_first != start) g_cargo_first -= kCargoRows;
  else if (id == 1 && end > g_cargo_first + kCargoRows - 1) g_cargo_first += kCargoRows;
  else return 0;
  end_jettison_dialog(false);
  draw_cargo_list();
  return 0;
}

int cargo_category_menu(Hotspot*) {
  HeldImages<2> held;
  ScreenImage* const strips = held.images;
  const int entry_height = build_category_strips(g_category_buttons, kItemCategories, strips);
  const int x = kCargoPictureCentre - g_category_buttons[g_cargo_category][1].width / 2;
  const int chosen = drop_down_strip(strips, kCargoPictureY, x, kItemCategories, 0, entry_height, 35, x - 5,
                                     strips[0].height + 50, x + strips[0].width + 10);
  // No choice, or the category already shown, leaves the page as it is, an open dialog included.
  if (chosen < 0 || chosen >= kItemCategories || chosen == g_cargo_category) return 0;
  end_jettison_dialog(false);
  // Category and first item change together: draw_cargo_rows runs from the one to the other's end
  // and would list foreign items or none if they disagreed.
  g_cargo_category = chosen;
  g_cargo_first = category_first(chosen);
  draw_cargo_list();
  return 0;
}

int open_jettison_dialog(Hotspot* h) {
  const int item = h ? h->id : -1;
  if (item < 0 || item >= kCargoItemCodes) return 0;
  // One dialog at a time: an open one is cancelled, with nothing thrown out, before the new item
  // is set.
  end_jettison_dialog(false);
  hide_mouse();
  // Set before the controls are drawn, because draw_jettison_quantity reads both to decide which
  // arrows are live.
  g_jettison_item = item;
  g_jettison_quantity = 1;
  char text[64];
  std::snprintf(text, sizeof text, "%s  %d", cargo_item_name(item), cargo_count(item));
  select_font(nullptr);
  fg_setcolor(kColourHighlight);
  draw_text_left(kDialogY, kDialogX, text);
  fg_setcolor(kColourNoneHeld);
  draw_text_left(kQuantityY, kDialogX, "Quantity to Jettison:");
  draw_jettison_controls();
  const int where = cargo_location(item);
  draw_storage_names(where);
  draw_storage_levels(where);
  show_mouse();
  return 0;
}

int jettison_quantity_click(Hotspot* h) {
  if (g_jettison_item < 0 || !h) return 0;
  const int count = cargo_count(g_jettison_item);
  if (h->id == 0) {
    g_jettison_quantity = count;
  } else {
    const int next = g_jettison_quantity + h->id;
    // Out of range leaves the quantity alone: with 5 held, plus at 5 would make 6 and is refused.
    if (next <= 0 || next > count) return 0;
    g_jettison_quantity = next;
  }
  hide_mouse();
  // Only the number and arrows are redrawn; the three buttons keep the hotspots made when the
  // dialog opened.
  draw_jettison_quantity();
  show_mouse();
  return 0;
}

int close_jettison_dialog(Hotspot* h) {
  // Only id 1 throws goods out; id 0 or a null hotspot cancels.
  end_jettison_dialog(h && h->id == 1);
  return 0;
}

void cargo_page_enter() {
  hide_mouse();
  options_blue_cycle(&g_cargo_cycle);
  g_screen_cycle = &g_cargo_cycle;
  show_background("lx-car.pcx", nullptr);
  draw_way_back();
  static const uint8_t kListColours[6] = {50, 50, 55, 30, 30, 30};  // 247 held, 248 none held
  g_screen_dacs(kColourHeld, 2, filter_palette(kListColours, 2));
  // Has to come before draw_cargo_list, which centres the heading by its picture's width; the
  // slider pictures likewise come before draw_storage_levels.
  load_category_buttons(g_frontend_library);
  for (int i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "lxrb%d.pcx", i);
    load_image_pcx(g_frontend_library, name, &g_cargo_rb[i], nullptr);
  }
  load_image_pcx(g_frontend_library, "slider05.pcx", &g_cargo_bar_frame, nullptr);
  load_image_pcx(g_frontend_library, "slider06.pcx", &g_cargo_bar_fill, nullptr);
  // Each visit starts afresh at the first page of category 0 with no dialog open.
  g_jettison_item = -1;
  g_jettison_quantity = 1;
  g_cargo_category = 0;
  g_cargo_first = category_first(0);
  draw_cargo_list();
  draw_storage_names(-1);
  draw_storage_levels(-1);
  show_mouse();
}

void cargo_page_leave() {
  // The hotspots go before the pictures, since image hotspots were given pointers to the images
  // freed below.
  clear_hotspots(2, 1);
  g_minus_spot = g_plus_spot = nullptr;
  g_jettison_item = -1;
  free_category_buttons();
  for (ScreenImage& image : g_cargo_rb) free_image(&image);
  free_image(&g_cargo_bar_frame);
  free_image(&g_cargo_bar_fill);
  // The cycle was lent to the screen by cargo_page_enter and is withdrawn here.
  g_screen_cycle = nullptr;
}

int cargo_page() {
  cargo_page_enter();
  // The loop's result is held until the page has cleaned up, then handed to the caller unchanged.
  const int result = event_loop(kStateScreenCargo);
  cargo_page_leave();
  return result;
}
