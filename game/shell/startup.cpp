// Start-up: the switches of the command line and init, which brings up every part of the
// game in order. Every failure in here ends the program with its message.
#include "startup.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "datapath.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/clock.h"
#include "host/crt.h"
#include "host/fixed_field.h"
#include "host/folderlock.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/state_marks.h"
#include "i32/mfs.h"
#include "keys.h"
#include "language.h"
#include "out_of_memory.h"
#include "render/animate.h"
#include "render/renderer.h"
#include "ship/databases.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/setupcfg.h"
#include "shutdown.h"
#include "sound/dhsound.h"
#include "startup_links.h"
#include "world/objects.h"
#include "world/savecheck.h"
#include "world/savegame.h"
#include "world/world.h"
#include "terrain/terrain.h"

int g_auto_pullup = 0;
FILE* g_log_file = nullptr;
int g_log_level = 0;
int g_skip_anim_index = 0;
int g_no_own_damage = 0;
int g_jinking = 1;
int g_reduced_sim = 0;
int g_skip_main_menu = 0;
int g_swap_stick_x = 0;
const char* g_test_object = nullptr;

int g_resource_libs[kResourceLibraries] = {};
int g_frontend_library = 0;
int g_resources_loaded = 0;
int g_new_game = 0;

FILE* debug_log(int min_level) {
  return g_log_file && g_log_level >= min_level ? g_log_file : nullptr;
}

void startup_sleep(uint32_t ms) { host_sleep_ms(ms); }

