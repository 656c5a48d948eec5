// Entering a physical planet, its environment and tile map, and the dynamic map window.
#include "zve/zveplanet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/hostfile.h"
#include "i32/video.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3dpcx.h"
#include "zve/zve.h"
#include "zve/zvemap.h"

// Turns a planet description and a view position into the map window around that view.
// zveEnterPhysicalPlanet loads the planet's picture, sets climate and palette, derives a map
// number for each tile and has zveReloadDynamicMap fill the window from the map sections under its
// four corners. For later positions zveUpdateView switches the climate and reloads the window once
// the view nears its edge. The steps hand their results on through globals, so their order
// matters: the tile size before the climate band, the picture and planet type before the tile map,
// the tile map before the window.
ZvePhysicalPlanet* g_zve_current_planet = nullptr;
ZvePlanetType* g_zve_current_planet_type = nullptr;
ZveClimate* g_zve_current_climate = nullptr;
int g_zve_climate_number = 0;
int g_zve_current_map_index = 0;
ZveGlobalBitmap g_zve_global_bitmap;
std::vector<uint8_t> g_zve_tile_map;
int g_zve_tile_size = 0;
uint8_t g_zve_palette[768];
int32_t g_zve_fog_distance = 0;
int64_t g_zve_window_origin_x = 0, g_zve_window_origin_y = 0;

