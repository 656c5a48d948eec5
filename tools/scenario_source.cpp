/*
 * Builds the bytes of a scenario description from its source text and refuses what breaks its
 * limits. The encoding line picks how each later line is stored; the finished bytes are then read
 * back through scenario_section and scenario_title, so the checks on sections, title and line
 * counts apply to the output and not to the source. Any failure leaves out empty.
 */
#include "scenario_source.h"

#include <sstream>

#include "screens/mission_select.h"
#include "scrambled_lines.h"
#include "ship/scrambler.h"

bool scenario_description_file(const std::string& source, const std::string& where, std::vector<uint8_t>* out,
                               std::string* error) {
  out->clear();
  auto fail = [&](const std::string& why) {
    *error = where + ": " + why;
    out->clear();
    return false;
  };
  std::istringstream in(source);
  std::string line;
  int number = 0;
  bool scrambled = false, have_encoding = false;
  while (std::getline(in, line)) {
    // Counts comment lines too, so messages match the source as an editor numbers it.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!have_encoding) {
      // Blank lines and # lines are dropped only up to the encoding line; after it both are part
      // of the file.
      if (line.empty() || line[0] == '#') continue;
      if (line != "encoding scrambled" && line != "encoding plain")
        return fail("line " + std::to_string(number) + ": \"encoding scrambled\" or \"encoding plain\" comes first");
      scrambled = line == "encoding scrambled";
      have_encoding = true;
      continue;
    }
    const std::string at = "line " + std::to_string(number) + ": ";
    if (scrambled) {
      if (!append_scrambled_line(out, line))
        return fail(at + "longer than " + std::to_string(kScrambledTextMax) + " characters");
    } else {
      if (line.size() > static_cast<size_t>(kLineMax))
        return fail(at + "longer than " + std::to_string(kLineMax) + " characters");
      out->insert(out->end(), line.begin(), line.end());
      out->push_back('\r');
      out->push_back('\n');
    }
  }
  if (!have_encoding) return fail("no \"encoding\" line");
  // Read back as the game reads it.
  std::vector<std::string> lines;
  if (!scenario_section(out->data(), out->size(), "[scenario]", &lines, static_cast<size_t>(-1)))
    return fail("no [scenario] section");
  const std::string title = scenario_title(out->data(), out->size());
  if (title == "Can't find [scenario]") return fail("[scenario] has no title line");
  // The first line that is not empty is taken as the title, and the loop stops there.
  for (const std::string& l : lines)
    if (!l.empty()) {
      if (l.size() > kScenarioTitleMax)
        return fail("the title is longer than " + std::to_string(kScenarioTitleMax) + " characters");
      break;
    }
  if (!scenario_section(out->data(), out->size(), "[description]", &lines, static_cast<size_t>(-1)))
    return fail("no [description] section");
  if (lines.size() > kScenarioDescriptionLines)
    return fail("[description] has more than " + std::to_string(kScenarioDescriptionLines) + " lines");
  // The notes may be missing: without a [QA] section the test ends at the && and the file passes.
  if (scenario_section(out->data(), out->size(), "[QA]", &lines, static_cast<size_t>(-1)) &&
      lines.size() > kScenarioNotesMax)
    return fail("[QA] has more than " + std::to_string(kScenarioNotesMax) + " lines");
  return true;
}
