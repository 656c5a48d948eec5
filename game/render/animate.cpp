// The animation table, the .CAF frame reader and the frame choice of animated faces.
#include "render/animate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "gfx/gfx_links.h"
#include "i32/bytes.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "raster/fixmath.h"
#include "render/bitmap_internal.h"
#include "render/span2d.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "world/mesh.h"
#include "world/spaceobject.h"

namespace {

// An entry with no intensity ramp, first frame 0.
constexpr AnimationDesc frames(const char* name, int size, int last) {
  return {0, 0, 0, int16_t(size), int16_t(size), 0, int16_t(last), nullptr, name};
}

// Filled for the current frame's height only. caf_decode refuses frames taller than kAnimMaxRows,
// which keeps animate_frame_load from writing past the end of this table.
uint8_t* g_anim_rows[kAnimMaxRows];
char g_anim_frame_name[16];

// The name of a record for reports: a local file's path, or the library directory's key.
std::string record_name(int library_id, const MfsSlot* slot) {
  if (slot->source < 0) return slot->path;
  const MfsLibrary* library = Get_Mfs_Lib(library_id);
  // Record numbers start at 1, so record 1 is entries[0]. A number outside the directory still
  // gets a usable name, such as "record 0".
  if (!library || slot->record < 1 || slot->record > int(library->entries.size()))
    return "record " + std::to_string(slot->record);
  const uint8_t* key = library->entries[size_t(slot->record - 1)].key;
  // The key holds eight bytes of name and three of extension with no terminator when a part is
  // full, so each length is bounded by its field.
  std::string name(reinterpret_cast<const char*>(key), strnlen(reinterpret_cast<const char*>(key), 8));
  const std::string ext(reinterpret_cast<const char*>(key + 8), strnlen(reinterpret_cast<const char*>(key + 8), 3));
  return ext.empty() ? name : name + "." + ext;
}

// The log is tested first, so with no log open the name is not passed to report_first_time at all.
void refuse(int library, const MfsSlot* entry, const char* why) {
  FILE* log = gfx_debug_log(2);
  const std::string name = record_name(library, entry);
  if (log && report_first_time(name.c_str())) i_fprintf(log, "Bad animation frame %s: %s\n", name.c_str(), why);
}

// The animation a face names in its colour word, or null for a number outside the table.
AnimationDesc* face_animation(const MeshFace* face) {
  // The upper bound also keeps out the terminating entry, whose name is null: index 40 is the last
  // accepted, 41 gives null.
  return face->colour >= 0 && face->colour < kAnimationCount ? &g_anim_table[face->colour] : nullptr;
}

}  // namespace

