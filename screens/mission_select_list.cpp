// The scenario descriptions and the list the mission selection offers.
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/hostfile.h"
#include "i32/mfs.h"
#include "mission_select.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/scrambler.h"

// Finds the scenario descriptions, reads their sections and builds the list with its marked entry
// and first page. For each number a local file is tried before the library record, and the bytes
// found go through the section reader to yield a title. The stored name is the link back: the
// scenario number is parsed from it again whenever an entry is chosen or looked up.
ScenarioList g_scenario_list;

namespace {

constexpr const char* kScenarioLocalFolder = "SCRIPTS\\";

// Each reader gets its own stream over a copy of the bytes: fmemopen wants a writable buffer
// of at least one byte.
template <class Reader>
bool scn_read_section(const uint8_t* data, size_t size, const char* header, std::vector<std::string>* lines,
                      size_t max_lines) {
  if (!data || size == 0) return false;
  std::vector<uint8_t> copy(data, data + size);
  std::unique_ptr<FILE, HostFileCloser> stream(fmemopen(copy.data(), copy.size(), "rb"));
  if (!stream) return false;
  Reader reader;
  reader.Attach(stream.get());
  if (!reader.FindLine(header)) return false;
  while (lines->size() < max_lines) {
    const char* line = reader.ReadLine();
    // The next line opening with a bracket ends the section, so no line of text may begin with
    // one. Blank lines are kept.
    if (!line || line[0] == '[') break;
    lines->emplace_back(line);
  }
  return true;
}

}  // namespace

bool scenario_file_bytes(const std::string& name, bool library_too, std::vector<uint8_t>* out) {
  out->clear();
  // A file that opens settles the result: if it is too big or fails to read, the library is not
  // tried in this call.
  if (std::unique_ptr<FILE, HostFileCloser> f{host_fopen(name, "rb")}) {
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
      // Tested before the bytes are added, so the result never grows past 1,048,576 bytes; a file
      // of exactly that size is accepted.
      if (out->size() + got > kScenarioFileMax) {
        out->clear();
        return false;
      }
      out->insert(out->end(), buffer, buffer + got);
    }
    return !std::ferror(f.get());
  }
  if (!library_too || g_frontend_library <= 0) return false;
  MfsSlot* slot = MfsFindEntry(g_frontend_library, name.c_str());
  const uint8_t* data = slot ? DerefLink(g_frontend_library, slot) : nullptr;
  if (!data || slot->size > kScenarioFileMax) return false;
  out->assign(data, data + slot->size);
  return true;
}

bool scenario_section(const uint8_t* data, size_t size, const char* header, std::vector<std::string>* lines,
                      size_t max_lines) {
  lines->clear();
  // Finding the header is enough for success, so an empty scrambled section does not lead on to
  // the plain reader.
  if (scn_read_section<ScrambledLineReader>(data, size, header, lines, max_lines)) return true;
  lines->clear();
  return scn_read_section<TextLineReader>(data, size, header, lines, max_lines);
}

std::string scenario_title(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  if (scenario_section(data, size, "[scenario]", &lines, static_cast<size_t>(-1)))
    for (const std::string& line : lines)
      if (!line.empty()) return line.substr(0, kScenarioTitleMax);
  // A section without a title line reads as no section at all.
  return "Can't find [scenario]";
}

void build_scenario_list(ScenarioList* list, int scenario_number, bool log_open) {
  list->entries.clear();
  int marked = -1;
  std::vector<uint8_t> data;
  for (int nn = 0; nn < kScenarioNumbers; ++nn) {
    char record[16];
    std::snprintf(record, sizeof record, "VORK%02d00.DES", nn);
    std::string name = std::string(kScenarioLocalFolder) + record;
    if (!scenario_file_bytes(name, false, &data)) {
      name = record;
      if (!scenario_file_bytes(name, true, &data)) continue;
    }
    // Taken before the entry is added, so the size is its position: with only 00 and 02 present,
    // scenario 02 is at position 1.
    if (nn == scenario_number) marked = static_cast<int>(list->entries.size());
    const std::string title = scenario_title(data.data(), data.size());
    // The longest text is two digits, a space, 79 characters and the terminator, 83 in all, within
    // the 87 here.
    char text[kScenarioTitleMax + 8];
    if (log_open) std::snprintf(text, sizeof text, "%02d %s", nn, title.c_str());
    else std::snprintf(text, sizeof text, "%s", title.c_str());
    list->entries.push_back({name, text});
  }
  const int count = static_cast<int>(list->entries.size());
  // When the scenario has no entry, the earlier mark stays if it is still in range.
  if (marked >= 0) list->marked = marked;
  // The entry marked before may be gone with its file.
  if (list->marked < 0 || list->marked >= count) list->marked = 0;
  list->first_shown = scenario_first_shown(list->marked, count);
}

int scenario_first_shown(int marked, int count) {
  if (count < kScenarioPageRows) return 0;
  // Of 40 entries, a mark at 10 opens the page at 10, but a mark at 30 opens it at 25 so that the
  // page is full.
  return marked < count - kScenarioPageRows ? marked : count - kScenarioPageRows;
}

int scenario_number_of(const std::string& name) {
  size_t at = 0;
  if (name.compare(0, std::strlen(kScenarioLocalFolder), kScenarioLocalFolder) == 0) at = std::strlen(kScenarioLocalFolder);
  // In "SCRIPTS\VORK0700.DES" the folder takes 8 characters, so the digits are at 12 and 13 and
  // give 7. The size test keeps both reads inside the name.
  if (name.size() < at + 6 || name.compare(at, 4, "VORK") != 0) return -1;
  const char a = name[at + 4], b = name[at + 5];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

int scenario_position_of(const ScenarioList& list, int number) {
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (scenario_number_of(list.entries[i].name) == number) return static_cast<int>(i);
  return -1;
}

void choose_scenario(PlayerShip* p, int number) {
  // A name that gave no number arrives here as -1 and leaves the career unchanged.
  if (!p || number < 0) return;
  p->TakeUpScenario(number);
  p->money = static_cast<uint32_t>(p->salary);
}
