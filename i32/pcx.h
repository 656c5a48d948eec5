// 256-colour PCX images: the 128-byte header, the run-length decoder from memory and from a
// file, and the header's byte image. Every picture of the game (logo, menus, screens, cockpit
// art, textures) is one of these; the palette comes back as 6-bit components.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.h"

constexpr size_t kPcxHeaderBytes = 128;
constexpr size_t kPcxPaletteBytes = 768;
constexpr int kPcxVersion = 5;   // the only version the decoders take
constexpr int kPcxRunFlag = 192; // a byte at or above this is a run: low 6 bits the count
constexpr int kPcxMaxRun = 63;   // the most pixels one byte of data yields

// The file's first 128 bytes, in their order.
struct v_PcxHeader {
  uint8_t manufacturer;     // +0, ignored
  uint8_t version;          // +1, must be 5
  uint8_t encoding;         // +2, run-length assumed
  uint8_t bits_per_pixel;   // +3, 8 assumed
  uint16_t xmin, ymin;      // +4, +6
  uint16_t xmax, ymax;      // +8, +10; rows = ymax - ymin + 1
  uint16_t hres, vres;      // +12, +14
  uint8_t palette16[48];    // +16
  uint8_t reserved;         // +64
  uint8_t color_planes;     // +65, 1 assumed
  uint16_t bytes_per_line;  // +66, row length of the decoded image
  uint16_t palette_type;    // +68
  uint8_t filler[58];       // +70
};

// A decoded image. image holds rows x bytes_per_line pixels; a decoder allocates it (malloc)
// when it is null. Otherwise v_PcxLoadFromMemory reuses it (a caller that supplies its own
// buffer sets image_size to the bytes it holds; an image that does not fit is refused), while
// v_PcxLoad resizes it with realloc, so it must be a malloc block.
struct v_Pcx {
  v_PcxHeader header;
  uint8_t* image;
  uint8_t* cimage;          // not used by the decoders
  uint8_t palette[768];     // 6-bit
  int clength;              // not used by the decoders
  size_t image_size;        // bytes that image holds
};

// The header's 128-byte image; read fails (false) when fewer bytes are left.
bool read_pcx_header(ByteReader& in, v_PcxHeader* out);
void write_pcx_header(ByteWriter& out, const v_PcxHeader& header);

// Rows of the image the header describes (0 or less for a bad header).
int pcx_rows(const v_PcxHeader& header);

// The run-length rule: runs and literals from data (size bytes) into out until out_size bytes
// are produced. A run reaching past the end is cut there (its value byte still consumed).
// Returns the bytes of data used, or 0 when the data ends first.
size_t pcx_decode_runs(const uint8_t* data, size_t size, uint8_t* out, size_t out_size);

// Reads a whole file of a size a picture can have (up to 64 MB) through the path resolver.
// 0 when it cannot be opened (silently) or read (with a message).
int pcx_read_file(const char* name, std::vector<uint8_t>* bytes);

// Decodes a whole PCX file held in memory (size bytes). 1 on success; 0 when the version is
// not 5 (after the header is copied) or when the data is too short or does not fit, with a
// message. The palette is the 768 bytes after the one byte that follows the image data.
int v_PcxLoadFromMemory(const uint8_t* data, size_t size, v_Pcx* pcx);

// Reads and decodes a PCX file; the palette (the file's last 768 bytes) only when asked. A
// non-null image is resized to the file's image with realloc. 1 on success, 0 when the file
// cannot be opened, the version is not 5 (nothing decoded) or the data is bad.
int v_PcxLoad(const char* name, v_Pcx* pcx, int want_palette);

// Frees the decoded pixels and clears the image pointer.
void v_PcxFree(v_Pcx* pcx);
