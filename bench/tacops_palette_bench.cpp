// A whole frame of the tactical map (tacops_draw) as a commander enters it from the ship's
// region, a new career's ship: the star field, the grid grown out, the side bar and readout,
// the message window and the present, with the command palette open, beside a memset of one
// frame; and the same with the palette closed. The first frames' pictures are checked by
// their hashes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "i32/input.h"
#include "menus/cockpit_click.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "reference.h"
#include "render/renderstate.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "scene.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "starter_records.h"
#include "ai/ai.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr int kFrameMs = 10;

int palette_no_present(const uint8_t*, int, int) { return 1; }
void palette_no_dacs(int, int, const uint8_t*) {}

// The pictures of the first frames, with the palette closed and open.
constexpr uint32_t kPaletteFramesHash[2] = {2235999648u, 2458098931u};

void map_frame(benchmark::State& state, bool palette) {
  // The captions and labels in the built data's language.
  FILE* language = std::fopen(VORK_BINARY_DIR "/data/ENGLISH.LNG", "rb");
  if (!language) {
    state.SkipWithError("no language file in the built data");
    return;
  }
  language_load_stream(language);
  std::fclose(language);
  gl_open();
  gl_set_present_hook(palette_no_present);
  palette_set_dacs_hook(palette_no_dacs);
  bench_renderer_start(kFrameMs);
  // The sky of a new game.
  crt_srand(61);
  horizon_slots_clear();
  horizon_init();
  commlink_flush();
  g_hold = 0;
  g_slow_blink = 0;
  g_lamp_bits = 0;
  std::vector<int32_t> sines(g_sine_table, g_sine_table + kSineTableEntries);
  for (int i = 0; i < kSineTableEntries; ++i) {
    const double v = std::llround(std::sin(i * (M_PI / 2) / 512) * 2147483648.0);
    g_sine_table[i] = v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
  }
  radar_contacts_alloc();
  std::unique_ptr<PlayerShip> career = starter_career_ship();
  craft_crews_count();  // the carried craft's crews as this ship has them
  waypoint_plans_reset();
  g_fleet_link = 0;
  // The capital ship as a new career has it, in the region, its side bar and readout shown.
  RegionRecord region{};
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  const CraftRecord saved_ship = *ship;
  *ship = CraftRecord{};
  ship->region = &region;
  ship->kind_capital_ship = 1;
  ship->hud_style_775 = ship->hud_style_776 = 3;
  g_current_craft = ship;
  tacops_reset();
  g_view_region = &region;
  g_palette_region = &region;  // no palette file to load
  g_view_object = nullptr;
  tacops_enter(1);
  g_tacops_elapsed_ms = 1000;  // the grid grown out
  // The map's art shown and the palette faded in, as after the map's first frame.
  const int saved_art = g_cockpit_art, saved_faded = g_palette_faded;
  g_cockpit_art = kViewTacticalMap;
  g_palette_faded = 0;
  g_mouse_pos[0] = 400, g_mouse_pos[1] = 300;
  g_mouse_buttons = 0;
  if (palette) tacops_palette_open();
  auto frame = [] { tacops_draw(kFrameMs); };
  if (bench_frames_match(state, bench_first_frames_hash(frame), kPaletteFramesHash[palette ? 1 : 0]))
    for (auto _ : state) {
      tacops_draw(kFrameMs);
      benchmark::DoNotOptimize(g_frame_buffer);
      benchmark::ClobberMemory();
    }
  tacops_reset();
  g_view_region = nullptr;
  g_palette_region = nullptr;
  *ship = saved_ship;
  g_cockpit_art = saved_art;
  g_palette_faded = saved_faded;
  waypoint_plans_reset();
  g_current_craft = nullptr;
  g_view_state = 0;
  g_radar_count = -1;
  radar_contacts_free();
  g_player_ship = nullptr;
  career.reset();
  PlayerShip::FreeDatabases();
  set_idx_record_source(nullptr);
  language_clear();
  gl_set_present_hook(nullptr);
  palette_set_dacs_hook(nullptr);
  std::copy(sines.begin(), sines.end(), g_sine_table);
}
void BM_TacopsPaletteOpenFrame(benchmark::State& state) { map_frame(state, true); }
BENCHMARK(BM_TacopsPaletteOpenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TacopsPaletteOpenFrame, BM_MemsetFrame, 8);
void BM_TacopsPaletteClosedFrame(benchmark::State& state) { map_frame(state, false); }
BENCHMARK(BM_TacopsPaletteClosedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TacopsPaletteClosedFrame, BM_MemsetFrame);

}  // namespace
