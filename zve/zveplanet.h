// Physical planets: entering one (its global bitmap, climate, palette and tile map), the
// climate bands, and the map window of one tile around the camera, reassembled from up to
// four cached map sections as the camera moves on. A planet is size x size tiles of 2,040,000
// global units each and wraps in both directions; positions reach beyond 8,000,000, so every
// product is taken in 64 bits.
#pragma once
#include <cstdint>
#include <vector>

#include "k3d/k3drecords.h"
#include "zve/zvecfg.h"

struct ZveMapSection;

constexpr int64_t kZveTileUnits = 2040000;      // global units a tile is wide
constexpr int64_t kZveCellGlobalUnits = 8000;   // global units a cell is wide
constexpr int64_t kZveWindowBack = 1016000;     // camera to the window's corner A (127 cells)
constexpr int64_t kZveWindowAhead = 1024000;    // camera to the corners beyond it
constexpr int kZveMaxPatternMaps = 16;          // pattern numbers stay below the zone range
constexpr int kZveFirstZone = 16;               // tile values 16.. are zones
constexpr int kZveFirstSea = 240;               // tile values 240..255 are sea, 255 - coast code
constexpr int kZveSeaFirstPixel = 176, kZveSeaLastPixel = 191;  // sea colours of a global bitmap
constexpr int kZveMaxPlanetSize = 1024;         // tiles a side; W stays within 32 bits
constexpr int32_t kZveViewCentre = 1016 << 16;  // the camera's map position after a reload

// The camera as the host hands it over: its axes, its map position inside the window
// (16.16) and, in the fine position fields, its global position.
using TerrainView = K3dFrame;

// The entered planet and its environment; null while none is entered or current.
extern ZvePhysicalPlanet* g_zve_current_planet;
extern ZvePlanetType* g_zve_current_planet_type;
extern ZveClimate* g_zve_current_climate;
extern int g_zve_climate_number;   // the current climate's place in its type's list
extern int g_zve_current_map_index;

// The picture of the whole planet: 8-bit pixels, row-major, with its 6-bit palette.
struct ZveGlobalBitmap {
  std::vector<uint8_t> pixels;  // empty while none is loaded
  int width = 0, height = 0;
  uint8_t palette[768] = {};
};
extern ZveGlobalBitmap g_zve_global_bitmap;
constexpr int kZvePltWidth = 512, kZvePltHeight = 256;
constexpr int kZvePcxGbmWidth = 1024, kZvePcxGbmHeight = 512;
constexpr long kZvePltBytes = long(kZvePltWidth + 1) * kZvePltHeight;  // 131,328

// size x size tile values, row-major: below 16 a map of the planet type, 16..239 zone
// v - 16, 240..255 sea with coast code 255 - v.
extern std::vector<uint8_t> g_zve_tile_map;
extern int g_zve_tile_size;

extern uint8_t g_zve_palette[768];    // the current climate's palette
extern int32_t g_zve_fog_distance;    // (fog + 1) x 10.0 map units, 16.16
// Global position of the window's cell (0, 0).
extern int64_t g_zve_window_origin_x, g_zve_window_origin_y;

// Coast code bits of a sea tile: which neighbours are land.
constexpr int kZveCoastAbove = 1, kZveCoastRight = 2, kZveCoastBelow = 4, kZveCoastLeft = 8;

// Enters the planet of the name ("default" when there is none) and assembles the window around
// the view, whose map position goes to the window's centre. 1.
int zveEnterPhysicalPlanet(const char* name, TerrainView* view);
// Selects the type and climate, reads the type's first map and loads the climate's palette: 1,
// or 0 with nothing changed when no type of that name lists that climate.
int zveSetEnvironment(const char* type_name, const char* climate_name);
// Climate n of the current type, its palette loaded and the texture slots emptied.
void zveSetClimate(int n);
// Reassembles the window around the view's global position. 1.
int zveReloadDynamicMap(TerrainView* view);
// Copies source columns x1..x2 - 1 and rows y1..y2 - 1 of the section to the window from
// (dx, dy), with their extended textures and (while placement is on) placed objects, whose ids
// take the planet's seed and the tile value v.
void DoDataTransfer(ZveMapSection* section, int x1, int y1, int x2, int y2, int dx, int dy, int v, int tile_index,
                    int pattern, const ZveRegion* region);
// The engine's own view update: climate from the view's y, a reload near the window's edge.
void zveUpdateView(TerrainView* view);

// The climate band of global y on a planet of width W with count climates: from 0 at the
// first pole to count - 1 at the equator and back, always within 0..count - 1.
int zveClimateBandOf(int64_t width, int count, int64_t y);
// The same on the planet's type; a planet without one is fatal.
int zveClimateBand(const ZvePhysicalPlanet* planet, int64_t y);

// The helpers over the entered planet's tiles (x, y global, within 0 .. W - 1).
int zveMapNumberAt(const ZvePlanetType* type, int64_t x, int64_t y);
int zvePatternMapNumber(const ZvePlanetType* type, int64_t x, int64_t y);
const ZveRegion* zveFindRegionOverride(int64_t x, int64_t y);
int zveTileIndex(int64_t x, int64_t y);
int zveLocalCell(int64_t coordinate);
int zveClampCell(int cell);
void zveBuildTileMap(int size);
int zveGlobalBitmapPixel(int64_t x, int64_t y);
// The coast code of tile (tx, ty) from its four neighbours, wrapping around the planet.
int zveCoastCode(int tx, int ty);

// The global bitmap of the planet by its gbmstyle: ste\<gbm>.plt with ste\<gbmpal>.pal, or
// ste\<gbm>.pcx of 1024 x 512; another style keeps the previous one. A picture that cannot be
// had ends the program ("Cannot load GBM", "Cannot load GBM palette").
void zveLoadGlobalBitmap(const ZvePhysicalPlanet* planet);

// The entered planet, bitmap and tile map forgotten (tear-down, tests).
void zveResetPlanetGlobals();
