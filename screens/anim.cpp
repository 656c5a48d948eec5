// The animation files of the screens: the checks at opening and the frame calls.
#include "anim.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "host/hostfile.h"
#include "i32/bytes.h"
#include "i32/console.h"
#include "render/animate.h"

namespace {

// Names already complained about, shared by all the opening functions.
std::set<std::string> g_reported;

// The insertion succeeds for a new name only, so a file that is tried repeatedly prints one line,
// even if it later fails for another reason.
void report(const char* name, const std::string& why) {
  if (g_reported.insert(name).second) i_fprintf(stderr, "Animation %s not shown: %s\n", name, why.c_str());
}

// The reason the bytes are no animation of ours, or "" with the frames listed.
std::string check(AnimFile* anim) {
  // Frames are recorded as offsets into these bytes, so the bytes must stay unchanged for as long
  // as the frames are used.
  const std::vector<uint8_t>& bytes = anim->bytes;
  ByteReader in(bytes);
  AnimHeader header;
  if (!read_anim_header(in, &header)) return "shorter than its header";
  if (header.magic != kAnimMagic) return "not an animation file";
  if (header.version != kAnimVersion) return "version " + std::to_string(header.version);
  if (header.width < 1 || header.width > kAnimMaxWidth || header.height < 1 || header.height > kAnimMaxHeight)
    return "a size of " + std::to_string(header.width) + " x " + std::to_string(header.height);
  if (header.frame_count < 1) return "no frames";
  anim->width = header.width;
  anim->height = header.height;
  anim->frame_count = header.frame_count;
  anim->frames.reserve(header.frame_count);
  for (int f = 0; f < header.frame_count; ++f) {
    const std::string frame = "frame " + std::to_string(f) + ": ";
    // The length counts the flags byte as well as the data after it. A length of 1000 with a
    // palette leaves 999 bytes after the flags: 768 of palette and 231 of picture record.
    const uint32_t length = in.u32();
    const uint8_t flags = in.u8();
    if (!in.ok()) return frame + "past the end of the file";
    // Zero is turned away first because length - 1 would wrap around in unsigned arithmetic.
    if (length < 1 || length - 1 > in.remaining()) return frame + "its length runs past the end of the file";
    if (flags & ~kAnimFramePalette) return frame + "unknown flags";
    AnimFrameRef ref;
    size_t rest = length - 1;
    if (flags & kAnimFramePalette) {
      if (rest < 768) return frame + "its palette is cut";
      // The header lies before every frame, so a real palette offset is above 0; anim_do_frame
      // relies on that and takes 0 to mean no palette.
      ref.palette = in.pos();
      for (size_t i = 0; i < 768; ++i)
        if (bytes[ref.palette + i] > 63) return frame + "a palette component above 63";
      in.skip(768);
      rest -= 768;
    }
    ref.record = in.pos();
    ref.record_size = rest;
    CafHeader caf;
    // A reader of its own, bounded by the record, keeps the picture header from being read out of
    // the next frame and leaves the main reader at the record's start for the skip below.
    ByteReader record(bytes.data() + ref.record, rest);
    if (!read_caf_header(record, &caf)) return frame + "its picture is cut";
    // anim_do_frame decodes each frame into one target of the animation's size, so every picture
    // must match it.
    if (caf.width != header.width || caf.height != header.height)
      return frame + "a picture of another size";
    in.skip(rest);
    anim->frames.push_back(ref);
  }
  if (in.remaining() != 0) return "bytes after the last frame";
  return "";
}

}  // namespace

// Success is asked for once, after all fields; when the result is false the contents of out must
// not be used. Field order and widths must match write_anim_header.
bool read_anim_header(ByteReader& in, AnimHeader* out) {
  out->magic = in.u32();
  out->version = in.u16();
  out->width = in.u16();
  out->height = in.u16();
  out->frame_count = in.u16();
  return in.ok();
}

void write_anim_header(ByteWriter& out, const AnimHeader& header) {
  out.u32(header.magic);
  out.u16(header.version);
  out.u16(header.width);
  out.u16(header.height);
  out.u16(header.frame_count);
}

// Returns an animation the caller owns and releases with anim_close, or null when any check fails;
// a half-checked one is freed on return.
AnimFile* anim_open_memory(const uint8_t* data, size_t size, const char* name) {
  std::unique_ptr<AnimFile> anim(new (std::nothrow) AnimFile);
  if (!anim) return nullptr;
  if (size > size_t(kAnimMaxFileBytes)) {
    report(name, "too large");
    return nullptr;
  }
  // With size 0 data is not touched, and the empty bytes then fail as shorter than the header.
  if (size) anim->bytes.assign(data, data + size);
  const std::string why = check(anim.get());
  if (!why.empty()) {
    report(name, why);
    return nullptr;
  }
  return anim.release();
}

// A null or empty path gives null without a report; other failures are reported under the path.
AnimFile* anim_open(const char* path) {
  if (!path || !*path) return nullptr;
  std::unique_ptr<FILE, HostFileCloser> file(host_fopen(path, "rb"));
  if (!file) {
    report(path, "cannot be opened");
    return nullptr;
  }
  // Both bounds are tested while the size is still signed, since a negative one would turn into a
  // huge count in the cast below.
  const long long size = host_file_size(path);
  if (size < 0 || size > kAnimMaxFileBytes) {
    report(path, "too large");
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    report(path, "cannot be read");
    return nullptr;
  }
  return anim_open_memory(bytes.data(), bytes.size(), path);
}

// The buffer must hold width x height bytes, the size anim_do_frame passes to the decoder. Null
// stops the drawing while palettes are still followed.
void anim_to_buffer(AnimFile* anim, uint8_t* buffer) {
  if (anim) anim->target = buffer;
}

// Draws the current frame without advancing; anim_next_frame moves on, so a player calls the two
// in turn.
void anim_do_frame(AnimFile* anim) {
  if (!anim || anim->current_frame < 0 || anim->current_frame >= anim->frame_count) return;
  const AnimFrameRef& frame = anim->frames[size_t(anim->current_frame)];
  // Set before the target is tested, so palette changes show even with no buffer. A frame without
  // a palette clears the flag but keeps the colours of the last one.
  anim->palette_changed = frame.palette != 0;
  if (frame.palette) std::copy_n(anim->bytes.data() + frame.palette, 768, anim->palette);
  if (!anim->target) return;
  caf_decode(anim->bytes.data() + frame.record, frame.record_size, anim->target,
             size_t(anim->width) * size_t(anim->height), 0, nullptr, nullptr);
}

void anim_next_frame(AnimFile* anim) {
  // Playback loops: with 3 frames, frame 2 steps to 3 and is put back to 0.
  if (anim && ++anim->current_frame >= anim->frame_count) anim->current_frame = 0;
}

void anim_close(AnimFile* anim) { delete anim; }

// Afterwards a name that fails again is printed again.
void anim_forget_reports() { g_reported.clear(); }
