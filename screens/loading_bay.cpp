// The loading bay's screen: the strip that picks a carrier and its page, the slot cells, the
// ordnance list, the information panel and the weapon bays' levels.
#include <cstdio>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "loading_bay.h"
#include "screentext.h"
#include "screenui.h"
#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "systems.h"
#include "tactical.h"

namespace {

// The strip's top-left corner. Columns left of x 78 are kept for the label of the chosen carrier,
// which lb_label draws and the Back button wipes.
constexpr int kStripX = 78;
constexpr int kStripY = 23;
constexpr int kNavImages = 11;
constexpr int kBack = 10;
constexpr int kRootBar = 6;
constexpr int kListRows = 10;
constexpr int kCellW = 111;
constexpr int kCellH = 45;
// Corners of the slot cells, in rows of two, three, three and two, then the same pattern again
// lower down. A ten-slot page uses just the first ten entries. The vertical offset, 34 for twenty
// slots and 100 for ten, is added by whoever draws or hit-tests a cell, so both must use the same
// one.
constexpr int kSlotX[20] = {76, 186, 20, 130, 240, 20, 130, 240, 76, 186, 76, 186, 20, 130, 240, 20, 130, 240, 76, 186};
constexpr int kSlotY[20] = {29, 29, 73, 73, 73, 117, 117, 117, 161, 161, 208, 208, 252, 252, 252, 296, 296, 296, 340, 340};
// Each row lists the nav images of one strip level from left to right, and -1 ends a row shorter
// than four. Row 0 is the root, 1 the transporter, 2 the capital ship, 3 to 5 the craft pickers
// (kind + 2), and 6 to 8 the pages of a chosen shuttle, ATV and interceptor. Images 0 to 5 double
// as page numbers for lb_open_page, so the order here can change but the numbers cannot.
constexpr int kSequences[9][4] = {{6, -1}, {10, 3, 4, -1}, {10, 0, 2, 1}, {10, 7, -1}, {10, 8, -1},
                                  {10, 9, -1}, {10, 4, 3, 5}, {10, 4, 3, -1}, {10, 0, -1}};

// The screen's one shared state. The strip sets kind and craft, lb_open_page sets the group, and
// the list and slot handlers read all three. A kind of -1 means the root level.
struct LoadingState {
  int kind = -1;
  // Becomes -1 when a carrier is picked from the root bar. It stays -1 for the transporter, while
  // the capital ship gets 0 when one of its pages opens.
  int craft = 0;
  int group = kGroupWeapons;
  // Item number of the list's top row. Row hotspots carry just their row, so lb_row adds this to
  // get the item.
  int first_shown = 0;
  int highlight = -1;  // item
  int info_item = -1;
  bool nav_held = false;  // a press acted on the strip and is not released yet
  int offer_kind = -1;     // the craft the replacement button replaces
  int offer_craft = 0;
};
LoadingState g_lb;
ScreenImage g_lb_nav[kNavImages];
ScreenImage g_lb_weapons;
ScreenImage g_lb_sliders[2];

int lb_strip_width() { return g_lb_nav[kRootBar].width; }
int lb_strip_height() { return g_lb_nav[4].height; }

// Removes everything below the strip: hotspot layers 3 to 5 and the picture area. Layer 2, the
// strip itself, stays.
void lb_clear_page() {
  clear_hotspots(3, 1);
  clear_hotspots(4, 1);
  clear_hotspots(5, 1);
  restore_background(60, 20, 390, 620);
  // The panel has just been wiped. With the old number left here, lb_info would take the item for
  // already shown and leave the panel blank.
  g_lb.info_item = -1;
}

int lb_nav(Hotspot* copy);

// Lays the sequence's images side by side, centred in the strip, each its own hotspot; a
// direction slides the new level in over the old one (1 forward, -1 back).
void lb_show_sequence(int sequence, int direction = 0) {
  clear_hotspots(2, 1);
  ScreenImage before{};
  // The old level has to be grabbed before the background is restored, as the slide needs both
  // pictures.
  if (direction) grab_image(&before, kStripY, kStripX, lb_strip_height(), lb_strip_width(), 0);
  restore_background(kStripY, kStripX, lb_strip_height(), lb_strip_width());
  int total = 0;
  for (int image : kSequences[sequence]) {
    if (image < 0) break;
    total += g_lb_nav[image].width;
  }
  // Centres the sequence: 300 pixels of images in a 500-pixel strip start 100 pixels in. A
  // sequence wider than the strip starts at its left edge.
  int x = kStripX + (lb_strip_width() - total > 0 ? (lb_strip_width() - total) / 2 : 0);
  for (int image : kSequences[sequence]) {
    if (image < 0) break;
    const ScreenImage& im = g_lb_nav[image];
    draw_image(&im, kStripY, x, 1);
    // The root bar is one image with five buttons and each craft picker one with four, so they are
    // cut into equal hotspots. Parts must stay below 8, because the id is packed as image * 8 +
    // part: part 2 of image 8 gives 66.
    const int parts = image == kRootBar ? 5 : image >= 7 && image <= 9 ? 4 : 1;
    for (int p = 0; p < parts; ++p) {
      const int left = x + p * im.width / parts;
      Hotspot* h = rect_hotspot(kStripY, left, kStripY + lb_strip_height(), left + im.width / parts - 1, 2, image * 8 + p,
                                lb_nav);
      if (h) h->flags |= kHotspotHover;
    }
    x += im.width;
  }
  if (!direction) return;
  ScreenImage after{};
  grab_image(&after, kStripY, kStripX, lb_strip_height(), lb_strip_width(), 0);
  // The new level is already on screen at this point, so a failed grab costs the animation and
  // nothing else.
  if (before.pixels && after.pixels) slide_images(&before, &after, kStripY, kStripX, direction * 10);
  free_image(&before);
  free_image(&after);
}

// Copies one button out of a nav image to the left of the strip, to show which carrier or craft
// was chosen. It ends 5 pixels before the strip.
void lb_label(const ScreenImage& image, int part, int parts) {
  const int width = image.width / parts + (parts == 4 ? 1 : 0);
  draw_image_part(&image, 0, part * image.width / parts, image.height, width, kStripY, kStripX - width - 5, 1);
}

const char* lb_item_name(int item) { return idx_item_name(item); }

// The picture of an item in weapons.pcx; the empty slot for anything else.
void lb_picture_at(int item, int* sx, int* sy) {
  *sx = 353;
  *sy = 335;
  // These three items sit one above the other in the empty slot's column, 47 pixels apart: 196
  // gives 194, 197 gives 241 and 198 gives 288.
  if (item >= 196 && item <= 198) *sy = 47 * item - 9018;
  else if (item >= 257 && item < 257 + kWeaponRows && g_weapons_idx) {
    *sx = 8 + 115 * g_weapons_idx[item - 257].picture_column;
    *sy = 6 + 47 * g_weapons_idx[item - 257].picture_row;
  }
}

// Fills the information panel for an item, or empties it for kNoItem or a negative number.
// Hovering calls this repeatedly, so the item on show is remembered and not drawn again.
void lb_info(int item) {
  if (item == g_lb.info_item) return;
  if (item == kNoItem || item < 0) {
    restore_background(285, 377, 165, 236);
    g_lb.info_item = -1;
    return;
  }
  g_lb.info_item = item;
  int sx, sy;
  lb_picture_at(item, &sx, &sy);
  ScreenImage part, doubled;
  if (cut_image(&g_lb_weapons, &part, sy, sx, kCellH, kCellW)) {
    double_image(&part, &doubled);
    if (doubled.pixels) draw_image(&doubled, 285, 377, 0);
    free_image(&doubled);
    free_image(&part);
  }
  restore_background(385, 377, 65, 236);
  select_font(nullptr);
  fg_setcolor(250);
  if (item >= 257 && item < 257 + kWeaponRows && g_weapons_idx) {
    const WeaponInfo& w = g_weapons_idx[item - 257];
    char line[64];
    int y = 385;
    std::snprintf(line, sizeof line, "%s", idx_weapon_name(item - 257));
    draw_text_centred(y, 491, line);
    // Without a minimum range the line is left out and the following lines move up, since y
    // advances just when a line is drawn.
    if (w.min_range != 0) {
      std::snprintf(line, sizeof line, "RANGE (MIN/MAX):   %d/%d", w.min_range, w.max_range);
      draw_text_centred(y += 15, 491, line);
    }
    // The precision stops the read at the field's size, so the text need not end in a null byte.
    std::snprintf(line, sizeof line, "GUIDANCE:   %.*s", static_cast<int>(sizeof w.guidance), w.guidance);
    draw_text_centred(y += 15, 491, line);
    std::snprintf(line, sizeof line, "ENERGY BLAST:   %.*s", static_cast<int>(sizeof w.energy_blast), w.energy_blast);
    draw_text_centred(y + 15, 491, line);
  } else {
    draw_text_centred(385, 491, lb_item_name(item));
  }
}

// Redraws the free space of both weapon bays, which are storage locations 2 and 3. The bay that
// stores the given item is drawn in the highlight colour; -1 or an item outside the table
// highlights neither.
void lb_bay_levels(int item) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return;
  restore_background(245, 404, 40, 193);
  const int location = item >= 0 && item < kItemRows && g_items_idx ? g_items_idx[item].StorageLocation() : -1;
  select_font(nullptr);
  for (int b = 0; b < 2; ++b) {
    const int y = 245 + 20 * b;
    const uint16_t free_space = ship->StorageSpace(static_cast<int16_t>(2 + b));
    fg_setcolor(location == 2 + b ? 253 : 250);
    draw_text_left(y, 404, b ? "Weapon Bay 2:" : "Weapon Bay 1:");
    char n[16];
    std::snprintf(n, sizeof n, "%u", free_space);
    draw_text_right(y, 587, n);
    // The slider shows the used share of 250 units in percent: 50 free gives 200 * 100 / 250 = 80.
    draw_slider(&g_lb_sliders[0], &g_lb_sliders[1], 478, y, (250 - free_space) * 100 / 250);
  }
}

