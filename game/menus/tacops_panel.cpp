// The tactical map's side panel, drawn every frame after the map: the daylight of a shown
// surface, the palette or the zoom-in box, the OTS countdown, the message window, the readout
// (time, place, title, what the map tracks), the side bar placed above it with its labels, and
// the hover list of what lies under the cursor.
#include "menus/tacops_panel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/left_display.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "menus/cockpit_click.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "menus/tacops_picture.h"
#include "raster/fixmath.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

// Set while the map shows a surface at a detail level above 0: the shown planet's daylight
// lights the palette then.
int g_tacops_daylight = 0;

namespace {

// What the palette's picture shows: every button's place, state and text, and the frame buffer
// and clip window it is drawn into.
struct PaletteKey {
  // The buffer's first and last row addresses are part of the key, so a picture drawn into one
  // buffer doesn't match after the screen moves to another.
  const uint8_t* first_row;
  const uint8_t* last_row;
  struct Button {
    int32_t x0, x1, y0, y1, enabled, pressed, colour, framed;
    char text[kTacopsButtonText];
  } buttons[kTacopsButtons];
  ClipWindow clip;
  int32_t screen[4];  // width, height, pitch, and 0: the key has no padding
};
// Drawing its 38 buttons and their texts every frame cost a fifth of a map frame.
TacopsKeptPicture<PaletteKey> g_palette_picture;

constexpr int kPanelFont = 0;
constexpr int kScanLeftShiftKey = 42;
constexpr int kSidebarWidth = 40;
constexpr int kOtsReadyVoiceMs = 4000;
constexpr int kSulRadarMode = 3;
constexpr int kHoverShownContacts = 25;
constexpr int kProbeEmpty = 0;
constexpr int kProbeReady = 1;

bool panel_surface() { return g_view_region && g_view_region->surface_kind != 0; }

// The row step shared by the readout, the side bar's hotspots and its labels. It is 12 at a screen
// height of 480 and 24 at 960.
int line_height() { return fixed_muldiv(12, g_screen_height, 480); }

void ots_countdown() {
  // The step can overshoot: with 10 ms left, a 16 ms frame gives -6, which the block below sets
  // back to 0 when it ends the countdown.
  if (g_tacops_ots_countdown > 0) g_tacops_ots_countdown -= g_frame_ms;
  // A countdown that lands on 0 exactly is over too: the OTS would otherwise never be ready.
  if (g_tacops_ots_countdown <= 0 && g_tacops_ots_state == 1) {
    // Leaving state 1 makes this block run once per countdown, so the voice isn't queued again on
    // later frames. An open palette is rebuilt after the state has changed.
    g_tacops_ots_state = 2;
    g_tacops_ots_countdown = 0;
    queue_voice("DHV5.WAV", kOtsReadyVoiceMs);
    if (g_tacops_mouse_mode == kTacopsModePalette) tacops_palette_build();
  }
  // The caption gives whole seconds and hundredths, with the last millisecond digit cut off: 12345
  // becomes "012.34". Outside state 1 it is the plain launch text, written again on each call.
  if (g_tacops_ots_state == 1)
    std::snprintf(g_tacops_launch_caption, sizeof g_tacops_launch_caption, "%03d.%02d",
                  g_tacops_ots_countdown / 1000, g_tacops_ots_countdown % 1000 / 10);
  else
    std::snprintf(g_tacops_launch_caption, sizeof g_tacops_launch_caption, "%s", translate("TACOPS_LAUNCH"));
}

// The cursor's map position as the readout writes it: north-south, then east-west.
void position_text(char* out, size_t size) {
  const Vec3& w = g_tacops_cursor_world;
  // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow; the largest
  // value stands in for it.
  const int32_t minus_x = w.x == INT32_MIN ? INT32_MAX : -w.x;
  // World x grows to the north and y to the east. An x of -1000000 negates to 1000000, scales to
  // 320000 and gives 32 south. The sign is tested after the division, so a value that rounds to 0
  // reads as north or west whichever side it lies on.
  const int n = fixed_muldiv(minus_x, 32, 100) / 10000;
  const int e = fixed_muldiv(w.y, 32, 100) / 10000;
  std::snprintf(out, size, "%08d %s %08d %s %s", std::abs(n), translate(n > 0 ? "HUD_L_SOUTH" : "HUD_L_NORTH"),
                std::abs(e), translate(e > 0 ? "HUD_L_EAST" : "HUD_L_WEST"),
                name_without_z(region_name(g_view_region)));
}

// The readout from the bottom up; returns the line the side bar starts on.
int readout(const CraftRecord* craft) {
  const int right = g_screen_width - 4;
  const int step = line_height();
  // The mask keeps the style below kHudColours, so the table is not read past its end. With no
  // craft the text falls back to colour 15.
  const int hud = craft ? g_hud_colours[craft->hud_style_775 & (kHudColours - 1)] : 15;
  const int align = kDrawFontRight | kDrawFontBottom;
  const bool surface = panel_surface();
  int y = g_screen_height - 4;
  char text[kNameLength * 2];
  if (surface) {
    local_time_text(g_view_region, text);
    drawfont_text(text, right, y, align, kPanelFont, hud);
    y -= step;
  }
  char clock[kNameLength] = {};
  clock_text(clock);
  // The clock text is split over two rows: the part from character 11 goes below, the first ten
  // characters above, and character 10 is dropped. The length test keeps the pointer from passing
  // the end of a short text.
  drawfont_text(std::strlen(clock) > 11 ? clock + 11 : "", right, y, align, kPanelFont, hud);
  y -= step;
  std::snprintf(text, sizeof text, "%.10s", clock);
  drawfont_text(text, right, y, align, kPanelFont, hud);
  y -= step;
  if (surface) {
    position_text(text, sizeof text);
    drawfont_text(text, right, y, align, kPanelFont, hud);
    y -= step;
  }
  drawfont_text(g_tacops_title, right, y, align, kPanelFont, 15);
  y -= step;
  if (g_tacops_follow) {
    std::snprintf(text, sizeof text, "%s %s", translate("TACOPS_TRACKING"), object_name(g_tacops_follow));
    drawfont_text(text, right, y, align, kPanelFont, 15);
    y -= step;
  }
  // This mark leaves y alone, so the side bar built on the returned row doesn't jump as the mark
  // blinks.
  if (craft && craft->radar_mode == kSulRadarMode && !g_slow_blink)
    drawfont_text("SUL", right, y, align, kPanelFont, 15);
  return y;
}

// Stacks the hotspots upward from y, changing the layout's records in place. With y at 400 and a
// step of 12, the first spans 394 to 400 and the second 382 to 388. The step must stay the same as
// in sidebar_labels, or the labels drift off their hotspots.
void place_sidebar(int y) {
  const int step = line_height();
  for (CockpitHotspot& h : sidebar_layout()) {
    h.x0 = g_screen_width - kSidebarWidth;
    h.x1 = g_screen_width - 1;
    h.y0 = y - 6;
    h.y1 = y;
    y -= step;
  }
}

void probe_label(int slot, int y) {
  const ProbeSlot& p = g_craft[kCraftCapitalShip].probes[slot];
  static const char* const kLabels[kProbeSlots] = {"PRB 1", "PRB 2", "PRB 3", "PRB 4", "PRB 5",
                                                   "PRB 6", "PRB 7", "PRB 8", "PRB 9", "PRB 10"};
  const char* label = kLabels[slot];
  int colour = p.state == kProbeEmpty ? 4 : p.state == kProbeReady ? 10 : 15;
  // Colour 15 here means the slot is neither empty nor ready. If it also has an object, its place
  // is written to the left of the label and both turn to colour 14.
  if (colour == 15 && p.object) {
    char place[kNameLength + 2];
    SpaceObject* nav = object_next_nav_object(p.object);
    // A nav object other than the probe itself is named in brackets; failing that, the region's
    // name stands without them.
    if (nav && nav != p.object)
      std::snprintf(place, sizeof place, "(%s)", name_without_z(object_name(nav)));
    else
      std::snprintf(place, sizeof place, "%s", name_without_z(region_name(p.object->region)));
    colour = 14;
    drawfont_text(place, g_screen_width - 42, y, kDrawFontRight | kDrawFontBottom, kPanelFont, colour);
  }
  drawfont_text(label, g_screen_width - kSidebarWidth, y, kDrawFontBottom, kPanelFont, colour);
}

// The labels follow the records' order, bottom first.
void sidebar_labels(int y) {
  const int step = line_height();
  const int x = g_screen_width - kSidebarWidth;
  // Each call writes one row and moves y up, so the calls below run from the bottom of the bar to
  // the top. Adding or moving one shifts all the rows above it against the hotspots.
  auto label = [&](const char* text, int colour) {
    drawfont_text(text, x, y, kDrawFontBottom, kPanelFont, colour);
    y -= step;
  };
  label("HSD", has_hsd() ? 10 : 71);
  // Counting down while the rows climb puts "PRB 1" at the top of the probe group.
  for (int slot = kProbeSlots - 1; slot >= 0; --slot) {
    probe_label(slot, y);
    y -= step;
  }
  // The own craft from slot 12 down to 1.
  static const char* const kCraft[] = {"ATV-4", "ATV-3", "ATV-2", "ATV-1", "SC-4", "SC-3",
                                       "SC-2",  "SC-1",  "IC-4",  "IC-3",  "IC-2", "IC-1"};
  // The names run opposite to the craft numbers: i = 0 pairs "ATV-4" with craft 12, and i = 11
  // pairs "IC-1" with craft 1.
  for (int i = 0; i < 12; ++i) label(kCraft[i], craft_status_colour(12 - i));
  label("DH", 15);
  label("PRIORITY", 15);
  label("ZOOM TO", 15);
  label("FLEET", g_fleet_link ? 15 : 8);
  label("OPTIONS", 15);
  label("MISCAM", 15);
}

// Builds one tab-separated row. A contact's index is used unchecked here, so the caller must have
// passed the item through item_usable first.
std::string item_line(const TacopsItem& item, int single) {
  std::string line;
  line.reserve(160);
  char text[kNameLength * 2];
  switch (item.kind) {
    case kTacopsItemContact: {
      SpaceObject* o = g_radar_contacts[item.index].object;
      object_colour_prefix(line, o);
      if (single) line += std::string(translate("TACOPS_ZOOM_TO")) + " ";
      if (!object_is_dynamic(o)) {
        line += std::string("\t\t") + object_name(o);
      } else {
        object_columns(line, static_cast<DynamicObject*>(o), false);
      }
      return line;
    }
    case kTacopsItemWaypoint:
    case kTacopsItemWaypointObject: {
      char label[32] = {};
      tacops_craft_label(item.index, label, sizeof label);
      const char* action = waypoint_action_name(item.index, item.sub);
      // Waypoints are stored from 0 and shown from 1. A missing action becomes an empty text, as a
      // null must not reach %s.
      std::snprintf(text, sizeof text, "%s\tWaypoint %d:\t%s", label, item.sub + 1, action ? action : "");
      return text;
    }
    case kTacopsItemZone:
      std::snprintf(text, sizeof text, "\t\tMISSION ZONE %d (%s)", item.index, tacops_zone_name(item.index));
      return text;
    default:
      std::snprintf(text, sizeof text, "\t\tCOMPOUND %d", item.index);
      return text;
  }
}

bool item_usable(const TacopsItem& item) {
  if (item.kind != kTacopsItemContact) return true;
  // The tests run left to right, so the index and the array are checked before the entry is read.
  return item.index >= 0 && item.index < g_radar_count && g_radar_contacts && g_radar_contacts[item.index].object;
}

// The hover list's lines for the items under the cursor, each handed to add(text, number).
template <typename Add>
void hover_lines(Add&& add) {
  int hits = 0;
  if (tacops_pick(nullptr, nullptr, &hits) < 0 || hits <= 0) return;
  // Several hits get one heading row, and all their rows carry number 0. A single hit gets no
  // heading: its row carries number 1, and a contact's row includes the zoom words itself.
  if (hits > 1) add(std::string(translate("TACOPS_ZOOM_TO")), 0);
  int left = hits, contacts = 0;
  for (int i = 0; i < g_tacops_item_count && i < kTacopsItems; ++i) {
    const TacopsItem& item = g_tacops_items[i];
    if (!item.hit) continue;
    --left;
    if (!item_usable(item)) continue;
    add(item_line(item, hits == 1), hits == 1 ? 1 : 0);
    if (item.kind == kTacopsItemContact && ++contacts > kHoverShownContacts && left > 0)
      add(std::string(translate("TACOPS_MORE_NOT_SHOWN")), 0);
  }
}

}  // namespace

