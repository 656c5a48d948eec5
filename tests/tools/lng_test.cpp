// Language files and run directories written by the builder, read back by the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "host/hostfile.h"
#include "menus/popup_menu.h"
#include "shell/datapath.h"
#include "shell/language.h"
#include "tests/source_scan.h"
#include "tools/lng_writer.h"
#include "tools/run_setup.h"

namespace fs = std::filesystem;

namespace {

// Loads an .LNG text as the only language.
void load_text(const std::string& text) {
  language_clear();
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  ASSERT_NE(f, nullptr);
  language_load_stream(f);
  std::fclose(f);
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(LngWriter, EveryWritableTextReadsBackExactly) {
  const std::vector<LanguageText> entries = {
      {"PLAIN", "Hello, commander"},
      {"PADDED", "  blanks around  "},
      {"QUOTED", "\"Say \"\"hi\"\"\""},
      {"MIXED", "it's a/b \"c\" `d`"},
      {"BAR", "|starts with a bar"},
      {"MENU_ITEMS", "Launch|Dock|Hold"},
      {"MENU_BAR", "|Leading bar"},
      {"SLASHEND", "ends with a backslash\\"},
      {"BRACE", "closing } is plain"},
      {"PERCENT", "%s and %d stay as text"},
      {"EMPTY", ""},
      {"ALLQ", "\" ' / ` |"},
  };
  std::string error;
  const std::string lng = lng_encode(entries, &error);
  ASSERT_TRUE(error.empty()) << error;
  load_text(lng);
  for (const auto& [token, text] : entries) EXPECT_EQ(translate(token.c_str()), text) << token;
}

TEST(LngWriter, RefusesWhatTheFormatCannotCarry) {
  struct Case {
    LanguageText entry;
    const char* why;
  } cases[] = {
      {{"OPEN", "a { starts a comment"}, "'{'"},
      {{"BREAK", "two\nlines"}, "line breaks"},
      {{"TWO WORDS", "x"}, "one word"},
      {{"#HASH", "x"}, "one word"},
      {{"ALL", "\" ' / ` | \\"}, "no quote character"},
      {{"LONG", std::string(1100, 'x')}, "1023"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(lng_encode({c.entry}, &error).empty()) << c.entry.first;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(lng_encode({{"A", "1"}, {"A", "2"}}, &error).empty());
  EXPECT_NE(error.find("twice"), std::string::npos);
}

TEST(LngWriter, SourceTablesAreTokenTabText) {
  std::vector<LanguageText> out;
  std::string error;
  EXPECT_TRUE(lng_parse_source("# comment\n\nA\tone\r\nB\ttwo\tthree\n", "t.txt", out, &error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].second, "two\tthree");
  EXPECT_FALSE(lng_parse_source("A\tone\nno tab here\n", "t.txt", out, &error));
  EXPECT_EQ(error, "t.txt:2: expected TOKEN<tab>text");
}

// Every translate("TOKEN") in the code has its text in the built ENGLISH.LNG.
TEST(StarterData, EnglishHasEveryTokenTheCodeTranslates) {
  const fs::path lng = fs::path(VORK_BINARY_DIR) / "data" / "ENGLISH.LNG";
  ASSERT_TRUE(fs::exists(lng));
  load_text(slurp(lng));
  const std::regex call(R"(\btranslate\(\s*"([A-Za-z0-9_]+)\")");
  std::set<std::string> missing;
  int seen = 0;
  for_each_source_match({"host", "raster", "i32", "game", "ship", "screens", "zve", "k3d"}, "translate(", 0, call,
                        [&](const std::smatch& m) {
                          ++seen;
                          const std::string token = m[1];
                          if (translate(token.c_str()) == token.c_str()) missing.insert(token);
                        });
  for (const auto& t : missing) ADD_FAILURE() << "no English text for " << t;
  // The start-up texts are there before any code asks for them.
  EXPECT_STRNE(translate("DHFLIGHT_MFS_ERR1"), "DHFLIGHT_MFS_ERR1");
  (void)seen;
}

// The menu texts of the built ENGLISH.LNG as the menus cut them: each token gives the number
// of entries its menu expects, and no text holds the '_' or 0xDD that would cut it elsewhere.
TEST(StarterData, MenuTextsHaveTheirEntryCounts) {
  const fs::path lng = fs::path(VORK_BINARY_DIR) / "data" / "ENGLISH.LNG";
  ASSERT_TRUE(fs::exists(lng));
  load_text(slurp(lng));
  const std::pair<const char*, int> rows[] = {
      {"MENU_HSD_QUADRANT", 1},
      {"MENU_HSD_SYSTEM", 1},
      {"MENU_HSD_LOCALE", 1},
      {"MENU_MAIN", 9},  // title, separator, six items with a separator before the last two
      {"MENU_SYSTEMS", 11},
      {"MENU_MISSION", 4},
      {"MENU_GEN_ORDERS_FOR", 1},
      {"MENU_GEN_ZOOM_BACK", 1},
      {"MENU_GEN_CARRIERS", 1},
      {"MENU_GEN_CRUISERS", 1},
      {"MENU_GEN_FIGHTERS", 1},
      {"MENU_GEN_TRANSPORTS", 1},
      {"MENU_GEN_SHUTTLES", 1},
      {"MENU_GEN_MISSILES", 1},
      {"MENU_GEN_FLYTO", 1},
      {"MENU_GEN_JUMP_AT", 1},
      {"MENU_GEN_ESCORT", 1},
      {"MENU_GEN_DEFENDDH", 1},
      {"MENU_GEN_DEFEND", 1},
      {"MENU_GEN_ATTACK", 1},
      {"MENU_GEN_SAD", 1},
      {"MENU_GEN_CAP", 1},
      {"MENU_GEN_SEAD", 1},
      {"MENU_GEN_PATROL", 1},
      {"MENU_GEN_MINELAY", 1},
      {"MENU_GEN_MINESWEEP", 1},
      {"MENU_GEN_TOW", 1},
      {"MENU_GEN_DELIVER_TO", 1},
      {"MENU_GEN_CARGOSWEEP", 1},
      {"MENU_GEN_COLLECT", 1},
      {"MENU_GEN_RESUPPLY", 1},
      {"MENU_GEN_HALT", 1},
      {"MENU_GEN_RTB", 1},
      {"MENU_GEN_ORDERS", 1},
      {"MENU_SELECT_MISSILE", 1},
      {"MENU_SELECT_CRAFT", 1},
      {"MENU_TAC_IC", 4},  // title, separator, attack and defend
      {"MENU_GEN_INTERCEPTORS", 1},
      {"MENU_GEN_OBSERVE", 1},
      {"MENU_GEN_OPTIONS", 1},
      {"MENU_GEN_ALL_ICS", 1},
      {"MENU_NID", 9},
      {"MENU_NAV_TARGETS", 6},  // the title holds the region's "%s"
      {"MENU_PROBE_SELECT", 12},
      {"MENU_TACSCAN", 4},
      {"MENU_CVD", 11},
      {"MENU_CVD_SHIP", 14},
      {"MENU_CVD_PERSON_CLASS", 4},
      {"MENU_OFFICER", 11},
      {"MENU_PILOT", 10},
      {"MENU_SHIELD_SET", 7},
      {"MENU_THRUST_SET", 12},
      {"MENU_IOD_SET", 15},  // levels 0-10, a separator, the special weapon
      {"MENU_PTA_SET", 13},
      {"MENU_COM_DELAY", 12},
      {"MENU_COMMLINK", 4},  // the message time line and a separator before the messages
      {"MENU_TARGETS", 14},  // title, separator, the twelve categories
      {"MENU_TAC_TARGETS", 10},  // title, separator, friendly ... other
      {"MENU_TC_PLANET", 1},
      {"MENU_TC_MOON", 1},
      {"MENU_TC_NAVIGATION", 1},
      {"MENU_TC_HAZARD", 1},
      {"MENU_TC_FRIENDLY", 1},
      {"MENU_TC_ENEMY", 1},
      {"MENU_TC_DISABLED", 1},
      {"MENU_TC_THREAT", 1},
      {"MENU_TC_TRACTOR", 1},
      {"MENU_TC_FATAL", 1},
      {"MENU_TC_SOS", 1},
      {"MENU_TC_OTHER", 1},
      {"MENU_GEN_CARGO", 1},
      {"MENU_GEN_OBJECTS", 1},
      {"MENU_GEN_PROBE", 1},
      {"MENU_GEN_IN", 1},
      {"MENU_GEN_LAUNCH", 1},
      {"MENU_GEN_NORMAL", 1},
      {"MENU_GEN_SILENT", 1},
      {"MENU_GEN_DETACH", 1},
      {"MENU_VIEW_PROBE_R", 1},
      {"MENU_VIEW_LOCAL_R", 1},
      {"MENU_DETACH_CONFIRM", 4},  // title, separator, yes and no
      {"MENU_GEN_SWITCH_TO", 1},
      {"MENU_TAC2_DH_ORDERS", 4},  // the text starts with a cut: an empty title, then the three groups
      {"MENU_DH_ORDERS", 16},      // the end of the title, twelve orders and three separators
      {"MENU_GEN_TARGET", 1},
      {"MENU_GEN_GAG", 1},
      {"MENU_GEN_UNGAG", 1},
      {"MENU_GEN_RESUME_WAY", 1},
      // The flight profiles, one line each of the launch's profile menu.
      {"HUD_STRIKE", 1},
      {"HUD_CAP", 1},
      {"HUD_SEAD", 1},
      {"HUD_INTERCEPT", 1},
      {"HUD_PATROL", 1},
      {"HUD_SAD", 1},
      {"HUD_ESCORT", 1},
      {"MENU_GEN_CREW", 1},
      {"MENU_GEN_TRANSFERTO", 1},
      {"MENU_GEN_SHUTTLE", 1},
      {"MENU_GEN_ATV", 1},
      {"MENU_GEN_DEPLOY", 1},
      {"MENU_GEN_DRONE", 1},
      {"MENU_GEN_EXTRACT", 1},
      {"MENU_GEN_DRIVE_TO", 1},
      {"MENU_SC_DEPLOY", 6},  // title, separator, drone, ATV, cargo and team
      {"MENU_SC_EXTRACT", 6},
      {"MENU_ATV_OPTIONS", 1},
      {"MENU_DRONE_OPTIONS", 1},
      {"MENU_TARGET_DRONE", 1},
      {"MENU_SHOW_CARGO", 1},
        };
  for (auto [token, entries] : rows) {
    const char* text = translate(token);
    ASSERT_NE(text, token) << "no English text for " << token;
    EXPECT_EQ(std::string(text).find_first_of("_\xDD"), std::string::npos) << token;
    PopupMenu* menu = menu_build(nullptr, new PopupMenu(PopupMenu::Detached{}), text, 0, 0, 1);
    EXPECT_EQ(menu->count, entries) << token << ": " << text;
    delete menu;
  }
}

TEST(RunSetup, IniGetsTheDataPathAndKeepsOtherLines) {
  // What is written: home= unless the section has one, then cdrom=, CDROM= and zvefiles=.
#define KH "cdrom=../release/data\r\nCDROM=../release/data\r\nzvefiles=ZVE.RES\r\n"
#define K "home=.\r\n" KH
  struct Case {
    const char* existing;
    const char* expected;
  } cases[] = {
      {"", "[KESTRAVO]\r\n" K},
      {"[KESTRAVO]\r\nHOME=save\r\n", "[KESTRAVO]\r\nHOME=save\r\n" K},
      {"[kestravo]\ncdrom=E:\nhome=x\n", "[kestravo]\r\n" KH "home=x\r\n"},
      {"[ZVE]\nA=1\n[KESTRAVO]\nCDROM=old\n[OTHER]\nB=2\n",
       "[ZVE]\r\nA=1\r\n[KESTRAVO]\r\n" K "[OTHER]\r\nB=2\r\n"},
      {"[ZVE]\nA=1\n", "[ZVE]\r\nA=1\r\n[KESTRAVO]\r\n" K},
      {"; c\n\n[KESTRAVO]\nCDROM=x\n", "; c\r\n[KESTRAVO]\r\n" K "\r\n[KESTRAVO]\nCDROM=x\n"},
      // A second set-up of the same folder keeps one of each.
      {"[KESTRAVO]\nhome=.\ncdrom=x\nCDROM=x\nzvefiles=OLD.RES\n", "[KESTRAVO]\r\nhome=.\r\n" KH},
  };
#undef K
#undef KH
  for (const auto& c : cases) EXPECT_EQ(ini_with_data_path(c.existing, "../release/data"), c.expected) << c.existing;
}

// The save folder is made in a run folder that is its own home; one whose home= names another
// folder gets none (the game makes its folders as it writes), and the other home is left as it is.
TEST(RunSetup, TheSaveFolderIsMadeOnlyWhereTheHomeIsTheRunFolder) {
  const fs::path root = fs::temp_directory_path() / ("vork_home_" + std::to_string(::getpid()));
  fs::create_directories(root / "data");
  struct Case {
    const char* ini;  // "" for none
    bool made;
  } cases[] = {
      {"", true},
      {"[KESTRAVO]\r\nhome=.\r\n", true},
      {"[KESTRAVO]\r\nhome=\r\n", true},
      {"[KESTRAVO]\r\nhome=../run\r\n", true},
      {"[KESTRAVO]\r\nhome=../home\r\n", false},
      {"[KESTRAVO]\r\nhome=..\\home\r\n", false},
      {"[KESTRAVO]\r\nhome=../gone\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    fs::remove_all(root / "run");
    fs::remove_all(root / "home");
    fs::create_directories(root / "run");
    fs::create_directories(root / "home");
    if (*c.ini) std::ofstream(root / "run" / "KESTRAVO.INI", std::ios::binary) << c.ini;
    std::string error;
    ASSERT_TRUE(setup_run_dir(root / "run", root / "data", &error)) << error;
    EXPECT_EQ(fs::is_directory(root / "run" / "save"), c.made);
    EXPECT_TRUE(fs::is_empty(root / "home"));
    EXPECT_FALSE(fs::exists(root / "gone"));
  }
  fs::remove_all(root);
}

TEST(RunSetup, TheGameFindsTheDataThroughTheWrittenIni) {
  const fs::path root = fs::temp_directory_path() / ("vork_run_" + std::to_string(::getpid()));
  fs::create_directories(root / "release" / "data");
  std::ofstream(root / "release" / "data" / "ENGLISH.LNG") << "HELLO Hi\n";
  std::ofstream(root / "release" / "data" / "DH3LIB2.RES") << "x";
  std::string error;
  ASSERT_TRUE(setup_run_dir(root / "run", root / "release" / "data", &error)) << error;
  EXPECT_TRUE(fs::exists(root / "run" / "ENGLISH.LNG"));
  EXPECT_TRUE(fs::is_directory(root / "run" / "save"));
  // The planets' object files are copied once: a second set-up keeps what a run added.
  fs::create_directories(root / "release" / "data" / "pof");
  std::ofstream(root / "release" / "data" / "pof" / "earthp.pof") << "empty";
  ASSERT_TRUE(setup_run_dir(root / "run", root / "release" / "data", &error)) << error;
  EXPECT_EQ(fs::file_size(root / "run" / "pof" / "earthp.pof"), 5u);
  std::ofstream(root / "run" / "pof" / "earthp.pof", std::ios::app) << " and grown";
  ASSERT_TRUE(setup_run_dir(root / "run", root / "release" / "data", &error)) << error;
  EXPECT_EQ(fs::file_size(root / "run" / "pof" / "earthp.pof"), 15u);
  const fs::path cwd = fs::current_path();
  fs::current_path(root / "run");
  data_paths_init();
  EXPECT_EQ(g_data_path, "../RELEASE/DATA\\");  // the INI reader upper-cases its lines
  std::FILE* f = host_fopen(data_file_path(0, "DH3LIB2.RES"), "rb");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
  free_data_paths();
  fs::current_path(cwd);
  fs::remove_all(root);
}
