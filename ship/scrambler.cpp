#include "scrambler.h"

#include <cstring>
#include <string>

namespace {

// The block permutation: the 8 bytes of a block as the rows of an 8x8 bit matrix, transposed.
// Bit c of byte r trades places with bit r of byte c, so every byte gets one bit of every
// other byte, and applying it twice gives the block back.
void permute_block(uint8_t* b) {
  uint8_t out[8] = {};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (b[r] & (1u << c)) out[c] |= static_cast<uint8_t>(1u << r);
  std::memcpy(b, out, 8);
}

void permute_all(uint8_t* data, int size) {
  for (int start = 0; start < size - 4; start += 8) permute_block(data + start);
}

}  // namespace

int32_t scramble_checksum(const uint8_t* data, int size) {
  uint32_t sum = 0;
  for (int i = 0; i < size - 4; ++i) sum += data[i];
  return static_cast<int32_t>(sum);
}

int scramble_extent(int size) {
  if (size <= 4) return size < 0 ? 0 : size;
  int blocks = (size - 4 + 7) / 8;
  return blocks * 8 > size ? blocks * 8 : size;
}

int32_t scramble_block(uint8_t* data, int size, int mode, int32_t checksum) {
  if (mode == 0) {
    if (size < 4 || scramble_checksum(data, size) != checksum) return 1;
    permute_all(data, size);
    return 0;
  }
  permute_all(data, size);
  return mode == 1 ? scramble_checksum(data, size) : 0;
}

const char* ScrambledLineReader::ReadLine() {
  if (!stream_) return nullptr;
  int n = std::fgetc(stream_);
  if (n == EOF) return nullptr;
  if (n > 0 && std::fread(buffer_, 1, static_cast<size_t>(n), stream_) != static_cast<size_t>(n))
    return nullptr;
  // A line too short to hold its checksum means nothing; it is refused.
  if (n < 4) return nullptr;
  // The tail of a partial last block is not part of the line: keep it fixed.
  std::memset(buffer_ + n, 0, sizeof(buffer_) - static_cast<size_t>(n));
  int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(buffer_[n - 4]) |
                                        static_cast<uint32_t>(buffer_[n - 3]) << 8 |
                                        static_cast<uint32_t>(buffer_[n - 2]) << 16 |
                                        static_cast<uint32_t>(buffer_[n - 1]) << 24);
  if (scramble_block(buffer_, n, 0, stored) != 0) return nullptr;
  buffer_[n - 4] = 0;
  return reinterpret_cast<const char*>(buffer_);
}

const char* TextLineReader::ReadLine() {
  if (!stream_) return nullptr;
  int len = 0;
  int c = 0;
  while (len < kLineMax) {
    c = std::fgetc(stream_);
    if (c == EOF) return nullptr;
    if (c == '\r') {
      std::ungetc(c, stream_);
      break;
    }
    buffer_[len++] = static_cast<char>(c);
  }
  buffer_[len] = 0;
  if (std::fgetc(stream_) != '\r') return nullptr;
  if (std::fgetc(stream_) != '\n') return nullptr;
  return buffer_;
}
