// zve.cfg and the engine's descriptor tables: planet types, physical planets (with their
// regions and special zones), climates, terrain textures, surface objects and the sections the
// engine does not know (foreign entries, kept for the host). The file is read twice at
// start-up: the first pass counts the sections, so that each table is allocated once, the
// second fills them. Fixed records with the field sizes of the engine's tables; every name a
// file gives is checked against its field, and every error ends the program through
// zveFatalError.
#pragma once
#include <cstdint>

struct K3dMemFile;

constexpr int kZveNameSize = 17;        // type, planet, climate and zone names
constexpr int kZveShortNameSize = 9;    // file names without extension, texture and class names
constexpr int kZveRegionNameSize = 33;
constexpr int kZveTagColourSize = 32;
constexpr int kZveMaxClimates = 8;
constexpr int kZveMaxMaps = 32;
constexpr int kZveMaxMzones = 64;
constexpr int kZveMaxPairs = 4;         // base/mapto pairs of a texture
constexpr int kZveMaxIoo = 256;         // tcoords pairs of an object
constexpr int kZveExtents = 9;
constexpr int kZveExtX = 6, kZveExtY = 7, kZveExtZ = 8;  // the sizes among the extents

// Bytes of each record in the engine's tables, as the engine counts them.
constexpr int kZvePlanetTypeBytes = 449;
constexpr int kZvePhysicalPlanetBytes = 1696;
constexpr int kZveRegionBytes = 73;
constexpr int kZveClimateBytes = 83;
constexpr int kZveTextureBytes = 64;
constexpr int kZveObjectBytes = 2172;
constexpr int kZveForeignBytes = 21;

// [planet]
struct ZvePlanetType {
  char type[kZveNameSize];
  int32_t climate_count;
  char climates[kZveMaxClimates][kZveNameSize];  // in file order
  int32_t map_count;
  char maps[kZveMaxMaps][kZveShortNameSize];     // map number n is the n-th
};

// A special zone: the map named name on tile (x, y).
struct ZveMzone {
  char name[kZveNameSize];
  int32_t x, y;
};

// One region= line: an inclusive tile rectangle whose objects take this race, caste and skill
// (caste and skill -1: the object descriptor's).
struct ZveRegion {
  int32_t x1, y1, x2, y2;
  int32_t race, caste, skill;
  int32_t techlev, deflev;
  char name[kZveRegionNameSize];
  ZveRegion* next;
};

// Physical planet flag words.
constexpr int32_t kZveFloatingObjects = 0x01;
constexpr int32_t kZveNoNavalObjects = 0x02;
constexpr int32_t kZveNoAirObjects = 0x04;
constexpr int32_t kZveNoCompoundObjects = 0x08;
constexpr int32_t kZveNoDynamicObjects = 0x10;
constexpr int32_t kZveNoAutogen = 0x20;
constexpr int32_t kZveAgRegionsOnly = 0x40;

// [physical_planet]; the game looks one up by the lower-cased name of its surface region.
struct ZvePhysicalPlanet {
  char name[kZveNameSize];
  char type[kZveNameSize];   // the planet type
  int32_t flags;
  int32_t size;              // tiles per side
  int32_t techlev;
  int32_t deflev;            // density of generated objects
  int32_t seed;              // object generation, and the high half of object ids
  int32_t fog;               // the fog distance is (fog + 1) x 10.0 map units
  int32_t mzone_count;
  ZveMzone mzones[kZveMaxMzones];
  char gbm[kZveShortNameSize];     // the global bitmap
  char gbmpal[kZveShortNameSize];  // its palette
  int32_t gbmstyle;          // 0 ste\<gbm>.plt with ste\<gbmpal>.pal, 1 ste\<gbm>.pcx
  int32_t dh_race;
  int32_t region_count;
  ZveRegion* regions;        // in file order
};

// [climate]
struct ZveClimate {
  char type[kZveNameSize];    // the climate name used in planet types
  char planet[kZveNameSize];  // the planet type it belongs to
  // The base textures, texture classes 0 to 3.
  char rock[kZveShortNameSize];
  char soil[kZveShortNameSize];
  char vegetation[kZveShortNameSize];
  char water[kZveShortNameSize];
  char palette[kZveShortNameSize];  // zve\<palette>.pal
  int16_t site_texture_1, site_texture_2;
};

