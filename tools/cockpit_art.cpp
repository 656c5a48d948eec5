/*
 * Tests a finished cockpit picture against the table of rectangles its displays draw into. One
 * function finds the table entry by art name; the other settles size and colours first, then walks
 * the boxes while marking them in a mask, and last looks for colour 0 that the mask does not
 * cover. It stops at the first fault and returns it as text.
 */
#include "cockpit_art.h"

#include <string_view>
#include <vector>

#include <algorithm>

#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"

namespace {

std::string text_of(const LayoutRect& r) {
  return "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + "," +
         std::to_string(r.y1) + ")";
}

std::vector<LayoutRect> boxes_of(const ArtWindows& w) {
  std::vector<LayoutRect> boxes(w.rects.begin(), w.rects.end());
  boxes.insert(boxes.end(), w.windscreen.begin(), w.windscreen.end());
  for (const LayoutText& t : w.texts) boxes.push_back(layout_text_box(t));
  for (const LayoutLamp& l : w.lamps) boxes.push_back(l.box);
  for (const LayoutReadout& r : w.readouts) boxes.push_back(r.box);
  return boxes;
}

}  // namespace

// The result points into kArtWindows, so the caller does not own it.
const ArtWindows* cockpit_art_windows(const std::string& name) {
  for (const ArtWindows& w : kArtWindows)
    if (name == w.art) return &w;
  return nullptr;
}

std::string cockpit_art_fault(const PcxPicture& p, const ArtWindows& windows) {
  // Must come first: the lookups below index the pixels without a check of their own.
  if (p.planes != 1 || p.width != kScreenWidth || p.height != kScreenHeight ||
      p.pixels.size() != size_t(kScreenWidth) * kScreenHeight)
    return "is not a 640 x 480 picture of one plane";
  const auto at = [&](int x, int y) { return p.pixels[size_t(y) * kScreenWidth + size_t(x)]; };
  for (size_t i = 0; i < p.pixels.size(); ++i)
    if (p.pixels[i] > kCockpitArtLastColour)
      return "colour " + std::to_string(p.pixels[i]) + " at (" + std::to_string(i % kScreenWidth) + "," +
             std::to_string(i / kScreenWidth) + ") is above " + std::to_string(kCockpitArtLastColour);
  const std::vector<LayoutRect> boxes = boxes_of(windows);
  std::vector<uint8_t> open(p.pixels.size(), 0);
  for (const LayoutRect& b : boxes) {
    // Both corners are inclusive, so 639 is the last column allowed. This runs before at() reads
    // any pixel of the box.
    if (b.x0 < 0 || b.y0 < 0 || b.x1 >= kScreenWidth || b.y1 >= kScreenHeight || b.x0 > b.x1 || b.y0 > b.y1)
      return "rectangle " + text_of(b) + " is not on the screen";
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        if (at(x, y) != 0) return "rectangle " + text_of(b) + " is outside the windows";
    // The margin may be opaque or open. Clamping keeps a box at column 0 from marking column -1.
    for (int y = std::max(b.y0 - 1, 0); y <= std::min(b.y1 + 1, kScreenHeight - 1); ++y)
      for (int x = std::max(b.x0 - 1, 0); x <= std::min(b.x1 + 1, kScreenWidth - 1); ++x)
        open[size_t(y) * kScreenWidth + size_t(x)] = 1;
  }
  for (size_t i = 0; i < p.pixels.size(); ++i)
    if (p.pixels[i] == 0 && !open[i])
      return "colour 0 at (" + std::to_string(i % kScreenWidth) + "," + std::to_string(i / kScreenWidth) +
             ") is outside the windows";
  return "";
}
