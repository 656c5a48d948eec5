// The command list and check list of the player record, their crew-file forms, the report
// texts made from MESSAGE rows, and the career log's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engineering_fixture.h"
#include "tests/scratch_dir.h"
#include "i32/console.h"
#include "ship/bundles.h"
#include "ship/datetext.h"
#include "ship/inifile.h"
#include "ship/reports.h"
#include "ship/setupcfg.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> written(const CommandMessage& m) {
  ByteWriter w;
  m.Write(w);
  return w.data();
}

CommandMessage entry(uint16_t id, uint8_t source, std::optional<std::string> text,
                     std::optional<std::string> voice = {}, std::optional<std::string> voice2 = {}) {
  CommandMessage m;
  m.id = id;
  m.source = source;
  m.text = std::move(text);
  m.voice = std::move(voice);
  m.voice2 = std::move(voice2);
  return m;
}

}  // namespace

TEST(CommandMessageFile, TextsRoundTripUpToTheLongestTheFileReadsBack) {
  struct Case {
    size_t length;
    size_t kept;
  };
  for (const Case& c : {Case{0, 0}, Case{127, 127}, Case{200, 127}}) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'T');
    const std::vector<uint8_t> bytes = written(entry(450, 1, text, "MSG450.WAV"));
    // id, source, then a length byte and the characters for each of the three texts.
    ASSERT_EQ(bytes.size(), 3 + 1 + c.kept + 1 + 10 + 1);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 450);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], c.kept);

    // Reading over an entry that had texts of its own leaves none of them behind.
    CommandMessage back = entry(1, 2, "OLD", "OLD.WAV", "OLD2.WAV");
    ByteReader r(bytes);
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(back.id, 450);
    EXPECT_EQ(back.source, 1);
    if (c.kept == 0)
      EXPECT_FALSE(back.text);  // a length of 0 is no text
    else
      EXPECT_EQ(back.text, text.substr(0, c.kept));
    EXPECT_EQ(back.voice, "MSG450.WAV");
    EXPECT_FALSE(back.voice2);
  }
}

TEST(CommandMessageFile, EmptyEntriesWriteNothing) {
  EXPECT_TRUE(written(entry(kNoCommandId, 1, "TEXT")).empty());
  EXPECT_TRUE(written(entry(450, kNoCommandSource, "TEXT")).empty());
  EXPECT_TRUE(written(entry(450, 1, std::nullopt, "MSG450.WAV")).empty());
}

TEST(CommandMessageFile, ReadFailsOnDataThatRunsShort) {
  const std::vector<uint8_t> bytes = written(entry(536, 1, "THE HULL IS DAMAGED", "A.WAV", "B.WAV"));
  for (size_t n = 0; n < bytes.size(); ++n) {
    CommandMessage m;
    ByteReader r(bytes.data(), n);
    EXPECT_FALSE(m.Read(r)) << n;
  }
  // A length byte above 127 reads as no text, as the signed length takes it.
  const uint8_t signed_length[] = {0x18, 0x02, 1, 200, 0, 0};
  CommandMessage m;
  ByteReader r(signed_length, sizeof signed_length);
  ASSERT_TRUE(m.Read(r));
  EXPECT_EQ(m.id, 536);
  EXPECT_FALSE(m.text);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(CheckEntryFile, FourBytesLittleEndian) {
  ByteWriter w;
  CheckEntry{537, -2}.Write(w);
  EXPECT_EQ(w.data(), (std::vector<uint8_t>{0x19, 0x02, 0xfe, 0xff}));
  CheckEntry back;
  ByteReader r(w.data());
  ASSERT_TRUE(back.Read(r));
  EXPECT_EQ(back, (CheckEntry{537, -2}));
  ByteReader short_data(w.data().data(), 3);
  EXPECT_FALSE(back.Read(short_data));
}

TEST(ReportFormat, OnlyTheFirstPercentSIsReplaced) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"%s IS DAMAGED", "HULL IS DAMAGED"},
      {"REPAIRS TO %s ARE UNDER WAY", "REPAIRS TO HULL ARE UNDER WAY"},
      {"%s AND %s", "HULL AND %s"},  // a second field stays text
      {"%n%d %s", "%n%d HULL"},      // nothing but %s is a field
      {"100%% %s", "100%% HULL"},
      {"NO FIELD", "NO FIELD"},
      {"ENDS WITH %", "ENDS WITH %"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(format_report(c.format, "HULL"), c.expected) << c.format;
}

