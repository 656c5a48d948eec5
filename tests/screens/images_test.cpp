#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screens_fixture.h"

namespace {

using ImageBlits = ScreensTest;

// A 5 x 7 source with a different value in every pixel and 0s for the transparent copies.
ScreenImage source_image() {
  std::vector<std::vector<uint8_t>> rows(5, std::vector<uint8_t>(7));
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 7; ++c) rows[r][c] = (r + c) % 4 == 0 ? 0 : uint8_t(10 * (r + 1) + c);
  return image_of(rows);
}

// The copy every clipped call must match: negative source positions become 0, then each pixel
// of the rectangle lands where it falls, if it lies inside both pictures.
void reference_copy(std::vector<std::vector<int>>& to, const ScreenImage& from, int sy, int sx, int h, int w, int dy,
                    int dx, bool transparent) {
  sy = std::max(sy, 0);
  sx = std::max(sx, 0);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int fr = sy + r, fc = sx + c, tr = dy + r, tc = dx + c;
      if (fr >= from.height || fc >= from.width) continue;
      if (tr < 0 || tc < 0 || tr >= int(to.size()) || tc >= int(to[0].size())) continue;
      const int v = pixel(from, fr, fc);
      if (!transparent || v) to[tr][tc] = v;
    }
}

struct ClipCase {
  const char* what;
  int sy, sx, h, w, dy, dx;
  bool transparent;
};

const ClipCase kClipCases[] = {
    {"inside", 1, 2, 3, 4, 1, 1, false},
    {"transparent", 0, 0, 5, 7, 0, 0, true},
    {"negative source row", -2, 1, 4, 3, 0, 0, false},
    {"negative source column", 0, -3, 2, 9, 2, 0, false},
    {"source beyond the bottom", 3, 0, 9, 3, 0, 0, false},
    {"source beyond the right", 0, 5, 2, 9, 0, 0, false},
    {"source entirely below", 5, 0, 2, 2, 0, 0, false},
    {"source entirely right", 0, 7, 2, 2, 0, 0, false},
    {"negative destination row", 0, 0, 5, 7, -2, 1, false},
    {"negative destination column", 1, 0, 3, 7, 0, -4, true},
    {"destination beyond the bottom", 0, 0, 5, 7, 4, 0, false},
    {"destination beyond the right", 0, 0, 5, 7, 0, 6, false},
    {"destination at its height", 0, 0, 2, 2, 6, 0, false},
    {"destination at its width", 0, 0, 2, 2, 0, 8, false},
    {"destination entirely above", 0, 0, 2, 2, -2, 0, false},
    {"zero size", 0, 0, 0, 3, 0, 0, false},
};

TEST_F(ImageBlits, CopyImagePartClipsAsTheReferenceCopies) {
  ScreenImage source = source_image();
  for (const ClipCase& c : kClipCases) {
    ScreenImage destination = image_of(std::vector<std::vector<uint8_t>>(6, std::vector<uint8_t>(8, 0xEE)));
    std::vector<std::vector<int>> expected(6, std::vector<int>(8, 0xEE));
    reference_copy(expected, source, c.sy, c.sx, c.h, c.w, c.dy, c.dx, c.transparent);
    copy_image_part(&destination, &source, c.sy, c.sx, c.h, c.w, c.dy, c.dx, c.transparent);
    for (int r = 0; r < 6; ++r)
      for (int col = 0; col < 8; ++col) ASSERT_EQ(pixel(destination, r, col), expected[r][col]) << c.what << " at " << r << "," << col;
    free_image(&destination);
  }
  free_image(&source);
}

TEST_F(ImageBlits, DrawImagePartClipsAsTheReferenceCopiesOntoTheScreen) {
  ScreenImage source = source_image();
  // Where the rectangle lands on the screen: near the top-left corner, or past the screen's edges.
  const struct {
    int y, x;
  } kPlaces[] = {{100, 200}, {-2, -3}, {477, 636}};
  for (const auto& place : kPlaces)
    for (const ClipCase& c : kClipCases) {
      if (c.dy != 0 || c.dx != 0) continue;  // the screen position comes from the places
      host_display_fill_rect(0, 0, 639, 479, 0x77);
      draw_image_part(&source, c.sy, c.sx, c.h, c.w, place.y, place.x, c.transparent);
      // The screen around the place, as a picture of its own whose origin is 10 rows and
      // columns up and left of the place.
      std::vector<std::vector<int>> expected(30, std::vector<int>(30, 0x77));
      reference_copy(expected, source, c.sy, c.sx, c.h, c.w, 10, 10, c.transparent);
      for (int r = 0; r < 30; ++r)
        for (int col = 0; col < 30; ++col) {
          const int y = place.y - 10 + r, x = place.x - 10 + col;
          if (y < 0 || x < 0 || y > 479 || x > 639) continue;
          ASSERT_EQ(host_display_pixel(x, y), expected[r][col])
              << c.what << " at place " << place.y << "," << place.x << ", screen " << y << "," << x;
        }
    }
  free_image(&source);
}

