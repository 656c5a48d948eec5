// The screens' animation frames: decoding a full-screen 640 x 480 frame (the space background
// as the data builder draws it) from an animation file in memory into its bottom-first
// buffer, beside a memcpy of a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "reference.h"
#include "screens/anim.h"
#include "tools/fgf_writer.h"
#include "tools/screen_art.h"
#include "tools/tsv_table.h"

namespace {

// The one-frame animation of the space background; empty when the sources do not draw.
const std::vector<uint8_t>& space_animation() {
  static const std::vector<uint8_t> bytes = [] {
    const std::string source = std::string(VORK_SOURCE_DIR) + "/data/";
    ScreenArt art;
    std::string error, text;
    for (const char* font : {"cognac10", "small11"})
      if (!fgf_from_file(source + "fonts/" + font + ".txt", &art.fonts[font], &error)) return std::vector<uint8_t>{};
    if (!palette_image_from_file(source + "palettes/screens.txt", &art.palette, &error) ||
        !tsv_read_file(source + "screens/locations.txt", &text) || !screen_art_from_text(text, &art, &error))
      return std::vector<uint8_t>{};
    const ScreenArtItem* space = art.find("locbak0.pcx");
    if (!space) return std::vector<uint8_t>{};
    AnimMovie movie;
    movie.width = space->picture.width;
    movie.height = space->picture.height;
    movie.frames.push_back({space->picture.pixels, false, {}});
    return anim_encode(movie);
  }();
  return bytes;
}

void BM_AnimDecodeFullScreenFrame(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = space_animation();
  AnimFile* anim = bytes.empty() ? nullptr : anim_open_memory(bytes.data(), bytes.size(), "bench");
  if (!anim) {
    state.SkipWithError("no space background");
    return;
  }
  std::vector<uint8_t> frame(size_t(anim->width) * size_t(anim->height));
  anim_to_buffer(anim, frame.data());
  for (auto _ : state) {
    anim_do_frame(anim);
    anim_next_frame(anim);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(bytes.size()) + " bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
  anim_close(anim);
}
BENCHMARK(BM_AnimDecodeFullScreenFrame);
BENCHMARK_BESIDE(BM_AnimDecodeFullScreenFrame, BM_MemcpyFrame);

}  // namespace
