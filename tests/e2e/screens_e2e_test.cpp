// The ship screens in runs of the real program: the new commander's way into flight, and the
// screens that flight opens.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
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

// Alt+T in flight opens tactical operations.
const std::string kTactical = with_alt("T") + wait_for(kStateScreenTactical);
// A new commander's first game, ended with its save, for a later run to go on with.
const std::string kNewCommanderAndQuit = kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n";
// C at the menu goes on with the saved game, in flight.
const std::string kContinueToFlight = kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFlight);

// A new commander chooses the scenario: the list shows the starter scenarios, a press on the first
// shows its description over CONTINUE and BACK, and CONTINUE leads to the crew roster and on
// to the departure. In flight Alt+M shows the scenario under way, without the buttons; FLIGHT
// in the corner menu goes back.
TEST_F(ProgramRun, ANewCommanderReadsTheScenarioAndContinuesToTheCrew) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + "0 key N\n" + commission_only(0) +
                                     wait_for(kStateScreenMissions) + "0 shot list.pcx\n" + click(100, 86) +
                                     wait_for(kStateScreenMissions) + "0 shot description.pcx\n" +
                                     click(84, 452) + wait_for(kStateScreenRoster) + "0 shot crew.pcx\n" +
                                     kScreensToFlight + with_alt("M") + wait_for(kStateScreenMissions) +
                                     "0 shot underway.pcx\n" + kBackToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot list, description, crew, underway, buttons;
  ASSERT_EQ(v_PcxLoad((dir_ / "list.pcx").c_str(), &list.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "underway.pcx").c_str(), &underway.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "description.pcx").c_str(), &description.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "crew.pcx").c_str(), &crew.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "mis-on.pcx", &buttons));
  auto pixels = [](const Shot& shot, int colour, int top, int left, int bottom, int right) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += shot.at(x, y) == colour;
    return n;
  };
  // Two entries: the first marked, its number and title in the highlight on the first row; the
  // scenario that follows it in the list's colour on the second; nothing below.
  EXPECT_GT(pixels(list, 254, 80, 20, 95, 600), 100);
  EXPECT_EQ(pixels(list, 254, 96, 20, 400, 600), 0);
  EXPECT_GT(pixels(list, 250, 97, 20, 112, 600), 100);
  EXPECT_EQ(pixels(list, 250, 114, 20, 400, 600), 0);
  // The description: lines of text down the page, and the CONTINUE and BACK buttons.
  EXPECT_GT(pixels(description, 250, 80, 40, 300, 600), 3000);
  int same = 0, differ = 0;
  for (int y = 436; y <= 468; ++y)
    for (int x = 49; x <= 189; ++x) (description.at(x, y) == buttons.at(x, y) ? same : differ)++;
  EXPECT_EQ(differ, 0);
  EXPECT_GT(same, 0);
  // Under way: the same page of text, the button bar without its buttons.
  EXPECT_EQ(pixels(underway, 250, 80, 40, 300, 600), pixels(description, 250, 80, 40, 300, 600));
  int buttons_shown = 0;
  for (int y = 436; y <= 468; ++y)
    for (int x = 49; x <= 189; ++x) buttons_shown += underway.at(x, y) == buttons.at(x, y);
  EXPECT_LT(buttons_shown, same / 2);
  // CONTINUE: the crew roster's record.
  EXPECT_GT(pixels(crew, kRosterTextColour, 57, 17, 462, 622), 1000);
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line : {"Commissioned a commander in slot 0", "Scenario 00 chosen from VORK0000.DES",
                                 "Launch from station : 'EARTH'"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

// A new commander's first screen is the crew roster on its statistics page; hovering over its
// tab unrolls the strip of pages, and a press on OFFICERS shows the officers with their tab as
// the button. Then the screens go on into flight.
TEST_F(ProgramRun, TheCrewRosterShowsTheRecordThenTheOfficers) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + "0 key N\n" + commission_slot(0) + "0 shot statistics.pcx\n" +
                                     "0 move 250 35\n" + wait_for(kStateStrip) + click(250, 57) +
                                     wait_for(kStateRosterPage) + "0 move 400 300\n5f shot officers.pcx\n" +
                                     kScreensToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot statistics, officers, statistics_tab, officers_tab;
  ASSERT_EQ(v_PcxLoad((dir_ / "statistics.pcx").c_str(), &statistics.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "officers.pcx").c_str(), &officers.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "ros01.pcx", &statistics_tab));
  ASSERT_TRUE(load_picture(data_, "ros11.pcx", &officers_tab));
  int differ = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool same = statistics.at(x, y) == officers.at(x, y);
      if (in_roster_frame(x, y)) differ += !same;
      else if (!in_roster_tab(x, y) && !in_logo_corner(x, y)) outside += !same;
    }
  EXPECT_GT(differ, 2000) << "the pages differ in the content area";
  EXPECT_EQ(outside, 0);
  int statistics_lit = 0, officers_lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 150; ++x) {
      statistics_lit += statistics.at(183 + x, 26 + y) == statistics_tab.at(x, y);
      officers_lit += officers.at(183 + x, 26 + y) == officers_tab.at(x, y);
    }
  EXPECT_EQ(statistics_lit, 150 * 20);
  EXPECT_EQ(officers_lit, 150 * 20);
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Launch from station : 'EARTH'"), std::string::npos) << "the screens went on\n" << log;
}