// ---- The lists of a live record ----

class Reports : public ShipWorld {
 protected:
  void SetUp() override {
    ShipWorld::SetUp();
    ship->command_list->Clear();
  }
  const CommandMessage* Entry(int i) const { return ship->command_list->ItemAt(i); }
};

TEST_F(Reports, PostedTextsComeFromTheMessageRows) {
  ship->PostCommand(kMedicalOfficer, 414);
  ship->PostCommandFormatted(kChiefEngineer, 450, 536);
  ASSERT_EQ(Posts(), 2);
  EXPECT_EQ(Entry(0)->id, 414);
  EXPECT_EQ(Entry(0)->source, kMedicalOfficer);
  EXPECT_EQ(Entry(0)->text, "THE SHIP IS CLEAR OF RADIATION");
  EXPECT_EQ(Entry(0)->voice, "MSG414.WAV");
  EXPECT_FALSE(Entry(0)->voice2);
  // The system's name in the damage report; its voice, then the report's.
  EXPECT_EQ(Entry(1)->id, 450);
  EXPECT_EQ(Entry(1)->text, "DAMAGE TO THE BRIDGE CONSOLES");
  EXPECT_EQ(Entry(1)->voice, "MSG450.WAV");
  EXPECT_EQ(Entry(1)->voice2, "MSG536.WAV");
}

