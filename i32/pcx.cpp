#include "pcx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "console.h"
#include "hostfile.h"

namespace {

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Files larger than this are not pictures of ours; refused before reading them whole.
constexpr long long kPcxMaxFileBytes = 64ll << 20;

// Decoded bytes of one image; 0 when the header's extents describe none. A run byte yields at
// most 63 pixels, so an image that needs more than 63 per byte of data cannot be there: it is
// refused before anything is allocated.
size_t image_bytes(const v_PcxHeader& h, size_t data_bytes) {
  int rows = pcx_rows(h);
  if (rows <= 0 || h.bytes_per_line == 0) {
    i_fprintf(stderr, "PCX: bad image size\n");
    return 0;
  }
  size_t size = size_t(rows) * h.bytes_per_line;
  if (size > data_bytes * 63) {
    i_fprintf(stderr, "PCX: image data too short\n");
    return 0;
  }
  return size;
}

// Runs and literals into out until it is full. A run reaching past the end is cut there (its
// value byte still consumed). Returns the bytes of data used, or 0 when the data ends first.
size_t decode_runs(const uint8_t* data, size_t size, uint8_t* out, size_t out_size) {
  size_t pos = 0, o = 0;
  while (o < out_size) {
    if (pos >= size) return 0;
    uint8_t b = data[pos++];
    if (b >= kPcxRunFlag) {
      if (pos >= size) return 0;
      uint8_t value = data[pos++];
      size_t count = std::min<size_t>(b & 0x3F, out_size - o);
      std::memset(out + o, value, count);
      o += count;
    } else {
      out[o++] = b;
    }
  }
  return pos;
}

void copy_palette(const uint8_t* src, uint8_t* palette) {
  for (size_t i = 0; i < kPcxPaletteBytes; ++i) palette[i] = src[i] >> 2;
}

}  // namespace

bool read_pcx_header(std::span<const uint8_t> bytes, v_PcxHeader* out) {
  if (bytes.size() < kPcxHeaderBytes) return false;
  const uint8_t* p = bytes.data();
  v_PcxHeader& h = *out;
  h.manufacturer = p[0];
  h.version = p[1];
  h.encoding = p[2];
  h.bits_per_pixel = p[3];
  h.xmin = get16(p + 4);
  h.ymin = get16(p + 6);
  h.xmax = get16(p + 8);
  h.ymax = get16(p + 10);
  h.hres = get16(p + 12);
  h.vres = get16(p + 14);
  std::memcpy(h.palette16, p + 16, sizeof h.palette16);
  h.reserved = p[64];
  h.color_planes = p[65];
  h.bytes_per_line = get16(p + 66);
  h.palette_type = get16(p + 68);
  std::memcpy(h.filler, p + 70, sizeof h.filler);
  return true;
}

void write_pcx_header(const v_PcxHeader& h, uint8_t out[kPcxHeaderBytes]) {
  out[0] = h.manufacturer;
  out[1] = h.version;
  out[2] = h.encoding;
  out[3] = h.bits_per_pixel;
  put16(out + 4, h.xmin);
  put16(out + 6, h.ymin);
  put16(out + 8, h.xmax);
  put16(out + 10, h.ymax);
  put16(out + 12, h.hres);
  put16(out + 14, h.vres);
  std::memcpy(out + 16, h.palette16, sizeof h.palette16);
  out[64] = h.reserved;
  out[65] = h.color_planes;
  put16(out + 66, h.bytes_per_line);
  put16(out + 68, h.palette_type);
  std::memcpy(out + 70, h.filler, sizeof h.filler);
}

int pcx_rows(const v_PcxHeader& header) { return int(header.ymax) - int(header.ymin) + 1; }

int v_PcxLoadFromMemory(const uint8_t* data, size_t size, v_Pcx* pcx) {
  if (!data || !pcx || !read_pcx_header({data, size}, &pcx->header)) {
    i_fprintf(stderr, "PCX: file too short\n");
    return 0;
  }
  // The version is checked before the image is allocated so that a refused file leaves no
  // block behind for the caller to free.
  if (pcx->header.version != kPcxVersion) return 0;
  const uint8_t* body = data + kPcxHeaderBytes;
  size_t body_size = size - kPcxHeaderBytes;
  size_t need = image_bytes(pcx->header, body_size);
  if (need == 0) return 0;

  bool allocated = false;
  if (!pcx->image) {
    pcx->image = static_cast<uint8_t*>(std::malloc(need));
    if (!pcx->image) i_fail("PCX: malloc failed");
    pcx->image_size = need;
    allocated = true;
  } else if (pcx->image_size < need) {
    i_fprintf(stderr, "PCX: image buffer too small\n");
    return 0;
  }

  size_t used = decode_runs(body, body_size, pcx->image, need);
  const char* fault = nullptr;
  if (used == 0)
    fault = "PCX: image data ends early\n";
  else if (body_size - used < 1 + kPcxPaletteBytes)
    fault = "PCX: palette missing\n";
  if (fault) {
    i_fprintf(stderr, "%s", fault);
    if (allocated) v_PcxFree(pcx);
    return 0;
  }
  copy_palette(body + used + 1, pcx->palette);
  return 1;
}

int v_PcxLoad(const char* name, v_Pcx* pcx, int want_palette) {
  if (!name || !pcx) return 0;
  std::unique_ptr<FILE, HostFileCloser> file(host_fopen(name, "rb"));
  if (!file) return 0;
  long long file_size = host_file_size(name);
  if (file_size < 0 || file_size > kPcxMaxFileBytes) {
    i_fprintf(stderr, "PCX: %s: bad file size\n", name);
    return 0;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file_size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      !read_pcx_header(bytes, &pcx->header)) {
    i_fprintf(stderr, "PCX: %s: file too short\n", name);
    return 0;
  }
  if (pcx->header.version != kPcxVersion) return 0;
  size_t body_size = bytes.size() - kPcxHeaderBytes;
  size_t need = image_bytes(pcx->header, body_size);
  if (need == 0) return 0;
  if (!pcx->image) {
    pcx->image = static_cast<uint8_t*>(std::malloc(need));
    if (!pcx->image) i_fail("PCX: malloc failed");
    pcx->image_size = need;
  } else if (pcx->image_size != need) {
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(pcx->image, need));
    if (!grown) i_fail("PCX: realloc failed");
    pcx->image = grown;
    pcx->image_size = need;
  }
  if (decode_runs(bytes.data() + kPcxHeaderBytes, body_size, pcx->image, need) == 0) {
    i_fprintf(stderr, "PCX: %s: image data ends early\n", name);
    return 0;
  }
  if (want_palette) {
    if (bytes.size() < kPcxHeaderBytes + kPcxPaletteBytes) {
      i_fprintf(stderr, "PCX: %s: palette missing\n", name);
      return 0;
    }
    copy_palette(bytes.data() + bytes.size() - kPcxPaletteBytes, pcx->palette);
  }
  return 1;
}

void v_PcxFree(v_Pcx* pcx) {
  if (!pcx) return;
  std::free(pcx->image);
  pcx->image = nullptr;
  pcx->image_size = 0;
}
