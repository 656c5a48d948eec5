// The commander roster and the save screen on the built starter pictures, in a scratch home
// whose save folder is also the working directory's: saved games come back byte for byte, a
// damaged one changes nothing, a commander is commissioned or deleted with only its own files,
// and a dialog given up changes no file.
#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/commander_roster.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "ship/bundles.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/savefolders.h"
#include "ship/saveset.h"
#include "ship/shipnode.h"
#include "text_fixture.h"
#include "shell/datapath.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/errorlog.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "tools/screens_manifest.h"
#include "render/scene.h"
#include "world/craft.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes cmd_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void cmd_put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
Bytes cmd_image(const PlayerShip& p) {
  ByteWriter w;
  write_player_ship(w, p);
  return w.data();
}
// Every file of the save folder with its bytes.
std::map<std::string, Bytes> cmd_folder_files() {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator("save"))
    if (e.is_regular_file()) files[e.path().filename().string()] = cmd_file(e.path());
  return files;
}
// The save folder holds those files and no other.
void cmd_put_folder(const std::map<std::string, Bytes>& files) {
  for (const auto& e : fs::directory_iterator("save")) fs::remove_all(e.path());
  for (const auto& [name, bytes] : files)
    std::ofstream(fs::path("save") / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
std::vector<std::string> cmd_names_in(const std::map<std::string, Bytes>& files) {
  std::vector<std::string> v;
  for (const auto& [name, bytes] : files) v.push_back(name);
  return v;
}

// What the debug log took while the call ran.
std::string logged(const std::function<void()>& call) {
  FILE* log = std::tmpfile();
  FILE* const old_log = g_log_file;
  const int old_level = g_log_level;
  g_log_file = log;
  g_log_level = 0;
  call();
  g_log_file = old_log;
  g_log_level = old_level;
  std::string text;
  std::rewind(log);
  for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
  std::fclose(log);
  return text;
}

// Screen places of the roster.
constexpr int kSlotX[2] = {25 + 140, 330 + 140};
int cmd_slot_row(int i) { return 80 + 30 * i + 12; }
constexpr int kBarY = 452;
constexpr int kDeleteX = 7 + 31, kActionX = 73 + 31, kExitX = 141 + 31;
// The dialogs centred at x 320: the new commander's (330 x 120) about y 220, the save's
// (330 x 85) about y 200, their OK and cancel buttons.
constexpr int kNewOkY = 160 + 82 + 14, kNewOkX = 155 + 102 + 31, kNewCancelX = 155 + 249 + 31;
constexpr int kSaveOkY = 158 + 47 + 14, kSaveOkX = 155 + 89 + 31, kSaveCancelX = 155 + 165 + 31;

int cmd_key_of(char c) { return (c >= '0' && c <= '9' ? (c - '0' + 1) << 8 : 30 << 8) | c; }

class CommanderScreens : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_FALSE(work_.path().empty());
    use_starter_databases();
    { PlayerShip loader; }  // loads the databases
    MfsCloseAll();
    MfsSetLimits(256, 0);
    g_frontend_library = MfsOpenLibrary(0, (fs::path(VORK_BINARY_DIR) / "data" / kScreenPictureLibrary).c_str());
    ASSERT_GT(g_frontend_library, 0);
    g_data_path = VORK_BINARY_DIR "/data/";
    g_screen_procs = built_screen_procs();
    g_screen_procs.generate_market = [](int) {};
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    g_settings[kSettingProfileSlot] = kNoCommanderSlot;
    g_settings[kSettingExitBits] = 0;
    g_loop_exit = kLoopRuns;
    g_active_screen = g_return_screen = 0;
    g_save_slot = -1;
    saved_home_ = g_home_dir;
    g_home_dir = strdup(".");
    fs::create_directory("save");
    drop_ship();
    reset_screen_input();
    frontend_init();
    steps_.clear();
    watch_ = nullptr;
    passes_ = 0;
    // The screens' idle pass takes a status text away once its ticks are over.
    g_idle_callback = [] {
      run_script(++passes_);
      remove_status_text(0, 1);
      return 0;
    };
  }
  void TearDown() override {
    g_idle_callback = nullptr;
    host_read_fault_hook(nullptr);
    steps_.clear();
    watch_ = nullptr;
    clear_hotspots(0, 1);
    g_active_text_field = nullptr;
    remove_status_text(1, 0);
    frontend_shutdown();
    drop_ship();
    free(g_home_dir);
    g_home_dir = saved_home_;
    g_screen_procs = built_screen_procs();
    g_loop_exit = kLoopRuns;
    g_settings[kSettingProfileSlot] = g_setup_defaults[kSettingProfileSlot];
    g_settings[kSettingExitBits] = 0;
    reset_screen_input();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    MfsCloseAll();
    ScreensTest::TearDown();
  }

  static void drop_ship() {
    if (g_player_ship) g_player_ship->Destroy(1);
    g_player_ship = nullptr;
  }
  // A commander saved in the slot under the name; with `current` also the record in play.
  static void commander(int slot, const char* name, bool current = false) {
    auto* p = new PlayerShip;
    p->NewCareer(static_cast<uint16_t>(slot));
    std::snprintf(p->name, sizeof p->name, "%s", name);
    ASSERT_EQ(p->Save(slot), 1);
    if (current) {
      drop_ship();
      g_player_ship = p;
      g_settings[kSettingProfileSlot] = static_cast<int16_t>(slot);
    } else {
      p->Destroy(1);
    }
  }

  // The current commander of the slot, with a day in his log and a world, who saved his game
  // by the name in the row.
  static void commander_with_saved_game(int slot, const char* name, int row, const char* game) {
    commander(slot, name, true);
    g_player_ship->LogDayHeader();
    cmd_put("save/player" + std::to_string(slot) + ".sav", "THE WORLD");
    g_commander_roster.bundle_names = free_profile_names();
    save_bundle(row, game);
  }

  // Commander 1 saves his game as saved game 3, goes on and ends the game with its set; then
  // commander 0 is the one in play.
  static void saved_game_then_later_game() {
    commander_with_saved_game(1, "SAVER", 2, "TWO");
    g_player_ship->money += 5000;
    g_player_ship->LogEvent("LATER", "SOMETHING HAPPENED");
    SaveSet later(1);
    later.Add(SetFile::kWorld, Bytes{'S', 'I', 'N', 'C', 'E'});
    g_player_ship->StageSave(later);
    SaveFailure failure;
    ASSERT_TRUE(later.Commit(&failure)) << failure.reason;
    commander(0, "OTHER", true);
  }

  // The scripted player: a click (press for two passes, let go for four) or a key, one step
  // after another; when the script has run out, Esc and EXIT until the screen ends.
  struct Step {
    int y, x, key;
  };
  static void click(int y, int x) { steps_.push_back({y, x, 0}); }
  static void key(int code) { steps_.push_back({0, 0, code}); }
  static void type(const char* text) {
    for (; *text; ++text) key(cmd_key_of(*text));
  }
  static void run_script(int pass) {
    const size_t i = static_cast<size_t>((pass - 1) / 6);
    const int phase = (pass - 1) % 6;
    if (phase == 0 && watch_) watch_(i);
    const Step s = i < steps_.size() ? steps_[i] : Step{kBarY, i % 2 ? kExitX : 0, i % 2 ? 0 : kKeyEsc};
    if (s.key) {
      if (phase == 0) rb_put(g_keycode_queue, s.key);
      return;
    }
    g_mouse_y = s.y;
    g_mouse_x = s.x;
    g_mouse_buttons = phase < 2 ? 1 : 0;
  }
  static size_t steps_taken() { return static_cast<size_t>(passes_ / 6); }

  // A player's tries to take slot 0 or delete its commander in the new commander's roster: the
  // slot pressed, then Y to a question and Enter to a naming dialog, were they asked, ACCEPT,
  // DELETE and EXIT. The slot's state and the status line as the roster is drawn, the line once
  // the slot is pressed, and what the terminal took.
  struct Tries {
    int state = -1, shown = 0, pressed = 0;
    std::string said;
  };
  static Tries try_to_take_slot_0() {
    Tries tries;
    steps_.clear();
    passes_ = 0;
    watch_ = [&tries](size_t step) {
      if (step == 0) tries.state = g_commander_roster.commander_state[0], tries.shown = status_pixels();
      if (step == 1) tries.pressed = status_pixels();
    };
    click(cmd_slot_row(0), kSlotX[0]);
    key(cmd_key_of('Y'));
    key(kKeyEnter);
    key(kKeyEnter);
    click(kBarY, kActionX);
    click(kBarY, kDeleteX);
    click(kBarY, kExitX);
    g_loop_exit = kLoopRuns;
    testing::internal::CaptureStderr();
    commander_roster(1);
    tries.said = testing::internal::GetCapturedStderr();
    watch_ = nullptr;
    return tries;
  }

  ScratchWorkDir work_{"vork_commanders"};
  char* saved_home_ = nullptr;
  static inline std::vector<Step> steps_;
  static inline int passes_ = 0;
  // Called as each step begins, with its index.
  static inline std::function<void(size_t)> watch_;

  // The files of the save folder but the current commander's record, which a commission saves.
  static std::map<std::string, Bytes> files_but_record(int current) {
    auto files = cmd_folder_files();
    files.erase("PLAYER" + std::to_string(current) + ".CMD");
    files.erase("PLAYER" + std::to_string(current) + ".CML");
    return files;
  }
  // LOAD of the saved game in the row of the commander slot, pressed as a player presses them on
  // the load screen, then EXIT when the screen stays: the screen's result.
  static int load_from_roster(int slot, int row) {
    steps_.clear();
    passes_ = 0;
    click(cmd_slot_row(slot), kSlotX[0]);
    click(cmd_slot_row(row), kSlotX[1]);
    click(kBarY, kActionX);
    click(kBarY, kExitX);
    g_active_screen = kScreenLoad;  // as the main menu leaves it
    g_loop_exit = kLoopRuns;
    return commander_roster(0);
  }
  // The pixels of the status line's colour on the button bar, where the roster's refusals show,
  // that the background has not.
  static int status_pixels() {
    int n = 0;
    for (int y = 436; y < 469; ++y)
      for (int x = 204; x < 640; ++x) n += fg_getpixel(x, y) == 127 && pixel(g_screen_background, y, x) != 127;
    return n;
  }
  // The pixels the text has in the roster's font and the status line's colour: those of the
  // status line that shows it, when no roster runs (the top rows of the screen are drawn over).
  static int text_pixels(const std::string& text) {
    ScreenFont font;
    EXPECT_EQ(load_font("cognac10.fgf", g_frontend_library, &font), 1);
    select_font(&font);
    host_display_fill_rect(0, 0, 639, 20, 0);
    fg_setcolor(127);
    print_text_left(text.c_str(), 0, 0);
    int n = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < text_width(text.c_str()); ++x) n += fg_getpixel(x, y) == 127;
    select_font(nullptr);
    free_font(&font);
    return n;
  }
  // The pixels of the saved games' column in the colour of names that can be chosen, that the
  // background has not.
  static int bundle_column_pixels() {
    int n = 0;
    for (int y = 80; y < 380; ++y)
      for (int x = 330; x < 631; ++x) n += fg_getpixel(x, y) == 127 && pixel(g_screen_background, y, x) != 127;
    return n;
  }
};

