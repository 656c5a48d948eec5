// The left display's pages of objects: the live picture of the HUD target (or the view from the
// player's missile) with its readouts and capture sight, the target's cargo manifest, and the
// launch list with the operations that load mount 0 from it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/left_display.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/gauges.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "menus/menus.h"
#include "render/animate.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/regions.h"
#include "world/update.h"

// The three arrays run in parallel, and the extra element holds the end marker when all 30 entries
// are used. Item 0 starts as the marker, so the list reads as empty before the first build.
int g_launch_counts[kLaunchEntries + 1] = {};
int g_launch_first_slot[kLaunchEntries + 1] = {};
int g_launch_items[kLaunchEntries + 1] = {kLaunchListEnd};

namespace {

constexpr int kTargetAlignCentre = kDrawFontCentreX | kDrawFontCentreY;
constexpr int kTargetAlignAbove = kDrawFontCentreX | kDrawFontBottom;
constexpr int kTargetAlignBelow = kDrawFontCentreX;
constexpr int kTargetAlignRight = kDrawFontRight;
constexpr int kTargetAlignRightAbove = kDrawFontRight | kDrawFontBottom;
// Scan percentage from which the target page shows the picture; 98 still shows the progress bar.
constexpr int kTargetScanShown = 99;
constexpr int kItemLockedTorpedo = 273;
constexpr int kItemLockedMissile = 277;
constexpr int kItemVehicleRound = 283;
constexpr uint8_t kManeuverFixedOrbit = 7;
constexpr int kBayMountFirst = 1;

void ttext(const char* s, int x, int y, int flags, int font, int colour) { drawfont_text(s, x, y, flags, font, colour); }

int launcher_slots(const CraftRecord* c) { return c->kind_capital_ship ? kCapitalLauncherSlots : kSmallCraftLauncherSlots; }

const char* cargo_item_name(int item) { return idx_item_name(item); }

void no_target(int cx, int cy) { ttext(translate("HUD_NO_TARGET"), cx, cy, kTargetAlignCentre, 1, 4); }

// The world-to-eye transform of an eye at `eye` whose x, y and z axes (right, up, forward) are
// given in world coordinates.
Matrix34 eye_transform(const Vec3& eye, const Vec3& x, const Vec3& y, const Vec3& z) {
  Matrix34 v;
  const Vec3 axes[3] = {x, y, z};
  // Each row is one eye axis, so rotating a point takes its dot product with right, up and forward
  // in turn.
  for (int r = 0; r < 3; ++r) {
    v.m[r][0] = axes[r].x;
    v.m[r][1] = axes[r].y;
    v.m[r][2] = axes[r].z;
  }
  // Rotating the negated eye position gives the translation that puts the eye at the origin. It
  // needs the rotation part, so the last column is filled afterwards.
  const Vec3 t = vec_rotate(vec_negate(eye), v);
  v.m[0][3] = t.x;
  v.m[1][3] = t.y;
  v.m[2][3] = t.z;
  return v;
}

// The target's model drawn into the page: projection and clip box are the page's while it is
// drawn, the frame's again after.
void target_picture(SpaceObject* t, const Matrix34& view, int x0, int x1, int y0, int y1) {
  const ViewWindow saved_window = g_view_window;
  ClipWindow saved_clip;
  clip_save(&saved_clip);
  // Projection and clip box are global, so both are saved above and must be restored before
  // return, or the rest of the frame would be drawn into the page. Half the height comes before
  // half the width here, then the centre.
  g_view_window = ViewWindow{(y1 - y0) / 2, (x1 - x0) / 2, (x0 + x1) / 2, (y0 + y1) / 2};
  clip_set(x0, y0, x1, y1);
  // Over a region with a surface the horizon goes in first, so that the model covers it; such a
  // region also has its own detail setting and adds fog.
  const bool surface = t->region && t->region->surface_kind;
  if (surface) horizon_draw(240, 208, view, 0, 0);
  int flags = detail_flags(g_settings[surface ? 18 : 19]);
  if (surface) flags |= kTmapFog;
  Matrix34 m;
  matrix_concat(&m, view, t->placement);
  const int saved_state = g_draw_object_state;
  g_draw_object_state = t->state;
  g_fog_override = 0;
  DynamicObject* d = object_is_dynamic(t) ? static_cast<DynamicObject*>(t) : nullptr;
  draw_object(t->region, d, t->model, 0, m, m, flags, g_screen_vertices, nullptr);
  g_draw_object_state = saved_state;
  g_view_window = saved_window;
  clip_restore(&saved_clip);
}

// The cargo manifest of a dynamic target: its tally in pages of the rows that fit.
void cargo_manifest(CraftRecord* c, DynamicObject* t, int x0, int y0, int y1) {
  // Fifteen pixels go to the title and margins and nine to each row: a page 100 high gives 85 / 9
  // = 9 rows. The minimum of 1 keeps the page division below from dividing by zero.
  const int rows = std::max(1, (y1 - y0 - 15) / 9);
  const int x = x0 + 30;
  int y = y0 + 4;
  cargo_tally_clear();
  cargo_tally_add(t);
  int items = 0;
  // Counts the kinds of item present, not their units, because each kind takes one row. Pages
  // round up: 20 kinds at 9 rows give 28 / 9 = 3.
  for (int i = 0; i < kCargoTallyItems; ++i) items += g_cargo_tally[i] != 0 ? 1 : 0;
  const int pages = (items + rows - 1) / rows;
  // The stored byte is read as signed, so 255 counts as -1 and lands on the first page instead of
  // the last. Writing the clamped page back keeps the row from staying beyond the end when the
  // cargo shrinks. An empty hold gives page 0 and the title 0/0.
  int page = static_cast<int8_t>(c->left_row);
  page = std::clamp(page, 0, std::max(0, pages - 1));
  c->left_row = static_cast<uint8_t>(page);
  char s[96];
  std::snprintf(s, sizeof s, "%s %d/%d", translate("HUD_CARGO_MANIFEST"), pages ? page + 1 : 0, pages);
  ttext(s, x, y, 0, 0, 15);
  y += 11;
  int rank = 0;
  for (int i = 0; i < kCargoTallyItems; ++i) {
    if (g_cargo_tally[i] == 0) continue;
    ++rank;
    // Rank counts the kinds present from 1, so with 9 rows page 1 skips ranks 1-9, draws 10-18 and
    // stops at 19.
    if (rank <= page * rows) continue;
    if (rank > page * rows + rows) break;
    std::snprintf(s, sizeof s, "%d: ", g_cargo_tally[i]);
    ttext(s, x, y, kTargetAlignRight, 0, 15);
    ttext(cargo_item_name(i), x, y, 0, 0, 15);
    y += 9;
  }
}

// Looks t up in the radar's contact list so that its name matches its blip; without a list, or
// when t is not in it, the caller's colour is used.
int radar_colour_of(const SpaceObject* t, int otherwise) {
  if (g_radar_contacts)
    for (int i = 0; i < g_radar_count && i < kRadarContacts; ++i)
      if (g_radar_contacts[i].object == t) return g_radar_contacts[i].colour;
  return otherwise;
}

void target_readouts(SpaceObject* t, int colour, int x0, int x1, int y0, int y1) {
  const int cx = (x0 + x1) / 2;
  if (!object_is_dynamic(t)) return;
  auto* d = static_cast<DynamicObject*>(t);
  const int systems = class_condition_systems(object_class_type(d));
  // Pairs each integrity with its bit in the class's system mask, in display order. A system the
  // class lacks prints dashes of the same width, so the columns stay put: mask 13 with all values
  // 100 gives "100 100 --- 100".
  const struct {
    int bit, value;
  } integrities[4] = {{8, d->integrity_532}, {4, d->integrity_drive}, {2, d->integrity_530}, {1, d->integrity_531}};
  char s[32] = {};
  int at = 0;
  for (int k = 0; k < 4; ++k) {
    const char* gap = k < 3 ? " " : "";
    if (systems & integrities[k].bit) at += std::snprintf(s + at, sizeof s - at, "%03d%s", integrities[k].value, gap);
    else at += std::snprintf(s + at, sizeof s - at, "---%s", gap);
  }
  ttext(s, cx, y0 + 14, kTargetAlignAbove, 0, d->hull < 10 ? 4 : colour);
  // A zero maximum means no bar and would also divide by zero. Clamping keeps the bar inside the
  // page: with a page 110 high, a shield of 50 out of 200 gives 100 * 50 / 200 = 25 pixels.
  if (d->shield_max) {
    const int shield = std::clamp<int>(d->shield, 0, d->shield_max);
    gl_ramp_line(x0 + 6, y1 - 8, (y1 - y0 - 10) * shield / d->shield_max, 64);
  }
  if (d->armour_max) {
    const int armour = std::clamp<int>(d->armour, 0, d->armour_max);
    gl_ramp_line(x1 - 8, y1 - 8, (y1 - y0 - 10) * armour / d->armour_max, 24);
  }
  if (d->object_flags & kObjectEmd) ttext("EMD", x1 - 12, y1 - 8, kTargetAlignRightAbove, 2, 15);
}

void missile_readouts(DynamicObject* missile, SpaceObject* next, int colour, int cx, int y0) {
  char s[kDistanceText + 32];
  // Whole seconds, rounded down: 5999 ms shows as 5.
  std::snprintf(s, sizeof s, "%s: %2d", translate("HUD_MC_BURN"), missile->life_ms / 1000);
  ttext(s, cx, y0 + 14, kTargetAlignBelow, 0, colour);
  const Vec3& v = missile->velocity;
  std::snprintf(s, sizeof s, "%s: %05u", translate("HUD_MC_SPEED"), vec_length(v.x, v.y, v.z));
  ttext(s, cx, y0 + 26, kTargetAlignBelow, 0, colour);
  const Vec3 d = vec_sub(object_world_position(next), missile->position);
  const uint32_t range = vec_length(d.x, d.y, d.z);
  // The unsigned length can exceed the signed range, so it is capped before the cast; otherwise a
  // huge range would turn negative.
  format_distance(s, translate("HUD_MC_RANGE"), static_cast<int32_t>(std::min<uint32_t>(range, 0x7fffffff)));
  ttext(s, cx, y0 + 38, kTargetAlignBelow, 0, colour);
}

// The capture sight while the craft tows t: where t sits against the tow point, and the fixed
// brackets it must be brought into.
void capture_sight(CraftRecord* c, DynamicObject* t, int x0, int x1, int y0, int y1) {
  const int w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const Vec3 p = object_tow_position(c);
  Vec3 e = vec_sub(t->position, p);
  // The distance has to be taken before e is normalised, which discards the length.
  const int32_t distance = static_cast<int32_t>(std::min<uint32_t>(vec_length(e.x, e.y, e.z), 0x7fffffff));
  e = vec_normalize(e);
  const Vec3 right = matrix_column(c->placement, 1), up = matrix_column(c->placement, 2);
  // The dot products of the unit direction with the craft's right and up axes give offsets as
  // fractions of the page's width and height. With w = 100, a dot of 0.25 moves the sight 25
  // pixels right, level with the bracket corner at w / 4. Screen y grows downwards, hence the
  // subtraction below.
  const int sx = cx + fixed_mul30(w, vec_dot_fixed(e.x, e.y, e.z, right.x, right.y, right.z));
  const int sy = cy - fixed_mul30(h, vec_dot_fixed(e.x, e.y, e.z, up.x, up.y, up.z));
  int a = h / 6, b = w / 4;
  if (t->towed_by == c) {
    ttext(translate("HUD_CAPTURE"), cx, y1 - 13, kTargetAlignAbove, 0, 11);
  } else if (g_slow_blink == 0) {
    char s[kDistanceText];
    format_distance(s, translate("HUD_CAPTURE_RNG"), distance);
    ttext(s, cx, y1 - 1, kTargetAlignAbove, 0, 11);
    // The sight starts at the size of the brackets and grows one pixel per 8000 units of distance,
    // up to half of b. With w = 120, b is 30: distance 40000 gives k = 5, and from 120000 on k
    // stays at 15. Closing in thus shrinks it onto the brackets.
    const int k = std::min(distance / 4000, b) / 2;
    a += k, b += k;
    // A plain box means the object can be taken in tow. A cross means another craft tows it, it is
    // in the fixed orbit manoeuvre, or its tow chain loops; a tow by this craft was handled above.
    if (!t->towed_by && t->maneuver != kManeuverFixedOrbit && !tow_chain_is_cyclic(t)) {
      gl_rect(sx - b, sy - a, sx + b, sy + a, 11, 1);
    } else {
      gl_line(sx - b, sy - a, sx + b, sy + a, 79, 1);
      gl_line(sx - b, sy + a, sx + b, sy - a, 79, 1);
    }
  }
  const int bx = w / 4, by = h / 6;
  for (int sxs = -1; sxs <= 1; sxs += 2)
    for (int sys = -1; sys <= 1; sys += 2) {
      // One bracket corner per sign pair, with two-pixel arms pointing towards the centre.
      const int x = cx + sxs * bx, y = cy + sys * by;
      gl_line(x, y, x - sxs * 2, y, 3, 1);
      gl_line(x, y, x, y - sys * 2, 3, 1);
    }
}

}  // namespace

