// One whole flight frame of the benchmark scene: its 200 objects as a region of space seen
// from the bridge of a capital ship in that region (draw_all: camera, stars and sky, region
// renderer, the bridge's art laid over the frame, its centre instruments and columns, the
// three screens and a message at the top, powered by a new career's ship, and the present
// through the whole-screen runs into the present hook), and the same from an interceptor's
// forward seat (its cockpit drawn and the frame presented through its picture's windows).
// Their reference is BM_MemsetFrame, a memset of one frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "cockpit_art.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "i32/input.h"
#include "menus/cockpit_click.h"
#include "reference.h"
#include "render/bitmap.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "starter_records.h"
#include "scene.h"
#include "ship/setupcfg.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

// The hash of the first three frames' pictures, from the bridge and from the interceptor.
constexpr uint32_t kSceneFramesHash = 782575520;
constexpr uint32_t kInterceptorFramesHash = 3190166336;

int no_present(const uint8_t*, int, int) { return 1; }
void no_dacs(int, int, const uint8_t*) {}

struct SceneRegion {
  RegionRecord region{};
  Mesh* group = nullptr;
  ClassRecord capital_class{};
  // The capital ship. The scene's camera space is the world's: the nose (column 0) along z,
  // the lateral axis along x and the up axis along y, so that draw_all's view transform is the
  // identity.
  CraftRecord ship;
};

SceneRegion& scene_region() {
  static SceneRegion* r = [] {
    BenchScene& s = bench_scene();
    auto* sr = new SceneRegion();
    sr->group = mesh_new();
    sr->group->distance_limit = 0x1FFFFFFF;
    sr->group->elements = &s.objects.front();
    sr->region.group = sr->group;
    sr->region.locale_name = "BENCHSPACE";
    return sr;
  }();
  return *r;
}

// The capital ship as a new run finds it (a frame moves its own state on): at the origin, its
// nose along the scene's depth.
void place_ship(SceneRegion& r, bool interceptor) {
  CraftRecord& ship = r.ship;
  ship = CraftRecord{};
  Matrix34& m = ship.placement;
  m = Matrix34{};
  m.m[2][0] = m.m[0][1] = m.m[1][2] = kFixedOne30;
  ship.flags = kObjectFlagBase | kObjectFlagDynamic;
  ship.state = kObjectAlive;
  ship.region = &r.region;
  ship.craft_slot = static_cast<int16_t>(interceptor ? kInterceptorFirst : kCraftCapitalShip);
  ship.kind_capital_ship = !interceptor;
  ship.kind_interceptor = interceptor;
  ship.hud_style_775 = 3;
  // The bridge complete: craft list, system column, centre instruments and the three screens.
  ship.hud_style_776 = 3;
  ship.radar_display_on = ship.nav_display_on = ship.left_display_on = 1;
  ship.class_record = ship.object_class = &r.capital_class;
}

// The bridge as a commander has it in flight: a new career's ship powers its screens and the
// message window, which shows fleet command's message at the top.
struct BridgeCareer {
  std::unique_ptr<PlayerShip> ship;
  int16_t screen = g_active_screen;

  explicit BridgeCareer(CraftRecord& capital) {
    ship = starter_career_ship();
    // The carried craft's crews as this ship has them, whatever another benchmark left.
    craft_crews_count();
    capital.drive_available = 1;
    g_active_screen = kScreenFlight;
    commlink_flush();
    commlink_post(0, "ALL HANDS: RAIDERS CLOSING ON THE FREIGHTER LANE", nullptr, 1 << 26, kColourMessage, kMessagePlain);
  }
  ~BridgeCareer() {
    commlink_flush();
    g_active_screen = screen;
    g_player_ship = nullptr;
    ship.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }
};

// The pointer at rest over the middle of the view, on no hot spot, no button held, and no panel
// lit or comms window flashed by an earlier hover: the frame highlights what lies under it.
void rest_pointer() {
  g_mouse_pos[0] = 320;
  g_mouse_pos[1] = 200;
  g_mouse_buttons = g_prev_buttons = 0;
  g_lamp_bits = 0;
  std::fill(std::begin(g_lamp_timers), std::end(g_lamp_timers), 0);
  g_comms_flash = 0;
}

void scene_frame(benchmark::State& state, bool interceptor) {
  SceneRegion& r = scene_region();
  place_ship(r, interceptor);
  rest_pointer();
  std::optional<BridgeCareer> career;
  if (!interceptor) career.emplace(r.ship);
  gl_open();
  gl_set_present_hook(no_present);
  palette_set_dacs_hook(no_dacs);
  bench_renderer_start(kFrameMsStart);
  // The sky of a new game: its stars, and the sun lighting the models.
  crt_srand(61);
  horizon_slots_clear();
  horizon_init();
  g_palette_region = &r.region;  // no palette file to load
  g_settings[19] = 3;  // space detail: Gouraud and textures, as a new player has it
  // The ship's class is the only one: its eye at the ship's centre.
  ClassRecord* const saved_classes = g_class_records;
  const int saved_class_count = g_class_record_count;
  g_class_records = &r.capital_class;
  g_class_record_count = 1;
  g_current_craft = &r.ship;
  const int view = interceptor ? kViewCockpit : kViewBridge;
  g_view_state = view;
  g_external_camera = 0;
  // The seat as the game shows it after its art change: its picture in the art slot, the
  // bridge's laid over every frame and the whole screen presented through the runs, the
  // interceptor's frame presented through its windows.
  g_cockpit_art_image = bench_cockpit_art(interceptor ? "intfwdn.pcx" : "DHBRIDGE.PCX");
  if (!g_cockpit_art_image) {
    state.SkipWithError("no cockpit art in data/cockpits");
    return;
  }
  g_cockpit_art = g_cockpit_type = view;
  gl_build_see_through_spans(interceptor ? g_cockpit_art_image : nullptr);
  const auto restore = [&] {
    bitmap_free(g_cockpit_art_image);
    g_cockpit_art_image = nullptr;
    g_cockpit_art = -1;
    g_cockpit_type = 0;
    gl_free_see_through_spans();
    g_current_craft = nullptr;
    g_view_state = 0;
    g_class_records = saved_classes;
    g_class_record_count = saved_class_count;
  };
  auto frame = [] { draw_all(); };
  const uint32_t expected = interceptor ? kInterceptorFramesHash : kSceneFramesHash;
  if (!bench_frames_match(state, bench_first_frames_hash(frame), expected)) {
    restore();
    return;
  }
  long items = 0;
  for (auto _ : state) {
    draw_all();
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  for (const SpaceObject& o : bench_scene().objects) items += (o.flags & kFaceVisible) != 0;
  state.counters["objects"] = static_cast<double>(items);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  restore();
  bench_renderer_start(kFrameMsStart);
  g_view_region = nullptr;
  gl_set_present_hook(nullptr);
  palette_set_dacs_hook(nullptr);
}
void BM_SceneFrame(benchmark::State& state) { scene_frame(state, false); }
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_SceneFrame, BM_MemsetFrame, 350);

void BM_SceneFrameInterceptor(benchmark::State& state) { scene_frame(state, true); }
BENCHMARK(BM_SceneFrameInterceptor)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_SceneFrameInterceptor, BM_MemsetFrame);

}  // namespace
