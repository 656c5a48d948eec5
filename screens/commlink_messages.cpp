// Fleet command's messages on the commlink: what the commlink argument asks for, the message
// with its header, the career status and log entry it brings, the court martial's verdict and
// the roll call of a replacement ship.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "commlink.h"
#include "frontend.h"
#include "hotspots.h"
#include "host/crt.h"
#include "host/fixed_field.h"
#include "i32/fgemu.h"
#include "screentext.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"

namespace {

// Turns the commlink argument into a state and carries out the message for it.
// commlink_argument_state reads the first letter of g_commlink_code, and commlink_message later
// calls the matching msg_ function. Such a function prints its header first, since that selects
// the font and colour for the text below, then the body, and ends in msg_finish, which logs the
// event and registers the way out. Career status, violations and the replacement ship change along
// the way, so showing a message a second time would apply its effects again. Without a player ship
// the texts fall back to empty strings and zeros.
constexpr int kMsgColour = 250;
constexpr int kMsgLabelX = 100;
constexpr int kMsgValueX = 220;
constexpr int kMsgLineStep = 15;
constexpr int kMsgMaxReplacements = 2;  // a further loss is the end of the war
constexpr int kMsgGuiltyWeeks = 7;      // more weeks after the summons than this is guilty
// Scales crt_rand to a draw of 0-29: a random value of 16384 gives 16384 * 30 / 32768 = 15.
constexpr int kMsgVerdictDraw = 30;
constexpr uint16_t kMsgRetired = 3;
constexpr uint16_t kMsgIncarcerated = 5;
constexpr int kMsgOfficerItems = 341;  // ITEMS.IDX names of the officers, 341 + roster slot
constexpr int kMsgItemNameChars = 31;
constexpr const char* kMsgHeadquarters = "ASTCOMHQ";
constexpr const char* kMsgFrom = "ASTCOM HQ";

// Selects the "To:" line. Only the commander's header also uses row 135, for the last location, so
// his messages put the subject at 150 or lower and the others put it at 135.
enum Recipient { kToCommander, kToRequisitions, kToAcademy, kToArena };

// A body line of a message: its row and text.
struct MsgLine {
  int y;
  const char* text;
};

std::string msg_rank() { return g_player_ship ? g_player_ship->RankTitle() : ""; }

// The name sits in a field of fixed size, so the field's size is passed along as the bound for
// reading it.
std::string msg_commander() {
  return g_player_ship ? fixed_field_text(g_player_ship->name, sizeof g_player_ship->name) : "";
}

void msg_label(int y, const char* label, const std::string& value) {
  print_at(label, kMsgLabelX, y);
  print_at(value.c_str(), kMsgValueX, y);
}

void msg_lines(std::initializer_list<MsgLine> lines) {
  for (const MsgLine& line : lines) print_at(line.text, kMsgLabelX, line.y);
}

// Must come before any body text: the font and colour set here stay in force for the print_at
// calls that follow. A missing ship gives a clock of 0.
void msg_header(Recipient to) {
  select_font(nullptr);
  fg_setcolor(kMsgColour);
  const PlayerShip* p = g_player_ship;
  msg_label(90, "Date/Time:", date_time_text(static_cast<uint32_t>(p ? p->Clock() : 0)));
  msg_label(105, "From:", "ASTral COMmand");
  switch (to) {
    case kToCommander:
      msg_label(120, "To:", msg_rank() + " " + msg_commander());
      msg_label(135, "Last Location:", p ? fixed_field_text(p->location, sizeof p->location) : "");
      break;
    case kToRequisitions: msg_label(120, "To:", "Requisitions"); break;
    case kToAcademy: msg_label(120, "To:", "Officer Training Academy"); break;
    case kToArena: msg_label(120, "To:", "Xtreme Carnage Central"); break;
  }
}

// The end of every message: its log entry, then the way out, which for a career that ends
// leaves nothing to be saved for it.
void msg_finish(const char* title, const std::string& text, bool end_career, int leave_to) {
  // Written before the profile slot goes, or it would start a log of no commander's.
  if (g_player_ship) g_player_ship->LogEvent(title, text.c_str());
  // Covers the same strip as the log's three tabs together, columns 16 to 202. It has no handler
  // and carries the screen to leave to as its id.
  rect_hotspot(437, 16, 468, 202, 2, leave_to, nullptr);
  if (end_career) g_settings[kSettingProfileSlot] = kNoCommanderSlot;
}

// The usual way out; g_return_screen is read at the time of the call, so a message that changes it
// must do so beforehand.
void msg_finish(const char* title, const std::string& text, bool end_career) {
  msg_finish(title, text, end_career, g_return_screen);
}

void msg_set_status(uint16_t status) {
  if (g_player_ship) g_player_ship->status = status;
}

int msg_first_pilot_kills() {
  // Person gives a general crew member, and only a Pilot has kills. An empty slot or another kind
  // of crew member makes the cast null and counts as 0.
  const auto* pilot = g_player_ship ? dynamic_cast<const Pilot*>(g_player_ship->Person(kFirstPilot)) : nullptr;
  return pilot ? pilot->Kills() : 0;
}

// "%d <what>", with an "s" for more than one; nothing for none.
void msg_count(int x, int* y, int n, const char* what) {
  // The row moves on only when something is printed, so groups with nobody in them leave no gap in
  // the column. One pilot reads "1 Pilot", three read "3 Pilots".
  if (n <= 0) return;
  char text[48];
  std::snprintf(text, sizeof text, "%d %s%s", n, what, n > 1 ? "s" : "");
  print_at(text, x, *y);
  *y += kMsgLineStep;
}

// Counts the occupied slots from first up to, but not including, first + count.
int msg_aboard(PlayerShip& p, int first, int count) {
  int n = 0;
  for (int slot = first; slot < first + count; ++slot) n += p.IsAboard(static_cast<int16_t>(slot)) ? 1 : 0;
  return n;
}

// Vehicles or drones ready in a bay and loaded on a shuttle that is available.
template <class Craft>
int msg_loaded(const PlayerShip& p, const Craft (&craft)[kCarriedCraft], uint8_t ShuttleRecord::*slot) {
  int n = 0;
  for (int k = 0; k < kCarriedCraft; ++k) {
    if (craft[k].state != kCraftReady) continue;
    for (const ShuttleRecord& s : p.shuttles)
      if (s.IsAvailable() && s.*slot == k) {
        ++n;
        // Stops at the first shuttle that matches, so a craft is counted once even if two shuttles
        // name it.
        break;
      }
  }
  return n;
}

// Prints three columns side by side: officers at 100, crew at 270, craft at 460. They start at the
// same row and keep separate row counters, so a long column does not push the others down.
void msg_roll_call(int y) {
  PlayerShip* p = g_player_ship;
  if (!p) return;
  int officers_y = y;
  // The commander is listed by rank title; the other officers take their titles from the item
  // names, which is why the loop below starts at 1.
  if (const CrewMember* commander = p->Person(kFirstOfficer); commander && commander->IsActive()) {
    print_at(p->RankTitle(), 100, officers_y);
    officers_y += kMsgLineStep;
  }
  for (int k = 1; k < kOfficers; ++k) {
    const CrewMember* officer = p->Person(static_cast<int16_t>(k));
    if (!officer || !officer->IsActive()) continue;
    // Slot 1 gives item 342, slot 2 gives 343, and so on, so the item names must stay in the order
    // of the roster slots.
    const int code = kMsgOfficerItems + k;
    const std::string title = fixed_field_text(idx_item_name(code), kMsgItemNameChars);
    print_at(title.c_str(), 100, officers_y);
    officers_y += kMsgLineStep;
  }
  int crew_y = y;
  msg_count(270, &crew_y, msg_aboard(*p, kFirstPilot, kPilots), "Pilot");
  msg_count(270, &crew_y, msg_aboard(*p, kFirstSystemEngineer, kTradeGroupSize), "System Engineer");
  msg_count(270, &crew_y, msg_aboard(*p, kFirstFlightEngineer, kTradeGroupSize), "Flight Engineer");
  msg_count(270, &crew_y, msg_aboard(*p, kFirstMedic, kTradeGroupSize), "Medic");
  msg_count(270, &crew_y, msg_aboard(*p, kFirstMarine, kMarines), "Marine");
  msg_count(270, &crew_y, msg_aboard(*p, kFirstGuest, kVisitorGroupSize), "Guest");
  msg_count(270, &crew_y, msg_aboard(*p, kFirstPrisoner, kVisitorGroupSize), "Prisoner");
  int craft_y = y;
  int interceptors = 0, shuttles = 0;
  for (const InterceptorRecord& c : p->interceptors) interceptors += c.IsAboard() ? 1 : 0;
  for (const ShuttleRecord& s : p->shuttles) shuttles += s.IsAvailable() ? 1 : 0;
  msg_count(460, &craft_y, interceptors, "Interceptor");
  msg_count(460, &craft_y, shuttles, "Shuttle");
  msg_count(460, &craft_y, msg_loaded(*p, p->atvs, &ShuttleRecord::atv), "ATV");
  msg_count(460, &craft_y, msg_loaded(*p, p->drones, &ShuttleRecord::drone), "Mining Drone");
}

// The number after "T": digits only, a missing or foreign one 0, a huge one held at a count
// that is guilty whatever the draw.
int msg_weeks(const char* text) {
  long weeks = 0;
  for (const char* c = text; *c >= '0' && *c <= '9'; ++c) {
    weeks = weeks * 10 + (*c - '0');
    // Checked after each digit, so the number never grows past about ten million and cannot
    // overflow a 32-bit long. "12x" gives 12, and an empty text gives 0.
    if (weeks > 1000000) return 1000000;
  }
  return static_cast<int>(weeks);
}

void msg_retirement() {
  msg_header(kToCommander);
  msg_label(150, "Subject:", "RETIREMENT");
  msg_lines({{180, "Astral Command has today received and acknowledged your request for early"},
             {195, "retirement from the force. We are extremely disappointed that you have made"},
             {210, "this decision in light of the events occuring in our worlds."},
             {240, "We look forward to seeing you on the lecture circuit and hope that you will"},
             {255, "consider a part-time position at ASTCOM academy teaching our young cadets"},
             {270, "what you have learned during your time with ASTCOM."},
             {300, "Good luck."}});
  msg_set_status(kMsgRetired);
  // The true ends the career: the profile slot is given up once the entry is in the log.
  msg_finish(kMsgFrom, "RETIREMENT", true);
}

void msg_destroyed() {
  msg_header(kToRequisitions);
  msg_label(135, "Subject:", "DESTROYED DREADHULL");
  const PlayerShip* p = g_player_ship;
  // The ship's name is put into the sentence, so this line and the next are built as strings,
  // while the fixed lines go through msg_lines.
  const std::string ship = p ? fixed_field_text(p->ship_name, sizeof p->ship_name) : "";
  const std::string first = "Intel reports that GCV " + ship + " has been";
  const std::string second = "destroyed.  " + msg_rank() + " " + msg_commander() + " and all crew on board have now";
  print_at(first.c_str(), kMsgLabelX, 165);
  print_at(second.c_str(), kMsgLabelX, 180);
  msg_lines({{195, "been listed as Killed In Action."}, {225, "A replacement Dreadhull is being prepared."}});
  msg_set_status(kCareerKilledInAction);
  msg_finish(kMsgFrom, "DREADHULL DESTROYED", true);
}

void msg_killed() {
  msg_header(kToAcademy);
  // The rank is used in the subject, in the sentence and in the log entry, so it is fetched once.
  const std::string rank = msg_rank();
  msg_label(135, "Subject:", rank + " KILLED IN ACTION");
  const std::string line = rank + " " + msg_commander() + " has been killed in the line of duty.";
  print_at(line.c_str(), kMsgLabelX, 165);
  msg_lines({{180, "Please forward profiles of qualifying officers to this office"},
             {195, "so we can begin the process of replacing our fallen comrade."}});
  msg_set_status(kCareerKilledInAction);
  msg_finish(kMsgFrom, rank + " KILLED IN ACTION", true);
}

void msg_arena_loss() {
  msg_header(kToArena);
  struct Epitaph {
    int fewest_kills;
    const char* subject;
    const char* lines[3];
  };
  // Ordered from the highest threshold down, because the first entry the kills reach is taken: 30
  // kills give the first, 12 the second, 3 the third. A new entry must keep that order.
  static const Epitaph kEpitaphs[] = {
      {25,
       "Fallen Comrade",
       {"A dark day is upon us.  One of the aces of ASTCOM has",
        "fallen to the Zerathan scourge.  Victory would surely be in",
        "our hands if only we had a few more pilots like that one."}},
      {5,
       "Pilot Downed",
       {"Another career ended before it had a chance to begin.",
        "Well, at least they managed to spill a little Zerathan", "blood in the process."}},
      {0,
       "Collateral Loss",
       {"Apparently we received another poor excuse for a pilot.",
        "Its a good thing the carcass was reduced to plasma.", "They weren't worth the cost of a body bag."}},
  };
  const int kills = msg_first_pilot_kills();
  // Starts from the last entry, so there is a text even for a count below its threshold of 0.
  const Epitaph* e = &kEpitaphs[2];
  for (const Epitaph& candidate : kEpitaphs)
    if (kills >= candidate.fewest_kills) {
      e = &candidate;
      break;
    }
  msg_label(135, "Subject:", e->subject);
  msg_lines({{165, e->lines[0]}, {180, e->lines[1]}, {195, e->lines[2]}});
  msg_set_status(kCareerKilledInAction);
  msg_finish("XTREME CARNAGE CENTRAL", "GAME OVER", true);
}

void msg_replacement(const std::string& station) {
  msg_header(kToCommander);
  msg_label(150, "Subject:", "REPLACEMENT DREADHULL");
  // Taken before ReplaceShip is called, so the text goes by the number of replacements as it stood
  // on entry. Counts above 2 do not get here from an argument, since commlink_argument_state makes
  // them the failure message.
  const int before = g_player_ship ? g_player_ship->replacements : 0;
  // Base row for what follows the body. Two body lines give 135, so the heading is at 225 and the
  // roll call starts at 245; three lines give 150, which moves them to 240 and 260.
  int b = 0;
  switch (before) {
    case 0:
      msg_lines({{180, "Although you have lost your command craft, we at ASTral COMmand"},
                 {195, "believe that you have what it takes to get the job done."}});
      b = 135;
      break;
    case 1:
      msg_lines({{180, "Fortunately for you, there is a severe shortage in command level"},
                 {195, "personnel.  We don't expect to see you under these circumstances"},
                 {210, "again."}});
      b = 150;
      break;
    case 2:
      msg_lines({{180, "This is your last Dreadhull (and our last chance)."}, {195, "Don't let us down."}});
      b = 135;
      break;
    default:
      break;
  }
  if (g_player_ship) g_player_ship->ReplaceShip(station.c_str());
  // The screen active so far becomes the return screen, and commlink_next_screen makes it active
  // again on leaving. This must come before the next line overwrites g_active_screen.
  g_return_screen = g_active_screen;
  g_active_screen = kScreenCommlink;
  print_at("The following were evacuated or elsewhere in the galaxy:", kMsgLabelX, b + 90);
  // Runs after ReplaceShip, so it lists crew and craft as the record has them for the new ship.
  msg_roll_call(b + 110);
  // Leaving shows the log, which now tells of the new ship.
  msg_finish(kMsgFrom, "DREADHULL REPLACED", false, kScreenCommlink);
}

void msg_failure() {
  msg_header(kToCommander);
  msg_label(150, "Subject:", "FAILURE");
  msg_lines({{180, "Astral Command and Earth Force troops have taken a beating in all fronts"},
             {195, "of the war. Our enemies have succeeded in taking over our worlds and"},
             {210, "enslaving our people. Production is down and we do not have the resources"},
             {225, "to even maintain a resistance force in order to liberate our worlds."},
             {255, "Astral Command and Earth Force will be disbanded and all splinter forces"},
             {270, "will come under the control of our new rulers."},
             {300, "In short,  you're fired."}});
  // The lost war stores the same status as retirement; the two differ in the text and the log
  // entry.
  msg_set_status(kMsgRetired);
  msg_finish(kMsgFrom, "FAILURE", true);
}

// Common top of the hearing and both verdicts. It prints the violations as they stand, so it has
// to run before anything clears them.
void msg_violations(const char* subject) {
  msg_header(kToCommander);
  msg_label(150, "Violations:", std::to_string(g_player_ship ? g_player_ship->Violations() : 0));
  msg_label(165, "Subject:", subject);
}

void msg_hearing() {
  msg_violations("COURTMARTIAL HEARING");
  msg_lines({{195, "Due to numerous violations of ASTral COMmand directives,"},
             {210, "you are ordered to return to the ASTCOM HQ starstation"},
             {225, "for court martial proceedings.  Failure to do so will result"},
             {240, "in a ASTCOM directive 1436-0000A being issued against you."},
             {255, "This will permit any capable ASTCOM craft to capture your"},
             {270, "ship and return it to the nearest ASTCOM starstation.  If"},
             {285, "you fail to comply, your ship will be destroyed."},
             {315, "You have seven Earth days to comply with this order."}});
  // A summons only: status and violations stay as they are and the career goes on.
  msg_finish(kMsgFrom, "COURTMARTIALED", false);
}

void msg_guilty() {
  msg_violations("COURTMARTIAL RESULTS");
  msg_lines({{195, "After a significant investigation, ASTral COMmand has found"},
             {210, "you guilty of violating the directives you have sworn to obey."},
             {240, "In this respect, you are now relieved of your command.  Your"},
             {255, "crew will be reassigned to other ASTCOM craft and special"},
             {270, "hearings will be scheduled for your officers."}});
  // Together with the guilty state, which commlink_next_screen turns into the end of the game,
  // this closes the career.
  msg_set_status(kMsgIncarcerated);
  msg_finish(kMsgFrom, "FOUND GUILTY", true);
}

void msg_innocent() {
  msg_violations("COURTMARTIAL RESULTS");
  msg_lines({{195, "After evaluating the circumstances surrounding your previous"},
             {210, "violations, ASTral COMmand has found you innocent of the"},
             {225, "charges brought against you."},
             {255, "All violations against you will be cleared and you are now"},
             {270, "reinstated to active duty.  Please return to your assigned"},
             {285, "sector and continue with your duties."}});
  const std::string good_luck = "Good Luck, " + msg_rank() + ".";
  print_at(good_luck.c_str(), kMsgLabelX, 315);
  msg_set_status(kCareerActive);
  // Cleared only now, after the header has shown the number the court dealt with.
  if (g_player_ship) g_player_ship->SetViolations(0);
  msg_finish(kMsgFrom, "FOUND INNOCENT", false);
}

}  // namespace

