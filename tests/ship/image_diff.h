// Helpers of the record-image tests: write a record, and find which bytes two images
// differ in, so a field set to a marker shows exactly where it lies in the image.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "i32/bytes.h"

template <class Record, class Writer>
std::vector<uint8_t> image_of(const Record& r, Writer write) {
  ByteWriter w;
  write(w, r);
  return w.data();
}

// First and one-past-last differing byte; {0, 0} when equal.
inline std::pair<size_t, size_t> diff_range(const std::vector<uint8_t>& a,
                                            const std::vector<uint8_t>& b) {
  size_t first = 0, last = 0;
  bool any = false;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      if (!any) first = i;
      any = true;
      last = i + 1;
    }
  return {first, last};
}

inline uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}
inline uint16_t le16(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}