int launch_list_size() {
  int n = 0;
  while (n < kLaunchEntries && g_launch_items[n] != kLaunchListEnd) ++n;
  return n;
}

int launch_slot_in_use(int slot) {
  const CraftRecord* c = g_current_craft;
  if (!c || !c->kind_capital_ship || !c->mounts) return 0;
  // Mount 0 is left out on purpose: the slot it holds stays in the launch list, where
  // cycle_launch_item looks for the loaded item. The empty test keeps unloaded mounts from
  // matching a slot number equal to kMountEmpty.
  for (int m = kBayMountFirst; m < kCapitalShipMounts; ++m)
    if (c->mounts[m].slot != kMountEmpty && c->mounts[m].slot == slot) return 1;
  return 0;
}

// Elements past the returned count are left unset. The array holds eight, so kCapitalShipMounts
// must not exceed 9.
int launch_bay_mounts(int (&mounts)[8]) {
  const CraftRecord* c = g_current_craft;
  int n = 0;
  if (!c || !c->kind_capital_ship || !c->mounts) return 0;
  for (int m = kBayMountFirst; m < kCapitalShipMounts; ++m)
    if (c->mounts[m].slot != kMountEmpty) mounts[n++] = m;
  return n;
}

void launch_list_build(int locked_only) {
  // Emptied before the craft check, so users see an empty list when there is no current craft.
  g_launch_items[0] = kLaunchListEnd;
  g_launch_counts[0] = 0;
  const CraftRecord* c = g_current_craft;
  if (!c) return;
  int entries = 0;
  for (int i = 0; i < launcher_slots(c); ++i) {
    const int a = craft_slot_item(c, i);
    // An item equal to the end marker stands for an empty slot; storing it would cut the list
    // short.
    if (a == kLaunchListEnd || launch_slot_in_use(i)) continue;
    // The capital ship's slots whose weapons suit every target go out through the bays.
    if (c->kind_capital_ship && capital_slot_selectable(i)) continue;
    if (locked_only && a != kItemLockedTorpedo && a != kItemLockedMissile) continue;
    int e = 0;
    while (e < entries && g_launch_items[e] != a) ++e;
    // Slots with the same item share an entry that keeps the lowest slot. Slots 0-2 holding items
    // 273, 277 and 273 give counts 2 and 1 with first slots 0 and 1.
    if (e < entries) {
      ++g_launch_counts[e];
      continue;
    }
    // A full list skips new items but goes on scanning, so later slots still add to the counts of
    // items already listed.
    if (entries >= kLaunchEntries) continue;
    g_launch_items[entries] = a;
    g_launch_counts[entries] = 1;
    g_launch_first_slot[entries] = i;
    ++entries;
    g_launch_items[entries] = kLaunchListEnd;
    g_launch_counts[entries] = 0;
  }
}

