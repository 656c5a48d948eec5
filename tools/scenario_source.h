// The readable source of a scenario description (data/scenarios/vork<NN>00.txt) and the
// description file the builder makes of it. The source opens with comment lines ("#"), then
// "encoding scrambled" or "encoding plain"; every line after that is a line of the file as
// written, its sections "[scenario]", "[description]" and "[QA]".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Description lines the screen shows above its notes button (y 80 on, 14 apart, up to y 410).
constexpr size_t kScenarioDescriptionLines = 23;

// The file's bytes; false with "<where>: ..." in *error for a source the game could not show
// as written: no encoding line, a line too long for its encoding, no title, a title longer
// than 79 characters, no description or more lines than the screen shows, notes over 18 lines.
bool scenario_description_file(const std::string& source, const std::string& where, std::vector<uint8_t>* out,
                               std::string* error);
