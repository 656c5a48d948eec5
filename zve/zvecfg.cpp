// zve.cfg: the line syntax, the two passes with their includes, the section readers and the
// class lists.
#include "zve/zvecfg.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zve/zve.h"
#include "zve/zvemfs.h"

// The tables are filled from zve.cfg in two passes: zveParseCfg1 counts the sections, the tables
// are then allocated to those counts, and zveParseCfg2 has one reader fill one record per section.
// The readers do not reset every counter inside a record, so the tables must arrive zeroed.
// zveBuildClassLists runs after that, since its lists point into the object table. Malformed input
// mostly ends in the fatal exit, so the readers return no error codes.
ZvePlanetType* g_zve_planets = nullptr;
int g_zve_planet_count = 0;
ZvePhysicalPlanet* g_zve_physical_planets = nullptr;
int g_zve_physical_planet_count = 0;
ZveClimate* g_zve_climates = nullptr;
int g_zve_climate_count = 0;
ZveTextureDesc* g_zve_textures = nullptr;
int g_zve_texture_count = 0;
ZveObjectDesc* g_zve_objects = nullptr;
int g_zve_object_count = 0;
ZveForeignEntry* g_zve_foreign = nullptr;
int g_zve_foreign_count = 0;

// The position of a word is also its index in g_zve_class_lists and g_zve_class_counts. An object
// whose class matches none of the words exactly is in no list.
const char* const g_zve_class_words[kZveClassCount] = {
    "dynamic", "static", "nfleet", "airborne", "naval", "compound", "special"};
// Each list owns only its array of pointers; the objects belong to g_zve_objects, so the lists go
// stale when that table is freed or moved. A class without objects has a null list.
ZveObjectDesc** g_zve_class_lists[kZveClassCount] = {};
int g_zve_class_counts[kZveClassCount] = {};

