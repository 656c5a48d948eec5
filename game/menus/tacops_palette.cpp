// The tactical map's command palette: the layout of its 38 buttons, their captions and
// enabling, their drawing and actions, and the orbital targeting system's launch.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "render/scene.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipnode.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/surfaceops.h"
#include "world/update.h"
#include "world/world.h"

// Keeps the palette as a table of buttons that tacops_palette_build refills from the layout and
// the state of the game, and that drawing, hit testing and tacops_button_action address by index.
// Framed entries are push buttons with a finished caption; unframed ones are fields whose text is
// completed at drawing time, so it follows the selected entry without a build. The orbital launch
// moves through g_tacops_ots_state: 0 is idle, 1 counts down after a target is given, and 2 allows
// the launch. Whatever changes enabling or captions needs a new build before it shows.
TacopsButton g_tacops_buttons[kTacopsButtons];

namespace {

constexpr int kTacticalOfficer = 8;
constexpr int kOfficerMs = 500;
// The pad weight shown as 100%; a load of 750 reads 50%.
constexpr int kPadWeightFull = 1500;
constexpr int kSpecialWeaponItem = 334;
constexpr int kColourEnabledField = 10;
constexpr int kColourDisabled = 71;
constexpr int kColourOrange = 95;
constexpr int kShuttleCrewSlots = 20;
constexpr int kAtvCrewSlots = 4;
constexpr int kCraftCompartmentBase = 46;  // a shuttle's or vehicle's compartment is entry + 46

// How a button's caption is given: a token, text as it stands, or filled in by the build.
enum class Caption { Token, Text, Dynamic };

// One place of the layout; which caption and enabling apply is worked out by the build.
struct ButtonPlace {
  // x and y are the upper left corner, and the right edge is x + width. Button 0 spans 5 to 45 and
  // its neighbour begins at 47, which leaves one free column between them.
  int button, x, y, width;
  // 1 makes a push button; 0 makes a display field, whose text field_text completes.
  int framed;
};

// Seven rows of buttons 10 pixels high, each row running from x = 5 to x = 213.
constexpr ButtonPlace kLayout[kTacopsButtons] = {
    {0, 5, 15, 40, 1},   {1, 47, 15, 40, 1},  {2, 89, 15, 40, 1},   {3, 131, 15, 40, 1},  {4, 173, 15, 40, 1},
    {5, 5, 27, 40, 1},   {6, 47, 27, 40, 1},  {7, 89, 27, 40, 1},   {8, 131, 27, 40, 1},  {9, 173, 27, 40, 1},
    {10, 5, 39, 30, 1},  {11, 37, 39, 50, 0}, {12, 89, 39, 40, 1},  {13, 131, 39, 40, 1}, {19, 173, 39, 40, 1},
    {14, 5, 51, 30, 1},  {15, 37, 51, 19, 0}, {16, 58, 51, 29, 0},  {17, 89, 51, 40, 1},  {18, 131, 51, 40, 1},
    {20, 173, 51, 40, 1}, {21, 5, 63, 10, 1}, {22, 17, 63, 58, 0},  {23, 77, 63, 10, 1},  {24, 89, 63, 10, 1},
    {25, 101, 63, 58, 0}, {26, 161, 63, 10, 1}, {27, 173, 63, 40, 1}, {28, 5, 75, 10, 1}, {29, 17, 75, 58, 0},
    {30, 77, 75, 10, 1}, {31, 89, 75, 24, 1}, {32, 115, 75, 32, 1}, {33, 149, 75, 38, 1}, {34, 189, 75, 24, 1},
    {35, 5, 87, 10, 1},  {36, 17, 87, 184, 0}, {37, 203, 87, 10, 1},
};
constexpr int kButtonHeight = 10;

// Null when there is no player ship, so callers test it before use.
PlayerShip* ship() { return g_player_ship; }

bool palette_on_surface() { return g_view_region && g_view_region->surface_kind != 0; }

RegionRecord* craft_region() { return g_current_craft ? g_current_craft->region : nullptr; }

int transporter_persons() {
  PlayerShip* p = ship();
  if (!p) return 0;
  int n = 0;
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    // The roster can have gaps, so an empty slot is skipped. A person counts only when both in the
    // transporter room and on the transporter post.
    const CrewMember* person = p->Person(static_cast<int16_t>(slot));
    if (person && person->CompartmentId() == kCompartmentTransporterRoom && person->Post() == kPostTransporter) ++n;
  }
  return n;
}