namespace {

// Writes a line to the debug log when it is open at that level.
__attribute__((format(printf, 2, 3))) void log_line(int min_level, const char* format, ...) {
  FILE* log = debug_log(min_level);
  if (!log) return;
  va_list ap;
  va_start(ap, format);
  i_vfprintf(log, format, ap);
  va_end(ap);
}

void open_log(int level) {
  if (g_log_file) return;
  g_log_level = level;
  if (level < 0) {
    g_log_file = stdout;
    g_log_level = level == INT_MIN ? INT_MAX : -level;
  } else if (level > 0) {
    g_log_file = host_fopen("vorklog.log", "w+");
    if (g_log_file) {
      std::setvbuf(g_log_file, nullptr, _IONBF, 0);
      if (level > 1) {
        putenv(const_cast<char*>("K3DLOG=1"));
        putenv(const_cast<char*>("ZVELOG=1"));
      }
    }
  }
  if (!g_log_file) g_log_level = 0;
}

[[noreturn]] void language_list() {
  i_printf("%s\n", translate("DHFLIGHT_LANG_LIST"));
  i_printf("1: English\n");
  i_printf("2: Deutsch\n");
  i_printf("3: Francais\n");
  i_printf("4: Espanol\n");
  i_printf("5: Italiano\n");
  std::string present;
  for (int i = 0; i < kLanguageCount; ++i)
    if (host_file_exists(language_file_name(i)))
      present += (present.empty() ? "" : ", ") + std::to_string(i + 1) + " (" +
                 language_file_name(i) + ")";
  i_printf("Language files here: %s\n", present.empty() ? "none" : present.c_str());
  std::fflush(stdout);
  std::exit(10);
}

// One argument's switches; the text after the leading "/" or "-".
void parse_argument(const char* arg) {
  for (const char* p = arg + 1; *p; ++p) {
    const int c = static_cast<unsigned char>(*p);
    if (c < 'A' || c > 'y' || c == 'j') continue;  // J counts in upper case only
    const char* value = p + 1;
    switch (std::toupper(c)) {
      case 'A': g_auto_pullup = !g_auto_pullup; break;
      case 'C':  // wraps like the 32-bit product rather than overflowing
        g_cloud_height = static_cast<int32_t>(static_cast<uint32_t>(std::atoi(value)) * 9u);
        break;
      case 'D': if (!g_log_file) open_log(std::atoi(value)); break;
      case 'F': g_skip_anim_index = 1; break;
      case 'I': g_no_own_damage = 1; break;
      case 'J': g_jinking = !g_jinking; break;
      case 'L':
        if (*value == '?') language_list();
        set_language(std::atoi(value));
        break;
      case 'O':
        g_test_object = value;
        g_skip_anim_index = 1;
        if (!host_file_exists(value)) game_refuse(1, std::string("Test object ") + value + " not found");
        return;  // the rest of the argument is the name
      case 'Q': g_reduced_sim = 1; break;
      case 'R': g_skip_main_menu = 1; break;
      case 'Y': g_swap_stick_x = 1; break;
      default: break;
    }
  }
}

constexpr const char* kLibraryNames[5][2] = {
    {"DH3LIB1A.RES", "DH3LIB5A.RES"}, {"DH3LIB1B.RES", "DH3LIB5B.RES"},
    {"DH3LIB1C.RES", "DH3LIB5C.RES"}, {"DH3LIB1D.RES", "DH3LIB5D.RES"},
    {"DH3LIB1E.RES", "DH3LIB5E.RES"}};

void open_resource_libraries() {
  const int language = resource_language();
  for (int n = 0; n < kResourceLibraries; ++n) {
    const char* path = data_file_path(0, resource_library_name(language, n));
    errno = 0;
    g_resource_libs[n] = MfsOpenLibrary(0, path);
    if (!g_resource_libs[n]) {
      const int error = errno ? errno : ENOENT;
      const std::string failed = host_run_name(path);  // the path buffer is reused by the shutdown
      game_refuse(1, std::string(translate("DHFLIGHT_MFS_ERR1")) + " " + failed + "\n" +
                         host_run_failure_text(path, error) + "; " + data_path_origin());
    }
  }
  link_set_idx_library(g_resource_libs[0]);
  g_frontend_library = g_resource_libs[0];
  log_line(2, "Resource files loaded ok\n");
  i_fprintf(stderr, "Resource files loaded ok\n");
  g_resources_loaded = 1;
}

// One game at a time on a folder the game writes a player's files in: a second start touches
// nothing there (no debug log, no settings, no tidy-up of the first one's temporaries), says why
// in the window and ends. A folder where no lock can be taken still runs, as a game always did,
// once the player has read in the window (until a key) that it runs unguarded.
void hold_folder(const std::string& folder, const std::string& shown, const std::string& held_text,
                 const char* what) {
  int error = 0;
  switch (host_lock_folder(folder, &error)) {
    case FolderLock::kHeld:
      return;
    case FolderLock::kNoLock:
      i_ReportUntilKey(kStateLockFailed,
                       "THE %s %s CANNOT BE LOCKED: %s.\nA second game started on it is not stopped: do not start "
                       "one there while this one runs.\n",
                       what, shown.c_str(), std::strerror(error));
      return;
    case FolderLock::kHeldElsewhere:
      // The quick shutdown stops before the release steps, which remove files of the folder.
      game_quick_shutdown();
      game_refuse(kExitRunsAlready, held_text);
  }
}

// A folder as the player finds it: its full path, without a separator at its end.
std::string folder_shown(const std::string& name) {
  std::string shown = std::filesystem::path(host_full_path(name)).lexically_normal().string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return shown;
}

void hold_run_folder() {
  const std::string shown = folder_shown(".");
  hold_folder(".", shown,
              "THE GAME ALREADY RUNS IN THIS FOLDER: " + shown +
                  "\nTwo games in one folder would spoil each other's saves: end the other one first, or start this "
                  "one in another folder.",
              "RUN FOLDER");
}

// The commanders' files lie in the home folder's save folder, and home= of KESTRAVO.INI may point
// several run folders at one home. The home is held as the run folder is, before anything there
// is touched: the folder that holds the save folder, which need not be there yet.
void hold_home_folder() {
  const std::string home = home_file_path(".");
  const std::string shown = folder_shown(home);
  // The run folder as its own home is held (or told) already.
  if (shown == folder_shown(".")) return;
  hold_folder(home, shown + " (home= in KESTRAVO.INI)",
              "ANOTHER GAME HOLDS THIS GAME'S HOME: " + shown +
                  "\nIts commanders' files are there (home= in KESTRAVO.INI). Two games on one home would spoil "
                  "each other's saves: end the other one first, or give this one a home of its own.",
              "HOME");
}

// SETUP.CFG is there when it can be read: a read-only folder keeps the settings it has, where
// they were replaced by the defaults (and with them the last commander, word 13).
void detect_setup_file() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (FILE* f = host_fopen(kSetupCfgFile, "rb")) {
      std::fclose(f);
      log_line(2, "Detected Setup File OK\n");
      i_fprintf(stderr, "Detected Setup File OK\n");
      return;
    }
    log_line(2, "Creating Setup File\n");
    i_fprintf(stderr, "Creating Setup File\n");
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    write_setup_cfg();
  }
}

}  // namespace

