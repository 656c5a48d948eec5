// Seeds the fuzz targets' corpus folders from the starter data set, so that each target starts
// from inputs the game really reads: every target gets the files and library records it parses,
// in its own input form (with the selector byte first where the target has one); the save game
// loader gets a game saved in the starter world, the record files' loader a new career's pair,
// the bundle reader that career's saved game and the names file its name. Inputs kept beside
// the targets' sources (fuzz/seeds/<target>) are seeds too.
// Seeds are written under fixed names, so a second run replaces them; what the fuzzer adds
// stays.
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
#include <utility>
#include <vector>

#include "fuzz/play_input.h"
#include "i32/bytes.h"
#include "fuzz/save_world.h"
#include "ship/datetext.h"
#include "ship/bundles.h"
#include "tools/k3d_writer.h"
#include "tools/library_writer.h"
#include "tools/mission_script.h"
#include "tools/run_setup.h"
#include "zve/zvepof.h"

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

// The menu texts (MENU_ tokens) of a language file, each at a point near the middle of the
// screen with no remembered choice, for fuzz_menu_text.
void add_menu_text_seeds(const std::string& file, const Bytes& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t blank = line.find(' ');
    if (line.rfind("MENU_", 0) != 0 || blank == std::string::npos) continue;
    Bytes seed = {100, 120, 0};
    seed.insert(seed.end(), line.begin() + static_cast<long>(blank) + 1, line.end());
    add("fuzz_menu_text", file + "-" + line.substr(0, blank), seed);
  }
}

// Scripts for fuzz_script: a start, blocks of handlers and actions of each kind.
constexpr const char kScriptSeeds[] =
    "object orders 2100\nstart 0 random\njump target\nfilter 0\non entry\nif present self\n"
    "escort target 0\nelse\nsad 3\nend\nflag1 1 self\nsignal 4 0\nsay 0 1 2\non signal 4\n"
    "add_store self 5 10\nmove_store self target 2 10\nlaunch -1 -1 2 72 1 0 0 0\nfilter 3 join\n"
    "on hit self\ntow target 144 home 11\ndestroy target 10 0\nreturn\n"
    "object more 2101\non entry\nunless step 2\nalliance 1 10 200\ncourtmartial 1\nadd_medal 1 1\n"
    "end\ncreate_guest 3 4 1\nnop\nreenable 5\ndeactivate target\npatrolz self 1 2 3\n"
    "on detect_list 6 0 / any / / 23 / 100\nflee\n";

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
  Bytes zve_cfg, zve_include;  // fuzz_zve_cfg: zve.cfg, a NUL byte and the file it includes
  for (LibraryRecord& record : read_library(path.string())) {
    const std::string& name = record.name;
    if (extension_is(name, "cfg")) (strcasecmp(name.c_str(), "zve.cfg") ? zve_include : zve_cfg) = record.data;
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
    if (strncasecmp(name.c_str(), "VORK", 4) == 0 && extension_is(name, "dat"))
      for (int language = 0; language < 5; ++language)
        add("fuzz_mission_texts", name + "-" + std::to_string(language), record.data, language);
    // Every group, loaded plain (selector 0).
    if (extension_is(name, "3dc")) add("fuzz_groups", name, record.data, 0);
    if (const int selector = ship_selector(name); selector >= 0)
      add("fuzz_ship", name, record.data, selector);
  }
  if (!zve_cfg.empty()) {
    zve_cfg.push_back(0);
    zve_cfg.insert(zve_cfg.end(), zve_include.begin(), zve_include.end());
    add("fuzz_zve_cfg", "zve.cfg", zve_cfg);
  }
}

