// The mission's texts file: the messages its scripts post, their voice sample names and the
// names of the guests they bring aboard, in the language of the settings.
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/script.h"
#include "gfx/gfx_links.h"
#include "host/fixed_field.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "shell/language.h"
#include "world/objects.h"

namespace {

constexpr int kLanguages = 5;
// A table entry holds one 4-byte offset for each of the 5 languages, so a text takes 20 bytes of
// the table.
constexpr int kEntryBytes = 4 * kLanguages;
constexpr int kLastNumber = 99;

// Null means that nothing is loaded, and mission_text then loads the file. The array and each text
// in it are owned here. A null entry reads as an empty text.
char** g_mission_texts = nullptr;
int g_mission_text_count = 0;

uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The scenario and mission numbers name the file with two digits each; a commander without a
// scenario (999) reads the file of scenario 0.
int file_number(int n) { return n >= 0 && n <= kLastNumber ? n : 0; }

// A settings word outside 0 to 4 falls back to language 0, so the result can index a table entry.
int current_language() {
  const int word = g_settings[0];
  return word >= 0 && word < kLanguages ? word : 0;
}

}  // namespace

// Works on a half-filled table too, since deleting a null entry does nothing; the parser relies on
// this when it refuses a file midway.
void mission_texts_free() {
  for (int i = 0; g_mission_texts && i < g_mission_text_count; ++i) delete[] g_mission_texts[i];
  delete[] g_mission_texts;
  g_mission_texts = nullptr;
  g_mission_text_count = 0;
}

// Keeps the whole table or nothing: the old texts go first, and each refusal frees what was read
// so far. `fault` may be null and is written only on a refusal.
bool mission_texts_parse(const uint8_t* data, size_t size, int language, std::string* fault) {
  mission_texts_free();
  std::string scratch;
  std::string& why = fault ? *fault : scratch;
  char text[160];
  auto refuse = [&](const char* format, auto... args) {
    std::snprintf(text, sizeof text, format, args...);
    why = text;
    mission_texts_free();
    return false;
  };
  if (language < 0 || language >= kLanguages) return refuse("no language %d", language);
  if (!data || size < 4) return refuse("%zu bytes, shorter than its count of texts", data ? size : 0);
  const uint32_t n = u32_at(data);
  // Entry 0 is always there, empty: a count of 0 is a table that is no table.
  if (n == 0) {
    if (size > 4) return refuse("a count of 0 texts with %zu bytes after it", size - 4);
    // The one null entry makes the table pointer non-null, so mission_text does not load the file
    // again at each call. The count stays 0, so every index still reads as empty.
    g_mission_texts = new char*[1]{};
    return true;
  }
  // Counted in 64 bits, as a large count times 20 would wrap in 32 bits and pass the size check.
  // With 3 texts the table ends at 64, the lowest offset a text may have.
  const uint64_t table_end = uint64_t{n} * kEntryBytes + 4;
  if (table_end > size) return refuse("a table of %u texts does not fit its %zu bytes", n, size);
  char** table = new char*[n]{};
  // Published before it is filled, so that a refusal in the loop frees the texts copied up to
  // then.
  g_mission_texts = table;
  g_mission_text_count = static_cast<int>(n);
  for (uint32_t i = 1; i < n; ++i) {
    // Text 2 in language 1 has its offset at byte 4 + 2 * 20 + 4 = 48.
    const uint64_t offset = u32_at(data + 4 + uint64_t{i} * kEntryBytes + 4 * language);
    // A text follows the table: its length, then its characters and a NUL.
    if (offset < table_end || offset + 2 >= size) return refuse("text %u lies outside the texts after the table", i);
    const auto* start = reinterpret_cast<const char*>(data + offset + 2);
    const size_t room = size - static_cast<size_t>(offset) - 2;
    // The search stops at the end of the file, so a text without a NUL is refused and not read
    // beyond the data.
    const auto* end = static_cast<const char*>(std::memchr(start, '\0', room));
    if (!end) return refuse("text %u runs past the end of the file", i);
    const size_t length = static_cast<size_t>(end - start);
    // The stored length is 16 bits, low byte first, and leaves out the NUL: a text of 5 characters
    // has the bytes 5 and 0 before it.
    if (length != (data[offset] | size_t{data[offset + 1]} << 8)) return refuse("text %u is not as long as its length says", i);
    if (holds_control_character(start, end)) return refuse("text %u holds a control character, not text", i);
    table[i] = new char[length + 1];
    std::memcpy(table[i], start, length + 1);
  }
  return true;
}

// Scenario 3 and mission 12 read VORK0312.DAT; without a player ship both numbers are 0. After a
// failure the table stays null, so the next mission_text call tries the file again.
void mission_texts_load() {
  mission_texts_free();
  char name[32];
  const int scenario = g_player_ship ? file_number(g_player_ship->scenario) : 0;
  const int mission = g_player_ship ? file_number(g_player_ship->mission) : 0;
  std::snprintf(name, sizeof name, "VORK%02d%02d.DAT", scenario, mission);
  MfsSlot* slot = MfsFindEntry(kWorldLibrary, name);
  const uint8_t* data = DerefLink(kWorldLibrary, slot);
  std::string fault;
  if (data && mission_texts_parse(data, slot->size, current_language(), &fault)) return;
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Mission texts %s missing or broken\n", name);
  world_record_refused(translate("SCRIPT_BAD_ACM"), name, data ? fault.c_str() : nullptr);
}

// Returns an empty string, not null, for a bad index or a missing text. The pointer holds only
// until the texts are freed or parsed again.
const char* mission_text(int index) {
  if (!g_mission_texts) mission_texts_load();
  if (!g_mission_texts || index < 0 || index >= g_mission_text_count || !g_mission_texts[index]) return "";
  return g_mission_texts[index];
}

int mission_text_count() { return g_mission_texts ? g_mission_text_count : 0; }
