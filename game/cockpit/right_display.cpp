// The right multi-function display: a top-down radar of navigation objects (or the ground
// radar and surface map over a planet), the capital ship's jump route or a small craft's
// waypoint list, the probe program and the location page.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/circles.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "render/meshdraw.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/datetext.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/routes.h"

// Draws the right display: draw_right_display sets the clip window and background, lets the
// commlink face, a switched-off display, a power failure or the self-destruct texts take over, and
// otherwise draws the page that right_display_page picks. The radar pages plot the shared contact
// list, which draw_radar_page brings up to date first. The capital ship's route page falls back to
// the waypoint list when it has no route. The route and probe pages both use nav_row as their
// cursor and correct it while drawing, so drawing changes the craft's state.
int g_waypoint_eta_s = 0;
// Goes up each time draw_jump_route finds its cache out of date, even if the destination index is
// out of range and no search is made.
int g_jump_route_searches = 0;

namespace {

constexpr int kRightFont = 1;
constexpr int kRightSmallFont = 0;
constexpr int kRightNavigationBit = 0x2;
// From this radar_range on the surface map replaces the ground contacts.
constexpr int kRightSurfaceZoom = 25;
constexpr int kRightColourWarning = 4;
constexpr int kRightColourList = 10;
constexpr int kRightColourEmpty = 96;
constexpr int kRightColourTitle = 15;
constexpr int kRightColourPlace = 7;
constexpr int32_t kRightFarRange = 1000000;
constexpr int kRightEtaLimit = 7200;
constexpr int kRightReadoutRows = 8;

void rtext(const char* s, int x, int y, int flags, int font, int colour) { drawfont_text(s, x, y, flags, font, colour); }

int64_t right_distance(const Vec3& a, const Vec3& b) {
  // Subtracts in 64 bits, as two 32-bit coordinates can lie further apart than 32 bits can hold.
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y, dz = int64_t{a.z} - b.z;
  return fixed_sqrt64(static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) + static_cast<uint64_t>(dz * dz));
}
// Limits only the upper end, which is enough for distances since they are not negative.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(v > 0x7fffffff ? 0x7fffffff : v); }

bool strictly_inside(int x, int y, int x0, int x1, int y0, int y1) { return x > x0 && x < x1 && y > y0 && y < y1; }

// Gives null for an index outside the table; the pages then print empty names.
RegionRecord* region_by_index(int index) { return index >= 0 && index < g_region_count ? &g_regions[index] : nullptr; }

const char* region_text(const char* s) { return s ? s : ""; }

// The readouts and designator of a navigation target on the radar page.
void navigation_target_readouts(CraftRecord* c, SpaceObject* target, int colour, const Vec3& view_space, int x0,
                                int x1, int y1) {
  const Vec3 at = object_world_position(target);
  const int64_t d = right_distance(at, c->position);
  char s[kDistanceText];
  format_distance(s, "", clamp32(d));
  // The colour changes at 1000000 units, about 32 km at 31 units to the metre.
  rtext(s, x0 + 1, y1 + 3, kDrawFontCentreY, kRightSmallFont, d < kRightFarRange ? 79 : 95);
  const Vec3 u = vec_normalize(vec_sub(at, c->position));
  // Only the sign is used: a negative product means the craft is moving away from the target,
  // which turns the speed to colour 79.
  const int64_t along = int64_t{u.x} * c->velocity.x + int64_t{u.y} * c->velocity.y + int64_t{u.z} * c->velocity.z;
  std::snprintf(s, sizeof s, "%ld", static_cast<long>(vec_length(c->velocity.x, c->velocity.y, c->velocity.z) / 1000));
  rtext(s, x1 - 1, y1 + 3, kDrawFontRight | kDrawFontCentreY, kRightSmallFont, along < 0 ? 79 : 95);
  // The steering object gets no box here.
  if (target != object_next_nav_object(c)) {
    ClipWindow saved;
    clip_save(&saved);
    draw_target_box(target, c->position, view_space, colour, kBoxOpenSquare, 0, 1);
    clip_restore(&saved);
  }
}