namespace {

const char kRule[] = "==================================================\n";

void log_between_rules(const std::string& text) {
  zveLog(kRule);
  zveLog(text.c_str());
  zveLog(kRule);
}

// The planet's width in global units; 0 while none is entered.
int64_t planet_width() { return int64_t(g_zve_tile_size) * kZveTileUnits; }

// The remainder of a negative number is negative in C++, hence the second step: with width 1000,
// -30 becomes 970. A width of 0 gives 0 instead of a division by zero.
int64_t wrap(int64_t v, int64_t width) { return width > 0 ? ((v % width) + width) % width : 0; }

using File = std::unique_ptr<FILE, HostFileCloser>;

// ste\ + name on the primary path, else on the alternate path; the path opened goes to *path.
File open_picture(const std::string& name, std::string* path) {
  // The primary path wins. When neither opens, *path is left at the alternate name.
  for (const std::string& base : {g_zve_primary_path, g_zve_alternate_path}) {
    *path = base + "ste\\" + name;
    if (FILE* f = host_fopen(host_drive_path(*path), "rb")) return File(f);
  }
  return nullptr;
}

// Leaves the file at its start, so the caller can read at once. A failed seek gives -1, which
// load_plt's size test rejects like a short file.
long file_size(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long n = std::ftell(f);
  std::rewind(f);
  return n;
}

// 256 rows of 512 pixels, each followed by one skipped byte, the file's first row the bitmap's
// row 255; then the 768 bytes of the palette.
void load_plt(const ZvePhysicalPlanet* planet) {
  std::string path;
  File plt = open_picture(std::string(planet->gbm) + ".plt", &path);
  if (!plt || file_size(plt.get()) < kZvePltBytes) k3dFatalError("Cannot load GBM");
  std::vector<uint8_t> raw(static_cast<size_t>(kZvePltBytes));
  if (std::fread(raw.data(), 1, raw.size(), plt.get()) != raw.size()) k3dFatalError("Cannot load GBM");
  File pal = open_picture(std::string(planet->gbmpal) + ".pal", &path);
  uint8_t palette[768];
  if (!pal || std::fread(palette, 1, sizeof palette, pal.get()) != sizeof palette)
    k3dFatalError("Cannot load GBM palette");
  // The global bitmap is touched only after both files have been read in full.
  ZveGlobalBitmap& b = g_zve_global_bitmap;
  b.pixels.assign(size_t(kZvePltWidth) * kZvePltHeight, 0);
  // The source step is one byte longer than the row: file row 1 starts at byte 513 and lands in
  // bitmap row 254, at byte 130048.
  for (int row = 0; row < kZvePltHeight; ++row)
    std::memcpy(&b.pixels[size_t(kZvePltHeight - 1 - row) * kZvePltWidth], &raw[size_t(row) * (kZvePltWidth + 1)],
                kZvePltWidth);
  std::memcpy(b.palette, palette, sizeof palette);
  b.width = kZvePltWidth;
  b.height = kZvePltHeight;
}

// A version 5 PCX of exactly 1024 x 512 with its palette: the bitmap is read at that size, so a
// picture of another size would be read past its end.
void load_pcx(const ZvePhysicalPlanet* planet) {
  std::string path;
  // This open only finds out which path holds the picture. The handle closes at the end of the
  // condition, and the loader below opens the file again by name.
  if (!open_picture(std::string(planet->gbm) + ".pcx", &path)) k3dFatalError("Cannot load GBM");
  v_Pcx pcx{};
  const int ok = k3dLoadPcxFile(host_drive_path(path).c_str(), &pcx, 1);
  // Owns the loader's malloc block, which is freed on return, after its pixels have been copied
  // into the bitmap.
  std::unique_ptr<uint8_t, decltype(&std::free)> pixels(pcx.image, &std::free);
  // The extents are signed and inclusive: 0 to 1023 is a width of 1024.
  const int width = int16_t(pcx.header.xmax) - int16_t(pcx.header.xmin) + 1;
  const int height = int16_t(pcx.header.ymax) - int16_t(pcx.header.ymin) + 1;
  if (!ok || !pcx.image || width != kZvePcxGbmWidth || height != kZvePcxGbmHeight) k3dFatalError("Cannot load GBM");
  ZveGlobalBitmap& b = g_zve_global_bitmap;
  b.pixels.assign(pcx.image, pcx.image + size_t(width) * size_t(height));
  std::memcpy(b.palette, pcx.palette, sizeof b.palette);
  b.width = width;
  b.height = height;
}

// The palette of the current climate: zve\<palette>.pal on the primary path, else the
// alternate one; shown on the display and handed to the 3D library; every texture slot emptied
// so that textures are made again in its ramps.
void load_climate_palette() {
  std::string path;
  int ok = 0;
  for (const std::string& base : {g_zve_primary_path, g_zve_alternate_path}) {
    // The current climate must be set before this call, as zveSetEnvironment and zveSetClimate do.
    path = base + "zve\\" + g_zve_current_climate->palette + ".pal";
    if ((ok = zveReadPalette(path.c_str(), g_zve_palette))) break;
  }
  if (!ok) zveFatalErrorf("Could not load palette: %s", path.c_str());
  v_RealizePalette(g_zve_palette);
  k3dSetPalette(g_zve_palette);
  zveFreeTextureSlots();
}

// The planet wraps on both axes: with 10 tiles a side, tile -1 is tile 9 and tile 10 is tile 0.
// Zones count as land, since their numbers lie below the sea range.
bool is_land(int tx, int ty) {
  const int n = g_zve_tile_size;
  tx = (tx % n + n) % n;
  ty = (ty % n + n) % n;
  return g_zve_tile_map[size_t(ty) * size_t(n) + size_t(tx)] < kZveFirstSea;
}

// Whether any of the n ids is an extended texture's (2048 and more), four ids a word.
bool has_extended_id(const uint16_t* ids, int n) {
  constexpr uint64_t kHigh = 0xF800F800F800F800ull;  // the bits of 2048 and more in each id
  uint64_t any = 0;
  int l = 0;
  for (; l + 4 <= n; l += 4) {
    uint64_t word;
    // Copied rather than cast, because a row piece may start at an id that is not aligned for a
    // 64-bit read.
    std::memcpy(&word, ids + l, sizeof word);
    any |= word;
  }
  // The last one to three ids fold into the lowest 16 bits, which the mask covers too. OR cannot
  // raise a high bit that no id had, so mixing ids gives no false hit.
  for (; l < n; ++l) any |= ids[l];
  return (any & kHigh) != 0;
}

// Undoes the numbering of zveBuildTileMap: low numbers index the type's maps, the next range the
// planet's zones, and the sea range holds 255 minus a coast code. So 255, sea without land beside
// it, gives omap_0.
std::string corner_map_name(int v) {
  if (v < kZveFirstZone) return g_zve_current_planet_type->maps[v];
  if (v < kZveFirstSea) return g_zve_current_planet->mzones[v - kZveFirstZone].name;
  return "omap_" + std::to_string(255 - v);
}

}  // namespace

