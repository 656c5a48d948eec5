// Readable missions for the data builder: a mission's named texts (each in five languages),
// the voices they name, and per object its script, assembled into the game's record bytes
// with the game's own record table, and the mission texts file (.DAT) those texts make.
//
// Source lines (a '#' starts a comment; words split at blanks; "..." is one word):
//   text NAME "english" ["lang1" "lang2" "lang3" "lang4"]   languages without a text use English
//   voice NAME SAMPLE "spoken words" [pitch speed]          a text holding the sample name
//   nav NAME ID                                             a navigation item's id by name
//   object NAME ID                                          opens an object's script
//     in REGION CLASS [race N] [caste N] [shield %] [armour %] [drive %] [system2 %]
//        [system3 %] [system4 %] [cloaked] [name "X"] [model "X"] [pilot "X"]
//        [text4 "X"] [text5 "X"]                           where its mission file places it
//     start TIMER near ANCHOR DISTANCE TARGET | orbit CENTRE RADIUS A B C | random
//           | formation LEADER DISTANCE ANGLE
//     orbit/jump/engage/engage_full/dock/hyperjump ...    start orders, after the start
//     filter STEP [join]                                    opens a block of handlers
//     on EVENT ARGS                                         opens a handler
//     if COND ARGS | unless COND ARGS | else | end          conditional blocks
//     ACTION ARGS                                           an action by its log name
//   autogen REGION MINUTES CHANCE RACE CASTE CLASS [INTRUDER_MASK BOARDING_CHANCE]
//   debris ITEM CHANCE RACE CASTE CLASS                   one encounter of a debris field
//   event NUMBER MINUTE [INTERVAL]                         a timed user event (0: once)
//   step ID REGION START PHASE1 PHASE2 REMINDER M1 M2 M3 [TEXT...]
//                                                          a scenario step: its user events,
//                                                          phase minutes and log texts
// Regions, navigation items and classes are named; the mission file writer resolves them.
// Ids are numbers or names: objects, navigation items, self, any, own, home, leader, target,
// special, disabled, sos. A text argument is a number or a text's name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MissionText {
  std::string name;
  std::string text[5];
};

struct MissionVoice {
  std::string sample;  // record name without ".WAV"
  std::string words;
  int pitch = 50;
  int speed = 165;
};

// Where the mission file places an object, and what it starts with.
struct MissionPlacement {
  std::string region;      // empty: the object is not placed
  std::string class_name;  // objects.tsv
  int race = 0;
  int caste = 0;
  int shield = 100;
  int armour = 100;
  int integrity[4] = {100, 100, 100, 100};  // the drive first
  bool cloaked = false;
  std::string texts[5];  // model file, pilot, display name, text 4, text 5
  int line = 0;
};

struct MissionObjectScript {
  std::string name;
  int id = 0;
  std::vector<uint8_t> bytes;  // without the end byte the mission loader appends
  MissionPlacement place;
};

struct MissionAutogen {
  std::string region;
  int minutes = 0;
  int chance = 0;  // out of 65535
  int race = 0;
  int caste = 0;
  std::string class_name;  // classes.tsv
  int intruder_mask = 0;
  int boarding = 0;
  int line = 0;
};

struct MissionEncounter {
  std::string item;  // a navigation item's name
  int chance = 0;    // against rand() 0..32767
  int race = 0;
  int caste = 0;
  std::string class_name;  // classes.tsv
  int line = 0;
};

struct MissionEvent {
  int number = 0;
  int64_t minute = 0;
  int64_t interval = 0;
};

struct MissionStep {
  int32_t id = 0;
  std::string region;        // where the step plays
  int32_t events[4] = {};    // start, phase 1 end, phase 2 end, reminder
  int32_t minutes[3] = {};   // the phases' lengths
  std::vector<uint16_t> texts;  // mission-text entries of its career-log entry
  int line = 0;
};

struct MissionSource {
  std::vector<MissionText> texts;  // entry n + 1 of the texts file
  std::vector<MissionVoice> voices;
  std::vector<MissionObjectScript> objects;
  std::vector<MissionAutogen> autogen;
  std::vector<MissionEncounter> debris;
  std::vector<MissionEvent> events;
  std::vector<MissionStep> steps;
};

// Assembles a mission source; false with "file:line: reason" in *error.
bool mission_assemble(const std::string& source, const std::string& file_name, MissionSource* out,
                      std::string* error);

// The mission texts file of the texts: entry 0 empty, then the texts in order.
std::vector<uint8_t> mission_texts_file(const std::vector<MissionText>& texts);

// The steps that would run silent: for each step whose start or first or second phase end no
// signal handler of the step hears (one under the step's filter, or under none), a
// "file:line: reason" naming its step line. The scenarios the mission selection lists must have
// none: their players wait on what such a step never tells.
std::vector<std::string> mission_silent_steps(const MissionSource& mission, const std::string& file_name);