// A new commander's ship, in space when the next run continues the game: Alt+E opens SHIP
// SYSTEMS on the hub (docked at headquarters, where the scenario starts, it would open on
// engineering), POWER its power page. Every unit is in use, so a click on ENGINES' decrease area
// frees one, and a click on HYPERSPACE DEVICE's increase area (5 of 15) raises its slider.
TEST_F(ProgramRun, ThePowerPageRaisesASliderWithFreedPower) {
  const RunResult first = run("-D2 -I", kNewCommanderAndQuit);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const std::string power = wait_for(kStateScreenPower);
  const RunResult r =
      run("-D2 -I", kContinueToFlight + with_alt("E") + wait_for(kStateScreenSystems) + click(160, 450) + power +
                        "0 shot before.pcx\n" + click(500, 78) + power + click(570, 129) + power +
                        "0 shot after.pcx\n" + kBackToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, after, fill;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "slider02.pcx", &fill));
  const int width = fill.pcx.header.xmax - fill.pcx.header.xmin + 1;
  // The fill's columns shown in row 3's slider (at x 505, y 73 + 17 x 3, the fill at (14, 3)).
  auto filled = [&](const Shot& shot) {
    int n = 0;
    for (int c = 0; c < width; ++c) n += shot.at(505 + 14 + c, 73 + 51 + 3 + 4) == fill.at(c, 4);
    return n;
  };
  EXPECT_EQ(filled(before), 4 + 5 * 100 / 15 * (width - 4) / 100);
  EXPECT_EQ(filled(after), 4 + 6 * 100 / 15 * (width - 4) / 100);
}

// Alt+T in flight opens tactical operations; its CREW button lists the officers, and the tab
// strip's MARINES entry the marines. Three presses on the first marine's left arrow step him
// back through the posts open to him. Back to flight from the screen menu and Alt+T again: the
// crew list shows the same posts.
TEST_F(ProgramRun, TacticalOperationsStepsAMarinesPostAndKeepsIt) {
  const std::string crew = wait_for(kStateScreenCrew);
  const std::string marines = kTactical + click(40, 450) + crew + "0 move 250 35\n" + wait_for(kStateStrip) +
                              click(250, 141) + wait_for(kStateRosterPage) + "0 move 630 470\n";
  std::string step;
  for (int i = 0; i < 3; ++i) step += click(540, 118) + crew;
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + marines + "5f shot before.pcx\n" + step +
                                     "0 move 630 470\n5f shot after.pcx\n" + kBackToFlight + marines +
                                     "5f shot again.pcx\n" + kBackToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, after, again;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "again.pcx").c_str(), &again.pcx, 1), 1) << r.output;
  auto differ = [](const Shot& a, const Shot& b, int top, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = 20; x < 620; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
  };
  // The first marine's row is y 111-125; its 16-row arrows reach one row into the next.
  EXPECT_GT(differ(before, after, 111, 125), 50) << "his post changed";
  EXPECT_EQ(differ(before, after, 127, 410), 0) << "the other marines kept theirs";
  EXPECT_EQ(differ(after, again, 111, 125) + differ(after, again, 127, 410), 0) << "the same posts after coming back";
}

