// The commlink computer on the built starter pictures with a new commander: the argument's
// states, fleet command's messages and what they change, the court martial, the next screens,
// and the career log read from its file, wrapped, paged, shown and cleared.
#include "screens/commlink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/crt.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/datetext.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "starter_fixture.h"
#include "tests/scratch_dir.h"
#include "tests/ship/crew_fixture.h"
#include "text_rows.h"
#include "tools/screens_manifest.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Palette indices the tests look for: text drawn in 250 counts as a page's ordinary text, 251 as
// the malfunction warning. Because count() compares indices, the red palette filter does not
// disturb these checks.
constexpr int kText = 250;
constexpr int kWarning = 251;

// A pilot whose kills the test sets.
struct CountedPilot : Open<ScorpionPilot> {
  using Pilot::kills;
};

// Runs the commlink code against real globals: the scratch home gives a private career log file,
// the helpers read it back, and RunScreen or direct click calls drive the screen. Since the
// globals outlive a test, SetUp and TearDown both bring them to a known state.
class Commlink : public StarterScreensTest {
 protected:
  // The home directory and profile slot are set before the base SetUp, so log entries made while
  // the starter state is built already land in the scratch SAVE folder. The ship is touched only
  // after the base SetUp, and the names are fixed so that texts do not vary between runs.
  void SetUp() override {
    // The career log of the new commander goes to the scratch home.
    ASSERT_FALSE(home_.path().empty());
    fs::create_directory(home_.path() / "SAVE");
    g_home_dir = strdup(home_.path().c_str());
    saved_slot_ = g_settings[kSettingProfileSlot];
    g_settings[kSettingProfileSlot] = 0;
    StarterScreensTest::SetUp();
    std::snprintf(g_player_ship->ship_name, sizeof g_player_ship->ship_name, "%s", "RESOLUTE");
    std::snprintf(g_player_ship->name, sizeof g_player_ship->name, "%s", "HALLORAN");
    commlink_reset();
    // An empty code selects the log, so a test that sets no code opens the career log.
    std::memset(g_commlink_code, 0, sizeof g_commlink_code);
    g_active_screen = kScreenCommlink;
    // The leave button of a message takes its id from this, which is why the message test expects
    // kScreenFlight there.
    g_return_screen = kScreenFlight;
    g_loop_exit = kLoopRuns;
    g_menu_bar_lock = 0;
  }
  // The idle callback goes first, so that nothing scripted runs while the rest is taken down. The
  // slot must be put back because messages that end a career leave it at 99.
  void TearDown() override {
    g_idle_callback = nullptr;
    commlink_reset();
    std::memset(g_commlink_code, 0, sizeof g_commlink_code);
    g_return_screen = 0;
    g_loop_exit = kLoopRuns;
    g_menu_bar_lock = 0;
    g_settings[kSettingProfileSlot] = saved_slot_;
    free_ini_settings();
    StarterScreensTest::TearDown();
  }