// Bands run from 0 at the planet's edge to count - 1 at the middle and back. With width 1000 and 3
// climates a band is 166 high: y 0 gives 0, y 200 gives 1, y 499 gives 3, clamped to 2, and y 500
// gives 2 again. At y 999 the result is -1, clamped to 0.
int zveClimateBandOf(int64_t width, int count, int64_t y) {
  if (count <= 0) return 0;
  const int64_t half = width / 2;
  // At least 1, so a half smaller than the count does not divide by zero.
  const int64_t h = std::max<int64_t>(half / count, 1);
  // The second half mirrors the first, measured from the equator; a band height that does not
  // divide the half evenly leaves a remainder counted to the equator's band.
  const int64_t band = y < half ? y / h : count - (y - half) / h - 1;
  return int(std::clamp<int64_t>(band, 0, count - 1));
}

// Takes the size from the planet passed in, not from the current tile size, so it also answers for
// a planet that has not been entered.
int zveClimateBand(const ZvePhysicalPlanet* planet, int64_t y) {
  const ZvePlanetType* type = planet ? zveFindPlanet(planet->type) : nullptr;
  if (!type) zveFatalError("could not find Planet Descriptor");
  return zveClimateBandOf(int64_t(planet->size) * kZveTileUnits, type->climate_count, y);
}

int zveEnterPhysicalPlanet(const char* name, TerrainView* view) {
  log_between_rules(std::string("$EPP$  Entering Physical Planet: ") + (name ? name : "") + "\n");
  ZvePhysicalPlanet* planet = zveFindPhysicalPlanet(name ? name : "");
  // An unknown or null name falls back to the planet called default; only when that is absent too
  // is it fatal.
  if (!planet) planet = zveFindPhysicalPlanet("default");
  if (!planet) zveFatalError("zveEnterPhysicalPlanet(): could not find PPlanet Descriptor");
  // Checked before the size is squared for the tile map's allocation.
  if (planet->size < 1 || planet->size > kZveMaxPlanetSize)
    zveFatalErrorf("zveEnterPhysicalPlanet(): PPlanet %s has size %d, not 1..%d", planet->name, planet->size,
                   kZveMaxPlanetSize);
  g_zve_tile_map.assign(size_t(planet->size) * size_t(planet->size), 0);
  // planet_width() depends on this, and the climate band below is computed from it.
  g_zve_tile_size = planet->size;
  // Set before the tile map is built, because zveMapNumberAt reads the zones from the current
  // planet.
  g_zve_current_planet = planet;

  zveLoadGlobalBitmap(planet);
  ZvePlanetType* type = zveFindPlanet(planet->type);
  if (!type) zveFatalError("zveEnterPhysicalPlanet(): could not find Planet Descriptor");
  if (type->climate_count < 1) zveFatalErrorf("zveEnterPhysicalPlanet(): planet type %s has no climate", type->type);

  const int band = zveClimateBandOf(planet_width(), type->climate_count, view->fine_position.y);
  // A climate the type lists but zve.cfg lacks would leave the tile map without a type.
  if (!zveSetEnvironment(planet->type, type->climates[band]))
    zveFatalErrorf("zveEnterPhysicalPlanet(): no climate %s of planet type %s", type->climates[band], type->type);
  zveBuildTileMap(planet->size);
  // Computed in 64 bits and shifted to 16 fraction bits: fog 5 gives 60 << 16 = 3932160. From fog
  // 3276 on the value would pass 32 bits and is held at INT32_MAX.
  g_zve_fog_distance = int32_t(std::min<int64_t>((int64_t(planet->fog) * 10 + 10) << 16, INT32_MAX));
  view->position.x = view->position.y = kZveViewCentre;
  // Thousandths become a value with 16 fraction bits: 1500 gives 98304, which is 1.5. The shift is
  // done in 64 bits, since it could overflow 32.
  view->position.z = int32_t(std::clamp<int64_t>((int64_t(view->fine_position.z) << 16) / 1000, INT32_MIN, INT32_MAX));
  // Objects of the old window go before the reload inserts those of the new one.
  if (g_zve_place_objects) zveRemoveAllObjects();
  return zveReloadDynamicMap(view);
}

void zveLoadGlobalBitmap(const ZvePhysicalPlanet* planet) {
  switch (planet->gbmstyle) {
    case 0: load_plt(planet); break;
    case 1: load_pcx(planet); break;
    default:
      // The previous planet's picture stays; with none the tile map would have nothing to read.
      if (g_zve_global_bitmap.pixels.empty()) k3dFatalError("Cannot load GBM");
      break;
  }
}

