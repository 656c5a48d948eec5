#include <gtest/gtest.h>

#include <string>

#include "databases.h"
#include "idx_data.h"
#include "scrambled_lines.h"
#include "scrambler.h"

namespace {
std::string idx_dir() { return std::string(VORK_SOURCE_DIR) + "/data/idx"; }
}  // namespace

TEST(IdxData, StarterTablesEncodeToTheDatabaseSizes) {
  std::vector<IdxRecordImage> images;
  std::string error;
  ASSERT_TRUE(idx_build_records(idx_dir(), &images, &error)) << error;
  ASSERT_EQ(images.size(), 8u);
  const size_t sizes[6] = {95 * 106, 19 * 29, 358 * 57, 29 * 44, 81 * 81, 25 * 73};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(images[i].name, kIdxRecordNames[i]);
    EXPECT_EQ(images[i].bytes.size(), sizes[i]) << images[i].name;
  }
  EXPECT_FALSE(images[6].bytes.empty());
  EXPECT_FALSE(images[7].bytes.empty());
}

TEST(IdxData, BadTablesAreRefusedWithTheLine) {
  struct Case {
    const char* record;
    std::string text;
    const char* message;  // part of the error
  } cases[] = {
      {"power.idx", "row\tname\tmaximum\tminimum\n0\tENGINES\t10\t5\n", "1 rows, the database has 19"},
      {"power.idx", "row\tname\tmaximum\n0\tENGINES\t10\t5\n", "4 fields, the header names 3"},
      {"power.idx", "row\tname\tmaximum\tminimum\n0\tA NAME OF MORE THAN 24 CHARS\t10\t5\n",
       "longer than 24"},
      {"power.idx", "row\tname\tmaximum\tminimum\n0\tENGINES\tten\t5\n", "not a number"},
      {"message.idx", "row\tvoice\ttext\n0\tA.WAV\t%d%%\n", "not \"%s\""},
      {"message.idx", "row\tvoice\ttext\n0\tA.WAV\t%s %s\n", "more than one"},
      {"navdata.idx", "id\tname\n70000\tFAR\n", "outside 0..65535"},
      {"planet.idx", "# nothing\n", "no header"},
      {"nosuch.idx", "a\n", "no database named"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(idx_encode_table(c.record, c.text, &out, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(idx_encode_table("navdata.idx", "id\tname\n# a comment\n\n3\tCAMP\n", &out, &error))
      << error;
  EXPECT_EQ(out, (std::vector<uint8_t>{'C', 'A', 'M', 'P', 0, 3, 0}));
}

TEST(ScrambledLines, WriterPadsTextsToWholeBlocks) {
  struct Case {
    std::string text;
    size_t bytes;  // length byte + padded text + checksum
  } cases[] = {{"", 5}, {"A", 13}, {"12345678", 13}, {"123456789", 21},
               {std::string(248, 'x'), 253}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(append_scrambled_line(&out, c.text));
    ASSERT_EQ(out.size(), c.bytes);
    EXPECT_EQ(out[0], c.bytes - 1);
    // The line unscrambles in place to the text and its NUL padding.
    std::vector<uint8_t> body(out.begin() + 1, out.end());
    body.resize(scramble_extent(static_cast<int>(body.size())) + 8);
    int n = out[0];
    int32_t sum = static_cast<int32_t>(body[n - 4] | body[n - 3] << 8 | body[n - 2] << 16 |
                                       static_cast<uint32_t>(body[n - 1]) << 24);
    ASSERT_EQ(scramble_block(body.data(), n, 0, sum), 0);
    body[n - 4] = 0;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data())), c.text);
  }
  std::vector<uint8_t> out;
  EXPECT_FALSE(append_scrambled_line(&out, std::string(249, 'x')));
  EXPECT_FALSE(append_scrambled_line(&out, std::string("a\0b", 3)));
  EXPECT_TRUE(out.empty());
  std::string error;
  EXPECT_FALSE(write_scrambled_lines({"ok", std::string(300, 'y')}, &out, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
}
