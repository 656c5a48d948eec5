// Little-endian byte reader and writer for fixed-layout record images (player record,
// craft records, save games). The reader is bounds-checked: reading past the end yields
// zeros and sets a failure flag that the caller tests once at the end, so a short or
// damaged image can never read outside its buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }

  // Copies n bytes to dst; past the end, dst is zero-filled and the reader fails.
  void bytes(void* dst, size_t n) {
    if (!take(n)) {
      std::memset(dst, 0, n);
      return;
    }
    std::memcpy(dst, data_ + pos_ - n, n);
  }
  void skip(size_t n) { take(n); }

  uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() {
    if (!take(2)) return 0;
    const uint8_t* p = data_ + pos_ - 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    if (!take(4)) return 0;
    const uint8_t* p = data_ + pos_ - 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  template <class T, size_t N>
  void u16s(T (&dst)[N]) {
    for (auto& v : dst) v = static_cast<T>(u16());
  }
  template <class T, size_t N>
  void u32s(T (&dst)[N]) {
    for (auto& v : dst) v = static_cast<T>(u32());
  }

 private:
  bool take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      pos_ = size_;
      return false;
    }
    pos_ += n;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  const std::vector<uint8_t>& data() const { return buf_; }
  size_t pos() const { return buf_.size(); }

  void bytes(const void* src, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(src);
    buf_.insert(buf_.end(), p, p + n);
  }
  void u8(uint8_t v) { buf_.push_back(v); }
  void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
  void u16(uint16_t v) {
    buf_.push_back(static_cast<uint8_t>(v));
    buf_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }

  template <class T, size_t N>
  void u16s(const T (&src)[N]) {
    for (auto v : src) u16(static_cast<uint16_t>(v));
  }
  template <class T, size_t N>
  void u32s(const T (&src)[N]) {
    for (auto v : src) u32(static_cast<uint32_t>(v));
  }

 private:
  std::vector<uint8_t> buf_;
};