std::vector<TacopsHoverLine> tacops_hover_lines() {
  std::vector<TacopsHoverLine> lines;
  hover_lines([&](std::string&& text, int number) { lines.push_back({std::move(text), number}); });
  return lines;
}

void tacops_hover_list() {
  try {
    // Outside the chain: it neither holds the world nor takes the mouse, and goes this frame.
    std::unique_ptr<PopupMenu> menu;
    hover_lines([&](std::string&& text, int number) {
      // The menu is made when the first line arrives, so an empty spot on the map builds and draws
      // nothing.
      if (!menu) menu.reset(new PopupMenu(PopupMenu::Detached{}));
      menu->AddItem(kMenuItemSelectable, text, number);
    });
    if (!menu) return;
    menu->LayoutList(g_tacops_cursor_x, g_tacops_cursor_y);
    menu->Draw();
  } catch (const std::bad_alloc&) {
    out_of_memory("Tacops", __LINE__);
  }
}

int tacops_palette_draw() {
  PaletteKey key;
  // Clearing the whole key gives the bytes after each text's end and the spare screen entry a
  // fixed value, so leftover stack bytes can't make two equal palettes look different.
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  key.first_row = g_screen_rows[0];
  key.last_row = g_screen_rows[g_screen_height > 0 ? g_screen_height - 1 : 0];
  for (int i = 0; i < kTacopsButtons; ++i) {
    const TacopsButton& b = g_tacops_buttons[i];
    PaletteKey::Button& k = key.buttons[i];
    // Whatever changes a button's look has to be copied into the key; a property left out would
    // let an outdated picture be put back.
    k.x0 = b.x0, k.x1 = b.x1, k.y0 = b.y0, k.y1 = b.y1;
    k.enabled = b.enabled, k.pressed = b.pressed, k.colour = b.colour, k.framed = b.framed;
    tacops_button_text(i, k.text, sizeof k.text);
  }
  key.clip = g_clip_window;
  key.screen[0] = g_screen_width, key.screen[1] = g_screen_height, key.screen[2] = g_screen_pitch;
  // The drawing function is needed only when the kept picture can't be used. It fills the
  // background first, since the buttons lie on top of it.
  return g_palette_picture.draw(key, [] {
    gl_fill_rect(3, 13, 215, 99, 0, 0);
    gl_rect(3, 13, 215, 99, 15, 0);
    for (int b = 0; b < kTacopsButtons; ++b) tacops_button_draw(b);
  }) ? 1 : 0;
}