int lb_slot(Hotspot* copy);
int lb_row(Hotspot* copy);

// Rows and cells are also called while the pointer only hovers over them; the loop's own
// reading of the buttons tells a press (a quick click may be over by now).
bool lb_pressed() {
  // The strip's hold is also ended here, because the release may be seen by a row or slot handler
  // and not by lb_nav.
  if (!g_screen_mouse_buttons || g_screen_mouse_fresh) g_lb.nav_held = false;
  return g_screen_mouse_buttons != 0;
}

void lb_draw_slot(int slot) {
  PlayerShip* ship = g_player_ship;
  const int top = (ordnance_slot_count(g_lb.kind, g_lb.group) == 20 ? 34 : 100) + kSlotY[slot];
  const int x = kSlotX[slot];
  const uint16_t item = ship ? ordnance_slot_item(*ship, g_lb.kind, g_lb.craft, g_lb.group, slot) : kNoItem;
  int sx, sy;
  lb_picture_at(item, &sx, &sy);
  draw_image_part(&g_lb_weapons, sy, sx, kCellH, kCellW, top, x, 0);
  select_font(&g_tactical_font);
  if (item == kNoItem) {
    fg_setcolor(252);
    draw_text_centred(top + 19, x + 55, "<AVAILABLE>");
  } else {
    fg_setcolor(250);
    draw_text_centred(top + 33, x + 55, lb_item_name(item));
    // A null ship gives kNoItem above, so this branch can use ship without a check. The probe
    // states are indexed by the same slot number as the cells.
    if (g_lb.kind == kLoadShip && g_lb.group == kGroupProbes && ship->probe_states[slot] == kCraftDeployed) {
      fg_setcolor(251);
      draw_text_centred(top + 4, x + 55, "DEPLOYED");
    }
  }
}

