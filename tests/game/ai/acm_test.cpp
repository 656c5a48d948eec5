// The scenario sequencer on a test clock: when each step starts and each phase ends, the
// signals the scripts get, the reminders, the announcement and the career-log entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "shell/mainloop.h"
#include "ship/datetext.h"
#include "ship/inifile.h"
#include "tests/game/world/combat_fixture.h"
#include "tests/scratch_dir.h"
#include "tools/mission_script.h"
#include "world/craft.h"

namespace {

using namespace std::string_literals;

// Signal keys of step i (from 0): start 11 + 10 * i, phase 1 end 12 + ..., phase 2 end
// 13 + ..., reminder 14 + ...; each sets a flag of the listener so that a test sees which came.
constexpr int kListener = 2100;

class Acm : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    acm_free();
    g_acm_skip_enabled = 0;
    g_frame_ms = 100;
    scratch_ = make_scratch_dir("vork_acm");
    ASSERT_FALSE(scratch_.empty());
    std::filesystem::create_directory(scratch_ / "save");
    home_text_ = scratch_.string();
    home_ = std::exchange(g_home_dir, home_text_.data());
    MissionSource m;
    std::string error;
    ASSERT_TRUE(mission_assemble("text A \"FIRST ORDERS\"\ntext B \"SECOND LINE\"\n", "t.txt", &m, &error)) << error;
    const std::vector<uint8_t> texts = mission_texts_file(m.texts);
    ASSERT_TRUE(mission_texts_parse(texts.data(), texts.size(), 0));
    listener_ = ours("STINGRAY");
    theatre_ = listener_->region;
    away_ = RegionRecord{};
    away_.index = theatre_->index + 1;
    object_set_ids(listener_, kListener, 0);
    std::string lines;
    for (int key = 11; key <= 24; ++key) {
      if (key % 10 == 0 || key % 10 > 4) continue;
      lines += "on signal " + std::to_string(key) + "\nflag" + std::to_string(flag_of(key)) + " 1 self\n";
    }
    ASSERT_TRUE(mission_assemble("object x " + std::to_string(kListener) + "\n" + lines, "t.txt", &m, &error)) << error;
    give_script_bytes(listener_, m.objects.back().bytes);
    craft_ = &g_craft[kCraftCapitalShip];
    craft_region_ = craft_->region;
    craft_->region = &away_;
    g_current_craft = craft_;
    ship_->clock = 1000;
  }
  void TearDown() override {
    acm_free();
    g_acm_skip_enabled = 0;
    mission_texts_free();
    craft_->region = craft_region_;
    g_current_craft = nullptr;
    g_home_dir = home_;
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    Combat::TearDown();
  }
  // Flags 1-8: (step - 1) * 4 + kind, kind 1 start, 2 phase 1, 3 phase 2, 4 reminder (the
  // third step's signals have no listener).
  static int flag_of(int key) { return (key / 10 - 1) * 4 + key % 10; }
  // Steps 1..n, each in the theatre, phases of 5, 10 and 2 minutes, texts A and B.
  void load_steps(int n) {
    g_acm_steps = new AcmStep[static_cast<size_t>(n)];
    g_acm_step_count = n;
    for (int i = 0; i < n; ++i) {
      AcmStep& s = g_acm_steps[i];
      s.id = i + 1;
      s.theatre_region = theatre_->index;
      s.start_event = 11 + 10 * i;
      s.phase1_event = 12 + 10 * i;
      s.phase2_event = 13 + 10 * i;
      s.reminder_event = 0x70000 | (14 + 10 * i);  // only the low 16 bits are the key
      s.minutes[0] = 5, s.minutes[1] = 10, s.minutes[2] = 2;
      s.text_count = 3;
      s.texts = new uint16_t[3]{1, 2, 9};
    }
  }
  // The signals that came since the last look, as "step:kind" (kind s, 1, 2 or r).
  std::vector<std::string> signals() {
    std::vector<std::string> out;
    for (int f = 1; f <= 8; ++f) {
      const uint16_t bit = static_cast<uint16_t>(kFlagUser1 << (f - 1));
      if (!script_flag_test(bit, kListener)) continue;
      out.push_back(std::to_string((f - 1) / 4 + 1) + ":" + "s12r"[(f - 1) % 4]);
    }
    script_flags_clear();
    return out;
  }
  void frame() { acm_update(); }
  std::string log_text() {
    std::ifstream in(log_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path log_path() const { return scratch_ / "save" / "PLAYER0.LOG"; }

  std::filesystem::path scratch_;
  std::string home_text_;
  char* home_ = nullptr;
  DynamicObject* listener_ = nullptr;
  RegionRecord* theatre_ = nullptr;
  RegionRecord away_{};
  CraftRecord* craft_ = nullptr;
  RegionRecord* craft_region_ = nullptr;
};

TEST_F(Acm, NoStepsNoLogNoSignal) {
  for (int i = 0; i < 5; ++i, ++ship_->clock) frame();
  EXPECT_EQ(g_acm_state, kAcmNone);
  EXPECT_EQ(g_acm_deadline, 0);
  EXPECT_TRUE(signals().empty());
  EXPECT_FALSE(std::filesystem::exists(log_path()));
  EXPECT_TRUE(posts_seen().empty());
}

// The first step starts at the next minute; the commander arriving ends phase 1 within a
// frame; the phases then run on the clock, each end signalled in turn; the last step rests in
// state 3.
TEST_F(Acm, StepsRunPhaseByPhaseOnTheClock) {
  load_steps(2);
  frame();
  EXPECT_EQ(g_acm_state, kAcmNone);
  EXPECT_EQ(g_acm_deadline, 1001);
  EXPECT_EQ(acm_step_index(), 0);
  EXPECT_EQ(signals(), (std::vector<std::string>{"1:r"})) << "the countdown starts at 0: a reminder at once";
  ship_->clock = 1001;
  g_acm_skip_enabled = 1;
  frame();
  EXPECT_EQ(g_acm_state, kAcmArriving);
  EXPECT_EQ(g_acm_deadline, 1006);
  EXPECT_EQ(g_acm_skip_enabled, 0);
  EXPECT_EQ(signals(), (std::vector<std::string>{"1:s"}));
  ASSERT_EQ(posts_seen().size(), 1u);
  EXPECT_EQ(posts_seen()[0].text, translate("DHV24"));
  EXPECT_EQ(posts_seen()[0].voices[0], "DHV24.WAV");
  EXPECT_EQ(posts_seen()[0].duration, 1000);
  EXPECT_EQ(posts_seen()[0].colour, 15);
  EXPECT_EQ(posts_seen()[0].type, 4);

  // Reminders while the commander is away: the countdown of 5000 ms runs out below 0, so with
  // 100 ms frames every 51st frame.
  std::vector<int> reminders;
  for (int i = 1; i <= 120; ++i) {
    frame();
    if (!signals().empty()) reminders.push_back(i);
  }
  EXPECT_EQ(reminders, (std::vector<int>{51, 102}));
  EXPECT_EQ(g_acm_state, kAcmArriving);

  // Arrival: the deadline clears at once, phase 1 ends on the next frame.
  craft_->region = theatre_;
  frame();
  EXPECT_EQ(g_acm_deadline, 0);
  EXPECT_EQ(g_acm_state, kAcmArriving);
  signals();
  frame();
  EXPECT_EQ(g_acm_state, kAcmRunning);
  EXPECT_EQ(g_acm_deadline, 1011);
  EXPECT_EQ(signals(), (std::vector<std::string>{"1:1"}));
  ship_->clock = 1011;
  frame();
  EXPECT_EQ(g_acm_state, kAcmResolved);
  EXPECT_EQ(g_acm_deadline, 1013);
  EXPECT_EQ(signals(), (std::vector<std::string>{"1:2"}));

  // The next step starts at once as the first did, without going back to the first.
  const uint16_t passed = ship_->scenario_steps;
  ship_->clock = 1013;
  frame();
  EXPECT_EQ(acm_step_index(), 1);
  EXPECT_EQ(acm_current_step_id(), 2);
  EXPECT_EQ(g_acm_state, kAcmArriving);
  EXPECT_EQ(g_acm_deadline, 1018);
  EXPECT_EQ(ship_->scenario_steps, passed + 1);
  EXPECT_EQ(signals(), (std::vector<std::string>{"2:s"}));
  frame();
  frame();
  EXPECT_EQ(g_acm_state, kAcmRunning);
  ship_->clock = 1028;
  frame();
  ship_->clock = 1030;
  frame();
  EXPECT_EQ(g_acm_state, kAcmResolved);
  signals();

  // The last step rests in state 3: no signal, the count kept.
  for (int i = 0; i < 5; ++i, ship_->clock += 10) frame();
  EXPECT_EQ(g_acm_state, kAcmResolved);
  EXPECT_EQ(acm_step_index(), 1);
  EXPECT_EQ(ship_->scenario_steps, passed + 1);
  EXPECT_TRUE(signals().empty());
  EXPECT_EQ(posts_seen().size(), 2u);
}

// The scripts' and keys' ways in: acm_next ends a running phase, acm_off resolves the
// scenario, the skip key ends an authorised phase 2 and the complete key a phase 3.
TEST_F(Acm, ScriptsAndKeysEndPhases) {
  load_steps(3);
  craft_->region = theatre_;
  frame();  // the first step is due at the next minute
  ship_->clock = 1001;
  frame();  // the step starts
  frame();  // arrived
  frame();  // phase 1 ends
  ASSERT_EQ(g_acm_state, kAcmRunning);
  signals();
  DynamicObject* o = ours("STINGRAY", Vec3{3000, 0, 0});
  MissionSource m;
  std::string error;
  ASSERT_TRUE(mission_assemble("object y 2101\non signal 90\nacm_next\n", "t.txt", &m, &error)) << error;
  object_set_ids(o, 2101, 0);
  give_script_bytes(o, m.objects.back().bytes);
  script_signal(90);
  EXPECT_EQ(g_acm_deadline, 1);
  frame();
  EXPECT_EQ(g_acm_state, kAcmResolved);
  EXPECT_EQ(signals(), (std::vector<std::string>{"1:2"}));

  g_acm_deadline = 0;  // the complete key
  frame();
  EXPECT_EQ(acm_step_index(), 1);
  EXPECT_EQ(g_acm_state, kAcmArriving);

  ASSERT_TRUE(mission_assemble("object z 2102\non signal 91\nacm_off " + std::to_string(g_player_caste) + "\n", "t.txt", &m, &error)) << error;
  DynamicObject* off = ours("STINGRAY", Vec3{6000, 0, 0});
  object_set_ids(off, 2102, 0);
  give_script_bytes(off, m.objects.back().bytes);
  script_signal(91);
  EXPECT_EQ(acm_step_index(), 2);
  EXPECT_EQ(g_acm_state, kAcmResolved);
  EXPECT_EQ(g_acm_deadline, 0);
  signals();
  frame();
  EXPECT_TRUE(signals().empty()) << "resolved on the last step: nothing more";
  EXPECT_EQ(g_acm_state, kAcmResolved);
}

// The end of the last step's third phase completes the scenario, once: the record's mark of the
// scenario and mission, a career-log entry and a message tell it; nothing is signalled and the
// count of steps passed stays. The complete key ends a waiting third phase at once. A scenario
// the record keeps no mark for (a new career's 999, the arena's 99) ends untold.
TEST_F(Acm, TheLastStepsEndCompletesTheScenarioOnce) {
  for (const int scenario : {3, 999, 99}) {
    for (const bool key : {false, true}) {
      SCOPED_TRACE(std::to_string(scenario) + (key ? " by the complete key" : " on the clock"));
      acm_free();
      posts_seen().clear();
      ship_->scenario = static_cast<uint16_t>(scenario);
      ship_->mission = 2;
      std::memset(ship_->mission_results, 0, sizeof ship_->mission_results);
      ship_->clock = 1000;
      load_steps(1);
      craft_->region = theatre_;
      frame();
      ship_->clock = 1001;
      frame();  // the step starts
      frame();  // arrived
      frame();  // phase 1 ends
      ship_->clock = 1011;
      frame();  // phase 2 ends
      ASSERT_EQ(g_acm_state, kAcmResolved);
      signals();
      const uint16_t passed = ship_->scenario_steps;
      const size_t posts = posts_seen().size();
      const size_t logged = log_text().size();
      ship_->clock = 1012;
      frame();
      EXPECT_EQ(ship_->ScenarioMark(), 0) << "the third phase runs on";
      if (key) g_acm_deadline = 0;
      else ship_->clock = 1013;
      for (int i = 0; i < 3; ++i, ++ship_->clock) frame();
      EXPECT_TRUE(signals().empty());
      EXPECT_EQ(ship_->scenario_steps, passed);
      EXPECT_EQ(g_acm_state, kAcmResolved);
      if (scenario != 3) {
        EXPECT_EQ(posts_seen().size(), posts);
        EXPECT_EQ(log_text().size(), logged);
        continue;
      }
      EXPECT_EQ(ship_->mission_results[3][2], kScenarioComplete);
      ASSERT_EQ(posts_seen().size(), posts + 1) << "told once";
      EXPECT_EQ(posts_seen().back().text, translate("SCRIPT_SCENARIO_DONE"));
      const std::string log = log_text();
      EXPECT_NE(log.find("    "s + translate("SCRIPT_SCENARIO_DONE") + '\0', logged), std::string::npos);
    }
  }
}

// In the arena with the debug log closed the announcement waits as a type-10 question.
TEST_F(Acm, TheArenaAnnouncesAsAQuestion) {
  load_steps(1);
  ship_->assignment = 21;
  FILE* log = std::exchange(g_log_file, nullptr);
  frame();
  ship_->clock = 1001;
  frame();
  g_log_file = log;
  ASSERT_EQ(posts_seen().size(), 1u);
  EXPECT_EQ(posts_seen()[0].duration, 0);
  EXPECT_EQ(posts_seen()[0].type, 10);
}

// The entry's exact bytes; a missing log is started by a day header; an unwritable one (a file
// where the save folder goes) is skipped.
TEST_F(Acm, StartingAStepWritesOneCareerLogEntry) {
  load_steps(1);
  frame();
  ship_->clock = 1001;
  frame();
  const std::string entry = "    "s + time_text(1001) + " - " + translate("SCRIPT_LOG_HQ") + '\0' +
                            "    FIRST ORDERS\0"s + "    SECOND LINE\0"s + "    \0"s + " \0"s;
  const std::string log = log_text();
  ASSERT_GT(log.size(), entry.size());
  EXPECT_EQ(log[0], '[') << "the day header first";
  EXPECT_EQ(log.substr(log.size() - entry.size()), entry);

  const uint16_t none[] = {0};
  career_log_write(none, 0);
  EXPECT_EQ(log_text().size(), log.size() + ("    "s + time_text(1001) + " - " + translate("SCRIPT_LOG_HQ")).size() + 1 + 2);

  std::filesystem::remove_all(scratch_ / "save");
  std::ofstream(scratch_ / "save") << "NOT A FOLDER";
  career_log_write(none, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch_ / "save"));
}

