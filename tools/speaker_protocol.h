// What the data builder and its speaker (tools/app/vorkspeak.cpp) say to each other over one
// stream, in this machine's byte order:
//   request: int32 pitch, int32 speed, uint32 n, n bytes of words
//   answer:  uint32 0, uint32 sample rate, uint32 n, n signed 16-bit mono frames
//         or uint32 1, uint32 n, n bytes of the reason it said nothing
// The streams are sockets, written without SIGPIPE: a side that has gone is an error to tell,
// not the end of the process. Also the plumbing both sides share with their child processes:
// every wait for a voice has a deadline, so that a synthesiser that hangs fails the build with
// its voice named instead of stopping it without a word.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kSpeakerSaid = 0;
inline constexpr uint32_t kSpeakerFailed = 1;
// Far above the two seconds a voice may last, and any words a voice has.
inline constexpr uint32_t kSpeakerMaxBytes = 1u << 24;

// How long one voice may take to be spoken, its process's start and end included: a voice
// takes some tens of milliseconds, a few hundred on a busy machine. The speaker gets its own
// deadline as its argument; the builder waits for a speaker's answer longer, so that a
// synthesiser that hangs is told by the speaker and a speaker that hangs by the builder.
inline constexpr std::chrono::milliseconds kSynthesiserDeadline{20000};
inline constexpr std::chrono::milliseconds kSpeakerDeadline{30000};

using SpeakerClock = std::chrono::steady_clock;

// Waits until fd can be read (or has ended or failed, which the read then tells) or the
// deadline passes: false when it passed first.
inline bool readable_by(int fd, SpeakerClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SpeakerClock::now()).count();
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, int(std::clamp<decltype(left)>(left, 0, 1 << 30)));
    if (n > 0 || (n < 0 && errno != EINTR)) return true;
    if (n == 0 && left <= 0) return false;
  }
}

// All of the bytes, or false (the stream ended or failed, or the deadline passed).
inline bool speaker_read(int fd, void* to, size_t n, SpeakerClock::time_point deadline = SpeakerClock::time_point::max()) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    if (deadline != SpeakerClock::time_point::max() && !readable_by(fd, deadline)) return false;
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

// Everything until the stream ends (or fails); false when the deadline passed first.
inline bool read_to_end(int fd, std::vector<uint8_t>* out, SpeakerClock::time_point deadline) {
  uint8_t buf[65536];
  for (;;) {
    if (!readable_by(fd, deadline)) return false;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) out->insert(out->end(), buf, buf + n);
    else if (n == 0 || errno != EINTR) return true;
  }
}

// The child's wait status, once it has ended.
inline int wait_for_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// A child that has not answered in time: killed and waited for.
inline void kill_child(pid_t pid) {
  kill(pid, SIGKILL);
  wait_for_child(pid);
}

// "20 s", "0.25 s".
inline std::string seconds_text(std::chrono::milliseconds t) {
  std::string s = std::to_string(t.count() / 1000);
  if (const auto ms = t.count() % 1000) {
    std::string part = std::to_string(1000 + ms).substr(1);
    s += "." + part.substr(0, part.find_last_not_of('0') + 1);
  }
  return s + " s";
}

// What a voice that had no answer in time is told, its words cut short enough for one line.
inline constexpr std::string_view kHungOnVoice = "the synthesiser hung on voice ";
inline std::string hung_on_voice(std::string_view words, const std::string& how) {
  constexpr size_t kShown = 60;
  const std::string shown = words.size() > kShown ? std::string(words.substr(0, kShown)) + "..." : std::string(words);
  return std::string(kHungOnVoice) + "\"" + shown + "\": " + how;
}