int launch_list_lock_filter() {
  const CraftRecord* c = g_current_craft;
  if (!c || !c->kind_capital_ship || !c->hud_target || !c->mounts) return 0;
  for (int m = kBayMountFirst; m < kCapitalShipMounts; ++m)
    if (c->mounts[m].locked_target && c->mounts[m].slot == kMountEmpty) return 1;
  return 0;
}

void cycle_launch_item() {
  CraftRecord* c = g_current_craft;
  if (!c || !c->mounts) return;
  if (c->kind_atv && g_player_ship && c->craft_slot >= kAtvFirst && c->craft_slot <= kAtvLast) {
    AtvRecord& atv = g_player_ship->atvs[c->craft_slot - kAtvFirst];
    // Tested once before loading, so a vehicle with any weapon left is not topped up. Each round
    // put in a slot is taken out of the cargo: with two rounds aboard, the first two hardpoints
    // are filled.
    const bool empty = std::all_of(std::begin(atv.weapon_slots), std::end(atv.weapon_slots),
                                   [](uint16_t item) { return item == kNoItem; });
    for (int k = 0; empty && k < kHardpoints && atv.cargo[kItemVehicleRound] > 0; ++k) {
      atv.weapon_slots[k] = kItemVehicleRound;
      --atv.cargo[kItemVehicleRound];
    }
  }
  launch_list_build(0);
  const int entries = launch_list_size();
  WeaponMount& mount = c->mounts[0];
  if (mount.slot != kMountEmpty) {
    const int loaded = craft_mount_item(c, 0);
    // Steps to the entry after the loaded item and wraps from the last to the first; a single
    // entry selects itself again. A loaded item that is no longer listed falls through to the
    // first entry below.
    for (int e = 0; e < entries; ++e)
      if (g_launch_items[e] == loaded) {
        mount.slot = static_cast<uint8_t>(g_launch_first_slot[e + 1 < entries ? e + 1 : 0]);
        return;
      }
  }
  if (entries == 0) {
    weapon_mount_reset(&mount);
    return;
  }
  mount.slot = static_cast<uint8_t>(g_launch_first_slot[0]);
  c->armed = 1;
}