std::string planet_regions_fault() {
  if (!g_planet_idx) return {};
  for (int p = 0; p < kLocations; ++p) {
    const PlanetInfo& row = g_planet_idx[p];
    if (!idx_row_used(row)) continue;
    const std::string name = fixed_field_text(row.name, sizeof row.name);
    // A departure from a station leaves into "<name>Z", from a base into "<name>".
    const struct {
      const char* kind;
      std::string place, region;
    } docks[] = {{"station", fixed_field_text(row.starstation, sizeof row.starstation), name + "Z"},
                 {"base", fixed_field_text(row.starbase, sizeof row.starbase), name}};
    for (const auto& dock : docks) {
      if (dock.place.empty()) continue;
      for (int r = 0; r < g_region_count; ++r)
        for (int i = 0; i < g_regions[r].nav_count; ++i) {
          const char* item = g_regions[r].nav_items[i].name1;
          const char* region = g_regions[r].locale_name;
          if (!item || !region || strcasecmp(item, dock.place.c_str()) != 0) continue;
          if (strcasecmp(region, dock.region.c_str()) != 0)
            return "PLANET.IDX row " + std::to_string(p) + " (" + shown_text(name) + "): its " + dock.kind + " " +
                   shown_text(dock.place) + " lies in region " + shown_text(region) +
                   ", but a departure from it would go to " + shown_text(dock.region);
        }
    }
  }
  return {};
}

std::string region_palettes_fault() {
  for (int r = 0; r < g_region_count; ++r) {
    const char* name = g_regions[r].palette_name;
    if (!name || !*name) continue;
    bool present = false;
    if (std::string fault = palette_file_fault(std::string(name) + ".PAL", &present); !fault.empty()) return fault;
  }
  return {};
}

// The language SETUP.CFG names. English is loaded already: a file that is missing or refused
// leaves it, so a bad choice never keeps the game from starting.
void load_saved_language() {
  std::string fault;
  if (language_try_load(g_settings[0], &fault)) return;
  i_report("%s\n", fault.c_str());
  i_report("SETUP.CFG names language %d (%s), which cannot be loaded: the game goes on in "
           "English\n",
           g_settings[0] + 1, language_file_name(g_settings[0]));
}

int resource_language() {
  if (g_settings[0] >= 0 && g_settings[0] <= 4) return g_settings[0];
  set_language(1);
  return 0;
}

const char* resource_library_name(int language, int n) {
  static constexpr const char* kShared[kResourceLibraries] = {
      nullptr, "DH3LIB2.RES", "DH3LIB3.RES", "DH3LIB4.RES", nullptr, "DH3LIB6.RES"};
  if (language < 0 || language > 4) language = 0;
  if (n == 0) return kLibraryNames[language][0];
  if (n == 4) return kLibraryNames[language][1];
  return kShared[n];
}

void parse_switches(char** argv) {
  if (!argv || !argv[0]) return;  // a program started with no arguments at all
  for (int i = 1; argv[i]; ++i)
    if (argv[i][0] == '/' || argv[i][0] == '-') parse_argument(argv[i]);
  if (!g_log_file) {
    g_no_own_damage = 0;
    g_reduced_sim = 0;
  }
}

void reset_switches() {
  if (g_log_file && g_log_file != stdout) std::fclose(g_log_file);
  g_log_file = nullptr;
  g_log_level = 0;
  g_auto_pullup = 0;
  g_cloud_height = kCloudHeightInitial;
  g_skip_anim_index = 0;
  g_no_own_damage = 0;
  g_jinking = 1;
  g_reduced_sim = 0;
  g_skip_main_menu = 0;
  g_swap_stick_x = 0;
  g_test_object = nullptr;
}

void randomise() {
  crt_srand(4);
  const int a = crt_rand();
  (void)crt_rand();
  crt_srand(static_cast<uint32_t>(a));
  for (int16_t& w : g_noise_table) w = static_cast<int16_t>(crt_rand());
}

