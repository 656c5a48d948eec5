// The message window: where a post goes, how a message steps through its phases, what the
// window draws into the frame buffer, and the pilots' radio calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "render/bitmap.h"
#include "ship/crew.h"
#include "ship/inifile.h"
#include "ship/screennumbers.h"
#include "ship/shipnode.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/game/shell/sounds_heard.h"
#include "tests/game/world/combat_fixture.h"
#include "tests/scratch_dir.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/transit.h"

namespace {

// Index into ship_->power. The fixture puts 2 there; a test that puts 0 there gets the malfunction
// notice instead of normal window service.
constexpr int kCommsConsumer = 5;
constexpr int kComms = 3;        // the comms officer's roster slot and channel
// Pilot i speaks as person 9 + i but sits in roster slot kFirstPilot + i, so pilot 5 is person 14.
// Posts take the person number, roster changes take the slot.
constexpr int kFirstPilotPerson = 9;

// Pilot i in interceptor n's (0-3) seat (kPostPilot or kPostCopilot).
void seat(PlayerShip& p, int pilot, int16_t post, int n) {
  // The post constants run on by interceptor, so seat n is post + n. The crew's messages then
  // belong to channel 9 + n: seat(p, 5, kPostCopilot, 2) leads to channel 11.
  p.roster[kFirstPilot + pilot]->SetPost(static_cast<int16_t>(post + n));
  p.PlacePerson(static_cast<int16_t>(kFirstPilot + pilot), static_cast<int16_t>(kCompartmentInterceptorFirst + n));
}
// Every pilot off the interceptors.
void unseat_all(PlayerShip& p) {
  // Only the post changes. The compartment stays what an earlier seat() made it, and the routing
  // cases expect such a pilot to count as aboard no interceptor.
  for (int i = 0; i < kPilots; ++i) p.roster[kFirstPilot + i]->SetPost(kPostOffDuty);
}

// Fixture for a launched capital ship with powered comms, seen from the bridge on the flight
// screen. Tests post with say() or commlink_post(), step the window by calling commlink_draw()
// once per frame, then look at the queues, the phase of the current message and the pixels in the
// frame buffer. Much of the state is global, so it is put back both before and after each test.
class Commlink : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    ship_craft_ = own_craft(kCraftCapitalShip, "DREADHULL");
    ship_craft_->kind_capital_ship = 1;
    ship_craft_->drive_available = 1;
    ship_->power[kCommsConsumer] = 2;
    // The third interceptor, matching seat(..., 2), channel 11 and slot 3 of
    // pilot_radio_message().
    fighter_ = own_craft(kInterceptorFirst + 2, "INTERCEPTOR", Vec3{5000, 0, 0});
    // Officers reach the window only while the capital ship is the current craft. With the fighter
    // here, their posts are queued nowhere.
    g_current_craft = ship_craft_;
    g_active_screen = kScreenFlight;
    g_view_state = kViewBridge;
    // Each draw takes 100 ms off the running timers, so tests can count time in draws; a test that
    // needs an exact landing sets its own step.
    g_frame_ms = 100;
    reset_window();
    gl_open();
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    clip_reset();
  }
  void TearDown() override {
    reset_window();
    clip_reset();
    gl_close();
    g_active_screen = 0;
    g_current_craft = nullptr;
    g_view_state = kViewCockpit;
    // Whatever is still listed gets freed here, so a test that frees a portrait itself must also
    // clear portraits_, or the bitmap would be freed twice.
    for (Bitmap* b : portraits_) bitmap_free(b);
    commlink_init();  // forgets the portraits
    Combat::TearDown();
  }
  // Returns the globals that the window reads to a quiet state: no messages, countdown, status
  // line, transit or pending face. A leftover in one of them could hide the window or stop its
  // messages in the next test.
  static void reset_window() {
    flush_posts();
    // Enters the display time as a factor of 2 + 1: a post of 1000 lasts (1000 + 125) x 3 = 3375
    // ms.
    g_message_duration = 2;
    g_blink = 0;
    g_self_destruct_ms = 0;
    g_fps_display = 0;
    g_version_line_ms = 0;
    g_message_window_flag = 0;
    g_comms_flash = 0;
    g_transit_phase = 0;
    g_hud_hidden = 0;
    g_hud_shift_y = 0;  // the slot lines follow the layout's shift
    g_face_panel = FacePanel{};
  }

  // The messages waiting on a channel, head first.
  static std::vector<const CommsMessage*> queue(int channel) {
    std::vector<const CommsMessage*> list;
    for (const CommsMessage* m = g_comms_queue[channel]; m; m = m->next) list.push_back(m);
    return list;
  }
  static std::vector<std::string> texts(int channel) {
    std::vector<std::string> list;
    for (const CommsMessage* m : queue(channel)) list.push_back(m->text);
    return list;
  }
  // Sums all channels, so a test can show that a post went to one channel and left no copy in
  // another.
  static int queued_anywhere() {
    int n = 0;
    for (int c = 0; c < kCommsChannels; ++c) n += static_cast<int>(queue(c).size());
    return n;
  }
  // The defaults make an ordinary timed message. Duration 0 with a type other than 0 makes a
  // question, and duration 0 with type 0 a message that stays until a flush.
  static void say(int person, const char* text, int duration = 500, int type = 0) {
    commlink_post(person, text, nullptr, duration, kColourMessage, type);
  }
  // A plain portrait of one colour under the name, in the texture cache where the window
  // finds it.
  Bitmap* portrait(const char* name, int width, int height, uint8_t colour) {
    Bitmap* b = bitmap_create(width, height, name, 0);
    for (int y = 0; y < height; ++y) std::memset(b->rows[y], colour, size_t(width));
    // Put at the head of the cache list by hand, so the lookup by name succeeds without a picture
    // on disk. The list and portraits_ then hold the same pointer.
    b->next = g_bitmap_list;
    g_bitmap_list = b;
    portraits_.push_back(b);
    return b;
  }
  static int pixel(int x, int y) { return g_screen_rows[y][x]; }
  // How many pixels of the colour lie in the rectangle (inclusive).
  static int count(int colour, int x0, int y0, int x1, int y1) {
    // Both ends count, so a box from (448, 27) to (494, 81) holds 47 x 55 pixels.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += pixel(x, y) == colour;
    return n;
  }
  static void clear_frame() { std::memset(g_frame_buffer, 0, size_t(kScreenWidth) * kScreenHeight); }

  CraftRecord* ship_craft_ = nullptr;
  CraftRecord* fighter_ = nullptr;
  std::vector<Bitmap*> portraits_;
};