void lb_draw_list() {
  PlayerShip* ship = g_player_ship;
  const OrdnanceRange range = ordnance_range(g_lb.kind, g_lb.group);
  clear_hotspots(5, 1);
  restore_background(75, 370, 165, 243);
  select_font(nullptr);
  fg_setcolor(250);
  static const char* const kTitles[] = {"WEAPONS", "PROBES", "MINES"};
  draw_text_centred(75, 491, kTitles[g_lb.group]);
  for (int i = 0; i < kListRows; ++i) {
    const int item = g_lb.first_shown + i;
    // The last page may be short. With items 257 to 270, the first page shows ten rows and the
    // second, starting at 267, shows four.
    if (item > range.last) break;
    const int y = 90 + 15 * i;
    const bool unlimited = ship && ship->unlimited_stores;
    const int count = ship ? ship->ItemCount(static_cast<int16_t>(item)) : 0;
    const int colour = count > 0 || unlimited ? 252 : 251;
    if (item == g_lb.highlight) {
      fg_setcolor(colour);
      // fg_rect takes both x values first and then both y values, unlike rect_hotspot, which takes
      // top, left, bottom, right.
      fg_rect(390, 612, y - 2, y + 13);
      fg_setcolor(16);
    } else {
      fg_setcolor(colour);
    }
    draw_text_left(y, 390, lb_item_name(item));
    char n[16];
    if (unlimited) std::snprintf(n, sizeof n, "UNLIMITED");
    else std::snprintf(n, sizeof n, " %d", count);
    draw_text_right(y, 612, n);
    Hotspot* h = rect_hotspot(y, 390, y + 14, 612, 5, i, lb_row);
    if (h) h->flags |= kHotspotHover;
  }
  // The arrows exist just when there are items before or after the page. Their ids, 100 and 101,
  // lie beyond the row numbers 0 to 9, which is how lb_row tells them apart.
  if (g_lb.first_shown > range.first) rect_hotspot(90, 370, 105, 385, 5, 100, lb_row);
  if (range.last >= g_lb.first_shown + kListRows) rect_hotspot(110, 370, 125, 385, 5, 101, lb_row);
  // Covers the whole screen with id kNoItem, which makes lb_row empty the information panel.
  Hotspot* passive = rect_hotspot(0, 0, 479, 639, 5, kNoItem, lb_row);
  if (passive) passive->flags |= kHotspotPassive;
}