// Alt+T, LOADING, DREADHULL and WEAPONS show the launchers; a press on launcher slot 3 (x 130,
// y 151) unloads it. Back to flight and the same way in again: the slot shows <AVAILABLE>, and
// so it does after Alt+Q, Y and C go on from the record the game saved.
TEST_F(ProgramRun, TheLoadingBayUnloadsALauncherSlotAndItStaysEmpty) {
  const std::string bay = wait_for(kStateScreenLoadingBay);
  const std::string launchers =
      kTactical + click(130, 450) + bay + click(180, 35) + bay + click(200, 35) + bay + "0 move 630 470\n5f ";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + launchers + "shot before.pcx\n" +
                                     click(185, 170) + bay + "0 move 630 470\n" + kBackToFlight + launchers +
                                     "shot again.pcx\n" + kBackToFlight + kAltQ + "0 key C\n" +
                                     wait_for(kStateFlight) + launchers + "shot resumed.pcx\n" + kBackToFlight +
                                     kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, again, resumed;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "again.pcx").c_str(), &again.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "resumed.pcx").c_str(), &resumed.pcx, 1), 1) << r.output;
  // <AVAILABLE> in colour 252 on the slot's middle line.
  auto available = [](const Shot& shot) {
    int n = 0;
    for (int y = 168; y <= 180; ++y)
      for (int x = 130; x < 241; ++x) n += shot.at(x, y) == 252;
    return n;
  };
  EXPECT_EQ(available(before), 0) << "slot 3 loaded";
  EXPECT_GT(available(again), 20) << "slot 3 empty after coming back";
  EXPECT_GT(available(resumed), 20) << "slot 3 still empty after the game's save and C";
}

// Alt+T and LAUNCH show interceptor 1 with the starter seats: SCORPION the pilot, NIGHTWING the
// copilot. The arrows beside both lines send them off duty and a press on NIGHTWING's row of
// the roster seats him as the pilot: the PILOT line then shows his name as the CO-PILOT line
// showed it before.
TEST_F(ProgramRun, LaunchControlSeatsAPilotOnInterceptorOne) {
  const std::string launch = wait_for(kStateScreenLaunch);
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kTactical + click(85, 450) + launch +
                                     "0 move 630 470\n5f shot before.pcx\n" + click(252, 113) + launch +
                                     click(252, 127) + launch + click(450, 122) + launch +
                                     "0 move 630 470\n5f shot after.pcx\n" + kBackToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, after;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << r.output;
  // The values' area of a line (x 100-240, 14 rows from y), and the pixels of it that differ.
  auto differ = [](const Shot& a, int ya, const Shot& b, int yb) {
    int n = 0;
    for (int r = 0; r < 14; ++r)
      for (int x = 100; x <= 240; ++x) n += a.at(x, ya + r) != b.at(x, yb + r);
    return n;
  };
  EXPECT_GT(differ(before, 106, before, 120), 20) << "two names before";
  EXPECT_EQ(differ(after, 106, before, 120), 0) << "NIGHTWING on the pilot line";
  EXPECT_GT(differ(after, 120, before, 120), 20) << "the copilot seat emptied";
}