// ---- routing ----

TEST_F(Commlink, APostGoesToItsSpeakersChannelOrNowhere) {
  ASSERT_EQ(ship_->roster[kComms]->Post(), kPostOnStation) << "a new career's officers are on station";
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and get the ship and fighter as
    // arguments.
    void (*arrange)(PlayerShip& ship, CraftRecord* fighter);
    int person;
    int channel;  // -1: queued nowhere
    int16_t flags;
  };
  // The expected channels follow from the speaker: officers use their own number, a pilot aboard
  // uses 9 plus the interceptor's index, and the rest share channel 0. Person 14 in interceptor
  // index 2 therefore lands on 11.
  const Case cases[] = {
      {"officer on station", [](PlayerShip&, CraftRecord*) {}, kComms, kComms, kCommsOfficerChannel},
      {"officer off station", [](PlayerShip& ship, CraftRecord*) { ship.roster[kComms]->SetPost(kPostOffDuty); }, kComms, -1, 0},
      {"gagged officer", [](PlayerShip& ship, CraftRecord*) { ship.roster[kComms]->SetRadioSilent(1); }, kComms, -1, 0},
      {"officer while the player flies an interceptor", [](PlayerShip&, CraftRecord* fighter) { g_current_craft = fighter; }, kComms, -1,
       0},
      {"pilot aboard interceptor 3",
       [](PlayerShip& ship, CraftRecord*) {
         unseat_all(ship);
         seat(ship, 5, kPostCopilot, 2);
       },
       kFirstPilotPerson + 5, 11, kCommsSlotChannel},
      {"pilot in no interceptor", [](PlayerShip& ship, CraftRecord*) { unseat_all(ship); }, kFirstPilotPerson + 5, 0, 0},
      {"named crew member", [](PlayerShip&, CraftRecord*) {}, -3, 0, 0},
      {"commander", [](PlayerShip&, CraftRecord*) {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arrangements outlast their case, so the officer and the current craft are put right
    // first. Without this the gagged officer would stay gagged in the cases after it.
    ship_->roster[kComms]->SetPost(kPostOnStation);
    ship_->roster[kComms]->SetRadioSilent(0);
    g_current_craft = ship_craft_;
    flush_posts();
    c.arrange(*ship_, fighter_);
    say(c.person, "HELLO");
    // A refused post leaves no current message to inspect, so the case ends at the empty queues.
    if (c.channel < 0) {
      EXPECT_EQ(queued_anywhere(), 0);
      continue;
    }
    ASSERT_EQ(queue(c.channel).size(), 1u);
    EXPECT_EQ(queued_anywhere(), 1);
    const CommsMessage* m = g_comms_current[c.channel];
    ASSERT_EQ(m, g_comms_queue[c.channel]) << "the head is current at once";
    EXPECT_EQ(m->flags, c.flags);
    EXPECT_EQ(m->person, c.person);
    // A new message starts at 4 and each draw takes one off, so it is fully open at 0 after four
    // draws.
    EXPECT_EQ(m->phase, 4);
    EXPECT_STREQ(m->sender, speaker_name(c.person));
  }
  ship_->roster[kComms]->SetPost(kPostOnStation);
}

TEST_F(Commlink, AnEmptyOfficerSlotPostsNothing) {
  // The officer is kept aside and put back before the check, so the roster is whole again whatever
  // the result.
  CrewMember* officer = std::exchange(ship_->roster[kComms], nullptr);
  say(kComms, "NOBODY");
  ship_->roster[kComms] = officer;
  EXPECT_EQ(queued_anywhere(), 0);
}

// Everything the career logs of the home's save folder hold, the texts joined by lines.
std::string career_logs() {
  std::string log;
  // The path is relative, so the caller must still be inside its scratch directory with a "save"
  // folder in it.
  for (const auto& f : std::filesystem::directory_iterator("save")) {
    std::ifstream in(f.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    log += s.str();
  }
  // NUL bytes survive the copy into the string. As newlines they let a pattern containing a line
  // break match, and the log prints whole when a check fails.
  std::replace(log.begin(), log.end(), '\0', '\n');
  return log;
}

TEST_F(Commlink, AnOfficerKeptOffTheWindowIsWrittenToTheCareerLog) {
  ScratchWorkDir dir("vork_commlink");
  std::filesystem::create_directory("save");
  char home[] = ".";
  // g_home_dir points at a local array from here on. It has to be put back before the test
  // returns, and is put back before the checks, since a failed ASSERT leaves the function early.
  char* old_home = std::exchange(g_home_dir, home);
  // Flying the fighter is what keeps the officer off the window; his post and his radio are left
  // in order.
  g_current_craft = fighter_;
  say(kComms, "SIGNAL FROM THE STATION");
  g_home_dir = old_home;
  EXPECT_EQ(queued_anywhere(), 0);
  const std::string log = career_logs();
  EXPECT_NE(log.find("SIGNAL FROM THE STATION"), std::string::npos);
  EXPECT_NE(log.find(speaker_name(kComms)), std::string::npos);
}

// A message that has run its time is filed under its speaker when someone said it: an officer,
// a named person, a pilot. The general channel's notices (a proximity warning, said again while
// the ship stays near) are nobody's words and are not filed under the commander's name.
TEST_F(Commlink, TheCareerLogFilesWhatSomeoneSaidAndNotTheGeneralNotices) {
  ScratchWorkDir dir("vork_commlink");
  std::filesystem::create_directory("save");
  char home[] = ".";
  char* old_home = std::exchange(g_home_dir, home);
  say(0, "WE ARE CLOSE TO THE JUMP GATE");
  say(kComms, "HAILING FREQUENCIES OPEN");
  say(-3, "NAMED PERSON SPEAKING");
  say(0, "WE ARE CLOSE TO THE JUMP GATE");
  // Filing happens as messages finish, so both channels are drawn until empty. The limit of 2000
  // draws turns a message that never ends into a failure instead of a hang.
  for (int frame = 0; frame < 2000 && queued_anywhere(); ++frame) commlink_draw(0, 639, 0, 8);
  g_home_dir = old_home;
  ASSERT_EQ(queued_anywhere(), 0);
  const std::string log = career_logs();
  // An entry is the speaker's name, a line break, four spaces and the text. Matching them as one
  // string proves that the words stand under the right name.
  EXPECT_NE(log.find(std::string(speaker_name(kComms)) + "\n    HAILING FREQUENCIES OPEN"), std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string(speaker_name(-3)) + "\n    NAMED PERSON SPEAKING"), std::string::npos) << log;
  EXPECT_EQ(log.find("JUMP GATE"), std::string::npos) << log;
  EXPECT_EQ(log.find(speaker_name(0)), std::string::npos) << log;
}

TEST_F(Commlink, AQuestionGoesAfterTheHeadAndItsSpeakersRun) {
  // The head's speaker says two more; another speaker waits behind them.
  say(-1, "HEAD");
  say(-1, "RUN 1");
  say(-1, "RUN 2");
  say(-2, "OTHER");
  // Duration 0 and type 1 make this a question. It passes OTHER but not the two messages that
  // continue the head's speech.
  say(0, "QUESTION", 0, 1);
  EXPECT_EQ(texts(0), (std::vector<std::string>{"HEAD", "RUN 1", "RUN 2", "QUESTION", "OTHER"}));
  // Another speaker right behind the head: the question goes straight after the head.
  flush_posts();
  say(-1, "HEAD");
  say(-2, "OTHER");
  // The same speaker as the head, but no longer next to it: OTHER breaks the run, so this one does
  // not hold the question back.
  say(-1, "SAME AS HEAD");
  say(0, "QUESTION", 0, 1);
  EXPECT_EQ(texts(0), (std::vector<std::string>{"HEAD", "QUESTION", "OTHER", "SAME AS HEAD"}));
  // Timed messages and untyped ones go last, whatever their type; into an empty channel a
  // question is the head.
  flush_posts();
  say(0, "QUESTION", 0, 1);
  EXPECT_EQ(g_comms_current[0], g_comms_queue[0]);
  // A type alone does not let a message jump the queue; with a duration it is appended like the
  // others.
  say(-1, "TIMED", 500, 1);
  say(-1, "NO TYPE", 0, 0);
  // The head is a question by the same speaker, and TIMED behind it is by another, so the run is
  // one message long and SECOND goes in at place two.
  say(0, "SECOND", 0, 2);
  EXPECT_EQ(texts(0), (std::vector<std::string>{"QUESTION", "SECOND", "TIMED", "NO TYPE"}));
}

TEST_F(Commlink, AMessageKeepsItsOwnPrintableCopies) {
  // A writable array, because it is changed after the post to show that the message does not share
  // the caller's buffer. The tab and the two bytes of the accented letter are dropped, which
  // leaves two spaces in a row.
  char text[] = "TAB\tAND \xC3\xA9 GONE";
  std::string long_name(100, 'V');
  // The second name is cut at its first dot before the extension is added, so X.Y.Z becomes X.WAV.
  const char* voices[2] = {"DHV88HTO", "X.Y.Z"};
  commlink_post(0, text, voices, 500, kColourMessage, 0);
  text[0] = 'X';
  // A missing second voice stays null in the message, while the 100-letter first one is cut to 32
  // characters plus the four of ".WAV".
  const char* long_voices[2] = {long_name.c_str(), nullptr};
  commlink_post(0, "LONG", long_voices, 500, kColourMessage, 0);
  const std::vector<const CommsMessage*> q = queue(0);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_STREQ(q[0]->text, "TABAND  GONE");
  EXPECT_STREQ(q[0]->voice1, "DHV88HTO.WAV");
  EXPECT_STREQ(q[0]->voice2, "X.WAV");
  EXPECT_EQ(std::strlen(q[1]->voice1), 32u + 4u) << "a voice name is bounded";
  EXPECT_EQ(q[1]->voice2, nullptr);
}

// ---- stepping ----

TEST_F(Commlink, AMessageAnnouncesShowsItsTimeAndClosesIntoTheHistory) {
  SoundsHeard sounds;
  const char* voices[2] = {"DHV81AFO", "DHV81BFO"};
  commlink_post(0, "TIMED", voices, 1000, kColourMessage, 0);
  CommsMessage* m = g_comms_current[0];
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->display_ms, 3375) << "(1000 + 125) x (2 + 1)";
  g_frame_ms = 25;  // 3375 is 135 frames of 25 ms: the time lands on 0
  int announcing = 0, showing = 0;
  // Counts the draws from phase 4 down to 0. The cap of 100 ends the loop if the phase gets stuck.
  for (; m->phase != 0 && announcing < 100; ++announcing) commlink_draw(0, 639, 0, 8);
  EXPECT_EQ(announcing, 4);
  EXPECT_EQ(sounds.take(), (std::vector<std::string>{"DHV81AFO.WAV"})) << "the voice once, as it opens";
  bool channel_volume = false;
  // Both 16-bit halves are 0x7FFF, so the two sides are equally loud.
  for (const SoundChannel& ch : g_sound_manager->channels) channel_volume |= ch.volume == 0x7FFF7FFF;
  EXPECT_TRUE(channel_volume) << "the general channel's voice comes from the middle";
  // Each draw takes 25 ms off: 3375 - 135 x 25 = 0, and one more draw finds the time used up and
  // starts the closing.
  for (; m->phase == 0 && showing < 1000; ++showing) commlink_draw(0, 639, 0, 8);
  EXPECT_EQ(showing, 135 + 1) << "135 frames of time, then the step that closes it";
  EXPECT_EQ(m->display_ms, -1) << "landing on 0 is the end, not a question";
  int closing = 0;
  // The loop watches g_comms_current instead of m, because the message leaves the queue when the
  // closing ends and m must not be read after that.
  for (; g_comms_current[0] && closing < 100; ++closing) commlink_draw(0, 639, 0, 8);
  EXPECT_EQ(closing, 6);
  EXPECT_TRUE(sounds.take().empty());
  EXPECT_STREQ(g_message_history[0], "TIMED");
  EXPECT_EQ(g_comms_queue[0], nullptr);
}