// Wide enough for every count of a saved pad times every weight.
int64_t pad_weight() {
  PlayerShip* p = ship();
  if (!p || !g_items_idx) return 0;
  int64_t sum = 0;
  for (int item = 0; item < kPadCodes; ++item)
    sum += int64_t{p->TransporterItemCount(static_cast<int16_t>(item))} * g_items_idx[item].Weight();
  return sum;
}

// E: the first object of the viewed region marked for beam-up that stands for a person decides.
bool evacuation_ready() {
  if (!g_view_region) return false;
  for (DynamicObject* o = g_view_region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if ((o->flags & kObjectFlagGoalDropped) && o->roster_slot >= 0) return tacops_transporter_ready() != 0;
  return false;
}

// Gives an empty string, not null, for an empty slot or a nameless item, so callers can copy the
// result directly.
const char* slot_item_name(int slot) {
  const int item = capital_slot_item(slot);
  const char* name = item == kNoItem ? nullptr : item_name(item);
  if (!name) return "";
  if (slot == kTacopsSpecialSlot) return name;
  // The other names begin with a four-character class prefix; a shorter one shows nothing.
  return std::strlen(name) > 4 ? name + 4 : "";
}

const char* profile_text(int profile) {
  switch (profile) {
    case 0: return translate("HUD_STRIKE");
    case 1: return translate("HUD_INTERCEPT");
    case 2: return translate("HUD_PATROL");
    case 3: return translate("HUD_SAD");
    case 4: return translate("HUD_ESCORT");
    case 5: return translate("HUD_CAP");
    case 6: return translate("HUD_SEAD");
    // Any other number, negative ones included, reads as this last profile.
    default: return translate("HUD_DEF");
  }
}

// Meant for entries 5 to 12: 5 to 8 are shuttles 0 to 3, and the rest are taken as vehicles
// counted from entry 9.
int crew_in_compartment(int entry) {
  PlayerShip* p = ship();
  if (!p) return 0;
  const bool shuttle = entry >= 5 && entry <= 8;
  const int places = shuttle ? kShuttleCrewSlots : kAtvCrewSlots;
  int n = 0;
  for (int k = 0; k < places; ++k) {
    const int16_t slot = shuttle ? p->FindShuttleCrew(static_cast<int16_t>(entry - 5), static_cast<int16_t>(k))
                                 : p->FindAtvCrew(static_cast<int16_t>(entry - 9), static_cast<int16_t>(k));
    const CrewMember* person = slot == kNoPerson ? nullptr : p->Person(slot);
    // Being assigned to the craft is not enough: the person must be in its compartment now. Entry
    // 6 is shuttle 1, compartment 52.
    if (person && person->CompartmentId() == entry + kCraftCompartmentBase) ++n;
  }
  return n;
}

// text into out (size bytes, at least 1), cut to fit: the palette's texts are copied every
// frame, where formatting them cost more than the copy.
size_t copy_text(char* out, size_t size, const char* text) {
  // Returns the length written, which is at most size - 1. With size 5, "ABCDEFG" becomes "ABCD"
  // and 4 comes back; a null text gives an empty string and 0.
  size_t n = 0;
  for (; text && text[n] && n + 1 < size; ++n) out[n] = text[n];
  out[n] = '\0';
  return n;
}

// The text a display field shows: its caption completed by what the field stands for.
void field_text(int button, char* out, size_t size) {
  const TacopsButton& b = g_tacops_buttons[button];
  const size_t used = copy_text(out, size, b.caption);
  char* rest = out + used;
  // At least 1, because copy_text leaves space for the terminator, so the copies below can rely on
  // a usable buffer.
  const size_t room = size - used;
  const int entry = g_tacops_entry;
  switch (button) {
    case 11:
      if (g_tacops_ots_slot >= 0) copy_text(rest, room, slot_item_name(g_tacops_ots_slot));
      break;
    case 22: tacops_craft_label(entry, rest, room); break;
    case 25:
      // Entries 1 to 4 show the interceptor's mission and 5 to 12 the number of people aboard; for
      // other entries the field stays blank.
      if (entry >= 1 && entry <= 4 && ship())
        copy_text(rest, room, profile_text(ship()->interceptors[entry - 1].mission));
      else if (entry >= 5 && entry <= 12)
        std::snprintf(rest, room, "%d", crew_in_compartment(entry));
      break;
    case 29: {
      const int current = waypoint_current(entry);
      // Waypoints are numbered from 0 inside and from 1 on screen; a negative index means there is
      // none to show.
      if (current >= 0) std::snprintf(rest, room, "%d", current + 1);
      break;
    }
    case 36: {
      const char* action = waypoint_current_action_name(entry);
      if (action) copy_text(rest, room, action);
      break;
    }
    default: break;
  }
}

void officer_says(const char* text, const char* voice) {
  // The list of voices ends with a null entry.
  const char* voices[2] = {voice, nullptr};
  commlink_post(kTacticalOfficer, text, voices, kOfficerMs, kColourMessage, kMessageNotice);
}

// Callers set g_screen_argument as well, or a value left by an earlier screen would remain in it.
void open_screen(int screen) {
  g_return_screen = 20;
  g_active_screen = static_cast<int16_t>(screen);
  g_view_state = kViewTacticalMap;
}

}  // namespace