void tacops_palette_forget() { g_palette_picture.forget(); }

void tacops_zoom_box() {
  // A quarter of the screen each way from the cursor makes a box half the screen wide and high:
  // 320 by 240 on a 640 by 480 screen.
  const int dx = g_screen_width / 4, dy = g_screen_height / 4;
  const int x = g_tacops_cursor_x, y = g_tacops_cursor_y;
  gl_rect(x - dx, y - dy, x + dx, y + dy, 15, 1);
}

void tacops_message_window() { commlink_draw(0, g_screen_width - 1, g_screen_height - 15, g_screen_height - 1); }

void tacops_side_panel() {
  clip_reset();
  g_tacops_daylight = panel_surface() && g_tacops_detail > 0 ? 1 : 0;
  if (g_tacops_daylight) palette_daylight();
  // In palette mode the message window goes first so that the palette covers it where they meet.
  // The other modes draw it after the countdown, so it is drawn once per frame either way.
  if (g_tacops_mouse_mode == kTacopsModePalette) {
    tacops_message_window();
    tacops_palette_draw();
  } else if (g_tacops_mouse_mode == kTacopsModeZoomClick) {
    tacops_zoom_box();
  }
  ots_countdown();
  if (g_tacops_mouse_mode != kTacopsModePalette) tacops_message_window();
  const CraftRecord* craft = g_current_craft;
  // Bit 0 of either the craft's style or the lamp bits turns on the readout and the labels. With
  // no craft, the lamp bits alone decide.
  const bool shown = ((craft ? craft->hud_style_776 : 0) | g_lamp_bits) & 1;
  const int y = shown ? readout(craft) : g_screen_height - 4;
  const bool map_buttons = (g_tacops_mouse_bits & 3) != 0;
  // This runs before place_sidebar, so the hotspots still have the places from the previous frame,
  // where the labels now on view were drawn.
  if (!map_buttons) cockpit_click();
  // The hotspots are placed even when the labels are hidden, then starting from the bottom margin.
  place_sidebar(y);
  if (shown) sidebar_labels(y);
  // The hover list is held back while a menu is open, left shift is down, a map button or drag is
  // active, another mouse mode is on, or the cursor is in the target window.
  if (!g_menu_chain && !key_held(kScanLeftShiftKey) && !map_buttons && !g_tacops_dragging &&
      g_tacops_mouse_mode == kTacopsModeMap && !tacops_in_target_window())
    tacops_hover_list();
}
