// The data builder's animation writer: frames of 8-bit pixels, some with a palette, become the
// screens' animation file (screens/anim.h) that anim_open plays back pixel for pixel. Each
// frame is one .CAF record written by the .CAF writer, its rows turned bottom first.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct AnimFrameSource {
  std::vector<uint8_t> pixels;          // width x height, top row first; 0 is see-through
  bool has_palette = false;
  std::array<uint8_t, 768> palette{};   // 6-bit components, written when has_palette
};

struct AnimMovie {
  int width = 0;
  int height = 0;
  std::vector<AnimFrameSource> frames;
};

// The file's bytes; empty for a movie the player would refuse: a size outside 1-640 x 1-480,
// no frames or more than 65535, a frame whose pixels do not match the size, or a palette
// component above 63.
std::vector<uint8_t> anim_encode(const AnimMovie& movie);