TEST_F(ImageBlits, EmptyImagesDoNothing) {
  ScreenImage empty;
  ScreenImage some = source_image();
  host_display_fill_rect(0, 0, 639, 479, 5);
  fg_move(33, 44);
  draw_image(&empty, 0, 0, 0);
  draw_image_part(&empty, 0, 0, 5, 5, 0, 0, 0);
  draw_image_recoloured(&empty, 0, 0, 5, 6, 0);
  copy_image_part(&some, &empty, 0, 0, 5, 5, 0, 0, 0);
  copy_image_part(&empty, &some, 0, 0, 5, 5, 0, 0, 0);
  free_image(&empty);
  EXPECT_EQ(host_display_pixel(0, 0), 5);
  EXPECT_EQ(pixel(some, 0, 1), 11);
  EXPECT_EQ(empty.pixels, nullptr);
  // Every call puts the graphics cursor back.
  EXPECT_EQ(fg_getxpos(), 33);
  EXPECT_EQ(fg_getypos(), 44);
  free_image(&some);
}

TEST_F(ImageBlits, DrawnImagesAreGrabbedBackRowForRow) {
  ScreenImage source = source_image();
  fg_move(7, 9);
  draw_image(&source, 200, 300, 0);
  // Top-left corner at (300, 200): row r of the image is screen row 200 + r.
  EXPECT_EQ(host_display_pixel(301, 200), 11);
  EXPECT_EQ(host_display_pixel(301, 204), 51);
  ScreenImage grabbed;
  ASSERT_EQ(grab_image(&grabbed, 200, 300, 5, 7, 0), 1);
  ASSERT_EQ(grabbed.height, 5);
  ASSERT_EQ(grabbed.width, 7);
  EXPECT_TRUE(std::equal(grabbed.pixels, grabbed.pixels + 35, source.pixels));
  EXPECT_EQ(fg_getxpos(), 7);
  EXPECT_EQ(fg_getypos(), 9);

  // Into a buffer the image owns: the size must hold the rectangle, and there must be a buffer.
  EXPECT_EQ(grab_image(nullptr, 0, 0, 2, 2, 0), 0);
  EXPECT_EQ(grab_image(&grabbed, 200, 300, 5, 7, 34), 0);
  ScreenImage bare;
  EXPECT_EQ(grab_image(&bare, 200, 300, 1, 1, 4), 0);
  EXPECT_EQ(grab_image(&grabbed, 201, 301, 2, 3, 35), 1);
  EXPECT_EQ(grabbed.height, 2);
  EXPECT_EQ(grabbed.width, 3);
  EXPECT_EQ(pixel(grabbed, 0, 0), 21);

  // Transparent drawing leaves the screen where the image has 0.
  host_display_fill_rect(0, 0, 639, 479, 9);
  draw_image(&source, 0, 0, 1);
  EXPECT_EQ(host_display_pixel(0, 0), 9);
  EXPECT_EQ(host_display_pixel(1, 0), 11);
  free_image(&source);
  free_image(&grabbed);
}

TEST_F(ImageBlits, CutAndRecolouredCopies) {
  ScreenImage source = source_image();
  ScreenImage cut;
  EXPECT_EQ(cut_image(&source, &cut, 1, 2, 3, 2), 1);
  ASSERT_EQ(cut.height, 3);
  ASSERT_EQ(cut.width, 2);
  EXPECT_EQ(pixel(cut, 0, 0), 22);
  EXPECT_EQ(pixel(cut, 2, 1), 43);

  // 22 becomes 99 in the copy, not in the source; 0 stays see-through.
  ScreenImage target = image_of(std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(3, 7)));
  copy_image_recoloured(&target, &cut, 0, 1, 22, 99, 1);
  EXPECT_EQ(pixel(target, 0, 1), 99);
  EXPECT_EQ(pixel(target, 1, 1), 7);  // the cut's 0 there
  EXPECT_EQ(pixel(target, 0, 0), 7);
  EXPECT_EQ(pixel(cut, 0, 0), 22);

  host_display_fill_rect(0, 0, 639, 479, 1);
  draw_image_recoloured(&source, 10, 10, 11, 200, 0);
  EXPECT_EQ(host_display_pixel(11, 10), 200);
  EXPECT_EQ(host_display_pixel(10, 10), 0);
  EXPECT_EQ(pixel(source, 0, 1), 11);
  free_image(&source);
  free_image(&cut);
  free_image(&target);
}

TEST_F(ImageBlits, SlideEndsOnTheSecondPictureOverTheBackground) {
  // Background 3s; a of 1s and b of 2s with a see-through column at the right.
  create_image(&g_screen_background, nullptr, 480, 640);
  std::fill(g_screen_background.pixels, g_screen_background.pixels + 640 * 480, 3);
  ScreenImage a = image_of(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(10, 1)));
  ScreenImage b = image_of(std::vector<std::vector<uint8_t>>(4, {2, 2, 2, 2, 2, 2, 2, 2, 2, 0}));
  for (int step : {3, -4, 0, 10}) {
    host_display_fill_rect(0, 0, 639, 479, 0);
    slide_images(&a, &b, 50, 60, step);
    for (int x = 60; x < 69; ++x) EXPECT_EQ(host_display_pixel(x, 50), 2) << step;
    EXPECT_EQ(host_display_pixel(69, 53), 3) << step;
    EXPECT_EQ(host_display_pixel(70, 53), 0) << step;
  }
  free_image(&a);
  free_image(&b);
}

TEST_F(ImageBlits, ImagesBeyondTheLargestSideStayEmpty) {
  ScreenImage image;
  for (const auto& [h, w] : {std::pair{0, 5}, {5, -1}, {kScreenImageMaxSide + 1, 1}, {1, kScreenImageMaxSide + 1}}) {
    create_image(&image, nullptr, h, w);
    EXPECT_EQ(image.pixels, nullptr) << h << " x " << w;
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.width, 0);
  }
  create_image(&image, nullptr, 2, 3);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.pixels[5], 0);
  free_image(&image);
}

}  // namespace