void lb_slot_page() {
  clear_hotspots(4, 1);
  restore_background(60, 20, 390, 335);
  const int slots = ordnance_slot_count(g_lb.kind, g_lb.group);
  const int offset = slots == 20 ? 34 : 100;
  for (int s = 0; s < slots; ++s) {
    lb_draw_slot(s);
    Hotspot* h = rect_hotspot(offset + kSlotY[s], kSlotX[s], offset + kSlotY[s] + kCellH - 1, kSlotX[s] + kCellW - 1, 4, s,
                              lb_slot);
    if (h) h->flags |= kHotspotHover;
  }
  const OrdnanceRange range = ordnance_range(g_lb.kind, g_lb.group);
  // The list must start at the new group's first item before it is drawn, since first_shown may
  // still belong to another group.
  g_lb.first_shown = range.first;
  g_lb.highlight = -1;
  lb_draw_list();
  lb_bay_levels(-1);
}

int lb_replace(Hotspot*);
void lb_open_page(int page);

// Clears the old page, then opens the one with this number: 0 to 2 are the slot groups, 3 the
// crew, 4 the cargo and 5 a shuttle's drones. If the craft has a replacement offer or absence
// line, that takes the page's place.
void lb_open_page(int page) {
  lb_clear_page();
  if (!g_player_ship || show_replacement_or_absence(g_lb.kind, g_lb.craft, page)) return;
  if (page <= kGroupMines) {
    g_lb.group = page;
    lb_slot_page();
  } else if (page == 3) {
    open_crew_page();
  } else if (page == 4) {
    open_cargo_page(-1, true);
  } else if (page == 5 && g_lb.kind == kLoadShuttle) {
    const uint8_t drone = g_player_ship->shuttles[g_lb.craft].drone;
    // A number outside the carried craft means no drone is assigned, and the page then opens on
    // drone 0.
    open_drone_page(drone < kCarriedCraft ? drone : 0);
  }
}