void zoom_scale(const CraftRecord* c, int x0, int cy) {
  const int colour = c->active_display == 1 ? 15 : 64;
  // Seventeen ticks, 4 pixels apart, from 32 below the centre to 32 above it.
  for (int e = -16; e <= 16; e += 2) plot_pixel(x0 + 1, cy - 2 * e, colour, 1);
  // A range of 18 puts the marker at the centre, 10 at the top tick and 26 at the bottom one. It
  // uses the unclamped range, so plotting is bounded by the clip window.
  plot_pixel(x0 + 1, cy + 4 * c->radar_range - 72, 95, 1);
}

}  // namespace

// With bounded set the clip window applies; otherwise only the screen edges do, which still keeps
// the write inside the frame buffer.
void plot_pixel(int x, int y, int colour, int bounded) {
  if (!g_frame_buffer) return;
  if (bounded) {
    plot_clipped(x, y, colour);
  } else if (x >= 0 && y >= 0 && x < g_screen_width && y < g_screen_height) {
    g_screen_rows[y][x] = static_cast<uint8_t>(colour);
  }
}

void heading_needle(int cx, int cy, int edge_x, int colour) {
  const CraftRecord* c = g_current_craft;
  if (!c) return;
  // Callers pass the left edge, so l is negative: a cx of 100 and an edge of 60 give -42. A
  // positive hc then points the needle up, and a positive hs to the right.
  const int32_t l = edge_x - cx - 2;
  const int32_t hc = c->view_ints[4], hs = c->view_ints[5];
  gl_line(cx, cy, cx - fixed_mul30(l, hs), cy + fixed_mul30(l, hc), colour, 1);
}

void draw_space_grid(int x0, int x1, int y0, int y1, int colour) {
  (void)y0, (void)y1;
  CraftRecord* c = g_current_craft;
  if (!c || !c->hud_target) return;
  const Vec3 to = vec_sub(object_world_position(c->hud_target), c->position);
  // A craft exactly at the target gives no direction to align the grid with.
  if (to.x == 0 && to.y == 0 && to.z == 0) return;
  Matrix34 m;
  matrix_from_direction(&m, to);
  const Vec3 forward = matrix_column(m, 0), side = matrix_column(m, 1);
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, w = cx - x0;
  constexpr int32_t kOne = 0x10000;
  constexpr int64_t kEye = 3 * int64_t{kOne};  // the eye stands three half-widths above the page
  // A point (a along the target's direction, b aside) of the square in 16.16 half-widths.
  auto place = [&](int32_t a, int32_t b, int* px, int* py) {
    const Vec3 p{fixed_mul30(a, forward.x) + fixed_mul30(b, side.x), fixed_mul30(a, forward.y) + fixed_mul30(b, side.y),
                 fixed_mul30(a, forward.z) + fixed_mul30(b, side.z)};
    const Vec3 k = vec_unrotate(p, c->placement);  // forward, right, up
    // Points nearer the eye have a smaller depth and spread further out. In the plane of the page
    // the depth is 3, so a point one half-width aside lands exactly w from the centre.
    int64_t depth = kEye - k.z;
    // Keeps the divisor positive, so no point can divide by zero or flip to the other side.
    if (depth < kOne / 4) depth = kOne / 4;
    *px = cx + static_cast<int>(3 * int64_t{w} * k.y / depth);
    *py = cy - static_cast<int>(3 * int64_t{w} * k.x / depth);
  };
  auto line = [&](int32_t a0, int32_t b0, int32_t a1, int32_t b1) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    place(a0, b0, &ax, &ay);
    place(a1, b1, &bx, &by);
    gl_draw_line(ax, ay, bx, by, colour, 1);
  };
  constexpr int32_t kStep = kOne / 5;  // a tenth of the full width
  for (int i = -5; i <= 5; ++i) {
    line(i * kStep, -kOne, i * kStep, kOne);
    line(-kOne, i * kStep, kOne, i * kStep);
  }
  // Six lines fan out towards the target. They start at -0.5, -0.3, -0.1, 0.1, 0.3 and 0.5
  // half-widths aside and end at twice that, so the outer two reach the corners.
  for (int i = 0; i < 6; ++i) {
    const int32_t b = (2 * i - 5) * kStep / 2;
    line(0, b, kOne, 2 * b);
  }
}