namespace {

// A line holds at most 80 characters; a longer one is read in pieces of 80.
constexpr int kLineMax = 80;
using Line = char[kLineMax + 1];

// Records filled by the second pass so far, per table.
int g_planet_index, g_pplanet_index, g_climate_index, g_texture_index, g_object_index,
    g_foreign_index;

// kForeign stands for every bracketed line that is none of the others, so an unknown section is
// kept as text and not refused.
enum class Section { kPlanet, kPhysicalPlanet, kClimate, kTexture, kObject, kInclude, kEnd,
                     kForeign };

// The next line that is no comment, cut at its first ";"; false at the end of the file.
bool next_line(K3dMemFile* f, Line& line) {
  for (;;) {
    // Line is passed by reference, so sizeof gives the 81 bytes of the array and not the size of a
    // pointer.
    if (!zveCfgGets(line, sizeof line, f)) return false;
    // Only a ";" in the first column drops the line. With blanks before it, the line comes back as
    // those blanks, which match no key.
    if (line[0] == ';') continue;
    if (char* comment = std::strchr(line, ';')) *comment = 0;
    return true;
  }
}

// Brackets anywhere on the line count, so an entry line such as name=a[1] ends its entry and is
// taken as a foreign section. Both passes use this same test, which keeps their counts in step.
bool is_section(const char* line) { return std::strchr(line, '[') && std::strchr(line, ']'); }

// The match is case-sensitive and ignores text around the tag: "[planet] x" is a planet,
// "[Planet]" is foreign.
Section classify(const char* line) {
  if (std::strstr(line, "[planet]")) return Section::kPlanet;
  if (std::strstr(line, "[physical_planet]")) return Section::kPhysicalPlanet;
  if (std::strstr(line, "[climate]")) return Section::kClimate;
  if (std::strstr(line, "[texture]")) return Section::kTexture;
  if (std::strstr(line, "[object]")) return Section::kObject;
  if (std::strstr(line, "[include]")) return Section::kInclude;
  if (std::strstr(line, "[end]")) return Section::kEnd;
  return Section::kForeign;
}

// The entry's next line; false at the next section line, which is then read again by the
// main loop, or at the end of the file.
bool entry_line(K3dMemFile* f, Line& line) {
  int64_t at = 0;
  // The position is taken before reading because next_line may skip comments; going back to it
  // passes over them once more, which does no harm.
  zveCfgGetPos(f, &at);
  if (!next_line(f, line)) return false;
  if (!is_section(line)) return true;
  zveCfgSetPos(f, &at);
  return false;
}

// Finds the key anywhere in the line, so one line can satisfy several keys: dh_class=3 also holds
// "class=". The readers therefore test every key in turn without else.
bool has(const char* line, const char* key) { return std::strstr(line, key) != nullptr; }

// The line's value: after its first "=", trimmed.
std::string value_of(const char* line) {
  // Only the first "=" splits, so a=b=c gives "b=c". A line without one gives an empty value, and
  // blanks right after the "=" stay.
  const char* eq = std::strchr(line, '=');
  if (!eq) return {};
  Line copy;
  // zveTrimValue cuts in place, so it works on a copy; the caller still tests the line for further
  // keys. The tail of a Line always fits another Line.
  std::strcpy(copy, eq + 1);
  return zveTrimValue(copy);
}

// A decimal integer as atoi reads one: leading blanks, a sign, digits; 0 without any. Values
// beyond 32 bits are held at the nearest end.
int32_t number(const char* text, char** end = nullptr) {
  // Read in 64 bits first so that the clamp sees the true size: 4294967295 becomes 2147483647 and
  // not -1. Without digits the result is 0 and end is left at text, which read_extents uses to
  // stop.
  const long long v = std::strtoll(text, end, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
int32_t number(const std::string& text) { return number(text.c_str()); }

// Names the reader, section and key of a value the fixed records cannot hold.
struct Where {
  const char* reader;
  const char* section;
};
// Never returns, so callers go on without a check. A message reads like "ReadPlanet(): [planet]
// map= more than 32 maps".
[[noreturn]] void refuse(const Where& w, const char* key, const char* what) {
  zveFatalErrorf("%s(): [%s] %s %s", w.reader, w.section, key, what);
}

void put_text(char* field, size_t size, const std::string& value, const Where& w,
              const char* key) {
  // The size includes the terminating zero: a field of 16 bytes takes 15 characters, and a value
  // of 16 is refused, not cut.
  if (value.size() >= size) {
    char what[64];
    std::snprintf(what, sizeof what, "is longer than %zu characters", size - 1);
    refuse(w, key, what);
  }
  std::memcpy(field, value.c_str(), value.size() + 1);
}
template <size_t N>
void put_name(char (&field)[N], const std::string& value, const Where& w, const char* key) {
  // N is deduced from the field, so this works only on array members; for a pointer with a
  // separate size, put_text is called directly.
  put_text(field, N, value, w, key);
}

// The next record of a table, as counted by the first pass.
template <class Record>
Record& next_record(Record* table, int index, int count, const char* section) {
  // Stops before writing past the table. It also catches a second pass run without a first, where
  // the count is 0 and the table null.
  if (index >= count)
    zveFatalErrorf("zveParseCfg2(): more [%s] sections than the first pass counted", section);
  return table[index];
}

// Text up to the next comma (or the end), and where the text after that comma begins (null
// when there is none).
std::string field(const char* text, const char** rest) {
  // For "a,b" the result is "a" and rest points at "b". For "a," rest points at an empty string
  // and is not null, so an empty last field still counts as a field.
  const char* comma = std::strchr(text, ',');
  *rest = comma ? comma + 1 : nullptr;
  return comma ? std::string(text, comma) : std::string(text);
}

// Compares only the first seven characters, and the word must open the field: in "1, default" the
// blank makes the second field a number, which reads as 0.
bool is_default(const std::string& f) { return f.compare(0, 7, "default") == 0; }

// The fields are x1,y1,x2,y2,race,caste,skill,techlev,deflev and an optional name.
void read_region(ZvePhysicalPlanet& p, const std::string& value, const Where& w) {
  std::string fields[10];
  int n = 0;
  // Stops after ten fields, so a name ends at its first comma and the rest of the line is dropped.
  for (const char* at = value.c_str(); at && n < 10;) fields[n++] = field(at, &at);
  if (n < 9) refuse(w, "region=", "has fewer than nine fields");
  // The zeroed block gives a null next, which the append below relies on, and an empty name, which
  // strncat needs to start from.
  ZveRegion* r = static_cast<ZveRegion*>(std::calloc(1, sizeof(ZveRegion)));
  if (!r) zveFatalError("ReadPPlanet(): malloc for region failed");
  r->x1 = number(fields[0]);
  r->y1 = number(fields[1]);
  r->x2 = number(fields[2]);
  r->y2 = number(fields[3]);
  // "default" takes the entry's values as read so far.
  r->race = is_default(fields[4]) ? p.dh_race : number(fields[4]);
  r->caste = is_default(fields[5]) ? -1 : number(fields[5]);
  r->skill = is_default(fields[6]) ? -1 : number(fields[6]);
  r->techlev = is_default(fields[7]) ? p.techlev : number(fields[7]);
  r->deflev = is_default(fields[8]) ? p.deflev : number(fields[8]);
  // A long region name is cut to fit, unlike the names that go through put_name, which are
  // refused.
  if (n == 10) std::strncat(r->name, fields[9].c_str(), kZveRegionNameSize - 1);
  // Walks to the null link at the tail so that the regions keep the order of the file; with an
  // empty list that link is p.regions itself.
  ZveRegion** end = &p.regions;
  while (*end) end = &(*end)->next;
  *end = r;
  ++p.region_count;
}

void read_mzone(ZvePhysicalPlanet& p, const std::string& value, const Where& w) {
  if (p.mzone_count >= kZveMaxMzones) refuse(w, "mzone=", "more than 64 zones");
  const char* y = nullptr;
  const char* x = nullptr;
  const std::string name = field(value.c_str(), &x);
  // Called only to find y; the text it returns is not needed. For "alpha,10,20" x points at
  // "10,20", which number() reads as 10 because it stops at the comma, and y points at "20".
  if (x) field(x, &y);
  if (!y) refuse(w, "mzone=", "is not name,x,y");
  ZveMzone& zone = p.mzones[p.mzone_count];
  put_name(zone.name, name, w, "mzone=");
  zone.x = number(x);
  zone.y = number(y);
  ++p.mzone_count;
}

// Gives 0 for an unknown word, which ReadPPlanet takes as a refusal, so no flag here may have the
// value 0.
int32_t planet_flag(const std::string& word) {
  static const struct {
    const char* word;
    int32_t flag;
  } kFlags[] = {{"floating_objects", kZveFloatingObjects}, {"no_naval_objects", kZveNoNavalObjects},
                {"no_air_objects", kZveNoAirObjects},      {"no_compound_objects", kZveNoCompoundObjects},
                {"no_dynamic_objects", kZveNoDynamicObjects}, {"no_autogen", kZveNoAutogen},
                {"ag_regions_only", kZveAgRegionsOnly}};
  for (const auto& f : kFlags)
    if (word == f.word) return f.flag;
  return 0;
}

// An unknown word gives 0, and ReadTexture stores that without refusing it.
int32_t colour_word(const std::string& word) {
  static const struct {
    const char* word;
    int32_t colour;
  } kColours[] = {{"grey", 32}, {"red", 64}, {"green", 160}, {"brown", 192}, {"blue", 224}};
  for (const auto& c : kColours)
    if (word == c.word) return c.colour;
  return 0;
}

// tcoords= pairs, a field at a time; a field beginning with a backslash goes on at the start of
// the next line.
void read_tcoords(K3dMemFile* f, ZveObjectDesc& o, const std::string& value) {
  Line next;
  // The text is held here because at points into it. Each continuation line replaces the text, so
  // at must be set again right after.
  std::string text = value;
  const char* at = text.c_str();
  auto next_field = [&](bool second) -> const char* {
    // The backslash is looked for only at the start of a field. "1,2,\" followed by "3,4" gives
    // the pairs (1,2) and (3,4), while "1,2\" ends the list after one pair.
    while (at && *at == '\\') {
      // Uses next_line and not entry_line, so a continuation line is taken even when it looks like
      // a section. The second pass can then meet fewer sections than the first counted.
      if (!next_line(f, next)) {
        at = nullptr;
        break;
      }
      text = zveTrimValue(next);
      at = text.c_str();
    }
    // An empty rest ends the list, so a trailing comma after a full pair is accepted; ending after
    // an x alone is fatal.
    if (at && *at) return at;
    if (second) zveFatalError("zveReadObject(): odd number of ioo_coords is invalid");
    return nullptr;
  };
  for (;;) {
    const char* x = next_field(false);
    if (!x) return;
    field(x, &at);
    // Converted before the y is fetched: a backslash between the two replaces the text, and x
    // would then point into the old one.
    const int32_t vx = number(x);
    const char* y = next_field(true);
    field(y, &at);
    if (o.ioo_count >= kZveMaxIoo) zveFatalError("zveReadObject(): too many ioo_coords");
    o.ioo_x[o.ioo_count] = vx;
    o.ioo_y[o.ioo_count] = number(y);
    ++o.ioo_count;
  }
}

// Up to nine numbers separated by blanks; those missing stay as they are.
void read_extents(ZveObjectDesc& o, const std::string& value) {
  const char* at = value.c_str();
  for (int i = 0; i < kZveExtents; ++i) {
    char* end = nullptr;
    const int32_t v = number(at, &end);
    // No progress means no number is left. Commas do not separate here: "1,2" sets only the first
    // extent.
    if (end == at) break;
    o.extents[i] = v;
    at = end;
  }
}

struct Include {
  K3dMemFile* current;
  K3dMemFile* outer;  // the file an include returns to; null outside one
};

// [include]: the next line names the file; it is read in place of the current one until its
// own [end].
void open_include(Include& in, const char* pass) {
  // There is a single outer slot, so a nested include would lose the file to return to.
  if (in.outer) zveFatalErrorf("%s(): [include] inside an included file", pass);
  Line line;
  // Only the "=" is required and the key before it is not checked: file=extra opens extra.cfg.
  if (!next_line(in.current, line) || !std::strchr(line, '='))
    zveFatalError("Invalid [include] directive");
  std::string name = value_of(line);
  if (name.find(".cfg") == std::string::npos && name.find(".ini") == std::string::npos)
    name += ".cfg";
  K3dMemFile* file = zveCfgOpen(name.c_str(), "r");
  if (!file) zveFatalErrorf("%s(): Cannot open included file", pass);
  // The outer file stays open with its position just after the name line, so reading goes on there
  // once the included file ends.
  in.outer = in.current;
  in.current = file;
}

// The main loop of both passes: each section line but [include] and [end] goes to the
// callback with the file it is read from. The end of any file ends the pass.
template <class OnSection>
void main_loop(K3dMemFile* f, const char* pass, OnSection on_section) {
  Include in{f, nullptr};
  Line line;
  while (next_line(in.current, line)) {
    // Skips whatever stands between sections. In the first pass this includes the lines of the
    // entries, since its callback reads nothing; in the second the readers have already consumed
    // them.
    if (!is_section(line)) continue;
    const Section s = classify(line);
    if (s == Section::kInclude) {
      open_include(in, pass);
    } else if (s == Section::kEnd) {
      // Outside an include, [end] ends the pass and the text after it is not read.
      if (!in.outer) break;
      zveCfgClose(in.current);
      in.current = in.outer;
      in.outer = nullptr;
    } else {
      // An entry cannot run across files, since [include] and [end] are section lines and end it
      // as well.
      on_section(s, in.current, line);
    }
  }
  // Reached with an include still open when that file ran out before its [end]. The file passed in
  // is left open for the caller.
  if (in.outer) zveCfgClose(in.current);
}

void free_foreign_lines(ZveForeignEntry& e) {
  for (ZveForeignLine* l = e.lines; l;) {
    ZveForeignLine* next = l->next;
    std::free(l->text);
    std::free(l);
    l = next;
  }
  e.lines = nullptr;
}

}  // namespace

// Works in place and returns the same pointer; leading blanks stay. "abc \t" becomes "abc", while
// "abc\t " keeps its tab and loses only the blank.
char* zveTrimValue(char* text) {
  if (char* nl = std::strchr(text, '\n')) *nl = 0;
  const size_t n = std::strlen(text);
  size_t run = n;
  while (run > 0 && (text[run - 1] == ' ' || text[run - 1] == '\t')) --run;
  // The trailing run is cut from its first blank: a tab right after the value stays.
  for (size_t i = run; i < n; ++i) {
    if (text[i] == ' ') {
      text[i] = 0;
      break;
    }
  }
  return text;
}

// Adds to the global counts without clearing them, so they must be 0 at the start, as
// zveFreeTables leaves them.
void zveParseCfg1(K3dMemFile* f) {
  int64_t start = 0;
  zveCfgGetPos(f, &start);
  main_loop(f, "zveParseCfg1", [](Section s, K3dMemFile*, const char*) {
    switch (s) {
      case Section::kPlanet: ++g_zve_planet_count; break;
      case Section::kPhysicalPlanet: ++g_zve_physical_planet_count; break;
      case Section::kClimate: ++g_zve_climate_count; break;
      case Section::kTexture: ++g_zve_texture_count; break;
      case Section::kObject: ++g_zve_object_count; break;
      // Only foreign sections arrive here, because main_loop handles [include] and [end] itself.
      default: ++g_zve_foreign_count; break;
    }
  });
  // Returns to where the pass began so that zveParseCfg2 can read the same stream and meet the
  // same sections; included files are opened afresh in each pass.
  zveCfgSetPos(f, &start);
}

void zveParseCfg2(K3dMemFile* f) {
  // Each reader raises its own index as its last step, so an index counts only entries that passed
  // their checks.
  g_planet_index = g_pplanet_index = g_climate_index = g_texture_index = g_object_index =
      g_foreign_index = 0;
  main_loop(f, "zveParseCfg2", [](Section s, K3dMemFile* file, const char* line) {
    switch (s) {
      case Section::kPlanet: ReadPlanet(file); break;
      case Section::kPhysicalPlanet: ReadPPlanet(file); break;
      case Section::kClimate: ReadClimate(file); break;
      case Section::kTexture: ReadTexture(file); break;
      case Section::kObject: zveReadObject(file); break;
      default: ReadForeignEntries(file, line); break;
    }
  });
  // A tcoords= list may take a line that the first pass counted as a section.
  g_zve_planet_count = g_planet_index;
  g_zve_physical_planet_count = g_pplanet_index;
  g_zve_climate_count = g_climate_index;
  g_zve_texture_count = g_texture_index;
  g_zve_object_count = g_object_index;
  g_zve_foreign_count = g_foreign_index;
}

void ReadPlanet(K3dMemFile* f) {
  ZvePlanetType& p = next_record(g_zve_planets, g_planet_index, g_zve_planet_count, "planet");
  const Where w{"ReadPlanet", "planet"};
  bool type = false, climate = false, map = false;
  Line line;
  while (entry_line(f, line)) {
    const std::string v = value_of(line);
    if (has(line, "type=")) {
      put_name(p.type, v, w, "type=");
      type = true;
    }
    if (has(line, "climate=")) {
      // Checked before the store, because the count is also the index of the next free slot. The
      // count is not reset here and relies on the zeroed record.
      if (p.climate_count >= kZveMaxClimates) refuse(w, "climate=", "more than 8 climates");
      put_name(p.climates[p.climate_count++], v, w, "climate=");
      climate = true;
    }
    if (has(line, "map=")) {
      if (p.map_count >= kZveMaxMaps) refuse(w, "map=", "more than 32 maps");
      put_name(p.maps[p.map_count++], v, w, "map=");
      map = true;
    }
  }
  // At least one climate= and one map= are needed besides the type.
  if (!type || !climate || !map) zveFatalError("ReadPlanet(): required cfg entry missing");
  ++g_planet_index;
}

void ReadPPlanet(K3dMemFile* f) {
  ZvePhysicalPlanet& p = next_record(g_zve_physical_planets, g_pplanet_index,
                                     g_zve_physical_planet_count, "physical_planet");
  const Where w{"ReadPPlanet", "physical_planet"};
  p.flags = 0;
  p.dh_race = 0;
  p.gbmstyle = 0;
  p.region_count = 0;
  p.regions = nullptr;
  bool type = false, name = false, size = false, deflev = false, techlev = false, seed = false,
       fog = false, gbm = false, gbmpal = false;
  Line line;
  while (entry_line(f, line)) {
    const std::string v = value_of(line);
    // "default" is resolved at this moment: if dh_race=3 stands below the region line, that region
    // gets race 0, the value set above.
    if (has(line, "region=")) read_region(p, v, w);
    if (has(line, "flags=")) {
      // One word per flags= line; several lines are combined.
      const int32_t flag = planet_flag(v);
      if (!flag) refuse(w, "flags=", ("has an unknown flag word: " + v).c_str());
      p.flags |= flag;
    }
    if (has(line, "type=")) {
      put_name(p.type, v, w, "type=");
      type = true;
    }
    if (has(line, "gbmstyle=")) p.gbmstyle = number(v);
    if (has(line, "seed=")) {
      p.seed = number(v);
      seed = true;
    }
    if (has(line, "dh_race=")) p.dh_race = number(v);
    if (has(line, "fog=")) {
      p.fog = number(v);
      fog = true;
    }
    if (has(line, "name=")) {
      put_name(p.name, v, w, "name=");
      name = true;
    }
    if (has(line, "gbm=")) {
      put_name(p.gbm, v, w, "gbm=");
      gbm = true;
    }
    if (has(line, "gbmpal=")) {
      put_name(p.gbmpal, v, w, "gbmpal=");
      gbmpal = true;
    }
    if (has(line, "size=")) {
      p.size = number(v);
      size = true;
    }
    if (has(line, "techlev=")) {
      p.techlev = number(v);
      techlev = true;
    }
    if (has(line, "deflev=")) {
      p.deflev = number(v);
      deflev = true;
    }
    if (has(line, "mzone=")) read_mzone(p, v, w);
  }
  if (!type || !name || !size || !deflev || !techlev || !seed || !fog)
    zveFatalError("ReadPPlanet(): required cfg entry missing");
  // A gbm= needs its own gbmpal=. A gbmpal= alone is not refused, but is overwritten with
  // "default" below.
  if (gbm && !gbmpal) zveFatalError("ReadPPlanet(): required cfg entry missing (gbmpal)");
  if (!gbm) {
    std::strcpy(p.gbm, "default");
    std::strcpy(p.gbmpal, "default");
  }
  ++g_pplanet_index;
}

void ReadClimate(K3dMemFile* f) {
  ZveClimate& c = next_record(g_zve_climates, g_climate_index, g_zve_climate_count, "climate");
  const Where w{"ReadClimate", "climate"};
  c.site_texture_1 = 0;
  c.site_texture_2 = 0;
  // type, planet, palette and the four base textures, each required.
  struct Key {
    // The table holds plain pointers, which lose the array size, so each row carries its size for
    // put_text. A key given twice keeps its last value.
    const char* key;
    char* field;
    size_t size;
    bool seen;
  } keys[] = {{"type=", c.type, sizeof c.type, false},
              {"planet=", c.planet, sizeof c.planet, false},
              {"palette=", c.palette, sizeof c.palette, false},
              {"rock=", c.rock, sizeof c.rock, false},
              {"soil=", c.soil, sizeof c.soil, false},
              {"vegetation=", c.vegetation, sizeof c.vegetation, false},
              {"water=", c.water, sizeof c.water, false}};
  Line line;
  while (entry_line(f, line)) {
    const std::string v = value_of(line);
    if (has(line, "site=")) {
      const char* second = nullptr;
      const std::string first = field(v.c_str(), &second);
      // Both textures must be on the one line, as in site=12,13; without the line both stay 0.
      if (!second) refuse(w, "site=", "has no second texture");
      c.site_texture_1 = static_cast<int16_t>(number(first));
      c.site_texture_2 = static_cast<int16_t>(number(second));
    }
    for (Key& k : keys) {
      if (!has(line, k.key)) continue;
      put_text(k.field, k.size, v, w, k.key);
      k.seen = true;
    }
  }
  for (const Key& k : keys)
    if (!k.seen) zveFatalError("ReadClimate(): required cfg entry missing");
  ++g_climate_index;
}

void ReadTexture(K3dMemFile* f) {
  ZveTextureDesc& t = next_record(g_zve_textures, g_texture_index, g_zve_texture_count, "texture");
  const Where w{"ReadTexture", "texture"};
  // Defaults for entries without size= or scale=.
  t.size = 6;
  t.scale = 1;
  bool name = false, base = false, mapto = false;
  Line line;
  while (entry_line(f, line)) {
    std::string v = value_of(line);
    if (has(line, "id=")) t.id = static_cast<int16_t>(number(v));
    if (has(line, "size=")) t.size = number(v);
    if (has(line, "scale=")) t.scale = number(v);
    if (has(line, "name=")) {
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which a plain char above 127 may have.
      for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      put_name(t.name, v, w, "name=");
      name = true;
    }
    if (has(line, "transition=")) put_name(t.transition, v, w, "transition=");
    if (has(line, "base=")) {
      if (t.pair_count >= kZveMaxPairs) refuse(w, "base=", "more than 4 base/mapto pairs");
      // Stores without advancing; the mapto= line completes the pair and moves on. base=10 then
      // mapto=red gives base[0]=10, mapto[0]=64 and a pair_count of 1. A second base= before the
      // mapto= replaces the first.
      t.base[t.pair_count] = number(v);
      base = true;
    }
    if (has(line, "mapto=")) {
      if (t.pair_count >= kZveMaxPairs) refuse(w, "mapto=", "more than 4 base/mapto pairs");
      t.mapto[t.pair_count++] = colour_word(v);
      mapto = true;
    }
  }
  if (!name || !base || !mapto) zveFatalError("ReadTexture(): required cfg entry missing");
  ++g_texture_index;
}

void zveReadObject(K3dMemFile* f) {
  ZveObjectDesc& o = next_record(g_zve_objects, g_object_index, g_zve_object_count, "object");
  const Where w{"zveReadObject", "object"};
  // Marks an object without a site texture, since 0 could be a value given in the file.
  o.site_tx = -1;
  o.flags = 0;
  o.dh_class = o.dh_race = o.dh_caste = o.dh_skill = 0;
  o.altitude = 0;
  bool type = false, object_class = false, techlev = false, type_id = false, extents = false;
  Line line;
  while (entry_line(f, line)) {
    const std::string v = value_of(line);
    // May consume further lines of the file, but into its own buffer, so the tests below still see
    // the tcoords= line.
    if (has(line, "tcoords=")) read_tcoords(f, o, v);
    if (has(line, "flags=")) {
      // Unlike the flags of a physical planet, an unknown word is ignored here.
      if (v == "no_autogen") o.flags |= kZveObjectNoAutogen;
      if (v == "ioo") o.flags |= kZveObjectIoo;
    }
    if (has(line, "type=")) {
      put_name(o.type, v, w, "type=");
      type = true;
    }
    if (has(line, "tag_colour=")) put_name(o.tag_colour, v, w, "tag_colour=");
    // Also the dh_class= line: the last of the two wins.
    if (has(line, "class=")) {
      // With class=naval followed by dh_class=3 the field ends as "3", and zveBuildClassLists then
      // puts the object in no list.
      put_name(o.object_class, v, w, "class=");
      object_class = true;
    }
    if (has(line, "techlev=")) {
      o.techlev = number(v);
      techlev = true;
    }
    if (has(line, "altitude=")) o.altitude = number(v);
    if (has(line, "dh_class=")) o.dh_class = number(v);
    if (has(line, "dh_race=")) o.dh_race = number(v);
    if (has(line, "dh_caste=")) o.dh_caste = number(v);
    if (has(line, "dh_skill=")) o.dh_skill = number(v);
    if (has(line, "type_id=")) {
      o.type_id = number(v);
      type_id = true;
    }
    if (has(line, "site_tx")) o.site_tx = static_cast<int16_t>(number(v));
    if (has(line, "extents=")) {
      read_extents(o, v);
      extents = true;
    }
  }
  if (!type || !techlev || !object_class) zveFatalError("ReadObject(): required cfg entry missing");
  // These two are only logged; the record is kept and counted like the others.
  if (!type_id || !extents) zveLogf("$CFG$  readobject() \"%s\" mandatory entry missing\n", o.type);
  ++g_object_index;
}

void ReadForeignEntries(K3dMemFile* f, const char* section_line) {
  ZveForeignEntry& e =
      next_record(g_zve_foreign, g_foreign_index, g_zve_foreign_count, "foreign");
  // The name runs from the line's second character to its first "]".
  const char* start = section_line[0] ? section_line + 1 : section_line;
  const char* close = std::strchr(start, ']');
  const size_t length = close ? size_t(close - start) : std::strlen(start);
  // Clearing the whole field and copying at most one byte less leaves a terminating zero, so a
  // long section name is cut and not refused.
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.name, start, std::min(length, sizeof e.name - 1));
  e.lines = nullptr;
  ZveForeignLine** end = &e.lines;
  Line line;
  while (entry_line(f, line)) {
    // Lines without "=" are dropped, so each stored line has a value for zveGetForeignValue to
    // return.
    if (!std::strchr(line, '=')) continue;
    zveTrimValue(line);
    ZveForeignLine* node = static_cast<ZveForeignLine*>(std::calloc(1, sizeof(ZveForeignLine)));
    // Node and text are separate blocks, both released by free_foreign_lines. The node is linked
    // only once both exist.
    char* text = node ? strdup(line) : nullptr;
    if (!text) {
      std::free(node);
      zveFatalError("ReadForeignEntries() out of memory");
    }
    node->text = text;
    *end = node;
    // Keeping the address of the last link appends without walking the list and preserves file
    // order, which decides which of two equal keys is found.
    end = &node->next;
  }
  ++g_foreign_index;
}

// Counts each class first to size its list, then fills the lists in table order. It may be run
// again, since it frees the earlier lists.
void zveBuildClassLists() {
  for (int c = 0; c < kZveClassCount; ++c) {
    std::free(g_zve_class_lists[c]);
    g_zve_class_lists[c] = nullptr;
    g_zve_class_counts[c] = 0;
    for (int i = 0; i < g_zve_object_count; ++i)
      g_zve_class_counts[c] += std::strcmp(g_zve_objects[i].object_class, g_zve_class_words[c]) == 0;
    // Leaves the list null and avoids a request for zero bytes, whose result may be null and would
    // pass for a lack of memory.
    if (g_zve_class_counts[c] == 0) continue;
    g_zve_class_lists[c] = static_cast<ZveObjectDesc**>(
        std::calloc(size_t(g_zve_class_counts[c]), sizeof(ZveObjectDesc*)));
    if (!g_zve_class_lists[c]) zveFatalError("zveConfigure: out of memory");
  }
  int filled[kZveClassCount] = {};
  for (int i = 0; i < g_zve_object_count; ++i)
    for (int c = 0; c < kZveClassCount; ++c)
      if (std::strcmp(g_zve_objects[i].object_class, g_zve_class_words[c]) == 0)
        g_zve_class_lists[c][filled[c]++] = &g_zve_objects[i];
}

void zveFreeTables() {
  // Lists hanging off records are freed before the tables that hold their heads. If the second
  // pass stopped midway the counts still cover unfilled records, which is safe to walk only
  // because their heads are null.
  for (int i = 0; i < g_zve_physical_planet_count && g_zve_physical_planets; ++i) {
    for (ZveRegion* r = g_zve_physical_planets[i].regions; r;) {
      ZveRegion* next = r->next;
      std::free(r);
      r = next;
    }
  }
  for (int i = 0; i < g_zve_foreign_count && g_zve_foreign; ++i) free_foreign_lines(g_zve_foreign[i]);
  std::free(g_zve_planets);
  std::free(g_zve_physical_planets);
  std::free(g_zve_climates);
  std::free(g_zve_textures);
  std::free(g_zve_objects);
  std::free(g_zve_foreign);
  // Null pointers and zero counts make a second call harmless and let zveParseCfg1 start afresh.
  g_zve_planets = nullptr;
  g_zve_physical_planets = nullptr;
  g_zve_climates = nullptr;
  g_zve_textures = nullptr;
  g_zve_objects = nullptr;
  g_zve_foreign = nullptr;
  g_zve_planet_count = g_zve_physical_planet_count = g_zve_climate_count = g_zve_texture_count =
      g_zve_object_count = g_zve_foreign_count = 0;
  for (int c = 0; c < kZveClassCount; ++c) {
    std::free(g_zve_class_lists[c]);
    g_zve_class_lists[c] = nullptr;
    g_zve_class_counts[c] = 0;
  }
}

ZvePlanetType* zveFindPlanet(const char* type) {
  // A null name finds nothing, and of two entries with the same type the first in the file wins;
  // the other lookups by name work alike.
  for (int i = 0; type && i < g_zve_planet_count; ++i)
    if (std::strcmp(g_zve_planets[i].type, type) == 0) return &g_zve_planets[i];
  return nullptr;
}

ZvePhysicalPlanet* zveFindPhysicalPlanet(const char* name) {
  for (int i = 0; name && i < g_zve_physical_planet_count; ++i)
    if (std::strcmp(g_zve_physical_planets[i].name, name) == 0) return &g_zve_physical_planets[i];
  return nullptr;
}

ZveClimate* zveFindClimate(const char* climate, const char* planet_type) {
  for (int i = 0; climate && planet_type && i < g_zve_climate_count; ++i) {
    ZveClimate& c = g_zve_climates[i];
    // Both must match, so the same climate type can have a separate entry for each planet type.
    if (std::strcmp(c.type, climate) == 0 && std::strcmp(c.planet, planet_type) == 0) return &c;
  }
  return nullptr;
}

ZveObjectDesc* zveFindObject(const char* type) {
  for (int i = 0; type && i < g_zve_object_count; ++i)
    if (std::strcmp(g_zve_objects[i].type, type) == 0) return &g_zve_objects[i];
  return nullptr;
}

ZveObjectDesc* zveFindObjectById(int32_t type_id) {
  for (int i = 0; i < g_zve_object_count; ++i)
    if (g_zve_objects[i].type_id == type_id) return &g_zve_objects[i];
  return nullptr;
}

// The table takes the record's region list as it is.
int zveReplacePhysicalPlanet(const ZvePhysicalPlanet* record) {
  if (!record) return 0;
  // The entry is found by the name inside the record, so a replacement cannot rename a planet.
  ZvePhysicalPlanet* entry = zveFindPhysicalPlanet(record->name);
  if (!entry) return 0;
  // The copy shares the region nodes with the record. zveFreeTables later releases them with free,
  // so they must come from malloc or calloc and the caller must not free them.
  if (entry != record) *entry = *record;
  return 1;
}

const char* zveGetForeignValue(const char* section, const char* key) {
  for (int i = 0; section && key && i < g_zve_foreign_count; ++i) {
    // Sections may share a name: when the key is not in the first, the search goes on in the later
    // ones.
    if (std::strcmp(g_zve_foreign[i].name, section) != 0) continue;
    for (const ZveForeignLine* l = g_zve_foreign[i].lines; l; l = l->next) {
      // The key may match anywhere in the line: "speed" also finds max_speed=4. The first such
      // line decides the result.
      if (!std::strstr(l->text, key)) continue;
      const char* eq = std::strchr(l->text, '=');
      // The result points into the stored line, so it lasts only until zveFreeTables.
      return eq ? eq + 1 : nullptr;
    }
  }
  return nullptr;
}