// Both lookups finish before any global changes, so a return of 0 leaves the previous environment
// in force.
int zveSetEnvironment(const char* type_name, const char* climate_name) {
  ZvePlanetType* type = nullptr;
  int number = -1;
  // An entry with the right type name but without the climate does not end the search; a later
  // entry of the same name may have it.
  for (int i = 0; i < g_zve_planet_count && !type; ++i) {
    if (std::strcmp(g_zve_planets[i].type, type_name) != 0) continue;
    for (int c = 0; c < g_zve_planets[i].climate_count; ++c)
      if (std::strcmp(g_zve_planets[i].climates[c], climate_name) == 0) {
        type = &g_zve_planets[i];
        // The climate's place in the type's list is also its band number, which zveUpdateView
        // compares with the view's band.
        number = c;
        break;
      }
  }
  ZveClimate* climate = zveFindClimate(climate_name, type_name);
  if (!type || !climate) return 0;
  g_zve_current_planet_type = type;
  g_zve_current_climate = climate;
  g_zve_climate_number = number;
  g_zve_current_map_index = 0;
  if (!zveReadZveFile(type->maps[0])) zveFatalError("zveSetEnvironment(): could not read map file");
  load_climate_palette();
  return 1;
}

// Changes the climate and palette within the current planet type; the tile map and window stay.
// With no type set, every number is invalid and therefore fatal.
void zveSetClimate(int n) {
  const ZvePlanetType* type = g_zve_current_planet_type;
  ZveClimate* climate = nullptr;
  if (type && n >= 0 && n < type->climate_count) climate = zveFindClimate(type->climates[n], type->type);
  if (!climate) zveFatalErrorf("zveSetClimate(): invalid climate number <%d>", n);
  g_zve_current_climate = climate;
  g_zve_climate_number = n;
  load_climate_palette();
}

// Row by row: on a planet 10 tiles wide, column 3 of row 2 is 23. The coordinates must already be
// wrapped into the planet, or the index falls outside the tile map.
int zveTileIndex(int64_t x, int64_t y) {
  return int((y / kZveTileUnits) * g_zve_tile_size + x / kZveTileUnits);
}

// A cell is 8000 units wide: an offset of 20500 within its tile gives 20, then cell 2.
int zveLocalCell(int64_t coordinate) { return int(((coordinate % kZveTileUnits) / 1000) >> 3); }

int zveClampCell(int cell) { return std::clamp(cell, 0, 255); }

int zveGlobalBitmapPixel(int64_t x, int64_t y) {
  const ZveGlobalBitmap& b = g_zve_global_bitmap;
  const int64_t width = planet_width();
  if (b.pixels.empty() || width <= 0) return 0;
  // Multiplied before dividing, as x / width alone would be 0 for any position inside the planet.
  // Halfway across a 512-pixel picture gives 256, and x equal to the width gives 512, clamped to
  // 511. Both axes use the width because the planet is square.
  const int64_t px = std::clamp<int64_t>(x * b.width / width, 0, b.width - 1);
  const int64_t py = std::clamp<int64_t>(y * b.height / width, 0, b.height - 1);
  return b.pixels[size_t(py) * size_t(b.width) + size_t(px)];
}

int zvePatternMapNumber(const ZvePlanetType* type, int64_t x, int64_t y) {
  // Only the first 16 maps: more would give numbers of the zone range.
  const int maps = std::min(type->map_count, kZveMaxPatternMaps);
  // The maps repeat in a square of s by s tiles. Ten maps give s = 3, so tile (4, 5) takes 1 + 3 *
  // 2 = 7 and map 9 does not appear. The lower limit of 1 avoids a remainder by zero when the type
  // has no maps.
  const int s = std::max(1, int(std::sqrt(double(maps))));
  const int64_t tx = x / kZveTileUnits, ty = y / kZveTileUnits;
  return int(tx % s + s * (ty % s));
}

// A zone on the tile wins over the pattern, and the first of several zones on one tile counts. The
// index i in the result is what corner_map_name uses to find the zone's name.
int zveMapNumberAt(const ZvePlanetType* type, int64_t x, int64_t y) {
  const int64_t tx = x / kZveTileUnits, ty = y / kZveTileUnits;
  if (const ZvePhysicalPlanet* p = g_zve_current_planet)
    for (int i = 0; i < p->mzone_count; ++i)
      if (p->mzones[i].x == tx && p->mzones[i].y == ty) return kZveFirstZone + i;
  return zvePatternMapNumber(type, x, y);
}

