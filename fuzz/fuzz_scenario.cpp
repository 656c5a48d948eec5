// Fuzz target for the scenario description files: any bytes as a description, read for its
// title and its description and notes sections as the mission selection reads them.
#include <cstdint>
#include <string>
#include <vector>

#include "screens/mission_select.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string title = scenario_title(data, size);
  if (title.size() > kScenarioTitleMax && title != "Can't find [scenario]") __builtin_trap();
  std::vector<std::string> lines;
  for (const char* header : {"[description]", "[QA]", "["}) {
    scenario_section(data, size, header, &lines, kScenarioNotesMax);
    if (lines.size() > kScenarioNotesMax) __builtin_trap();
    for (const std::string& line : lines)
      if (line.size() > 255) __builtin_trap();
  }
  return 0;
}