// ---- Bundles ----

TEST_F(CommanderScreens, SaveLoadSaveGivesTheSameBundleAndEverySectionBack) {
  commander(2, "BUNDLER", true);
  g_player_ship->LogDayHeader();
  g_player_ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  cmd_put("save/player2.sav", std::string("THE WORLD\0\x01\x02", 12));
  const Bytes log = cmd_file("save/PLAYER2.LOG"), world = cmd_file("save/player2.sav");
  g_return_screen = 14;
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(3, "MY GAME  ");
  // The image but its checksum word, which the record keeps from its last save.
  const Bytes image = cmd_image(*g_player_ship);
  auto data_of = [](const Bytes& b) { return Bytes(b.begin(), b.begin() + kPlayerDataSize); };
  const Bytes bundle = cmd_file("save/PLAYER2.sg3");
  ASSERT_GT(bundle.size(), static_cast<size_t>(kPlayerImageSize));
  EXPECT_EQ(Bytes(bundle.end() - 12, bundle.end()), world) << "the save game closes the bundle";
  EXPECT_FALSE(fs::exists("save/PLAYER2.sg3.TMP"));
  const Bytes pro = cmd_file("save/PLAYER2.pro");
  ByteReader names(pro);
  EXPECT_STREQ(read_profile_names(names).names[3], "MY GAME");

  // The game goes on; LOAD brings back the moment it was saved, and flight opens in it.
  g_player_ship->money += 5000;
  g_player_ship->LogEvent("LATER", "SOMETHING HAPPENED");
  cmd_put("save/player2.sav", "ANOTHER WORLD");
  ASSERT_EQ(load_from_roster(2, 3), kScreenFlight);
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_EQ(data_of(cmd_image(*g_player_ship)), data_of(image)) << "saved screen included";
  EXPECT_EQ(g_player_ship->saved_screen, 14);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  EXPECT_EQ(g_settings[kSettingExitBits], kExitCommanderChanged) << "the same commander, another moment";
  EXPECT_EQ(cmd_file("save/PLAYER2.LOG"), log);
  EXPECT_EQ(cmd_file("save/player2.sav"), world);

  // The load keeps the crew file's lists in their order: saved again, the bundle is the same.
  ASSERT_GT(g_player_ship->check_list->Count(), 1);
  g_return_screen = 14;
  save_bundle(3, "MY GAME");
  EXPECT_EQ(cmd_file("save/PLAYER2.sg3"), bundle);
}

TEST_F(CommanderScreens, AnEmptyLogAndNoSaveGameAreDeletedOnLoading) {
  commander(1, "QUIET", true);
  ASSERT_FALSE(fs::exists("save/PLAYER1.LOG"));
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(0, "     ");
  const Bytes bundle = cmd_file("save/PLAYER1.sg0");
  const std::string tail(bundle.end() - 13, bundle.end());
  EXPECT_EQ(tail, std::string("<END OF LOG>", 13)) << "only the end mark, and no save game";
  const Bytes pro = cmd_file("save/PLAYER1.pro");
  ByteReader names(pro);
  EXPECT_STREQ(read_profile_names(names).names[0], "") << "blanks only are stored empty";

  cmd_put("save/PLAYER1.LOG", std::string("[LATER]\0", 8));
  cmd_put("save/player1.sav", "A WORLD SINCE");
  ASSERT_EQ(load_from_roster(1, 0), kScreenFlight);
  EXPECT_STREQ(g_commander_roster.bundle_names.names[0], kBundleUnnamed) << "an empty name does not read";
  EXPECT_FALSE(fs::exists("save/PLAYER1.LOG"));
  EXPECT_FALSE(fs::exists("save/player1.sav"));
}

TEST_F(CommanderScreens, ADamagedBundleChangesNoFileAndNotTheCommander) {
  commander_with_saved_game(0, "CAREFUL", 5, "GOOD");
  const Bytes good = cmd_file("save/PLAYER0.sg5");
  cmd_put("save/player0.sav", "THE WORLD SINCE");
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* said;
  } rows[] = {
      {"cut in the image", [](Bytes& b) { b.resize(20000); }, "less than the record's"},
      {"checksum", [](Bytes& b) { b[77] ^= 4; }, "checksum does not match"},
      {"cut in the crew lists", [](Bytes& b) { b.resize(kPlayerImageSize + 100); }, "the crew lists"},
      {"log record without NUL",
       [](Bytes& b) {
         const std::string end("<END OF LOG>", 13);
         auto at = std::search(b.begin(), b.end(), end.begin(), end.end());
         b.erase(at, b.end());
         b.insert(b.end(), 400, 'x');
       },
       "has no end"},
  };
  const int32_t id = g_player_ship->commander_id;
  for (const auto& row : rows) {
    Bytes bad = good;
    row.damage(bad);
    std::ofstream("save/PLAYER0.sg5", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    const auto files = files_but_record(0);
    bool told = false;
    watch_ = [&told](size_t step) {
      if (step == 3) told = status_text_shown();
    };
    const std::string said = logged([&] { EXPECT_EQ(load_from_roster(0, 5), kScreenLoad) << row.what; });
    watch_ = nullptr;
    EXPECT_NE(said.find(row.said), std::string::npos) << row.what << ": " << said;
    EXPECT_NE(said.find("PLAYER0.sg5"), std::string::npos) << said;
    EXPECT_TRUE(told) << row.what;
    EXPECT_EQ(files_but_record(0), files) << row.what;
    ASSERT_NE(g_player_ship, nullptr);
    EXPECT_EQ(g_player_ship->commander_id, id);
    EXPECT_EQ(g_settings[kSettingExitBits], 0);
    remove_status_text(1, 0);
  }
}

// The internal error's exit, here thrown so that the files can be looked at afterwards.
struct ProgramEnded {};