const ZveRegion* zveFindRegionOverride(int64_t x, int64_t y) {
  const int64_t tx = x / kZveTileUnits, ty = y / kZveTileUnits;
  zveLogf("region override: gridX:%d gridY:%d\n", int(tx), int(ty));
  if (!g_zve_current_planet) return nullptr;
  // Region bounds are tiles and include both ends. Where regions overlap, the first in the list
  // wins.
  for (const ZveRegion* r = g_zve_current_planet->regions; r; r = r->next)
    if (tx >= r->x1 && tx <= r->x2 && ty >= r->y1 && ty <= r->y2) return r;
  return nullptr;
}

// Each side with land adds its flag, so a tile with sea on all four sides gives 0 and keeps the
// number 255.
int zveCoastCode(int tx, int ty) {
  return (is_land(tx, ty - 1) ? kZveCoastAbove : 0) | (is_land(tx + 1, ty) ? kZveCoastRight : 0) |
         (is_land(tx, ty + 1) ? kZveCoastBelow : 0) | (is_land(tx - 1, ty) ? kZveCoastLeft : 0);
}

void zveBuildTileMap(int size) {
  const ZvePlanetType* type = g_zve_current_planet_type;
  if (!type) zveFatalError("zveBuildTileMap(): no planet type");
  if (size < 1 || size > kZveMaxPlanetSize) zveFatalErrorf("zveBuildTileMap(): size %d", size);
  g_zve_tile_size = size;
  g_zve_tile_map.assign(size_t(size) * size_t(size), 0);
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      const int64_t x = tx * kZveTileUnits, y = ty * kZveTileUnits;
      const int p = zveGlobalBitmapPixel(x, y);
      const int n = zveMapNumberAt(type, x, y);
      // A sea-coloured pixel does not flood a tile that a zone claims, since zone numbers start at
      // kZveFirstZone.
      const bool sea = p >= kZveSeaFirstPixel && p <= kZveSeaLastPixel && n < kZveFirstZone;
      g_zve_tile_map[size_t(ty) * size_t(size) + size_t(tx)] = uint8_t(sea ? 255 : n);
    }
  // Coasts from the neighbours as they stand: a tile already rewritten is still sea.
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      uint8_t& v = g_zve_tile_map[size_t(ty) * size_t(size) + size_t(tx)];
      if (v >= kZveFirstSea) v = uint8_t(255 - zveCoastCode(tx, ty));
    }
}

