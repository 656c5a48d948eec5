// Seeds the fuzz targets' corpus folders from the starter data set, so that each target starts
// from inputs the game really reads: every target gets the files and library records it parses,
// in its own input form (with the selector byte first where the target has one); the save game
// loader gets a game saved in the starter world. Seeds are written under fixed names, so a
// second run replaces them; what the fuzzer adds stays.
//   seed_corpus <data set folder> <corpus folder>
// Prints the number of seeds each target got.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/save_world.h"
#include "tools/k3d_writer.h"
#include "tools/library_writer.h"
#include "tools/run_setup.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The seeds of each target by seed name.
std::map<std::string, std::map<std::string, Bytes>> g_seeds;

void add(const std::string& target, const std::string& name, Bytes bytes, int selector = -1) {
  if (selector >= 0) bytes.insert(bytes.begin(), uint8_t(selector));
  g_seeds[target]["seed-" + name] = std::move(bytes);
}

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool extension_is(const std::string& name, const char* ext) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && strcasecmp(name.c_str() + dot + 1, ext) == 0;
}

// The readers of fuzz_ship by record: the selector byte of each IDX database.
int ship_selector(const std::string& record) {
  static const char* const kIdx[] = {"systems.idx", "power.idx",  "items.idx",   "weapons.idx",
                                     "planet.idx",  "star.idx",   "navdata.idx", "message.idx"};
  for (int i = 0; i < 8; ++i)
    if (strcasecmp(record.c_str(), kIdx[i]) == 0) return i;
  return -1;
}

// Every record of a library goes to the targets that read records of its kind.
void seed_from_library(const fs::path& path) {
  for (LibraryRecord& record : read_library(path.string())) {
    const std::string& name = record.name;
    if (extension_is(name, "pcx")) {
      add("fuzz_pcx", name, record.data);
      add("fuzz_k3d_pcx", name, record.data);
      for (int selector = 0; selector < 4; ++selector)
        add("fuzz_texture", name + "-" + std::to_string(selector), record.data, selector);
    }
    // The first frame of every animation, and one from its middle.
    if (extension_is(name, "caf") && name.size() > 6) {
      const std::string number = name.substr(name.size() - 6, 2);
      if (number == "00" || number == "07") add("fuzz_caf", name, record.data);
    }
    if (extension_is(name, "wav")) add("fuzz_wav", name, record.data);
    if (extension_is(name, "n8")) add("fuzz_planet", name, record.data, 3);
    if (strcasecmp(name.c_str(), "objects.dat") == 0) add("fuzz_objects", name, record.data, 0);
    if (strcasecmp(name.c_str(), "connect.dat") == 0) add("fuzz_objects", name, record.data, 1);
    if (strcasecmp(name.c_str(), "objclass.dat") == 0) add("fuzz_classdb", name, record.data);
    // Every group, loaded plain (selector 0).
    if (extension_is(name, "3dc")) add("fuzz_groups", name, record.data, 0);
    if (const int selector = ship_selector(name); selector >= 0)
      add("fuzz_ship", name, record.data, selector);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed_corpus <data set folder> <corpus folder>\n");
    return 2;
  }
  const fs::path data = argv[1], corpus = argv[2];
  if (!fs::is_directory(data)) {
    std::fprintf(stderr, "seed_corpus: no data set in %s\n", data.c_str());
    return 1;
  }
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(data)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (extension_is(name, "res")) {
      add("fuzz_mfs", name, file_bytes(e.path()));
      seed_from_library(e.path());
    } else if (extension_is(name, "lng")) {
      add("fuzz_language", name, file_bytes(e.path()));
    } else if (extension_is(name, "fgf")) {
      add("fuzz_fgf", name, file_bytes(e.path()));
    } else if (extension_is(name, "plt")) {
      add("fuzz_planet", name, file_bytes(e.path()), 0);
    } else if (extension_is(name, "cld")) {
      add("fuzz_planet", name, file_bytes(e.path()), 1);
    } else if (extension_is(name, "pcx")) {
      add("fuzz_planet", name, file_bytes(e.path()), 2);  // the planet pictures
    }
  }
  // The writer's .3D models, loaded plain and scaled (selector bit 0), and instanced (bit 1).
  for (const LibraryRecord& model : k3d_sample_models())
    for (int selector : {0, 3})
      add("fuzz_k3d_object", model.name + "-" + std::to_string(selector), model.data, selector);
  // A save game of the starter world.
  if (save_world_open(data.string())) add("fuzz_save", "player0.sav", save_world_seed());
  // The INI file as the builder writes it for a run of the game.
  const std::string ini = ini_with_data_path("", "../release/data");
  add("fuzz_ini", "KESTRAVO.INI", Bytes(ini.begin(), ini.end()));

  int status = 0;
  for (const auto& [target, seeds] : g_seeds) {
    const fs::path folder = corpus / target;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& [name, bytes] : seeds) {
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "seed_corpus: cannot write %s\n", (folder / name).c_str());
        status = 1;
      }
    }
    std::printf("%s: %zu seeds from the data set\n", target.c_str(), seeds.size());
  }
  return status;
}
