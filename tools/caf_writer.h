// The data builder's .CAF writer: one animation frame (8-bit pixels, colour 0 see-through)
// becomes the record the game's frame reader decodes: its width and height as int16, then
// the pixels run-length coded row after row. A control byte c with bit 7 set is a fill run of
// (c & 0x7F) x 256 + the next byte copies of the byte after that; otherwise c literal bytes
// follow.
#pragma once
#include <cstdint>
#include <vector>

struct CafFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row
};

// The longest fill run and literal run one control byte can give.
constexpr int kCafMaxFill = 0x7FFF;
constexpr int kCafMaxLiteral = 0x7F;
// Runs of at least this many equal pixels are written as fill runs.
constexpr int kCafMinFill = 8;

// The record of the frame; empty for a frame the game would refuse (a size below 1, more
// rows or pixels than its frame buffer holds) or whose pixels do not match its size.
std::vector<uint8_t> caf_encode(const CafFrame& frame);