// Only the first letter chooses the state; for R and T the rest of the code is read later by
// commlink_message. In an arena assignment, D and K both become the arena loss.
int commlink_argument_state() {
  const PlayerShip* p = g_player_ship;
  const bool arena = p && p->assignment == kAssignmentArena;
  switch (g_commlink_code[0]) {
    case '\0': return kCommlinkLog;
    case 'C': return kCommlinkClear;
    case 'D': return arena ? kCommlinkArenaLoss : kCommlinkDestroyed;
    case 'K': return arena ? kCommlinkArenaLoss : kCommlinkKilled;
    // With 2 replacements behind him the commander still gets a ship; with 3 the same argument
    // brings the failure message instead.
    case 'R': return p && p->replacements > kMsgMaxReplacements ? kCommlinkFailure : kCommlinkReplacement;
    case 'M': return kCommlinkHearing;
    case 'T': return kCommlinkVerdict;
    case 'A': return kCommlinkRetirement;
    case 'F': return kCommlinkFailure;
    default: frontend_fatal_error("COMMLINK: invalid argument!");
  }
}

bool court_martial_guilty(int weeks, int violations, int r) {
  // With 3 weeks and 4 violations the limit is 4 + 6 = 10, so draws 0-9 of the 30 are guilty. At 7
  // weeks 16 violations reach 30 and no draw helps, while 0 weeks without violations is never
  // guilty.
  return weeks > kMsgGuiltyWeeks || r < violations + 2 * weeks;
}