// The viewed surface must belong to the region the capital ship is in, and the current craft must
// not be cloaked. Having no current craft counts as uncloaked.
int tacops_transporter_ready() {
  if (!palette_on_surface() || !g_view_region->parent) return 0;
  const CraftRecord& capital = g_craft[kCraftCapitalShip];
  if (g_view_region->parent != capital.region) return 0;
  return g_current_craft && g_current_craft->cloak_level != 0 ? 0 : 1;
}

// Interceptors need the ready state, and the other craft at least one crew member. Entries 13 to
// 16 and 17 to 20 map onto the same four shuttles and four vehicles as 5 to 8 and 9 to 12, so 14
// asks about shuttle 1. Entry 21 is the transporter, and entry 0 cannot be launched.
int tacops_entry_launchable(int entry) {
  if (entry >= 1 && entry <= 4) return ship() && ship()->interceptors[entry - 1].state == kCraftReady;
  if ((entry >= 5 && entry <= 8) || (entry >= 13 && entry <= 16))
    return shuttle_crew_count(entry <= 8 ? entry - 5 : entry - 13) != 0;
  if ((entry >= 9 && entry <= 12) || (entry >= 17 && entry <= 20))
    return atv_crew_count(entry <= 12 ? entry - 9 : entry - 17) != 0;
  if (entry == 21) return transporter_persons() != 0;
  return 0;
}

int tacops_waypoints_editable(int entry) {
  if (entry < 0) return 0;
  // Mission 4 is the escort profile; an interceptor flying it has no waypoints to edit.
  if (entry >= 1 && entry <= 4 && ship() && ship()->interceptors[entry - 1].mission == 4) return 0;
  return 1;
}

// Looks past the current slot for a selectable one with a different item, then starts again from
// slot 0. If slots 0 and 1 hold the same missile and slot 2 another, the steps go 0, 2, 0. The
// second search does not compare items, so a ship with one kind of weapon still gets a slot; -1
// means nothing is selectable.
void tacops_next_weapon_slot() {
  int found = -1;
  if (g_tacops_ots_slot >= 0 && g_tacops_ots_slot <= kTacopsSpecialSlot) {
    const int current = capital_slot_item(g_tacops_ots_slot);
    for (int s = g_tacops_ots_slot + 1; s <= kTacopsSpecialSlot && found < 0; ++s)
      if (capital_slot_item(s) != current && capital_slot_selectable(s)) found = s;
  }
  for (int s = 0; s <= kTacopsSpecialSlot && found < 0; ++s)
    if (capital_slot_selectable(s)) found = s;
  g_tacops_ots_slot = found;
  // A newly chosen weapon must be targeted again before it can be launched.
  g_tacops_ots_state = 0;
}

