// The mission's texts file: the messages its scripts post, their voice sample names and the
// names of the guests they bring aboard, in the language of the settings.
#include <cstdio>
#include <cstring>

#include "ai/script.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "shell/language.h"
#include "world/fatal.h"
#include "world/objects.h"

namespace {

constexpr int kLanguages = 5;
constexpr int kEntryBytes = 4 * kLanguages;
constexpr int kLastNumber = 99;

char** g_mission_texts = nullptr;
int g_mission_text_count = 0;

uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The scenario and mission numbers name the file with two digits each; a commander without a
// scenario (999) reads the file of scenario 0.
int file_number(int n) { return n >= 0 && n <= kLastNumber ? n : 0; }

int current_language() {
  const int word = g_settings[0];
  return word >= 0 && word < kLanguages ? word : 0;
}

}  // namespace

void mission_texts_free() {
  for (int i = 0; g_mission_texts && i < g_mission_text_count; ++i) delete[] g_mission_texts[i];
  delete[] g_mission_texts;
  g_mission_texts = nullptr;
  g_mission_text_count = 0;
}

bool mission_texts_parse(const uint8_t* data, size_t size, int language) {
  mission_texts_free();
  if (!data || size < 4 || language < 0 || language >= kLanguages) return false;
  const uint32_t n = u32_at(data);
  if (n == 0) {
    g_mission_texts = new char*[1]{};
    return true;
  }
  if (uint64_t{n} * kEntryBytes + 4 > size) return false;
  char** table = new char*[n]{};
  bool ok = true;
  for (uint32_t i = 1; i < n && ok; ++i) {
    const uint64_t offset = u32_at(data + 4 + uint64_t{i} * kEntryBytes + 4 * language);
    ok = offset + 2 < size;
    if (!ok) break;
    const auto* text = reinterpret_cast<const char*>(data + offset + 2);
    const size_t room = size - static_cast<size_t>(offset) - 2;
    const auto* end = static_cast<const char*>(std::memchr(text, '\0', room));
    ok = end != nullptr;
    if (!ok) break;
    const size_t length = static_cast<size_t>(end - text);
    table[i] = new char[length + 1];
    std::memcpy(table[i], text, length + 1);
  }
  g_mission_texts = table;
  g_mission_text_count = static_cast<int>(n);
  if (!ok) mission_texts_free();
  return ok;
}

void mission_texts_load() {
  mission_texts_free();
  char name[32];
  const int scenario = g_player_ship ? file_number(g_player_ship->scenario) : 0;
  const int mission = g_player_ship ? file_number(g_player_ship->mission) : 0;
  std::snprintf(name, sizeof name, "VORK%02d%02d.DAT", scenario, mission);
  MfsSlot* slot = MfsFindEntry(kWorldLibrary, name);
  const uint8_t* data = DerefLink(kWorldLibrary, slot);
  if (data && mission_texts_parse(data, slot->size, current_language())) return;
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Mission texts %s missing or broken\n", name);
  world_fatalf(1, "%s %s\n", translate("SCRIPT_BAD_ACM"), name);
}

const char* mission_text(int index) {
  if (!g_mission_texts) mission_texts_load();
  if (!g_mission_texts || index < 0 || index >= g_mission_text_count || !g_mission_texts[index]) return "";
  return g_mission_texts[index];
}

int mission_text_count() { return g_mission_texts ? g_mission_text_count : 0; }