void draw_radar_page(int x0, int x1, int y0, int y1, const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  RegionRecord* region = hud_region();
  radar_build_contacts(region);
  int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The range is used as a shift count, and shifting a 32-bit value by less than 0 or more than 31
  // is undefined.
  const int zoom = c->radar_range < 0 ? 0 : c->radar_range > 31 ? 31 : c->radar_range;
  if (region && region->surface_kind) {
    if (zoom >= kRightSurfaceZoom) {
      draw_surface_radar_map(x0, y0, x1, y1);
      // Drawn after the map, which would otherwise cover it; below, the needle goes first so that
      // contacts lie on top.
      heading_needle(cx, cy, x0, 95);
    } else {
      heading_needle(cx, cy, x0, 95);
      draw_ground_contacts(x0, x1, y0, y1, view);
    }
    return;
  }
  // The readouts of a navigation target sit below the plot, on the display's last row.
  y1 -= kRightReadoutRows;
  // The centre is taken again because the plot has just become shorter.
  cy = (y0 + y1) / 2;
  draw_space_grid(x0, x1, y0, y1, 106);
  SpaceObject* const target = c->hud_target;
  SpaceObject* const steering = object_next_nav_object(c);
  // A colour of -1 means the object was not found inside the plot, so its mark is left out after
  // the loop.
  int steer_x = 0, steer_y = 0, steer_colour = -1, target_x = 0, target_y = 0, target_colour = -1;
  for (int n = 0; n < g_radar_count; ++n) {
    const RadarContact& k = g_radar_contacts[n];
    SpaceObject* o = k.object;
    const bool navigation = (object_type_flags(o) & kRightNavigationBit) != 0;
    if (!navigation && o != target) continue;
    const Vec3 offset = vec_sub(k.position, c->position);
    const Vec3 turned = vec_rotate(offset, view);
    // Each zoom step halves the picture: an offset of 320000 at zoom 13 is 39 pixels. The turned x
    // runs right and z runs up.
    const int px = cx + (turned.x >> zoom), py = cy - (turned.z >> zoom);
    // Comes before the bounds test, so the target's distance and speed stay visible when it lies
    // outside the plot.
    if (o == target && o != c && navigation)
      navigation_target_readouts(c, o, k.colour, view_point(view, k.position), x0, x1, y1);
    if (!strictly_inside(px, py, x0, x1, y0, y1)) continue;
    const Vec3 u = vec_normalize(turned);
    // The row of the shade table follows the height of the contact: level gives 40, a u.y of
    // 0x10000000 gives 56, and the result is held to 0 to 63.
    int w = (u.y >> 24) + 40;
    w = w < 0 ? 0 : w > 63 ? 63 : w;
    // Unscanned contacts, colour 9, use column 135 instead of their own.
    const int colour = g_shade_table_b[w][k.colour == 9 ? 135 : (k.colour & 0xff)];
    disc_fill(px, py, 2, colour);
    // The stub points away from the centre, along the direction from the craft; a u.x of
    // 0x20000000 makes it 8 pixels wide.
    gl_line(px, py, px + (u.x >> 26), py - (u.z >> 26), colour, 1);
    if (o == steering) steer_x = px, steer_y = py, steer_colour = colour;
    if (o == target) target_x = px, target_y = py, target_colour = colour;
  }
  // The marks wait until the loop is done, so contacts drawn later cannot cover them.
  if (g_blink == 1) {
    if (steer_colour >= 0) circle_draw(steer_x, steer_y, 6, steer_colour);
    if (target_colour >= 0) disc_fill(target_x, target_y, 4, target_colour);
  }
  zoom_scale(c, x0, cy);
}