TEST_F(Commlink, AQuestionHoldsItsChannelUntilAnsweredAndAnUntypedOneUntilAFlush) {
  say(0, "QUIT?", 0, 1);
  say(0, "AFTER", 500, 0);
  // Five seconds of draws, to show that the waiting question neither runs out nor lets AFTER
  // through.
  for (int i = 0; i < 50; ++i) commlink_draw(0, 639, 0, 8);
  EXPECT_EQ(g_pending_question, 1);
  EXPECT_STREQ(g_comms_current[0]->text, "QUIT?");
  // Answered: the time runs out at once and the next message follows.
  g_pending_question = 0;
  // An answer has two parts: the pending question is cleared, and the time goes from 0, which
  // means no limit, to -1, which means finished.
  --g_comms_current[0]->display_ms;
  // Seven draws, as in the timed test: one that sees the end of the time and six that close.
  for (int i = 0; i < 7; ++i) commlink_draw(0, 639, 0, 8);
  EXPECT_STREQ(g_comms_current[0]->text, "AFTER");
  flush_posts();
  // With neither a time nor a question to answer, nothing ends this message by itself; 200 draws
  // are 20 seconds.
  say(0, "STUCK", 0, 0);
  for (int i = 0; i < 200; ++i) commlink_draw(0, 639, 0, 8);
  ASSERT_NE(g_comms_current[0], nullptr);
  EXPECT_STREQ(g_comms_current[0]->text, "STUCK");
  commlink_flush();
  EXPECT_EQ(g_comms_current[0], nullptr);
  EXPECT_EQ(g_pending_question, 0);
}

