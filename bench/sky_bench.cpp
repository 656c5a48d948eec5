// The sky of a frame beside a memset of one frame: the star field of space at the highest
// density with its dust dots and the sun in view, and the horizon of a rolled camera filling
// the window with ground and sky.
#include <benchmark/benchmark.h>

#include <cstring>

#include "gfx/framebuffer.h"
#include "host/crt.h"
#include "reference.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "ship/setupcfg.h"
#include "tools/sintab_data.h"

namespace {

// The camera of the space sun's direction, turned a little so the sun sits off the centre.
Matrix34 toward_the_sun() {
  Matrix34 facing;
  matrix_identity(&facing);
  matrix_rotate_z(&facing, -15152 + 1200);
  matrix_rotate_y(&facing, 4187 - 800);
  Matrix34 view{};
  for (int k = 0; k < 3; ++k) {
    view.m[0][k] = facing.m[k][1];
    view.m[1][k] = facing.m[k][2];
    view.m[2][k] = facing.m[k][0];
  }
  return view;
}

struct SkyStart {
  const Vec3* light = g_light_direction;
  int16_t settings[kSettingsWords];
  SkyStart() {
    std::memcpy(settings, g_settings, sizeof settings);
    sintab_compute(g_sine_table);
    gl_open();
    clip_reset();
    g_view_window = {kScreenHeight / 2, kScreenWidth / 2, kScreenWidth / 2, kScreenHeight / 2};
    crt_srand(61);
    horizon_slots_clear();
    horizon_init();
  }
  ~SkyStart() {
    g_light_direction = light;
    std::memcpy(g_settings, settings, sizeof settings);
  }
};

void BM_StarfieldDraw(benchmark::State& state) {
  SkyStart start;
  g_settings[23] = 2;  // 767 stars
  g_settings[25] = 1;  // the 64 dust dots
  const Matrix34 view = toward_the_sun();
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  starfield_draw(view, 0);
  int dots = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) dots += g_screen_rows[y][x] != 0;
  for (auto _ : state) {
    starfield_draw(view, 0);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = dots;
  state.counters["sun"] = g_sun_visible;
}
BENCHMARK(BM_StarfieldDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_StarfieldDraw, BM_MemsetFrame);

void BM_HorizonDraw(benchmark::State& state) {
  SkyStart start;
  // Up seen from a camera rolled by about 20 degrees and looking a little down.
  Matrix34 view{};
  view.m[0][2] = 360000000;
  view.m[1][2] = 990000000;
  view.m[2][2] = -200000000;
  for (auto _ : state) {
    horizon_draw(200, 100, view, 0, 0);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HorizonDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_HorizonDraw, BM_MemsetFrame);

}  // namespace