// Plots the list as it stands, so the caller must have built it, as draw_radar_page does.
void draw_ground_contacts(int x0, int x1, int y0, int y1, const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  // The caller passes the full height here, since it shortens its own plot only after the surface
  // branch has returned.
  y1 -= kRightReadoutRows;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const int zoom = c->radar_range < 0 ? 0 : c->radar_range > 31 ? 31 : c->radar_range;
  SpaceObject* const target = c->hud_target;
  SpaceObject* const steering = object_next_nav_object(c);
  for (int n = 0; n < g_radar_count; ++n) {
    const RadarContact& k = g_radar_contacts[n];
    SpaceObject* o = k.object;
    const bool navigation = (object_type_flags(o) & kRightNavigationBit) != 0;
    if (!navigation && o != target) continue;
    const Vec3 offset = vec_sub(k.position, c->position);
    // Uses the region's axes directly, y to the right and x up, so the plot does not turn with the
    // craft. The view matrix serves only the target's box.
    const int px = cx + (offset.y >> zoom), py = cy - (offset.x >> zoom);
    if (o == target && o != c && navigation)
      navigation_target_readouts(c, o, k.colour, view_point(view, k.position), x0, x1, y1);
    if (!strictly_inside(px, py, x0, x1, y0, y1)) continue;
    disc_fill(px, py, 2, k.colour);
    if (g_blink != 1) continue;
    // The two frames differ in size, so both can be seen when the steering object is also the
    // target.
    if (o == steering) gl_rect(px - 2, py - 2, px + 2, py + 2, k.colour, 1);
    if (o == target) gl_rect(px - 1, py - 1, px + 1, py + 1, k.colour, 1);
  }
  zoom_scale(c, x0, cy);
}

void draw_waypoint_list(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  // Cleared before any early return, so 0 reliably means there is no arrival time.
  g_waypoint_eta_s = 0;
  if (!c) return;
  WaypointPlan* plan = object_waypoint_plan(c);
  if (!plan) {
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    rtext(translate("HUD_NO_WAY1"), cx, cy, kDrawFontCentreX | kDrawFontBottom, kRightFont, kRightColourWarning);
    rtext(translate("HUD_NO_WAY2"), cx, cy, kDrawFontCentreX, kRightFont, kRightColourWarning);
    return;
  }
  char s[kDistanceText + kNameLength];
  int row = y0 + 2;
  for (int n = 0; n < kWaypoints; ++n, row += 10) {
    const bool empty = plan->action[n] == kWaypointTaskEmpty;
    std::snprintf(s, sizeof s, "%d: %s", n + 1, waypoint_action_name(plan->action[n]));
    rtext(s, x0 + 2, row, 0, kRightFont, empty ? kRightColourEmpty : kRightColourList);
    if (n == plan->progress) gl_rect(x0, row - 2, x1, row + 8, kRightColourList, 1);
    if (empty) continue;
    const RegionRecord* where = waypoint_region(plan, n);
    // A distance makes sense only inside the craft's own region; for other regions the name is
    // shown instead.
    if (where && where == c->region) {
      const int64_t d = right_distance(waypoint_position(plan, c, n), c->position);
      format_distance(s, "R:", clamp32(d));
      if (n == plan->progress) {
        const int64_t v = vec_length(c->velocity.x, c->velocity.y, c->velocity.z);
        // Also keeps a craft at rest from causing a division by zero.
        if (v > 1000) {
          // With d at 310000 and v at 100000 this gives 96 seconds. Anything above 7200 is stored
          // as 0 and not shown.
          const int64_t eta = 31 * d / v;
          g_waypoint_eta_s = eta > kRightEtaLimit ? 0 : static_cast<int>(eta);
        }
      }
    } else if (where && where->surface_kind) {
      std::snprintf(s, sizeof s, "%s", region_text(where->locale_name));
    } else {
      // Also reached by a waypoint without a region, whose name is then empty.
      std::snprintf(s, sizeof s, "$(%s)$", name_without_z(where ? where->locale_name : nullptr));
    }
    rtext(s, x1 - 2, row, kDrawFontRight, kRightSmallFont, kRightColourList);
  }
  const int eta = g_waypoint_eta_s;
  // Hides the time when there is none, and makes it flash during the last 4 seconds.
  if (eta == 0 || (eta <= 4 && g_slow_blink == 1)) return;
  // 3725 seconds print as 1:02:05. The loop has left row just below the last waypoint.
  std::snprintf(s, sizeof s, "ETA: %d:%02d:%02d", eta / 3600, eta / 60 % 60, eta % 60);
  rtext(s, x1 - 2, row, kDrawFontRight, kRightFont, kRightColourList);
}