TEST_F(Commlink, OfficerChannelsRunOnTheShipScreensAndNothingRunsDuringATransit) {
  say(kComms, "REPORT");
  say(0, "GENERAL");
  // Screen 0 is not the flight screen. The officer's message opens fully in four draws while the
  // general one stays at its first phase.
  g_active_screen = 0;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(commlink_draw(0, 639, 0, 8), 0);
  EXPECT_EQ(g_comms_current[kComms]->phase, 0);
  EXPECT_EQ(g_comms_current[0]->phase, 4) << "the general channel waits for flight";
  g_active_screen = kScreenFlight;
  // The screen is flight again, so the transit phase alone is what holds the general message at 4.
  g_transit_phase = 1;
  commlink_draw(0, 639, 0, 8);
  EXPECT_EQ(g_comms_current[0]->phase, 4);
}

TEST_F(Commlink, TheSixteenthHistoryTextFreesTheOldest) {
  for (int i = 0; i < 16; ++i) {
    const std::string text = "TEXT " + std::to_string(i);
    // The history takes over the text and frees it when it drops out, so each entry needs its own
    // heap copy and must not be touched here afterwards.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    commlink_history_add(copy);
  }
  EXPECT_STREQ(g_message_history[0], "TEXT 1");
  EXPECT_STREQ(g_message_history[kMessageHistory - 1], "TEXT 15");
}