// A career whose record puts a wounded engineer into the medibay (life 40, the medical officer
// on station) goes on with C: Alt+T and MEDICAL list him, a press on his row and HEAL heal him
// by 25 with one MEDICAL SUPPLIES, and the record the game saves at its end keeps both. The
// record has lost its medics, whose own care would add to his life at random; in the one game
// minute (a minute long) that the run flies he may still gain or lose a point by himself.
TEST_F(ProgramRun, TheMedicalBayHealsAWoundedEngineerFromTheRecordAndTheRecordKeepsIt) {
  // -I: the raiders' hits leave the new career's systems, stores and crew as they were.
  const RunResult first = run("-D2 -I", kNewCommanderAndQuit);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  constexpr int16_t kPatient = kFirstSystemEngineer + 3;
  int supplies = 0, row = -1;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    for (int16_t medic = kFirstMedic; medic < kFirstMedic + kTradeGroupSize; ++medic) p.KillPerson(medic);
    p.SetPersonPost(kMedicalOfficer, kPostOnStation);
    p.SetPersonPost(kPatient, kPostPatient);
    p.PlacePerson(kPatient, kCompartmentMedibay);
    p.Person(kPatient)->SetLife(40);
    supplies = p.ItemCount(25);
    MedicalList list;
    medical_list_build(p, &list);
    for (int i = 0; i < list.count; ++i)
      if (list.slots[i] == kPatient) row = i;
    return true;
  }));
  ASSERT_GT(supplies, 0);
  ASSERT_GE(row, 0) << "the record puts him in the medibay";
  ASSERT_LT(row, kMedicalRows);

  const std::string medical = wait_for(kStateScreenMedical);
  // -I: no hit on the ship damages its compartments, whose occupants it would injure.
  const RunResult second =
      run("-D2 -I", kContinueToFlight + kTactical + click(178, 450) + medical + "0 shot listed.pcx\n" +
                        click(100, 105 + 16 * row) + medical + "0 move 630 470\n5f shot selected.pcx\n" +
                        click(550, 160) + medical + "0 move 630 470\n5f shot healed.pcx\n" + kBackToFlight + kAltQ +
                        "0 key Q\n");
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Shot listed, selected, healed;
  ASSERT_EQ(v_PcxLoad((dir_ / "listed.pcx").c_str(), &listed.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "selected.pcx").c_str(), &selected.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "healed.pcx").c_str(), &healed.pcx, 1), 1) << second.output;
  // His row: listed, then selected; the heal changes its life figure and nothing else.
  const int top = 98 + 16 * row;
  int named = 0, life_changed = 0, elsewhere_changed = 0;
  for (int y = top; y <= top + 16; ++y)
    for (int x = 50; x <= 460; ++x) {
      named += listed.at(x, y) != listed.at(x, 90);
      if (x >= 170 && x <= 210) life_changed += selected.at(x, y) != healed.at(x, y);
      else elsewhere_changed += listed.at(x, y) != healed.at(x, y);
    }
  for (int y = 100; y <= 420; ++y)
    for (int x = 50; x <= 460; ++x)
      if (y < top || y > top + 16) elsewhere_changed += listed.at(x, y) != healed.at(x, y);
  EXPECT_GT(named, 100) << "his row is listed";
  EXPECT_GT(life_changed, 10) << "the life column shows the heal";
  EXPECT_EQ(elsewhere_changed, 0) << "the other rows stay";

  int life = 0, items = 0, post = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    life = p.Person(kPatient)->Life();
    items = p.ItemCount(25);
    post = p.PersonPost(kPatient);
    return false;
  }));
  EXPECT_NEAR(life, 65, 1) << "25 from the heal";
  EXPECT_EQ(items, supplies - 1);
  EXPECT_EQ(post, kPostPatient) << "healed, not released";
}

// Alt+E in flight opens the ship systems; on the CARGO page a press on the first supply opens
// the jettison dialog, "+" makes the quantity 2 and JETTISON throws them out. The game saved at
// its end holds two fewer.
TEST_F(ProgramRun, TheCargoPageJettisonsTwoUnitsAndTheSavedRecordHoldsTwoFewer) {
  // -I: the raiders' hits leave the new career's systems, stores and crew as they were.
  const RunResult first = run("-D2 -I", kNewCommanderAndQuit);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  int before = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    before = p.ItemCount(0);
    return false;
  }));
  ASSERT_GE(before, 2) << "the new ship carries the first supply";

  const std::string cargo = wait_for(kStateScreenCargo);
  const RunResult second =
      run("-D2 -I", kContinueToFlight + with_alt("E") + wait_for(kStateScreenSystems) + click(108, 450) + cargo +
                        click(60, 80) + cargo + click(577, 305) + cargo + "0 move 630 470\n5f shot dialog.pcx\n" +
                        click(380, 345) + cargo + "0 move 630 470\n5f shot after.pcx\n" + kBackToFlight + kAltQ +
                        "0 key Q\n");
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Shot dialog, after;
  ASSERT_EQ(v_PcxLoad((dir_ / "dialog.pcx").c_str(), &dialog.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << second.output;
  // The dialog's item line in the highlight colour, gone once it closed.
  auto highlighted = [](const Shot& shot) {
    int n = 0;
    for (int y = 275; y < 290; ++y)
      for (int x = 340; x < 600; ++x) n += shot.at(x, y) == 253;
    return n;
  };
  EXPECT_GT(highlighted(dialog), 50);
  EXPECT_EQ(highlighted(after), 0);
  int left = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    left = p.ItemCount(0);
    return false;
  }));
  EXPECT_EQ(left, before - 2);
}

