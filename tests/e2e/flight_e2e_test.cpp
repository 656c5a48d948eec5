// Flight in runs of the real program: the bridge, its keys and buttons, the cockpits, and the
// starter mission as it plays.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i32/pcx.h"
#include "i32/state_marks.h"
#include "screens/tactical.h"
#include "ship/crew.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"
#include "tests/e2e/program_run.h"
#include "tools/cockpit_art.h"
#include "tools/library_writer.h"

namespace fs = std::filesystem;

namespace {

// Alt+F1 launches interceptor 1, whose launch the tactical officer reports, and Alt+F1 again
// takes the player into it.
const std::string kIntoInterceptorOne =
    with_alt("F1") + wait_for("msg:8:INTERCEPTOR 1 HAS LAUNCHED:") + after_frames(5, with_alt("F1"));

// From a small craft just boarded in EARTH's region, the README's road down onto EARTH: J and
// `.` target EARTH, Shift+9 jumps toward it, 9 is full throttle, fourfold time (Ctrl+A twice)
// until the navigator says the planet is close, then normal time for the approach; keypad 5,
// pressed as flight takes keys again on the surface, levels the craft from its first frame there
// (frames let pass before it dive the craft for longer on a busy machine, whose frames are
// longer), held for 50 frames, two seconds of game time at least.
std::string down_to_earth(const std::string& craft) {
  const std::string ctrl_a = with_ctrl("A");
  return "30f key J\n5f key .\n" + after_frames(5, with_shift("9")) + "5f key 9\n" + after_frames(5, ctrl_a) +
         after_frames(2, ctrl_a) + wait_for("We are close to the planet", 600000) + ctrl_a +
         wait_for(craft + " entered planet at") + wait_for(kStateFlight) + "0 down Keypad 5\n50f up Keypad 5\n";
}

// "]" four times raises the shields all the way.
const std::string kRaiseTheShields = "0 key ]\n1f key ]\n1f key ]\n1f key ]\n";

// A long run through the raid into the patrol, flown at fourfold time (Ctrl+A twice): the first
// raiders, broken off, flee and are gone (down into EARTH, through a gate, or out of play at the
// raid's end), and the raid's wingmen turn for the Mars gate once headquarters downs their
// leader; the raid ends two game minutes after it began, and every raider still in the region,
// crippled or not, goes out of play with it; headquarters' tug locks on the crippled raider and
// docks at headquarters with it in tow; and with the patrol, which follows the raid, KESTREL's
// shuttle makes planetfall on EARTH. Interceptor 1 flies beside the ship and its shields are up,
// so that the ship lives to see it. The run flies on for two game minutes after the planetfall.
// The longest run, it comes first, so that it starts first.
TEST_F(ProgramRun, TheRaidersLeaveTheTugBringsAWreckInAndTheShuttleGoesDown) {
  const std::string minute = wait_for(kStateGameMinute);
  const RunResult r = run("-D2",
                          kSpacesPastTheLogo + kNewGameToFlight + kRaiseTheShields + after_frames(1, with_alt("F1")) +
                              with_ctrl("A") + after_frames(2, with_ctrl("A")) +
                              wait_for("TER/MIL KESTREL SHUTTLE entered planet at:", 400000) + minute + minute +
                              kAltQ + "0 key Q\n",
                          600);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const bool gone = log.find("\nZER/MIL RAIDER vanished\n") != std::string::npos ||
                    log.find(" has entered MARS\n") != std::string::npos ||
                    log.find("\ndeactivate hiding ZER/MIL RAIDER\n") != std::string::npos;
  EXPECT_TRUE(gone) << log;
  // The wingmen turn for home once their leader is down. Headquarters' fighters may have shot
  // one down before that: its remains keep its script but fly nowhere.
  int homeward = 0;
  for (const std::string wing : {"ZER/MIL RAIDER WING 1", "ZER/MIL RAIDER WING 2"}) {
    const size_t turned = log.find("\nScript action for " + wing + ":hyperjump\n");
    ASSERT_NE(turned, std::string::npos) << wing << "\n" << log;
    if (log.find("\n" + wing + " destroyed") < turned) continue;
    EXPECT_NE(log.find("\n" + wing + " Searching for route from EARTHZ to MARSZ\n", turned), std::string::npos)
        << wing << "\n" << log;
    ++homeward;
  }
  EXPECT_GE(homeward, 1) << "both wingmen were down before their leader\n" << log;
  // At the raid's end (headquarters tests the region of each raider) the raid's own are gone:
  // destroyed, through the gate, or out of play.
  const size_t end = log.find("\nscript (cond: 19,2053) branch");
  ASSERT_NE(end, std::string::npos) << log;
  for (const std::string raider : {"ZER/MIL RAID LEADER", "ZER/MIL RAIDER WING 1", "ZER/MIL RAIDER WING 2",
                                   "ZER/MIL STINGRAY"}) {
    const size_t out = std::min({log.find("\n" + raider + " destroyed"), log.find("\n" + raider + " has entered MARS"),
                                 log.find("\ndeactivate hiding " + raider + "\n")});
    EXPECT_NE(out, std::string::npos) << raider << "\n" << log.substr(end);
  }
  const size_t lock = log.find("\nTER/MIL HQ TUG tractor lock on ZER/MIL CRIPPLED RAIDER\n");
  ASSERT_NE(lock, std::string::npos) << log;
  EXPECT_NE(log.find("\nTER/MIL HQ TUG attempting dock with TER/MIL ASTCOMHQ", lock), std::string::npos) << log;
  EXPECT_NE(log.find("\nTER/MIL KESTREL SHUTTLE entered planet at:"), std::string::npos) << log;
}

// A new game flies the starter world: the restart flushes the last world, finds no save game
// and builds a fresh one (every region of space loads its group), the ship launches from the
// station where the commander's record left it, the 12-second step runs as the ship's time
// passes (once at the first frame, again 12 s later, and once more when the profile is saved
// at the end), Alt+E opens the ship systems on their hub, as in space, Alt+Q goes back to the
// menu and Q quits.
TEST_F(ProgramRun, ANewGameFliesTheStarterWorldUntilAltQ) {
  // The 12-second step after the first frame's comes once flight takes keys after the launch.
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + wait_for("after elapse_time") +
                                     with_alt("E") + wait_for(kStateScreenSystems) + kBackToFlight + kAltQ +
                                     "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line :
       {"Initiailising frontend with 11", "Entering restart() @ 'EARTH'", "Freeing heap",
        "Initialise message queue", "Flushing regions", "Freeing visitor list", "Flushing groups",
        "alliance_init()", "Attempting to load save\\player0.sav", "Invalid save game, resetting craft",
        "Initialise waypoints", "Loading start region", "Loading group NULSPACE.3DC", "Loading group EARTHZ.3DC",
        "Loading group MARSZ.3DC", "Loading group XC1Z.3DC", "Loading group CENTAURIZ.3DC", "Reset planets",
        "Initialise palette", "probe 0 status is 6", "probe 0 itm is 196", "Leaving restart()",
        "Launch from station : 'EARTH'",
        "after elapse_time, gamer->status is 0", "after elapse_time, gamer->status is 0",
        "saving save\\player0.sav", "after elapse_time, gamer->status is 0", "Player profile 0 saved status(0) ",
        "Writing setup.cfg with index 0", "-- Game shutting down --"}) {
    const size_t found = log.find(line.back() == ' ' ? line : line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  // The mission's two raiders wait out of play for most of the first minute, leaving a new
  // commander time to raise the shields: until the run ends neither takes a decision, and
  // headquarters, its region clear only because they have not come in yet, gives no medal.
  EXPECT_EQ(log.find("ZER/MIL RAIDER targetting "), std::string::npos) << log;
  EXPECT_EQ(log.find("Well done, commander."), std::string::npos) << log;
  const std::string save = file_text("save/player0.sav");
  EXPECT_EQ(save.rfind("VORK Save Game, Saved using 2.09.\n\x1a\x02", 0), 0u) << save.substr(0, 40);
  // The terrain engine started with the game (-D2 asks for its log) and found its library on
  // the data path, the INI's cdrom= line.
  const std::string zve = file_text("zve.log");
  at = 0;
  for (const std::string line :
       {"---- ZVE LOGGING SYSTEM INITIALIZED ----", "$CFG$  Primary ZVE Path: .:\\\n",
        "$CFG$  Alternate ZVE Path: ", "$MFS$ library: \"ZVE.RES (", ")\" opened on alternate path: \"",
        ":\\\"\n", "$MFS$  .cfg files will be read from MFS\n"}) {
    const size_t found = zve.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << zve;
    at = found + line.size();
  }
  EXPECT_FALSE(fs::exists(dir_ / "save" / "player0.sav.tmp"));
}

// With the debug log open, Shift+Alt+Ctrl+6 puts the ten devices aboard and Shift+T moves life
// aboard on by a game minute, in which the officers report each device once; Shift+Ctrl+T held
// for 45 frames (ten minutes a frame) passes the 420 minutes to the career log's first day.
TEST_F(ProgramRun, TheDeveloperKeysMoveLifeAboardOn) {
  const std::string devices = with_keys({"Left Shift", "Left Ctrl", "Left Alt"}, "6");
  // T held for a frame or two: a minute or two of life aboard. The phased array's report comes
  // last.
  const std::string minute = "5f down Left Shift\n1f down T\n1f up T\n1f up Left Shift\n" +
                             wait_for("THE PHASED ARRAY IOD IS ABOARD AND ACTIVE");
  const std::string days = "5f down Left Shift\n1f down Left Ctrl\n1f down T\n45f up T\n1f up Left Ctrl\n1f up Left Shift\n";
  // The held skip runs 2250 twelve-second steps, which take minutes on a busy machine.
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + devices + minute + days +
                                     after_frames(5, kAltQ) + "0 key Q\n",
                          420);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  for (const char* device :
       {"HYPERION SUBSPACE DEVICE", "TACYON ANAGRAM SHIELD", "TRANS-MATRIX CLOAKING DEVICE", "R.A.N.D.O.M. WEAPON",
        "KARANIAN MACH IV REACTOR", "ENHANCED NAVIGATION MODULE", "CELESTIAL ORB", "J.A.C."}) {
    const std::string line = std::string("msg:7:WE HAVE THE ") + device + " ABOARD:";
    const size_t found = log.find(line);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(line, found + 1), std::string::npos) << line;
  }
  EXPECT_NE(log.find("msg:7:THE PHASED ARRAY IOD IS ABOARD AND ACTIVE:"), std::string::npos) << log;
  const std::string career = file_text("save/PLAYER0.LOG");
  ASSERT_GE(career.size(), 15u);
  EXPECT_EQ(career[0], '[');
  EXPECT_EQ(career.substr(11, 4), std::string("]\0 \0", 4)) << career;
}

