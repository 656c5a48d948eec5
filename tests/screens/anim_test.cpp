/*
 * Builds a three-frame movie in memory, encodes it with the writer and feeds the bytes, whole or
 * damaged, to the player. The first tests stay in memory: they compare the decoded buffer with the
 * source pixels or read the refusals from stderr. The CornerVideo tests save the same movie to a
 * scratch folder and play it on the host display, where g_test_clock_ms decides when a frame is
 * due. Reports of bad files are remembered between opens, so anim_forget_reports separates one
 * case from the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "screens/anim.h"
#include "screens_fixture.h"
#include "tests/scratch_dir.h"
#include "tools/anim_writer.h"

namespace {

constexpr int kW = 4, kH = 3;

// Three frames of 4 x 3, top row first; frame 1 carries a palette. Frame 0 has see-through
// pixels, frame 2 is one long run.
AnimMovie three_frames() {
  AnimMovie movie;
  movie.width = kW;
  movie.height = kH;
  AnimFrameSource f0, f1, f2;
  f0.pixels = {0, 1, 2, 3, 4, 0, 6, 7, 8, 9, 0, 11};
  f1.pixels = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  f1.has_palette = true;
  // The remainder keeps the components in 0..63, the range the player accepts: i = 10 gives 70 %
  // 64 = 6. A single 64 would make the writer refuse the movie.
  for (size_t i = 0; i < 768; ++i) f1.palette[i] = uint8_t((i * 7) % 64);
  f2.pixels.assign(12, 200);
  movie.frames = {f0, f1, f2};
  return movie;
}

// The frame's rows bottom first, as the buffer holds them.
std::vector<uint8_t> bottom_first(const std::vector<uint8_t>& top_first) {
  std::vector<uint8_t> out;
  // Row r covers pixels r * 4 to r * 4 + 3, so the twelve pixels come out in the order 8..11,
  // 4..7, 0..3.
  for (int r = kH - 1; r >= 0; --r) out.insert(out.end(), top_first.begin() + r * kW, top_first.begin() + (r + 1) * kW);
  return out;
}

using Animations = ScreensTest;

TEST_F(Animations, AThreeFrameVideoDecodesByteForByteWithItsPaletteOnFrameTwo) {
  const AnimMovie movie = three_frames();
  const std::vector<uint8_t> bytes = anim_encode(movie);
  ASSERT_FALSE(bytes.empty());
  AnimFile* anim = anim_open_memory(bytes.data(), bytes.size(), "three");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->width, kW);
  EXPECT_EQ(anim->height, kH);
  EXPECT_EQ(anim->frame_count, 3);
  // 0xEE occurs in none of the frames, so a pixel the decoder left unwritten shows up in the
  // comparison.
  std::vector<uint8_t> buffer(kW * kH, 0xEE);
  anim_to_buffer(anim, buffer.data());
  // Twice round: after the last frame the first comes again.
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(anim->current_frame, f % 3);
    anim_do_frame(anim);
    EXPECT_EQ(buffer, bottom_first(movie.frames[f % 3].pixels)) << "frame " << f;
    // The flag has to drop again on frame 2; it must not stay set once a palette has come.
    EXPECT_EQ(anim->palette_changed, f % 3 == 1) << "frame " << f;
    anim_next_frame(anim);
  }
  // The loop ended on frame 2, which has no palette, so the one from frame 1 must still be in
  // force.
  EXPECT_TRUE(std::equal(anim->palette, anim->palette + 768, movie.frames[1].palette.begin()));
  anim_close(anim);
}

// What the writer refuses, as it would be refused at playing.
TEST_F(Animations, TheWriterRefusesWhatThePlayerWould) {
  const std::vector<std::function<void(AnimMovie&)>> breaks = {
      [](AnimMovie& m) { m.width = 0; },
      [](AnimMovie& m) { m.width = 641; },
      [](AnimMovie& m) { m.height = 481; },
      [](AnimMovie& m) { m.frames.clear(); },
      [](AnimMovie& m) { m.frames[2].pixels.pop_back(); },
      [](AnimMovie& m) { m.frames[1].palette[5] = 64; },
  };
  for (size_t i = 0; i < breaks.size(); ++i) {
    // A fresh movie for each edit, so a refusal can come from that edit alone.
    AnimMovie movie = three_frames();
    breaks[i](movie);
    EXPECT_TRUE(anim_encode(movie).empty()) << i;
  }
}

// The offsets of the three-frame file: header 12; frame 0 at 12 (length, flags, record).
constexpr size_t kFrame0 = kAnimHeaderBytes;

// Low byte first: 641 is 0x0281 and is stored as 0x81, 0x02.
void put_u16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Finds frame 1's length field: past frame 0's four length bytes and the bytes they count, which
// leave out those four. Three length bytes are enough for a frame under 16 MiB.
size_t frame1(const std::vector<uint8_t>& b) {
  return kFrame0 + 4 + (b[kFrame0] | b[kFrame0 + 1] << 8 | b[kFrame0 + 2] << 16);
}

TEST_F(Animations, BadFilesDoNotOpenAndAreReportedOnce) {
  const std::vector<uint8_t> good = anim_encode(three_frames());
  // Frames in the messages count from 0, so a header claiming 4 frames fails at frame 3. The
  // lengths are picked to end inside a part: 700 cannot hold the flags byte and 768 palette bytes,
  // and 3 holds the flags byte but just two of the four bytes of picture size.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    const char* said;
  } kBad[] = {
      {"empty", [](auto& b) { b.clear(); }, "shorter than its header"},
      {"magic", [](auto& b) { b[0] = 'X'; }, "not an animation file"},
      {"version", [](auto& b) { put_u16(b, 4, 2); }, "version 2"},
      {"no width", [](auto& b) { put_u16(b, 6, 0); }, "a size of 0 x 3"},
      {"too wide", [](auto& b) { put_u16(b, 6, 641); }, "a size of 641 x 3"},
      {"too high", [](auto& b) { put_u16(b, 8, 481); }, "a size of 4 x 481"},
      {"no frames", [](auto& b) { put_u16(b, 10, 0); }, "no frames"},
      {"a frame more than there are", [](auto& b) { put_u16(b, 10, 4); }, "frame 3: past the end of the file"},
      {"fewer frames than there are", [](auto& b) { put_u16(b, 10, 2); }, "bytes after the last frame"},
      {"a length past the end", [](auto& b) { put_u32(b, kFrame0, uint32_t(b.size())); },
       "frame 0: its length runs past the end of the file"},
      {"a length of 0", [](auto& b) { put_u32(b, kFrame0, 0); }, "frame 0: its length runs past"},
      {"unknown flags", [](auto& b) { b[kFrame0 + 4] = 2; }, "frame 0: unknown flags"},
      {"a cut palette", [](auto& b) { put_u32(b, frame1(b), 700); }, "frame 1: its palette is cut"},
      {"a palette component of 64", [](auto& b) { b[frame1(b) + 5 + 100] = 64; }, "frame 1: a palette component above 63"},
      {"a picture of another size", [](auto& b) { put_u16(b, kFrame0 + 5, 5); }, "frame 0: a picture of another size"},
      {"a picture cut in its header", [](auto& b) { put_u32(b, kFrame0, 3); b.resize(kFrame0 + 7); put_u16(b, 10, 1); },
       "frame 0: its picture is cut"},
      {"a byte too many", [](auto& b) { b.push_back(0); }, "bytes after the last frame"},
      {"cut", [](auto& b) { b.resize(b.size() - 1); }, "frame 2: its length runs past"},
  };
  for (const auto& bad : kBad) {
    std::vector<uint8_t> bytes = good;
    bad.edit(bytes);
    // Without this, a report remembered from the row before could silence this one, as the file
    // name is the same.
    anim_forget_reports();
    testing::internal::CaptureStderr();
    EXPECT_EQ(anim_open_memory(bytes.data(), bytes.size(), "bad.smk"), nullptr) << bad.what;
    EXPECT_EQ(anim_open_memory(bytes.data(), bytes.size(), "bad.smk"), nullptr) << bad.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("Animation bad.smk not shown: ") + bad.said), std::string::npos)
        << bad.what << ": " << said;
    // Searching again from one past the first match proves that the second open added no report.
    EXPECT_EQ(said.find("not shown", said.find("not shown") + 1), std::string::npos) << bad.what << ": " << said;
  }
  anim_forget_reports();
}

// Runs that would run past the frame are cut at its end; the file still plays.
TEST_F(Animations, RunsPastTheFrameAreCut) {
  AnimMovie movie = three_frames();
  // With one frame left, its data ends the file, so it can be replaced without moving a later
  // frame.
  movie.frames.resize(1);
  std::vector<uint8_t> bytes = anim_encode(movie);
  // Frame 0's record: a fill run of 1000 pixels of 9 instead of its runs.
  const size_t record = kFrame0 + kAnimFrameHeadBytes + 4;
  // Keeps the record's width and height and drops its runs. In the new run the high bit of 0x83
  // marks a fill, and the remaining bits with 0xE8 give 0x3E8 = 1000.
  bytes.resize(record);
  bytes.insert(bytes.end(), {0x83, 0xE8, 9});
  put_u32(bytes, kFrame0, uint32_t(bytes.size() - kFrame0 - 4));
  AnimFile* anim = anim_open_memory(bytes.data(), bytes.size(), "runs");
  ASSERT_NE(anim, nullptr);
  // Eight spare bytes behind the frame catch a run that is not cut at pixel 12.
  std::vector<uint8_t> buffer(kW * kH + 8, 0xEE);
  anim_to_buffer(anim, buffer.data());
  anim_do_frame(anim);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 9), kW * kH);
  EXPECT_EQ(buffer.back(), 0xEE);
  anim_close(anim);
}

class CornerVideo : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    dir_ = make_scratch_dir("vork_anim");
    ASSERT_FALSE(dir_.empty());
    const std::vector<uint8_t> bytes = anim_encode(three_frames());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test opens it.
    std::ofstream(dir_ / "three.smk", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    anim_forget_reports();
    ScreensTest::TearDown();
  }
  std::string path() const { return (dir_ / "three.smk").string(); }
  std::filesystem::path dir_;
};

// The screen rectangle under the video (right edge x 100, lower-left corner on row 10 + 3),
// top row first.
std::vector<uint8_t> under_video() {
  // The right edge is exclusive: width 4 ending at x 100 covers columns 96..99.
  std::vector<uint8_t> out;
  for (int y = 11; y <= 13; ++y)
    for (int x = 96; x < 100; ++x) out.push_back(host_display_pixel(x, y));
  return out;
}

TEST_F(CornerVideo, ACompositedVideoStepsOncePerIntervalOverTheBackground) {
  host_display_fill_rect(0, 0, 639, 479, 77);
  const std::vector<uint8_t> background(12, 77);
  tick_count();  // the clock starts at 0 ms
  VideoPlayback video;
  // The last two arguments ask for compositing over the background and for 2 ticks per frame.
  ASSERT_EQ(open_video(path().c_str(), &video, 10, 100, 1, 2), 1);
  EXPECT_EQ(video.regrab, 1);
  const AnimMovie movie = three_frames();
  std::vector<std::vector<uint8_t>> composed;
  for (const AnimFrameSource& f : movie.frames) {
    std::vector<uint8_t> c = f.pixels;
    // Pixel 0 lets the background through: frame 0's top row 0, 1, 2, 3 becomes 77, 1, 2, 3.
    for (size_t i = 0; i < c.size(); ++i)
      if (!c[i]) c[i] = 77;
    composed.push_back(c);
  }
  // Ticks 0..7 in steps of one: a frame at 2, 4 and 6, nothing between.
  const std::vector<int> shown_at = {-1, -1, 0, 0, 1, 1, 2, 2};
  for (int tick = 0; tick < 8; ++tick) {
    // One tick is 32 ms, so the first frame is due at 64 ms.
    g_test_clock_ms = uint32_t(32 * tick);
    // Set before the step so the checks after it prove that drawing leaves the graphics position
    // alone.
    fg_move(5, 6);
    video_step(&video);
    EXPECT_EQ(fg_getxpos(), 5);
    EXPECT_EQ(fg_getypos(), 6);
    const int f = shown_at[size_t(tick)];
    EXPECT_EQ(under_video(), f < 0 ? background : composed[size_t(f)]) << "tick " << tick;
  }
  // Neighbours left of, above and below the rectangle stay untouched.
  EXPECT_EQ(host_display_pixel(95, 12), 77);
  EXPECT_EQ(host_display_pixel(96, 10), 77);
  EXPECT_EQ(host_display_pixel(96, 14), 77);
  // Paused, it shows nothing new; a new background is taken up at the next frame.
  EXPECT_EQ(pause_video(&video, 1), 0);
  // Two ticks are a full interval, so a frame would be due here if the video were not paused.
  g_test_clock_ms += 64;
  video_step(&video);
  EXPECT_EQ(under_video(), composed[2]);
  EXPECT_EQ(pause_video(&video, 0), 1);
  host_display_fill_rect(0, 0, 639, 479, 55);
  // Puts back the saved 77s although the screen now holds 55. The second fill then gives the next
  // frame a different background to take up.
  video_restore_background(&video);
  EXPECT_EQ(under_video(), background);
  host_display_fill_rect(0, 0, 639, 479, 55);
  // The clock has not moved since the pause, yet the interval had already passed, so the step
  // shows a frame at once; after frame 2 that is frame 0.
  video_step(&video);
  std::vector<uint8_t> over_new = movie.frames[0].pixels;
  for (uint8_t& v : over_new)
    if (!v) v = 55;
  EXPECT_EQ(under_video(), over_new);
  close_video(&video);
  EXPECT_EQ(video.video, nullptr);
  EXPECT_EQ(video.frame_buffer, nullptr);
}

TEST_F(CornerVideo, AnOpaqueVideoPutsItsFramesAsTheyAre) {
  host_display_fill_rect(0, 0, 639, 479, 77);
  tick_count();
  VideoPlayback video;
  ASSERT_EQ(open_video(path().c_str(), &video, 10, 100, 0, 1), 1);
  EXPECT_EQ(video.saved_background, nullptr);
  g_test_clock_ms = 32;
  video_step(&video);
  // Without compositing, the 0 pixels reach the screen as 0, and no background is kept.
  EXPECT_EQ(under_video(), three_frames().frames[0].pixels);
  close_video(&video);
}

TEST_F(CornerVideo, AVideoThatDoesNotOpenIsSkipped) {
  host_display_fill_rect(0, 0, 639, 479, 77);
  VideoPlayback video;
  testing::internal::CaptureStderr();
  EXPECT_EQ(open_video((dir_ / "none.smk").string().c_str(), &video, 10, 100, 1, 2), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("none.smk not shown: cannot be opened"), std::string::npos) << said;
  EXPECT_EQ(video.video, nullptr);
  // Long past any interval, yet stepping and closing a video that failed to open must leave the
  // screen as it was.
  g_test_clock_ms = 1000;
  video_step(&video);
  close_video(&video);
  EXPECT_EQ(under_video(), std::vector<uint8_t>(12, 77));
}

}  // namespace