int init(char** argv) {
  hold_run_folder();
  parse_switches(argv);

  data_paths_init();
  if (link_read_ini_file()) std::exit(0);
  hold_home_folder();
  g_folders_held = 1;
  link_tell_career_log_failures();

  log_line(2, "MfsSetLimits(256,0)\n");
  MfsSetLimits(256, 0);

  open_resource_libraries();
  for (const std::string& said : save_folders_gather()) log_line(1, "%s\n", said.c_str());
  // What a save that a kill interrupted left behind: completed, or its temporaries removed. A
  // commander whose set cannot be completed is refused when he is loaded. The waiting files are
  // read as their loaders read them: the record with the databases of the libraries just
  // opened, and the world as the world's loader takes it up.
  save_set_world_check(save_image_of_this_version);
  for (const WaitingSet& w : save_sets_tidy())
    i_report("The last save of commander slot %d cannot be put in place: %s: %s\n", w.slot, w.failure.file.c_str(),
             w.failure.reason.c_str());
  detect_setup_file();

  log_line(2, "Loading anim entries...\n");
  if (!animate_index_frames()) game_refuse(1, translate("DHFLIGHT_MFS_ERR2"));
  log_line(2, "done loading.\n");

  crt_srand(static_cast<uint32_t>(std::time(nullptr)));
  read_setup_cfg();
  load_saved_language();
  startup_sleep(100);

  class_list_load("objclass.dat");
  objects_load("objects.dat");
  class_list_after_load();
  connect_load("connect.dat");

  log_line(1, "randomising\n");
  randomise();

  log_line(1, "gl_open()\n");
  gl_open();

  log_line(1, "Misc allocations\n");
  if (!radar_contacts_alloc()) out_of_memory(__FILE__, __LINE__);
  animate_init();

  log_line(1, "init_gmap()\n");
  init_gmap();

  log_line(1, "Loading trigtable\n");
  if (!sintab_load()) game_refuse(1, std::string(translate("ERROR_LOADING")) + " sintab\n" + world_record_missing("sintab"));

  log_line(1, "iam_init()\n");
  iam_init();

  log_line(1, "alloc mtds\n");
  craft_records_prepare();

  log_line(2, "new PLAYER\n");
  g_player_ship = allocate_or_exit("startup", __LINE__, [] { return new PlayerShip; });
  read_setup_cfg();
  // Damaged data the game would meet only later, in a game, is refused now, by its name.
  for (const std::string& fault :
       {planet_regions_fault(), palette_default_fault(), region_palettes_fault(), planet_files_fault()})
    if (!fault.empty()) game_refuse(1, fault);

  i_fprintf(stderr, "System files loaded ok\n");
  startup_sleep(2000);

  log_line(1, "alliance_init()\n");
  alliance_init();
  log_line(1, "palette_load()\n");
  palette_load(nullptr, 0);
  log_line(1, "Initialise Commlink\n");
  commlink_init();
  log_line(1, "Initialise zve\n");
  terrain_init();
  log_line(1, "sound_init()\n");
  sound_init();
  // The game goes on without a sample it cannot load, or plays one without its header as it is;
  // the player is told which before hearing it.
  if (const std::vector<std::string> faults = sound_sample_faults(); !faults.empty()) {
    std::string said;
    for (const std::string& line : faults) said += line + "\n";
    i_ReportUntilKey(kStateSoundsDamaged, "%sThe game goes on: such a sound is silent, or played as it is.\n",
                     said.c_str());
  }
  log_line(1, "keyboard_open()\n");
  keyboard_open();
  log_line(1, "Initialise clouds\n");
  clouds_create();
  log_line(1, "Initialise debris\n");
  horizon_slots_clear();
  log_line(1, "Initialise stars\n");
  horizon_init();
  log_line(1, "Initialise planet\n");
  planet_init(134217728);
  log_line(1, "Initialise shockwave\n");
  shockwave_init(67108864, 134217728);
  log_line(1, "set graphics mode\n");
  gl_graphics_mode();
  log_line(1, "control_open()\n");
  control_open();
  log_line(1, "init() completed\n");
  // What start-up reported explains no refusal of a game.
  i_ForgetReports();
  return 1;
}