int tacops_button_set(int button, const char* caption, int x, int y, int width, int height, int enabled, int framed,
                      int colour) {
  // A bad index changes nothing but still returns the next x, so a row being laid out in sequence
  // keeps its spacing.
  if (button < 0 || button >= kTacopsButtons) return x + width + 2;
  TacopsButton& b = g_tacops_buttons[button];
  b.x0 = x;
  b.x1 = x + width;
  b.y0 = y;
  b.y1 = y + height;
  // The pointer is kept, not the text, so the caption must outlive the button. This also lets the
  // launch button show its countdown, since g_tacops_launch_caption is rewritten in place.
  b.caption = caption ? caption : "";
  b.enabled = static_cast<uint8_t>(enabled != 0);
  b.framed = static_cast<uint8_t>(framed != 0);
  b.colour = colour;
  // A build while the mouse button is down therefore forgets the press.
  b.pressed = 0;
  return x + width + 2;
}

int tacops_button_hit(int button, int x, int y) {
  if (button < 0 || button >= kTacopsButtons) return 0;
  const TacopsButton& b = g_tacops_buttons[button];
  // All four edges count as hits. Column 46, between the first two buttons, belongs to neither.
  return b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1;
}

// Works out the shared conditions once, then walks the layout and sets each button afresh. It
// overwrites the earlier state completely, so nothing set by hand in g_tacops_buttons survives.
void tacops_palette_build() {
  // The transporter's head count and load, recomputed on every build.
  const int persons = transporter_persons();
  std::snprintf(g_tacops_head_count, sizeof g_tacops_head_count, "%d", persons);
  const int64_t weight = pad_weight();
  // Clamped while still in 64 bits, before the cast, so an enormous load shows a huge percentage
  // and not a negative one.
  int load = static_cast<int>(std::min<int64_t>(weight * 100 / kPadWeightFull, INT32_MAX));
  // Division drops the fraction, so a weight of 10 would read 0%; anything on the pad shows at
  // least 1%.
  if (weight != 0 && load == 0) load = 1;
  std::snprintf(g_tacops_load, sizeof g_tacops_load, "%d%%", load);
  const int ready = tacops_transporter_ready();
  // Sending needs someone at the transporter or something on the pad, and a working link to the
  // surface.
  const bool t = (persons != 0 || weight != 0) && ready;
  const bool e = evacuation_ready();

  const bool surface = palette_on_surface();
  const int entry = g_tacops_entry;
  const bool w = tacops_waypoints_editable(entry) != 0;
  // An entry that may not be edited counts as having no waypoints.
  const int waypoints = w ? waypoint_count(entry) : 0;
  const bool launchable = tacops_entry_launchable(entry) != 0;
  const bool interceptor = entry >= 1 && entry <= 4;

  const char* exit = translate("TACOPS_EXIT");
  if (g_current_craft && g_current_craft->kind_capital_ship) exit = translate("TACOPS_BRIDGE");
  // The later tests win: a surface away from the craft's own region beats the bridge caption. The
  // condition matches button 0's action, which then goes up to the parent region, so the two must
  // change together.
  if (surface && g_view_region != craft_region()) exit = translate("TACOPS_SPACE");
  // Off while the self-destruct timer runs, unless the evacuation is manual. tacops_button_action
  // makes the same test for button 1.
  const bool tac = !(g_self_destruct_ms != 0 && !g_manual_evacuation);

  for (const ButtonPlace& place : kLayout) {
    const char* caption = "";
    // Defaults for the cases that set only a caption.
    int enabled = 1, colour = 7;
    switch (place.button) {
      case 0: caption = exit; break;
      case 1: caption = "TAC", enabled = tac; break;
      case 2: caption = "LOG"; break;
      case 3: caption = "NAV"; break;
      case 4: caption = "COMMS"; break;
      case 5: caption = translate("TACOPS_ZOOM_OUT"); break;
      case 6: caption = translate("TACOPS_ZOOM_IN"); break;
      case 7: caption = translate("TACOPS_ZOOM_FULL"); break;
      case 8: caption = g_tacops_flags & kTacopsCamera ? translate("TACOPS_CAM_OFF") : translate("TACOPS_CAM_ON"); break;
      case 9: caption = g_hold ? translate("TACOPS_UPDATE") : translate("TACOPS_HOLD"); break;
      case 10: caption = "OTS", enabled = surface; break;
      case 11: enabled = surface; break;
      case 12:
        caption = translate("TACOPS_TARGET"), colour = kColourOrange, enabled = surface && g_tacops_ots_slot >= 0;
        break;
      case 13:
        caption = g_tacops_launch_caption, colour = kColourOrange;
        // State 2 comes when the countdown has run out, so the button stays dead while the time is
        // still shown on it.
        enabled = surface && g_tacops_ots_slot >= 0 && g_tacops_ots_state == 2;
        break;
      // The colour shows the flag, 7 for on and 0 for off; the button can be pressed either way.
      case 19: caption = translate("TACOPS_GRID"), colour = g_tacops_flags & kTacopsGrid ? 7 : 0; break;
      case 14: caption = translate("TACOPS_TRANS"), enabled = t; break;
      case 15: caption = g_tacops_head_count, enabled = t; break;
      case 16: caption = g_tacops_load, enabled = t; break;
      // Besides a load, a landing point must have been picked, which sets g_tacops_beam_armed.
      // Each deployment or extraction clears it again.
      case 17: caption = translate("TACOPS_DEPLOY"), colour = kColourOrange, enabled = t && g_tacops_beam_armed; break;
      case 18: caption = translate("TACOPS_EVAC"), colour = kColourOrange, enabled = e; break;
      case 20: caption = translate("TRAILS"), colour = g_tacops_flags & kTacopsTrails ? 7 : 0; break;
      case 21: case 23: caption = place.button == 21 ? "<" : ">"; break;
      case 22: enabled = launchable; break;
      case 24: case 26: caption = place.button == 24 ? "<" : ">", enabled = interceptor; break;
      case 25: enabled = interceptor; break;
      case 27: caption = translate("TACOPS_LAUNCH"), colour = kColourOrange, enabled = launchable; break;
      // Stepping needs at least two waypoints; with one there is nowhere to go.
      case 28: case 30: caption = place.button == 28 ? "<" : ">", enabled = w && waypoints > 1; break;
      case 29: caption = translate("TACOPS_WAYPOINT"), enabled = w && waypoints >= 1; break;
      // Eight waypoints is the most the palette lets an entry have.
      case 31: caption = translate("TACOPS_ADD"), enabled = w && waypoints < 8; break;
      case 32: caption = translate("TACOPS_PLACE"), enabled = w && waypoints >= 1; break;
      case 33: caption = translate("TACOPS_TARGET"), enabled = w && waypoints >= 1; break;
      case 34: caption = translate("TACOPS_DEL"), enabled = w && waypoints >= 1; break;
      case 35: case 37: caption = place.button == 35 ? "<" : ">", enabled = w && waypoints >= 1; break;
      case 36: enabled = w && waypoints >= 1; break;
      default: break;
    }
    tacops_button_set(place.button, caption, place.x, place.y, place.width, kButtonHeight, enabled, place.framed,
                      colour);
  }
}

