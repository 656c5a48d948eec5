// A bounded little-endian reader over one record image, for the start-up loaders. Every
// read is checked against the record's end first; running past it is a data error that
// names the file, so a loader never reads outside the record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "i32/bytes.h"
#include "objects.h"

class DataCursor {
 public:
  // A loader with its own fault exit names it; it must not return.
  using Fault = void (*)(const char* file, const char* message);
  DataCursor(const char* file, const uint8_t* data, size_t size, Fault fault = nullptr)
      : file_(file), data_(data), size_(size), fault_(fault) {}

  const char* file() const { return file_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }

  // Ends the program with a message naming the file.
  template <typename... Args>
  [[noreturn]] void fail(const char* format, Args... args) const {
    char message[200];
    std::snprintf(message, sizeof message, format, args...);
    if (fault_) fault_(file_, message);
    objects_data_error(file_, message);
  }

  // Returns the next n bytes and steps over them.
  const uint8_t* take(size_t n) {
    if (n > remaining()) fail("truncated at byte %zu (%zu more bytes needed)", pos_, n - remaining());
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // Checked here (a data error), decoded by the shared little-endian reader.
  uint8_t u8() { return *take(1); }
  uint16_t u16() { return ByteReader(take(2), 2).u16(); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return ByteReader(take(4), 4).i32(); }

  // A count that must not be negative and whose items of at least min_item_bytes each must
  // fit in what is left of the record.
  int count16(const char* what, size_t min_item_bytes) {
    size_t at = pos_;
    int n = i16();
    if (n < 0) fail("%s %d at byte %zu is negative", what, n, at);
    if (static_cast<size_t>(n) * min_item_bytes > remaining())
      fail("%s %d at byte %zu does not fit the %zu bytes left", what, n, at, remaining());
    return n;
  }

  // Moves to byte `at` of the record (its end included).
  void seek(size_t at) {
    if (at > size_) fail("offset %zu lies past the end (%zu bytes)", at, size_);
    pos_ = at;
  }

  // Trailing bytes mean the record is not what the counts say.
  void expect_end() const {
    if (pos_ != size_) fail("%zu bytes left over after the last item", size_ - pos_);
  }

 private:
  const char* file_;
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  Fault fault_;
};
