// The game's 256-colour palette and the colour tables derived from it: loading palettes,
// fades to and from black, daylight on planet surfaces, and the 64-level ramp, shade,
// brightness/fog and blend tables that drawing code uses instead of colour arithmetic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One palette entry: 6-bit components.
struct PaletteRgb {
  uint8_t r, g, b;
};

// 256 entries; the file image is the 768 bytes of the triples in order.
struct Palette {
  PaletteRgb entry[256];
};
static_assert(sizeof(Palette) == 768);

constexpr size_t kPaletteBytes = 768;

// The fixed layout of the game palette.
constexpr int kStandardColourLast = 15;   // 0-15 standard colours
constexpr int kGreyRampFirst = 16;        // 16-63 the grey ramp
constexpr int kGreyRampLast = 63;
constexpr int kGreyMapBase = 64;          // the grey map uses the ramp 64-95 (64 + max / 2)
constexpr int kFogRampFirst = 160;        // 160-255 come from a region's palette
constexpr int kPlanetRampA = 160;         // 160-191, 192-223, 224-239: planet ramps
constexpr int kPlanetRampB = 192;
constexpr int kPlanetRampC = 224;
constexpr int kSkyRampFirst = 240;        // 240-254: the sky ramp lit by the daylight
constexpr int kFogColour = 254;           // a planet's fog colour
constexpr int kWhite = 255;               // always (63, 63, 63)

using ColourTable = uint8_t[64][256];

extern Palette g_palette;
extern ColourTable g_shade_table_a;        // the ramp table
extern ColourTable g_shade_table_b;        // the second shade table
extern ColourTable g_brightness_table;     // rows 0-31 brightness, 32-63 fog
extern uint8_t g_colour_level[256];        // red + red / 4 of the fogged entries
extern const uint8_t* g_level_rows_a[64][64];      // ramp table row max(a, b)
extern const uint8_t* g_level_rows_b[64][64];      // second shade table row max(a, b)
extern const uint8_t* g_level_rows_min_b[64][64];  // second shade table row min(a, b)
extern uint8_t g_grey_map[256];

extern int g_palette_faded;      // 1 while faded to black (the program starts faded)
extern int g_daylight_level;     // 10-60, or -1 to force a recomputation
extern int g_daylight_changed;   // the last daylight computation changed the palette
extern int g_time_of_day;        // 0-999
extern int g_daylight;           // 63 while the sun is up, 0 at night

void palette_load(const char* name, int planet);
void palette_fade_out();
void palette_fade_in();
int palette_daylight();
void palette_region_fog();
void build_fog_tables(Palette* palette, int first, int end, int search_first, int search_end,
                      int fog_r, int fog_g, int fog_b);
void init_gmap();
void build_grey_map();
void grey_panel(int x1, int y1, int x2, int y2);

// palette_daylight for a known time of day (0-999) on a planet with an atmosphere.
int palette_daylight_at(int time_of_day);

// palette_region_fog with the climate's palette already at hand.
void palette_apply_climate(const Palette& planet);

// The palette file image: exactly 768 bytes (a longer file is read for its first 768).
bool read_palette(std::span<const uint8_t> bytes, Palette* out);
void write_palette(const Palette& palette, uint8_t out[kPaletteBytes]);

// Where a palette's bytes came from. The game reads palettes only as files of the data
// folder ste\; the size check also knows library records, which nothing fetches so far.
enum class PaletteOrigin { File, Library };

struct PaletteBytes {
  std::string path;        // for the log lines
  PaletteOrigin origin = PaletteOrigin::File;
  std::vector<uint8_t> bytes;  // at most 768 from a file, the whole record from a library
  int open_error = 0;          // errno of a file that was found in no place that opened
};

// Finds a palette file by name ("%s.PAL", "DEFAULT.PAL") in the data folder ste\: the working
// directory's copy first, then the data path (never in the resource libraries). False when it
// is in neither.
bool palette_fetch(const std::string& file_name, PaletteBytes* out);

// Checks fetched bytes: a file shorter than 768 bytes or a record of another size is refused
// with a report line; components above 63 are reported and read as 63.
bool palette_bytes_usable(const PaletteBytes& fetched);
// What makes a palette file of ste\ damaged: "<file>: <fault>" with the file by its name in the
// run folder (short, or a component above 63, which no 6-bit palette holds); "" when it is sound
// or not there, which *present tells.
std::string palette_file_fault(const std::string& file_name, bool* present);
// What keeps DEFAULT.PAL, every picture's palette and every other's fall-back, from being the
// game's palette: palette_file_fault, or that it is missing; "" when it is sound.
std::string palette_default_fault();

// Sets display palette entries (6-bit triples). Tests may watch them through the hook.
using SetDacsHook = void (*)(int start, int count, const uint8_t* rgb);
void palette_set_dacs_hook(SetDacsHook hook);
void palette_set_dacs(int start, int count, const uint8_t* rgb);