// In flight W arms the capital ship's weapons and Enter fires its four guns; the shots fly
// until their life runs out. At log level 2 the debug log has a line for each, naming the ship
// as a new career's ship without a name of its own.
TEST_F(ProgramRun, WArmsAndEnterFiresTheCapitalShipsGuns) {
  std::string shots;
  for (int i = 0; i < 4; ++i) shots += wait_for("COMMAND SHIP missed target");
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + "0 key W\n5f key Return\n" + shots + kAltQ +
                                     "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\nCOMMAND SHIP gunfire\n"), 4) << log;
  EXPECT_EQ(count("\nCOMMAND SHIP missed target\n"), 4) << log;
  EXPECT_LT(log.find("\nCOMMAND SHIP gunfire\n"), log.find("\nCOMMAND SHIP missed target\n"));
}

// Alt+F1 in the capital ship launches interceptor 1 beside it: at log level 2 the debug log
// shows it entering the ship's region as IC-1, and the tactical officer (roster slot 8) reports
// the launch; the player stays in the capital ship, whose guns W and Enter then fire.
// A press on empty bridge space opens MAIN with its first line under the pointer; its lines
// sit 12 pixels apart, SYSTEMS opens the same way, and its first line injects Alt+S, whose map
// Esc twice leaves (the palette first). MAIN's last line ends the flight, which saves the career.
TEST_F(ProgramRun, MainMenuSystemsKeyAndEndOfFlight) {
  const std::string main_menu = click(320, 60);
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + main_menu + click(290, 82, 10) +
                                     click(270, 80, 10) + wait_for("Tactical display on.") + "10f key Escape\n" +
                                     "5f key Escape\n" + after_frames(10, main_menu) + click(290, 130, 10) +
                                     wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Tactical display on."), std::string::npos) << log;
  const size_t saving = log.find("saving save\\player0.sav");
  EXPECT_NE(saving, std::string::npos) << log;
  EXPECT_NE(log.find("Player profile 0 saved", saving), std::string::npos) << log;
}

// Alt+S from the bridge opens the tactical map after the officer's report, and the map takes
// the keys: held arrows turn it, Home and Page Down zoom it, Esc opens its palette and Esc again
// returns to the bridge, where flight takes the keys again; the game still ends cleanly. The map
// shows in place of the bridge, which comes back as it was. Opened again after an outside view
// (F8) was turned, the map looks as it was left.
TEST_F(ProgramRun, AltSOpensTheTacticalMapAndEscLeavesIt) {
  const std::string map = "0 shot before.pcx\n" + with_alt("S") + wait_for("Tactical display on.") +
                          wait_for(kStateTacticalMap) + "0 shot map.pcx\n" +
                          "10f down Left\n10f up Left\n1f down Home\n6f up Home\n1f down PageDown\n6f up PageDown\n"
                          "1f shot turned.pcx\n10f key Escape\n5f key Escape\n" + wait_for(kStateFlight) +
                          "0 shot after.pcx\n";
  const std::string again = "0 key F8\n5f down Right\n20f up Right\n1f down Insert\n20f up Insert\n5f key F1\n" +
                            after_frames(5, with_alt("S")) + wait_for(kStateTacticalMap) + "2f shot again.pcx\n" +
                            "1f key Escape\n5f key Escape\n" + wait_for(kStateFlight);
  const RunResult r =
      run("-D2", kSpacesPastTheLogo + kNewGameToFlight + map + again + after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Tactical display on."), std::string::npos) << log;
  Shot before, shown, after, turned, reopened;
  for (auto [shot, name] : {std::pair{&before, "before.pcx"}, {&shown, "map.pcx"}, {&after, "after.pcx"},
                            {&turned, "turned.pcx"}, {&reopened, "again.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name << "\n" << r.output;
  auto same = [&](const Shot& a, const Shot& b) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += a.at(x, y) == b.at(x, y);
    return n;
  };
  // Of the whole picture, the map keeps less than half of the bridge (their black sky, some
  // 30 %), the bridge that comes back more than half (its art, some 70 %).
  EXPECT_LT(same(before, shown), 640 * 480 / 2) << "the map shows in place of the bridge";
  EXPECT_GT(same(before, after), 640 * 480 / 2) << "the bridge comes back";
  // The grid the map was left with, not the outside view's tilt: some 94 % alike (the objects
  // move, the message line changes), where the tilt keeps some 58 %.
  EXPECT_GT(same(turned, reopened), 640 * 480 * 4 / 5) << "the map opens again as it was left";
}

// On the map Esc opens the palette, whose TAC button (pressed and released) opens the tactical
// screen; FLIGHT in its corner menu returns to the map with the palette still open, where Esc
// leaves the map and Alt+Q ends the game.
TEST_F(ProgramRun, ThePalettesTacButtonOpensTheTacticalScreenAndFlightReturnsToTheMap) {
  const std::string map = with_alt("S") + wait_for("Tactical display on.") + "10f key Escape\n10f move 67 20\n" +
                          click(67, 20, 5) + wait_for(kStateScreenTactical) + kFlightFromTheStrip +
                          wait_for(kStateTacticalMap) + "0 move 400 300\n10f shot back.pcx\n1f key Escape\n" +
                          wait_for(kStateFlight);
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + map + after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const size_t tac = log.find("Initiailising frontend with 19\n");
  EXPECT_NE(tac, std::string::npos) << log;
  EXPECT_EQ(log.find("Initiailising frontend with 19\n", tac + 1), std::string::npos) << "once";
  // Back on the map: the palette's white frame from (3, 13) to (215, 99).
  Shot back;
  ASSERT_EQ(v_PcxLoad((dir_ / "back.pcx").c_str(), &back.pcx, 1), 1) << r.output;
  int frame = 0;
  for (int y = 14; y < 99; ++y) frame += (back.at(3, y) == 15) + (back.at(215, y) == 15);
  for (int x = 4; x < 215; ++x) frame += (back.at(x, 13) == 15) + (back.at(x, 99) == 15);
  EXPECT_EQ(frame, 2 * 85 + 2 * 211);
}

TEST_F(ProgramRun, AltF1LaunchesInterceptorOne) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + with_alt("F1") +
                                     wait_for("msg:8:INTERCEPTOR 1 HAS LAUNCHED:") + "0 key W\n5f key Return\n" +
                                     wait_for("COMMAND SHIP gunfire") + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nIC-1 has entered EARTH\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\nINTERCEPTOR has entered"), std::string::npos) << "the own craft go by their labels";
  const size_t reported = log.find("\nmsg:8:INTERCEPTOR 1 HAS LAUNCHED:");
  EXPECT_NE(reported, std::string::npos) << log;
  EXPECT_EQ(log.find("\nmsg:8:INTERCEPTOR 1 HAS LAUNCHED:", reported + 1), std::string::npos) << "reported once";
  EXPECT_NE(log.find("\nCOMMAND SHIP gunfire\n"), std::string::npos) << log;
  // The run folder holds each planet's object file; the scripts' terrain action, run by
  // headquarters' greeting, grows it by one record for each object zve.log reports, and it is
  // left closed.
  const std::string zve_log = file_text("zve.log");
  size_t inserted = 0;
  for (size_t at = zve_log.find("\nInserting POF object "); at != std::string::npos;
       at = zve_log.find("\nInserting POF object ", at + 1))
    ++inserted;
  EXPECT_GE(inserted, 1u) << "the greeting's handler stands a freighter on EARTH\n" << zve_log;
  for (const char* planet : {"earthp", "marsp", "proximap"}) {
    const std::string pof = file_text(std::string("pof/") + planet + ".pof");
    ASSERT_GE(pof.size(), 396u) << planet;
    EXPECT_EQ(pof.size(), 396u + (std::string(planet) == "earthp" ? 24 * inserted : 0)) << planet << zve_log;
    EXPECT_EQ(pof.substr(8, 4), std::string("\1\0\0\0", 4)) << planet << ": closed";
  }
}

// The bridge's setting buttons in the real program: the shield button's 50 % line (the third,
// two rows below the first, which opens under the pointer) raises the shields with the
// officer's report; PTA opens on its starting level's line, the sixth, whose pick arms the
// point defence with one report; the commlink strip opens its menu of messages at the top.
// Alt+Q, Y still saves and ends the game.
TEST_F(ProgramRun, ShieldPtaAndCommlinkButtonsOnTheBridge) {
  const std::string clicks = click(30, 151) + click(60, 173, 10) + wait_for("[DHV87") + click(30, 181, 10) +
                             click(60, 180, 10) + wait_for("commlink 8: Point defence active.") + click(320, 3, 10) +
                             "10f shot comms.pcx\n5f key F12\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + clicks + after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_TRUE(log.find("[DHV87FTO.WAV -]") != std::string::npos || log.find("[DHV87HTO.WAV -]") != std::string::npos)
      << "the shields changed\n" << log;
  const std::string report = "commlink 8: Point defence active. [DHV87PTO.WAV -] 500 ms, colour 15, type 4\n";
  const size_t armed = log.find(report);
  EXPECT_NE(armed, std::string::npos) << log;
  EXPECT_EQ(log.find(report, armed + 1), std::string::npos) << "reported once";
  const size_t saving = log.find("saving save\\player0.sav");
  EXPECT_NE(saving, std::string::npos) << log;
  // The commlink menu's bevelled box below the strip: a light top edge over a long stretch.
  Shot comms;
  ASSERT_EQ(v_PcxLoad((dir_ / "comms.pcx").c_str(), &comms.pcx, 1), 1) << r.output;
  int light = 0;
  for (int y = 8; y < 120; ++y)
    for (int x = 200; x < 440; ++x) light += comms.at(x, y) == 48 && comms.at(x, y + 1) == 8;
  EXPECT_GT(light, 40);
}

// On the map (Alt+S) the side bar's PRB 1 (under the readout's three lines) opens the probe
// menu with LAUNCH under the pointer, the menu kept on the screen left of the bar; LAUNCH sends
// the probe of slot 1 out, and the navigator reports it. Alt+S again returns to the bridge.
TEST_F(ProgramRun, OnTheMapPrbOneLaunchesTheFirstProbe) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + with_alt("S") +
                                     wait_for("Tactical display on.") + "10f move 605 317\n" + click(605, 317, 5) +
                                     click(585, 317, 10) + wait_for(" PROBE-LR launched from ") +
                                     after_frames(10, with_alt("S")) + after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find(" PROBE-LR launched from "), std::string::npos) << log;
  EXPECT_NE(log.find("\ncommlink 4: Probe away."), std::string::npos) << log;
}