// ---- the frame buffer ----

TEST_F(Commlink, ABlinkingQuestionIsHiddenWhileTheBlinkIsOff) {
  g_view_state = kViewCockpit;  // a view whose window is filled
  // The blink is a flag bit carried in the colour argument beside the colour itself.
  commlink_post(0, "END THIS GAME?", nullptr, 0, kColourMessage | kCommsBlink, 1);
  // Set straight to the open phase, which spares the four announcing draws.
  g_comms_current[0]->phase = 0;
  for (int blink : {1, 0}) {
    SCOPED_TRACE(blink);
    g_blink = blink;
    clear_frame();
    // The return value says whether the window is in use. A blinked-out question still returns 1,
    // though no pixel of its text is drawn.
    EXPECT_EQ(commlink_draw(0, 639, 465, 479), 1) << "it keeps its place";
    EXPECT_EQ(count(kColourMessage, 0, 465, 639, 479) > 0, blink == 1);
  }
}

TEST_F(Commlink, UnpoweredCommsShowAMalfunctionAndHideWhatHasNoTime) {
  // Power and drive are both taken away here, and both come back below to show that the same
  // untimed message reappears without a new post.
  ship_->power[kCommsConsumer] = 0;
  ship_craft_->drive_available = 0;
  g_view_state = kViewCockpit;
  say(0, "TIMED");
  EXPECT_EQ(commlink_draw(0, 639, 465, 479), 1);
  EXPECT_GT(count(4, 0, 465, 639, 479), 0) << "MALFUNCTION in red";
  EXPECT_GT(count(kColourMessage, 0, 465, 639, 479), 0) << "a timed text still shows";
  flush_posts();
  say(0, "UNTIMED", 0, 0);
  g_comms_current[0]->phase = 0;
  clear_frame();
  EXPECT_EQ(commlink_draw(0, 639, 465, 479), 0);
  EXPECT_EQ(count(kColourMessage, 0, 465, 639, 479), 0);
  ship_->power[kCommsConsumer] = 2;
  ship_craft_->drive_available = 1;
  clear_frame();
  EXPECT_EQ(commlink_draw(0, 639, 465, 479), 1);
  EXPECT_EQ(count(4, 0, 465, 639, 479), 0);
  EXPECT_GT(count(kColourMessage, 0, 465, 639, 479), 0);
}

TEST_F(Commlink, TheAbandonShipCountdownTakesTheWindow) {
  say(0, "HIDDEN");
  struct Case {
    int32_t ms;
    int blink;
    int colour;  // -1: nothing but the fill
  };
  // At 7000 ms the text has colour 64 and at 7500 it has 71, so the colour moves within a second.
  // At 3000 it is 79 or absent, depending on g_blink.
  for (const Case& c : {Case{7000, 0, 64}, Case{7500, 0, 64 + 7}, Case{3000, 0, 79}, Case{3000, 1, -1}}) {
    SCOPED_TRACE(c.ms);
    g_self_destruct_ms = c.ms;
    g_blink = c.blink;
    // The background is 9 rather than 0, so the black fill can be told from pixels that were never
    // written.
    std::memset(g_frame_buffer, 9, size_t(kScreenWidth) * kScreenHeight);
    EXPECT_EQ(commlink_draw(0, 639, 465, 479), 1);
    EXPECT_EQ(count(9, 0, 465, 639, 479), 0) << "filled in black";
    if (c.colour >= 0) EXPECT_GT(count(c.colour, 0, 465, 639, 479), 20);
    else EXPECT_EQ(count(0, 0, 465, 639, 479), 640 * 15);
    EXPECT_EQ(pixel(0, 464), 9) << "only the window";
  }
  // A negative countdown draws nothing and returns 0, yet it still holds the window: the posted
  // message does not advance.
  g_self_destruct_ms = -1;
  EXPECT_EQ(commlink_draw(0, 639, 465, 479), 0);
  EXPECT_EQ(g_comms_current[0]->phase, 4) << "no message steps meanwhile";
}

