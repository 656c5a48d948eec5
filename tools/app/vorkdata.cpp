// vorkdata: builds the starter data set from the sources in data/, or prepares a
// working directory to run the game on a built data set.
//   vorkdata --source <data sources> --out <data set folder>
//   vorkdata --run <working directory> --data <data set folder>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/build_steps.h"
#include "tools/run_setup.h"

namespace {

// Every step, in the order they run. Steps that add library records go between the
// first and the last.
const BuildStep kSteps[] = {
    {"declare libraries", step_declare_libraries},
    {"language files", step_language_files},
    {"palettes", step_palettes},
    {"fonts", step_fonts},
    {"sounds", step_sounds},
    {"world data", step_world_data},
    {"missions", step_missions},
    {"scenarios", step_scenarios},
    {"IDX databases", step_idx_databases},
    {"roles of the tables", step_check_roles},
    {"pictures", step_pictures},
    {"screen art", step_screen_art},
    {"cockpit art", step_cockpit_art},
    {"animations", step_animations},
    {"textures", step_textures},
    {"portraits", step_portraits},
    {"terrain", step_terrain},
    {"terrain maps", step_terrain_maps},
    {"backdrops", step_backdrops},
    {"planet pictures", step_planet_pictures},
    {"write libraries", step_write_libraries},
};

int usage() {
  std::fprintf(stderr,
               "usage: vorkdata --source <dir> --out <dir>\n"
               "       vorkdata --run <working dir> --data <data set dir>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, out, run, data;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--source")) source = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--run")) run = argv[i + 1];
    else if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
    else return usage();
  }
  if (!run.empty() && !data.empty()) {
    std::string error;
    if (!setup_run_dir(run, data, &error)) {
      std::fprintf(stderr, "vorkdata: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (source.empty() || out.empty()) return usage();
  BuildContext ctx;
  ctx.source = source;
  ctx.out = out;
  return run_build_steps(ctx, kSteps, sizeof kSteps / sizeof kSteps[0]);
}