void commlink_message(int state) {
  switch (state) {
    case kCommlinkRetirement: msg_retirement(); break;
    case kCommlinkDestroyed: msg_destroyed(); break;
    case kCommlinkKilled: msg_killed(); break;
    case kCommlinkArenaLoss: msg_arena_loss(); break;
    case kCommlinkReplacement: {
      // The station's name follows the letter R, hence the start at 1 and a bound one shorter than
      // the field. An empty name falls back to headquarters.
      const std::string station = fixed_field_text(g_commlink_code + 1, sizeof g_commlink_code - 1);
      msg_replacement(station.empty() ? kMsgHeadquarters : station);
      break;
    }
    case kCommlinkFailure: msg_failure(); break;
    case kCommlinkHearing: msg_hearing(); break;
    case kCommlinkVerdict: {
      const int weeks = msg_weeks(g_commlink_code + 1);
      // The draw is made only when the weeks leave the verdict open.
      const bool guilty = weeks > kMsgGuiltyWeeks ||
                          court_martial_guilty(weeks, g_player_ship ? g_player_ship->Violations() : 0,
                                               crt_rand() * kMsgVerdictDraw / 32768);
      // The open verdict is replaced by its outcome, because commlink_next_screen has no case for
      // it: guilty ends the game, innocent goes back to the return screen.
      g_commlink_state = guilty ? kCommlinkGuilty : kCommlinkInnocent;
      if (guilty) msg_guilty();
      else msg_innocent();
      break;
    }
    case kCommlinkGuilty: msg_guilty(); break;
    case kCommlinkInnocent: msg_innocent(); break;
    default: break;
  }
}
