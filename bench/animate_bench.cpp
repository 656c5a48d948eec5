// Animation frames: decoding the largest starter frame (the .CAF record of the most bytes)
// from memory, beside a memcpy of the bytes it decodes to; and a whole animate_frame_load of
// that frame, the record's read from its library included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "reference.h"
#include "render/animate.h"
#include "render/span2d.h"
#include "tools/animations_data.h"
#include "tools/library_writer.h"
#include "tools/tsv_table.h"

namespace {

// animation stays -1 until a frame is chosen, and the benchmarks test it for failure. record holds
// the encoded bytes, while pixels is the size they decode to.
struct LargestFrame {
  int animation = -1, frame = 0;
  std::string name;
  std::vector<uint8_t> record;
  size_t pixels = 0;
};

// The static is filled once, on the first call, so encoding every starter frame is paid before a
// timed loop and its result is shared by the benchmarks here. If the table cannot be read or
// parsed, the default value is kept for the whole run.
const LargestFrame& largest_frame() {
  static const LargestFrame largest = [] {
    LargestFrame l;
    std::string text, error;
    std::vector<AnimationSpec> specs;
    if (!tsv_read_file(std::string(VORK_SOURCE_DIR) + "/data/animations.tsv", &text) ||
        !animations_parse(text, &specs, &error))
      return l;
    for (const AnimationSpec& s : specs)
      for (int f = 0; f <= s.last; ++f) {
        std::vector<uint8_t> record = caf_encode(animation_frame(s, f));
        // On a tie the earlier frame stays, which keeps the choice stable for the same table.
        if (record.size() <= l.record.size()) continue;
        l.animation = s.index;
        l.frame = f;
        char name[16];
        // Frame numbers are padded to two digits: frame 7 of an animation named ABC would give
        // ABC07.CAF.
        std::snprintf(name, sizeof name, "%s%02d.CAF", s.name.c_str(), f);
        l.name = name;
        l.record = std::move(record);
        l.pixels = size_t(s.width) * size_t(s.height);
      }
    return l;
  }();
  return largest;
}

void BM_CafDecodeLargestFrame(benchmark::State& state) {
  const LargestFrame& l = largest_frame();
  if (l.animation < 0) {
    state.SkipWithError("no starter animations");
    return;
  }
  std::vector<uint8_t> out(l.pixels);
  for (auto _ : state) {
    // Decoding starts four bytes into the record and is bounded by the end of both buffers, so out
    // must hold exactly width times height bytes.
    rle_decode(out.data(), out.data() + out.size(), l.record.data() + 4, l.record.data() + l.record.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(l.name + ", " + std::to_string(l.record.size()) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(l.pixels));
}
BENCHMARK(BM_CafDecodeLargestFrame);
BENCHMARK_BESIDE(BM_CafDecodeLargestFrame, BM_MemcpyLargestFrame);

void BM_MemcpyLargestFrame(benchmark::State& state) {
  const size_t n = largest_frame().pixels;
  std::vector<uint8_t> src(n, 3), dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MemcpyLargestFrame);

void BM_AnimateFrameLoadLargestFrame(benchmark::State& state) {
  const LargestFrame& l = largest_frame();
  std::string error;
  std::vector<uint8_t> image = library_image({{l.name, l.record}}, LibraryFormat::kNew, &error);
  if (l.animation < 0 || image.empty()) {
    state.SkipWithError("no starter animations");
    return;
  }
  MfsCloseAll();
  MfsSetLimits(256, 0);
  // Every stream reads the same image in place, as fmemopen does not copy it. The image must
  // therefore outlive the streams, and MfsCloseAll runs below before it is destroyed.
  for (int id = 1; id <= kAnimLibrary; ++id) MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "bench.res");
  animate_init();
  animate_index_frames();
  AnimationDesc* d = &g_anim_table[l.animation];
  for (auto _ : state) {
    benchmark::DoNotOptimize(animate_frame_load(d, l.frame));
    benchmark::ClobberMemory();
  }
  // Counts decoded pixels, not the bytes read, so that the rate compares directly with the memcpy.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(l.pixels));
  animate_free_all();
  MfsCloseAll();
}
BENCHMARK(BM_AnimateFrameLoadLargestFrame);
BENCHMARK_BESIDE(BM_AnimateFrameLoadLargestFrame, BM_MemcpyLargestFrame);

}  // namespace