// A write that fails leaves the old file byte for byte, then ends the program with the internal
// error, once the window has said which file was not written and what of the game is saved: the
// game's own set (the bundle would carry it), the bundle, or its name. In a game the set is
// saved before the bundle is written; outside one the bundle carries the game as last saved. A
// world the bundle carries that cannot be read is not left out of it: no bundle either.
TEST_F(CommanderScreens, AFailedSaveSaysWhichFileWasNotWrittenAndKeepsTheOldOnes) {
  commander(0, "FULL DISK", true);
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(1, "OLD");
  const auto whole = cmd_folder_files();
  CraftRecord* const craft = g_current_craft;
  const int save_slot = g_save_slot, external_view = g_external_view;
  const struct {
    const char* what;
    bool in_game;
    size_t size_limit;     // of the files written, 0 for none
    const char* obstacle;  // a folder where a temporary goes
    const char* unread;    // a file whose first read fails (EIO)
    std::string said;
    std::vector<std::string> changed;  // the files written before the failure
  } rows[] = {
      {"the game's set past the file-size limit", true, 1024, nullptr, nullptr,
       "THE GAME WAS NOT SAVED: save/player0.sav cannot be written: File too large.\n", {}},
      {"the bundle past the file-size limit, outside a game", false, 1024, nullptr, nullptr,
       "SAVED GAME 2 WAS NOT WRITTEN: save/PLAYER0.sg1 cannot be written: File too large.\n"
       "The game is as it was last saved. The saved game there before is kept.\n",
       {}},
      {"the bundle's temporary in the way, in a game", true, 0, "save/PLAYER0.sg1.TMP", nullptr,
       "SAVED GAME 2 WAS NOT WRITTEN: save/PLAYER0.sg1 cannot be written: Is a directory.\n"
       "The game itself is saved. The saved game there before is kept.\n",
       {"PLAYER0.CMD", "player0.sav"}},
      {"the names file's temporary in the way", false, 0, "save/PLAYER0.pro.TMP", nullptr,
       "SAVED GAME 2 IS WRITTEN, BUT NOT ITS NAME: save/PLAYER0.pro cannot be written: Is a directory.\n"
       "The game is as it was last saved.\n",
       {"PLAYER0.sg1"}},
      {"the world that cannot be read, in a game", true, 0, nullptr, "player0.sav",
       "SAVED GAME 2 WAS NOT WRITTEN: save/player0.sav cannot be read: Input/output error.\n"
       "The game itself is saved.\n",
       {"PLAYER0.CMD", "player0.sav"}},
  };
  set_frontend_fatal_hook([](const char*) { throw ProgramEnded{}; });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cmd_put_folder(whole);
    if (row.obstacle) fs::create_directory(row.obstacle);
    if (row.unread)
      host_read_fault_hook([&row](const std::string& path, int step) {
        return fs::path(path).filename() == row.unread && step == 1 ? EIO : 0;
      });
    // In a game: the world of the commander's slot, whose craft is the ship.
    g_save_slot = row.in_game ? 0 : -1;
    g_current_craft = row.in_game ? &g_craft[kCraftCapitalShip] : nullptr;
    g_player_ship->money += 1;
    i_ForgetReports();
    testing::internal::CaptureStderr();
    bool ended = false;
    auto save = [&] {
      try {
        save_bundle(1, "NEW");
      } catch (const ProgramEnded&) {
        ended = true;
      }
    };
    if (row.size_limit) with_file_size_limit(row.size_limit, save);
    else save();
    const std::string said = testing::internal::GetCapturedStderr();
    host_read_fault_hook(nullptr);
    EXPECT_TRUE(ended);
    EXPECT_NE(said.find("Error saving profile"), std::string::npos) << said;
    EXPECT_NE(said.find(row.said), std::string::npos) << said;
    // The refusal the program ends with shows the lines kept: the reason is among them.
    const std::string first_line = row.said.substr(0, row.said.find('\n'));
    bool kept = false;
    for (int i = 0; i < i_ReportsKept(); ++i) kept = kept || std::string(i_ReportKept(i)).starts_with(first_line);
    EXPECT_TRUE(kept);
    if (row.obstacle) fs::remove(row.obstacle);
    auto now = cmd_folder_files();
    auto before = whole;
    for (const std::string& file : row.changed) {
      EXPECT_NE(now[file], before[file]) << file << " written";
      now.erase(file);
      before.erase(file);
    }
    EXPECT_EQ(now, before) << "every other file as it was";
  }
  i_ForgetReports();
  set_frontend_fatal_hook(nullptr);
  g_current_craft = craft;
  g_save_slot = save_slot;
  g_external_view = external_view;
}

TEST_F(CommanderScreens, DeletingACommandersFilesTakesOnlyItsOwn) {
  for (const char* name : {"PLAYER1.CMD", "player1.cml", "Player1.Log", "PLAYER1.pro", "PLAYER1.sg0", "PLAYER1.sg9",
                           "player1.sav", "PLAYER1.CMD.TMP", "PLAYER10.CMD", "PLAYER1X.CMD", "PLAYER2.CMD", "PLAYER2.pro",
                           "player2.sav", "SOMETHING.TXT"})
    cmd_put(fs::path("save") / name, name);
  fs::create_directories("save/player1.keep/inside");  // cannot be deleted: reported, not tried again
  const std::string said = logged([] { EXPECT_EQ(delete_commander_files(1), 1); });
  EXPECT_NE(said.find("player1.keep could not be deleted"), std::string::npos) << said;
  std::vector<std::string> left = cmd_names_in(cmd_folder_files());
  EXPECT_EQ(left, (std::vector<std::string>{"PLAYER10.CMD", "PLAYER1X.CMD", "PLAYER2.CMD", "PLAYER2.pro",
                                            "SOMETHING.TXT", "player2.sav"}));
  EXPECT_EQ(delete_commander_files(99), 0);
  EXPECT_EQ(cmd_names_in(cmd_folder_files()).size(), 6u);
}

TEST_F(CommanderScreens, TheOutcomeMarksAChangedCommanderAndPicksTheNextScreen) {
  const struct {
    int on_entry, current, taken, scenario;
    int exit_bits, screen;
  } cases[] = {
      {0, 0, 0, 1, 0, 17},                          // nothing changed: back where it was
      {0, 3, 0, 1, kExitCommanderChanged, 10},      // another commander
      {0, 0, 1, 1, kExitCommanderChanged, 17},      // a bundle of the same commander
      {0, 0, 0, 999, 0, 10},                        // no scenario yet
      {kNoCommanderSlot, 2, 1, 1, kExitCommanderChanged, 10},
  };
  commander(0, "OUTCOME", true);
  for (const auto& c : cases) {
    g_commander_roster.slot_on_entry = c.on_entry;
    g_commander_roster.bundle_taken = c.taken;
    g_settings[kSettingProfileSlot] = static_cast<int16_t>(c.current);
    g_settings[kSettingExitBits] = kExitLaunchFromStation;
    g_player_ship->scenario = static_cast<uint16_t>(c.scenario);
    g_return_screen = 17;
    roster_outcome();
    EXPECT_EQ(g_settings[kSettingExitBits], c.exit_bits) << c.current << " " << c.taken << " " << c.scenario;
    EXPECT_EQ(g_active_screen, c.screen) << c.current << " " << c.taken << " " << c.scenario;
  }
}

// ---- The screens ----

TEST_F(CommanderScreens, ANewCommanderTakesTheFreeSlotPressedWithTheNamesTyped) {
  commander(0, "FIRST");
  const Bytes first = cmd_file("save/PLAYER0.CMD");
  cmd_put("save/player1.sav", "the game of a commander before");
  cmd_put("save/PLAYER1.LOG", "an old career");
  cmd_put("save/PLAYER1.LEN", "5\n");
  click(cmd_slot_row(1), kSlotX[0]);
  type("ZED");
  key(kKeyEnter);
  type("KESTREL");
  key(kKeyEnter);
  EXPECT_EQ(commander_roster(1), kScreenMissions);
  EXPECT_LT(steps_taken(), steps_.size()) << "ended with the dialog";
  EXPECT_EQ(g_settings[kSettingProfileSlot], 1);
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_STREQ(g_player_ship->name, "ZED");
  EXPECT_STREQ(g_player_ship->ship_name, "KESTREL");
  EXPECT_STREQ(g_player_ship->model, "MK2");
  // Shuttle 1 has its crew aboard to launch with: the first off-duty flight engineer.
  EXPECT_EQ(g_player_ship->FindShuttleCrew(0, 0), kFirstFlightEngineer + 10);
  EXPECT_EQ(g_player_ship->FindShuttleCrew(0, 1), kNoPerson);
  EXPECT_EQ(g_player_ship->Person(kFirstFlightEngineer + 10)->CompartmentId(), kCompartmentShuttleFirst);
  EXPECT_EQ(g_settings[kSettingExitBits], kExitCommanderChanged);
  EXPECT_EQ(g_return_screen, kScreenShipFirst);
  EXPECT_EQ(g_loop_exit, kLoopRuns);
  EXPECT_FALSE(fs::exists("save/player1.sav")) << "a new commander's world starts afresh";
  const Bytes log = cmd_file("save/PLAYER1.LOG");
  const std::string text(log.begin(), log.end());
  EXPECT_EQ(text.find("an old career"), std::string::npos);
  EXPECT_NE(text.find("DREADHULL COMMISSIONED"), std::string::npos);
  // The first lines are the career's at once: their length is kept, and a start-up after a kill
  // leaves them.
  EXPECT_EQ(cmd_file("save/PLAYER1.LEN"), career_log_length_text(log));
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(cmd_file("save/PLAYER1.LOG"), log);
  EXPECT_EQ(cmd_file("save/PLAYER0.CMD"), first);
  EXPECT_EQ(g_commander_roster.commander_state[0], kSlotTaken);
  EXPECT_EQ(g_commander_roster.commander_state[1], kSlotFree);
}

TEST_F(CommanderScreens, EmptyNamesBecomeTheDefaultsAndGivingUpChangesNoFile) {
  commander(0, "FIRST");
  cmd_put("save/player1.sav", "kept");
  const auto files = cmd_folder_files();
  // Esc, then the cancel button: the roster comes back each time; EXIT ends the game.
  click(cmd_slot_row(1), kSlotX[0]);
  type("AB");
  key(kKeyEsc);
  click(cmd_slot_row(2), kSlotX[0]);
  click(kNewOkY, kNewCancelX);
  click(kBarY, kExitX);
  commander_roster(1);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  EXPECT_EQ(cmd_folder_files(), files);
  EXPECT_EQ(g_player_ship, nullptr);
  EXPECT_EQ(g_settings[kSettingProfileSlot], kNoCommanderSlot);
  EXPECT_EQ(g_settings[kSettingExitBits], 0);

  // OK with both fields empty.
  drop_ship();
  g_loop_exit = kLoopRuns;
  steps_.clear();
  passes_ = 0;
  click(cmd_slot_row(3), kSlotX[0]);
  click(kNewOkY, kNewOkX);
  EXPECT_EQ(commander_roster(1), kScreenMissions);
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_STREQ(g_player_ship->name, "CMDR NONAME");
  EXPECT_STREQ(g_player_ship->ship_name, "GCV-NONAME");
  EXPECT_EQ(g_settings[kSettingProfileSlot], 3);
}