// The bridge's IC-1 button opens the interceptor's menu with LAUNCH under the pointer, and
// LAUNCH the flight profiles left of it: STRIKE launches interceptor 1 as Alt+F1 does.
TEST_F(ProgramRun, IcOneLaunchAndStrikeLaunchInterceptorOne) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + click(631, 147) + click(615, 147, 10) +
                                     click(600, 147, 10) + wait_for("msg:8:INTERCEPTOR 1 HAS LAUNCHED:") + kAltQ +
                                     "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nIC-1 has entered EARTH\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nmsg:8:INTERCEPTOR 1 HAS LAUNCHED:"), std::string::npos) << log;
}

// The bridge's SC-1 button: LAUNCH sends shuttle 1 out, and a second press puts the player in it
// with SWITCH TO (the menu opens with the line picked last under the pointer); Escape brings the
// player back to the bridge. Then the README's ATV rows: Alt+F5 flies the shuttle again, down
// onto EARTH, where Shift+E lands it; Alt+F9 sets ATV 1 down, which the window tells, and again
// takes the player into it; at full throttle it drives off, and the terrain, centred on it,
// realises the objects of each ground cell it comes into (a line of the log at -D2 with the
// cell's area): three of them once the throttle is open. Undriven, it would only coast to a
// stop with the speed it was set down with, into one new cell at most.
TEST_F(ProgramRun, ShuttleOneLaunchesTakesThePlayerInAndSetsItsAtvDownToDrive) {
  const std::string sc1 = click(630, 199) + click(615, 199, 10);
  const std::string atv = after_frames(10, with_alt("F5")) + down_to_earth("SC-1") + with_shift("E") +
                          wait_for("SC-1 touched down", 300000) + after_frames(5, with_alt("F9")) +
                          wait_for(state_message("ATV-1 set down by SC-1")) + after_frames(5, with_alt("F9")) +
                          wait_for("atvfwdn.pcx") + "20f key 9\n" + wait_for("REALISE objects in area", 60000) +
                          wait_for("REALISE objects in area", 60000) + wait_for("REALISE objects in area", 60000);
  const RunResult r = run("-D2",
                          kSpacesPastTheLogo + kNewGameToFlight + sc1 + wait_for("SC-1 has entered EARTH") +
                              after_frames(10, sc1) + "30f shot shuttle.pcx\n0 key Escape\n30f shot bridge.pcx\n" +
                              atv + kAltQ + "0 key Q\n",
                          600);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nSC-1 has entered EARTH\n"), std::string::npos) << log;
  const size_t atv_out = log.find("\nATV-1 has entered EARTHP\n");
  ASSERT_NE(atv_out, std::string::npos) << log;
  std::set<std::string> areas;
  const std::string realise = "REALISE objects in area ";
  for (size_t at = log.find(realise, log.find("atvfwdn.pcx", atv_out)); at != std::string::npos;
       at = log.find(realise, at + 1))
    areas.insert(log.substr(at + realise.size(), log.find('\n', at) - at - realise.size()));
  EXPECT_GE(areas.size(), 3u) << log.substr(atv_out);
  // The bridge's name plate (its letters in colour 88) shows after Escape, not in the shuttle.
  auto lettering = [&](const char* name) {
    Shot shot;
    if (v_PcxLoad((dir_ / name).c_str(), &shot.pcx, 1) != 1) return -1;
    return shot_pixels(shot, 88, 285, 30, 355, 52);
  };
  EXPECT_EQ(lettering("shuttle.pcx"), 0) << r.output;
  EXPECT_GT(lettering("bridge.pcx"), 100) << r.output;
}

// The bridge's HSD button opens the destination chooser at the pointer, each menu opening with
// its first line under the pointer: ALPHA is the second quadrant, SOL the only system there and
// MARS the second locale. The pick jumps the ship.
TEST_F(ProgramRun, TheHsdButtonChoosesAJumpToMars) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + click(20, 256) + "10f shot quadrants.pcx\n" +
                                     click(60, 266, 5) + click(100, 264, 10) + click(140, 274, 10) +
                                     wait_for("has entered MARS") + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("has entered MARS"), std::string::npos) << log;
  Shot quadrants;
  ASSERT_EQ(v_PcxLoad((dir_ / "quadrants.pcx").c_str(), &quadrants.pcx, 1), 1) << r.output;
  // The chooser's bevelled box right of the pointer: its light top edge and dark bottom edge.
  int light = 0, dark = 0;
  for (int x = 30; x < 80; ++x) {
    for (int y = 200; y < 300; ++y) light += quadrants.at(x, y) == 48 && quadrants.at(x, y + 1) == 8;
    for (int y = 200; y < 300; ++y) dark += quadrants.at(x, y) == 24 && quadrants.at(x, y - 1) == 8;
  }
  EXPECT_GT(light, 40);
  EXPECT_GT(dark, 40);
}

