// The .CAF writer and the starter animations: every frame decodes back through both of the
// game's decoders, the runs span short and long fills, and the table keeps the game's roles.
#include "tools/animations_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/animate.h"
#include "render/span2d.h"
#include "tests/tools/data_source.h"
#include "tools/tsv_table.h"

namespace {

// The lengths of the fill runs of a record, in order.
std::vector<int> fill_runs(const std::vector<uint8_t>& record) {
  std::vector<int> runs;
  for (size_t i = 4; i < record.size();) {
    const uint8_t c = record[i];
    if (c & 0x80) {
      runs.push_back((c & 0x7F) * 256 + record[i + 1]);
      i += 3;
    } else {
      i += 1 + c;
    }
  }
  return runs;
}

// Decodes a record through both decoders (the transparent one over a background of 0xEE) and
// checks both against the frame.
void expect_decodes_back(const std::vector<uint8_t>& record, const CafFrame& frame, const std::string& what) {
  ASSERT_GE(record.size(), 4u) << what;
  EXPECT_EQ(record[0] | record[1] << 8, frame.width) << what;
  EXPECT_EQ(record[2] | record[3] << 8, frame.height) << what;
  const size_t n = frame.pixels.size();
  std::vector<uint8_t> opaque(n + 1, 0xDD), over(n + 1, 0xEE);
  rle_decode(opaque.data(), opaque.data() + n, record.data() + 4, record.data() + record.size());
  rle_decode_transparent(over.data(), over.data() + n, record.data() + 4, record.data() + record.size());
  std::vector<uint8_t> expect_over = frame.pixels;
  for (uint8_t& p : expect_over)
    if (!p) p = 0xEE;
  EXPECT_EQ(0, std::memcmp(opaque.data(), frame.pixels.data(), n)) << what;
  EXPECT_EQ(0, std::memcmp(over.data(), expect_over.data(), n)) << what;
  EXPECT_EQ(opaque[n], 0xDD) << what;
  EXPECT_EQ(over[n], 0xEE) << what;
}

// Runs cross rows; runs of kCafMinFill or more equal pixels are fills, up to 32767 a control
// byte (shorter ones go with the literals, which decode faster than many small fills);
// literals come 127 at most to a control byte.
TEST(CafWriter, RunsAndLiteralsDecodeBack) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<uint8_t> pixels;
    std::vector<int> fills;
    size_t bytes;
  };
  constexpr int m = kCafMinFill;
  auto row = [](int equal, int width) {
    std::vector<uint8_t> p(size_t(width), 5);
    for (int i = equal; i < width; ++i) p[size_t(i)] = uint8_t(i);
    return p;
  };
  std::vector<uint8_t> ramp(300);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i % 7 + 1);
  std::vector<uint8_t> long_fill(40000, 9);
  long_fill[0] = 1;
  std::vector<uint8_t> across(3 * size_t(m), 2);
  across.front() = 1;
  across.back() = 3;
  const Case cases[] = {
      {"one short of a fill stays literal", m + 2, 1, row(m - 1, m + 2), {}, 4 + 1 + size_t(m) + 2},
      {"a fill", m + 2, 1, row(m, m + 2), {m}, 4 + 3 + 1 + 2},
      {"a fill across rows", m, 3, across, {3 * m - 2}, 4 + 2 + 3 + 2},
      {"literals past 127", 300, 1, ramp, {}, 4 + 3 + 300},
      {"fills past 32767", 200, 200, long_fill, {32767, 7232}, 4 + 2 + 3 + 3},
  };
  for (const Case& c : cases) {
    CafFrame f{c.width, c.height, c.pixels};
    const std::vector<uint8_t> record = caf_encode(f);
    expect_decodes_back(record, f, c.what);
    EXPECT_EQ(fill_runs(record), c.fills) << c.what;
    EXPECT_EQ(record.size(), c.bytes) << c.what;
  }
}

// The writer refuses what the game's reader refuses.
TEST(CafWriter, RefusesFramesTheGameCannotRead) {
  EXPECT_TRUE(caf_encode(CafFrame{0, 4, {}}).empty());
  EXPECT_TRUE(caf_encode(CafFrame{1, 513, std::vector<uint8_t>(513)}).empty());
  EXPECT_TRUE(caf_encode(CafFrame{2054, 256, std::vector<uint8_t>(2054 * 256)}).empty());
  EXPECT_FALSE(caf_encode(CafFrame{2053, 256, std::vector<uint8_t>(2053 * 256)}).empty());
  EXPECT_TRUE(caf_encode(CafFrame{4, 4, std::vector<uint8_t>(15)}).empty());
}

// Every animation of the game's table has its frames 00..last at the table's size, each
// decoding back byte for byte; between them the frames hold short fills and long ones that
// cross rows.
TEST(StarterAnimations, EveryFrameDecodesBackThroughBothDecoders) {
  const std::string text = data_source_text("animations.tsv");
  std::vector<AnimationSpec> specs;
  std::string error;
  ASSERT_TRUE(animations_parse(text, &specs, &error)) << error;
  std::vector<LibraryRecord> records;
  ASSERT_TRUE(build_animations(text, &records, &error)) << error;
  size_t r = 0;
  int short_fills = 0, long_fills = 0;
  for (const AnimationDesc* d = g_anim_table; d->name; ++d) {
    const AnimationSpec& s = specs[size_t(d - g_anim_table)];
    for (int f = 0; f <= d->last_frame; ++f, ++r) {
      ASSERT_LT(r, records.size());
      char name[16];
      std::snprintf(name, sizeof name, "%s%02d.CAF", d->name, f);
      ASSERT_EQ(records[r].name, name);
      const CafFrame frame = animation_frame(s, f);
      ASSERT_EQ(frame.width, d->frame_width) << name;
      ASSERT_EQ(frame.height, d->frame_height) << name;
      expect_decodes_back(records[r].data, frame, name);
      for (int run : fill_runs(records[r].data)) {
        short_fills += run < 2 * kCafMinFill;
        long_fills += run > frame.width;
      }
    }
  }
  EXPECT_EQ(r, records.size());
  EXPECT_GT(short_fills, 1000);
  EXPECT_GT(long_fills, 100);
}

// A table that breaks a role the game gives an animation by its index is refused, naming the
// line.
TEST(StarterAnimations, RowsKeepTheirIndexNameSizeAndLastFrame) {
  const std::string good = data_source_text("animations.tsv");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {replaced("1\thyper\t128x128", "1\thyper\t64x64"), "hyper is 128x128, not 64x64"},
      {replaced("29\txpl8\t128x128\t9", "29\txpl8\t128x128\t15"), "xpl8's last frame is 9, not 15"},
      {replaced("2\tshld1", "2\tshield"), "animation 2 is shld1, not shield"},
      {replaced("40\tcont6\t64x64\t15\tglow\t144-159\t41\n", ""), "the table has 40 animations, the game 41"},
      {replaced("1\thyper", "2\thyper"), "index 2 where the table has 1"},
      {replaced("ring\t144-159\t2", "ring\t150-170\t2"), "ramp '150-170' is not FIRST-LAST within 1-159"},
      {replaced("ring\t144-159\t2", "spiral\t144-159\t2"), "procedure 'spiral' is not"},
  };
  for (const Case& c : cases) {
    std::vector<AnimationSpec> specs;
    std::string error;
    EXPECT_FALSE(animations_parse(c.text, &specs, &error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