TEST_F(CommanderScreens, DeletingTheCurrentCommanderLeavesNoneAndFreesItsSlot) {
  commander(0, "KEEP");
  commander(2, "GONE", true);
  g_player_ship->LogDayHeader();
  cmd_put("save/PLAYER2.pro", std::string("\x03OLD", 4));
  cmd_put("save/PLAYER2.sg0", "bundle");
  cmd_put("save/player2.sav", "world");
  cmd_put("save/player0.sav", "world of 0");
  auto kept = cmd_folder_files();
  for (auto it = kept.begin(); it != kept.end();) it = it->first.find('2') != std::string::npos ? kept.erase(it) : ++it;
  click(cmd_slot_row(2), kSlotX[0]);
  click(kBarY, kDeleteX);
  click(kBarY, kExitX);
  commander_roster(1);
  EXPECT_EQ(g_settings[kSettingProfileSlot], kNoCommanderSlot);
  EXPECT_EQ(g_player_ship, nullptr);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  auto left = cmd_folder_files();
  left.erase("PLAYER0.CMD");  // saved again as the roster passed
  left.erase("PLAYER0.CML");
  kept.erase("PLAYER0.CMD");
  kept.erase("PLAYER0.CML");
  EXPECT_EQ(left, kept);
  EXPECT_EQ(g_commander_roster.commander_state[2], kSlotFree);
  EXPECT_EQ(g_commander_roster.commander_state[0], kSlotTaken);
}