// The new career's mission plays: headquarters greets the commander with its voice; the first
// scenario step starts within the first game minute of flight, announced with the new orders'
// voice, and its entry, headed by headquarters and followed by the step's two texts, is written
// to the commander's career log; and the freighter KESTREL comes in beside headquarters and
// docks with it, which the step waits for. A new commander finds "]" a hundred frames (a second
// at least) into flight and raises the shields all the way; the raiders come in 55 s into the
// game, once the shields have charged. Headquarters sees them and launches its fighters, and interceptor 1,
// launched with Alt+F1 searching and without a target as they come, calls its contact by radio.
// They break off at the game minute 90 s into the game: the ship lives, its hull (the bridge's
// HUL bar) above half.
TEST_F(ProgramRun, TheNewCareersMissionPlaysAndTheShipOutlivesTheRaidersFirstPass) {
  const RunResult r =
      run("-D2", kSpacesPastTheLogo + kNewGameToFlight + after_frames(100, kRaiseTheShields) +
                     wait_for("ZER/MIL RAIDER targetting ", 200000) + with_alt("F1") +
                     wait_for("msg:8:INTERCEPTOR 1 HAS LAUNCHED:") + wait_for("Script action for ZER/MIL RAIDER:flee", 200000) +
                     "10f shot hull.pcx\n" + kAltQ + "0 key Q\n",
          400);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nbroadcast -20,Welcome to the fleet, commander. Report to headquarters.,MV000001\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\ncommlink 0: New orders from headquarters. [DHV24.WAV -] 1000 ms, colour 15, type 4\n"),
            std::string::npos)
      << log;
  const std::string career = file_text("save/PLAYER0.LOG");
  using namespace std::string_literals;
  const std::string entry = " - ASTCOM HQ\0"s + "    Convoy: the freighter KESTREL comes in to headquarters under escort.\0"s +
                            "    Keep raiders off her until she has docked.\0 \0"s;
  EXPECT_NE(career.find(entry), std::string::npos) << career;
  EXPECT_NE(log.find("\nTER/MIL KESTREL attempting dock with TER/MIL ASTCOMHQ"), std::string::npos) << log;
  EXPECT_NE(log.find("\nTER/MIL ASTCOMHQ fighter 0 launched\n"), std::string::npos) << log;
  // Interceptor 1's calls: its contact among them (a torpedo at it may be called first).
  bool contact = false;
  for (size_t radio = log.find("\nradio IC-1: "); radio != std::string::npos && !contact;
       radio = log.find("\nradio IC-1: ", radio + 1)) {
    const std::string call = log.substr(radio + 13, log.find('\n', radio + 1) - radio - 13);
    contact = call == "One bandit, engaging." || call == "Contact, single hostile." ||
              call == "Multiple bandits, engaging." || call == "Several hostiles on scope.";
  }
  EXPECT_TRUE(contact) << log;
  EXPECT_EQ(log.find("COMMAND SHIP destroyed"), std::string::npos) << log;
  // The bridge after their pass: the HUL bar's 20 segments of 5 % stand at x 52, 54 ... 90 over
  // y 207-214, lit from the left in the bar's colours (64 unlit); the eleventh lit is a hull of
  // 55 % or more.
  Shot hull;
  ASSERT_EQ(v_PcxLoad((dir_ / "hull.pcx").c_str(), &hull.pcx, 1), 1) << r.output;
  constexpr int kUnlit = 64;
  EXPECT_NE(hull.at(52, 210), kUnlit) << "no bridge, or no hull";
  EXPECT_NE(hull.at(52 + 2 * 10, 210), kUnlit) << "the hull stands at half or below";
}

// Alt+D docks at headquarters, early in a new game and again once its raid is over, the
// shields up all the while: J gives the navigation display the focus, which it keeps, and "."
// steps the HUD target through its contacts from the first, the planet EARTH, after a launch:
// the Mars gate, the navigation point ASTCOMHQ, the flux field and the debris field, then the
// station ASTCOMHQ, with Alt+D at each (the debug log lets the distance pass, and would let
// hostiles pass, noting it). The navigation point is no ship and is passed over (the debug log
// notes it), the station docks; the docking is announced and the front end opens on the
// departure, whose walk launches from the hangar bay. The raid runs from the second game minute
// to the fourth: after five game minutes from the launch, flown at fourfold time (Ctrl+A twice,
// a third time back to normal), every raider left in the region is gone and nothing hostile
// holds the docking back.
TEST_F(ProgramRun, AltDDocksAtHeadquartersEarlyAndAfterTheRaid) {
  std::string six;
  for (int i = 0; i < 6; ++i) six += "10f key .\n" + after_frames(10, with_alt("D"));
  const std::string docked = wait_for("Docking clamps engaged.") + kWalkToLaunch;
  const std::string fourfold = with_ctrl("A") + after_frames(2, with_ctrl("A"));
  std::string five_minutes;
  for (int i = 0; i < 5; ++i) five_minutes += wait_for(kStateGameMinute);
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kRaiseTheShields + "1f key J\n" + six +
                                     docked + fourfold + five_minutes + with_ctrl("A") + six + docked + kAltQ +
                                     "0 key Q\n",
                          400);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n == 0 ? "early" : "after the raid");
    const size_t point = log.find("\nDock command at ASTCOMHQ: no ship, passed over\n", at);
    ASSERT_NE(point, std::string::npos) << log;
    const size_t station = log.find("\nDock command at TER/MIL ASTCOMHQ\n", point);
    ASSERT_NE(station, std::string::npos) << log;
    const size_t clamps = log.find("\ncommlink -1: Docking clamps engaged.", station);
    ASSERT_NE(clamps, std::string::npos) << log;
    // No refusal between: the navigation point and the rest were passed over without a word,
    // and no hostile was near the station.
    const std::string between = log.substr(point, clamps - point);
    EXPECT_EQ(between.find("We cannot dock"), std::string::npos) << between;
    EXPECT_EQ(between.find("Docking denied"), std::string::npos) << between;
    EXPECT_GT(log.find("\nDock command at ", station + 1), clamps) << "docked with the station";
    EXPECT_NE(log.find("\nInitiailising frontend with 1\n", clamps), std::string::npos) << log;
    at = clamps + 1;
  }
}

// The message window on the bridge: C has the comms officer answer from his station, his
// portrait in the box (448, 27)-(494, 81) and his words left of it; later Alt+Q asks its
// question on the top rows (0-8), blinking.
TEST_F(ProgramRun, TheCommsOfficerAnswersAtHisStationAndTheQuitQuestionBlinksOnTop) {
  // The question waits behind the mission's messages still on show; once it waits for its
  // answer, shots two frames apart over more than a blink (four ticks of 100 ms of game time,
  // a frame 10 ms of it at least).
  constexpr int kAskShots = 20;
  std::string ask_shots;
  for (int i = 1; i <= kAskShots; ++i) ask_shots += "2f shot ask-" + std::to_string(i) + ".pcx\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + "0 key C\n" +
                                     wait_for(state_message("Who shall I hail")) + "2f shot comms.pcx\n" +
                                     "30f shot before.pcx\n" + with_alt("Q") + wait_for(kStateQuestion) + ask_shots +
                                     "0 key Y\n" + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot comms, before;
  ASSERT_EQ(v_PcxLoad((dir_ / "comms.pcx").c_str(), &comms.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  // The portrait: skin, hair and uniform of the game palette's ramps (1-159), black around.
  int face = 0, black = 0;
  for (int y = 27; y <= 81; ++y)
    for (int x = 448; x <= 494; ++x) {
      const int v = comms.at(x, y);
      face += v >= 16 && v <= 159;
      black += v == 0;
    }
  const int words = shot_pixels(comms, 15, 300, 27, 448, 34);
  EXPECT_GT(face, 47 * 55 / 3);
  EXPECT_GT(black, 100);
  EXPECT_GT(words, 20);
  // The top rows, left of the clock: white words of the question in some of the shots while
  // it blinks, where they were not before it (a mission message may stand there then).
  auto new_white = [&](const Shot& s) {
    int n = 0;
    for (int y = 0; y <= 8; ++y)
      for (int x = 0; x < 500; ++x) n += s.at(x, y) == 15 && before.at(x, y) != 15;
    return n;
  };
  int shown = 0;
  for (int i = 1; i <= kAskShots; ++i) {
    const std::string name = "ask-" + std::to_string(i) + ".pcx";
    Shot ask;
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &ask.pcx, 1), 1) << name;
    shown += new_white(ask) > 20;
  }
  EXPECT_GE(shown, 1);
}

// A new game starts far from every planet: in twenty seconds of flight nothing announces one
// and no approach begins, while Alt+F1 twice launches IC-1 and takes the player into it and
// Esc brings him back to the bridge. The switch -I (with the log open) keeps the player's craft
// from taking damage, whatever comes at it.
TEST_F(ProgramRun, NoPlanetIsNearWhereANewGameStarts) {
  // Twenty seconds and more: two 12-second steps.
  const RunResult r = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + with_alt("F1") +
                                        wait_for("msg:8:INTERCEPTOR 1 HAS LAUNCHED:") + with_alt("F1") +
                                        "30f key Escape\n" + wait_for("after elapse_time") +
                                        wait_for("after elapse_time") + kAltQ + "0 key Q\n");
  const std::string log = file_text("vorklog.log");
  EXPECT_EQ(r.exit_code, 0) << r.output << log;
  EXPECT_NE(log.find("\nIC-1 has entered EARTH\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Approaching the planet"), std::string::npos) << log;
  EXPECT_EQ(log.find("close to the planet"), std::string::npos) << log;
  EXPECT_EQ(log.find("EARTHP"), std::string::npos) << log;
  EXPECT_EQ(log.find("COMMAND SHIP destroyed"), std::string::npos) << log;
}