  // Slot 0 gives SAVE/PLAYER0.LOG under the scratch home. Other slots are asked for to prove that
  // no file was made, as with 99.
  fs::path LogPath(int slot = 0) const { return home_.path() / "SAVE" / ("PLAYER" + std::to_string(slot) + ".LOG"); }
  // Reads in binary, so the zero bytes between records survive. A file that cannot be opened gives
  // an empty string, not a failure.
  std::string Log(int slot = 0) const {
    std::ifstream in(LogPath(slot), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are on file before the next read.
  void WriteLog(const std::string& bytes) const { std::ofstream(LogPath(), std::ios::binary) << bytes; }
  // The last entry's title and text as LogEvent wrote them.
  std::string LastEntry() const {
    // An entry is three records, each ended by a zero byte: a heading, the text and a closing one.
    // From a heading ending in " - ASTCOM HQ" and a text of four lead characters and "FAILURE"
    // comes "ASTCOM HQ / FAILURE". Bytes after the last zero are not counted as a record. The
    // heading must hold " - " and the text at least four characters.
    const std::string log = Log();
    std::vector<std::string> records;
    size_t at = 0;
    for (size_t end; (end = log.find('\0', at)) != std::string::npos; at = end + 1) records.push_back(log.substr(at, end - at));
    if (records.size() < 3) return "(no entry)";
    const std::string heading = records[records.size() - 3];
    const size_t dash = heading.find(" - ");
    return heading.substr(dash + 3) + " / " + records[records.size() - 2].substr(4);
  }
  static void code(const char* text) { std::snprintf(g_commlink_code, sizeof g_commlink_code, "%s", text); }
  // Runs the screen: on the first pass `look` sees it, then a press on a hotspot without
  // procedure the test adds (or on the leave button of a message) ends it.
  int RunScreen(const std::function<void()>& look = nullptr) {
    // The script gets the number of the pass. Pass 1 runs look before adding anything, so look
    // sees the screen's own hotspots; pass 3 presses the button and pass 5 releases it, which
    // makes one click.
    passes_ = 0;
    script_ = [look](int pass) {
      if (pass == 1) {
        if (look) look();
        if (!g_hotspot_layers[2] || g_hotspot_layers[2]->callback) rect_hotspot(0, 0, 5, 5, 7, 77, nullptr);
      }
      // Layer 7 holds only the test's own corner hotspot, so if it is empty the screen is a
      // message with a leave button. The click then goes to row 450, column 100, inside the
      // button's rows 437 to 468 and columns 16 to 202; otherwise to 2, 2, inside the corner
      // hotspot.
      const bool leave = g_hotspot_layers[7] == nullptr;
      const int y = leave ? 450 : 2, x = leave ? 100 : 2;
      if (pass == 3) mouse_at(y, x, 1);
      if (pass == 5) mouse_at(y, x, 0);
    };
    return commlink_screen();
  }
  // The first row from top with a pixel of the colour in the columns, -1 for none.
  static int first_row(int colour, int top, int bottom, int left, int right) {
    for (int y = top; y <= bottom; ++y)
      if (count(colour, y, left, y, right)) return y;
    return -1;
  }
  // Copies the pixels row by row, both edges included, so two drawings can be compared exactly.
  // The arguments are row first, while fg_getpixel takes the column first.
  static std::vector<int> rect(int top, int left, int bottom, int right) {
    std::vector<int> v;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) v.push_back(fg_getpixel(x, y));
    return v;
  }
  // Walks the layer's linked list; an empty layer gives 0.
  static int hotspots(int layer) {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next) ++n;
    return n;
  }
  // Calls the click procedure directly with a hotspot on the stack, so tabs and page arrows can be
  // tried without running the screen loop. The id alone says which one is meant.
  static void press(int id) {
    Hotspot h;
    h.id = id;
    h.over = 1;
    log_tab_click(&h);
  }
  // Answers the clear question directly: 1 is YES, 0 is NO.
  static void answer(int id) {
    Hotspot h;
    h.id = id;
    delete_answer_click(&h);
  }

  ScratchWorkDir home_{"vork_commlink"};
  int16_t saved_slot_ = 0;
};

// ---- The argument and the messages ---------------------------------------------------------

TEST_F(Commlink, EachArgumentLetterSelectsItsState) {
  // Text after the letter does not change the state. The paired cases mark the borders: R is still
  // a replacement after two ships but a failure after three, and the arena assignment turns D and
  // K into the arena's loss while R stays a replacement.
  const struct {
    const char* code;
    uint16_t replacements, assignment;
    int state;
  } cases[] = {
      {"", 0, 0, kCommlinkLog},          {"C", 0, 0, kCommlinkClear},        {"D", 0, 0, kCommlinkDestroyed},
      {"RASTCOMHQ", 0, 0, kCommlinkReplacement}, {"R", 2, 0, kCommlinkReplacement}, {"R", 3, 0, kCommlinkFailure},
      {"K", 0, 0, kCommlinkKilled},      {"M", 0, 0, kCommlinkHearing},      {"T2", 0, 0, kCommlinkVerdict},
      {"A", 0, 0, kCommlinkRetirement},  {"F", 0, 0, kCommlinkFailure},      {"D", 0, kAssignmentArena, kCommlinkArenaLoss},
      {"K", 0, kAssignmentArena, kCommlinkArenaLoss}, {"R", 0, kAssignmentArena, kCommlinkReplacement},
  };
  for (const auto& c : cases) {
    g_player_ship->replacements = c.replacements;
    g_player_ship->assignment = c.assignment;
    code(c.code);
    EXPECT_EQ(commlink_argument_state(), c.state) << c.code << " " << c.replacements << " " << c.assignment;
  }
  code("Z");
  // The death test runs the call in a child process, so the exit with code 1 does not end the test
  // program.
  EXPECT_EXIT(commlink_argument_state(), ::testing::ExitedWithCode(1), "FATAL ERROR, FRONTEND: COMMLINK: invalid argument!");
}

