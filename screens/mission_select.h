// The mission selection: the list of scenario descriptions a new commander chooses from, and
// the description of the scenario under way. A description file "VORK<NN>00.DES" is read from
// the working directory's SCRIPTS folder when it is there, else from library 1; its lines are
// scrambled records or plain CR LF lines, in sections "[scenario]" (the title),
// "[description]" and "[QA]" (notes for testers, shown while the debug log is open).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PlayerShip;

constexpr int kScenarioNumbers = 100;
constexpr int kScenarioPageRows = 15;
constexpr size_t kScenarioTitleMax = 79;
constexpr size_t kScenarioNotesMax = 18;
// The player record's scenario number while the commander has yet to choose one.
constexpr int kScenarioUnchosen = 999;
// Bigger description files are refused as unreadable: a description is a page of text.
constexpr size_t kScenarioFileMax = 1 << 20;

struct ScenarioEntry {
  std::string name;  // where its data was found: "SCRIPTS\VORK<NN>00.DES" or the record name
  std::string text;  // as listed
};

// Rebuilt each time the screen opens; the marked entry outlives it.
struct ScenarioList {
  std::vector<ScenarioEntry> entries;
  int marked = 0;
  int first_shown = 0;
};
extern ScenarioList g_scenario_list;

// The bytes of a description: the local file of that name, else (library_too) the record of
// library 1 under the name. False when neither opens.
bool scenario_file_bytes(const std::string& name, bool library_too, std::vector<uint8_t>* out);
// The lines of a section (without its header), at most max_lines; false when neither the
// scrambled nor the plain reader finds the header.
bool scenario_section(const uint8_t* data, size_t size, const char* header, std::vector<std::string>* lines,
                      size_t max_lines);
// The first non-empty line of "[scenario]", cut at 79 characters, or "Can't find [scenario]".
std::string scenario_title(const uint8_t* data, size_t size);
// Lists every scenario 00-99 that has a description; the entry of scenario_number is marked.
void build_scenario_list(ScenarioList* list, int scenario_number, bool log_open);
// The first entry of the page that opens: the marked one or the last full page.
int scenario_first_shown(int marked, int count);
// The two digits after "VORK" of a stored name, or -1.
int scenario_number_of(const std::string& name);
// The position of the scenario's entry, or -1.
int scenario_position_of(const ScenarioList& list, int number);
// What choosing the scenario gives a new career: mission 0 of it, its game mode, the rank's
// salary as the money to start with.
void choose_scenario(PlayerShip* p, int number);

int mission_select_screen();
