/*
 * Loads PCX pictures from a library built in memory and checks what load_image_pcx returns or
 * refuses. The fixture encodes one good picture, derives a four-bit record and five bad ones from
 * it by changing header bytes or cutting the end, and opens them all as one library. One test
 * reads the good records back; the other expects each bad or absent one to end the program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "screens_fixture.h"
#include "tools/library_writer.h"
#include "tools/pcx_writer.h"

namespace {

// A 3 x 2 picture with a palette of its own.
PcxPicture small_picture() {
  PcxPicture p;
  p.width = 3;
  p.height = 2;
  p.pixels = {1, 2, 3, 4, 5, 6};
  for (size_t i = 0; i < 768; ++i) p.palette[i] = uint8_t(i % 64);
  return p;
}

// The same record as a 16-colour picture: bits per pixel 4 and its 48-byte header palette of
// 8-bit components.
std::vector<uint8_t> as_four_bit(std::vector<uint8_t> record) {
  record[3] = 4;
  // Components run from 255 down to 255 - 5 x 47 = 20, so none wraps round in its byte.
  for (size_t i = 0; i < 48; ++i) record[16 + i] = uint8_t(255 - 5 * i);
  return record;
}

class PictureLibrary : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    const std::vector<uint8_t> eight = pcx_encode(small_picture());
    // A PCX header takes 128 bytes, so only two bytes of pixel data remain.
    std::vector<uint8_t> cut(eight.begin(), eight.begin() + 130);
    // The 256-colour palette ends the file as one marker byte and 768 components, 769 bytes in
    // all.
    std::vector<uint8_t> no_palette(eight.begin(), eight.end() - 769);
    std::vector<uint8_t> wide = eight;
    wide[8] = 9;  // xmax beyond the 4 bytes of a row
    std::vector<uint8_t> reversed = eight;
    reversed[4] = 5;  // xmin above xmax
    std::vector<uint8_t> old = eight;
    old[1] = 3;
    std::string error;
    image_ = library_image({{"EIGHT.PCX", eight},
                            {"FOUR.PCX", as_four_bit(eight)},
                            {"CUT.PCX", cut},
                            {"NOPAL.PCX", no_palette},
                            {"WIDE.PCX", wide},
                            {"BACK.PCX", reversed},
                            {"OLD.PCX", old}},
                           LibraryFormat::kNew, &error);
    ASSERT_FALSE(image_.empty()) << error;
    MfsCloseAll();
    MfsSetLimits(256, 0);
    // The fmemopen stream reads from image_ in place, so image_ is a member and must stay
    // unchanged until TearDown closes the library.
    library_ = MfsOpenLibraryStream(0, fmemopen(image_.data(), image_.size(), "rb"), "screens.res");
    ASSERT_GT(library_, 0);
  }
  void TearDown() override {
    MfsCloseAll();
    ScreensTest::TearDown();
  }
  std::vector<uint8_t> image_;
  int library_ = 0;
};

TEST_F(PictureLibrary, EightAndFourBitPalettesAreDividedByFourAndRowsComeBottomFirst) {
  ScreenImage image;
  uint8_t palette[768];
  // 0xAA is 170, above the largest component of 63, so a byte the loader leaves alone stands out.
  std::fill(std::begin(palette), std::end(palette), 0xAA);
  // Any position but the fixture's (0, 0) will do; the checks below show that loading leaves it as
  // it was.
  fg_move(12, 34);
  load_image_pcx(library_, "EIGHT.PCX", &image, palette);
  ASSERT_EQ(image.height, 2);
  ASSERT_EQ(image.width, 3);
  // The bottom row first.
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 6), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(palette[i], i % 64) << i;
  EXPECT_EQ(fg_getxpos(), 12);
  EXPECT_EQ(fg_getypos(), 34);

  std::fill(std::begin(palette), std::end(palette), 0xAA);
  load_image_pcx(library_, "FOUR.PCX", &image, palette);
  EXPECT_EQ(image.width, 3);
  for (size_t i = 0; i < 48; ++i) ASSERT_EQ(palette[i], (255 - 5 * i) / 4) << i;
  EXPECT_EQ(palette[48], 0xAA);  // the other entries stay as they were
  // Without a palette buffer the picture loads all the same.
  load_image_pcx(library_, "EIGHT.PCX", &image, nullptr);
  EXPECT_EQ(image.pixels[0], 4);
  free_image(&image);
}

TEST_F(PictureLibrary, AMissingOrRefusedPictureEndsTheProgram) {
  ScreenImage image;
  uint8_t palette[768];
  // EXPECT_EXIT runs the load in a child process, so the exit does not stop the remaining tests.
  EXPECT_EXIT(load_image_pcx(library_, "NONE.PCX", &image, palette), ::testing::ExitedWithCode(1),
              "FATAL ERROR, FRONTEND: Could not find NONE.PCX");
  const struct {
    const char* name;
    const char* why;
  } kRefused[] = {
      {"CUT.PCX", "its data does not decode"},
      {"NOPAL.PCX", "its data does not decode"},
      {"WIDE.PCX", "wider than its rows"},
      {"BACK.PCX", "no picture in its extents"},
      {"OLD.PCX", "not a version 5 PCX"},
  };
  // A refused picture reports its reason first and then ends with the message of a missing one, so
  // the pattern has to span line breaks.
  for (const auto& r : kRefused)
    EXPECT_EXIT(load_image_pcx(library_, r.name, &image, palette), ::testing::ExitedWithCode(1),
                std::string("Picture ") + r.name + " refused: " + r.why + "(.|\n)*Could not find " + r.name)
        << r.name;
}

}  // namespace
