/*
 * Turns an 8-bit picture into the bytes of a PCX file. pcx_encode first refuses sizes that do not
 * fit, then writes the header and passes each scan line, one per plane of a row, through
 * encode_line. A one-plane picture ends with a marker byte and its 256 colours, a three-plane one
 * with its last scan line.
 */
#include "pcx_writer.h"

#include <algorithm>
#include <cstring>

#include "i32/pcx.h"

namespace {

constexpr uint8_t kPaletteMarker = 12;

void encode_line(const uint8_t* line, int length, std::vector<uint8_t>& out) {
  int i = 0;
  while (i < length) {
    uint8_t value = line[i];
    // Three bytes of 5 become the flag joined with 3, then 5. A lone byte at or above the flag
    // needs a run of 1, or a reader would take it for a count.
    int run = 1;
    while (i + run < length && run < kPcxMaxRun && line[i + run] == value) ++run;
    // A lone byte below the run flag goes as itself; anything else needs a run byte.
    if (run > 1 || value >= kPcxRunFlag) out.push_back(uint8_t(kPcxRunFlag | run));
    out.push_back(value);
    i += run;
  }
}

}  // namespace

std::vector<uint8_t> pcx_encode(const PcxPicture& picture, int bytes_per_line) {
  const int w = picture.width, h = picture.height, planes = picture.planes;
  if (bytes_per_line == 0) bytes_per_line = w + (w & 1);
  if (w <= 0 || h <= 0 || w > 65536 || h > 65536 || bytes_per_line < w ||
      bytes_per_line > 65535 || (planes != 1 && planes != 3) ||
      picture.pixels.size() != size_t(w) * size_t(h) * size_t(planes))
    return {};

  v_PcxHeader header{};
  header.manufacturer = 10;
  header.version = kPcxVersion;
  header.encoding = 1;
  header.bits_per_pixel = 8;
  header.xmax = uint16_t(w - 1);
  // The header holds the last row, not the height, so 65536 rows still fit 16 bits.
  header.ymax = uint16_t(h - 1);
  header.hres = header.vres = 72;
  header.color_planes = uint8_t(planes);
  header.bytes_per_line = uint16_t(bytes_per_line);
  header.palette_type = 1;

  ByteWriter writer;
  write_pcx_header(writer, header);
  std::vector<uint8_t> out = writer.data();
  // Starts as zeros, and the copy below touches only the first w bytes, so the padding stays
  // colour 0.
  std::vector<uint8_t> line(bytes_per_line, 0);
  for (size_t y = 0; y < size_t(h) * size_t(planes); ++y) {
    std::memcpy(line.data(), picture.pixels.data() + y * size_t(w), size_t(w));
    encode_line(line.data(), bytes_per_line, out);
  }
  if (planes != 1) return out;
  out.push_back(kPaletteMarker);
  // 6-bit components widened to 8 bits; the decoder's shift gives them back exactly.
  for (uint8_t c : picture.palette) out.push_back(uint8_t((c & 63) << 2 | (c & 63) >> 4));
  return out;
}
