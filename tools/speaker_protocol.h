// What the data builder and its speaker (tools/app/vorkspeak.cpp) say to each other over one
// stream, in this machine's byte order:
//   request: int32 pitch, int32 speed, uint32 n, n bytes of words
//   answer:  uint32 0, uint32 sample rate, uint32 n, n signed 16-bit mono frames
//         or uint32 1, uint32 n, n bytes of the reason it said nothing
// The streams are sockets, written without SIGPIPE: a side that has gone is an error to tell,
// not the end of the process. Also the plumbing both sides share with their child processes.
#pragma once
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kSpeakerSaid = 0;
inline constexpr uint32_t kSpeakerFailed = 1;
// Far above the two seconds a voice may last, and any words a voice has.
inline constexpr uint32_t kSpeakerMaxBytes = 1u << 24;

// All of the bytes, or false.
inline bool speaker_read(int fd, void* to, size_t n) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

inline bool speaker_write(int fd, const void* from, size_t n) {
  const auto* p = static_cast<const char*>(from);
  while (n > 0) {
    const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= size_t(put);
  }
  return true;
}

// Everything until the stream ends (or fails).
inline void read_to_end(int fd, std::vector<uint8_t>* out) {
  uint8_t buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) out->insert(out->end(), buf, buf + n);
    else if (n == 0 || errno != EINTR) break;
  }
}

// The child's wait status, once it has ended.
inline int wait_for_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}