// The four reports on a system read right whatever its name: one or many (THE BRIDGE DISPLAYS,
// THE GUN TURRETS).
TEST_F(Reports, TheReportsOnASystemReadRightForAPluralName) {
  ASSERT_STREQ(g_message_table[459].Text(), "THE BRIDGE DISPLAYS");
  const struct {
    int16_t report;
    const char* text;
  } cases[] = {{536, "DAMAGE TO THE BRIDGE DISPLAYS"},
               {537, "WE HAVE LOST THE BRIDGE DISPLAYS"},
               {538, "REPAIRS TO THE BRIDGE DISPLAYS ARE UNDER WAY"},
               {539, "REPAIRS TO THE BRIDGE DISPLAYS ARE COMPLETE"}};
  for (const auto& c : cases) ship->PostCommandFormatted(kChiefEngineer, 459, c.report);
  ASSERT_EQ(Posts(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(i)->text, cases[i].text);
}

TEST_F(Reports, RowsAreDataNotFormats) {
  const std::string long_name(200, 'N');
  g_message_table[536] = {"%n%d %s, %s", "MSG536.WAV"};
  g_message_table[450] = {long_name.c_str(), "MSG450.WAV"};
  ship->PostCommandFormatted(kChiefEngineer, 451, 536);
  ship->PostCommandFormatted(kChiefEngineer, 450, 537);
  ship->PostCommand(kChiefEngineer, 450);
  EXPECT_EQ(Entry(0)->text, "%n%d THE BRIDGE, %s");
  // Texts are cut where the crew file would cut them.
  EXPECT_EQ(Entry(1)->text->size(), kCommandTextMax);
  EXPECT_EQ(Entry(2)->text, long_name.substr(0, kCommandTextMax));
}

TEST_F(Reports, PilotReportsPlayTheVoiceOfThePilot) {
  g_message_table[0] = {"%s IS READY", "%sREADY.WAV"};
  ship->PostPilotReport(3, 0);
  ship->PrependPilotReport(7, 0);
  ship->PostPilotReport(8, 0);  // no such pilot
  ship->PostPilotReport(-1, 0);
  ASSERT_EQ(Posts(), 2);
  EXPECT_EQ(Entry(0)->source, kFirstPilot + 7);
  EXPECT_EQ(Entry(0)->voice, "STREADY.WAV");
  EXPECT_EQ(Entry(1)->source, kFirstPilot + 3);
  EXPECT_EQ(Entry(1)->id, 0);
  EXPECT_EQ(Entry(1)->text, "%s IS READY");  // the text is shown as it is
  EXPECT_EQ(Entry(1)->voice, "ROREADY.WAV");
  EXPECT_FALSE(Entry(1)->voice2);
}

TEST_F(Reports, TheFrameLoopWalksTheListFromTheCursor) {
  EXPECT_EQ(ship->CommandCount(), 0);
  EXPECT_EQ(ship->CurrentCommandSource(), kNoPerson);
  EXPECT_EQ(ship->CurrentCommandTitle(), nullptr);
  ship->PostCommandFormatted(kChiefEngineer, 450, 536);
  ship->PostCommand(kMedicalOfficer, 414);

  ASSERT_EQ(ship->CommandCount(), 2);
  EXPECT_EQ(ship->CurrentCommandSource(), kChiefEngineer);
  // The accessors give the fields their callers use them for, not those they are named for.
  EXPECT_STREQ(ship->CurrentCommandTitle(), "DAMAGE TO THE BRIDGE CONSOLES");
  EXPECT_STREQ(ship->CurrentCommandText(), "MSG450.WAV");
  EXPECT_STREQ(ship->CurrentCommandDetail(), "MSG536.WAV");
  ship->DropCurrentCommand();
  EXPECT_EQ(ship->CurrentCommandSource(), kMedicalOfficer);
  EXPECT_EQ(ship->CurrentCommandDetail(), nullptr);
  ship->DropCurrentCommand();
  EXPECT_EQ(ship->CommandCount(), 0);
  ship->DropCurrentCommand();  // nothing left: nothing happens
}

TEST_F(Reports, CheckEntriesAreMatchedOnBothFields) {
  ship->check_list->Clear();
  ship->AddCheckFor(450, 536);
  ship->AddCheckFor(450, 536);
  ship->AddCheck(164);
  EXPECT_EQ(ship->IsCheckedFor(450, 536), 1);
  EXPECT_EQ(ship->IsCheckedFor(450, 537), 0);
  EXPECT_EQ(ship->IsChecked(450), 0);
  EXPECT_EQ(ship->IsChecked(164), 1);
  // Removing takes one entry of the two.
  ship->RemoveCheckFor(450, 536);
  EXPECT_EQ(ship->IsCheckedFor(450, 536), 1);
  ship->RemoveCheckFor(450, 536);
  EXPECT_EQ(ship->IsCheckedFor(450, 536), 0);
  EXPECT_EQ(ship->check_list->Count(), 1);

  // Reported once until cleared, then again.
  ship->ReportOnce(kFlightOfficer, 165);
  ship->ReportOnce(kFlightOfficer, 165);
  EXPECT_EQ(Posted(165, kFlightOfficer), 1);
  ship->ClearReport(165);
  ship->ClearReport(165);
  EXPECT_EQ(ship->IsChecked(165), 0);
  ship->ReportOnce(kFlightOfficer, 165);
  EXPECT_EQ(Posted(165, kFlightOfficer), 2);
}

// A system damaged twice is reported once; after a repair, new damage is news again.
TEST_F(Reports, TheChiefEngineerReportsEachNewDamageOnce) {
  const int16_t hull = kSystemReportMessage[kSystemHull];
  auto damaged_reports = [&] {
    int n = 0;
    for (int i = 0; i < Posts(); ++i)
      n += Entry(i)->id == hull && Entry(i)->voice2 == std::string("MSG536.WAV");
    return n;
  };
  ship->DamageSystem(kSystemHull, 30);
  ship->EngineeringCheck();
  ship->DamageSystem(kSystemHull, 10);
  ship->EngineeringCheck();
  EXPECT_EQ(damaged_reports(), 1);
  EXPECT_EQ(Entry(0)->text, "DAMAGE TO THE HULL");

  SetCondition(kSystemHull, 90);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->IsCheckedFor(hull, kReportDamaged), 0);
  ship->DamageSystem(kSystemHull, 20);
  ship->EngineeringCheck();
  EXPECT_EQ(damaged_reports(), 2);
}

// ---- Career log ----

class CareerLog : public Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
    g_home_dir = strdup(scratch_.path().c_str());
    saved_slot_ = g_settings[kSettingProfileSlot];
    g_settings[kSettingProfileSlot] = 3;
    ship->clock = kMinutesPerDay + 61;  // 01:01 on the second day
  }
  void TearDown() override {
    g_settings[kSettingProfileSlot] = saved_slot_;
    free_ini_settings();
    Reports::TearDown();
  }
  fs::path LogPath() const { return scratch_.path() / "save" / "PLAYER3.LOG"; }
  std::string Log() const {
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ScratchWorkDir scratch_{"vork_career_log"};
  int16_t saved_slot_ = 0;
};

