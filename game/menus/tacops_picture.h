// A picture the tactical map keeps of what one of its layers wrote over the frame, put back by
// copying while everything the layer's drawing reads stays as it was. The key is compared byte
// for byte: it must have no padding and be zeroed before it is filled.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "gfx/framebuffer.h"

template <typename Key>
class TacopsKeptPicture {
  static_assert(std::has_unique_object_representations_v<Key>, "a key compared byte for byte has no padding");

 public:
  // Draws the layer for key: a new key straight away (a changing layer pays nothing more); the
  // second frame with it draws into two private planes to keep the pixels it writes; the frames
  // after copy them back. Returns true when the picture was put back without drawing.
  template <typename Draw>
  bool draw(const Key& key, Draw draw_layer) {
    if (seen_ == 0 || std::memcmp(static_cast<const void*>(&key), static_cast<const void*>(&key_), sizeof key) != 0) {
      key_ = key;
      seen_ = 1;
      draw_layer();
      return false;
    }
    if (seen_ == 1) {
      capture(draw_layer);
      seen_ = 2;
      put();
      return false;
    }
    put();
    return true;
  }
  void forget() { seen_ = 0; }

 private:
  struct Run {
    int y, x, n;
    size_t at;
  };

  // A pixel the layer wrote holds the same colour over 0 and over 255, one it left differs.
  template <typename Draw>
  void capture(Draw draw_layer) {
    const int w = g_screen_width, h = g_screen_height, pitch = g_screen_pitch;
    uint8_t* saved[kRowTableEntries];
    std::copy(g_screen_rows, g_screen_rows + kRowTableEntries, saved);
    for (int p = 0; p < 2; ++p) {
      planes_[p].assign(static_cast<size_t>(pitch) * h, p ? 0xFF : 0x00);
      for (int y = 0; y < h; ++y) g_screen_rows[y] = planes_[p].data() + static_cast<size_t>(y) * pitch;
      draw_layer();
    }
    std::copy(saved, saved + kRowTableEntries, g_screen_rows);
    runs_.clear();
    pixels_.clear();
    for (int y = 0; y < h; ++y) {
      const uint8_t* a = planes_[0].data() + static_cast<size_t>(y) * pitch;
      const uint8_t* b = planes_[1].data() + static_cast<size_t>(y) * pitch;
      for (int x = 0; x < w;) {
        if (a[x] != b[x]) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < w && a[x] == b[x]) ++x;
        runs_.push_back(Run{y, start, x - start, pixels_.size()});
        pixels_.insert(pixels_.end(), a + start, a + x);
      }
    }
  }

  void put() const {
    for (const Run& r : runs_) std::memcpy(g_screen_rows[r.y] + r.x, &pixels_[r.at], static_cast<size_t>(r.n));
  }

  Key key_{};
  int seen_ = 0;  // 0 nothing kept; 1 the key was drawn once; 2 its pixels are kept
  std::vector<Run> runs_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> planes_[2];
};
