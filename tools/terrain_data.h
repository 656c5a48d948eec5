// The data builder's starter terrain: the maps zve.cfg names, drawn from seeded noise and
// written as .zve files of the data set's zve/ folder, and the textures, transition overlays,
// pad, runway and climate palettes of ZVE.RES. The parameters are data/zve/terrain.tsv; the
// climate palettes are data/palettes/zve/<palette>.txt over the game palette.
//
// terrain.tsv settings: @rock_slope (a cell whose corners differ by this many height steps
// or more is rock), @beach and @highland (land up to @beach and from @highland on is soil,
// between them vegetation). Sections:
//   [maps]      name, seed, low, high, blend: heights from low to high (0-15 is sea), the
//               outer `blend` cells eased onto the edge profile every map shares
//   [seas]      name, seed, low, high, blend: the sea maps omap_0 .. omap_15, a sea floor
//               from low to high (at most 15) rising over `blend` cells to the edge profile
//               on each side its coast code names land (1 above, 2 right, 4 below, 8 left)
//   [objects]   map, type, x, y, id, race, caste, skill: a placed object at the centre of a
//               cell; an object whose type has a site texture gets its site flattened and
//               painted
//   [extended]  map, texture, x, y, cells: a texture of id 2048 or more spread over cells x
//               cells from cell (x, y), flattened
//   [textures]  name, size, procedure (cracks, speckle, blotches, ripples, pad, runway), seed
//   [overlays]  transition, depth, seed: the four ragged edge bands of a transition name,
//               drawn in the look of the texture that names it
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library_writer.h"
#include "palette_data.h"
#include "pcx_writer.h"
#include "zve/zvemap.h"

// Heights never go above this: (53 - 15) x 390 world units stays under the altitude at which
// a planetfall enters.
constexpr int kTerrainHighest = 53;

struct TerrainMapSpec {
  std::string name;
  uint32_t seed = 0;
  int low = 0, high = 0, blend = 0;
  int coast = -1;  // a sea map's coast code (its name omap_<coast>), -1 for land maps
  int line = 0;
};
// The sea maps the engine names by a sea tile's coast code: omap_0 .. omap_15.
constexpr int kTerrainSeaMaps = 16;
struct TerrainObjectSpec {
  std::string map, type;
  int x = 0, y = 0;
  int32_t id = 0, race = 0, caste = 0, skill = 0;
  int line = 0;
};
struct TerrainExtSpec {
  std::string map;
  int texture = 0, x = 0, y = 0, cells = 1;
  int line = 0;
};
enum class TerrainPicture { kCracks, kSpeckle, kBlotches, kRipples, kPad, kRunway };
struct TerrainTextureSpec {
  std::string name;
  int width = 0, height = 0;
  TerrainPicture procedure = TerrainPicture::kCracks;
  uint32_t seed = 0;
  int line = 0;
};
struct TerrainOverlaySpec {
  std::string transition;
  int depth = 0;
  uint32_t seed = 0;
  int line = 0;
};
struct TerrainSpec {
  int rock_slope = 3, beach = 17, highland = 40;
  std::vector<TerrainMapSpec> maps;
  std::vector<TerrainObjectSpec> objects;
  std::vector<TerrainExtSpec> extended;
  std::vector<TerrainTextureSpec> textures;
  std::vector<TerrainOverlaySpec> overlays;
};

// The parameters; false with a message naming the line.
bool terrain_spec_parse(std::string_view text, TerrainSpec* out, std::string* error);

// The height (a value of the height map, fractional) every map edge follows at position t
// (0..254) along it: equal at both ends, so that corners agree.
double terrain_edge_profile(int t);

// Checks the parameters against the engine's tables (which must be read): every map,
// texture, overlay and palette the tables need is there (palettes: the names given), images
// have their descriptors' sizes, objects lie in cells 0-254 and have a type, extended
// textures stay out of column and row 255. "" or the first fault.
std::string terrain_check(const TerrainSpec& spec, const std::vector<std::string>& palettes);

// One map as the builder makes it.
struct TerrainMapImage {
  std::string name;
  std::unique_ptr<ZveMaps> maps = std::make_unique<ZveMaps>();
  std::vector<PlacedObject> objects;     // in grid order: cells row by row, then as given
  std::vector<ZveExtTexture> extended;  // in key order
};
// Draws the map (the engine's tables read): heights, sites, classes and transitions,
// colours, objects and extended textures. false with the fault when a height is above 53,
// an edge that meets land is more than one step off the profile, or a sea map's side that its
// code calls sea rises above the sea away from its land sides.
bool terrain_make_map(const TerrainSpec& spec, const TerrainMapSpec& map, TerrainMapImage* out, std::string* error);
// The first fault of a drawn height map: a height above 53, an edge cell more than one step
// off the profile on a side that meets land, or land on a sea map's side that its code calls
// sea (away from its land sides). "" when none.
std::string terrain_height_fault(const TerrainMapSpec& map, const TerrainMap<uint8_t>& height);
// The map's .zve file, version 5: the builder's writer.
std::vector<uint8_t> terrain_map_file(const TerrainMapImage& map);

// The picture of a texture in the ramps of its descriptor's base values (base[0], and
// base[1] for a second pair).
PcxPicture terrain_texture_picture(const TerrainTextureSpec& spec, const ZveTextureDesc& descriptor,
                                   const PaletteImage& palette);
// An overlay of a transition name ("tn", "rn", "bn" or "ln" edge): the texture's look in a
// ragged band along that edge, 0 elsewhere; 64 x 64.
PcxPicture terrain_overlay_picture(const TerrainOverlaySpec& overlay, const TerrainTextureSpec& texture,
                                   const ZveTextureDesc& descriptor, char edge, const PaletteImage& palette);
// A climate palette: the game palette with entries 160-255 from the climate's description.
// false with a message when the description is bad or the result breaks the palette roles.
bool terrain_climate_palette(const PaletteImage& game, std::string_view description, PaletteImage* out,
                             std::string* error);

// Runs the action while the engine holds the tables read from the library records (zve.cfg
// and the files it includes), its fatal exit caught: "" or why the engine or the action
// refused. The engine is reset afterwards.
std::string terrain_with_tables(const std::vector<LibraryRecord>& records, const std::function<std::string()>& action);
