#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ship/scrambler.h"
#include "tools/scrambled_lines.h"

namespace {

struct MemFile {
  explicit MemFile(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
    if (data.empty()) data.push_back(0), empty = true;
    f = fmemopen(data.data(), empty ? 0 : data.size(), "rb");
  }
  ~MemFile() {
    if (f) std::fclose(f);
  }
  std::vector<uint8_t> data;
  bool empty = false;
  FILE* f = nullptr;
};

std::vector<uint8_t> scrambled(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(write_scrambled_lines(lines, &out, &error)) << error;
  return out;
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(Scrambler, ChecksumIsTheByteSumBeforeTheLastFour) {
  std::vector<uint8_t> ff(100, 0xFF);
  EXPECT_EQ(scramble_checksum(ff.data(), 100), 255 * 96);
  std::vector<uint8_t> small = {1, 2, 3, 200, 9, 9, 9, 9};
  EXPECT_EQ(scramble_checksum(small.data(), 8), 206);
  EXPECT_EQ(scramble_checksum(small.data(), 3), 0);
}

TEST(Scrambler, RoundTripRestoresAnyBufferAndTamperingIsCaught) {
  std::mt19937 rng(5);
  // The record image size, a line size and sizes whose last block runs past size - 4.
  for (int size : {24324, 252, 12, 13, 17, 5, 4}) {
    std::vector<uint8_t> original(scramble_extent(size));
    for (uint8_t& b : original) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> buf = original;
    int32_t sum = scramble_block(buf.data(), size, 1, 0);
    EXPECT_EQ(sum, scramble_checksum(buf.data(), size));
    if (size >= 12) {
      EXPECT_NE(buf, original) << size;
    }
    std::vector<uint8_t> stored = buf;
    if (size > 4) {
      buf[(size - 5) / 2] ^= 0x10;  // one changed byte in the checked part
      std::vector<uint8_t> tampered = buf;
      EXPECT_EQ(scramble_block(buf.data(), size, 0, sum), 1) << size;
      EXPECT_EQ(buf, tampered);  // left as it was
      buf = stored;
    }
    EXPECT_EQ(scramble_block(buf.data(), size, 0, sum), 0) << size;
    EXPECT_EQ(buf, original) << size;
  }
  uint8_t tiny[8] = {1, 2, 3};
  EXPECT_EQ(scramble_block(tiny, 3, 0, 0), 1);  // shorter than its checksum: refused
}

TEST(Scrambler, OtherModesOnlyPermute) {
  std::vector<uint8_t> buf(20, 0);
  buf[0] = 0x01;  // bit 0 of byte 0 sits on the diagonal and stays
  buf[1] = 0x01;  // bit 0 of byte 1 moves to bit 1 of byte 0
  EXPECT_EQ(scramble_block(buf.data(), 20, 2, 0), 0);
  EXPECT_EQ(buf[0], 0x03);
  EXPECT_EQ(buf[1], 0x00);
  scramble_block(buf.data(), 20, 7, 0);
  EXPECT_EQ(buf[0], 0x01);
  EXPECT_EQ(buf[1], 0x01);
}

TEST(ScrambledLineReader, ReadsFindsRewindsAndRefusesBadLines) {
  MemFile file(scrambled({"TITLE=Rescue at Tulon", "", "BRIEF=Escort the convoy", "END"}));
  ScrambledLineReader reader;
  reader.Attach(file.f);
  EXPECT_STREQ(reader.ReadLine(), "TITLE=Rescue at Tulon");
  EXPECT_STREQ(reader.ReadLine(), "");
  EXPECT_STREQ(reader.FindLine("END"), "END");
  EXPECT_EQ(reader.ReadLine(), nullptr);
  EXPECT_TRUE(reader.AtEnd());
  reader.Rewind();
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_STREQ(reader.FindLine("BRIEF="), "BRIEF=Escort the convoy");
  reader.Rewind();
  EXPECT_EQ(reader.FindLine("NOPE"), nullptr);

  // A prefix that points into the reader's own line still works.
  reader.Rewind();
  const char* title = reader.ReadLine();
  EXPECT_STREQ(reader.FindLine(title), nullptr);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"length below 4", {3, 1, 2, 3}},
      {"length 0", {0}},
      {"cut short", {12, 1, 2, 3}},
      {"empty stream", {}},
  };
  for (Case& c : bad) {
    MemFile f(c.bytes);
    ScrambledLineReader r;
    r.Attach(f.f);
    EXPECT_EQ(r.ReadLine(), nullptr) << c.what;
  }
  std::vector<uint8_t> tampered = scrambled({"HELLO WORLD"});
  tampered[3] ^= 1;
  MemFile f(tampered);
  ScrambledLineReader r;
  r.Attach(f.f);
  EXPECT_EQ(r.ReadLine(), nullptr);
  ScrambledLineReader unattached;
  EXPECT_EQ(unattached.ReadLine(), nullptr);
  EXPECT_TRUE(unattached.AtEnd());
}

TEST(TextLineReader, NeedsCrLfAndAtMost255Characters) {
  struct Case {
    std::string input;
    std::vector<const char*> lines;  // null: the read fails
  } cases[] = {
      {"ONE\r\nTWO\r\n", {"ONE", "TWO", nullptr}},
      {"\r\nX\r\n", {"", "X"}},
      {"LF ONLY\n", {nullptr}},
      {"CR ONLY\rX", {nullptr}},
      {"NO END", {nullptr}},
      {std::string(255, 'a') + "\r\n", {nullptr}},  // checked below against the full text
      {std::string(256, 'a') + "\r\n", {nullptr}},
  };
  for (const Case& c : cases) {
    MemFile f(bytes_of(c.input));
    TextLineReader r;
    r.Attach(f.f);
    if (c.input.size() == 257) {
      EXPECT_EQ(std::string(r.ReadLine()), std::string(255, 'a'));
      continue;
    }
    for (const char* expected : c.lines) {
      const char* got = r.ReadLine();
      if (expected) {
        ASSERT_NE(got, nullptr) << c.input;
        EXPECT_STREQ(got, expected);
      } else {
        EXPECT_EQ(got, nullptr) << c.input;
      }
    }
  }
  // "BROKEN" ends in a CR without its LF: that bad line ends the search, although a matching
  // line follows; the next search goes on after it and finds that line.
  MemFile f(bytes_of("[SCENARIO]\r\nNAME=One\r\nBROKEN\rX\r\nNAME=Two\r\n"));
  TextLineReader r;
  r.Attach(f.f);
  EXPECT_STREQ(r.FindLine("NAME="), "NAME=One");
  EXPECT_EQ(r.FindLine("NAME="), nullptr);
  EXPECT_FALSE(r.AtEnd());
  EXPECT_STREQ(r.FindLine("NAME="), "NAME=Two");
  r.Rewind();
  EXPECT_STREQ(r.FindLine("[SC"), "[SCENARIO]");
}