void draw_jump_route(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c || !c->region) return;
  const int to = c->route_destination, from = c->region->index;
  // A negative destination means none is set, and the page becomes the waypoint list.
  if (to >= 0) {
    JumpRouteCache& k = g_jump_route;
    // The cached route holds only for the same craft, start and destination; a change in any of
    // them triggers a new search.
    if (!k.route || k.craft != c || k.from_region != from || k.to_region != to) {
      waypoint_route_reset();
      RegionRecord* destination = region_by_index(to);
      ++g_jump_route_searches;
      if (Route* r = destination ? route_find(c->region, destination) : nullptr) {
        // The key is stored only with a found route, so a failed search is tried again at the next
        // draw.
        k.route = r;
        k.craft = c;
        k.from_region = from;
        k.to_region = to;
      }
    }
  }
  Route* route = to >= 0 ? g_jump_route.route : nullptr;
  // Hops are counted up to the first item_id of 0 or the end of the array, whichever comes first.
  int hops = 0;
  while (route && hops < kRouteHopsMax && route->hops[hops].item_id != 0) ++hops;
  // Without a route to show the page lists the waypoints, as without a destination.
  if (!route || hops == 0) {
    draw_waypoint_list(x0, x1, y0, y1);
    return;
  }
  // nav_row is stored unsigned, so stepping back from 0 gives 255, read here as -1. With 4 hops,
  // -1 becomes 3 and 4 becomes 0.
  int selected = static_cast<int8_t>(c->nav_row);
  if (selected > hops - 1) selected = 0;
  if (selected < 0) selected = hops - 1;
  c->nav_row = static_cast<uint8_t>(selected);
  // Ends equal to hops when the craft's region is not on the route, and every hop then counts as
  // prior.
  int current = 0;
  while (current < hops && route->hops[current].region != from) ++current;
  const int cx = (x0 + x1) / 2;
  int y = y0 + 8;
  char s[kNameLength * 2 + 16];
  auto line = [&](const char* t, int colour) {
    rtext(t, cx, y, kDrawFontCentreX, kRightFont, colour);
    y += 12;
  };
  auto place = [&](const RegionRecord* r) {
    line(region_text(r ? r->system_name : nullptr), kRightColourPlace);
    line(name_without_z(r ? r->locale_name : nullptr), kRightColourPlace);
    line("---/---", kRightColourPlace);
  };
  std::snprintf(s, sizeof s, "%s %d %s %d", translate("HUD_W_WAYPOINT"), selected + 1, translate("HUD_W_OF"), hops);
  line(s, kRightColourTitle);
  const char* when = selected == current  ? translate("HUD_W_NEXT")
                     : selected < current ? translate("HUD_W_PRIOR")
                                          : translate("HUD_W_UPCOMING");
  std::snprintf(s, sizeof s, "%s %s:", when, translate("HUD_W_JUMP"));
  line(s, kRightColourTitle);
  // A hop's region is where that jump starts; the route's destination is where the last hop leads.
  place(region_by_index(route->hops[selected].region));
  line(translate("HUD_W_DEST"), kRightColourTitle);
  place(region_by_index(route->hops[hops - 1].leads_to));
  (void)y1;
}