// A career whose record has the bridge consoles damaged (condition 40, two units of their first
// spare part needed and in stores) goes on with C: Alt+E opens the ship systems, ENGINEERING,
// the capital ship and deck 1 list them first; a press on their row offers the repair orders,
// REPAIR WITH SPARE PARTS starts the repair with the parts from stores and shows its status
// panel, and its up arrow puts an engineer on the work. The record saved at the game's end keeps
// the repair, its engineer and the stores less the two parts.
TEST_F(ProgramRun, ARepairWithSparePartsFromTheEngineeringPageGetsAnEngineer) {
  // -I: the raiders' hits leave the new career's systems, stores and crew as they were.
  const RunResult first = run("-D2 -I", kNewCommanderAndQuit);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  constexpr int16_t kConsoles = 0;  // deck 1's first system
  constexpr int16_t kPart = 239;    // its first spare part
  int parts = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    ShipSystem& s = *p.System(kConsoles);
    s.SetCondition(40);
    s.UpdateStatus();
    s.part_damage[0] = 1;
    s.part_damage[1] = 2;
    p.AddItems(kPart, static_cast<int16_t>(2 - std::min<int>(p.ItemCount(kPart), 2)));
    parts = p.ItemCount(kPart);
    return true;
  }));
  ASSERT_GE(parts, 2);

  const std::string engineering = wait_for(kStateScreenEngineering);
  const RunResult second =
      run("-D2 -I", kContinueToFlight + with_alt("E") + wait_for(kStateScreenSystems) + click(48, 450) +
                        engineering + click(100, 215) + engineering + click(100, 215) + engineering +
                        click(400, 80) + engineering + "0 move 630 470\n5f shot options.pcx\n" + click(170, 295) +
                        engineering + "0 move 630 470\n" + click(310, 335) + engineering +
                        "0 move 630 470\n5f shot status.pcx\n" + kBackToFlight + kAltQ + "0 key Q\n");
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Shot options, status, header;
  ASSERT_EQ(v_PcxLoad((dir_ / "options.pcx").c_str(), &options.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "status.pcx").c_str(), &status.pcx, 1), 1) << second.output;
  ASSERT_TRUE(load_picture(data_, "lxcbut40.pcx", &header));
  // The options show the enabled repair button's brighter face, the status panel its header.
  auto header_shown = [&](const Shot& shot) {
    int same = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 250; ++x) same += shot.at(45 + x, 250 + y) == header.at(x, y);
    return same;
  };
  EXPECT_LT(header_shown(options), 250 * 20 / 2) << "the repair options first";
  EXPECT_EQ(header_shown(status), 250 * 20) << "then the status panel";

  int kind = 0, engineers = 0, left = 0, status_code = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    kind = p.System(kConsoles)->RepairKind();
    engineers = p.CountEngineersAt(kConsoles);
    left = p.ItemCount(kPart);
    status_code = p.System(kConsoles)->Status();
    return false;
  }));
  EXPECT_EQ(kind, kRepairSpareParts);
  EXPECT_EQ(engineers, 1);
  EXPECT_EQ(status_code, kSystemUnderRepair);
  EXPECT_EQ(left, parts - 2);
}

// The commlink's page area, and the colour of its text.
bool in_log_page(int x, int y) { return x >= 45 && x <= 594 && y >= 80 && y <= 439; }