// Loading a mission's steps twice keeps one set; the step section is read field by field.
TEST_F(Acm, LoadReadsTheStepSection) {
  // header: zones, timed, steps offsets; then one region list offset per region (none).
  std::vector<uint8_t> file(12 + 4 * static_cast<size_t>(g_region_count), 0);
  auto put32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto patch32 = [&file](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  patch32(0, static_cast<uint32_t>(file.size()));
  file.insert(file.end(), {0, 0, 0xff, 0xff});  // no autogen regions, no debris
  patch32(4, static_cast<uint32_t>(file.size()));
  file.insert(file.end(), {0, 0});  // no timed events
  patch32(8, static_cast<uint32_t>(file.size()));
  put32(2);
  for (uint32_t v : {7u, 3u, 21u, 22u, 23u, 24u, 1u, 2u, 3u, 2u}) put32(v);
  file.insert(file.end(), {5, 0, 6, 0});
  for (uint32_t v : {8u, 4u, 31u, 32u, 33u, 34u, 4u, 5u, 6u, 0u}) put32(v);
  mission_file_set_source(file.data(), file.size());
  acm_load();
  acm_load();
  mission_file_set_source(nullptr, 0);
  ASSERT_EQ(acm_step_count(), 2);
  EXPECT_EQ(g_acm_steps[0].id, 7);
  EXPECT_EQ(g_acm_steps[0].theatre_region, 3);
  EXPECT_EQ(g_acm_steps[0].reminder_event, 24);
  EXPECT_EQ(g_acm_steps[0].minutes[2], 3);
  ASSERT_EQ(g_acm_steps[0].text_count, 2);
  EXPECT_EQ(g_acm_steps[0].texts[1], 6);
  EXPECT_EQ(g_acm_steps[1].texts, nullptr);
  EXPECT_EQ(acm_step_index(), -1);
  EXPECT_EQ(g_acm_state, kAcmNone);
}

}  // namespace
