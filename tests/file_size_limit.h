// Runs a call with the files the process writes limited in size, as a full disk or a quota
// limits them: a write past the limit fails (the signal that would end the program is ignored
// meanwhile). The limit and the signal are put back afterwards.
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <functional>

inline void with_file_size_limit(size_t bytes, const std::function<void()>& call) {
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = bytes;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  call();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
}