TEST_F(Commlink, EachMessageSetsTheStatusLogsAndEndsTheCareerWhereItShould) {
  constexpr int kKeep = -1;
  const struct {
    int state;
    int status;  // kKeep: unchanged
    const char* entry;
    bool no_profile;
  } cases[] = {
      {kCommlinkRetirement, 3, "ASTCOM HQ / RETIREMENT", true},
      {kCommlinkDestroyed, 2, "ASTCOM HQ / DREADHULL DESTROYED", true},
      {kCommlinkKilled, 2, "ASTCOM HQ / COMMANDER KILLED IN ACTION", true},
      {kCommlinkArenaLoss, 2, "XTREME CARNAGE CENTRAL / GAME OVER", true},
      {kCommlinkFailure, 3, "ASTCOM HQ / FAILURE", true},
      {kCommlinkHearing, kKeep, "ASTCOM HQ / COURTMARTIALED", false},
      {kCommlinkGuilty, 5, "ASTCOM HQ / FOUND GUILTY", true},
      {kCommlinkInnocent, 0, "ASTCOM HQ / FOUND INNOCENT", false},
  };
  for (const auto& c : cases) {
    // A message that ends the career sets the slot to 99, so each round has to start again from
    // slot 0, the log that LastEntry reads.
    g_settings[kSettingProfileSlot] = 0;
    // Starting from court-martialled with four violations makes both outcomes visible: the hearing
    // must leave the status alone, and only the innocent verdict may bring the violations to 0.
    g_player_ship->status = kCareerCourtMarshalled;
    g_player_ship->violations = 4;
    clear_hotspots(0, 1);
    commlink_message(c.state);
    EXPECT_EQ(g_player_ship->status, c.status == kKeep ? kCareerCourtMarshalled : c.status) << c.state;
    // This reads slot 0's file even when the slot is 99 by now, so it also proves the order inside
    // the message: the entry is written first, the career is left afterwards.
    EXPECT_EQ(LastEntry(), c.entry) << c.state;
    EXPECT_EQ(g_settings[kSettingProfileSlot], c.no_profile ? 99 : 0) << c.state;
    EXPECT_EQ(g_player_ship->violations, c.state == kCommlinkInnocent ? 0 : 4) << c.state;
    // The leave button over the bar's left part leads back where the flight came from.
    ASSERT_NE(g_hotspot_layers[2], nullptr) << c.state;
    const Hotspot& leave = *g_hotspot_layers[2];
    EXPECT_EQ(leave.id, kScreenFlight);
    EXPECT_EQ(leave.callback, nullptr);
    EXPECT_EQ(std::vector<int>({leave.top, leave.left, leave.bottom, leave.right}), std::vector<int>({437, 16, 468, 202}));
    EXPECT_GT(count(kText, 80, 100, 330, 600), 200) << c.state;
  }
  // No log was started under the slot of no commander.
  EXPECT_FALSE(fs::exists(LogPath(99)));
}

TEST_F(Commlink, MessagesEndTheGameOrLeadBack) {
  const struct {
    int state;
    bool ends;
  } cases[] = {
      {kCommlinkLog, false},        {kCommlinkDestroyed, true}, {kCommlinkReplacement, false}, {kCommlinkKilled, true},
      {kCommlinkHearing, false},    {kCommlinkGuilty, true},    {kCommlinkInnocent, false},    {kCommlinkRetirement, true},
      {kCommlinkFailure, true},     {kCommlinkStatistics, false},
  };
  for (const auto& c : cases) {
    g_active_screen = kScreenCommlink;
    // A return screen different from the commlink shows whether the active screen was really
    // changed. The 42 is an arbitrary next screen that must come back untouched unless the game
    // ends, when 0 takes its place.
    g_return_screen = kScreenDepartArrival;
    g_loop_exit = kLoopRuns;
    const int next = commlink_next_screen(c.state, 42);
    EXPECT_EQ(next, c.ends ? 0 : 42) << c.state;
    EXPECT_EQ(g_active_screen, c.ends ? kScreenEndGame : kScreenDepartArrival) << c.state;
    EXPECT_EQ(g_loop_exit, c.ends ? kLoopEndGame : kLoopRuns) << c.state;
  }
  // The arena's and the questions' states leave the screen as it is.
  for (int state : {kCommlinkClear, kCommlinkLogTooLarge, kCommlinkArenaLoss}) {
    g_active_screen = kScreenCommlink;
    g_loop_exit = kLoopRuns;
    EXPECT_EQ(commlink_next_screen(state, 20), 20);
    EXPECT_EQ(g_active_screen, kScreenCommlink);
    EXPECT_EQ(g_loop_exit, kLoopRuns);
  }
}

// Follows one argument through the whole screen: the code picks the message, the message ends the
// career, and leaving ends the game. It also checks what the screen cleans up on its way out.
TEST_F(Commlink, ADeathEndsTheGameThroughTheScreen) {
  code("D");
  const int next = RunScreen([] {
    EXPECT_EQ(g_menu_bar_lock, 1) << "a message keeps the screen menu shut";
  });
  EXPECT_EQ(next, 0);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  EXPECT_EQ(g_active_screen, kScreenEndGame);
  EXPECT_EQ(g_menu_bar_lock, 0);
  // The argument is used up by the visit. Left in place, it would show the same message at the
  // next opening instead of the log.
  EXPECT_EQ(g_commlink_code[0], '\0');
  EXPECT_EQ(g_settings[kSettingProfileSlot], 99);
  EXPECT_EQ(g_player_ship->status, kCareerKilledInAction);
}