// [texture]
struct ZveTextureDesc {
  char name[kZveShortNameSize];  // lower-cased
  int16_t id;                    // 1024 and more: a texture named by number
  int32_t pair_count;
  int32_t base[kZveMaxPairs];    // start of a 16-colour ramp of the image
  int32_t mapto[kZveMaxPairs];   // start of the palette ramp that replaces it
  char transition[kZveShortNameSize];  // name prefix of the edge overlays
  int32_t size;                  // log2 of the side in pixels
  int32_t scale;
};

// Object descriptor flags.
constexpr int32_t kZveObjectNoAutogen = 0x01;
constexpr int32_t kZveObjectIoo = 0x02;

// [object]
struct ZveObjectDesc {
  int32_t type_id;
  char type[kZveShortNameSize];         // the 3D model and group name
  char object_class[kZveShortNameSize]; // the class word
  int32_t extents[kZveExtents];         // 16.16, as the 3D library's extent box
  int32_t techlev;
  int16_t site_tx;                      // texture painted under the object, -1 none
  char tag_colour[kZveTagColourSize];
  int32_t dh_class, dh_race, dh_caste, dh_skill;
  int32_t altitude;
  int32_t flags;
  int32_t ioo_count;
  int32_t ioo_x[kZveMaxIoo];            // cell offsets of the object's site
  int32_t ioo_y[kZveMaxIoo];
};

// Any other section: its lines that hold an "=", whole.
struct ZveForeignLine {
  char* text;
  ZveForeignLine* next;
};
struct ZveForeignEntry {
  char name[kZveNameSize];
  ZveForeignLine* lines;
};

// The tables, each one block of its count's records (null when the count is 0).
extern ZvePlanetType* g_zve_planets;
extern int g_zve_planet_count;
extern ZvePhysicalPlanet* g_zve_physical_planets;
extern int g_zve_physical_planet_count;
extern ZveClimate* g_zve_climates;
extern int g_zve_climate_count;
extern ZveTextureDesc* g_zve_textures;
extern int g_zve_texture_count;
extern ZveObjectDesc* g_zve_objects;
extern int g_zve_object_count;
extern ZveForeignEntry* g_zve_foreign;
extern int g_zve_foreign_count;

// The class lists: the objects of each class word, in file order; a list is allocated only
// when its count is not 0.
enum ZveClass {
  kZveDynamic, kZveStatic, kZveNfleet, kZveAirborne, kZveNaval, kZveCompound, kZveSpecial,
  kZveClassCount
};
extern const char* const g_zve_class_words[kZveClassCount];
extern ZveObjectDesc** g_zve_class_lists[kZveClassCount];
extern int g_zve_class_counts[kZveClassCount];

// Counts the sections of each kind into the table counts; leaves the file at its start.
void zveParseCfg1(K3dMemFile* f);
// Fills the allocated tables; each count becomes the records filled.
void zveParseCfg2(K3dMemFile* f);
// The readers of the second pass, called after their section line: each fills the next record
// of its table up to the next section line (or the end of the file) and checks it.
void ReadPlanet(K3dMemFile* f);
void ReadPPlanet(K3dMemFile* f);
void ReadClimate(K3dMemFile* f);
void ReadTexture(K3dMemFile* f);
void zveReadObject(K3dMemFile* f);
void ReadForeignEntries(K3dMemFile* f, const char* section_line);
// The class lists from the final class words of the objects.
void zveBuildClassLists();

// A key's value: the text ends at the newline, or at the first blank from which only blanks
// and tabs follow. In place; returns text.
char* zveTrimValue(char* text);

// Lookups: the first entry of that name (exact, case-sensitive), or null.
ZvePlanetType* zveFindPlanet(const char* type);
ZvePhysicalPlanet* zveFindPhysicalPlanet(const char* name);
ZveClimate* zveFindClimate(const char* climate, const char* planet_type);
ZveObjectDesc* zveFindObject(const char* type);
ZveObjectDesc* zveFindObjectById(int32_t type_id);
// Copies the record over the first table entry of its name: 1, or 0 when there is none.
int zveReplacePhysicalPlanet(const ZvePhysicalPlanet* record);
// The text after the first "=" of the first line holding the key, in the foreign entries of
// that name in file order; null when none.
const char* zveGetForeignValue(const char* section, const char* key);
// Every table to the console.
void zveDumpConfig();

// Frees the tables, regions, foreign lines and class lists; every count 0.
void zveFreeTables();