void draw_probe_program(int x0, int x1, int y0) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  // Wraps like the route page, and must do so before the value indexes the probes.
  int slot = static_cast<int8_t>(c->nav_row);
  if (slot > kProbeSlots - 1) slot = 0;
  if (slot < 0) slot = kProbeSlots - 1;
  c->nav_row = static_cast<uint8_t>(slot);
  const ProbeSlot& p = c->probes[slot];
  char label[kNameLength];
  probe_slot_label(slot, label);
  rtext(label, (x0 + x1) / 2, y0 + 1, kDrawFontCentreX, kRightSmallFont, kRightColourTitle);
  char s[kNameLength * 2 + 16], date[kNameLength];
  int y = y0 + 13;
  auto line = [&](const char* t) {
    rtext(t, x0 + 1, y, 0, kRightSmallFont, kRightColourTitle);
    y += 12;
  };
  std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_STATUS"), probe_state_text(&p));
  line(s);
  if (p.object && p.object->region)
    std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_REGION"), name_without_z(p.object->region->locale_name));
  else
    std::snprintf(s, sizeof s, "%s: ---", translate("HUD_P_REGION"));
  line(s);
  std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_PLANET2"), p.state == 3 ? translate("HUD_P_PLANET1") : "---");
  line(s);
  date[0] = '\0';
  const char* time_part = "---";
  const char* date_part = "---";
  if (p.object) {
    // Copied because the text is split in place, at its first blank, into date and time. Without a
    // blank the time stays empty, and without a probe object both show dashes.
    std::snprintf(date, sizeof date, "%s", date_time_text(static_cast<uint32_t>(p.launch_minute)));
    char* blank = std::strchr(date, ' ');
    date_part = date;
    time_part = "";
    if (blank) {
      *blank = '\0';
      time_part = blank + 1;
    }
  }
  std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_DATE"), date_part);
  line(s);
  std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_TIME"), time_part);
  line(s);
  const char* program = p.hold == 0 ? translate("HUD_P_NORMAL") : p.hold == 1 ? translate("HUD_P_SILENT") : "---";
  std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_PROGRAM"), program);
  line(s);
  SpaceObject* steer = p.object ? p.object->nav_object : nullptr;
  // A probe that steers for itself counts as having no target.
  std::snprintf(s, sizeof s, "%s: %s", translate("HUD_P_TARGET"), steer && steer != p.object ? object_name(steer) : "---");
  line(s);
  std::snprintf(s, sizeof s, "%s: %d/%d", translate("HUD_P_JUMPS"), static_cast<int>(p.jumps), probe_slot_range(&p));
  line(s);
}

void draw_location_page(int x0, int x1, int y0, int y1) {
  (void)x1;
  CraftRecord* c = g_current_craft;
  if (!c || !c->region) return;
  const RegionRecord* r = c->region;
  const bool surface = r->surface_kind != 0;
  // A surface region takes its quadrant and system names from its parent, or from itself if it has
  // none.
  const RegionRecord* space = surface && r->parent ? r->parent : r;
  // k is the number of rows drawn below, 6 in space and 9 on a surface, and centres the block:
  // from 0 to 100 with 6 rows it starts at 26. Adding a row means changing it.
  const int x = x0 + 50, k = surface ? 9 : 6;
  int y = (y0 + y1 - 8 * k) / 2;
  char clock[kNameLength * 2], s[kNameLength * 2];
  auto row = [&](const char* caption, const char* value) {
    if (caption) rtext(caption, x, y, kDrawFontRight, kRightSmallFont, kRightColourList);
    rtext(value, x, y, 0, kRightSmallFont, kRightColourList);
    y += 8;
  };
  row(translate("HUD_L_QUAD"), region_text(space->quadrant_name));
  row(translate("HUD_L_SECTOR"), region_text(space->system_name));
  row(nullptr, region_text(r->fourth_name));
  row(translate("HUD_L_REGION"), name_without_z(r->locale_name));
  clock_text(clock);
  // The first 10 characters of the clock text are the date and the time starts at index 11, after
  // a separator. The length test below avoids reading past a shorter text.
  std::snprintf(s, sizeof s, "%.10s", clock);
  row(translate("HUD_L_DATE"), s);
  row(translate("HUD_L_TIME"), std::strlen(clock) > 11 ? clock + 11 : "");
  if (!surface) return;
  local_time_text(r, s);
  row(nullptr, s);
  const int32_t north = surface_y_km(), east = surface_x_km();
  std::snprintf(s, sizeof s, "%08d km", std::abs(north));
  // The sign goes into the caption and the number is printed without it. Zero counts as north, and
  // as west in the next row.
  row(north < 1 ? translate("HUD_L_NORTH") : translate("HUD_L_SOUTH"), s);
  std::snprintf(s, sizeof s, "%08d km", std::abs(east));
  row(east < 1 ? translate("HUD_L_WEST") : translate("HUD_L_EAST"), s);
}

