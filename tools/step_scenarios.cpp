// The scenario descriptions: data/scenarios/vork<NN>00.txt becomes VORK<NN>00.DES in library 1
// for each scenario the mission files give, which the mission selection lists. The arena (99)
// is started from the main menu and has none.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "build_steps.h"
#include "scenario_source.h"

namespace {

// The scenario number of "vork<NN>00.txt" (any letter case), or -1.
int scn_number(const std::filesystem::path& file) {
  // Only the stem is folded to upper case; the extension has to be .txt exactly as written. Eight
  // characters are required, so vork0700.txt gives 0 * 10 + 7 = 7, and so does a mission file
  // vork0712.txt: the last two digits are checked but not returned.
  std::string stem = file.stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
  if (file.extension() != ".txt" || stem.size() != 8 || stem.compare(0, 4, "VORK") != 0) return -1;
  if (!std::all_of(stem.begin() + 4, stem.end(), [](unsigned char c) { return std::isdigit(c); })) return -1;
  return (stem[4] - '0') * 10 + (stem[5] - '0');
}

constexpr int kArenaScenario = 99;

}  // namespace

// Collects the scenarios that have mission files, converts the descriptions, then compares the two
// sets, so a description without a mission and a mission without a description both fail the step.
bool step_scenarios(BuildContext& ctx) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A set, because several mission files may share one scenario number.
  std::set<int> played;
  for (const auto& e : fs::directory_iterator(ctx.source / "missions", ec)) {
    const int n = scn_number(e.path());
    if (n >= 0 && n != kArenaScenario) played.insert(n);
  }
  std::set<int> described;
  bool ok = true;
  for (const auto& e : fs::directory_iterator(ctx.source / "scenarios", ec)) {
    const std::string shown = "scenarios/" + e.path().filename().string();
    const int n = scn_number(e.path());
    if (e.path().extension() != ".txt") continue;
    // The test for n < 0 comes first: past it the stem is known to have eight characters, so
    // substr(6) is its last two.
    if (n < 0 || e.path().stem().string().substr(6) != "00") {
      ctx.fail(shown + ": a description is named vork<NN>00.txt");
      ok = false;
      continue;
    }
    // The arena was kept out of played, so a vork9900.txt is refused here too.
    if (!played.count(n)) {
      ctx.fail(shown + ": no mission file plays scenario " + std::to_string(n));
      ok = false;
      continue;
    }
    std::string text, error;
    if (!ctx.read_source(fs::path("scenarios") / e.path().filename(), text)) {
      ok = false;
      continue;
    }
    std::vector<uint8_t> file;
    if (!scenario_description_file(text, shown, &file, &error)) {
      ctx.fail(error);
      ok = false;
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "VORK%02d00.DES", n);
    std::printf("vorkdata: %s: %zu bytes\n", name, file.size());
    // add_record stands before && ok so that it still runs after an earlier description has
    // failed.
    ok = ctx.add_record("DH3LIB1A.RES", name, std::move(file)) && ok;
    described.insert(n);
  }
  // A description rejected above never reached described, so its scenario is reported here as
  // well.
  for (int n : played)
    if (!described.count(n)) {
      char name[32];
      std::snprintf(name, sizeof name, "scenarios/vork%02d00.txt", n);
      ctx.fail(std::string(name) + ": missing: a new commander could not choose scenario " + std::to_string(n));
      ok = false;
    }
  return ok;
}