// Alt+C in flight opens the commlink on the career log, its commissioning entry on the page;
// STATS shows the record, CLEAR and YES leave a log of one new day header; FLIGHT goes back.
TEST_F(ProgramRun, AltCShowsTheCareerLogItsStatisticsAndClearsIt) {
  const std::string commlink = wait_for(kStateScreenCommlink);
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + with_alt("C") + commlink +
                                     "0 shot log.pcx\n0 move 105 450\n" + click(105, 450) + commlink +
                                     "0 shot stats.pcx\n0 move 170 450\n" + click(170, 450) + commlink +
                                     "0 move 400 196\n" + click(400, 196) + commlink + "0 shot cleared.pcx\n" +
                                     kBackToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot log, stats, cleared, frame;
  ASSERT_EQ(v_PcxLoad((dir_ / "log.pcx").c_str(), &log.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "stats.pcx").c_str(), &stats.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "cleared.pcx").c_str(), &cleared.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "com-log.pcx", &frame));
  auto text_in = [](const Shot& s, int top, int left, int bottom, int right) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += s.at(x, y) == kRosterTextColour;
    return n;
  };
  // The log: several entries down the page, the tab bar of its picture.
  EXPECT_GT(text_in(log, 80, 45, 439, 594), 800);
  EXPECT_GT(text_in(log, 150, 45, 439, 594), 200) << "more than the day header";
  int tabs = 0;
  for (int y = 437; y <= 468; ++y)
    for (int x = 16; x <= 202; ++x) tabs += log.at(x, y) == frame.at(x, y);
  EXPECT_EQ(tabs, 32 * 187);
  // The statistics fill both columns.
  EXPECT_GT(text_in(stats, 85, 26, 430, 320), 1000);
  EXPECT_GT(text_in(stats, 85, 344, 430, 610), 500);
  // After the clear only the new day header is shown, and the file holds only it.
  EXPECT_GT(text_in(cleared, 80, 45, 95, 300), 20);
  EXPECT_EQ(text_in(cleared, 96, 45, 439, 594), 0);
  // The flight after it logs on behind the new header.
  const std::string file = file_text("save/PLAYER0.LOG");
  ASSERT_GE(file.size(), 15u) << file;
  EXPECT_EQ(file[0], '[');
  EXPECT_EQ(file.substr(11, 4), std::string("]\0 \0", 4));
  EXPECT_EQ(file.find("DREADHULL COMMISSIONED"), std::string::npos) << file;
}

// A fleet-command message: the form's leave button and the lines of its header and text.
void expect_message_form(const Shot& message, const Shot& form) {
  int button = 0, text = 0;
  for (int y = 437; y <= 468; ++y)
    for (int x = 16; x <= 202; ++x) button += message.at(x, y) == form.at(x, y);
  for (int y = 80; y <= 230; ++y)
    for (int x = 100; x <= 600; ++x) text += message.at(x, y) == kRosterTextColour;
  EXPECT_EQ(button, 32 * 187) << "the message form's leave button";
  EXPECT_GT(text, 1500);
}

// Time four times faster and Ctrl+E start the self-destruct; the answer to the evacuation
// question decides whether the commander leaves the ship before it goes.
// The question comes after the mission's messages on show.
const std::string kFastSelfDestruct =
    "0 down Left Ctrl\n1f key A\n1f key A\n1f key E\n1f up Left Ctrl\n" + wait_for(kStateQuestion);
// The commlink shows fleet command's message once the ship is gone; the press leaves it.
const std::string kTheMessageAndLeave = wait_for(kStateScreenCommlink) + "0 shot message.pcx\n0 move 110 452\n" +
                                        click(110, 452);

// The self-destruct with A, the automatic evacuation, which the commander survives, loses the
// ship: the commlink shows fleet command's replacement ship with the roll call, and leaving it
// shows the log with the entry, from which FLIGHT goes on. -I keeps the raiders' hits from
// wounding the crew on their way off.
TEST_F(ProgramRun, TheSelfDestructBringsTheReplacementShipMessage) {
  const RunResult r = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kFastSelfDestruct + "0 key A\n" +
                                        kTheMessageAndLeave + wait_for(kStateScreenCommlink) +
                                        "0 shot log.pcx\n" + kBackToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot message, log, form;
  ASSERT_EQ(v_PcxLoad((dir_ / "message.pcx").c_str(), &message.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "log.pcx").c_str(), &log.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "com-dead.pcx", &form));
  expect_message_form(message, form);
  const std::string career = file_text("save/PLAYER0.LOG");
  EXPECT_NE(career.find(std::string("ASTCOM HQ") + '\0' + "    DREADHULL REPLACED" + '\0'), std::string::npos);
  int page = 0;
  for (int y = 80; y <= 439; ++y)
    for (int x = 45; x <= 594; ++x) page += in_log_page(x, y) && log.at(x, y) == kRosterTextColour;
  EXPECT_GT(page, 500) << "the log after the message";
  // FLIGHT from the log goes on flying.
  const std::string debug = file_text("vorklog.log");
  const size_t commlink = debug.find("Initiailising frontend with 17");
  ASSERT_NE(commlink, std::string::npos) << debug;
  EXPECT_NE(debug.find("Active Screen is 20", commlink), std::string::npos) << debug;
}