// With the debug log open, Shift+Alt+G brings one to three craft of a random class (STINGRAY to
// MINER) of the player's race in formation near the player, and the debug log names the class
// and the wing's size. Shift+Alt+H then adds a cloaked hostile, which takes a target within
// seconds: the player's ship or one of the wings. (What the wings take depends on what is
// there for their class to engage: in a new game's first minute, before the raiders come in,
// there may be nothing.)
TEST_F(ProgramRun, ShiftAltGBringsWingsNearThePlayer) {
  // Seconds of game time after the hostile: a 12-second step.
  const std::string wing = with_keys({"Left Shift", "Left Alt"}, "G");
  const std::string cloaked = with_keys({"Left Shift", "Left Alt"}, "H");
  const std::string step = wait_for("after elapse_time");
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + wing + wait_for(" spawned, a wing of ") +
                                     wing + wait_for(" spawned, a wing of ") + wing + wait_for(" spawned, a wing of ") +
                                     cloaked + step + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const std::vector<std::string> classes = {"STINGRAY", "NIGHTWING", "HELLRAISER", "ZERATHA", "ROAMER", "LACE", "MINER"};
  int wings = 0;
  size_t last = 0;
  for (size_t at = log.find(" spawned, a wing of "); at != std::string::npos; at = log.find(" spawned, a wing of ", at + 1)) {
    const size_t begin = log.rfind('\n', at) + 1;
    const std::string name = log.substr(begin, at - begin);
    const std::string size = log.substr(at + 20, log.find('\n', at) - at - 20);
    SCOPED_TRACE(name + " " + size);
    ++wings;
    last = at;
    ASSERT_EQ(name.rfind("TER/MIL ", 0), 0u);
    const std::string type = name.substr(8);
    EXPECT_NE(std::find(classes.begin(), classes.end(), type), classes.end());
    EXPECT_TRUE(size == "1" || size == "2" || size == "3");
  }
  EXPECT_EQ(wings, 3) << log;
  EXPECT_NE(log.find("\nZER/MIL HELLRAISER targetting ", last), std::string::npos) << log;
}

// With the debug log open, Ctrl+F4 spawns the cargo field around the capital ship, its pods in
// random directions and first in the region's list. "," takes a contact as the target and F
// flies to it; whether a salvo strikes a pod within seconds is left to the in-process flights
// (the pursuit bringing a pod ahead, the guns striking a pod ahead). Here Shift+W arms the guns
// (W toggles, and the tactical officer arms them himself once hostiles come in), each Enter
// fires a salvo, and Alt+Ctrl+F4 takes every pod of the field away again.
TEST_F(ProgramRun, GunfireAtATargetedPodOfTheCargoFieldAndTheFieldsRemoval) {
  // The guns' energy comes back with the game's time, which runs with the clock: the salvos go
  // 1.7 s apart. The field goes once six shots have flown.
  std::string script = kSpacesPastTheLogo + kNewGameToFlight + with_ctrl("F4") + wait_for("Loading group CARGO.3DC");
  script += "5f key ,\n5f key F\n" + after_frames(30, with_shift("W"));
  for (int salvo = 0; salvo < 6; ++salvo) script += "1700 key Return\n";
  for (int shot = 0; shot < 6; ++shot) script += wait_for("COMMAND SHIP gunfire");
  script += with_keys({"Left Ctrl", "Left Alt"}, "F4") + wait_for("TER/MIL CARGO vanished");
  script += after_frames(10, kAltQ) + "0 key Q\n";
  const RunResult r = run("-D2", script);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
      ++n;
    return n;
  };
  EXPECT_GE(count("COMMAND SHIP gunfire"), 6) << log;
  // Every pod (the player's race and caste) goes, struck or not: a destroyed one as its wreck.
  EXPECT_EQ(count("TER/MIL CARGO vanished"), 14 - count("TER/MIL CARGO destroyed")) << log;
  EXPECT_GE(count("TER/MIL CARGO vanished"), 13) << log;
}