TEST_F(Commlink, TheReplacementShipArrivesWhereTheCodeSaysAndTheLogFollows) {
  code("R");
  // Starts from a lost ship, so the check for kShipInService below can only pass if the message
  // itself puts the ship back in service.
  g_player_ship->ship_condition = kShipConditionLost;
  const int next = RunScreen();
  EXPECT_EQ(next, kScreenCommlink) << "leaving shows the log";
  EXPECT_EQ(g_active_screen, 1) << "headquarters' departure after that";
  EXPECT_EQ(g_return_screen, 1);
  EXPECT_STREQ(g_player_ship->docked_station, "ASTCOMHQ");
  EXPECT_EQ(g_player_ship->replacements, 1);
  EXPECT_EQ(g_player_ship->ship_condition, kShipInService);
  EXPECT_EQ(LastEntry(), "ASTCOM HQ / DREADHULL REPLACED");
  EXPECT_EQ(g_settings[kSettingProfileSlot], 0);
  // The text after R names the station. A bare R ends at ASTCOMHQ with screen 1 to follow, RSIRIUS
  // at SIRIUS with screen 5.
  code("RSIRIUS");
  g_active_screen = kScreenCommlink;
  RunScreen();
  EXPECT_STREQ(g_player_ship->docked_station, "SIRIUS");
  EXPECT_EQ(g_active_screen, 5);
  // After three replacements the war is lost.
  code("R");
  // With three replacements used, the same R becomes the failure message: no fourth ship is
  // counted, and the screen returns 0 to end the game.
  g_player_ship->replacements = 3;
  g_active_screen = kScreenCommlink;
  EXPECT_EQ(RunScreen(), 0);
  EXPECT_EQ(g_player_ship->replacements, 3);
  EXPECT_EQ(LastEntry(), "ASTCOM HQ / FAILURE");
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
}

// The roll call is checked by its three columns: text pixels in columns 100 to 260, 270 to 450 and
// 460 to 630. Emptying the ship must empty the second and third but leave the commander's.
TEST_F(Commlink, TheRollCallCountsWhatIsAboard) {
  // The body of the first replacement is two lines: the roll call starts at 245.
  constexpr int kRollTop = 230, kRollBottom = 420;
  code("R");
  commlink_message(kCommlinkReplacement);
  EXPECT_GT(count(kText, kRollTop, 100, kRollBottom, 260), 100) << "the commander and officers";
  EXPECT_GT(count(kText, kRollTop, 270, kRollBottom, 450), 100) << "the crew";
  EXPECT_GT(count(kText, kRollTop, 460, kRollBottom, 630), 100) << "the craft";
  // Without craft the third column stays empty; without crew aboard the second.
  host_display_fill_rect(0, 0, 639, 479, 0);
  for (InterceptorRecord& c : g_player_ship->interceptors) c.state = kCraftDestroyed;
  for (ShuttleRecord& s : g_player_ship->shuttles) s.state = kCraftDestroyed;
  for (int slot = kFirstPilot; slot < kFirstGuest; ++slot) g_player_ship->roster[slot]->Die();
  // The first message counted one replacement. Back at 0, the second one has the two-line body
  // again and its roll call starts at the same row.
  g_player_ship->replacements = 0;
  commlink_message(kCommlinkReplacement);
  EXPECT_EQ(count(kText, kRollTop, 270, kRollBottom, 450), 0);
  EXPECT_EQ(count(kText, kRollTop, 460, kRollBottom, 630), 0);
  EXPECT_GT(count(kText, kRollTop, 100, kRollBottom, 260), 100);
}

TEST_F(Commlink, TheArenaEpitaphFollowsTheFirstPilotsKills) {
  // A reference to the roster slot, so the assignment below puts the new pilot into the crew. The
  // old pilot is taken out of its location before it is deleted, or the location would keep a
  // pointer to freed memory.
  CrewMember*& place = g_player_ship->roster[kFirstPilot];
  if (place->Location()) place->Location()->RemovePerson(place);
  delete place;
  auto* pilot = new CountedPilot;
  place = pilot;
  pilot->CrewMember::Activate(kFirstPilot);
  // The values sit on both sides of each border: up to 4 kills, 5 to 24, and from 25 on.
  const struct {
    int kills;
    const char* subject;
  } cases[] = {{0, "Collateral Loss"}, {4, "Collateral Loss"}, {5, "Pilot Downed"}, {24, "Pilot Downed"},
               {25, "Fallen Comrade"}, {300, "Fallen Comrade"}};
  for (const auto& c : cases) {
    pilot->kills = static_cast<int16_t>(c.kills);
    host_display_fill_rect(0, 0, 639, 479, 0);
    commlink_message(kCommlinkArenaLoss);
    // The subject is checked by its pixels: the strip the message drew is kept, the picture is
    // blanked, the expected words are printed at the same place, and the two strips must match
    // exactly.
    const std::vector<int> shown = rect(121, 220, 137, 630);
    host_display_fill_rect(0, 0, 639, 479, 0);
    fg_setcolor(kText);
    print_at(c.subject, 220, 135);
    EXPECT_EQ(shown, rect(121, 220, 137, 630)) << c.kills;
  }
}

// ---- The court martial ---------------------------------------------------------------------

