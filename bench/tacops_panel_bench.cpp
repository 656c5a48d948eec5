// The tactical map's side panel of one frame: the readout, the side bar laid out and labelled,
// the message window and the hover list picked from 250 contacts in the display list (the
// cursor over a ship that has a target), beside a memset of one frame. The picture is checked
// once: the hover list's box and the side bar's labels are on it.
#include <benchmark/benchmark.h>

#include <vector>

#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "menus/cockpit_click.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "menus/tacops_panel.h"
#include "reference.h"
#include "render/scene.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr int kCursorX = 300, kCursorY = 200;
constexpr int kHovered = 0;

// The box's light top edge left of the cursor and ink in the side bar's column.
bool panel_shown() {
  int bevel = 0, labels = 0;
  for (int y = 0; y < g_screen_height; ++y) {
    const uint8_t* row = g_screen_rows[y];
    for (int x = 0; x < g_screen_width; ++x) {
      if (x >= g_screen_width - 40 && y < g_screen_height - 16) labels += row[x] != 0;
      else if (row[x] == 48) ++bevel;
    }
  }
  return bevel > 100 && labels > 300;
}

void BM_TacopsSidePanel(benchmark::State& state) {
  gl_open();
  radar_contacts_alloc();
  RegionRecord region{};
  g_view_region = &region;
  g_view_state = kViewTacticalMap;
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  CraftRecord* craft = g_current_craft;
  g_current_craft = ship;
  const uint8_t panels = ship->hud_style_776, colours = ship->hud_style_775;
  ship->hud_style_776 = 1;
  ship->hud_style_775 = 3;
  std::vector<DynamicObject> ships(kRadarContacts);
  tacops_reset();
  g_tacops_cursor_x = kCursorX;
  g_tacops_cursor_y = kCursorY;
  g_radar_count = kRadarContacts;
  g_tacops_item_count = 0;
  for (int i = 0; i < kRadarContacts; ++i) {
    DynamicObject& o = ships[size_t(i)];
    const bool hovered = i == kHovered;
    o.placement.m[0][3] = (i % 25 - 12) * 4000000;
    o.placement.m[1][3] = (i / 25 - 5) * 4000000;
    o.radius = 1000;
    o.flags |= kObjectFlagDynamic;
    o.target = hovered ? &ships[1] : nullptr;
    g_radar_contacts[i] = RadarContact{&o, nullptr, static_cast<uint16_t>(40 + i % 50), object_world_position(&o)};
    const int x = hovered ? kCursorX : 20 + (i % 25) * 22, y = hovered ? kCursorY : 20 + (i / 25) * 40;
    tacops_add_item(x, y, i, 0, kTacopsItemContact, 0, 0, 0);
  }
  gl_clear(0);
  tacops_side_panel();
  if (!panel_shown()) state.SkipWithError("the side bar's labels or the hover list are not on the picture");
  for (auto _ : state) {
    tacops_side_panel();
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  ship->hud_style_776 = panels;
  ship->hud_style_775 = colours;
  g_current_craft = craft;
  tacops_reset();
  sidebar_reset();
  g_view_state = 0;
  g_view_region = nullptr;
  g_radar_count = -1;
  radar_contacts_free();
}
BENCHMARK(BM_TacopsSidePanel)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TacopsSidePanel, BM_MemsetFrame);

}  // namespace
