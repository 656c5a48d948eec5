// Readable missions for the data builder: a mission's named texts (each in five languages),
// the voices they name, and per object its script, assembled into the game's record bytes
// with the game's own record table, and the mission texts file (.DAT) those texts make.
//
// Source lines (a '#' starts a comment; words split at blanks; "..." is one word):
//   text NAME "english" ["lang1" "lang2" "lang3" "lang4"]   languages without a text use English
//   voice NAME SAMPLE "spoken words" [pitch speed]          a text holding the sample name
//   nav NAME ID                                             a navigation item's id by name
//   object NAME ID                                          opens an object's script
//     start TIMER near ANCHOR DISTANCE TARGET | orbit CENTRE RADIUS A B C | random
//           | formation LEADER DISTANCE ANGLE
//     orbit/jump/engage/engage_full/dock/hyperjump ...    start orders, after the start
//     filter STEP [join]                                    opens a block of handlers
//     on EVENT ARGS                                         opens a handler
//     if COND ARGS | unless COND ARGS | else | end          conditional blocks
//     ACTION ARGS                                           an action by its log name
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

struct MissionObjectScript {
  std::string name;
  int id = 0;
  std::vector<uint8_t> bytes;  // without the end byte the mission loader appends
};

struct MissionSource {
  std::vector<MissionText> texts;  // entry n + 1 of the texts file
  std::vector<MissionVoice> voices;
  std::vector<MissionObjectScript> objects;
};

// Assembles a mission source; false with "file:line: reason" in *error.
bool mission_assemble(const std::string& source, const std::string& file_name, MissionSource* out,
                      std::string* error);

// The mission texts file of the texts: entry 0 empty, then the texts in order.
std::vector<uint8_t> mission_texts_file(const std::vector<MissionText>& texts);