void select_launch_item(int item) {
  CraftRecord* c = g_current_craft;
  if (!c || !c->mounts) return;
  // Takes the lowest free slot with the item. If there is none, cycling moves mount 0 on to
  // another item, or resets it when the list is empty.
  for (int i = 0; i < launcher_slots(c); ++i)
    if (craft_slot_item(c, i) == item && !launch_slot_in_use(i)) {
      c->mounts[0].slot = static_cast<uint8_t>(i);
      return;
    }
  cycle_launch_item();
}

int launch_slot_by_number(int n) {
  // Uses the same filter and order as the launch page, so n, counted from 0, picks the row on
  // screen. With 3 entries and bays loaded at mounts 2 and 5, n = 3 gives mount 2's slot, n = 4
  // mount 5's and n = 5 gives -1.
  launch_list_build(launch_list_lock_filter());
  const int entries = launch_list_size();
  if (n >= 0 && n < entries) return g_launch_first_slot[n];
  int mounts[8];
  const int bays = launch_bay_mounts(mounts);
  const int k = n - entries;
  if (k >= 0 && k < bays) return g_current_craft->mounts[mounts[k]].slot;
  return -1;
}

void left_mfd_launch_page(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  launch_list_build(launch_list_lock_filter());
  c->launch_entries = 0;
  const int x = x0 + 1;
  int y = y0 + 1;
  // Craft other than the capital ship drop the first four characters of an item name; a name no
  // longer than that shows as blank.
  const int skip = c->kind_capital_ship ? 0 : 4;
  int row = 0;
  auto key = [&]() {
    char s[8];
    // Labels follow the digit keys: row 0 is "1:", row 9 is "0:", and row 10 would start again at
    // "1:".
    std::snprintf(s, sizeof s, "%c:", '0' + (row + 1) % 10);
    ttext(s, x + 14, y, kTargetAlignRight, 0, 15);
  };
  auto shown_name = [&](int item) {
    const char* name = item_name(item);
    if (!name) return "";
    return std::strlen(name) > static_cast<size_t>(skip) ? name + skip : "";
  };
  for (int e = 0; e < launch_list_size(); ++e, ++row, y += 12) {
    key();
    char s[16];
    std::snprintf(s, sizeof s, "%d", g_launch_counts[e]);
    ttext(s, x + 14, y, 0, 0, 2);
    const int item = g_launch_items[e];
    ttext(shown_name(item), x + 32, y, 0, 0, weapon_suits_target(item_class_index(item), c->hud_target) ? 10 : 4);
    ++c->launch_entries;
  }
  int mounts[8];
  const int bays = launch_bay_mounts(mounts);
  for (int k = 0; k < bays; ++k, ++row, y += 12) {
    const WeaponMount& mount = c->mounts[mounts[k]];
    key();
    // With mount_names set the row names the item in the bay, otherwise the target it is locked
    // on, blank without one.
    const char* name = c->mount_names ? shown_name(craft_slot_item(c, mount.slot))
                                      : (mount.locked_target ? object_name(mount.locked_target) : "");
    ttext(name, x + 32, y, 0, 0, mount.lock_state ? 4 : 95);
    ++c->launch_entries;
  }
  if (row == 0) {
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    ttext(translate("HUD_SLOTS_EMPTY1"), cx, cy - 1, kTargetAlignAbove, 1, 4);
    ttext(translate("HUD_SLOTS_EMPTY2"), cx, cy + 1, kTargetAlignBelow, 1, 4);
  }
  // Only ten digit keys exist, so rows beyond the tenth are drawn but not counted.
  if (c->launch_entries > 10) c->launch_entries = 10;
}