// Plays of the game as scripts of the scripted input (delays in ms). Each starts at the main
// menu with a new game: N, the commander commissioned in the roster, then the ship screens
// into flight (the pointer into the top-right
// corner unrolls the screen menu, a press on its first entry leaves, and a press on the hangar
// bay's left half launches), then the launch from the station, which takes no command keys for
// 5.5 s.
const std::string kMenuToFlight = "2000 move 600 20\n300 move 600 70\n1500 press 600 70\n100 release 600 70\n";
const std::string kScreensToFlight = kMenuToFlight + "2500 press 100 240\n100 release 100 240\n";
// The commander roster after N: a press on the first slot, Enter twice for the default names;
// then the mission selection: the first scenario, and CONTINUE under its description.
const std::string kCommission =
    "2500 press 165 92\n100 release 165 92\n1000 key Return\n300 key Return\n"
    "2500 press 100 86\n100 release 100 86\n1500 press 84 452\n100 release 84 452\n";
const std::string kNewGame = "300 key N\n" + kCommission + kScreensToFlight + "6500 key F1\n";
const std::string kAltQ = "down Left Alt\n100 key Q\n100 up Left Alt\n300 key Y\n";
const std::string kAltF1 = "down Left Alt\n100 key F1\n100 up Left Alt\n";
const std::string kAltF5 = "down Left Alt\n100 key F5\n100 up Left Alt\n";
const std::string kCtrlE = "down Left Ctrl\n100 key E\n100 up Left Ctrl\n";
const std::pair<const char*, std::string> kPlays[] = {
    // Throttle, the arrows held, thrust and retro, the views.
    {"flight", kNewGame + "200 key =\n100 key =\n100 key =\n200 down Up\n800 up Up\n100 down Left\n600 up Left\n"
                          "200 down `\n1000 up `\n200 down Tab\n500 up Tab\n200 key F2\n500 key F5\n500 key F1\n"
                          "300 key A\n1000 key -\n"},
    // Interceptors, a shuttle and an all-terrain vehicle launched, missiles and guns fired.
    {"launches", kNewGame + "300 down Left Alt\n100 key F1\n100 key F2\n100 key F5\n100 key F9\n100 up Left Alt\n"
                            "2000 key W\n300 key Space\n500 key Return\n300 key Return\n300 key 1\n"},
    // Targets picked and cycled, locked, the displays stepped; the gun aim and designation.
    {"targeting", kNewGame + "300 key B\n300 key N\n300 key M\n300 key ,\n300 key .\n300 key /\n300 key S\n"
                             "300 key K\n300 key L\n300 key J\n300 key ;\n300 key D\n300 key F\n300 key W\n"
                             "300 down Left Ctrl\n100 key F4\n100 up Left Ctrl\n300 key Return\n"},
    // Alt+N opens the navigation chart and its screen menu flies on; Alt+Q, Y ends the game, N
    // starts the next, which walks to the launch again, and Q quits at the menu.
    {"screens", kNewGame + "300 down Left Alt\n100 key N\n100 up Left Alt\n" + kMenuToFlight + "1000 " + kAltQ +
                           "1500 key N\n" + kScreensToFlight + "7000 " + kAltQ + "1500 key Q\n"},
    // Alt+R opens the crew roster from flight, and the play ends while the pointer holds its
    // screen menu unrolled: what the roster and the menu hold is freed all the same.
    {"crew-roster-menu", kNewGame + "300 down Left Alt\n100 key R\n100 up Left Alt\n2000 move 600 20\n"},
    // A press on the bridge beside its buttons opens the in-flight menu, and the play ends with
    // it open: what the menus hold is freed all the same.
    {"bridge-menu", kNewGame + "1000 move 320 240\n100 press 320 240\n100 release 320 240\n"},
    // The pointer on the main menu: pressed on New Game, released there; in flight, a press.
    {"menu-pointer", "300 move 500 300\n100 press 500 300\n100 release 500 300\n" + kScreensToFlight +
                         "7000 move 320 240\n100 press 320 240\n300 release 320 240\n"},
    // Interceptor 1 launched and flown, its crew ejected (Ctrl+E), the loss seen from outside,
    // then its launch refused; shuttle 1 launched, flown and destroyed, and the game ends with
    // its save while the shuttle is aboard again and its wreck still burns in the list.
    {"lost-craft", kNewGame + "300 " + kAltF1 + "4000 " + kAltF1 + "1000 " + kCtrlE + "9000 " + kAltF1 + "500 " +
                       kAltF5 + "4000 " + kAltF5 + "1000 " + kCtrlE + "1000 " + kAltQ + "1500 key Q\n"},
    // The play ends while S asks for the saved game's name: what the screen set aside meanwhile
    // is freed with the screen all the same.
    {"saved-game-naming", kNewGame + "1000 " + kAltQ + "3000 key Y\n1500 key S\n2500 press 470 92\n"
                              "100 release 470 92\n1500 key O\n"},
    // The game ended, S saves it under a name in the first row; C goes on with it, so that the
    // log grows past what the saved game keeps, and that game ends too; then R loads the saved
    // game (the commander, the saved game, LOAD) into flight, and that game ends with its save.
    // Y comes again where the mission's messages on show hold the question back.
    {"saved-game", kNewGame + "1000 " + kAltQ + "3000 key Y\n1500 key S\n2500 press 470 92\n100 release 470 92\n"
                       "1500 key O\n100 key N\n100 key E\n200 key Return\n2500 key C\n9000 " + kAltQ +
                       "3000 key Y\n2500 key R\n2500 press 165 92\n100 release 165 92\n1500 press 470 92\n"
                       "100 release 470 92\n1500 press 104 452\n100 release 104 452\n9000 " + kAltQ +
                       "3000 key Y\n1500 key Q\n"},
};
// A starter map for fuzz_zve_map, for both readers: its header and records without the maps,
// which the target puts back (selector bit 1), so that the seeds fit the fuzzer's length.
void add_map_seeds(const std::string& name, Bytes map) {
  constexpr size_t kHeader = 1053, kObjects = 263197;
  if (map.size() < kObjects) return;
  map.erase(map.begin() + kHeader, map.begin() + kObjects);
  add("fuzz_zve_map", name + "-window", map, 2);
  add("fuzz_zve_map", name + "-section", map, 3);
}

