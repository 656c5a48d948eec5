// Little-endian readers and writers of fixed record images, for the serializer pairs of the
// player-ship library's records. The reader never reads past its span: a read beyond it gives
// zeros and marks the reader failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Converts fixed record images to values and back, low byte first whatever the host's byte order.
// The typed reads all end in bytes(), which holds the only bounds check and moves the position
// only after a successful copy, so a caller can read a whole record and test ok() once at the end.
// The writer appends to a vector it is given. The image carries no tags, so both sides of a pair
// must keep the same field order and widths.
class RecordReader {
 public:
  RecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }

  uint8_t u8() {
    uint8_t v = 0;
    bytes(&v, 1);
    return v;
  }
  uint16_t u16() {
    uint8_t b[2] = {};
    bytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() {
    uint8_t b[4] = {};
    bytes(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 |
                                static_cast<uint32_t>(b[3]) << 24);
  }
  void bytes(void* out, size_t n) {
    // The subtraction cannot wrap because pos_ never passes size_, whereas pos_ + n could overflow
    // for a huge n. A failure sticks: later reads that would fit still give zeros.
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class RecordWriter {
 public:
  explicit RecordWriter(std::vector<uint8_t>* out) : out_(out) {}
  void u8(uint8_t v) { out_->push_back(v); }
  void u16(uint16_t v) {
    out_->push_back(static_cast<uint8_t>(v));
    out_->push_back(static_cast<uint8_t>(v >> 8));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), p, p + n);
  }

 private:
  // Borrowed, so the vector must outlive the writer.
  std::vector<uint8_t>* out_;
};
