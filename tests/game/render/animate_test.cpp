// Animations: the table, the frame index and switch F, the .CAF reader's refusals, the shared
// frame bitmap, the frame and intensity of animated faces, and the release at shutdown.
#include <cstring>
#include <string>

#include "i32/bytes.h"
#include "tests/game/render/texture_fixture.h"
#include "world/mesh.h"

namespace {

// A record of any header and body, for frames the writer would refuse to write.
std::vector<uint8_t> raw_record(int width, int height, std::vector<uint8_t> body = {0x80, 4, 9}) {
  std::vector<uint8_t> r = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

class Animate : public TextureCacheTest {
 protected:
  void SetUp() override {
    TextureCacheTest::SetUp();
    animate_init();
  }
  // Library 2 holds every frame of iod (0), laser2 (4) and cont6 (40).
  void open_frames() {
    std::vector<LibraryRecord> two;
    for (int index : {0, 4, kAnimCont6}) add_frames(two, g_anim_table[index]);
    open_libraries({}, two, {});
  }
  static MeshFace face(int animation, int loops, int start) {
    MeshFace f;
    f.flags = kFaceAnimated;
    f.colour = int16_t(animation);
    f.loop_count = int16_t(loops);
    f.start_state = int16_t(start);
    return f;
  }
  // The frame number a face shows now, -1 for none.
  static int shown(MeshFace& f) {
    const uint8_t* pixels = animate_face_frame(&f);
    return pixels ? pixels[0] - 1 : -1;
  }
};

// The frame record's head: width at 0 and height at 2, little-endian int16.
TEST(CafHeaderImage, OffsetsAndRoundTrip) {
  ByteWriter w;
  write_caf_header(w, CafHeader{0x0180, -2});
  ASSERT_EQ(w.pos(), kCafHeaderBytes);
  EXPECT_EQ(w.data(), (std::vector<uint8_t>{0x80, 0x01, 0xFE, 0xFF}));
  ByteReader r(w.data());
  CafHeader back{};
  ASSERT_TRUE(read_caf_header(r, &back));
  EXPECT_EQ(back.width, 0x0180);
  EXPECT_EQ(back.height, -2);
  ByteReader short_image(w.data().data(), 3);
  EXPECT_FALSE(read_caf_header(short_image, &back));
}

// The 41 animations by index, as other code names them.
TEST(AnimationTable, HoldsThe41AnimationsByIndex) {
  struct Row {
    int first, last_index;
    const char* names;
    int size, last_frame;
  };
  const Row rows[] = {
      {0, 0, "iod", 64, 15},        {1, 1, "hyper", 128, 15},     {2, 2, "shld1", 128, 14},
      {3, 3, "laser1", 128, 7},     {4, 4, "laser2", 64, 1},      {5, 5, "torp1", 64, 15},
      {6, 6, "torp2", 64, 15},      {7, 10, "ast1a ast1b ast1c ast1d", 64, 30},
      {11, 13, "ast2a ast2b ast2c", 64, 29}, {14, 16, "ast3a ast3b ast3c", 64, 29},
      {17, 19, "ast4a ast4b ast4c", 64, 29}, {20, 20, "meteor", 64, 29}, {21, 21, "comet", 64, 29},
      {22, 22, "flux", 128, 39},    {23, 23, "wrm", 128, 29},     {24, 24, "bhole", 128, 29},
      {25, 25, "jmpflx", 128, 15},  {26, 28, "xpl5 xpl6 xpl7", 128, 15}, {29, 29, "xpl8", 128, 9},
      {30, 34, "xpl9 xpl10 xpl11 xpl12 xpl13", 128, 15},
      {35, 39, "xplg1 xplg2 xplg3 xplg4 xplg5", 128, 15}, {40, 40, "cont6", 64, 15},
  };
  int index = 0;
  for (const Row& r : rows) {
    std::string names = std::string(r.names) + " ";
    for (int i = r.first; i <= r.last_index; ++i, ++index) {
      ASSERT_EQ(i, index);
      const AnimationDesc& d = g_anim_table[i];
      const std::string name = names.substr(0, names.find(' '));
      names.erase(0, names.find(' ') + 1);
      EXPECT_STREQ(d.name, name.c_str()) << i;
      EXPECT_EQ(d.frame_width, r.size) << i;
      EXPECT_EQ(d.frame_height, r.size) << i;
      EXPECT_EQ(d.first_frame, 0) << i;
      EXPECT_EQ(d.last_frame, r.last_frame) << i;
      EXPECT_EQ(d.unused, 0) << i;
      EXPECT_EQ(d.intensity_from, i == 40 ? 255 : 0) << i;
      EXPECT_EQ(d.intensity_to, 0) << i;
    }
  }
  EXPECT_EQ(index, kAnimationCount);
  EXPECT_EQ(g_anim_table[kAnimationCount].name, nullptr);
}

// A free-running face of a 16-frame animation shows frames 0..14 (the span, not the count),
// one per tick, wrapping every 15 ticks, and stands while the tick count does.
TEST_F(Animate, FreeRunningFaceFollowsTheTickCount) {
  open_frames();
  animate_index_frames();
  MeshFace f = face(0, -1, 0);
  for (int tick = 0; tick < 40; ++tick) {
    g_tick_count = tick;
    EXPECT_EQ(shown(f), tick % 15) << tick;
    EXPECT_EQ(shown(f), tick % 15) << tick;  // the same tick, the same frame
  }
  g_draw_object_state = 5;  // the object's state plays no part
  g_tick_count = 15;
  EXPECT_EQ(shown(f), 0);
  EXPECT_STREQ(g_anim_frame.name, "iod00.CAF");
}

// Start state 0 and 2 loops on a 16-frame animation: shown for the stages 0..30 (frame state mod
// 15), hidden while the object is alive and past the loops; loop count 0 counts as one loop.
TEST_F(Animate, FaceWithLoopsFollowsTheObjectState) {
  open_frames();
  animate_index_frames();
  MeshFace two = face(0, 2, 0);
  MeshFace one = face(0, 0, 0);
  MeshFace late = face(0, 1, 10);
  struct Row {
    int state, two, one, late;
  };
  const Row rows[] = {{-128, -1, -1, -1}, {-1, -1, -1, -1}, {0, 0, 0, -1},  {9, 9, 9, -1},
                      {10, 10, 10, 0},    {14, 14, 14, 4},  {15, 0, 0, 5},  {24, 9, -1, 14},
                      {25, 10, -1, 0},    {26, 11, -1, -1}, {30, 0, -1, -1}, {31, -1, -1, -1}};
  for (const Row& r : rows) {
    g_draw_object_state = r.state;
    EXPECT_EQ(shown(two), r.two) << r.state;
    EXPECT_EQ(shown(one), r.one) << r.state;
    EXPECT_EQ(shown(late), r.late) << r.state;
  }
  // An animation of one frame span (laser2: frames 0 and 1) always shows frame 0; a number
  // outside the table, nothing.
  MeshFace laser = face(4, -1, 0);
  g_tick_count = 7;
  EXPECT_EQ(shown(laser), 0);
  MeshFace stray = face(kAnimationCount, -1, 0);
  EXPECT_EQ(animate_face_frame(&stray), nullptr);
  stray.colour = -1;
  EXPECT_EQ(animate_face_frame(&stray), nullptr);
}

// cont6 fades from 255 by 17 a frame (255 x frame / 15 off) and writes the frame it is at into
// the face; outside its span it is 0; an animation without a ramp is always 255.
TEST_F(Animate, Cont6IntensityFalls17AFrame) {
  MeshFace f = face(kAnimCont6, 0, 0);
  for (int frame = 0; frame < 15; ++frame) {
    g_draw_object_state = frame;
    EXPECT_EQ(animate_face_intensity(&f), 255 - 17 * frame) << frame;
    EXPECT_EQ(f.texture, frame);
  }
  g_draw_object_state = 15;  // the span's end shows frame 0 again
  EXPECT_EQ(animate_face_intensity(&f), 255);
  EXPECT_EQ(f.texture, 0);
  for (int state : {-128, -1, 16}) {
    g_draw_object_state = state;
    EXPECT_EQ(animate_face_intensity(&f), 0) << state;
  }
  MeshFace late = face(kAnimCont6, 0, 20);
  g_draw_object_state = 23;
  EXPECT_EQ(animate_face_intensity(&late), 255 - 17 * 3);
  MeshFace plain = face(27, 0, 0);
  g_draw_object_state = -128;
  EXPECT_EQ(animate_face_intensity(&plain), 255);
}

// Without switch F every frame is looked up at start-up (a missing one stays null); with it
// the tables are made empty and a frame is looked up when it is first loaded.
TEST_F(Animate, SwitchFLooksFramesUpOnFirstUse) {
  open_frames();
  EXPECT_EQ(animate_index_frames(), 1);
  ASSERT_NE(g_anim_table[0].frame_entries, nullptr);
  EXPECT_NE(g_anim_table[0].frame_entries[15], nullptr);
  EXPECT_EQ(g_anim_table[1].frame_entries[0], nullptr);  // hyper has no frames here

  animate_free_all();
  animate_init();
  g_skip_anim_index = 1;
  EXPECT_EQ(animate_index_frames(), 1);
  for (const AnimationDesc* d = g_anim_table; d->name; ++d) {
    ASSERT_NE(d->frame_entries, nullptr) << d->name;
    for (int i = 0; i <= d->last_frame; ++i) ASSERT_EQ(d->frame_entries[i], nullptr) << d->name << i;
  }
  ASSERT_NE(animate_frame_load(&g_anim_table[0], 7), nullptr);
  EXPECT_EQ(g_anim_pixels[0], 8);
  EXPECT_NE(g_anim_table[0].frame_entries[7], nullptr);
  EXPECT_EQ(g_anim_table[0].frame_entries[6], nullptr);
  EXPECT_EQ(animate_frame_load(&g_anim_table[1], 0), nullptr);  // missing: not drawn
  EXPECT_EQ(animate_frame_load(&g_anim_table[0], 16), nullptr);  // past the last frame
  EXPECT_EQ(animate_frame_load(&g_anim_table[0], -1), nullptr);
}

// The frame bitmap takes each frame's own size: width, height, mask and row shift, rows width
// bytes apart into g_anim_pixels; the name is the frame's file name.
TEST_F(Animate, FrameBitmapTakesTheFramesSize) {
  open_libraries({}, {{"xpl500.CAF", frame_record(100, 30, 0)}, {"xpl501.CAF", frame_record(100, 30, 1)},
                      {"xpl502.CAF", frame_record(7, 512, 2)}},
                 {});
  animate_index_frames();
  AnimationDesc* d = &g_anim_table[26];
  ASSERT_EQ(animate_frame_load(d, 0), g_anim_pixels);
  EXPECT_EQ(g_anim_frame.width, 100);
  EXPECT_EQ(g_anim_frame.height, 30);
  EXPECT_EQ(g_anim_frame.size_mask, 2999);
  EXPECT_EQ(g_anim_frame.row_shift, 7);
  EXPECT_EQ(g_anim_frame.flags, 0);
  EXPECT_EQ(g_anim_frame.rows[29], g_anim_pixels + 2900);
  ASSERT_NE(animate_frame_load(d, 1), nullptr);
  EXPECT_EQ(g_anim_frame.rows[29][99], 2);
  EXPECT_STREQ(g_anim_frame.name, "xpl501.CAF");
  ASSERT_NE(animate_frame_load(d, 2), nullptr);
  EXPECT_EQ(g_anim_frame.width, 7);
  EXPECT_EQ(g_anim_frame.height, 512);
  EXPECT_EQ(g_anim_frame.row_shift, 3);
  EXPECT_EQ(g_anim_frame.rows[511], g_anim_pixels + 511 * 7);
  EXPECT_EQ(g_anim_frame.rows[511][6], 3);
}

// Frames the buffer or the row table cannot hold, or of no size, are refused, and said once per
// name in the debug log; runs stop at the frame's end and at the record's.
TEST_F(Animate, CafReadRefusesFramesThatDoNotFit) {
  struct Row {
    const char* name;
    std::vector<uint8_t> record;
  };
  const Row rows[] = {
      {"WIDE.CAF", raw_record(2054, 256)},   // 525824 pixels: more than the buffer
      {"TALL.CAF", raw_record(2, 513)},      // more rows than the row table
      {"FLAT.CAF", raw_record(64, 0)},
      {"THIN.CAF", raw_record(0, 64)},
      {"NEG.CAF", raw_record(-64, -64)},
      {"STUB.CAF", {64, 0, 64}},
  };
  std::vector<LibraryRecord> two;
  for (const Row& r : rows) two.push_back({r.name, r.record});
  two.push_back({"MOST.CAF", raw_record(2053, 256, {0xFF, 0xFF, 7, 0xFF, 0xFF, 8})});
  two.push_back({"LONG.CAF", raw_record(4, 2, {0x80, 200, 5, 3, 1, 2, 3})});
  two.push_back({"SHORT.CAF", raw_record(4, 2, {5, 1, 2})});
  open_libraries({}, two, {});
  open_log();
  int w = 0, h = 0;
  for (const Row& r : rows) {
    MfsSlot* slot = MfsFindEntry(2, r.name);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(caf_read(nullptr, 2, slot, &w, &h, 0), nullptr) << r.name;
    EXPECT_EQ(caf_read(nullptr, 2, slot, &w, &h, 0), nullptr) << r.name;
  }
  const std::string log = log_text();
  for (const Row& r : rows) {
    const size_t at = log.find(std::string("Bad animation frame ") + r.name + ": ");
    EXPECT_NE(at, std::string::npos) << r.name << "\n" << log;
    EXPECT_EQ(log.find(std::string(" ") + r.name + ": ", at + 20), std::string::npos) << r.name;
  }
  // A frame of exactly the buffer's 525568 pixels fits. Two fill runs of 32767, and the rest of
  // the buffer as it was.
  std::memset(g_anim_pixels, 1, kAnimPixelBytes);
  ASSERT_EQ(caf_read(nullptr, 2, MfsFindEntry(2, "MOST.CAF"), &w, &h, 0), g_anim_pixels);
  EXPECT_EQ(w, 2053);
  EXPECT_EQ(h, 256);
  EXPECT_EQ(g_anim_pixels[32766], 7);
  EXPECT_EQ(g_anim_pixels[32767], 8);
  EXPECT_EQ(g_anim_pixels[2 * 32767 - 1], 8);
  EXPECT_EQ(g_anim_pixels[2 * 32767], 1);
  // A run past the frame's 8 pixels stops there; data that ends early leaves the rest.
  uint8_t buffer[16];
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(caf_read(buffer, 2, MfsFindEntry(2, "LONG.CAF"), &w, &h, 0, sizeof buffer), buffer);
  EXPECT_EQ(buffer[7], 5);
  EXPECT_EQ(buffer[8], 0xEE);
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(caf_read(buffer, 2, MfsFindEntry(2, "SHORT.CAF"), &w, &h, 0, sizeof buffer), buffer);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 0xEE);
  // A destination smaller than the frame is refused.
  EXPECT_EQ(caf_read(buffer, 2, MfsFindEntry(2, "LONG.CAF"), &w, &h, 0, 7), nullptr);
}

// The transparent decoder works only into a destination of the caller's: there, 0s leave what
// was drawn; into g_anim_pixels the frame is decoded whole.
TEST_F(Animate, CafReadTransparentOnlyIntoADestination) {
  CafFrame c;
  c.width = 4;
  c.height = 2;
  c.pixels = {0, 5, 0, 0, 0, 0, 6, 0};
  open_libraries({}, {{"SEE.CAF", caf_encode(c)}}, {});
  MfsSlot* slot = MfsFindEntry(2, "SEE.CAF");
  int w = 0, h = 0;
  uint8_t picture[8];
  std::memset(picture, 9, sizeof picture);
  ASSERT_EQ(caf_read(picture, 2, slot, &w, &h, 1, sizeof picture), picture);
  const uint8_t over[8] = {9, 5, 9, 9, 9, 9, 6, 9};
  EXPECT_EQ(0, std::memcmp(picture, over, 8));
  std::memset(picture, 9, sizeof picture);
  ASSERT_EQ(caf_read(picture, 2, slot, &w, &h, 0, sizeof picture), picture);
  EXPECT_EQ(0, std::memcmp(picture, c.pixels.data(), 8));
  std::memset(g_anim_pixels, 9, 8);
  ASSERT_EQ(caf_read(nullptr, 2, slot, &w, &h, 1), g_anim_pixels);
  EXPECT_EQ(0, std::memcmp(g_anim_pixels, c.pixels.data(), 8));
}

// Shutdown logs the cache's memory (48 + 4 per row + the pixels of each bitmap) and every name
// as it frees it, and leaves no frame table, no bitmap and no frame buffer.
TEST_F(Animate, FreeAllReleasesEverything) {
  open_frames();
  animate_index_frames();
  Bitmap* small = bitmap_create(10, 3, "SMALL.PCX", 0);
  Bitmap* colour = bitmap_create(4, 2, "RGB.PCX", 0x44);
  Bitmap* unnamed = bitmap_create(2, 2, "", 0);
  small->next = colour;
  colour->next = unnamed;
  unnamed->next = nullptr;
  g_bitmap_list = small;
  g_grid_bitmap = colour;
  open_log();
  animate_free_all();
  const int total = (48 + 12 + 30) + (48 + 8 + 16) + (48 + 8 + 4);
  EXPECT_EQ(log_text(), "Total bitmaps loaded: " + std::to_string(total) +
                            " bytes\nFreeing texture SMALL.PCX\nFreeing texture RGB.PCX\n");
  EXPECT_EQ(g_bitmap_list, nullptr);
  EXPECT_EQ(g_grid_bitmap, nullptr);
  EXPECT_EQ(g_anim_pixels, nullptr);
  for (const AnimationDesc* d = g_anim_table; d->name; ++d) EXPECT_EQ(d->frame_entries, nullptr) << d->name;
  EXPECT_EQ(animate_frame_load(&g_anim_table[0], 0), nullptr);
}

}  // namespace
