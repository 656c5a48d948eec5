// PCX pictures through the shared run-length decoder.
#include "k3d/k3dpcx.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "i32/console.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmfs.h"

namespace {

// Header and pixels into the image: the pixel count, or 0 when the header's extents are
// refused. Data that ends early leaves the rest of the pixels 0.
size_t decode(const uint8_t* data, size_t size, v_Pcx* pcx, const char* name) {
  ByteReader in(data, size);
  if (!read_pcx_header(in, &pcx->header)) {
    i_fprintf(stderr, "PCX: %s: file too short\n", name);
    return 0;
  }
  const v_PcxHeader& h = pcx->header;
  // The extents are signed.
  const int width = int16_t(h.xmax) - int16_t(h.xmin) + 1;
  // Extents are inclusive: ymin 0 and ymax 199 give 200 rows.
  const int height = int16_t(h.ymax) - int16_t(h.ymin) + 1;
  const size_t line = h.bytes_per_line;
  // The header has been read in full by now, so this subtraction cannot wrap below zero.
  const size_t body = size - kPcxHeaderBytes;
  if (width <= 0 || height <= 0 || line < size_t(width)) {
    i_fprintf(stderr, "PCX: %s: bad image size\n", name);
    return 0;
  }
  // A byte of data yields at most 63 pixels.
  const size_t stream = line * size_t(height);
  // A 320 by 200 picture needs at least 1016 bytes of data. Checking first keeps a small file from
  // causing a huge allocation.
  if (stream > body * kPcxMaxRun) {
    i_fprintf(stderr, "PCX: %s: image data too short\n", name);
    return 0;
  }
  const size_t count = size_t(width) * size_t(height);
  // A buffer from an earlier load is reused, and resized only when the pixel count differs, so it
  // must come from malloc.
  if (!pcx->image) {
    pcx->image = static_cast<uint8_t*>(std::malloc(count));
    if (!pcx->image) k3dFatalError("PCX: malloc failed");
  } else if (pcx->image_size != count) {
    uint8_t* resized = static_cast<uint8_t*>(std::realloc(pcx->image, count));
    if (!resized) k3dFatalError("PCX: realloc failed");
    pcx->image = resized;
  }
  pcx->image_size = count;

  const uint8_t* runs = data + kPcxHeaderBytes;
  if (line == size_t(width)) {
    std::memset(pcx->image, 0, count);
    pcx_decode_runs(runs, body, pcx->image, count);
    return count;
  }
  // Padded rows: one stream of whole rows, each cut to the width.
  std::vector<uint8_t> rows(stream);
  pcx_decode_runs(runs, body, rows.data(), stream);
  // With width 5 and 6 bytes per line, row 2 is read from offset 12 and written to offset 10.
  for (int y = 0; y < height; ++y)
    std::memcpy(pcx->image + size_t(y) * width, rows.data() + size_t(y) * line, size_t(width));
  return count;
}

void set_palette(const uint8_t* last_768, v_Pcx* pcx) {
  // Scales 8-bit components to the 6 bits k3dSetPalette works with: 255 becomes 63.
  for (size_t i = 0; i < kPcxPaletteBytes; ++i) pcx->palette[i] = last_768[i] >> 2;
}

}  // namespace

int k3dLoadPcxFile(const char* path, v_Pcx* image, int with_palette) {
  if (!path || !image) return 0;
  std::vector<uint8_t> bytes;
  if (!pcx_read_file(path, &bytes)) return 0;
  if (!decode(bytes.data(), bytes.size(), image, path)) return 0;
  // The version is tested after decoding, so the image has already been overwritten when this
  // returns 0.
  if (image->header.version != kPcxVersion) return 0;
  // The palette is the file's last 768 bytes. A shorter file leaves the old palette and still
  // succeeds.
  if (with_palette && bytes.size() >= kPcxPaletteBytes)
    set_palette(bytes.data() + bytes.size() - kPcxPaletteBytes, image);
  return 1;
}

int k3dLoadPcxResource(const char* name, v_Pcx* image, int with_palette) {
  if (!name || !image) return 0;
  K3dMemFile* f = k3dMFSfopen(name, "rb");
  if (!f) return 0;
  const size_t count = decode(f->_base, f->_bufsize, image, name);
  int result = 0;
  if (count && image->header.version == kPcxVersion) {
    uint8_t palette[kPcxPaletteBytes];
    // Reading into a local buffer first leaves the image's palette untouched unless all 768 bytes
    // arrive.
    if (with_palette && k3dMFSfseek(f, -long(kPcxPaletteBytes), SEEK_END) == 0 &&
        k3dMFSfread(palette, 1, sizeof palette, f) == sizeof palette)
      set_palette(palette, image);
    result = int(count);
  }
  // Reached after a refused picture too; a file left open would make k3dMFSfopen fail when the
  // ring comes round to it.
  k3dMFSfclose(f);
  return result;
}