TEST(CourtMartial, TheVerdictByWeeksViolationsAndDraw) {
  // The cases fit one rule: guilty when the draw is below two per week late plus one per
  // violation. One week gives 2, so a draw of 1 is guilty and 2 is not; seven weeks give 14; five
  // violations give 5. From eight weeks on the draw no longer matters, as 29 and even 1000 are
  // guilty.
  const struct {
    int weeks, violations, r;
    bool guilty;
  } cases[] = {
      {0, 0, 0, false}, {0, 0, 29, false}, {1, 0, 1, true},  {1, 0, 2, false}, {0, 5, 4, true},
      {0, 5, 5, false}, {7, 0, 13, true},  {7, 0, 14, false}, {8, 0, 29, true}, {8, 0, 1000, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(court_martial_guilty(c.weeks, c.violations, c.r), c.guilty) << c.weeks << " " << c.violations << " " << c.r;
}

TEST_F(Commlink, NineWeeksLateIsGuiltyAndOnTimeWithoutViolationsInnocent) {
  for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
    // The second number is too large for a 64-bit integer. It must still count as very late and
    // not wrap round to a small or negative number of weeks.
    for (const char* late : {"T9", "T99999999999999999999"}) {
      g_player_ship->status = kCareerCourtMarshalled;
      code(late);
      crt_srand(seed);
      commlink_message(kCommlinkVerdict);
      // The generator's state is still the seed, which it could not be after a draw.
      EXPECT_EQ(crt_rand_state(), seed) << "no draw for a verdict already made";
      EXPECT_EQ(g_commlink_state, kCommlinkGuilty) << late << " " << seed;
      EXPECT_EQ(g_player_ship->status, 5);
      EXPECT_EQ(LastEntry(), "ASTCOM HQ / FOUND GUILTY");
    }
    // A missing number or a letter in its place counts as zero weeks. With no violations either,
    // no draw can be low enough for a guilty verdict.
    for (const char* on_time : {"T0", "T", "TX"}) {
      g_settings[kSettingProfileSlot] = 0;  // the guilty verdict left the career
      g_player_ship->status = kCareerCourtMarshalled;
      g_player_ship->violations = 0;
      code(on_time);
      crt_srand(seed);
      commlink_message(kCommlinkVerdict);
      EXPECT_NE(crt_rand_state(), seed) << "one draw";
      EXPECT_EQ(g_commlink_state, kCommlinkInnocent) << on_time << " " << seed;
      EXPECT_EQ(g_player_ship->status, kCareerActive);
      EXPECT_EQ(LastEntry(), "ASTCOM HQ / FOUND INNOCENT");
    }
  }
  // In between the draw decides: 29 violations are guilty unless the draw is 29.
  g_player_ship->violations = 29;
  int guilty = 0;
  for (uint32_t seed = 0; seed < 60; ++seed) {
    code("T0");
    crt_srand(seed);
    // Makes the draw the verdict will make, then sets the seed again so that the message repeats
    // it. The scaling gives 0 to 29: 16384 becomes 15, and 32767 becomes 983010 / 32768, cut to
    // 29.
    const int r = crt_rand() * 30 / 32768;
    crt_srand(seed);
    commlink_message(kCommlinkVerdict);
    EXPECT_EQ(g_commlink_state, r < 29 ? kCommlinkGuilty : kCommlinkInnocent) << seed;
    guilty += g_commlink_state == kCommlinkGuilty;
    // An innocent verdict clears the violations, so they are set again for the next seed.
    g_player_ship->violations = 29;
  }
  // Keeps the loop from passing with hardly a guilty verdict in it: with 29 violations nearly
  // every seed should give one.
  EXPECT_GT(guilty, 40);
}

// ---- The log -------------------------------------------------------------------------------

// n records of text, each with its end.
std::string records(int n, const std::string& text) {
  // Adding the character '\0' appends a real zero byte, so records(50, "WWW") is 200 bytes long.
  std::string s;
  for (int i = 0; i < n; ++i) s += text + '\0';
  return s;
}

TEST_F(Commlink, RecordsAreCutAt255AndAnUnendedLastOneIsDropped) {
  // The s suffix keeps the zero bytes inside the literal. The date record is 12 characters and its
  // end, the blank one 1 and its end, together 15 bytes; the long record adds 300 and its end. The
  // four bytes of "tail" have no end and are not counted.
  WriteLog("[01/02/3000]\0 \0"s + std::string(300, 'a') + '\0' + "tail");
  select_font(nullptr);
  const int bytes = read_career_log();
  EXPECT_EQ(bytes, 15 + 300 + 1) << "every byte of the records read";
  ASSERT_NE(g_career_log, nullptr);
  std::string joined;
  // Starts behind the date and the blank record and stops at the null that Item gives past the
  // last line.
  for (int i = 2; const char* line = g_career_log->Item(i); ++i) {
    std::string l = line;
    if (i > 2) {
      // Lines carried on from the one before start with four blanks, which are not in the file.
      // The piece after the cut at 255 begins as a record of its own, without them, so they are
      // removed only where present.
      if (l.rfind("    ", 0) == 0 && l.find_first_not_of(' ') != 0) l = l.substr(4);
    }
    joined += l;
    EXPECT_LE(text_width(line), 500 + text_width("    "));
  }
  EXPECT_EQ(joined, std::string(300, 'a')) << "the cut record goes on as the next, nothing lost";
  EXPECT_EQ(std::string(g_career_log->Item(0)), "[01/02/3000]");
  EXPECT_EQ(std::string(g_career_log->Item(1)), " ");
  // No file: an empty list.
  fs::remove(LogPath());
  EXPECT_EQ(read_career_log(), 0);
  EXPECT_EQ(g_career_log->Lines(), 0);
  EXPECT_EQ(last_page_start(), 0);
  // One that is there but cannot be read is no empty log: the page says why, and it stays.
  fs::create_directory(LogPath());
  EXPECT_EQ(read_career_log(), 0);
  // The result is 0 just as for a missing file, so only the lines of the list tell the two cases
  // apart.
  std::string page;
  for (int i = 0; const char* line = g_career_log->Item(i); ++i) page += line;
  EXPECT_EQ(page, "THE CAREER LOG CANNOT BE READ: SAVE/PLAYER0.LOG: Is a directory");
  EXPECT_TRUE(fs::is_directory(LogPath()));
}

TEST_F(Commlink, ALongWordIsCutHardAndWordsAtTheLastBlank) {
  select_font(nullptr);
  // wrap_log_record adds its lines to this list, so the list must exist before the first call.
  g_career_log = new TextList;
  const std::string word(200, 'W');
  ASSERT_GT(text_width(word.c_str()), 600);
  wrap_log_record(word.c_str());
  ASSERT_GE(g_career_log->Lines(), 2);
  const std::string first = g_career_log->Item(0);
  EXPECT_LE(text_width(first.c_str()), 500);
  EXPECT_GT(text_width((first + "W").c_str()), 500) << "as much as fits";
  std::string rest;
  // Each further line must begin with the four-blank indent. Joined without it, the pieces have to
  // give back the word with no letter lost or doubled.
  for (int i = 1; const char* line = g_career_log->Item(i); ++i) {
    ASSERT_EQ(std::string(line, 4), "    ");
    rest += line + 4;
  }
  EXPECT_EQ(first + rest, word);
  // Words: the cut is at the last blank that fits, the blank after it skipped.
  g_career_log->Clear();
  // Grows the text just past 520 pixels, over the 500 of one line but short enough for two, so
  // there is exactly one cut to examine.
  std::string words;
  while (text_width(words.c_str()) <= 520) words += "ALPHA BRAVO ";
  words += "END";
  wrap_log_record(words.c_str());
  ASSERT_EQ(g_career_log->Lines(), 2);
  const std::string line0 = g_career_log->Item(0), line1 = g_career_log->Item(1);
  ASSERT_LT(line0.size(), words.size());
  EXPECT_EQ(words.substr(0, line0.size()), line0);
  EXPECT_EQ(words[line0.size()], ' ');
  EXPECT_NE(line0.back(), ' ');
  EXPECT_EQ(line1, "    " + words.substr(line0.size() + 1));
  // The first line together with the word after it. If that word is the last, find returns npos
  // and substr takes the whole text, so the width check holds there too.
  const std::string next_word = words.substr(0, words.find(' ', line0.size() + 1));
  EXPECT_GT(text_width(next_word.c_str()), 500) << "the next word would not fit";
  // An empty record is an empty line.
  g_career_log->Clear();
  wrap_log_record("");
  ASSERT_EQ(g_career_log->Lines(), 1);
  EXPECT_STREQ(g_career_log->Item(0), "");
}

TEST_F(Commlink, ALogOf32767BytesIsShownAndOneByteMoreAsksFirst) {
  // Records of 99 characters and their ends, the last one shorter to make the size.
  for (int size : {32767, 32768}) {
    // For 32767 this makes 327 records of 100 bytes, 32700 in all. The 67 left over are 66 letters
    // and their end; for 32768 there is one letter more.
    std::string log = records(size / 100, std::string(99, 'x'));
    log += std::string(size - int(log.size()) - 1, 'y') + '\0';
    ASSERT_EQ(int(log.size()), size);
    WriteLog(log);
    // The state starts at -1, so the checks fail if look is never called.
    int state = -1, answers = 0, page = 0;
    RunScreen([&] {
      state = g_commlink_state;
      answers = hotspots(2);
      page = count(kText, 80, 45, 420, 594);
    });
    if (size < kLogTooLargeBytes) {
      EXPECT_EQ(state, kCommlinkLog);
      EXPECT_GT(page, 1000);
    } else {
      EXPECT_EQ(state, kCommlinkLogTooLarge);
      EXPECT_EQ(answers, 2) << "YES and NO";
    }
    EXPECT_GT(g_log_position, 0) << "at the last page";
    EXPECT_EQ(g_log_position % kLogLinesPerPage, 0);
  }
}

TEST_F(Commlink, PagesOfTwentyFourLinesWithHalfHeightEmptyLines) {
  WriteLog(records(50, "WWW"));
  read_career_log();
  // Fifty lines make pages that start at 0, 24 and 48, the last one with two lines.
  EXPECT_EQ(g_log_position, 48) << "the log opens at its last page";
  g_log_position = 0;
  g_commlink_state = kCommlinkLog;
  draw_log_page(0);
  draw_log_arrows();
  const int top = first_row(kText, 80, 439, 45, 100);
  ASSERT_GE(top, 80);
  // 24 lines 14 rows apart, nothing below the last.
  EXPECT_GT(count(kText, top + 23 * 14, 45, top + 23 * 14 + 10, 100), 0);
  EXPECT_EQ(count(kText, top + 24 * 14, 45, 439, 100), 0);
  // The arrows: down takes presses, up is greyed.
  ASSERT_EQ(hotspots(2), 1);
  EXPECT_EQ(g_hotspot_layers[2]->id, kLogPageDown);
  EXPECT_EQ(g_hotspot_layers[2]->top, 100);
  // The left edge follows from the picture's width, so that the arrow ends at the same column
  // whatever its size.
  EXPECT_EQ(g_hotspot_layers[2]->left, 41 - g_arrow_images[1][1].width);
  // Two presses go from 0 to 24 to 48. The third must change nothing, though its hotspot is no
  // longer on the screen and the procedure is called directly.
  press(kLogPageDown);
  press(kLogPageDown);
  EXPECT_EQ(g_log_position, 48);
  press(kLogPageDown);
  EXPECT_EQ(g_log_position, 48) << "no page after the last";
  EXPECT_EQ(count(kText, top + 2 * 14, 45, 439, 100), 0) << "the last page's two lines";
  ASSERT_EQ(hotspots(2), 1);
  EXPECT_EQ(g_hotspot_layers[2]->id, kLogPageUp);
  press(kLogPageUp);
  EXPECT_EQ(g_log_position, 24);
  // An empty line advances half a line; a blank one a whole line.
  for (const auto& [lead, step] : {std::pair{""s, 7}, std::pair{" "s, 14}}) {
    WriteLog(lead + '\0' + "WWW" + '\0');
    read_career_log();
    draw_log_page(0);
    EXPECT_EQ(first_row(kText, 80, 439, 45, 100), top + step) << "after '" << lead << "'";
  }
}

// What the log, its statistics, its clear question and a message of fleet command write lies
// where the builder checks it reads: each text colour in the table's rows for that page.
TEST_F(Commlink, EveryPageWritesItsTextsWhereTheBuilderChecksThem) {
  WriteLog(records(50, "A LINE OF THE LOG LONG ENOUGH TO BE WRAPPED AT THE PAGE'S WIDTH OF FIVE HUNDRED PIXELS "
                       "SOMEWHERE ALONG THE WAY"));
  // Static, so the lambdas can reach the array without a capture. The starting text is not empty,
  // so a page that look never reached fails its check instead of passing as clean.
  static std::string stray[4];
  for (std::string& s : stray) s = "(not shown)";
  RunScreen([] {
    draw_log_page(0);  // a whole page
    stray[0] = text_outside_rows("com-log.pcx");
    press(6);  // statistics
    stray[1] = text_outside_rows("com-sta.pcx");
    press(7);  // the clear question
    stray[2] = text_outside_rows("com-clr.pcx");
    // NO returns to the log and keeps the file, so the run ends from the ordinary log view.
    answer(0);
  });
  EXPECT_EQ(stray[0], "") << "the log";
  EXPECT_EQ(stray[1], "") << "the statistics";
  EXPECT_EQ(stray[2], "") << "the clear question";
  code("RASTCOMHQ");  // the longest message: the replacement with its roll call
  g_active_screen = kScreenCommlink;  // leaving the log went back to flight
  RunScreen([] { stray[3] = text_outside_rows("com-dead.pcx"); });
  EXPECT_EQ(stray[3], "") << "a message";
}

TEST_F(Commlink, TheClearTabLeavesOnlyANewDayHeader) {
  g_player_ship->LogDayHeader();
  g_player_ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  g_player_ship->LogEvent("NAVIGATION", "ARRIVED");
  // The click procedures are called without commlink_screen here, so the test itself loads the
  // background, reads the log and sets the state.
  load_screen_background("com-log.pcx");
  read_career_log();
  g_commlink_state = kCommlinkLog;
  clear_career_log();
  EXPECT_NE(Log().find("ARRIVED"), std::string::npos) << "the log view itself never clears";
  press(kClearTab);
  EXPECT_EQ(g_commlink_state, kCommlinkClear);
  EXPECT_EQ(hotspots(2), 2) << "YES and NO";
  answer(0);
  EXPECT_NE(Log().find("ARRIVED"), std::string::npos) << "NO keeps the log";
  EXPECT_EQ(g_commlink_state, kCommlinkLog);
  press(kClearTab);
  // Moves the clock between the question and the answer, so the new header has to take its date
  // from the moment of the clear.
  g_player_ship->clock += 2 * 1440;
  answer(1);
  const std::string header = "["s + date_text(static_cast<uint32_t>(g_player_ship->clock)) + "]";
  // The whole file is compared: the day header and a record of one blank, each with its end, and
  // nothing of the old entries.
  EXPECT_EQ(Log(), header + '\0' + " " + '\0');
  ASSERT_EQ(g_career_log->Lines(), 2);
  EXPECT_EQ(std::string(g_career_log->Item(0)), header);
  EXPECT_EQ(g_commlink_state, kCommlinkLog);
  EXPECT_EQ(g_log_position, 0);
  EXPECT_GT(count(kText, 80, 45, 100, 300), 0) << "the new header shown";
}

// The clear is the commander's at once: a game that ends without its save (killed after the
// clear) loses at the next start what it added since, never the new log cut inside an entry at
// the length of the log cleared.
TEST_F(Commlink, AClearKeepsTheNewLogsLengthAtOnce) {
  g_player_ship->LogDayHeader();
  for (int n = 0; n < 6; ++n) g_player_ship->LogEvent("ASTCOM HQ", "AN ENTRY OF THE SAVED GAME");
  // Commits the commander's record while the log holds seven pieces, a header and six entries. The
  // commit fixes the log length that a later start goes back to.
  SaveSet set(0);
  g_player_ship->StageRecord(set);
  SaveFailure failure;
  ASSERT_TRUE(set.Commit(&failure)) << failure.reason;
  const size_t saved_size = Log().size();
  g_player_ship->LogEvent("NAVIGATION", "BEFORE THE CLEAR");
  load_screen_background("com-log.pcx");
  read_career_log();
  g_commlink_state = kCommlinkLog;
  press(kClearTab);
  answer(1);
  const std::string cleared = Log();
  // The new log must grow longer than the saved one. If it stayed shorter, cutting it at the old
  // length would change nothing and the test could not tell the two lengths apart.
  for (int n = 0; n < 6; ++n) g_player_ship->LogEvent("NAVIGATION", "THE FREIGHTER IS SAFELY INSIDE THE BAY");
  ASSERT_GT(Log().size(), saved_size);
  // Plays the next start: the entries added since the clear go, and the log ends exactly where the
  // clear left it.
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(Log(), cleared);
}

TEST_F(Commlink, TheStatisticsTabShowsTheRecordAndTheLogTabReturns) {
  WriteLog(records(3, "ENTRY"));
  load_screen_background("com-log.pcx");
  read_career_log();
  g_commlink_state = kCommlinkLog;
  press(kStatisticsTab);
  EXPECT_EQ(g_commlink_state, kCommlinkStatistics);
  EXPECT_GT(count(kText, 85, 26, 430, 320), 500);
  EXPECT_GT(count(kText, 85, 344, 430, 610), 300);
  press(kLogTab);
  EXPECT_EQ(g_commlink_state, kCommlinkLog);
  // The short entries never reach these columns, so any text left here would be the statistics
  // showing through.
  EXPECT_EQ(count(kText, 85, 344, 430, 610), 0);
  EXPECT_GT(count(kText, 80, 45, 130, 200), 0);
}

TEST_F(Commlink, ADestroyedComputerShowsItsMalfunctionInRed) {
  WriteLog(records(3, "ENTRY"));
  // With the system at condition 0 the screen offers neither tabs nor arrows. Layer 2 is then
  // empty, and RunScreen leaves by its own corner hotspot.
  g_player_ship->System(4)->SetCondition(0);
  PaletteFilterFn filter = nullptr;
  // The starting values are ones the checks reject, so they also prove that look was called.
  int tabs = -1, arrows = -1, warning = 0, page = -1;
  RunScreen([&] {
    filter = g_palette_filter;
    tabs = hotspots(1);
    arrows = hotspots(2);
    warning = count(kWarning, 90, 50, 125, 400);
    page = count(kText, 80, 45, 439, 594);
  });
  EXPECT_EQ(filter, palette_filter_red);
  EXPECT_EQ(tabs, 0);
  EXPECT_EQ(arrows, 0);
  EXPECT_GT(warning, 200);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(g_palette_filter, nullptr) << "taken away on leaving";
  // A message still shows, in red.
  code("M");
  filter = nullptr;
  int text = 0;
  RunScreen([&] {
    filter = g_palette_filter;
    text = count(kText, 80, 100, 330, 600);
  });
  EXPECT_EQ(filter, palette_filter_red);
  EXPECT_GT(text, 500);
}

}  // namespace