// Leaves an empty string for a bad index, so the caller can use the buffer without a check. A null
// buffer or zero size is left untouched.
void tacops_button_text(int button, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (button < 0 || button >= kTacopsButtons) return;
  const TacopsButton& b = g_tacops_buttons[button];
  if (b.framed)
    copy_text(out, size, b.caption);
  else
    field_text(button, out, size);
}

void tacops_button_draw(int button) {
  if (button < 0 || button >= kTacopsButtons) return;
  const TacopsButton& b = g_tacops_buttons[button];
  char text[kTacopsButtonText];
  tacops_button_text(button, text, sizeof text);
  int cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  const int align = kDrawFontCentreX | kDrawFontCentreY;
  if (b.framed) {
    gl_fill_rect(b.x0, b.y0, b.x1, b.y1, 8, 1);
    // A disabled button does not sink when pressed, in keeping with palette_release, which does
    // not run its action.
    if (b.pressed && b.enabled) {
      gl_line(b.x0, b.y0, b.x1, b.y0, 0, 1);
      gl_line(b.x0, b.y0 + 1, b.x0, b.y1, 0, 1);
      // The light edges lie one pixel outside the box, and the text moves by one as well, so the
      // whole face seems to shift down and right.
      gl_line(b.x0 + 1, b.y1 + 1, b.x1 + 1, b.y1 + 1, 7, 1);
      gl_line(b.x1 + 1, b.y0 + 1, b.x1 + 1, b.y1 + 1, 7, 1);
      ++cx, ++cy;
    } else {
      gl_line(b.x0, b.y0, b.x1, b.y0, 7, 1);
      gl_line(b.x0, b.y0 + 1, b.x0, b.y1, 7, 1);
    }
    if (*text) drawfont_text(text, cx, cy, align, 1, b.enabled ? b.colour : kColourDisabled);
    return;
  }
  gl_fill_rect(b.x0, b.y0, b.x1, b.y1, 0, 1);
  // Light edges at the bottom and right and dark ones at the top and left make a field look
  // sunken, the reverse of a raised button.
  gl_line(b.x0, b.y1, b.x1, b.y1, 7, 1);
  gl_line(b.x1, b.y0, b.x1, b.y1, 7, 1);
  gl_line(b.x0, b.y0, b.x1, b.y0, 8, 1);
  gl_line(b.x0, b.y0, b.x0, b.y1, 8, 1);
  // Fields ignore their own colour value and use one of two fixed colours.
  if (*text) drawfont_text(text, cx, cy, align, 1, b.enabled ? kColourEnabledField : kColourDisabled);
}

