// The benchmark program: the library's runner, with each benchmark's reference added to a
// filter that picks the benchmark, and a table of every pair's times, ratio and bound at the
// end. It fails when a benchmark reported an error (a picture that is not the known one, a
// scene it could not set up); a ratio over its bound is marked in the table, not failed, as
// timings on a shared machine vary.
// --lanes=N (1, 4 or 8) runs the lane code no wider than N lanes (raster/lanes.h); --shots=DIR
// writes the checked pictures there (scene.h).
// The standard output holds the runner's report alone, so that its JSON or CSV can be read: what
// the game's code prints there as it runs (a resource library's "File 3 is ..."), goes to the
// standard error, and so does the table when the report is not the console's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "raster/lanes.h"
#include "reference.h"
#include "scene.h"

namespace {

struct Pair {
  std::string benchmark, reference;
  double bound;
};

std::vector<Pair>& pairs() {
  static std::vector<Pair> list;
  return list;
}

// A run of the pair's benchmark: the benchmark itself or one of its cases.
bool run_of(const std::string& run, const std::string& benchmark) {
  return run.compare(0, benchmark.size(), benchmark) == 0 && (run.size() == benchmark.size() || run[benchmark.size()] == '/');
}

// The filter, widened so that a picked benchmark's reference runs too.
std::string with_references(const std::string& filter) {
  if (filter.empty() || filter[0] == '-') return filter;
  std::string wide = "(" + filter + ")";
  try {
    const std::regex picks(filter, std::regex::extended);
    for (const Pair& p : pairs())
      if (std::regex_search(p.benchmark, picks)) wide += "|^" + p.reference + "$";
  } catch (const std::regex_error&) {
    return filter;  // the runner reports it
  }
  return wide;
}

// A stream onto a file descriptor, unbuffered.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return put(&ch, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override { return put(s, n) ? n : 0; }

 private:
  bool put(const char* s, std::streamsize n) {
    while (n > 0) {
      const ssize_t w = write(fd_, s, static_cast<size_t>(n));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      s += w;
      n -= w;
    }
    return true;
  }
  int fd_;
};

void print_to(std::ostream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void print_to(std::ostream& out, const char* format, ...) {
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
  va_end(again);
  out << line;
}

// The display of the runner, keeping each benchmark's median CPU time per iteration.
class Recorder : public benchmark::BenchmarkReporter {
 public:
  Recorder() : display_(benchmark::CreateDefaultDisplayReporter()) {}
  // The report goes to `out`, the runner's complaints to `err`.
  void ReportTo(std::ostream* out, std::ostream* err) {
    SetOutputStream(out);
    SetErrorStream(err);
    display_->SetOutputStream(out);
    display_->SetErrorStream(err);
  }
  // The console's report, for a person: the table of ratios belongs to it.
  bool ForAPerson() const { return dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr; }
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred)
        errors_.push_back(run.benchmark_name() + ": " + run.error_message);
      else if (run.run_type == Run::RT_Iteration)
        seconds_[run.benchmark_name()].push_back(run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }

  // The median of a benchmark's runs, 0 when it did not run.
  double seconds(const std::string& name) {
    auto it = seconds_.find(name);
    if (it == seconds_.end() || it->second.empty()) return 0;
    std::vector<double>& t = it->second;
    std::sort(t.begin(), t.end());
    return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
  }
  bool ran(const std::string& name) const { return seconds_.count(name) != 0; }
  // The runs of a benchmark and its cases, in name order.
  std::vector<std::string> runs_of(const std::string& benchmark) const {
    std::vector<std::string> names;
    for (const auto& [name, times] : seconds_)
      if (run_of(name, benchmark)) names.push_back(name);
    return names;
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::unique_ptr<BenchmarkReporter> display_;
  std::map<std::string, std::vector<double>> seconds_;
  std::vector<std::string> errors_;
};

std::string time_text(double seconds) {
  char text[32];
  if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
  else if (seconds >= 1e-6)
    std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
  return text;
}

}  // namespace

int bench_beside(const char* benchmark, const char* reference, double bound) {
  pairs().push_back(Pair{benchmark, reference, bound});
  return 0;
}

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--lanes=", 8) == 0)
      std::fprintf(stderr, "lanes: %d\n", lanes_limit(std::atoi(argv[i] + 8)));
    else if (std::strncmp(argv[i], "--shots=", 8) == 0)
      bench_set_shots_folder(argv[i] + 8);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::SetBenchmarkFilter(with_references(benchmark::GetBenchmarkFilter()));
  // Made while the standard output is still the program's: the console's colours follow it.
  Recorder recorder;
  // The report keeps the standard output the program was given; everything else printed there
  // goes to the standard error.
  std::fflush(stdout);
  const int report_fd = dup(STDOUT_FILENO);
  if (report_fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("vork_bench: standard output");
    return 1;
  }
  DescriptorBuffer report_buffer(report_fd);
  std::ostream report(&report_buffer);
  recorder.ReportTo(&report, &std::cerr);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  std::ostream& table = recorder.ForAPerson() ? report : std::cerr;
  bool header = false;
  int over = 0;
  for (const Pair& p : pairs()) {
    if (!recorder.ran(p.reference)) continue;
    for (const std::string& run : recorder.runs_of(p.benchmark)) {
      if (!header) {
        print_to(table, "\n%-40s %10s  %-32s %10s  %8s  %8s\n", "benchmark", "CPU", "reference", "CPU", "ratio", "bound");
        header = true;
      }
      const double b = recorder.seconds(run), r = recorder.seconds(p.reference);
      const double ratio = r > 0 ? b / r : 0.0;
      char bound[16] = "";
      if (p.bound > 0) std::snprintf(bound, sizeof bound, "%.4g", p.bound);
      const bool above = p.bound > 0 && ratio > p.bound;
      over += above;
      print_to(table, "%-40s %10s  %-32s %10s  %8.1f  %8s%s\n", run.c_str(), time_text(b).c_str(),
               p.reference.c_str(), time_text(r).c_str(), ratio, bound, above ? "  over" : "");
    }
  }
  if (over) print_to(table, "%d ratio%s over %s bound\n", over, over == 1 ? "" : "s", over == 1 ? "its" : "their");
  const std::vector<std::string>& errors = recorder.errors();
  if (!errors.empty()) {
    print_to(table, "\n%zu benchmark error%s:\n", errors.size(), errors.size() == 1 ? "" : "s");
    for (const std::string& e : errors) print_to(table, "  %s\n", e.c_str());
  }
  benchmark::Shutdown();
  return errors.empty() ? 0 : 1;
}