TEST_F(CareerLog, ANewLogStartsWithADayHeader) {
  fs::create_directory(scratch_.path() / "save");
  ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  ship->clock += 9;
  ship->LogEvent("FLIGHT", nullptr);
  ship->LogDayHeader();
  using namespace std::string_literals;
  EXPECT_EQ(Log(),
            "[01/02/3000]\0 \0"s
            "    01:01 - ASTCOM HQ\0    DREADHULL COMMISSIONED\0 \0"s
            "    01:10 - FLIGHT\0    \0 \0"s
            "[01/02/3000]\0 \0"s);
}

TEST_F(CareerLog, TheCurrentCommandIsLoggedUnderItsReporter) {
  fs::create_directory(scratch_.path() / "save");
  ship->PostCommand(kMedicalOfficer, 414);
  ASSERT_EQ(ship->CommandCount(), 1);
  ship->LogCurrentCommand();
  const std::string expected = std::string("    01:01 - ") + ship->PersonTitle(kMedicalOfficer) + '\0' +
                               "    THE SHIP IS CLEAR OF RADIATION" + '\0' + " " + '\0';
  const std::string log = Log();
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
}

// The arena's commander has no career: what his game logs goes to the log of no commander's
// slot, which the main menu deletes, and the career log of the commander who played last is
// neither written nor read.
TEST_F(CareerLog, TheArenasLinesStayOutOfTheLastCommandersCareer) {
  fs::create_directory(scratch_.path() / "save");
  ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  const std::string career = Log();
  PlayerShip* const saved = g_player_ship;
  g_player_ship = ship.get();
  ship->assignment = kAssignmentArena;
  ship->LogEvent("ASTCOM HQ", "HOLD THE OUTPOST");
  EXPECT_EQ(career_log_path(), career_log_path(99));
  ship->assignment = 0;
  EXPECT_EQ(career_log_path(), career_log_path(3));
  g_player_ship = saved;
  EXPECT_EQ(Log(), career);
  std::ifstream arena(scratch_.path() / "save" / "PLAYER99.LOG", std::ios::binary);
  std::stringstream text;
  text << arena.rdbuf();
  EXPECT_NE(text.str().find("HOLD THE OUTPOST"), std::string::npos);
}

// A new home has no save folder yet: the first entry makes it, so that a new commander's first
// game is logged. A log that cannot be written (a file stands where the folder goes, or the disk
// is full) is told through the shell's teller once a run, with the file and the reason, and the
// game goes on; the log itself shows nothing in the window. Without a home directory known there
// is no log to write.
TEST_F(CareerLog, TheFirstEntryMakesTheFolderAndALogThatCannotBeWrittenIsToldOnce) {
  using namespace std::string_literals;
  static int in_window;
  static std::vector<std::string> told;
  in_window = 0;
  told.clear();
  i_SetReportWait([] { ++in_window; });
  set_career_log_failure_teller([](CareerLogFault, const std::string& failure) { told.push_back(failure); });
  career_log_reset_told();
  ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  EXPECT_EQ(Log(), "[01/02/3000]\0 \0    01:01 - ASTCOM HQ\0    DREADHULL COMMISSIONED\0 \0"s);
  EXPECT_TRUE(told.empty());

  struct Row {
    const char* what;
    std::function<void()> make;
    const char* said;
  };
  const Row rows[] = {
      {"a file where the folder goes",
       [&] {
         fs::remove_all(scratch_.path() / "save");
         std::ofstream(scratch_.path() / "save") << "NOT A FOLDER";
       },
       "save/PLAYER3.LOG: Not a directory"},
      {"a full disk",
       [&] {
         fs::remove_all(scratch_.path() / "save");
         fs::create_directory(scratch_.path() / "save");
         fs::create_symlink("/dev/full", LogPath());
       },
       "save/PLAYER3.LOG: No space left on device"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.make();
    career_log_reset_told();
    told.clear();
    ship->LogEvent("ASTCOM HQ", "LOST");
    ship->LogDayHeader();
    ship->LogEvent("ASTCOM HQ", "LOST AGAIN");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].ends_with(row.said)) << told[0];
  }
  EXPECT_EQ(in_window, 0);
  fs::remove_all(scratch_.path() / "save");
  free_ini_settings();  // no home directory known yet
  told.clear();
  career_log_reset_told();
  ship->LogEvent("ASTCOM HQ", "LOST");
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_TRUE(told.empty());
  i_SetReportWait(nullptr);
  set_career_log_failure_teller(nullptr);
  career_log_reset_told();
}