// On the bridge, Ctrl+E and M (the manual answer, once the question shows after the mission's
// messages) start the self-destruct count: its boxes (in
// the count colours 64-83) and digits stand about the boresight until Ctrl+E cancels it. ","
// takes a target, whose mark then shows on the heading tape's mark row. The run is over long
// before the raiders come in, 55 s into the game, whose torpedoes' jolt and damage would change
// the view. A target beyond the tape's ends has its mark pinned at the end and blinking (dark
// 150 ms of every 750 of the game's time), so five shots from the frame the target is taken,
// 2, 3, 5, 7 and 11 frames apart: no frame time puts them all in the dark.
TEST_F(ProgramRun, SelfDestructCountdownAndTheTargetsHeadingMark) {
  const std::string ctrl_e = with_ctrl("E");
  constexpr int kTargetShots = 5;
  std::string shots;
  int n = 0;
  for (int gap : {2, 3, 5, 7, 11}) shots += std::to_string(gap) + "f shot target-" + std::to_string(++n) + ".pcx\n";
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + ctrl_e + wait_for(kStateQuestion) +
                                     "0 key M\n20f shot count.pcx\n" + after_frames(2, ctrl_e) +
                                     "20f shot after.pcx\n5f shot before.pcx\n" + wait_for(kMarkScopeNoTarget) +
                                     "1f key ,\n" + wait_for(kMarkTargetTaken) + shots + after_frames(10, kAltQ) +
                                     "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, targets[kTargetShots], count, after;
  for (auto [shot, name] : {std::pair{&before, "before.pcx"}, std::pair{&count, "count.pcx"}, std::pair{&after, "after.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name;
  for (int i = 0; i < kTargetShots; ++i)
    ASSERT_EQ(v_PcxLoad((dir_ / ("target-" + std::to_string(i + 1) + ".pcx")).c_str(), &targets[i].pcx, 1), 1) << i;
  auto countdown_pixels = [](const Shot& s) {
    int n = 0;
    for (int y = 118; y <= 319; ++y)
      for (int x = 200; x <= 440; ++x) n += s.at(x, y) >= 64 && s.at(x, y) <= 83;
    return n;
  };
  EXPECT_GT(countdown_pixels(count), countdown_pixels(after) + 400);
  int changed = 0;
  for (const Shot& target : targets)
    for (int x = 220; x <= 420; ++x) changed += before.at(x, 134) != target.at(x, 134);
  EXPECT_GT(changed, 0);
}

// Whether a shot shows, within 2 pixels of where the game said it drew it, the square from
// (x0, y0) to (x1, y1) in one of the colours a designator or pointer takes, where the shot
// before has none. The HUD's texts are drawn over a pointer at the view's edge, so each edge
// (corners aside) need only be mostly in the colour, the four together three quarters of it;
// the game's frame and the shot's may be one apart. A designator's sides run whole: the lead
// brackets, often drawn about the same point in the same size, leave the middle of each side
// open, and three of the four middles must be in the colour; its inside is open too, where the
// first digit of the range drawn beside it in the same colour is not: with the box's near side
// it would make a square a few pixels off. Where the contact keeps its place the lead brackets
// lie on the designator's sides, drawn over them in their colour, and only the middles show the
// designator's: a designator's side pixel in the brackets' colour counts with the square. The
// bridge's system column is drawn over the view's left edge after the designators: a pixel lit
// alike in both shots (a label, a value) is a panel's and counts with the square (and not
// inside it), but at least half of the square's pixels must be in its colour.
bool square_shown(const Shot& shot, const Shot& before, int x0, int y0, int x1, int y1, bool whole_sides) {
  constexpr int kColours[] = {2, 4, 7, 8, 9, 10, 11, 14, 15, 101};
  constexpr int kLeadBrackets = 2;
  auto square = [whole_sides, &before](const Shot& s, bool covers, int x0, int y0, int x1, int y1, int colour) {
    if (x0 < 0 || y0 < 0 || x1 > 639 || y1 > 479 || x1 - x0 < 2 || y1 - y0 < 2) return false;
    auto panel = [&](int x, int y) { return covers && before.at(x, y) != 0 && s.at(x, y) == before.at(x, y); };
    int coloured = 0;
    auto in = [&](int x, int y) {
      const bool c = s.at(x, y) == colour || (covers && whole_sides && s.at(x, y) == kLeadBrackets);
      coloured += c;
      return c || panel(x, y);
    };
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int x = x0 + 1; x < x1; ++x) top += in(x, y0), bottom += in(x, y1);
    for (int y = y0 + 1; y < y1; ++y) left += in(x0, y), right += in(x1, y);
    const int w = x1 - x0 - 1, h = y1 - y0 - 1;
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const int sides = coloured;
    auto middle = [&](int x, int y) { return s.at(x, y) == colour || panel(x, y); };
    const int middles = middle(mx, y0) + middle(mx, y1) + middle(x0, my) + middle(x1, my);
    int inside = 0;
    for (int y = y0 + 2; y <= y1 - 2; ++y)
      for (int x = x0 + 2; x <= x1 - 2; ++x)
        inside += s.at(x, y) == colour && !(covers && before.at(x, y) == colour);
    return std::min(top, bottom) * 10 >= 6 * w && std::min(left, right) * 10 >= 6 * h &&
           (top + bottom + left + right) * 4 >= 3 * (2 * w + 2 * h) && sides * 2 >= 2 * w + 2 * h &&
           (!whole_sides || (middles >= 3 && inside * 8 <= (w - 2) * (h - 2)));
  };
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      for (int c : kColours)
        if (square(shot, true, x0 + dx, y0 + dy, x1 + dx, y1 + dy, c) &&
            !square(before, false, x0 + dx, y0 + dy, x1 + dx, y1 + dy, c))
          return true;
  return false;
}

// The bridge's scope shows the grid and the two hostile fighters that come in beyond the start
// point; after "," the target's name tops the scope, M takes the nearest hostile, and after "/"
// the contact nearest the nose is named. Turned by hand, the ship sweeps the view past it: the
// contact gets its designator in the view, then the edge pointer as it leaves.
TEST_F(ProgramRun, TheScopeShowsTheContactsAndTheTargetGetsADesignator) {
  // The raiders come in 55 s into the game: the run waits for them at fourfold time (Ctrl+A
  // twice), and a third Ctrl+A brings normal time back once the first has taken its target. The
  // shields are up by then, so that the raiders' hits jolt no screen. What the scope shows moves
  // on with the game: a torpedo leaves right over its raider and is drawn over it in the missile
  // colour, so the scope is shot every 10 frames for a while, and one of the shots shows both
  // raiders with one in the hostile colour. "," takes the last contact, whose name tops the
  // scope, and X lets it go again; each is shot in the frame the scope shows it. M takes the
  // nearest hostile, often a torpedo that chases the ship: its name on the scope. One straight
  // behind gets neither designator nor pointer, so "/" then takes the contact nearest the nose.
  // Shift+H three times takes every contact's labels out of the view: another contact's, drawn
  // beside or over the target, would cover the sides of its designator where the two meet.
  // A gives the ship to the player, and Left held turns it until the game draws the contact's
  // designator; the ship let go, some frames on (the view then stands still between a frame and
  // the shot's) the designator is shot where the game says it drew it; Left held again turns the
  // contact out of the view, and its edge pointer is shot where the game says it drew that. So
  // each is checked in every run, whichever the contact first had.
  constexpr int kScopeShots = 6;
  std::string keys = kSpacesPastTheLogo + kNewGameToFlight + kRaiseTheShields + with_ctrl("A") +
                     after_frames(2, with_ctrl("A")) + wait_for("ZER/MIL RAIDER targetting ", 200000) + with_ctrl("A");
  for (int i = 1; i <= kScopeShots; ++i) keys += "10f shot scope-" + std::to_string(i) + ".pcx\n";
  keys += wait_for(kMarkScopeNoTarget) + "1f key ,\n" + wait_for(kMarkScopeTarget) + "0 shot named.pcx\n1f key X\n" +
          wait_for(kMarkScopeNoTarget) + "0 shot untargeted.pcx\n1f key M\n" + wait_for(kMarkTargetTaken) +
          wait_for(kMarkScopeTarget) + "0 shot hostile.pcx\n1f key /\n" + wait_for(kMarkTargetTaken) +
          wait_for(kMarkScopeTarget) + "0 shot shown.pcx\n" + with_shift("H") + with_shift("H") + with_shift("H") +
          "2f key A\n2f down Left\n" +
          wait_for(kMarkDesignatorShown) + "0 up Left\n" + wait_for(kMarkDesignatorShown) + "30f move 320 240\n" +
          wait_for(kMarkDesignatorShown) + "0 shot designated.pcx\n0 down Left\n" + wait_for(kMarkPointerShown) +
          "0 shot pointed.pcx\n0 up Left\n";
  const RunResult r = run("-D1", keys + after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot scopes[kScopeShots], named, untargeted, hostile, shown, designated, pointed;
  for (int i = 0; i < kScopeShots; ++i)
    ASSERT_EQ(v_PcxLoad((dir_ / ("scope-" + std::to_string(i + 1) + ".pcx")).c_str(), &scopes[i].pcx, 1), 1);
  for (auto [shot, name] : {std::pair{&named, "named.pcx"}, {&untargeted, "untargeted.pcx"}, {&hostile, "hostile.pcx"},
                            {&shown, "shown.pcx"}, {&designated, "designated.pcx"}, {&pointed, "pointed.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name;
  auto count = [](const Shot& s, std::initializer_list<int> colours, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (int c : colours) n += s.at(x, y) == c;
    return n;
  };
  // In the starter world's combat state the grid is drawn in 1.
  constexpr int kHostile = 4, kMissile = 15, kGrid = 1, kName = 111;
  int both = 0;
  for (const Shot& scope : scopes) {
    EXPECT_GT(count(scope, {kGrid}, 220, 326, 419, 477), 300) << "the grid";
    EXPECT_EQ(count(scope, {kName}, 270, 328, 370, 335), 0) << "no target yet";
    // Nothing else on the scope is drawn in either colour: a dot is 13 pixels.
    both += count(scope, {kHostile, kMissile}, 224, 328, 415, 475) >= 2 * 13 &&
            count(scope, {kHostile}, 224, 328, 415, 475) > 0;
  }
  EXPECT_GE(both, 1) << "two hostile dots, a raider in the hostile colour";
  EXPECT_GT(count(named, {kName}, 270, 328, 370, 335), 0) << "the target's name";
  EXPECT_EQ(count(untargeted, {kName}, 270, 328, 370, 335), 0) << "no target after X";
  EXPECT_GT(count(hostile, {kName}, 270, 328, 370, 335), 0) << "the hostile's name";
  EXPECT_GT(count(shown, {kName}, 270, 328, 370, 335), 0) << "the name of the contact nearest the nose";
  // The game says where it drew the designator and where the pointer, in the target's contact
  // colour (or the pointer in the lead brackets' after them); neither is there before.
  for (auto [mark, shot] : {std::pair{kMarkDesignatorShown, &designated}, {kMarkPointerShown, &pointed}}) {
    const std::string taken = std::string("VORK_SCRIPTED_TAKEN: ") + mark;
    const size_t at = r.output.rfind(taken);
    ASSERT_NE(at, std::string::npos) << mark << "\n" << r.output;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at + taken.size(), "%d %d %d %d", &x0, &y0, &x1, &y1), 4) << r.output;
    EXPECT_TRUE(square_shown(*shot, untargeted, x0, y0, x1, y1, mark == kMarkDesignatorShown))
        << mark << "at " << x0 << " " << y0 << " " << x1 << " " << y1;
  }
}

// The bridge's lower right screen is the left display: L gives it the focus on its status page,
// the lamp grid (boxed labels in the colours of their systems' condition); "," takes a target
// and V turns the display to it: the scan bar, or once scanned the target's picture.
TEST_F(ProgramRun, TheLeftDisplayShowsTheLampsAndTheTarget) {
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight +
                                     "0 key L\n10f shot lamps.pcx\n1f key ,\n5f key V\n20f shot target.pcx\n" +
                                     after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot lamps, target;
  ASSERT_EQ(v_PcxLoad((dir_ / "lamps.pcx").c_str(), &lamps.pcx, 1), 1);
  ASSERT_EQ(v_PcxLoad((dir_ / "target.pcx").c_str(), &target.pcx, 1), 1);
  auto count = [](const Shot& s, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = 326; y <= 477; ++y)
      for (int x = 442; x <= 637; ++x)
        for (int c : colours) n += s.at(x, y) == c;
    return n;
  };
  // A lamp is 34 x 18 pixels with its box and letters: 24 of them.
  const std::initializer_list<int> kLampColours = {1, 64, 79, 95};
  EXPECT_GT(count(lamps, kLampColours), 24 * 150) << "the lamp grid";
  const int bar = count(target, {105}) + count(target, {111});
  const int picture = count(lamps, kLampColours) - count(target, kLampColours);
  EXPECT_TRUE(bar > 20 || picture > 1000) << "the scan bar or the picture: " << bar << " " << picture;
}

// A picture of the data set's library as the game reads it.
bool load_library_picture(const fs::path& library, const char* name, Shot* shot) {
  const std::vector<LibraryRecord> records = read_library(library.string());
  const auto it = std::find_if(records.begin(), records.end(), [&](auto& r) { return same_name(r, name); });
  return it != records.end() && v_PcxLoadFromMemory(it->data.data(), it->data.size(), &shot->pcx) == 1;
}

// The pixels of the shot that differ from the art where the art is not a window (colour 0),
// from row first_row down to last_row.
int differ_outside_windows(const Shot& shot, const Shot& art, int first_row, int last_row = 479) {
  int n = 0;
  for (int y = first_row; y <= last_row; ++y)
    for (int x = 0; x < 640; ++x) n += art.at(x, y) != 0 && shot.at(x, y) != art.at(x, y);
  return n;
}

// The README's recipe "Land on EARTH and fly over its terrain", key by key from a new game with
// the debug log's fourfold time: interceptor 1 launched and flown, EARTH targeted, the jump toward
// it, full throttle, fourfold time until the navigator says the planet is close, then normal time
// and the approach down to EARTHP (flight takes keys again after its outside view). Keypad 5,
// held from then, levels the interceptor to within a step's turn of the horizon (0.4 degrees),
// and it flies on over land, clear of the ground, for three of the game's 12-second steps (24 s
// at least after the key), where a nose left lower meets the ground within some twenty. Shift+E
// lands it (LAND, then TAXI once it stands) and takes it off; the planet's map opens, and three
// Esc lead to the bridge. The flight mode is the HUD's word left of the ladder (right-aligned at
// x 240 on row 157): its pixels in the HUD's green tell FTOL, LAND and TAXI apart.
TEST_F(ProgramRun, TheReadmesPlanetfallComesDownOverLandAndLandsAndTakesOff) {
  const std::string step = wait_for("after elapse_time");
  const std::string recipe =
      kIntoInterceptorOne + down_to_earth("IC-1") + step + step + step + "0 shot flying.pcx\n" +
      after_frames(1, with_shift("E")) + wait_for("IC-1 ordered to land") + "2f shot landing.pcx\n" +
      // The landing takes some 30 s of game time.
      wait_for("IC-1 touched down", 300000) + "2f shot standing.pcx\n" + after_frames(1, with_shift("E")) +
      "100f shot climbing.pcx\n1f key A\n" + after_frames(5, with_alt("S")) + wait_for(kStateTacticalMap) +
      "10f key Escape\n10f key Escape\n" + wait_for(kStateFlight) + "10f key Escape\n20f shot bridge.pcx\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + recipe + after_frames(10, kAltQ) + "0 key Q\n",
                          600);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nIC-1 leaving hyperspace\n"), std::string::npos) << "the jump toward EARTH\n" << log;
  EXPECT_NE(log.find("\nIC-1 on planet at:"), std::string::npos) << log;
  // (A line of the log may follow another's unfinished text.)
  const size_t ordered = log.find("IC-1 ordered to land, ");
  ASSERT_NE(ordered, std::string::npos) << log;
  int over = 0, nose = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + ordered, "IC-1 ordered to land, %d over the ground, its nose at %d", &over, &nose), 2)
      << log.substr(ordered, 80);
  EXPECT_LT(std::abs(nose), 120) << "the nose within 0.4 degrees of the horizon, of 16384";
  EXPECT_GT(over, 0);
  EXPECT_GT(log.find("IC-1 touched down\n"), ordered) << "clear of the ground until Shift+E\n" << log;
  EXPECT_EQ(log.find("hit on IC-1 by Ground collision"), std::string::npos) << "no hard touch-down";
  EXPECT_EQ(log.find("\nIC-1 destroyed"), std::string::npos) << log;
  Shot flying, landing, standing, climbing, bridge, bridge_art;
  for (auto [shot, name] : {std::pair{&flying, "flying.pcx"}, {&landing, "landing.pcx"}, {&standing, "standing.pcx"},
                            {&climbing, "climbing.pcx"}, {&bridge, "bridge.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name << "\n" << r.output;
  // Over land: below the horizon the cockpit's window shows the ground's ramps (160-223) and its
  // rock, in the grey ramp (16-63), not the sea's blue (224-239). Where the craft flies is the
  // draw of its entry point: rock lay under a third of some runs' windows.
  constexpr int kHudGreen = 10;
  Shot cockpit_art;
  ASSERT_TRUE(load_library_picture(data_ / "DH3LIB3.RES", "intfwdn.pcx", &cockpit_art));
  int ground = 0, sea = 0;
  for (int y = 120; y <= 230; ++y)
    for (int x = 250; x <= 390; ++x) {
      if (cockpit_art.at(x, y) != 0) continue;
      const int c = flying.at(x, y);
      ground += (c >= 160 && c <= 223) || (c >= 16 && c <= 63);
      sea += c >= 224 && c <= 239;
    }
  EXPECT_GT(ground, 5000) << "land below, sea " << sea;
  EXPECT_LT(sea, ground / 10);
  auto word = [&](const Shot& s) {
    std::string w;
    for (int y = 149; y <= 158; ++y)
      for (int x = 218; x <= 241; ++x) w += s.at(x, y) == kHudGreen ? '#' : '.';
    return w;
  };
  const std::string ftol = word(flying), land = word(landing), taxi = word(standing);
  EXPECT_NE(ftol.find('#'), std::string::npos) << "a flight mode drawn";
  EXPECT_NE(land, ftol) << "LAND";
  EXPECT_NE(taxi, land) << "TAXI after LAND";
  EXPECT_NE(taxi, ftol);
  EXPECT_EQ(word(climbing), ftol) << "FTOL again after the take-off";
  ASSERT_TRUE(load_library_picture(data_ / "DH3LIB3.RES", "DHBRIDGE.PCX", &bridge_art));
  EXPECT_EQ(differ_outside_windows(bridge, bridge_art, 90, 325), 0) << "the bridge after the third Esc";
}

// The cockpit art of the views: the bridge's picture frames the viewscreen, the left view's
// caption sits on the top rows, and in the interceptor its cockpit covers all but its windows.
TEST_F(ProgramRun, EachViewShowsItsCockpitArt) {
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight +
                                     "2f shot bridge.pcx\n1f key F2\n10f shot left.pcx\n1f key F1\n" +
                                     after_frames(10, kIntoInterceptorOne) + "30f shot interceptor.pcx\n1f key Escape\n" +
                                     after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot bridge, left, interceptor, bridge_art, interceptor_art;
  ASSERT_EQ(v_PcxLoad((dir_ / "bridge.pcx").c_str(), &bridge.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "left.pcx").c_str(), &left.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "interceptor.pcx").c_str(), &interceptor.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_library_picture(data_ / "DH3LIB3.RES", "DHBRIDGE.PCX", &bridge_art));
  ASSERT_TRUE(load_library_picture(data_ / "DH3LIB3.RES", "intfwdn.pcx", &interceptor_art));
  // Above row 90 the officers answer over the art; from row 326 down its three screens show
  // the displays.
  EXPECT_EQ(differ_outside_windows(bridge, bridge_art, 90, 325), 0);
  EXPECT_GT(shot_pixels(left, 15, 0, 0, 320, 8), 30);
  EXPECT_EQ(differ_outside_windows(interceptor, interceptor_art, 0), 0);
  // The art changed under the bridge's picture: the shot is not the bridge's.
  EXPECT_GT(differ_outside_windows(interceptor, bridge_art, 90), 10000);
}

// An interceptor launched and boarded (Alt+F1 twice) shows its forward cockpit: its picture
// everywhere but its windows, the lamps each in one lamp colour, the gauges' segments in the
// gauge colours, and the scope and both displays drawn. F1 gives the full view: no picture,
// the scope and the left display in the lower corners.
TEST_F(ProgramRun, AnInterceptorsForwardCockpitShowsItsPanelAndItsFullView) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kIntoInterceptorOne +
                                     "60f shot forward.pcx\n1f key F1\n30f shot full.pcx\n1f key F1\n" +
                                     after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot forward, full, art;
  ASSERT_EQ(v_PcxLoad((dir_ / "forward.pcx").c_str(), &forward.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "full.pcx").c_str(), &full.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_library_picture(data_ / kCockpitArtLibrary, "intfwdn.pcx", &art));
  EXPECT_EQ(differ_outside_windows(forward, art, 0), 0) << "the picture outside its windows";
  int art_pixels = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) art_pixels += art.at(x, y) != 0;
  EXPECT_GT(differ_outside_windows(full, art, 0), art_pixels * 3 / 4) << "the full view hides the picture";
  auto all_in = [](const Shot& s, const LayoutRect& b, std::initializer_list<int> colours) {
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        if (std::find(colours.begin(), colours.end(), s.at(x, y)) == colours.end()) return false;
    return true;
  };
  auto drawn = [](const Shot& s, const LayoutRect& b) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) n += s.at(x, y) != 0;
    return n;
  };
  for (const LayoutLamp& lamp : kInterceptorLamps) {
    const int colour = forward.at(lamp.box.x0, lamp.box.y0);
    EXPECT_TRUE(all_in(forward, lamp.box, {colour})) << lamp.box.x0 << "," << lamp.box.y0;
    EXPECT_TRUE(colour == 71 || colour == 79 || colour == 10 || colour == 95 || colour == 4) << colour;
  }
  for (const SegmentGauge& g : kInterceptorGauges)
    for (const LayoutPoint& o : g.origins)
      EXPECT_TRUE(all_in(forward, {o.x, o.y, o.x + g.width, o.y + g.height}, {10, 95, 64})) << o.x << "," << o.y;
  for (const LayoutRect& screen : {kInterceptorRadar, kInterceptorLeftDisplay, kInterceptorThreatScope})
    EXPECT_GT(drawn(forward, screen), 100) << screen.x0 << "," << screen.y0;
  for (const LayoutRect& corner : {kInterceptorFullRadar, kInterceptorFullLeftDisplay})
    EXPECT_GT(drawn(full, corner), 100) << corner.x0 << "," << corner.y0;
}

}  // namespace