void left_mfd_target_page(int x0, int x1, int y0, int y1, int cargo) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, colour = hud_colour();
  SpaceObject* t = c->hud_target;
  // Tests the HUD target, before a missile in flight replaces t with the object it is heading for;
  // the manifest therefore checks t again further down.
  if (!t || !object_is_dynamic(t)) cargo = 0;
  DynamicObject* missile = g_player_missile;
  if (missile) t = object_next_nav_object(missile);
  if (hud_region() != c->region && g_blink) gl_fill_rect(x0 + 1, y1 - 3, x0 + 3, y1 - 1, 15, 1);
  if (!t || !t->model) return no_target(cx, cy);
  // Only the HUD target waits for its scan. A different object ahead of the missile is shown at
  // once.
  if (t == c->hud_target) {
    const int percent = object_scan_percent(t);
    if (percent < kTargetScanShown) {
      if (g_slow_blink == 0) ttext(translate("HUD_SCANNING"), cx, cy, kTargetAlignAbove, 0, 4);
      const int w = (x1 - x0 - 8) * percent / 100;
      gl_fill_rect(x0 + 4, cy + 2, x0 + 4 + w, cy + 12, 105, 1);
      gl_rect(x0 + 4, cy + 2, x1 - 4, cy + 12, 111, 1);
      char s[16];
      std::snprintf(s, sizeof s, "%d%%", percent);
      ttext(s, cx, cy + 4, kTargetAlignBelow, 0, 15);
      return;
    }
  }
  const Vec3 viewer = g_view_state == kViewTacticalMap ? g_tacops_centre : c->position;
  const Vec3 at = object_world_position(t);
  const Vec3 d = vec_sub(at, viewer);
  // With the viewer exactly at the object there is no direction to look in, so this must come
  // before the normalisation.
  if (d.x == 0 && d.y == 0 && d.z == 0) return no_target(cx, cy);
  Matrix34 view;
  if (missile) {
    view = eye_transform(missile->position, matrix_column(missile->placement, 1), matrix_column(missile->placement, 2),
                         matrix_column(missile->placement, 0));
  } else {
    const Vec3 n = vec_normalize(d);
    // The cross product with world z is (-n.y, n.x, 0), so u.x is 0 whenever n.y is 0, including a
    // view straight along z, where the whole product vanishes. World y is then perpendicular to n,
    // so the second pair of axes is well defined.
    Vec3 u = vec_normalize(vec_cross(Vec3{0, 0, kFixedOne30}, n));
    Vec3 v = vec_normalize(vec_cross(n, u));
    if (u.x == 0) {
      v = vec_normalize(vec_cross(Vec3{0, kFixedOne30, 0}, n));
      u = vec_normalize(vec_cross(v, n));
    }
    // The eye sits one radius in front of the object's centre whatever the real distance, so a far
    // target fills the page as much as a near one.
    view = eye_transform(vec_sub(at, vec_scale_fixed(n, t->radius)), u, v, n);
  }
  target_picture(t, view, x0, x1, y0, y1);
  // The panel goes over the picture but under the text that follows, which keeps its colours.
  if (c->dim_picture || missile) grey_panel(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
  DynamicObject* td = object_is_dynamic(t) ? static_cast<DynamicObject*>(t) : nullptr;
  if (cargo && td) return cargo_manifest(c, td, x0, y0, y1);
  const bool own_missile = missile && missile->owner == c;
  if (!own_missile) target_readouts(t, colour, x0, x1, y0, y1);
  else missile_readouts(missile, t, colour, cx, y0);
  ttext(object_name(t), cx, y0 + 7, kTargetAlignAbove, 0, radar_colour_of(t, colour));
  // Left out while towing, because the capture range uses the same bottom line.
  if (!c->tow && td && td->target && td->target != t) {
    char s[96];
    std::snprintf(s, sizeof s, "(%s)", object_name(td->target));
    ttext(s, cx, y1 - 1, kTargetAlignAbove, 0, colour);
  }
  // The noise covers the picture and readouts drawn so far; the capture sight comes after it and
  // stays on top.
  if (c->object_flags & kObjectEmd) gl_static_noise(x0, y0, x1, y1);
  if (td && c->tow == t) capture_sight(c, td, x0, x1, y0, y1);
}