// Corrects nav_page as well as returning it: a value past the last page becomes the radar, and the
// probe page becomes the location page on craft other than the capital ship.
int right_display_page() {
  CraftRecord* c = g_current_craft;
  if (!c) return kRightPageRadar;
  if (c->nav_page > kRightPageLocation) c->nav_page = kRightPageRadar;
  if (!object_is_capital_ship(c) && c->nav_page == kRightPageProbes) c->nav_page = kRightPageLocation;
  return c->nav_page;
}

void draw_right_display(int x0, int x1, int y0, int y1, const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  ClipWindow saved;
  // Each return below has to restore this window, or later drawing would stay clipped to the
  // display.
  clip_save(&saved);
  clip_set(x0, y0, x1, y1);
  if (g_view_state == kViewBridge && !g_hud_hidden) {
    gl_shade_rect(x0, x1, y0, y1, c->active_display == 1 ? 5 : 1);
  } else {
    // Corners are given as y, x, with the right and bottom sides one pixel beyond the rectangle.
    const PolygonCorner corners[4] = {{y0, x0}, {y0, x1 + 1}, {y1 + 1, x1 + 1}, {y1 + 1, x0}};
    draw_polygon_2d(4, 0, corners);
  }
  // Leaves a border of 2 pixels around the page, while the clip window still covers the whole
  // display.
  x0 += 2, x1 -= 2, y0 += 2, y1 -= 2;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The face is tried first, so it appears even when the display is switched off.
  if (commlink_face_draw(x0, x1, y0, y1, 1) || c->nav_display_on == 0) {
    clip_restore(&saved);
    return;
  }
  // Asked only once the display is known to be on, so a switched-off one makes no power request.
  if (!craft_power_request(c, 6, 5)) {
    rtext(translate("MALFUNCTION"), cx, cy, kDrawFontCentreX | kDrawFontCentreY, kRightFont, kRightColourWarning);
    clip_restore(&saved);
    return;
  }
  if (draw_self_destruct_texts(cx, cy)) {
    clip_restore(&saved);
    return;
  }
  const bool capital = object_is_capital_ship(c);
  switch (right_display_page()) {
    case kRightPageRoute:
      if (capital) draw_jump_route(x0, x1, y0, y1);
      else draw_waypoint_list(x0, x1, y0, y1);
      break;
    case kRightPageProbes: draw_probe_program(x0, x1, y0); break;
    case kRightPageLocation: draw_location_page(x0, x1, y0, y1); break;
    default:
      draw_radar_page(x0, x1, y0, y1, view);
      break;
  }
  // Undoes the 2 pixel border and sets the full window again, whatever the page did to it.
  clip_set(x0 - 2, y0 - 2, x1 + 2, y1 + 2);
  // Drawn after the page so that the noise lies over it.
  if (c->jam_flags & kObjectJammed) gl_static_noise(x0, y0, x1, y1);
  gl_interference(x0, y0, x1, y1, &c->jolt[1][0], &c->jolt[1][1]);
  clip_restore(&saved);
}