TEST_F(Commlink, TheStatusLineShowsTheVersionThenTheFrameRate) {
  g_view_state = kViewCockpit;
  // At 100 ms a draw this goes 150, 50, 0; the second step would pass zero and is held there.
  g_version_line_ms = 150;
  commlink_draw(0, 639, 465, 479);
  EXPECT_EQ(g_version_line_ms, 50);
  EXPECT_GT(count(kColourMessage, 320, 465, 639, 479), 0);
  EXPECT_EQ(count(kColourMessage, 0, 465, 319, 479), 0) << "at the bottom right";
  commlink_draw(0, 639, 465, 479);
  EXPECT_EQ(g_version_line_ms, 0) << "not below 0";
  // The version line has run out by now, so the pixels found below come from the frame rate.
  g_fps_display = 1;
  clear_frame();
  commlink_draw(0, 639, 465, 479);
  EXPECT_GT(count(kColourMessage, 320, 465, 639, 479), 0);
}

TEST_F(Commlink, AnOfficerAnswersFromHisStationWithPortraitAndText) {
  portrait("CMO.PCX", 10, 11, 40);
  // Makes the window forget the portraits it remembers, so the next draw looks in the cache and
  // finds the one just added.
  commlink_init();
  say(1, "FIRST");  // another station's message sets the window's clip first
  say(kComms, "ON SCREEN");
  EXPECT_EQ(commlink_draw(0, 639, 0, 8), 0) << "shown at the station, not in the window";
  // The box (448, 27)-(494, 81) holds the portrait, stretched; the text ends left of it.
  EXPECT_EQ(count(40, 448, 27, 494, 81), 47 * 55);
  EXPECT_EQ(count(40, 0, 0, 447, 479) + count(40, 495, 0, 639, 479), 0);
  EXPECT_GT(count(kColourMessage, 300, 27, 447, 33), 0);
  EXPECT_EQ(count(kColourMessage, 0, 0, 639, 8), 0);
  // A portrait that does not load leaves the box empty.
  for (Bitmap* b : portraits_) bitmap_free(b);
  portraits_.clear();
  // The window may still remember the freed bitmap, so it has to forget it before the next draw.
  commlink_init();
  flush_posts();
  clear_frame();
  // Marks row 30 across the full 47 columns of the box; if the marks are gone after the draw, the
  // box was filled even without a picture.
  std::memset(g_screen_rows[30] + 448, 9, 47);
  say(kComms, "NO FACE");
  commlink_draw(0, 639, 0, 8);
  EXPECT_EQ(count(9, 448, 27, 494, 81), 0) << "the box is filled";
  EXPECT_EQ(count(40, 0, 0, 639, 479), 0);
}

TEST_F(Commlink, APilotAboardReportsOnHisSlotLine) {
  unseat_all(*ship_);
  // Pilot 1 in interceptor index 2 speaks on channel 9 + 2 = 11.
  seat(*ship_, 1, kPostPilot, 2);
  say(kFirstPilotPerson + 1, "ON THE LINE");
  commlink_draw(0, 639, 0, 8);
  // Slot 11's line ends at x 620 just above row 177.
  EXPECT_GT(count(kColourMessage, 500, 170, 620, 176), 0);
  EXPECT_EQ(count(kColourMessage, 0, 0, 639, 8), 0) << "not in the window";
}

// The slot lines: 620 wide of the bridge's rows 151-190, in the tactical view the lines of
// entries 13-16, ending at x 598 on rows 140-176.
TEST_F(Commlink, ASlotLineHasItsPlaceInEachView) {
  const struct {
    const char* what;
    int view;
    int left, top, right, bottom;  // the box that holds every pixel of the text
  } rows[] = {
      {"bridge", kViewBridge, 500, 169, 620, 176},
      {"tactical view", kViewTacticalMap, 478, 156, 598, 163},
  };
  unseat_all(*ship_);
  seat(*ship_, 1, kPostPilot, 2);  // slot 11: the third line
  for (const auto& r : rows) {
    flush_posts();
    clear_frame();
    g_view_state = r.view;
    say(kFirstPilotPerson + 1, "ON THE LINE");
    commlink_draw(0, 639, 465, 479);
    // Counted in the box and then over the whole screen; equal numbers prove that no text fell
    // outside. The lower limit of 20 rules out a match of two empty counts.
    const int inside = count(kColourMessage, r.left, r.top, r.right, r.bottom);
    EXPECT_GT(inside, 20) << r.what;
    EXPECT_EQ(count(kColourMessage, 0, 0, 639, 479), inside) << r.what << ": nothing outside the box";
  }
}