int zveReloadDynamicMap(TerrainView* view) {
  log_between_rules("Dynamic Map Reload Start\n");
  if (!g_zve_current_planet || !g_zve_current_planet_type || g_zve_tile_map.empty())
    zveFatalError("zveReloadDynamicMap(): no physical planet entered");
  const int64_t width = planet_width();
  const int64_t x = view->fine_position.x, y = view->fine_position.y;
  struct Corner {
    int64_t x, y;
    int v = 0, pattern = 0, tile = 0;
    const ZveRegion* region = nullptr;
    ZveMapSection* section = nullptr;
    int cx = 0, cy = 0;
  };
  // Corners in the order upper left, upper right, lower left, lower right. The window can straddle
  // tile borders, so each corner may lie in a different map.
  Corner c[4] = {{x - kZveWindowBack, y - kZveWindowBack},
                 {x + kZveWindowAhead, y - kZveWindowBack},
                 {x - kZveWindowBack, y + kZveWindowAhead},
                 {x + kZveWindowAhead, y + kZveWindowAhead}};
  for (Corner& k : c) {
    // Wrapped before the tile lookup, so a window over the planet's edge continues on the opposite
    // side.
    k.x = wrap(k.x, width);
    k.y = wrap(k.y, width);
    k.tile = zveTileIndex(k.x, k.y);
    k.v = g_zve_tile_map[size_t(k.tile)];
    k.region = zveFindRegionOverride(k.x, k.y);
    k.pattern = zvePatternMapNumber(g_zve_current_planet_type, k.x, k.y);
    k.cx = zveLocalCell(k.x);
    k.cy = zveLocalCell(k.y);
  }
  // The window's cell (0, 0) starts on the cell of corner A that the transfers copy there, so
  // that a point keeps its height across reloads.
  g_zve_window_origin_x = c[0].x - c[0].x % kZveCellGlobalUnits;
  g_zve_window_origin_y = c[0].y - c[0].y % kZveCellGlobalUnits;

  // The left pieces run from their cell to the section's end, the right ones from the section's
  // start to their cell. With the first corner at cell 100, its piece covers cells 100 to 254 and
  // fills columns 0 to 154, and the right piece starts at aw = 155. The rows work the same way.
  const int ax1 = zveClampCell(c[0].cx), ax2 = zveClampCell(std::min(c[0].cx + 255, 255));
  const int ay1 = zveClampCell(c[0].cy), ay2 = zveClampCell(std::min(c[0].cy + 255, 255));
  const int bx1 = zveClampCell(std::max(c[1].cx - 255, 0)), bx2 = zveClampCell(c[1].cx);
  const int cy1 = zveClampCell(std::max(c[2].cy - 255, 0)), cy2 = zveClampCell(c[2].cy);
  const int aw = ax2 - ax1, ah = ay2 - ay1;
  // Each row holds the section's x1, y1, x2, y2, with the ends not copied, then the window cell
  // where the piece begins.
  const int ranges[4][6] = {{ax1, ay1, ax2, ay2, 0, 0},
                            {bx1, ay1, bx2, ay2, aw, 0},
                            {ax1, cy1, ax2, cy2, 0, ah},
                            {bx1, cy1, bx2, cy2, aw, ah}};
  for (int q = 0; q < 4; ++q) {
    Corner& k = c[q];
    k.section = zveReadGlobalSection(corner_map_name(k.v).c_str());
    const int* r = ranges[q];
    DoDataTransfer(k.section, r[0], r[1], r[2], r[3], r[4], r[5], k.v, k.tile, k.pattern, k.region);
  }
  log_between_rules("Dynamic Map Reload Finished\n");
  return 1;
}

void DoDataTransfer(ZveMapSection* section, int x1, int y1, int x2, int y2, int dx, int dy, int v, int tile_index,
                    int pattern, const ZveRegion* region) {
  zveLogf("\n$DMR$  map %d data transfer: locals x1:%d,y1:%d,x2:%d,y2:%d\n", v, x1, y1, x2, y2);
  zveLogf("$DMR$ globals: x:%d y:%d global map:%d tile:%d\n", dx, dy, tile_index, pattern);
  // Happens when the first corner sits on cell 0: its piece is then 255 wide or high and the
  // neighbour on that side has nothing to add.
  if (dx >= 255 || dy >= 255) {
    zveLog("$DMR$ nothing to do!\n");
    return;
  }
  // Whole row pieces at a time: a reload must not stall the frame it falls in.
  const int n = std::min(x2 - x1, kZveMapSide - dx);
  if (n <= 0) return;
  // An object's id is built from the planet's seed, the map number and its own low 12 bits: seed
  // 2, map 17 and object 5 give 131072 + 4096 + 5 = 135173. Unsigned arithmetic lets map numbers
  // below 16 wrap instead of going negative.
  const uint32_t id_high = (uint32_t(g_zve_current_planet ? g_zve_current_planet->seed : 0) << 16) +
                           ((uint32_t(v) - 16u) << 12);
  ZveMaps& w = g_zve_window;
  const ZveMaps& s = section->maps;
  for (int k = y1; k < y2; ++k) {
    const int j = dy + k - y1;
    if (j >= kZveMapSide) break;
    std::memcpy(&w.height.at(dx, j), &s.height.at(x1, k), size_t(n));
    std::memcpy(&w.colour.at(dx, j), &s.colour.at(x1, k), size_t(n));
    std::memcpy(&w.texture.at(dx, j), &s.texture.at(x1, k), size_t(n) * sizeof(uint16_t));
    // Most rows hold neither an extended texture nor an object: one pass over the ids tells.
    const bool objects = g_zve_place_objects && section->row_objects[k] > 0;
    if (!objects && !has_extended_id(&s.texture.at(x1, k), n)) continue;
    for (int l = x1; l < x1 + n; ++l) {
      const int i = dx + l - x1;
      const int id = s.texture.at(l, k);
      if (id >= kZveFirstExtTexture) {
        const ZveExtTexture* e = zveFindExtendedTexture(l, k, section->ext_textures);
        if (!e) zveFatalErrorf("DoDataTransfer(): Extended texture not found, id,x,y:%d,%d,%d", id, l, k);
        // The section's entry keeps its own key; only the copy is re-keyed to the window cell.
        ZveExtTexture copy = *e;
        copy.key = zveCellKey(i, j);
        zveMarkExtendedTexture(&copy);
      }
      if (!objects) continue;
      for (PlacedObject* o = section->grid[k * kZveMapSide + l]; o; o = o->next) {
        constexpr int32_t kCell = 1 << kZveCellShift;
        // Replaces the cell and keeps the offset within it, so transferring the same object again
        // does not make it drift.
        o->frame.position.x = (i << kZveCellShift) + o->frame.position.x % kCell;
        o->frame.position.y = (j << kZveCellShift) + o->frame.position.y % kCell;
        const ZveObjectDesc* d = o->descriptor;
        if (region) {
          o->race = region->race;
          // A region's caste or skill of -1 means the descriptor's default. The race has no such
          // marker and is taken from the region as it is.
          if (region->caste != -1) o->caste = region->caste;
          else if (d) o->caste = d->dh_caste;
          if (region->skill != -1) o->skill = region->skill;
          else if (d) o->skill = d->dh_skill;
        } else if (d) {
          o->caste = d->dh_caste;
          o->skill = d->dh_skill;
        }
        // Masking to the low 12 bits drops the upper part of an earlier transfer, so repeated
        // reloads give the same id.
        o->id = int32_t(id_high + (uint32_t(o->id) & 0xFFFu));
        zveInsertObject(o, i, j);
        zveLogf("$DMR$ transfer .zve object:%s  ", o->type);
        zveLogf("obj.id:%d obj.x:%d  obj.y:%d  mapx:%d mapy:%d\n", o->id, o->frame.position.x >> 19,
                o->frame.position.y >> 19, i, j);
      }
    }
  }
}

