/*
 * Turns run-length PCX pictures into pixels and a palette, and moves the header between its struct
 * and its file form field by field. Both loaders take the same path: header, version, the size the
 * header asks for, the buffer, pcx_decode_runs, then the palette. They differ in two places:
 * v_PcxLoadFromMemory looks for the palette just behind the data the decoder used and never
 * resizes a caller's buffer, while v_PcxLoad fits the buffer to the image and counts the palette
 * back from the file's end. A load that is refused has still written to the header of the caller's
 * v_Pcx.
 */
#include "pcx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "console.h"
#include "host/hostfile.h"

namespace {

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
  // A 320x200 image needs 64000 bytes, so at least 1016 bytes of data (1016 x 63 = 64008); with
  // 1015 it is refused here.
  if (size > data_bytes * kPcxMaxRun) {
    i_fprintf(stderr, "PCX: image data too short\n");
    return 0;
  }
  return size;
}

void copy_palette(const uint8_t* src, uint8_t* palette) {
  // Eight bits become six: 255 gives 63 and 7 gives 1. v_RealizePalette multiplies by 4 again.
  for (size_t i = 0; i < kPcxPaletteBytes; ++i) palette[i] = src[i] >> 2;
}

}  // namespace

// Reading each field by itself keeps the struct's layout in memory out of the format. The result
// is asked for once, at the end, so the struct has been written to even when the answer is false.
bool read_pcx_header(ByteReader& in, v_PcxHeader* out) {
  v_PcxHeader& h = *out;
  h.manufacturer = in.u8();
  h.version = in.u8();
  h.encoding = in.u8();
  h.bits_per_pixel = in.u8();
  h.xmin = in.u16();
  h.ymin = in.u16();
  h.xmax = in.u16();
  h.ymax = in.u16();
  h.hres = in.u16();
  h.vres = in.u16();
  in.bytes(h.palette16, sizeof h.palette16);
  h.reserved = in.u8();
  h.color_planes = in.u8();
  h.bytes_per_line = in.u16();
  h.palette_type = in.u16();
  in.bytes(h.filler, sizeof h.filler);
  return in.ok();
}

void write_pcx_header(ByteWriter& out, const v_PcxHeader& h) {
  out.u8(h.manufacturer);
  out.u8(h.version);
  out.u8(h.encoding);
  out.u8(h.bits_per_pixel);
  out.u16(h.xmin);
  out.u16(h.ymin);
  out.u16(h.xmax);
  out.u16(h.ymax);
  out.u16(h.hres);
  out.u16(h.vres);
  out.bytes(h.palette16, sizeof h.palette16);
  out.u8(h.reserved);
  out.u8(h.color_planes);
  out.u16(h.bytes_per_line);
  out.u16(h.palette_type);
  out.bytes(h.filler, sizeof h.filler);
}

int pcx_rows(const v_PcxHeader& header) { return int(header.ymax) - int(header.ymin) + 1; }

// The bytes C3 07 give three pixels of 7, and 07 alone gives one. A pixel of 192 or more cannot
// stand alone and has to come as a run of one, such as C1 C8. A run of length 0 yields nothing but
// still uses up its two bytes, so the loop always moves on.
size_t pcx_decode_runs(const uint8_t* data, size_t size, uint8_t* out, size_t out_size) {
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


int v_PcxLoadFromMemory(const uint8_t* data, size_t size, v_Pcx* pcx) {
  ByteReader in(data, data ? size : 0);
  if (!pcx || !read_pcx_header(in, &pcx->header)) {
    i_fprintf(stderr, "PCX: file too short\n");
    return 0;
  }
  // The version is checked before the image is allocated so that a refused file leaves no
  // block behind for the caller to free.
  if (pcx->header.version != kPcxVersion) {
    i_fprintf(stderr, "PCX: version %d, only version %d is read\n", pcx->header.version,
              kPcxVersion);
    return 0;
  }
  // The header read succeeded, so size is at least 128 and the subtraction below cannot wrap.
  const uint8_t* body = data + kPcxHeaderBytes;
  size_t body_size = size - kPcxHeaderBytes;
  size_t need = image_bytes(pcx->header, body_size);
  if (need == 0) return 0;

  // Remembers whose block it is: on a later failure only a block made here is freed, and a
  // caller's own buffer stays.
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

  size_t used = pcx_decode_runs(body, body_size, pcx->image, need);
  const char* fault = nullptr;
  if (used == 0)
    fault = "PCX: image data ends early\n";
  else if (body_size - used < 1 + kPcxPaletteBytes)
    fault = "PCX: palette missing\n";
  // The decoder never uses more than body_size bytes, so the remainder tested above cannot wrap.
  // It must hold the separator byte and 768 palette bytes, 769 in all.
  if (fault) {
    i_fprintf(stderr, "%s", fault);
    if (allocated) v_PcxFree(pcx);
    return 0;
  }
  copy_palette(body + used + 1, pcx->palette);
  return 1;
}

int pcx_read_file(const char* name, std::vector<uint8_t>* bytes) {
  std::unique_ptr<FILE, HostFileCloser> file(host_fopen(name, "rb"));
  if (!file) return 0;
  // The size is asked for by name, apart from the open stream; if the stream holds less, the fread
  // below notices. An empty file passes with no bytes, and the header read then refuses it.
  long long file_size = host_file_size(name);
  if (file_size < 0 || file_size > kPcxMaxFileBytes) {
    i_fprintf(stderr, "PCX: %s: bad file size\n", name);
    return 0;
  }
  bytes->resize(static_cast<size_t>(file_size));
  if (std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
    i_fprintf(stderr, "PCX: %s: file too short\n", name);
    return 0;
  }
  return 1;
}

int v_PcxLoad(const char* name, v_Pcx* pcx, int want_palette) {
  if (!name || !pcx) return 0;
  std::vector<uint8_t> bytes;
  if (!pcx_read_file(name, &bytes)) return 0;
  ByteReader in(bytes);
  if (!read_pcx_header(in, &pcx->header)) {
    i_fprintf(stderr, "PCX: %s: file too short\n", name);
    return 0;
  }
  if (pcx->header.version != kPcxVersion) {
    i_fprintf(stderr, "PCX: %s: version %d, only version %d is read\n", name, pcx->header.version,
              kPcxVersion);
    return 0;
  }
  size_t body_size = bytes.size() - kPcxHeaderBytes;
  size_t need = image_bytes(pcx->header, body_size);
  if (need == 0) return 0;
  // Afterwards image_size is exactly this image's size, whether the old block was larger or
  // smaller. Pointers a caller kept to the old pixels may be stale after the realloc.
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
  // A failure from here on leaves the block in pcx, where the next load reuses it or v_PcxFree
  // releases it.
  if (pcx_decode_runs(bytes.data() + kPcxHeaderBytes, body_size, pcx->image, need) == 0) {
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

// Clearing the pointer makes a second call harmless and lets the next load allocate afresh.
void v_PcxFree(v_Pcx* pcx) {
  if (!pcx) return;
  std::free(pcx->image);
  pcx->image = nullptr;
  pcx->image_size = 0;
}