// Away from the launched capital ship one channel shows at a time: the general one, else the
// rotating pointer's from 1 to 12 and round again, stepping on past channels with nothing to
// show, at most eight a draw.
TEST_F(Commlink, TheRotatingPointerRunsThroughTheSlotChannelsBeforeWrapping) {
  g_craft[kCraftCapitalShip].status = 0;  // aboard, not launched
  // Puts the rotating pointer back at its start, so the eight empty tries of the next draw are
  // channels 1 to 8.
  commlink_init();
  EXPECT_EQ(commlink_draw(0, 639, 465, 479), 0) << "channels 1-8 tried: the pointer moves to 9";
  unseat_all(*ship_);
  // Interceptor index 3 gives channel 9 + 3 = 12, the last one before the pointer wraps.
  seat(*ship_, 0, kPostPilot, 3);
  say(kFirstPilotPerson, "TWELVE");  // slot 12
  say(7, "SEVEN");
  ASSERT_EQ(texts(12), std::vector<std::string>{"TWELVE"});
  ASSERT_EQ(texts(7), std::vector<std::string>{"SEVEN"});
  EXPECT_EQ(commlink_draw(0, 639, 465, 479), 1) << "9-11 empty, 12 holds the pointer";
  EXPECT_EQ(g_comms_current[12]->phase, 3);
  int draws = 1;
  // Runs until the message on 12 is over, checking before each further draw that 7 has not moved.
  // In the last draw 12 is the first try and 1 to 7 are the other seven.
  while (g_comms_current[12] && draws < 200) {
    ASSERT_NE(g_comms_current[7], nullptr);
    EXPECT_EQ(g_comms_current[7]->phase, 4) << "not reached while 12 shows";
    commlink_draw(0, 639, 465, 479);
    ++draws;
  }
  ASSERT_EQ(g_comms_current[12], nullptr);
  // The draw that ended 12 went on to 1 and reached 7 with its eighth try.
  ASSERT_NE(g_comms_current[7], nullptr);
  EXPECT_EQ(g_comms_current[7]->phase, 3);
  g_craft[kCraftCapitalShip].status = kCraftStatusInFlight;
}

TEST_F(Commlink, TheFacePanelStretchesThePortraitWithBars) {
  portrait("FACE.PCX", 20, 40, 40);
  EXPECT_EQ(commlink_face_draw(0, 99, 0, 79, 1), 0) << "nothing pending";
  // No name means no request, so nothing becomes pending.
  commlink_face_set(nullptr, 10, 10);
  EXPECT_EQ(g_face_panel.pending, 0);
  commlink_face_set("FACE.PCX", 30, 50);
  EXPECT_EQ(commlink_face_draw(0, 99, 0, 79, 1), 1);
  // A request is good for one draw, so the face must be set again before the next.
  EXPECT_EQ(g_face_panel.pending, 0);
  // Half width 79 x 20 / 40 / 2 = 19: columns 30..68, the sides 30 wide, bars inside them.
  EXPECT_EQ(count(40, 30, 0, 68, 79), 39 * 80);
  EXPECT_EQ(count(40, 0, 0, 29, 79) + count(40, 69, 0, 99, 79), 0);
  // Left bar (100 - 30) x 71 / 100 = 49 rows, right 50 x 71 / 100 = 35, every second row lit.
  EXPECT_EQ(pixel(10, 78), 7);
  EXPECT_EQ(pixel(10, 77), 0);
  EXPECT_EQ(pixel(10, 78 - 48), 7);
  EXPECT_EQ(pixel(10, 78 - 50), 0);
  EXPECT_EQ(pixel(80, 78 - 34), 7);
  EXPECT_EQ(pixel(80, 78 - 36), 0);
  EXPECT_GT(count(kColourMessage, 0, 1, 29, 8), 0) << "FF";
  EXPECT_GT(count(kColourMessage, 69, 1, 99, 8), 0) << "LF";
  // Without bars, or without values, only the face.
  clear_frame();
  // Values of -1 leave the bars out while the face is still drawn.
  commlink_face_set("FACE.PCX", -1, -1);
  EXPECT_EQ(commlink_face_draw(0, 99, 0, 79, 1), 1);
  EXPECT_EQ(count(7, 0, 0, 99, 79), 0);
}

TEST_F(Commlink, AFaceFreedFromTheTextureCacheIsLoadedAgain) {
  Bitmap* first = portrait("FACE.PCX", 20, 40, 40);
  commlink_face_set("FACE.PCX", -1, -1);
  EXPECT_EQ(g_face_panel.portrait, first);
  bitmap_free(first);
  portraits_.clear();
  // Same name but another bitmap, so a remembered pointer to the freed one would show up in the
  // comparison.
  Bitmap* second = portrait("FACE.PCX", 20, 40, 41);
  commlink_face_set("FACE.PCX", -1, -1);
  EXPECT_EQ(g_face_panel.portrait, second);
  // Freed while pending: the panel draws nothing rather than the freed picture.
  bitmap_free(second);
  portraits_.clear();
  std::memset(g_frame_buffer, 9, size_t(kScreenWidth) * kScreenHeight);
  // The request was made while the bitmap was alive, so the draw itself has to notice that it is
  // gone. All 100 x 80 pixels keep their 9.
  EXPECT_EQ(commlink_face_draw(0, 99, 0, 79, 1), 0);
  EXPECT_EQ(count(9, 0, 0, 99, 79), 100 * 80);
}

TEST_F(Commlink, APortraitThatDoesNotLoadLeavesThePanelAlone) {
  commlink_face_set("NOWHERE.PCX", 10, 10);
  std::memset(g_frame_buffer, 9, size_t(kScreenWidth) * kScreenHeight);
  EXPECT_EQ(commlink_face_draw(0, 99, 0, 79, 1), 0);
  EXPECT_EQ(count(9, 0, 0, 99, 79), 100 * 80);
}

// ---- pilots' radio calls ----