// Fires the chosen slot from the craft's region at the planet of the viewed one. The countdown is
// not checked here; the launch button's enabling does that.
void tacops_ots_launch() {
  CraftRecord* craft = g_current_craft;
  const int slot = g_tacops_ots_slot;
  if (!craft || slot < 0 || slot > kTacopsSpecialSlot) {
    g_tacops_ots_state = 0;
    g_tacops_ots_slot = -1;
    return;
  }
  // If this check fails the slot stays chosen but the state falls back to 0, so the player must
  // target again.
  if (slot == kTacopsSpecialSlot && !random_weapon_check(craft)) {
    g_tacops_ots_state = 0;
    return;
  }
  // Null when the viewed region has no planetary item, and the launch then gets no target object.
  SpaceObject* planet = g_view_region && g_view_region->planetary_item ? g_view_region->planetary_item->static_object
                                                                       : nullptr;
  const int item = capital_slot_item(slot);
  SpaceObject* launched =
      object_launch(craft->region, kLaunchMissile, 0, planet, craft, item_class_index(item), nullptr);
  if (launched) {
    craft_refresh_launchers(craft);
    play_sound("OTS.WAV", nullptr, nullptr, kVolumeFull);
    officer_says(translate("DHV86WTO"), "DHV86WTO.WAV");
    // The cast below is valid only for a dynamic object, so this must be tested first.
    if (object_is_dynamic(launched)) {
      auto* missile = static_cast<DynamicObject*>(launched);
      // The launch itself names just the planet. These three fields give the missile the point on
      // the surface, the order to come down to it, and the region to head for.
      missile->ai_target_point = g_tacops_ots_target;
      missile->order = kOrderEnterAtmosphere;
      missile->nav_region = g_view_region;
    }
    ++g_missiles_fired;
    if (craft_launchers_empty(craft, 1, 1)) queue_voice("DHV28.WAV", 60000);
    // The special weapon is taken from the ship's stores as an item, while an ordinary slot is
    // reloaded.
    if (ship()) {
      if (slot == kTacopsSpecialSlot)
        ship()->AddItems(kSpecialWeaponItem, -1);
      else
        ship()->ReloadWeaponSlot(static_cast<int16_t>(slot));
    }
  }
  // Reached whether or not anything was launched, so each attempt needs a new weapon and a new
  // target.
  g_tacops_ots_state = 0;
  g_tacops_ots_slot = -1;
}

