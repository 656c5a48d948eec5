// The cockpit pictures and the windows their displays need: the check the data builder makes of
// each picture, and the starter pictures passing it.
#include "tools/cockpit_art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "tools/build_steps.h"
#include "tools/screen_art.h"
#include "tests/tools/starter_cockpit_art.h"

namespace {

namespace fs = std::filesystem;

// A 640 x 480 picture in colour 30 with exactly the art's boxes black.
PcxPicture fitting_picture(const ArtWindows& w) {
  PcxPicture p;
  p.width = kScreenWidth;
  p.height = kScreenHeight;
  p.pixels.assign(size_t(kScreenWidth) * kScreenHeight, 30);
  auto open = [&](const LayoutRect& r) {
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) p.pixels[size_t(y) * kScreenWidth + size_t(x)] = 0;
  };
  for (const LayoutRect& r : w.rects) open(r);
  for (const LayoutRect& r : w.windscreen) open(r);
  for (const LayoutText& t : w.texts) open(layout_text_box(t));
  for (const LayoutLamp& l : w.lamps) open(l.box);
  for (const LayoutReadout& r : w.readouts) open(r.box);
  return p;
}

void put(PcxPicture& p, int x, int y, int colour) { p.pixels[size_t(y) * kScreenWidth + size_t(x)] = uint8_t(colour); }

TEST(CockpitArt, EveryViewsPictureHasItsWindowsOnTheScreen) {
  std::set<std::string> names = {"DHBRIDGE.PCX"};
  for (const char* name : g_cockpit_art_names)
    if (name) names.insert(name);
  for (const std::string& name : names) {
    const ArtWindows* w = cockpit_art_windows(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(cockpit_art_fault(fitting_picture(*w), *w), "") << name;
  }
  EXPECT_EQ(names.size(), std::size(kArtWindows));
  EXPECT_EQ(cockpit_art_windows("intfwdn"), nullptr);
}

TEST(CockpitArt, APictureIsRefusedForWhatItCoversOrOpensTooMuch) {
  const ArtWindows& w = *cockpit_art_windows("intfwdn.pcx");
  const LayoutRect spare = kInterceptorLamps[5].box;
  const LayoutRect energy = kInterceptorReadouts[0].box;
  struct Case {
    const char* what;
    void (*change)(PcxPicture&);
    std::string fault;  // "" when the picture still fits
  } cases[] = {
      {"a lamp painted over", [](PcxPicture& p) { put(p, 300, 260, 30); }, "rectangle (293,256)-(308,263) is outside the windows"},
      {"a text's box painted over at its corner, in the canopy under the view",
       [](PcxPicture& p) {
         const LayoutRect b = layout_text_box(kInterceptorTexts[3]);
         put(p, b.x0, b.y0, 30);
       },
       "rectangle (24,228)-(275,249) is outside the windows"},
      {"the canopy painted over beside the view", [](PcxPicture& p) { put(p, 100, 100, 30); },
       "rectangle (24,0)-(615,227) is outside the windows"},
      {"a readout painted over at its corner", [](PcxPicture& p) { put(p, kInterceptorReadouts[0].box.x1, kInterceptorReadouts[0].box.y1, 30); },
       "rectangle (" + std::to_string(energy.x0) + "," + std::to_string(energy.y0) + ")-(" +
           std::to_string(energy.x1) + "," + std::to_string(energy.y1) + ") is outside the windows"},
      {"black a pixel off a lamp", [](PcxPicture& p) { put(p, kInterceptorLamps[5].box.x1 + 1, 275, 0); }, ""},
      {"black two pixels off a lamp", [](PcxPicture& p) { put(p, kInterceptorLamps[5].box.x1 + 2, 275, 0); },
       "colour 0 at (" + std::to_string(spare.x1 + 2) + ",275) is outside the windows"},
      {"a region colour", [](PcxPicture& p) { put(p, 5, 5, 160); }, "colour 160 at (5,5) is above 159"},
      {"the last game colour", [](PcxPicture& p) { put(p, 5, 5, 159); }, ""},
      {"a row short", [](PcxPicture& p) { p.height = 479; p.pixels.resize(size_t(640) * 479); },
       "is not a 640 x 480 picture of one plane"},
  };
  for (const Case& c : cases) {
    PcxPicture p = fitting_picture(w);
    c.change(p);
    EXPECT_EQ(cockpit_art_fault(p, w), c.fault) << c.what;
  }
}

bool inside_any(std::span<const LayoutRect> rects, int x, int y) {
  for (const LayoutRect& r : rects)
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return true;
  return false;
}

// The starter pictures, drawn from data/cockpits/ as the builder draws them, each fit the
// windows of its view and show art (not black) over most of the screen round them and their
// windscreen.
TEST(CockpitArt, TheStarterPicturesFitTheirWindows) {
  ScreenArt art;
  ASSERT_NO_FATAL_FAILURE(draw_starter_cockpit_art(&art));
  for (const ArtWindows& w : kArtWindows) {
    const ScreenArtItem* item = art.find(w.art);
    ASSERT_NE(item, nullptr) << w.art;
    EXPECT_EQ(cockpit_art_fault(item->picture, w), "") << w.art;
    size_t lit = 0, outside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        if (inside_any(w.windscreen, x, y)) continue;
        ++outside;
        lit += item->picture.pixels[size_t(y) * kScreenWidth + size_t(x)] != 0;
      }
    EXPECT_GT(lit, outside / 3) << w.art;
  }
}

// An interceptor seat shows the scene through its canopy, from side frame to side frame, not
// in its view window alone: the canopy holds the view window and the texts the seat writes
// over it (the control, hat, craft name and time texts under the forward view too), and the
// starter pictures leave all of it open.
TEST(CockpitArt, AnInterceptorSeatSeesTheSceneThroughItsWholeCanopy) {
  ScreenArt art;
  ASSERT_NO_FATAL_FAILURE(draw_starter_cockpit_art(&art));
  for (const char* name : {"intfwdn.pcx", "intrearn.pcx"}) {
    SCOPED_TRACE(name);
    const ArtWindows& w = *cockpit_art_windows(name);
    ASSERT_FALSE(w.windscreen.empty());
    const LayoutRect view = std::string(name) == "intfwdn.pcx" ? kInterceptorView[0] : kInterceptorRearView[0];
    std::vector<LayoutRect> over = {view};
    for (const LayoutText& t : w.texts) over.push_back(layout_text_box(t));
    for (const LayoutRect& r : over)
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) ASSERT_TRUE(inside_any(w.windscreen, x, y)) << x << "," << y;
    const PcxPicture& p = art.find(name)->picture;
    int open = 0, rows = 0;
    for (int y = 0; y <= view.y1; ++y, ++rows)
      for (int x = 0; x < kScreenWidth; ++x) open += p.pixels[size_t(y) * kScreenWidth + size_t(x)] == 0;
    EXPECT_GT(open, rows * kScreenWidth * 9 / 10) << "the canopy above the dash is glass";
  }
}

}  // namespace