// The self-destruct with M, the manual evacuation, leaves the commander on the bridge, and he
// dies with the ship: the commlink shows the destroyed ship's message and logs it, and leaving
// it ends the game; the main menu follows as it was at the start. His career stays ended though
// Alt+X's ten violations had him court-martialled on the way (the hearing comes during the
// count): C opens the roster, whose exit leads back to the menu, and Q quits.
TEST_F(ProgramRun, TheSelfDestructWithTheCommanderAboardEndsTheGameWithHisDeath) {
  const std::string hearing = with_alt("X") + wait_for(kStateScreenCommlink) + "0 move 110 452\n" + click(110, 452) +
                              wait_for(kStateFlight);
  const RunResult r = run("-D2", kSpacesPastTheLogo + "0 shot first-menu.pcx\n" + kNewGameToFlight +
                                     kFastSelfDestruct + "0 key M\n" + hearing + kTheMessageAndLeave +
                                     wait_for(kStateMenu) + "0 move 0 0\n0 shot menu.pcx\n0 key C\n" +
                                     wait_for(kStateScreenCommanders) + click(172, 452) + wait_for(kStateMenu) +
                                     "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  uint16_t status = 0;
  EXPECT_TRUE(with_commander(0, [&](PlayerShip& p) {
    status = p.status;
    return false;
  }));
  EXPECT_EQ(status, kCareerKilledInAction);
  Shot message, first_menu, menu, form;
  ASSERT_EQ(v_PcxLoad((dir_ / "message.pcx").c_str(), &message.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "first-menu.pcx").c_str(), &first_menu.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "menu.pcx").c_str(), &menu.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "com-dead.pcx", &form));
  expect_message_form(message, form);
  const std::string career = file_text("save/PLAYER0.LOG");
  EXPECT_NE(career.find(std::string("    DREADHULL DESTROYED") + '\0'), std::string::npos) << career;
  EXPECT_EQ(career.find("DREADHULL REPLACED"), std::string::npos) << career;
  EXPECT_EQ(career.find("KILLED IN ACTION"), std::string::npos) << career;
  EXPECT_NE(career.find("COURTMARTIALED"), std::string::npos) << "the hearing came first\n" << career;
  // The menu after the message is the menu of the start.
  int differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differ += menu.at(x, y) != first_menu.at(x, y);
  EXPECT_EQ(differ, 0);
  const std::string debug = file_text("vorklog.log");
  const size_t commlink = debug.rfind("Initiailising frontend with 17");  // after the hearing's
  ASSERT_NE(commlink, std::string::npos) << debug;
  EXPECT_NE(debug.find("Game ended at", commlink), std::string::npos) << debug;
  EXPECT_EQ(debug.find("Active Screen is 20", commlink), std::string::npos) << "no flight after the message\n"
                                                                            << debug;
}

// In flight, Alt+T brings up the ship screens; the screen menu's fourth entry opens the
// navigation chart on the home system, a press on SOL shows its region chart again and one on
// MARS makes it the destination, which the info lines show. FLIGHT goes back out, and the
// shell's course to MARS's region shows in the debug log as its route search. (The screens of
// a new game run before its world is built, with no craft to set a course for.)
TEST_F(ProgramRun, TheChartSetsMarsAsTheDestinationAndFlightSearchesItsRoute) {
  const std::string chart = wait_for(kStateScreenChart);
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kTactical + "0 move 600 20\n" +
                                     wait_for(kStateStrip) + click(600, 127) + chart + click(43, 38) + chart +
                                     click(250, 167) + chart + "5f shot chart.pcx\n" + kBackToFlight + kAltQ +
                                     "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const size_t search = log.find("DH Searching for route from ");
  ASSERT_NE(search, std::string::npos) << log;
  EXPECT_EQ(log.substr(log.find('\n', search) - 9, 9), " to MARSZ") << log.substr(search, 200);
  // The chart showed MARS/SOL as the current destination in the info lines' colour, where the
  // dashes of no destination would be fewer.
  Shot shot;
  ASSERT_EQ(v_PcxLoad((dir_ / "chart.pcx").c_str(), &shot.pcx, 1), 1) << r.output;
  int ink = 0;
  for (int y = 444; y <= 462; ++y)
    for (int x = 435; x <= 520; ++x) ink += shot.at(x, y) == 252;
  EXPECT_GT(ink, 40);
}

}  // namespace