// Does not look at enabled; palette_release tests that first, and another caller must do the same.
// The fields that open menus, 22, 25, 29 and 36, are served there and fall through to default
// here.
void tacops_button_action(int index) {
  const int entry = g_tacops_entry;
  switch (index) {
    case 0:
      // On a surface away from the craft's region, leaving means going up one region and entering
      // the map afresh.
      if (palette_on_surface() && g_view_region != craft_region()) {
        g_view_region = g_view_region->parent;
        tacops_enter(1);
      } else {
        // Only a request: this runs inside the mouse pass, and tacops_key leaves the map once the
        // pass is over.
        g_tacops_leave_request = 1;
      }
      return;
    case 1:
      // The same test as in the build, made again because the self-destruct may have started since
      // the buttons were last set.
      if (g_self_destruct_ms != 0 && !g_manual_evacuation) return;
      g_screen_argument[0] = '\0';
      open_screen(19);
      officer_says(translate("DHV88DTO"), "DHV88DTO.WAV");
      return;
    case 2:
      g_screen_argument[0] = '\0';
      open_screen(18);
      return;
    case 3: {
      const char* name = craft_region() ? region_name(craft_region()) : nullptr;
      std::snprintf(g_screen_argument, sizeof g_screen_argument, "%s", name_without_z(name));
      open_screen(8);
      return;
    }
    case 4:
      g_screen_argument[0] = '\0';
      open_screen(17);
      return;
    case 5: tacops_zoom_out(); return;
    // Stays in force after a zoom, so each further press zooms again until the right button is
    // released or the palette is opened.
    case 6: g_tacops_mouse_mode = kTacopsModeZoomClick; return;
    case 7: tacops_full_view(); return;
    case 8: g_tacops_flags ^= kTacopsCamera; return;
    case 9: g_hold = g_hold == 0 ? 1 : 0; return;
    case 10:
      g_tacops_ots_state = 0;
      tacops_next_weapon_slot();
      return;
    case 12:
      // Opens the countdown stage; the time itself is filled in by tacops_mouse while this mode
      // lasts.
      g_tacops_ots_state = 1;
      g_tacops_mouse_mode = kTacopsModeOtsTarget;
      return;
    case 13: tacops_ots_launch(); return;
    case 14: g_tacops_mouse_mode = kTacopsModeBeamPoint; return;
    case 17: {
      DynamicObject* o = transporter_deploy(g_view_region, g_tacops_beam_point);
      // Points the map's camera at what was sent down, unless the external camera is in use or
      // nothing was deployed.
      if (o && !g_external_camera) {
        g_tacops_flags |= kTacopsCamera;
        g_selected_object = o;
      }
      // Cleared even when nothing came of it, so every deployment needs a newly picked point.
      g_tacops_beam_armed = 0;
      return;
    }
    case 18:
      g_hold = 0;
      transporter_extract(g_view_region);
      g_tacops_beam_armed = 0;
      return;
    case 19: g_tacops_flags ^= kTacopsGrid; return;
    case 20: g_tacops_flags ^= kTacopsTrails; return;
    // Wraps at both ends: with 22 entries, going back from 0 gives 21, and button 23 takes 21 on
    // to 0.
    case 21: g_tacops_entry = static_cast<int8_t>(entry - 1 < 0 ? g_tacops_entry_count - 1 : entry - 1); return;
    case 23: g_tacops_entry = static_cast<int8_t>(entry + 1 >= g_tacops_entry_count ? 0 : entry + 1); return;
    case 24:
      // Interceptor entries run from 1 to 4, while the flight profiles are indexed from 0.
      if (entry >= 1 && entry <= 4) prev_flight_profile(entry - 1);
      return;
    case 26:
      if (entry >= 1 && entry <= 4) next_flight_profile(entry - 1);
      return;
    case 27:
      if (entry >= 1 && entry <= 4)
        interceptor_command(entry - 1);
      else if (entry >= 5 && entry <= 8)
        shuttle_command(entry - 5);
      return;
    case 28: waypoint_step(entry, false); return;
    case 30: waypoint_step(entry, true); return;
    case 31: waypoint_insert(entry); return;
    // From here tacops_mouse moves the current waypoint with the cursor, and the left release sets
    // its final place.
    case 32: g_tacops_mouse_mode = kTacopsModeWaypointPlace; return;
    case 33: g_tacops_mouse_mode = kTacopsModeWaypointObject; return;
    case 34: waypoint_delete(entry); return;
    case 35: waypoint_cycle_action(entry, false); return;
    case 37: waypoint_cycle_action(entry, true); return;
    default: return;
  }
}