// The builder's empty object file for fuzz_pof, and the same with a chain of two records in map
// 0 and one in map 3, so that the walk has links to follow.
void add_pof_seeds(const std::string& name, Bytes pof) {
  add("fuzz_pof", name, pof);
  if (pof.size() != kZvePofHeaderBytes) return;
  ByteReader r(pof);
  ZvePofHeader h;
  read_zve_pof_header(r, h);
  h.first[0] = 396, h.last[0] = 420, h.first[3] = h.last[3] = 444;
  h.next_id = 4;
  ByteWriter w;
  write_zve_pof_header(w, h);
  write_zve_pof_record(w, {0x40000, 0x40000, 1, 1, 420, 0});
  write_zve_pof_record(w, {0xC0000, 0x40000, 4, 2, 0, 396});
  write_zve_pof_record(w, {0x40000, 0xC0000, 2, 3, 0, 0});
  add("fuzz_pof", name + "-records", w.data());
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
      add_menu_text_seeds(name, file_bytes(e.path()));
    } else if (extension_is(name, "fgf")) {
      add("fuzz_fgf", name, file_bytes(e.path()));
    } else if (extension_is(name, "smk")) {
      add("fuzz_anim", name, file_bytes(e.path()));  // the screens' logo videos
    } else if (extension_is(name, "zve")) {
      add_map_seeds(name, file_bytes(e.path()));
    } else if (extension_is(name, "pof")) {
      add_pof_seeds(name, file_bytes(e.path()));
    } else if (extension_is(name, "plt")) {
      add("fuzz_planet", name, file_bytes(e.path()), 0);
      // The terrain's planet picture with a palette after it.
      Bytes picture = file_bytes(e.path());
      const Bytes palette = file_bytes(data / "ste" / "EARTH.PAL");
      picture.insert(picture.end(), palette.begin(), palette.end());
      add("fuzz_zve_picture", name, std::move(picture), 0);
    } else if (extension_is(name, "cld")) {
      add("fuzz_planet", name, file_bytes(e.path()), 1);
    } else if (extension_is(name, "pcx")) {
      add("fuzz_planet", name, file_bytes(e.path()), 2);  // the planet pictures
      if (e.path().parent_path().filename() == "ste") add("fuzz_zve_picture", name, file_bytes(e.path()), 1);
    }
  }
  // The writer's .3D models, loaded plain and scaled (selector bit 0), and instanced (bit 1).
  for (const LibraryRecord& model : k3d_sample_models())
    for (int selector : {0, 3})
      add("fuzz_k3d_object", model.name + "-" + std::to_string(selector), model.data, selector);
  // A save game of the starter world.
  if (save_world_open(data.string())) {
    // The new career's mission file as the builder wrote it.
    if (MfsSlot* slot = MfsFindEntry(4, "VORK0000.MIS"))
      if (const uint8_t* mis = DerefLink(4, slot)) add("fuzz_mission", "vork0000", Bytes(mis, mis + slot->size));
    // Its scenario's description, scrambled as the builder wrote it.
    if (MfsSlot* slot = MfsFindEntry(1, "VORK0000.DES"))
      if (const uint8_t* des = DerefLink(1, slot)) add("fuzz_scenario", "VORK0000.DES", Bytes(des, des + slot->size));
  }
  if (save_world_open(data.string())) {
    add("fuzz_save", "player0.sav", save_world_seed());
    // A new career's record files: the plain image, then the crew lists.
    PlayerShip commander;
    commander.NewCareer(0);
    ByteWriter pair;
    write_player_ship(pair, commander);
    commander.WriteCrewLists(pair);
    add("fuzz_player_files", "player0", pair.data());
    // A new career's log: its day header and the commissioning.
    using namespace std::string_literals;
    const std::string log = "["s + date_text(kNewCareerClock) + "]\0 \0    "s + time_text(kNewCareerClock) +
                            " - ASTCOM HQ\0    DREADHULL COMMISSIONED\0 \0"s;
    add("fuzz_career_log", "PLAYER0.LOG", Bytes(log.begin(), log.end()));
    // A saved game of that career and its names file.
    Bundle bundle = bundle_of_record(commander);
    bundle.log = {"[JAN 1 2215]", "    08:00 - ASTCOM HQ", "    DREADHULL COMMISSIONED", " "};
    bundle.save_game = save_world_seed();
    ByteWriter saved;
    write_bundle(saved, bundle);
    add("fuzz_bundle", "player0.sg0", saved.data());
    ProfileNames names = free_profile_names();
    std::snprintf(names.names[0], sizeof names.names[0], "%s", "FIRST GAME");
    ByteWriter pro;
    write_profile_names(pro, names);
    add("fuzz_profile_names", "player0.pro", pro.data());
  }
  MissionSource scripts;
  std::string error;
  if (mission_assemble(kScriptSeeds, "seeds", &scripts, &error))
    for (const MissionObjectScript& o : scripts.objects) add("fuzz_script", o.name, o.bytes);
  for (const auto& [name, script] : kPlays) {
    std::string error;
    const auto bytes = play_encode_script(script, &error);
    if (!bytes) {
      std::fprintf(stderr, "seed_corpus: the play %s does not encode: %s\n", name, error.c_str());
      return 1;
    }
    add("fuzz_play", name, *bytes);
  }
  // The inputs kept with the targets' sources (seeds/<target>/<name>): plays the fuzzer found
  // that a later build must go on playing soundly.
  std::error_code kept_error;
  for (const fs::directory_entry& target : fs::directory_iterator(VORK_FUZZ_SEEDS_DIR, kept_error))
    if (target.is_directory())
      for (const fs::directory_entry& e : fs::directory_iterator(target.path(), kept_error))
        if (e.is_regular_file())
          add(target.path().filename().string(), e.path().filename().string(), file_bytes(e.path()));
  // The INI file as the builder writes it for a run of the game.
  const std::string ini = ini_with_data_path("", "../release/data");
  add("fuzz_ini", "KESTRAVO.INI", Bytes(ini.begin(), ini.end()));
  add("fuzz_zve_ini", "KESTRAVO.INI", Bytes(ini.begin(), ini.end()));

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