// The position of an entry is its number, used by faces and by constants such as kAnimHit (27,
// "xpl6"), so inserting or reordering entries changes what they show. The null name at the end
// stops the loops that walk the table.
AnimationDesc g_anim_table[kAnimationCount + 1] = {
    frames("iod", 64, 15),      frames("hyper", 128, 15),   frames("shld1", 128, 14),
    frames("laser1", 128, 7),   frames("laser2", 64, 1),    frames("torp1", 64, 15),
    frames("torp2", 64, 15),    frames("ast1a", 64, 30),    frames("ast1b", 64, 30),
    frames("ast1c", 64, 30),    frames("ast1d", 64, 30),    frames("ast2a", 64, 29),
    frames("ast2b", 64, 29),    frames("ast2c", 64, 29),    frames("ast3a", 64, 29),
    frames("ast3b", 64, 29),    frames("ast3c", 64, 29),    frames("ast4a", 64, 29),
    frames("ast4b", 64, 29),    frames("ast4c", 64, 29),    frames("meteor", 64, 29),
    frames("comet", 64, 29),    frames("flux", 128, 39),    frames("wrm", 128, 29),
    frames("bhole", 128, 29),   frames("jmpflx", 128, 15),  frames("xpl5", 128, 15),
    frames("xpl6", 128, 15),    frames("xpl7", 128, 15),    frames("xpl8", 128, 9),
    frames("xpl9", 128, 15),    frames("xpl10", 128, 15),   frames("xpl11", 128, 15),
    frames("xpl12", 128, 15),   frames("xpl13", 128, 15),   frames("xplg1", 128, 15),
    frames("xplg2", 128, 15),   frames("xplg3", 128, 15),   frames("xplg4", 128, 15),
    frames("xplg5", 128, 15),   {255, 0, 0, 64, 64, 0, 15, nullptr, "cont6"},
    {0, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

bool read_caf_header(ByteReader& in, CafHeader* out) {
  out->width = in.i16();
  out->height = in.i16();
  return in.ok();
}

void write_caf_header(ByteWriter& out, const CafHeader& header) {
  out.i16(header.width);
  out.i16(header.height);
}

uint8_t* g_anim_pixels = nullptr;
Bitmap g_anim_frame{};
int g_draw_object_state = kObjectAlive;

// A repeated call keeps the pixel block but clears the frame bitmap, so its name and row table
// have to be attached again afterwards. The cleared size also makes the next animate_frame_load
// rebuild the row pointers, which matters when the block has been freed and allocated anew.
void animate_init() {
  if (!g_anim_pixels) {
    g_anim_pixels = new (std::nothrow) uint8_t[kAnimPixelBytes]();
    if (!g_anim_pixels) out_of_memory("animate", __LINE__);
  }
  bitmap_construct(&g_anim_frame);
  g_anim_frame.name = g_anim_frame_name;
  g_anim_frame.rows = g_anim_rows;
}

int animate_index_frames() {
  const bool look_up = !g_skip_anim_index && mfs_library_open(kAnimLibrary);
  for (AnimationDesc* d = g_anim_table; d->name; ++d) {
    const int count = d->last_frame + 1;
    // Frames count from 00, so a last frame of 15 needs 16 slots, from "iod00.CAF" to "iod15.CAF".
    if (!d->frame_entries) {
      d->frame_entries = new (std::nothrow) MfsSlot*[size_t(count)]();
      if (!d->frame_entries) out_of_memory("animate", __LINE__);
    }
    // The tables are made even when nothing is looked up. Their null slots make animate_frame_load
    // search for a frame when it is first wanted.
    if (!look_up) continue;
    for (int f = 0; f < count; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%02d.CAF", d->name, f);
      d->frame_entries[f] = MfsFindEntry(kAnimLibrary, name);
    }
  }
  return 1;
}

uint8_t* caf_decode(const uint8_t* record, size_t size, uint8_t* destination, size_t capacity, int transparent,
                    int* width, int* height, const char** fault) {
  const char* why = nullptr;
  // A null record is read as zero bytes long and so fails at the header.
  ByteReader in(record, record ? size : 0);
  CafHeader header;
  if (!destination) {
    why = "no destination";
  } else if (!read_caf_header(in, &header)) {
    why = "shorter than its size";
  } else {
    const int w = header.width, h = header.height;
    // The size is handed out before it is checked, so after a null return it may hold the refused
    // values.
    if (width) *width = w;
    if (height) *height = h;
    // Testing for sizes below 1 first keeps negative numbers out of the unsigned product. The
    // pixel limit holds even if the caller names a larger capacity: with 512 rows a width of 1026
    // (525312 pixels) passes and 1027 (525824) does not.
    if (w < 1 || h < 1)
      why = "a size below 1";
    else if (h > kAnimMaxRows)
      why = "more rows than a frame may have";
    else if (size_t(w) * size_t(h) > std::min(capacity, kAnimPixelBytes))
      why = "more pixels than a frame may have";
    else {
      uint8_t* end = destination + size_t(w) * size_t(h);
      const uint8_t* runs = record + kCafHeaderBytes;
      const uint8_t* runs_end = record + size;
      if (transparent)
        rle_decode_transparent(destination, end, runs, runs_end);
      else
        rle_decode(destination, end, runs, runs_end);
      return destination;
    }
  }
  if (fault) *fault = why;
  return nullptr;
}

uint8_t* caf_read(uint8_t* destination, int library, MfsSlot* entry, int* width, int* height, int transparent,
                  size_t capacity) {
  if (!entry) return nullptr;
  const bool own = destination != nullptr;
  // The caller's capacity is replaced together with the destination, since it says nothing about
  // the shared block.
  if (!own) {
    destination = g_anim_pixels;
    capacity = kAnimPixelBytes;
  }
  const uint8_t* data = DerefLink(library, entry);
  if (!data || !destination) return nullptr;
  const char* fault = nullptr;
  // Transparent decoding applies only to a caller's own destination. In the shared block it would
  // let the previous frame show through.
  uint8_t* decoded =
      caf_decode(data, entry->size, destination, capacity, own && transparent, width, height, &fault);
  // Only a record that was read but could not be decoded is reported; an unreadable one has
  // already returned null silently.
  if (!decoded) refuse(library, entry, fault);
  return decoded;
}

uint8_t* animate_frame_load(AnimationDesc* d, int frame) {
  if (!d || !d->name || frame < 0 || frame > d->last_frame || !g_anim_pixels) return nullptr;
  // The name serves both the search below and g_anim_frame.name, so it changes even when the load
  // then fails.
  std::snprintf(g_anim_frame_name, sizeof g_anim_frame_name, "%s%02d.CAF", d->name, frame);
  MfsSlot* entry = d->frame_entries ? d->frame_entries[frame] : nullptr;
  // A missing frame is stored as null again, so it is searched for on every request.
  if (!entry || entry->size == 0) {
    entry = mfs_library_open(kAnimLibrary) ? MfsFindEntry(kAnimLibrary, g_anim_frame_name) : nullptr;
    if (d->frame_entries) d->frame_entries[frame] = entry;
  }
  int w = 0, h = 0;
  if (!entry || !caf_read(nullptr, kAnimLibrary, entry, &w, &h, 0)) return nullptr;
  // The row pointers depend only on the width, height and block address, so frames of equal size
  // reuse them. A 64 by 64 frame gets a size_mask of 4095 and rows 64 bytes apart.
  if (w != g_anim_frame.width || h != g_anim_frame.height) {
    g_anim_frame.width = w;
    g_anim_frame.height = h;
    g_anim_frame.size_mask = w * h - 1;
    g_anim_frame.row_shift = bitmap_row_shift(size_t(w));
    for (int y = 0; y < h; ++y) g_anim_rows[y] = g_anim_pixels + size_t(y) * size_t(w);
  }
  return g_anim_pixels;
}

uint8_t* animate_face_frame(MeshFace* face) {
  AnimationDesc* d = face ? face_animation(face) : nullptr;
  if (!d) return nullptr;
  const int span = d->last_frame - d->first_frame;
  if (span <= 0) return nullptr;
  int frame;
  if (face->loop_count < 0) {
    frame = g_tick_count % span;
    // The remainder takes the sign of the tick count: with a span of 15, tick -1 gives -1, which
    // becomes 14.
    if (frame < 0) frame += span;
  } else {
    // A loop count of 0 plays once. With start state 0 and a span of 15, state 12 shows frame 12
    // and state 16 shows none.
    const int loops = face->loop_count ? face->loop_count : 1;
    const int state = g_draw_object_state;
    if (state < face->start_state || state > face->start_state + loops * span) return nullptr;
    frame = d->first_frame + (state - face->start_state) % span;
  }
  return animate_frame_load(d, frame);
}

int animate_face_intensity(MeshFace* face) {
  AnimationDesc* d = face ? face_animation(face) : nullptr;
  if (!d || (d->intensity_from == 0 && d->intensity_to == 0)) return 255;
  // A single-frame entry has a span of zero, so it is answered here, before the divisions by span.
  if (d->last_frame <= d->first_frame) {
    face->texture = d->first_frame;
    return d->intensity_from;
  }
  const int span = d->last_frame - d->first_frame;
  const int state = g_draw_object_state;
  // Outside its states the face is fully faded, and its texture keeps the last frame set.
  if (state < face->start_state || state > face->start_state + span) return 0;
  const int current = d->first_frame + (state - face->start_state) % span;
  face->texture = int16_t(current);
  // The level moves linearly with the frame number: for 255 down to 0 over a span of 15, frame 5
  // gives 255 - 85 = 170.
  const int level = d->intensity_from + fixed_muldiv(current, d->intensity_to - d->intensity_from, span);
  return level > 255 ? 255 : level < 0 ? 0 : level;
}

void animate_free_all() {
  for (AnimationDesc* d = g_anim_table; d->name; ++d) {
    delete[] d->frame_entries;
    // Null lets animate_index_frames build the table again and sends animate_frame_load to the
    // library directly.
    d->frame_entries = nullptr;
  }
  FILE* log = gfx_debug_log(2);
  if (log) {
    long long total = 0;
    // The sum is taken before the list is emptied. Each bitmap counts 48 bytes, 4 per row and its
    // pixels: 64 by 64 at one byte gives 48 + 256 + 4096 = 4400.
    for (const Bitmap* b = g_bitmap_list; b; b = b->next)
      total += 48 + 4LL * b->height +
               (long long)b->width * b->height * ((b->flags & kBitmapTwoBytes) ? 2 : 1);
    i_fprintf(log, "Total bitmaps loaded: %lld bytes\n", total);
  }
  // The loop ends only because bitmap_free takes the bitmap off g_bitmap_list. The name is logged
  // first, while the bitmap still exists.
  while (Bitmap* b = g_bitmap_list) {
    if (log && b->name && b->name[0]) i_fprintf(log, "Freeing texture %s\n", b->name);
    bitmap_free(b);
  }
  delete[] g_anim_pixels;
  // With the pointer null, animate_frame_load returns null until animate_init has run again.
  g_anim_pixels = nullptr;
  report_bad_data_forget();
}
