// The record scrambler that protects the player-record image and the scrambled lines of the
// scenario description files, with its byte-sum checksum, and the two line readers of the
// description files. Scrambling keeps nothing secret: it only keeps casual edits out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Byte sum (wrapping, bytes taken 0-255) of the first size - 4 bytes; 0 when size < 4.
int32_t scramble_checksum(const uint8_t* data, int size);

// Bytes that scramble_block touches for a given size: whole 8-byte blocks cover everything
// below size - 4, so the last block may reach up to 3 bytes past size. Buffers handed to
// scramble_block must be at least this long.
int scramble_extent(int size);

// mode 0: when the checksum of the buffer as stored equals `checksum`, unscramble and return
//         0; otherwise return 1 and leave the buffer as it is (also for size < 4).
// mode 1: scramble and return the checksum of the result.
// other:  only apply the block permutation; returns 0.
int32_t scramble_block(uint8_t* data, int size, int mode, int32_t checksum);

// Longest line text a reader returns.
constexpr int kLineMax = 255;

// What both line readers share: the attached stream, rewinding, the end test and the search
// for a line by its prefix over the reader's own ReadLine.
template <class Reader>
class LineReaderBase {
 public:
  void Attach(FILE* stream) { stream_ = stream; }
  // Reads lines until one starts with the prefix; null when none does.
  const char* FindLine(const char* prefix) {
    const std::string wanted = prefix;  // the prefix may lie in the reader's own buffer
    while (!AtEnd()) {
      const char* line = static_cast<Reader*>(this)->ReadLine();
      if (!line) break;
      if (std::strncmp(line, wanted.c_str(), wanted.size()) == 0) return line;
    }
    return nullptr;
  }
  void Rewind() {
    if (stream_) std::fseek(stream_, 0, SEEK_SET);
  }
  int AtEnd() const { return !stream_ || std::feof(stream_) ? 1 : 0; }

 protected:
  FILE* stream_ = nullptr;  // not owned
};

// Reads lines written as: length byte n, n - 4 scrambled text bytes, int32 checksum.
class ScrambledLineReader : public LineReaderBase<ScrambledLineReader> {
 public:
  // The next line, or null on a short read, a length below 4 or a bad checksum. The text
  // lives in the reader until the next read.
  const char* ReadLine();

 private:
  // 255 bytes of line, room for a partial last block and the terminator.
  uint8_t buffer_[kLineMax + 1 + 8] = {};
};

// Reads plain text lines ended by CR LF, at most 255 characters.
class TextLineReader : public LineReaderBase<TextLineReader> {
 public:
  // The next line without its CR LF, or null when it is longer than 255 characters, lacks
  // the CR LF or the stream ends first.
  const char* ReadLine();

 private:
  char buffer_[kLineMax + 1] = {};
};