int lb_replace(Hotspot* copy) {
  hide_mouse();
  if (g_player_ship && replace_craft(*g_player_ship, g_lb.offer_kind, g_lb.offer_craft)) {
    // An offer for a drone is kept apart from the strip's kind and craft, so it reopens the drone
    // page. For other craft the button's id is the page that was asked for, which can now open. A
    // failed replacement leaves the offer on screen.
    if (g_lb.offer_kind == kLoadDrone) open_drone_page(g_lb.offer_craft);
    else lb_open_page(copy->id);
  }
  show_mouse();
  return 0;
}

int lb_slot(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return 0;
  const int slot = copy->id;
  // Read before unloading, because the slot is empty afterwards and the highlight, bay levels and
  // panel still need the item.
  const uint16_t item = ordnance_slot_item(*ship, g_lb.kind, g_lb.craft, g_lb.group, slot);
  hide_mouse();
  if (lb_pressed() && unload_ordnance(*ship, g_lb.kind, g_lb.craft, g_lb.group, slot)) {
    lb_draw_slot(slot);
    // The highlight moves just when the item is on the visible page of the list; the list does not
    // scroll to it.
    if (item >= g_lb.first_shown && item < g_lb.first_shown + kListRows) g_lb.highlight = item;
    lb_draw_list();
    lb_bay_levels(item);
  }
  lb_info(item);
  show_mouse();
  return 0;
}

int lb_row(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  const bool pressed = lb_pressed();
  if (!ship) return 0;
  hide_mouse();
  // Must be tested before the arrows, since kNoItem is also above 100.
  if (copy->id == kNoItem) {
    if (g_lb.info_item >= 0) lb_info(kNoItem);
  } else if (copy->id >= 100) {
    if (pressed) {
      g_lb.first_shown += copy->id == 100 ? -kListRows : kListRows;
      lb_draw_list();
    }
  } else {
    const int item = g_lb.first_shown + copy->id;
    if (pressed) {
      const int slot = load_ordnance(*ship, g_lb.kind, g_lb.craft, g_lb.group, static_cast<int16_t>(item));
      // A negative slot means nothing was loaded, so the cells, counts and levels are left as they
      // are.
      if (slot >= 0) {
        lb_draw_slot(slot);
        g_lb.highlight = item;
        lb_draw_list();
        lb_bay_levels(item);
      }
    }
    lb_info(item);
  }
  show_mouse();
  return 0;
}

// Strip ids are image x 8 + part.
int lb_nav(Hotspot* copy) {
  // A held press must not go on to act on the button the new strip puts under the pointer; a
  // new press acts, however quickly it followed.
  if (!g_screen_mouse_buttons || g_screen_mouse_fresh) g_lb.nav_held = false;
  if (!g_screen_mouse_buttons || g_lb.nav_held) return 0;
  g_lb.nav_held = true;
  const int image = copy->id / 8, part = copy->id % 8;
  hide_mouse();
  if (image == kBack) {
    // The strip's labels and levels are changed after the page is cleared, so no slot or row
    // hotspot outlives the carrier it was made for.
    lb_clear_page();
    // From a chosen craft back to its picker, which keeps the kind; else to the root.
    if (g_lb.kind >= kLoadInterceptor && g_lb.kind <= kLoadAtv && g_lb.craft >= 0) {
      g_lb.craft = -1;
      restore_background(kStripY, 0, lb_strip_height(), kStripX);
      lb_show_sequence(g_lb.kind + 2, -1);
    } else {
      g_lb.kind = -1;
      restore_background(kStripY, 0, lb_strip_height(), kStripX);
      lb_show_sequence(0, -1);
    }
  } else if (image == kRootBar) {
    // The root bar starts with the transporter, followed by kinds 0 to 3 in order. Part 3
    // therefore gives kind 2, the shuttle, and sequence 4, its picker.
    g_lb.kind = part == 0 ? kLoadTransporter : part - 1;
    g_lb.craft = -1;
    lb_show_sequence(part == 0 ? 1 : part + 1, 1);
    // The transporter and the capital ship are single craft and get their label at once. The other
    // kinds get one when a craft is picked.
    if (part <= 1) lb_label(g_lb_nav[kRootBar], part, 5);
  } else if (image >= 7 && image <= 9) {
    g_lb.craft = part;
    lb_label(g_lb_nav[image], part, 4);
    lb_show_sequence(image == 7 ? 8 : image == 8 ? 6 : 7, 1);
    // An interceptor has a single page, so it opens without another press.
    if (image == 7) lb_open_page(0);
  } else {
    if (g_lb.kind == kLoadShip && g_lb.craft < 0) g_lb.craft = 0;
    lb_open_page(image);
  }
  show_mouse();
  return 0;
}