void zveUpdateView(TerrainView* view) {
  const ZvePhysicalPlanet* planet = g_zve_current_planet;
  const ZvePlanetType* type = g_zve_current_planet_type;
  if (!planet || !type) return;
  const int band = zveClimateBandOf(planet_width(), type->climate_count, view->fine_position.y);
  // The climate follows the view even when the window stays; without this test each call would
  // reload the palette and empty the texture slots.
  if (band != g_zve_climate_number) zveSetClimate(band);
  constexpr int32_t kLow = (48 << kZveCellShift) - 1, kHigh = 208 << kZveCellShift;
  const K3dFixedVec3& p = view->position;
  // The window stays while the view is in cells 48 to 207 on both axes. Leaving that range on
  // either axis rebuilds it.
  if (p.x > kLow && p.x < kHigh && p.y > kLow && p.y < kHigh) return;
  if (g_zve_place_objects) zveRemoveAllObjects();
  zveReloadDynamicMap(view);
  // The new window is built around the fine position, so the view now stands at its centre.
  view->position.x = view->position.y = kZveViewCentre;
}

void zveFreeTileMap() {
  g_zve_tile_map = {};
  // With size 0, planet_width() is 0, which wrap and zveGlobalBitmapPixel answer with 0. The
  // planet pointers stay set; zveResetPlanetGlobals clears them as well.
  g_zve_tile_size = 0;
  g_zve_global_bitmap.pixels = {};
  g_zve_global_bitmap.width = g_zve_global_bitmap.height = 0;
}

void zveResetPlanetGlobals() {
  zveFreeTileMap();
  // With no planet set, zveUpdateView returns at once and zveReloadDynamicMap is fatal until a
  // planet is entered again.
  g_zve_current_planet = nullptr;
  g_zve_current_planet_type = nullptr;
  g_zve_current_climate = nullptr;
  g_zve_climate_number = 0;
  g_zve_current_map_index = 0;
  std::memset(g_zve_palette, 0, sizeof g_zve_palette);
  std::memset(g_zve_global_bitmap.palette, 0, sizeof g_zve_global_bitmap.palette);
  g_zve_fog_distance = 0;
  g_zve_window_origin_x = g_zve_window_origin_y = 0;
}
