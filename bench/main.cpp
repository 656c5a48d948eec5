// The benchmark program: the library's runner, with each benchmark's reference added to a
// filter that picks the benchmark, and a table of every pair's times and ratio at the end.
// --lanes=N (1, 4 or 8) runs the lane code no wider than N lanes (raster/lanes.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "raster/lanes.h"
#include "reference.h"

namespace {

std::vector<std::pair<std::string, std::string>>& pairs() {
  static std::vector<std::pair<std::string, std::string>> list;
  return list;
}

// The filter, widened so that a picked benchmark's reference runs too.
std::string with_references(const std::string& filter) {
  if (filter.empty() || filter[0] == '-') return filter;
  std::string wide = "(" + filter + ")";
  try {
    const std::regex picks(filter, std::regex::extended);
    for (const auto& [benchmark, reference] : pairs())
      if (std::regex_search(benchmark, picks)) wide += "|^" + reference + "$";
  } catch (const std::regex_error&) {
    return filter;  // the runner reports it
  }
  return wide;
}

// The display of the runner, keeping each benchmark's median CPU time per iteration.
class Recorder : public benchmark::BenchmarkReporter {
 public:
  Recorder() : display_(benchmark::CreateDefaultDisplayReporter()) {}
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds_[run.benchmark_name()].push_back(run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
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

 private:
  std::unique_ptr<BenchmarkReporter> display_;
  std::map<std::string, std::vector<double>> seconds_;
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

int bench_beside(const char* benchmark, const char* reference) {
  pairs().emplace_back(benchmark, reference);
  return 0;
}

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--lanes=", 8) == 0)
      std::printf("lanes: %d\n", lanes_limit(std::atoi(argv[i] + 8)));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::SetBenchmarkFilter(with_references(benchmark::GetBenchmarkFilter()));
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  bool header = false;
  for (const auto& [benchmark, reference] : pairs()) {
    if (!recorder.ran(benchmark) || !recorder.ran(reference)) continue;
    if (!header) {
      std::printf("\n%-32s %12s  %-32s %12s  %8s\n", "benchmark", "CPU", "reference", "CPU", "ratio");
      header = true;
    }
    const double b = recorder.seconds(benchmark), r = recorder.seconds(reference);
    std::printf("%-32s %12s  %-32s %12s  %8.1f\n", benchmark.c_str(), time_text(b).c_str(), reference.c_str(),
                time_text(r).c_str(), r > 0 ? b / r : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