TEST_F(CommanderScreens, LoadingTakesTheChosenCommandersBundleOnlyWhenItIsWhole) {
  commander(1, "SAVER", true);
  cmd_put("save/player1.sav", "WORLD OF ONE");
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(2, "TWO");
  const int32_t id = g_player_ship->commander_id;
  const Bytes bundle = cmd_file("save/PLAYER1.sg2");
  crt_srand(77);
  commander(0, "OTHER", true);
  ASSERT_NE(g_player_ship->commander_id, id);
  cmd_put("save/player1.sav", "WORLD SINCE");

  // A damaged bundle: refused on LOAD, and EXIT leaves everything as it was.
  Bytes bad = bundle;
  bad[10] ^= 1;
  std::ofstream("save/PLAYER1.sg2", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
  const auto files = files_but_record(0);
  click(cmd_slot_row(1), kSlotX[0]);
  click(cmd_slot_row(2), kSlotX[1]);
  click(kBarY, kActionX);
  click(kBarY, kExitX);
  // The refusal stays whole on the button bar while the roster comes back: every pixel of
  // its text, none cut away by the saved-game column redrawn from the background.
  int shown = 0;
  watch_ = [&shown](size_t step) {
    if (step == 3) shown = status_pixels();
  };
  g_active_screen = kScreenLoad;  // as the main menu leaves it
  testing::internal::CaptureStderr();
  EXPECT_EQ(commander_roster(0), kScreenLoad);
  watch_ = nullptr;
  testing::internal::GetCapturedStderr();
  const int refusal = text_pixels("SAVED GAME 3 IS DAMAGED, NOT LOADED");
  ASSERT_GT(refusal, 100);
  EXPECT_EQ(shown, refusal) << "the damaged game is named in full";
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  EXPECT_EQ(g_settings[kSettingProfileSlot], 0);
  EXPECT_EQ(files_but_record(0), files);

  std::ofstream("save/PLAYER1.sg2", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
  g_loop_exit = kLoopRuns;
  steps_.clear();
  passes_ = 0;
  click(cmd_slot_row(1), kSlotX[0]);
  click(cmd_slot_row(2), kSlotX[1]);
  click(kBarY, kActionX);
  EXPECT_EQ(commander_roster(0), kScreenFlight);
  EXPECT_EQ(g_loop_exit, kLoopRuns);
  EXPECT_EQ(g_settings[kSettingProfileSlot], 1);
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_EQ(g_player_ship->commander_id, id);
  EXPECT_EQ(g_settings[kSettingExitBits], kExitCommanderChanged);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  const Bytes world = cmd_file("save/player1.sav");
  EXPECT_EQ(std::string(world.begin(), world.end()), "WORLD OF ONE");
}

// RESTORE GAME looked at and left: the current commander, his saved game pressed and EXIT write
// no file at all (each is the same file, byte for byte).
TEST_F(CommanderScreens, LookingAtTheLoadScreenWritesNoFile) {
  commander(0, "LOOKER", true);
  g_player_ship->LogDayHeader();
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(0, "ONE");
  auto inodes = [] {
    std::map<std::string, ino_t> numbers;
    for (const auto& e : fs::directory_iterator("save")) {
      struct stat st {};
      if (stat(e.path().c_str(), &st) == 0) numbers[e.path().filename().string()] = st.st_ino;
    }
    return numbers;
  };
  const auto files = cmd_folder_files();
  const auto numbers = inodes();
  click(cmd_slot_row(0), kSlotX[0]);
  click(cmd_slot_row(0), kSlotX[1]);
  click(kBarY, kExitX);
  g_active_screen = kScreenLoad;
  EXPECT_EQ(commander_roster(0), kScreenLoad);
  EXPECT_EQ(cmd_folder_files(), files);
  EXPECT_EQ(inodes(), numbers) << "no file was replaced";
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_STREQ(g_player_ship->name, "LOOKER");
}

// A saved game whose files cannot be written is not loaded: the commander in play stays, with
// every file as it was and no change marked, and the status line says so and why, beside his
// saved games still listed. A folder stands in the way: of the new log's temporary, or of the
// save game.
TEST_F(CommanderScreens, ASavedGameWhoseFilesCannotBeWrittenKeepsTheCommanderInPlay) {
  commander(1, "SAVER", true);
  g_player_ship->LogDayHeader();
  cmd_put("save/player1.sav", "WORLD OF ONE");
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(2, "TWO");
  commander(0, "OTHER", true);
  const int32_t id = g_player_ship->commander_id;
  cmd_put("save/PLAYER1.LOG", std::string("[SINCE]\0", 8));
  cmd_put("save/player1.sav", "WORLD SINCE");
  for (const char* obstacle : {"save/PLAYER1.LOG.TMP/x", "save/player1.sav/x"}) {
    SCOPED_TRACE(obstacle);
    const fs::path folder = fs::path(obstacle).parent_path();
    if (folder == "save/player1.sav") fs::remove(folder);
    fs::create_directories(obstacle);
    const auto files = files_but_record(0);
    steps_.clear();
    passes_ = 0;
    click(cmd_slot_row(1), kSlotX[0]);
    click(cmd_slot_row(2), kSlotX[1]);
    click(kBarY, kActionX);
    int shown = 0, listed = 0, chosen = -1;
    watch_ = [&](size_t step) {
      if (step != 3) return;
      shown = status_pixels();
      listed = bundle_column_pixels();
      chosen = g_commander_roster.selected_commander;
    };
    g_active_screen = kScreenLoad;
    g_loop_exit = kLoopRuns;
    testing::internal::CaptureStderr();
    const std::string said = logged([] { EXPECT_EQ(commander_roster(0), kScreenLoad) << "left by EXIT"; });
    const std::string told = testing::internal::GetCapturedStderr();
    watch_ = nullptr;
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
    EXPECT_NE(told.find("save/PLAYER1.sg2 was not loaded: its files cannot be written: "), std::string::npos) << told;
    EXPECT_EQ(shown, text_pixels("SAVED GAME 3 NOT LOADED, FILES NOT WRITTEN: IS A DIRECTORY"));
    EXPECT_EQ(chosen, 1) << "commander 1 still chosen";
    EXPECT_GT(listed, 20) << "his saved games still listed";
    EXPECT_EQ(g_settings[kSettingProfileSlot], 0);
    ASSERT_NE(g_player_ship, nullptr);
    EXPECT_EQ(g_player_ship->commander_id, id);
    EXPECT_EQ(g_settings[kSettingExitBits], 0);
    EXPECT_EQ(files_but_record(0), files);
    fs::remove_all(folder);
    remove_status_text(1, 0);
  }
}

// LOAD writes the saved game's world, record and log as one set, the set a game's end writes:
// stopped as a kill stops it, or failed, at each of its steps, then started again, the slot
// holds the files of the later game or those of the saved game, never a mix of them.
TEST_F(CommanderScreens, ALoadStoppedAtAnyStepLeavesTheLaterGameOrTheSavedOne) {
  ASSERT_NO_FATAL_FAILURE(saved_game_then_later_game());
  // The saved game's own world, record and log, as its bundle holds them.
  Bundle saved;
  std::unique_ptr<PlayerShip> saved_record;
  std::string fault;
  ASSERT_TRUE(read_bundle(cmd_file("save/PLAYER1.sg2"), &saved, &saved_record, &fault)) << fault;
  ByteWriter saved_log;
  write_log_records(saved_log, saved.log);
  const auto later_files = cmd_folder_files();
  std::vector<SaveStep> steps;
  save_step_hook([&](const SaveStep& step) {
    steps.push_back(step);
    return SaveStepAction::kGo;
  });
  ASSERT_EQ(load_from_roster(1, 2), kScreenFlight);
  save_step_hook(nullptr);
  const auto loaded_files = cmd_folder_files();
  ASSERT_NE(loaded_files.at("player1.sav"), later_files.at("player1.sav"));
  ASSERT_NE(loaded_files.at("PLAYER1.CMD"), later_files.at("PLAYER1.CMD"));
  ASSERT_NE(loaded_files.at("PLAYER1.LOG"), later_files.at("PLAYER1.LOG"));
  // The two end states are held to the games' own bytes: the loaded one to the saved game's
  // world, record and log, with that log's length; the later one's length to its own log.
  EXPECT_EQ(loaded_files.at("player1.sav"), saved.save_game);
  EXPECT_EQ(loaded_files.at("PLAYER1.LOG"), saved_log.data());
  EXPECT_EQ(loaded_files.at("PLAYER1.LEN"), career_log_length_text(saved_log.data()));
  EXPECT_EQ(later_files.at("PLAYER1.LEN"), career_log_length_text(later_files.at("PLAYER1.LOG")));
  {
    PlayerShip loaded;
    ASSERT_EQ(loaded.Load(1), 0);
    EXPECT_EQ(loaded.money, saved_record->money);
    EXPECT_EQ(loaded.clock, saved_record->clock);
  }
  ASSERT_GT(steps.size(), 10u);
  for (const SaveStepAction action : {SaveStepAction::kStop, SaveStepAction::kFail}) {
    for (const SaveStep& at : steps) {
      SCOPED_TRACE((action == SaveStepAction::kStop ? "stopped at step " : "failed at step ") + std::to_string(at.number));
      cmd_put_folder(later_files);
      drop_ship();
      g_settings[kSettingProfileSlot] = 0;
      save_step_hook([&](const SaveStep& step) { return step.number == at.number ? action : SaveStepAction::kGo; });
      testing::internal::CaptureStderr();
      logged([] { load_from_roster(1, 2); });
      testing::internal::GetCapturedStderr();
      save_step_hook(nullptr);
      remove_status_text(1, 0);
      EXPECT_TRUE(save_sets_tidy().empty());
      const auto files = cmd_folder_files();
      EXPECT_TRUE(files == later_files || files == loaded_files) << "a mix of the two";
    }
  }
}

// The named save in a game writes the world, the record and the career log as one set, then the
// saved game and the names file, each beside the old one and renamed into place. Stopped as a kill
// stops it, or failed, at each of its steps, then started again: the slot holds the set before
// or the one after (the log the game grew taken back with the old one), never a mix; the saved
// game and the names file are each the old or the new one, whole; a new saved game never stands
// without the set it carries, nor a new name without its saved game.
TEST_F(CommanderScreens, ANamedSaveStoppedAtAnyStepLeavesTheOldFilesOrTheNew) {
  commander(0, "NAMER", true);
  g_player_ship->LogDayHeader();
  CraftRecord* const craft = g_current_craft;
  g_current_craft = &g_craft[kCraftCapitalShip];  // a game in play: its world goes with the set
  g_commander_roster.bundle_names = free_profile_names();
  g_save_slot = 0;
  save_bundle(1, "OLD");
  const auto old_files = cmd_folder_files();
  ASSERT_EQ(cmd_names_in(old_files), (std::vector<std::string>{"PLAYER0.CMD", "PLAYER0.CML", "PLAYER0.LEN", "PLAYER0.LOG",
                                                               "PLAYER0.pro", "PLAYER0.sg1", "player0.sav"}));
  const ProfileNames old_names = g_commander_roster.bundle_names;
  g_player_ship->money += 5000;
  g_player_ship->LogEvent("LATER", "SOMETHING HAPPENED");
  const Bytes grown_log = cmd_file("save/PLAYER0.LOG");
  int steps = 0;
  save_step_hook([&](const SaveStep&) {
    ++steps;
    return SaveStepAction::kGo;
  });
  g_save_slot = 0;
  save_bundle(1, "NEW");
  save_step_hook(nullptr);
  const auto new_files = cmd_folder_files();
  ASSERT_GT(steps, 15) << "the set's steps, the saved game's and the names file's";
  auto set_of = [](const std::map<std::string, Bytes>& files) {
    std::map<std::string, Bytes> set;
    for (const char* name : {"PLAYER0.CMD", "PLAYER0.CML", "PLAYER0.LEN", "PLAYER0.LOG", "player0.sav"})
      set[name] = files.at(name);
    return set;
  };
  ASSERT_NE(set_of(new_files), set_of(old_files));
  set_frontend_fatal_hook([](const char*) { throw ProgramEnded{}; });
  for (const SaveStepAction action : {SaveStepAction::kStop, SaveStepAction::kFail}) {
    for (int at = 0; at < steps; ++at) {
      SCOPED_TRACE((action == SaveStepAction::kStop ? "stopped at step " : "failed at step ") + std::to_string(at));
      auto before = old_files;
      before["PLAYER0.LOG"] = grown_log;
      cmd_put_folder(before);
      g_commander_roster.bundle_names = old_names;
      int call = 0;
      save_step_hook([&](const SaveStep&) { return call++ == at ? action : SaveStepAction::kGo; });
      g_save_slot = 0;
      testing::internal::CaptureStderr();
      try {
        save_bundle(1, "NEW");
      } catch (const ProgramEnded&) {
      }
      testing::internal::GetCapturedStderr();
      save_step_hook(nullptr);
      i_ForgetReports();
      EXPECT_TRUE(save_sets_tidy().empty());
      const auto files = cmd_folder_files();
      ASSERT_EQ(cmd_names_in(files), cmd_names_in(old_files)) << "no temporary, no list";
      const bool set_new = set_of(files) == set_of(new_files);
      const bool saved_new = files.at("PLAYER0.sg1") == new_files.at("PLAYER0.sg1");
      const bool names_new = files.at("PLAYER0.pro") == new_files.at("PLAYER0.pro");
      EXPECT_TRUE(set_new || set_of(files) == set_of(old_files)) << "a mix of the two sets";
      EXPECT_TRUE(saved_new || files.at("PLAYER0.sg1") == old_files.at("PLAYER0.sg1"));
      EXPECT_TRUE(names_new || files.at("PLAYER0.pro") == old_files.at("PLAYER0.pro"));
      EXPECT_TRUE(set_new || !saved_new) << "the new saved game without its set";
      EXPECT_TRUE(saved_new || !names_new) << "the new name without its saved game";
    }
  }
  set_frontend_fatal_hook(nullptr);
  g_current_craft = craft;
  g_save_slot = -1;
}

// A folder with a file in it stands where a file of the game is (kept aside meanwhile), from the
// moment a rename is refused: no rename puts a file in its place, as in a folder turned read-only
// then; the file is back once it goes.
class InTheWay {
 public:
  void put(const std::string& name) {
    if (!file_.empty()) return;
    file_ = host_resolve_path(name);
    fs::rename(file_, aside());
    fs::create_directories(file_ / "in the way");
  }
  void take_away() {
    if (file_.empty()) return;
    fs::remove_all(file_);
    fs::rename(aside(), file_);
    file_.clear();
  }
  ~InTheWay() { take_away(); }

 private:
  fs::path aside() const { return file_.string() + ".aside"; }
  fs::path file_;
};

// A save that waits to be put in place, every rename after its list refused, is the commander's
// last save and not a damaged commander: the roster that C and N open says so and offers neither
// his deletion nor a new commander over him, and keeps him the current commander; load mode lists
// his saved games, whose LOAD says why it cannot. Nothing of his files changes, and once the
// renames go through, the next start puts the save in place.
TEST_F(CommanderScreens, ASaveThatWaitsIsToldAndItsCommanderNeverDeleted) {
  commander_with_saved_game(0, "WAITER", 1, "ONE");
  g_player_ship->money += 5000;  // the game goes on, and ends
  const uint32_t money = g_player_ship->money;
  static int told;
  told = 0;
  i_SetReportWait([] { ++told; });
  InTheWay in_the_way;
  save_step_hook([&in_the_way](const SaveStep& step) {
    if (step.kind != SaveStepKind::kPlace || step.path == kSetupCfgFile) return SaveStepAction::kGo;
    in_the_way.put(step.path);
    return SaveStepAction::kFail;
  });
  testing::internal::CaptureStderr();
  save_game_and_profile();
  std::string said = testing::internal::GetCapturedStderr();
  save_step_hook(nullptr);
  i_SetReportWait(nullptr);
  EXPECT_EQ(told, 1);
  EXPECT_NE(said.find("THE GAME IS SAVED, BUT save/PLAYER0.CML IS NOT IN PLACE YET"), std::string::npos) << said;
  const auto files = cmd_folder_files();
  const int waiting = text_pixels("SAVE NOT IN PLACE YET: IS A DIRECTORY");

  // The new commander's roster: nothing a player tries changes anything.
  const Tries tries = try_to_take_slot_0();
  said = tries.said;
  EXPECT_EQ(tries.state, kSlotWaiting);
  EXPECT_EQ(tries.shown, waiting) << "told as the roster is drawn";
  EXPECT_EQ(tries.pressed, waiting) << "told again when pressed";
  EXPECT_NE(said.find("The commander's last save is not in place yet: save/PLAYER0.CML: Is a directory"),
            std::string::npos)
      << said;
  EXPECT_EQ(g_loop_exit, kLoopEndGame) << "left by EXIT, no dialog or question opened";
  EXPECT_EQ(g_player_ship, nullptr);
  EXPECT_EQ(cmd_folder_files(), files);
  EXPECT_EQ(g_settings[kSettingProfileSlot], 0) << "still the current commander";
  EXPECT_EQ(g_settings[kSettingExitBits], 0);
  remove_status_text(1, 0);

  // Load mode lists his saved games; their LOAD is refused while his save waits.
  int listed = 0, shown = 0;
  watch_ = [&](size_t step) {
    if (step == 2) listed = bundle_column_pixels();
    if (step == 3) shown = status_pixels();
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_from_roster(0, 1), kScreenLoad);
  testing::internal::GetCapturedStderr();
  watch_ = nullptr;
  EXPECT_GT(listed, 100);
  EXPECT_EQ(shown, text_pixels("SAVED GAME 2 NOT LOADED, SAVE NOT IN PLACE YET: IS A DIRECTORY"));
  EXPECT_EQ(cmd_folder_files(), files);
  remove_status_text(1, 0);

  in_the_way.take_away();
  EXPECT_TRUE(save_sets_tidy().empty());
  PlayerShip back;
  ASSERT_EQ(back.Load(0), 0);
  EXPECT_EQ(back.money, money) << "the game's end, in place";
}

// A file of the commander's that is there but cannot be read is no damaged one. His record or crew
// file: the roster that C and N open names it and why, when drawn and when his slot is pressed,
// and offers neither his deletion nor a new commander over him. Any of his files, the world too:
// LOAD of a saved game does not replace it. A saved game that cannot be read says so. Each by the
// errno of a refused open or a failed read; no file changes.
TEST_F(CommanderScreens, AFileThatCannotBeReadIsToldWithItsReasonAndNothingOfHisGoes) {
  commander_with_saved_game(0, "LOCKED", 1, "ONE");
  drop_ship();
  const auto files = cmd_folder_files();
  const struct {
    const char* file;  // whose open (step 0) or read fails
    int step, error;
    const char* told;  // in the roster, for a record or crew file
    const char* said;  // on the terminal
    const char* load_told;
  } rows[] = {
      {"PLAYER0.CMD", 0, EACCES, "SAVE/PLAYER0.CMD CANNOT BE READ: PERMISSION DENIED",
       "The commander's file save/PLAYER0.CMD cannot be read: Permission denied",
       "SAVED GAME 2 NOT LOADED, SAVE/PLAYER0.CMD CANNOT BE READ: PERMISSION DENIED"},
      {"PLAYER0.CML", 1, EIO, "SAVE/PLAYER0.CML CANNOT BE READ: INPUT/OUTPUT ERROR",
       "The commander's file save/PLAYER0.CML cannot be read: Input/output error",
       "SAVED GAME 2 NOT LOADED, SAVE/PLAYER0.CML CANNOT BE READ"},
      {"PLAYER0.SAV", 1, EIO, nullptr, "was not loaded: a file it would replace cannot be read: save/player0.sav",
       "SAVED GAME 2 NOT LOADED, SAVE/PLAYER0.SAV CANNOT BE READ"},
      {"PLAYER0.LOG", 0, EACCES, nullptr, "cannot be read: save/PLAYER0.LOG: Permission denied",
       "SAVED GAME 2 NOT LOADED, SAVE/PLAYER0.LOG CANNOT BE READ: PERMISSION DENIED"},
      {"PLAYER0.SG1", 2, EIO, nullptr, "PLAYER0.sg1 cannot be read: Input/output error",
       "SAVED GAME 2 CANNOT BE READ: INPUT/OUTPUT ERROR"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    host_read_fault_hook([row](const std::string& path, int step) {
      const std::string name = fs::path(path).filename().string();
      return strcasecmp(name.c_str(), row.file) == 0 && step == row.step ? row.error : 0;
    });
    g_settings[kSettingProfileSlot] = 0;
    int shown = 0;
    std::string said;
    if (row.told) {
      // The new commander's roster: nothing a player tries changes anything.
      const Tries tries = try_to_take_slot_0();
      EXPECT_EQ(tries.state, kSlotUnreadable);
      EXPECT_EQ(tries.shown, text_pixels(row.told)) << "told as the roster is drawn";
      EXPECT_EQ(tries.pressed, tries.shown) << "told again when pressed";
      EXPECT_NE(tries.said.find(row.said), std::string::npos) << tries.said;
      EXPECT_EQ(g_loop_exit, kLoopEndGame) << "left by EXIT, no dialog or question opened";
      EXPECT_EQ(cmd_folder_files(), files);
      remove_status_text(1, 0);
    }
    // LOAD of his saved game 2 is refused, with why.
    watch_ = [&](size_t step) {
      if (step == 3) shown = status_pixels();
    };
    testing::internal::CaptureStderr();
    said = logged([] { EXPECT_EQ(load_from_roster(0, 1), kScreenLoad); });
    said += testing::internal::GetCapturedStderr();
    watch_ = nullptr;
    host_read_fault_hook(nullptr);
    EXPECT_EQ(shown, text_pixels(row.load_told));
    if (!row.told) EXPECT_NE(said.find(row.said), std::string::npos) << said;
    EXPECT_EQ(cmd_folder_files(), files);
    remove_status_text(1, 0);
    drop_ship();
  }
  // Read again, he loads his saved game.
  EXPECT_EQ(load_from_roster(0, 1), kScreenFlight);
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_STREQ(g_player_ship->name, "LOCKED");
}

// What keeps a commander's files from being read as one set is told in the window, and nothing of
// his goes: his files under two spellings of the save folder (a second save of him in each, or a
// move into "save" that failed), told as a waiting save is; a named pipe in his record's place,
// which is there but no file (no read waits on it); a names file that cannot be read, which keeps
// the names of his saved games: SAVE is refused, and nothing is written.
TEST_F(CommanderScreens, FilesThatAreNoSetOfHisAreToldAndKept) {
  commander_with_saved_game(0, "APART", 1, "ONE");
  drop_ship();
  const auto files = cmd_folder_files();
  const struct {
    const char* what;
    std::function<void()> make;
    int state;
    const char* told;
    const char* said;
  } rows[] = {
      {"a second save of his in SAVE",
       [] {
         fs::create_directory("SAVE");
         cmd_put("SAVE/PLAYER0.CMD", "ANOTHER SAVE");
         save_folders_gather();
       },
       kSlotWaiting, "SAVE/PLAYER0.CMD AND SAVE/PLAYER0.CMD: TWO SAVES OF ONE COMMANDER",
       "The commander's files lie in two spellings of the save folder: SAVE/PLAYER0.CMD AND save/PLAYER0.CMD: two "
       "saves of one commander"},
      {"his files in SAVE, their move failed",
       [] {
         fs::rename("save", "SAVE");
         fs::create_directory("save");
         save_folders_rename_hook([](const std::string&, const std::string&) { return EXDEV; });
         save_folders_gather();
         save_folders_rename_hook(nullptr);
       },
       kSlotWaiting, "SAVE/PLAYER0.CMD: NOT MOVED INTO SAVE: INVALID CROSS-DEVICE LINK",
       "The commander's files lie in two spellings of the save folder: SAVE/PLAYER0.CMD: not moved into save: "
       "Invalid cross-device link"},
      {"a named pipe in place of his record",
       [] {
         fs::rename("save/PLAYER0.CMD", "PLAYER0.CMD");
         ASSERT_EQ(mkfifo("save/PLAYER0.CMD", 0600), 0);
       },
       kSlotUnreadable, "SAVE/PLAYER0.CMD CANNOT BE READ: IS NOT A FILE",
       "The commander's file save/PLAYER0.CMD cannot be read: is not a file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.make();
    g_settings[kSettingProfileSlot] = 0;
    const Tries tries = try_to_take_slot_0();
    EXPECT_EQ(tries.state, row.state);
    EXPECT_EQ(tries.shown, text_pixels(row.told)) << "told as the roster is drawn";
    EXPECT_EQ(tries.pressed, tries.shown) << "told again when pressed";
    EXPECT_NE(tries.said.find(row.said), std::string::npos) << tries.said;
    EXPECT_EQ(g_loop_exit, kLoopEndGame) << "left by EXIT, no dialog or question opened";
    remove_status_text(1, 0);
    drop_ship();
    // Put back as it was, nothing of his changed.
    if (fs::is_fifo(fs::symlink_status("save/PLAYER0.CMD"))) {
      fs::remove("save/PLAYER0.CMD");
      fs::rename("PLAYER0.CMD", "save/PLAYER0.CMD");
    }
    if (fs::exists("SAVE/PLAYER0.CML")) {
      fs::remove_all("save");
      fs::rename("SAVE", "save");
    }
    if (fs::exists("SAVE")) {
      const std::string other = "ANOTHER SAVE";
      EXPECT_EQ(cmd_file("SAVE/PLAYER0.CMD"), Bytes(other.begin(), other.end()));
      fs::remove_all("SAVE");
    }
    EXPECT_EQ(cmd_folder_files(), files);
  }

  // A names file that cannot be read: SAVE over any row is refused, with why.
  fs::rename("save/PLAYER0.pro", "PLAYER0.pro");
  fs::create_directory("save/PLAYER0.pro");
  commander(0, "APART", true);
  const auto kept = cmd_folder_files();
  int entered = 0, pressed = 0;
  steps_.clear();
  passes_ = 0;
  watch_ = [&](size_t step) {
    if (step == 0) entered = status_pixels();
    if (step == 1) pressed = status_pixels();
  };
  click(cmd_slot_row(3), kSlotX[1]);
  click(kBarY, kExitX);
  g_loop_exit = kLoopRuns;
  save_screen();
  watch_ = nullptr;
  EXPECT_EQ(entered, text_pixels("SAVE/PLAYER0.PRO CANNOT BE READ: IS A DIRECTORY"));
  EXPECT_EQ(pressed, text_pixels("SAVED GAME 4 NOT WRITTEN, SAVE/PLAYER0.PRO CANNOT BE READ: IS A DIRECTORY"));
  EXPECT_EQ(cmd_folder_files(), kept) << "no saved game written";
  EXPECT_TRUE(fs::is_directory("save/PLAYER0.pro"));
  remove_status_text(1, 0);
}

// A LOAD whose renames are refused past its list: while no file went in place it takes its list
// back and says the saved game was not loaded, which stays true: the next start keeps the later
// game. Once a file went (the world), the set must end: the status line says the saved game is
// not in place yet, the slot says the same, and the next start puts it in place.
TEST_F(CommanderScreens, ALoadThatCannotGoInPlaceTakesItsListBackOrSaysItWaits) {
  ASSERT_NO_FATAL_FAILURE(saved_game_then_later_game());
  const int32_t other = g_player_ship->commander_id;
  const auto later_files = cmd_folder_files();
  auto other_in_play = [&later_files] {
    cmd_put_folder(later_files);
    drop_ship();
    g_player_ship = new PlayerShip;
    ASSERT_EQ(g_player_ship->Load(0), 0);
    g_settings[kSettingProfileSlot] = 0;
    g_settings[kSettingExitBits] = 0;
  };
  ASSERT_EQ(load_from_roster(1, 2), kScreenFlight);
  const auto loaded_files = cmd_folder_files();
  const struct {
    const char* what;
    int first_refused;  // the first of the set's renames refused, from 0
    const char* status;
    bool waits;
  } rows[] = {
      {"every rename refused", 0, "SAVED GAME 3 NOT LOADED, FILES NOT IN PLACE: INPUT/OUTPUT ERROR", false},
      {"the world renamed, the rest refused", 1, "SAVED GAME 3 NOT IN PLACE YET: IS A DIRECTORY", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    other_in_play();
    InTheWay in_the_way;
    int renames = 0;
    save_step_hook([&](const SaveStep& step) {
      if (step.kind != SaveStepKind::kPlace || renames++ < row.first_refused) return SaveStepAction::kGo;
      in_the_way.put(step.path);
      return SaveStepAction::kFail;
    });
    int shown = 0, state = -1;
    watch_ = [&](size_t step) {
      if (step == 3) shown = status_pixels(), state = g_commander_roster.commander_state[1];
    };
    logged([] { EXPECT_EQ(load_from_roster(1, 2), kScreenLoad) << "left by EXIT"; });
    watch_ = nullptr;
    save_step_hook(nullptr);
    remove_status_text(1, 0);
    EXPECT_EQ(shown, text_pixels(row.status));
    EXPECT_EQ(state, row.waits ? kSlotWaiting : kSlotTaken);
    EXPECT_EQ(g_settings[kSettingProfileSlot], 0);
    ASSERT_NE(g_player_ship, nullptr);
    EXPECT_EQ(g_player_ship->commander_id, other) << "the commander in play stays";
    in_the_way.take_away();
    EXPECT_EQ(cmd_folder_files() == later_files, !row.waits) << "no list and no temporary left";
    EXPECT_TRUE(save_sets_tidy().empty());
    EXPECT_TRUE(cmd_folder_files() == (row.waits ? loaded_files : later_files)) << "as the screen said";
  }
}

// A save folder that cannot be used (here "save" is a plain file) is named on the status line for
// as long as the roster shows, and no commander slot is offered free: his files there cannot be
// read, nor any be written.
TEST_F(CommanderScreens, ASaveFolderThatCannotBeUsedIsToldAndOffersNoFreeSlot) {
  fs::remove_all("save");
  cmd_put("save", "a file where the save folder goes");
  int told = 0, later = 0;
  int states[kCommanderSlots] = {};
  watch_ = [&](size_t step) {
    if (step == 0) {
      told = status_pixels();
      std::copy(std::begin(g_commander_roster.commander_state), std::end(g_commander_roster.commander_state), states);
    }
    // Long past the ticks a status text stays.
    if (step == 1) g_test_clock_ms += (kStatusTextTicks + 10) * 32;
    if (step == 2) later = status_pixels();
  };
  click(cmd_slot_row(0), kSlotX[0]);
  click(cmd_slot_row(0), kSlotX[0]);
  click(kBarY, kExitX);
  g_loop_exit = kLoopRuns;
  testing::internal::CaptureStderr();
  commander_roster(1);
  const std::string said = testing::internal::GetCapturedStderr();
  watch_ = nullptr;
  EXPECT_EQ(told, text_pixels("THE FOLDER SAVE CANNOT BE USED, NOT A DIRECTORY")) << "the folder named";
  EXPECT_EQ(later, told) << "and still named";
  EXPECT_NE(said.find("The commanders' files cannot be read: save: Not a directory"), std::string::npos) << said;
  for (int slot = 0; slot < kCommanderSlots; ++slot) EXPECT_EQ(states[slot], kSlotClosed) << slot;
  EXPECT_EQ(g_loop_exit, kLoopEndGame) << "the press on slot 0 opened no dialog";
  const std::string kept = "a file where the save folder goes";
  EXPECT_EQ(cmd_file("save"), Bytes(kept.begin(), kept.end()));
}

// A commander's damaged files are told on the status line and in full on the terminal, by
// their name in the run's folder; the roster stays where it was drawn, as it is without them
// (console text would scroll the picture away from its hotspots).
TEST_F(CommanderScreens, ADamagedCommanderIsToldOnTheStatusLineAndTheRosterStaysInPlace) {
  commander(0, "STEADY", true);
  // The screen as the roster waits, but for the status line.
  auto roster_shown = [] {
    static std::vector<int> shown;
    static int told;
    shown.clear();
    told = 0;
    steps_.clear();
    passes_ = 0;
    watch_ = [](size_t step) {
      if (step != 0) return;
      told = status_pixels();
      // Slot 1 reads <DAMAGED>.
      auto slot_1 = [](int y, int x) { return y >= cmd_slot_row(1) - 12 && y < cmd_slot_row(1) + 18 && x < 320; };
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          if ((y < 444 || y >= 444 + 16 || x < 215) && !slot_1(y, x)) shown.push_back(fg_getpixel(x, y));
    };
    g_active_screen = kScreenLoad;
    g_loop_exit = kLoopRuns;
    commander_roster(0);
    watch_ = nullptr;
    remove_status_text(1, 0);
    return std::make_pair(shown, told);
  };
  const auto [clean, none_told] = roster_shown();
  EXPECT_EQ(none_told, 0);
  cmd_put("save/PLAYER1.CMD", std::string(3000, 'x'));
  cmd_put("save/PLAYER1.CML", "CREW");
  testing::internal::CaptureStderr();
  const auto [damaged, told] = roster_shown();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(damaged == clean) << "the picture where it was drawn";
  EXPECT_GT(told, 20) << "the damaged files named on the status line";
  EXPECT_NE(said.find("The commander's file save/PLAYER1.CMD cannot be loaded: it has 3000 bytes"), std::string::npos)
      << said;
  EXPECT_EQ(said.find(fs::current_path().string()), std::string::npos) << said;
}

// A commander whose files are kept but do not load is no free slot: the roster shows it taken,
// and a new commander over it asks first, for he would delete its files and saved games; N and
// Esc leave every file as it was. Its saved games load from the load screen, which rebuilds
// the commander from the one loaded.
TEST_F(CommanderScreens, ADamagedCommanderKeepsHisSlotAndSavedGamesUntilThePlayerSaysYes) {
  commander_with_saved_game(0, "SPOILT", 0, "ONE");
  const int32_t id = g_player_ship->commander_id;
  drop_ship();  // the current commander, whose files the game finds damaged
  const auto whole = cmd_folder_files();
  const struct {
    const char* what;
    std::function<void()> damage;
  } rows[] = {
      {"a byte of the record changed",
       [] {
         Bytes b = cmd_file("save/PLAYER0.CMD");
         b[1000] ^= 0x55;
         cmd_put("save/PLAYER0.CMD", std::string(b.begin(), b.end()));
       }},
      {"the crew file cut short", [] { fs::resize_file("save/PLAYER0.CML", fs::file_size("save/PLAYER0.CML") / 2); }},
      {"the record gone", [] { fs::remove("save/PLAYER0.CMD"); }},
      {"only the saved game kept",
       [] {
         for (const char* f : {"save/PLAYER0.CMD", "save/PLAYER0.CML", "save/PLAYER0.LOG", "save/player0.sav"})
           fs::remove(f);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cmd_put_folder(whole);
    row.damage();
    const auto files = cmd_folder_files();
    g_settings[kSettingProfileSlot] = 0;
    steps_.clear();
    passes_ = 0;
    // N, then Esc, to the question; the naming dialog never opens.
    click(cmd_slot_row(0), kSlotX[0]);
    key(cmd_key_of('N'));
    click(cmd_slot_row(0), kSlotX[0]);
    key(kKeyEsc);
    click(kBarY, kExitX);
    int asked = 0, shown = -1;
    watch_ = [&asked, &shown](size_t step) {
      if (step == 0) shown = g_commander_roster.commander_state[0];
      if (step == 1 || step == 3) asked += status_pixels() > 100;
    };
    g_loop_exit = kLoopRuns;
    testing::internal::CaptureStderr();
    commander_roster(1);
    const std::string said = testing::internal::GetCapturedStderr();
    watch_ = nullptr;
    EXPECT_EQ(shown, kSlotDamaged);
    EXPECT_EQ(asked, 2) << "asked at each press on the slot";
    EXPECT_EQ(g_loop_exit, kLoopEndGame);
    EXPECT_EQ(cmd_folder_files(), files);
    EXPECT_NE(said.find("save/PLAYER0.C"), std::string::npos) << said;

    // LOAD takes the saved game, whose record the commander is again, in his files too.
    EXPECT_EQ(load_from_roster(0, 0), kScreenFlight);
    ASSERT_NE(g_player_ship, nullptr);
    EXPECT_EQ(g_player_ship->commander_id, id);
    EXPECT_STREQ(g_player_ship->name, "SPOILT");
    EXPECT_EQ(g_settings[kSettingProfileSlot], 0);
    EXPECT_EQ(cmd_file("save/PLAYER0.sg0"), whole.at("PLAYER0.sg0"));
    PlayerShip back;
    EXPECT_EQ(back.Load(0), 0);
    EXPECT_EQ(back.commander_id, id);
    drop_ship();
  }

  // Y: the files and saved games go, and a new commander takes the slot.
  cmd_put_folder(whole);
  rows[0].damage();
  steps_.clear();
  passes_ = 0;
  click(cmd_slot_row(0), kSlotX[0]);
  key(cmd_key_of('Y'));
  type("NEW");
  key(kKeyEnter);
  key(kKeyEnter);
  testing::internal::CaptureStderr();
  EXPECT_EQ(commander_roster(1), kScreenMissions);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(g_player_ship, nullptr);
  EXPECT_STREQ(g_player_ship->name, "NEW");
  EXPECT_NE(g_player_ship->commander_id, id);
  EXPECT_FALSE(fs::exists("save/PLAYER0.sg0"));
}

// The saved-game rows are what the files are: a row whose bundle is kept loads, named as the
// names file has it when that name reads, else UNNAMED; a name without its bundle is a free
// row, which LOAD does not offer. Saving over a kept row asks first.
TEST_F(CommanderScreens, SavedGameRowsAreWhatTheFilesAre) {
  commander(0, "ROWS", true);
  g_commander_roster.bundle_names = free_profile_names();
  save_bundle(0, "ZERO");
  save_bundle(2, "TWO");
  const int32_t id = g_player_ship->commander_id;
  auto names_file = [](std::initializer_list<std::string> names) {
    std::string pro;
    for (const std::string& n : names) pro += char(n.size()) + n;
    return pro;
  };
  const struct {
    const char* what;
    std::optional<std::string> pro;  // none: no names file
    std::string names[3];
  } cases[] = {
      {"no names file", std::nullopt, {kBundleUnnamed, kBundleFree, kBundleUnnamed}},
      {"an empty names file", "", {kBundleUnnamed, kBundleFree, kBundleUnnamed}},
      {"a name outside the font, a free row named", names_file({"ZE\x90RO", "<AVAI", "TWO"}),
       {kBundleUnnamed, kBundleFree, "TWO"}},
      {"the names cut short", names_file({"ZERO", "ONE"}) + "\x05TW", {"ZERO", kBundleFree, kBundleUnnamed}},
      {"a kept game marked free", names_file({kBundleFree, "GHOST", "TWO"}), {kBundleUnnamed, kBundleFree, "TWO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("save/PLAYER0.pro");
    if (c.pro) cmd_put("save/PLAYER0.pro", *c.pro);
    // LOAD on the free row does nothing and says nothing; on row 0 it loads.
    const auto files = files_but_record(0);
    EXPECT_EQ(load_from_roster(0, 1), kScreenLoad);
    EXPECT_FALSE(status_text_shown());
    EXPECT_EQ(files_but_record(0), files);
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(g_commander_roster.bundle_names.names[row], c.names[row]) << row;
      EXPECT_EQ(g_commander_roster.bundle_flag[row], row != 1) << row;
    }
    ASSERT_EQ(load_from_roster(0, 0), kScreenFlight);
    EXPECT_EQ(g_player_ship->commander_id, id);
  }

  // S over row 0 asks: N keeps the game, Y saves over it; row 1 is saved at once.
  const Bytes zero = cmd_file("save/PLAYER0.sg0");
  g_player_ship->money += 1000;
  steps_.clear();
  passes_ = 0;
  click(cmd_slot_row(0), kSlotX[1]);
  key(cmd_key_of('N'));
  click(cmd_slot_row(1), kSlotX[1]);
  type("NEW ONE");
  key(kKeyEnter);
  int asked = 0;
  watch_ = [&asked](size_t step) { asked += step == 1 && status_pixels() > 100; };
  save_screen();
  watch_ = nullptr;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(cmd_file("save/PLAYER0.sg0"), zero);
  EXPECT_TRUE(fs::exists("save/PLAYER0.sg1"));
  steps_.clear();
  passes_ = 0;
  click(cmd_slot_row(0), kSlotX[1]);
  key(cmd_key_of('Y'));
  key(kKeyEnter);
  save_screen();
  EXPECT_NE(cmd_file("save/PLAYER0.sg0"), zero);
  const Bytes pro = cmd_file("save/PLAYER0.pro");
  ByteReader names(pro);
  const ProfileNames p = read_profile_names(names);
  EXPECT_STREQ(p.names[0], kBundleUnnamed);
  EXPECT_STREQ(p.names[1], "NEW ONE");
}

TEST_F(CommanderScreens, TheSaveScreenNamesAGameAndItsDialogKeepsTheColumnBeneathOutOfReach) {
  commander(0, "SAVING", true);
  cmd_put("save/player0.sav", "WORLD");
  // Cancel lies over bundle slot 4 beneath the dialog: it gives up, and opens nothing else.
  click(cmd_slot_row(3), kSlotX[1]);
  type("NOT THIS");
  click(kSaveOkY, kSaveCancelX);
  click(cmd_slot_row(4), kSlotX[1]);
  type("FLEET ACTION");
  key(kKeyEnter);
  EXPECT_EQ(save_screen(), 0);
  EXPECT_LT(steps_taken(), steps_.size()) << "the screen ended with the name";
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_FALSE(fs::exists("save/PLAYER0.sg3"));
  ASSERT_TRUE(fs::exists("save/PLAYER0.sg4"));
  const Bytes pro = cmd_file("save/PLAYER0.pro");
  ByteReader names(pro);
  const ProfileNames p = read_profile_names(names);
  EXPECT_STREQ(p.names[3], "<AVAILABLE>");
  EXPECT_STREQ(p.names[4], "FLEET ACTION");
}

// A 31-character name from the names file fills the 25-character field cut; Esc gives the
// dialog up without a save.
TEST_F(CommanderScreens, ALongNameIsCutIntoTheFieldAndEscSavesNothing) {
  commander(0, "LONG NAMES", true);
  const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345";
  cmd_put("save/PLAYER0.pro", std::string(1, char(31)) + long_name);
  cmd_put("save/PLAYER0.sg0", "AN OLD SAVED GAME");
  const Bytes old_game = cmd_file("save/PLAYER0.sg0");
  // The row's game is kept: Y says to save over it.
  click(cmd_slot_row(0), kSlotX[1]);
  key(cmd_key_of('Y'));
  key(kKeyEsc);
  click(cmd_slot_row(0), kSlotX[1]);
  key(cmd_key_of('Y'));
  key(kKeyEnter);
  bool saved_after_esc = true;
  watch_ = [&saved_after_esc, &old_game](size_t step) {
    if (step == 3) saved_after_esc = cmd_file("save/PLAYER0.sg0") != old_game;
  };
  save_screen();
  watch_ = nullptr;
  EXPECT_FALSE(saved_after_esc);
  EXPECT_LT(steps_taken(), steps_.size());
  ASSERT_TRUE(fs::exists("save/PLAYER0.sg0"));
  const Bytes pro = cmd_file("save/PLAYER0.pro");
  ByteReader names(pro);
  EXPECT_EQ(std::string(read_profile_names(names).names[0]), long_name.substr(0, 25));
}

}  // namespace
