// The screens' animation files (the corner logos, the departure and transition videos): our own
// run-length format, made by the data builder. The file is a header, then the frames one after
// another, each a length, a flags byte, an optional palette and one .CAF frame record
// (game/render/animate.h) whose rows run bottom first, the order the screens' images use:
//
//   header  magic u32 "VKAN", version u16, width u16, height u16, frame count u16
//   frame   length u32 (the bytes after it: flags, palette, record), flags u8
//           bit 0: 768 bytes of palette follow (6-bit components, 0-63)
//           the .CAF record: width i16, height i16 (the file's), run-length pixels
//
// A file is untrusted: anim_open refuses one whose sizes, counts, lengths or palettes do not
// hold, so that a handle it gives can be played to the end without a check.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;

constexpr uint32_t kAnimMagic = 0x4E414B56;  // "VKAN" in file order
constexpr int kAnimVersion = 1;
constexpr size_t kAnimHeaderBytes = 12;
constexpr size_t kAnimFrameHeadBytes = 5;    // length and flags
constexpr uint8_t kAnimFramePalette = 1;     // flags bit 0
constexpr int kAnimMaxWidth = 640;
constexpr int kAnimMaxHeight = 480;
// Files above this size are not animations of ours; refused before they are read.
constexpr long long kAnimMaxFileBytes = 64ll << 20;

struct AnimHeader {
  uint32_t magic = kAnimMagic;
  uint16_t version = kAnimVersion;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t frame_count = 0;
};
// false when fewer than 12 bytes are left.
bool read_anim_header(ByteReader& in, AnimHeader* out);
void write_anim_header(ByteWriter& out, const AnimHeader& header);

// Where one frame lies in the file.
struct AnimFrameRef {
  size_t record = 0;       // offset of its .CAF record
  size_t record_size = 0;
  size_t palette = 0;      // offset of its palette, 0 for none
};

// An open animation, as the five calls see it.
struct AnimFile {
  int width = 0;
  int height = 0;
  int frame_count = 0;
  int current_frame = 0;        // the frame anim_do_frame decodes
  int palette_changed = 0;      // 1 when the frame decoded last carried a palette
  uint8_t palette[768] = {};    // the last palette a frame carried, 6-bit
  uint8_t* target = nullptr;    // width x height bytes, bottom row first (anim_to_buffer)
  std::vector<uint8_t> bytes;   // the whole file
  std::vector<AnimFrameRef> frames;
};

// Opens a file through the path resolver: a handle, or null when the file cannot be read or
// is refused (said once per name on the standard error stream).
AnimFile* anim_open(const char* path);
// The same over bytes in memory (copied); name is for the message.
AnimFile* anim_open_memory(const uint8_t* data, size_t size, const char* name);
// Where frames are decoded: width x height bytes, bottom row first.
void anim_to_buffer(AnimFile* anim, uint8_t* buffer);
// Decodes the current frame into the buffer and takes its palette.
void anim_do_frame(AnimFile* anim);
// Goes on to the next frame, after the last back to the first.
void anim_next_frame(AnimFile* anim);
void anim_close(AnimFile* anim);
// Forgets which names were said to be refused (tests).
void anim_forget_reports();
