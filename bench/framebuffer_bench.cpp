// Frame buffer costs beside plain memory moves of the same output bytes: the full-frame clear
// against memset, 10,000 clipped lines and a full-screen image copy against memcpy of a frame,
// and the 8-bit to 32-bit palette conversion against memcpy of the 1.2 MB it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/framebuffer.h"
#include "host/crt.h"
#include "raster/palconv.h"
#include "reference.h"
#include "render/bitmap.h"

namespace {

// One byte per pixel: 640 * 480 = 307,200.
constexpr size_t kFrame = size_t(kScreenWidth) * kScreenHeight;

void BM_Clear(benchmark::State& state) {
  gl_open();
  int c = 0;
  for (auto _ : state) {
    gl_clear(++c);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame));
}
BENCHMARK(BM_Clear);
BENCHMARK_BESIDE(BM_Clear, BM_MemsetFrame);

void BM_MemsetFrame(benchmark::State& state) {
  std::vector<uint8_t> dst(kFrame);
  int c = 0;
  for (auto _ : state) {
    // memset keeps only the low byte of the value, so the growing counter is harmless: 256 writes
    // zeros again.
    std::memset(dst.data(), ++c, kFrame);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame));
}
BENCHMARK(BM_MemsetFrame);

void BM_ClippedLines10000(benchmark::State& state) {
  gl_open();
  clip_set(40, 30, 599, 449);
  // Four values per line make 10,000 lines. They are drawn before the loop, so the random
  // generator is not timed.
  std::vector<int> coords(40000);
  crt_srand(7);
  // The values run from -130 to 769 for x and y alike, beyond the clip window on all sides.
  for (int& v : coords) v = crt_rand() % 900 - 130;  // many lines cross or miss the window
  for (auto _ : state) {
    for (size_t i = 0; i < coords.size(); i += 4)
      gl_line(coords[i], coords[i + 1], coords[i + 2], coords[i + 3], int(i), 1);
    benchmark::ClobberMemory();
  }
  // The clip window is shared state, and a later benchmark would otherwise draw into the smaller
  // one.
  clip_reset();
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ClippedLines10000);
BENCHMARK_BESIDE(BM_ClippedLines10000, BM_MemcpyFrame);

void BM_PutImageFullScreen(benchmark::State& state) {
  gl_open();
  Bitmap* image = bitmap_create(kScreenWidth, kScreenHeight, "bench", 0);
  // Fills the whole picture through the first row's pointer, which relies on the rows lying one
  // after another without padding.
  for (size_t i = 0; i < size_t(kScreenWidth) * kScreenHeight; ++i) image->rows[0][i] = uint8_t(i * 13);
  for (auto _ : state) {
    gl_put_image(image);
    benchmark::ClobberMemory();
  }
  bitmap_free(image);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame));
}
BENCHMARK(BM_PutImageFullScreen);
BENCHMARK_BESIDE(BM_PutImageFullScreen, BM_MemcpyFrame);

void BM_MemcpyFrame(benchmark::State& state) {
  // Both vectors are written when they are built, so the first touch of their memory falls outside
  // the timed loop.
  std::vector<uint8_t> src(kFrame, 3), dst(kFrame);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFrame);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame));
}
BENCHMARK(BM_MemcpyFrame);

void BM_PaletteConvertFrame(benchmark::State& state) {
  std::vector<uint8_t> src(kFrame);
  // Spreads the look-ups over the table and shifts the pattern from row to row: pixel 0 gets 0,
  // while pixel 640, the start of the next row, gets 129 (19,841 modulo 256).
  for (size_t i = 0; i < kFrame; ++i) src[i] = uint8_t(i * 31 + i / 640);
  std::vector<uint8_t> rgb(768);
  // 256 colours of three components each, kept within the six-bit range 0 to 63: byte 63 holds 63
  // and byte 64 starts again at 0.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i % 64);
  uint32_t lut[256];
  // Built once before the loop, so only the conversion is timed.
  pal_build_lut_6bit(rgb.data(), 0, 256, lut);
  std::vector<uint32_t> dst(kFrame);
  for (auto _ : state) {
    pal8_to_argb32(src.data(), kScreenWidth, dst.data(), kScreenWidth, kScreenWidth, kScreenHeight, lut);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // Counts the bytes written, four per pixel or 1,228,800 a frame, to match the 32-bit memcpy.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame * 4));
}
BENCHMARK(BM_PaletteConvertFrame);
BENCHMARK_BESIDE(BM_PaletteConvertFrame, BM_Memcpy32bitFrame);

void BM_Memcpy32bitFrame(benchmark::State& state) {
  std::vector<uint32_t> src(kFrame, 0x01020304u), dst(kFrame);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFrame * 4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrame * 4));
}
BENCHMARK(BM_Memcpy32bitFrame);

}  // namespace