TEST_F(Commlink, APilotsRadioCallNeedsAFlyingCraftAndAPilotWhoCanSpeak) {
  // Serves as the first case and as the starting point of every case, with pilot 2 and copilot 6
  // in interceptor index 2.
  const auto aboard_both = [](PlayerShip& ship, CraftRecord*) {
    unseat_all(ship);
    seat(ship, 2, kPostPilot, 2);
    seat(ship, 6, kPostCopilot, 2);
  };
  struct Case {
    const char* what;
    void (*arrange)(PlayerShip& ship, CraftRecord* fighter);
    const char* call;
    bool said;
  };
  // A call is a message number, a comma and a count of variants: "46,2" asks for message 46 in one
  // of two versions. A zero on either side, or anything after the count, means that nothing is
  // said.
  const Case cases[] = {
      {"both aboard", aboard_both, "46,2", true},
      {"not launched", [](PlayerShip&, CraftRecord* fighter) { fighter->status = kCraftStatusAboard; }, "46,2", false},
      {"pilot dead, copilot speaks", [](PlayerShip& ship, CraftRecord*) { ship.roster[kFirstPilot + 2]->SetLife(0); }, "46,2", true},
      {"both dead",
       [](PlayerShip& ship, CraftRecord*) {
         ship.roster[kFirstPilot + 2]->SetLife(0);
         ship.roster[kFirstPilot + 6]->SetLife(0);
       },
       "46,2", false},
      {"both gagged",
       [](PlayerShip& ship, CraftRecord*) {
         ship.roster[kFirstPilot + 2]->SetRadioSilent(1);
         ship.roster[kFirstPilot + 6]->SetRadioSilent(1);
       },
       "46,2", false},
      {"nobody aboard", [](PlayerShip& ship, CraftRecord*) { unseat_all(ship); }, "46,2", false},
      {"no variants", [](PlayerShip&, CraftRecord*) {}, "0,2", false},
      {"number zero", [](PlayerShip&, CraftRecord*) {}, "46,0", false},
      {"not a call", [](PlayerShip&, CraftRecord*) {}, "Got one!", false},
      {"trailing text", [](PlayerShip&, CraftRecord*) {}, "46,2x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flush_posts();
    aboard_both(*ship_, fighter_);
    // The cases change life and radio silence, which reseating does not undo, so both are reset
    // before the case makes its own change.
    for (int i : {2, 6}) {
      ship_->roster[kFirstPilot + i]->SetLife(100);
      ship_->roster[kFirstPilot + i]->SetRadioSilent(0);
    }
    fighter_->status = kCraftStatusInFlight;
    c.arrange(*ship_, fighter_);
    // Slots count from 1 here, so slot 3 is the fighter at kInterceptorFirst + 2 and its crew
    // seated with index 2.
    pilot_radio_message(3, c.call);
    EXPECT_EQ(queued_anywhere(), c.said ? 1 : 0);
  }
  // 0 and 5 lie just outside the valid slots. The crew is still aboard and the craft in flight, so
  // only the slot number can stop these calls.
  for (int slot : {0, 5}) pilot_radio_message(slot, "46,2");
  EXPECT_EQ(queued_anywhere(), 0) << "only interceptors 1-4 call";
}

TEST_F(Commlink, ARadioCallPicksItsSpeakerLetterAndVoiceFromTheGenerator) {
  unseat_all(*ship_);
  seat(*ship_, 2, kPostPilot, 2);
  seat(*ship_, 6, kPostCopilot, 2);
  // The test draws the same two numbers in advance and then seeds again with 9. The call must
  // therefore use the generator in this order, speaker first and letter second, with no draw
  // before or between them.
  crt_srand(9);
  const int speaker_draw = crt_rand() % 2;
  // Modulo 3 because "46,3" offers three variants, which gives A, B or C.
  const int letter_draw = crt_rand() % 3;
  crt_srand(9);
  pilot_radio_message(3, "46,3");
  const std::vector<const CommsMessage*> q = queue(11);
  ASSERT_EQ(q.size(), 1u);
  // A draw of 0 picks the pilot and 1 the copilot when both can speak.
  const int pilot = speaker_draw == 0 ? 2 : 6;
  const char letter = static_cast<char>('A' + letter_draw);
  EXPECT_EQ(q[0]->person, kFirstPilotPerson + pilot);
  EXPECT_EQ(std::string(q[0]->text), std::string("PILOT_MSG46") + letter);
  EXPECT_EQ(std::string(q[0]->voice1), std::string("DHV46") + letter + pilot_voice_code(pilot) + ".WAV");
  EXPECT_EQ(q[0]->display_ms, (500 + 125) * 3);
  // More than 26 variants are 26: the letter stays within A..Z.
  for (unsigned seed = 0; seed < 40; ++seed) {
    flush_posts();
    crt_srand(seed);
    // 500 variants are held to 26. Forty seeds make it likely that a wider range would show a
    // character past Z.
    pilot_radio_message(3, "46,500");
    ASSERT_EQ(queue(11).size(), 1u);
    // "PILOT_MSG46" is 11 characters long, so the variant letter is at index 11.
    const char l = queue(11)[0]->text[11];
    EXPECT_TRUE(l >= 'A' && l <= 'Z') << l;
  }
}

}  // namespace
