// The data builder's PCX writer: an 8-bit picture with its palette becomes a run-length
// encoded PCX file (version 5, one plane, the 256-colour palette block at the end) that the
// game's decoders read back pixel for pixel. A 3-plane picture (24-bit colour) is written
// without a palette.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct PcxPicture {
  int width = 0;
  int height = 0;
  int planes = 1;                          // 1, or 3 for red, green and blue
  std::vector<uint8_t> pixels;            // width x height x planes, row by row, each row
                                          // its planes one after another
  std::array<uint8_t, 768> palette{};     // 6-bit components
};

// Encodes the picture. Scan lines (one per plane of a row) are bytes_per_line long (0: the
// width rounded up to even), padded with colour 0; runs never cross a scan line. Returns an empty vector for a picture
// whose size does not fit the format (or bytes_per_line shorter than the width).
std::vector<uint8_t> pcx_encode(const PcxPicture& picture, int bytes_per_line = 0);
