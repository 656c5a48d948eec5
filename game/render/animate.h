// Animations: the built-in table of 41 animations, their .CAF frames in resource library 2
// (one record per frame, "%s%02d.CAF"), decoded on demand into one shared frame bitmap, and
// the frame and intensity that an animated face shows now, from the game time or from the
// state of the object being drawn.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/bitmap.h"

class ByteReader;
class ByteWriter;
struct MeshFace;
struct MfsSlot;

// The head of a .CAF frame record; the run-length coded pixels follow, row after row.
struct CafHeader {
  int16_t width;   // +0 pixels per row
  int16_t height;  // +2 rows
};
constexpr size_t kCafHeaderBytes = 4;
// false when fewer than 4 bytes are left.
bool read_caf_header(ByteReader& in, CafHeader* out);
void write_caf_header(ByteWriter& out, const CafHeader& header);

// One entry of the animation table.
struct AnimationDesc {
  uint8_t intensity_from;   // an entry with both 0 has no intensity ramp
  uint8_t intensity_to;
  uint16_t unused;          // 0 in every entry
  int16_t frame_width;      // nominal: the frames carry their own size
  int16_t frame_height;
  int16_t first_frame;
  int16_t last_frame;       // the frame files are numbered 00 to last
  MfsSlot** frame_entries;  // last + 1 entries of library 2, set up at start-up
  const char* name;         // the frames' base name; null ends the table
};

// Other code names animations by their index in the table.
constexpr int kAnimationCount = 41;
constexpr int kAnimHyper = 1;
constexpr int kAnimShield = 2;
constexpr int kAnimHit = 27;
constexpr int kAnimCont6 = 40;
extern AnimationDesc g_anim_table[kAnimationCount + 1];

// The library that holds the frames.
constexpr int kAnimLibrary = 2;

// The frame buffer: one block that every frame is decoded into, and which other 2D code may
// borrow between two calls of the animation code. A frame may not be larger, nor have more
// rows than the frame bitmap's row table.
constexpr size_t kAnimPixelBytes = 0x80500;
constexpr int kAnimMaxRows = 512;
extern uint8_t* g_anim_pixels;
// The bitmap every animation frame is drawn through: its rows point into g_anim_pixels, its
// name is the last frame name formatted. Valid until the next frame is loaded.
extern Bitmap g_anim_frame;

// The state of the object being drawn (kObjectAlive, 0..30 the stages of destruction, ...):
// the renderers set it; animated faces pick their frame from it.
extern int g_draw_object_state;

// Start-up: allocates g_anim_pixels (once; a failure ends the program) and clears
// g_anim_frame.
void animate_init();
// Start-up: gives every animation its frame-entry table and, unless the F switch was given,
// looks up every frame in library 2 (a missing one stays null). Returns 1.
int animate_index_frames();

// Decodes a .CAF record held in memory (size bytes) into destination, which holds capacity
// bytes, rows in the record's order; with transparent set, decoded 0s leave the destination as
// it was. The frame's size goes to width and height once the header is read. Null, with the
// reason in *fault when given, when the record is shorter than its header or the frame's size
// is below 1, above kAnimMaxRows rows or above what the destination (at most kAnimPixelBytes)
// holds. Runs past the frame's end or past the record's end are cut there.
uint8_t* caf_decode(const uint8_t* record, size_t size, uint8_t* destination, size_t capacity, int transparent,
                    int* width, int* height, const char** fault = nullptr);

// Reads the .CAF record of entry in the library, stores its size, and decodes it into
// destination (null: g_anim_pixels), which must hold capacity bytes. With a destination and
// transparent set, decoded 0s leave the destination as it was. Null when the record cannot
// be read or the frame's size is below 1, above kAnimMaxRows rows or above what the
// destination holds (reported once per name in the debug log).
uint8_t* caf_read(uint8_t* destination, int library, MfsSlot* entry, int* width, int* height, int transparent,
                  size_t capacity = kAnimPixelBytes);
// Decodes frame 0..last of the animation into g_anim_pixels and sizes g_anim_frame to it,
// looking the frame up again when it has no entry yet. g_anim_pixels, or null when the frame
// is not there.
uint8_t* animate_frame_load(AnimationDesc* animation, int frame);

// The frame an animated face shows now (loaded), or null when it shows none: free-running
// faces (negative loop count) step with g_tick_count, others show their loops from their
// start state on as g_draw_object_state runs through the stages.
uint8_t* animate_face_frame(MeshFace* face);
// The face's blend level 0..255 (255 without an intensity ramp); sets the face's current
// frame.
int animate_face_intensity(MeshFace* face);

// Shutdown: frees the frame-entry tables, every bitmap of the texture cache (logging the
// memory they took and each name) and g_anim_pixels.
void animate_free_all();