// The bridge past the launch: "DH" in white at the right edge over the carried craft in their
// status colours, the system column's labels left of x 30 from row 118, the status column's
// lines ending at x 430, the radar scope and the two displays in the screens below the
// viewscreen, and the picture round it. Ctrl+H moves the panel byte from 3 to 4, which hides
// the lists and the centre instruments but not the screens; Alt+P opens the personnel scan (no
// picture, the crew's titles at rows 1 and 58), and a click closes it.
TEST_F(ProgramRun, TheBridgeCyclesItsPanelsAndOpensThePersonnelScan) {
  // The first shot 1.5 s of the game's clock (which runs with the wall clock) after flight takes
  // keys, when the craft have settled on their lines.
  // Ctrl+H hides the panels from the frame it takes the key: "hidden" is that frame, the view
  // moved on by a frame or two since the first shot.
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + "1500 shot bridge.pcx\n" +
                                     after_frames(1, with_ctrl("H")) + "0 shot hidden.pcx\n10f shot panels.pcx\n" +
                                     after_frames(1, with_alt("P")) + "10f shot scan.pcx\n" + click(320, 240, 1) +
                                     "10f shot closed.pcx\n" + after_frames(10, kAltQ) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot bridge, hidden, panels, scan, closed;
  for (auto [shot, name] : {std::pair{&bridge, "bridge.pcx"}, std::pair{&hidden, "hidden.pcx"},
                            std::pair{&panels, "panels.pcx"}, std::pair{&scan, "scan.pcx"},
                            std::pair{&closed, "closed.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name << r.output;
  auto pixels = [](const Shot& s, const LayoutRect& b, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        for (int c : colours) n += s.at(x, y) == c;
    return n;
  };
  const LayoutRect dh = {612, 131, 639, 137}, labels = {0, 118, 28, 320};
  const std::initializer_list<int> lamps = {10, 71, 79, 96};
  EXPECT_GT(pixels(bridge, dh, {15}), 10) << "DH";
  EXPECT_GT(pixels(bridge, labels, lamps), 200) << "the system column";
  // The view shows through between the letters: a star or a far ship there is a few pixels of
  // the texts' colours, a text is a score of them.
  constexpr int kShowingThrough = 6;
  EXPECT_LT(pixels(panels, dh, {15}), kShowingThrough) << "the craft list hidden";
  EXPECT_LT(pixels(panels, labels, lamps), pixels(bridge, labels, lamps) / 4) << "the system column hidden";
  constexpr int kArtFill = 22;
  EXPECT_GT(pixels(bridge, {0, 0, 639, 117}, {kArtFill}), 3000) << "the picture";
  EXPECT_EQ(pixels(scan, {0, 0, 639, 479}, {kArtFill}), 0) << "no picture behind the scan";
  EXPECT_GT(pixels(scan, {1, 1, 80, 5}, {15}), 10) << "the commander's title";
  EXPECT_GT(pixels(scan, {1, 58, 80, 62}, {15}), 10) << "the first pilot";
  EXPECT_GT(pixels(closed, {0, 0, 639, 117}, {kArtFill}), 3000) << "the bridge back after the click";

  // The carried craft, a line each from the third below the list's top: a new career's
  // interceptors ready with their pilots and shuttle 1 with the engineer commissioning seats in
  // it (10), the other shuttles and the vehicles without crew (96), and no line in another
  // colour. The view goes on behind the list, and what it shows there may be of those colours
  // (a yellow asteroid's light side is a blob of 95): a pixel whose colour is still about its
  // place a frame or two on, with the list hidden, is the view's.
  auto listed = [&](const LayoutRect& b, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        for (int c : colours) {
          bool view = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              view = view || (x + dx <= 639 && hidden.at(x + dx, y + dy) == c);
          n += bridge.at(x, y) == c && !view;
        }
    return n;
  };
  int shown = 0, left_on = 0;
  for (int k = 0; k < 12; ++k) {
    const int y = kBridgeCraftList.y + kBridgeLineStep * (3 + k);
    const LayoutRect line = {612, y, 639, y + 6};
    const bool ready = k <= 4;
    EXPECT_GT(pixels(bridge, line, {ready ? 10 : 96}), 25) << "craft line " << k + 1;
    EXPECT_LT(listed(line, {ready ? 96 : 10, 79, 95, 15}), kShowingThrough) << "craft line " << k + 1;
    shown += pixels(bridge, line, {ready ? 10 : 96});
    left_on += pixels(hidden, line, {ready ? 10 : 96});
  }
  EXPECT_LT(left_on, shown / 4) << "the craft list hidden from the frame Ctrl+H is taken";
  // The status column: the cloak line, the points, the rank and the alert lamps in the HUD's
  // green, each with its right end at x 430 and its bottom on its row, 13 rows apart upwards;
  // hidden with the centre instruments.
  constexpr int kHudGreen = 10;
  const int status_x = kBridgeStatusColumn.x;
  for (int n = 0; n < 4; ++n) {
    const int bottom = kBridgeStatusColumn.y - kBridgeLineStep * n;
    const LayoutRect text = {status_x - 50, bottom - 7, status_x - 1, bottom - 1};
    EXPECT_GT(pixels(bridge, text, {kHudGreen}), 15) << "status line " << n;
    EXPECT_GT(pixels(bridge, {status_x - 8, bottom - 7, status_x - 1, bottom - 1}, {kHudGreen}), 0)
        << "status line " << n << " reaches x 430";
    EXPECT_EQ(pixels(bridge, {status_x, bottom - 7, status_x + 2, bottom}, {kHudGreen}), 0)
        << "status line " << n << " ends at x 430";
    EXPECT_EQ(pixels(bridge, {status_x - 50, bottom, status_x - 1, bottom}, {kHudGreen}), 0)
        << "status line " << n << " ends above its row";
    EXPECT_EQ(pixels(panels, text, {kHudGreen}), 0) << "status line " << n << " hidden";
  }
  // The radar scope in the middle screen: its rings and axes in blue, the axes crossing at the
  // screen's centre; nothing of it beside the screen. The two displays either side show their
  // pages over their black; Ctrl+H leaves all three.
  constexpr int kScreenBlack = 16, kScopeBlue = 1;
  const int top = kBridgeScreenTop[0], bottom = kBridgeScreenBottom;
  const LayoutRect scope = {kBridgeRadarColumns.x0, top, kBridgeRadarColumns.x1, bottom};
  const LayoutRect right_display = {kBridgeRightDisplayColumns.x0, top, kBridgeRightDisplayColumns.x1, bottom};
  const LayoutRect left_display = {kBridgeLeftDisplayColumns.x0, top, kBridgeLeftDisplayColumns.x1, bottom};
  const int cx = (scope.x0 + scope.x1) / 2, cy = (scope.y0 + scope.y1) / 2;
  auto drawn = [&](const Shot& s, const LayoutRect& b) {
    return (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1) - pixels(s, b, {kScreenBlack, 0});
  };
  for (auto [shot, name] : {std::pair{&bridge, "bridge"}, std::pair{&panels, "panels"}}) {
    EXPECT_GT(pixels(*shot, scope, {kScopeBlue}), 500) << name << ": the scope's rings";
    EXPECT_GT(pixels(*shot, {cx, top + 4, cx, bottom - 7}, {kScopeBlue}), 100) << name << ": its upright axis";
    EXPECT_GT(pixels(*shot, {scope.x0 + 4, cy, scope.x1 - 4, cy}, {kScopeBlue}), 100) << name << ": its level axis";
    EXPECT_EQ(pixels(*shot, {right_display.x1 + 1, top, scope.x0 - 1, bottom}, {kScopeBlue}), 0) << name;
    EXPECT_EQ(pixels(*shot, {scope.x1 + 1, top, left_display.x0 - 1, bottom}, {kScopeBlue}), 0) << name;
    EXPECT_GT(drawn(*shot, right_display), 50) << name << ": the right display";
    EXPECT_GT(drawn(*shot, left_display), 3000) << name << ": the left display's page";
    EXPECT_GT(pixels(*shot, right_display, {kScreenBlack}), 20000) << name << ": the right display's black";
    EXPECT_GT(pixels(*shot, left_display, {kScreenBlack}), 15000) << name << ": the left display's black";
  }
}

// The arena as the README leads a newcomer there: X shows the launch, then the COMMLINK screen
// with the arena's orders; FLIGHT in the corner menu leads to the interceptor, Alt+C to the
// COMMLINK screen and FLIGHT back; Alt+Q, Y ends it at the main menu. Its log lines go to no
// commander's career log (this folder's current slot is 0). With the debug log open the arena
// starts in flight, and its tactical map, Esc and Esc, bring the interceptor's cockpit back.
TEST_F(ProgramRun, TheArenaAsTheReadmeLeadsThere) {
  const std::string to_flight = kFlightFromTheStrip + wait_for(kStateFlight);
  const RunResult plain = run("", kSpacesPastTheLogo + "0 key X\n" + wait_for(kStateScreenCommlink) + to_flight +
                                      with_alt("C") + wait_for(kStateScreenCommlink) + to_flight + kAltQ + "0 key Q\n");
  EXPECT_EQ(plain.exit_code, 0) << plain.output;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "save" / "PLAYER0.LOG")) << "the arena writes no career log";
  const std::string map = "30f shot cockpit.pcx\n" + with_alt("S") + wait_for(kStateTacticalMap) +
                          "10f key Escape\n5f key Escape\n" + wait_for(kStateFlight) + "10f shot back.pcx\n";
  const RunResult logged = run("-D1", kSpacesPastTheLogo + "0 key X\n" + wait_for(kStateFlight) + map + kAltQ + "0 key Q\n");
  EXPECT_EQ(logged.exit_code, 0) << logged.output;
  Shot cockpit, back;
  ASSERT_EQ(v_PcxLoad((dir_ / "cockpit.pcx").c_str(), &cockpit.pcx, 1), 1) << logged.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "back.pcx").c_str(), &back.pcx, 1), 1) << logged.output;
  // The cockpit's art below the view (rows 230 on) stands still; a bare view shows space there.
  int same = 0;
  for (int y = 230; y < 480; ++y)
    for (int x = 0; x < 640; ++x) same += cockpit.at(x, y) == back.at(x, y);
  EXPECT_GT(same, 640 * 250 * 8 / 10) << "the interceptor's cockpit comes back";
}