void lb_load(int library) {
  char name[16];
  for (int i = 0; i < kNavImages; ++i) {
    // Images 7 to 9 are numbered from 1 in their file names: image 8 loads lx-cra21.pcx.
    if (i <= kRootBar) std::snprintf(name, sizeof name, "tlob%d.pcx", i);
    else if (i < kBack) std::snprintf(name, sizeof name, "lx-cra%d1.pcx", i - 6);
    else std::snprintf(name, sizeof name, "lx-cra4.pcx");
    load_image_pcx(library, name, &g_lb_nav[i], nullptr);
  }
  load_image_pcx(library, "weapons.pcx", &g_lb_weapons, nullptr);
  load_image_pcx(library, "slider05.pcx", &g_lb_sliders[0], nullptr);
  load_image_pcx(library, "slider06.pcx", &g_lb_sliders[1], nullptr);
  load_carrier_pages(library);
}

void lb_free() {
  for (ScreenImage& im : g_lb_nav) free_image(&im);
  free_image(&g_lb_weapons);
  free_image(&g_lb_sliders[0]);
  free_image(&g_lb_sliders[1]);
  free_carrier_pages();
}

}  // namespace

int loading_bay_kind() { return g_lb.kind; }
int loading_bay_craft() { return g_lb.craft; }
bool loading_bay_pressed() { return lb_pressed(); }

// An index outside 0 to 19 gives the corner of cell 0.
void loading_slot_cell(int i, int* x, int* y) {
  const int k = i >= 0 && i < 20 ? i : 0;
  *x = kSlotX[k];
  *y = kSlotY[k];
}

void draw_empty_cell(int top, int x, bool available) {
  int sx, sy;
  lb_picture_at(kNoItem, &sx, &sy);
  // Uses the bay's weapon picture, so it can be called just between lb_load and lb_free.
  draw_image_part(&g_lb_weapons, sy, sx, kCellH, kCellW, top, x, 0);
  if (!available) return;
  select_font(&g_tactical_font);
  fg_setcolor(252);
  draw_text_centred(top + 19, x + 55, "<AVAILABLE>");
}

bool show_replacement_or_absence(int kind, int craft, int page) {
  PlayerShip* ship = g_player_ship;
  ReplacementOffer offer;
  if (!ship || !replacement_offer(*ship, kind, craft, &offer)) return false;
  // Stored for lb_replace, which receives nothing but the page number through its hotspot.
  g_lb.offer_kind = kind;
  g_lb.offer_craft = craft;
  select_font(nullptr);
  fg_setcolor(251);
  if (offer.centred) {
    draw_text_centred(200, 160, offer.first);
    return true;
  }
  draw_text_left(150, 50, offer.first);
  if (offer.second) draw_text_left(170, 50, offer.second);
  // The button goes on layer 3, which lb_clear_page empties, so the offer's button disappears with
  // its page.
  if (offer.button) image_hotspot(&g_arrow_images[1][1], 170, 50 - 20 - g_arrow_images[1][1].width, 3, page, lb_replace);
  return true;
}

int loading_bay_screen() {
  hide_mouse();
  select_font(nullptr);
  load_screen_background("tac-loa.pcx");
  lb_load(g_frontend_library);
  // Each visit starts at the root with no carrier chosen. The images must be loaded before the
  // strip is shown, because its layout is computed from their sizes.
  g_lb = LoadingState{};
  lb_show_sequence(0);
  show_mouse();
  const int result = event_loop(kStateScreenLoadingBay);
  // Layers 0 and 1 are left alone; this screen's own hotspots are on layers 2 to 5.
  for (int layer = 2; layer < kHotspotLayerCount; ++layer) clear_hotspots(layer, 1);
  lb_free();
  select_font(nullptr);
  return result;
}
