// The terrain engine's maps: the window of height, texture and colour maps around the camera
// with its placed objects and extended textures, the cache of four map sections, the .zve
// file and its record images, the terrain texture ids and slots (loading, colour remap,
// transitions, overlays) and the climate palettes. A map file is untrusted: every count is
// checked against the file before anything is read, and every fault ends the program
// through zveFatalError with the file's name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "k3d/k3drecords.h"
#include "zve/zvecfg.h"

class ByteReader;
class ByteWriter;

constexpr int kZveMapSide = 256;
constexpr int kZveMapCells = kZveMapSide * kZveMapSide;
constexpr int kZveCellShift = 19;      // a cell spans 8.0 map units (16.16)
constexpr int kZveSeaLevel = 15;       // height values up to this are the ground at height 0
constexpr int kZveLastTileCell = 254;  // a tile shows cells 0..254 of its map

// One map of cells, row-major: cell (x, y) at y x 256 + x, x the column.
template <typename Cell>
struct TerrainMap {
  Cell cells[kZveMapCells];
  Cell& at(int x, int y) { return cells[y * kZveMapSide + x]; }
  const Cell& at(int x, int y) const { return cells[y * kZveMapSide + x]; }
};
// The three maps of a window or a map section.
struct ZveMaps {
  TerrainMap<uint8_t> height;    // zveHeightValue gives the height in 1/8 map units
  TerrainMap<uint16_t> texture;  // texture ids
  TerrainMap<uint8_t> colour;    // palette index of the cell's face and of overhead maps
};

// The height of a height-map value, in steps of 1/8 map unit: value - 15 above 15, else 0.
inline int zveHeightValue(int value) { return value > kZveSeaLevel ? value - kZveSeaLevel : 0; }

// A surface object placed on a map.
struct PlacedObject {
  char type[kZveShortNameSize];  // the object descriptor's type, NUL-terminated
  K3dFrame frame;                // position x, y in 16.16 map units of its grid, z the altitude
  int32_t id;
  int32_t race, caste, skill;
  ZveObjectDesc* descriptor;     // null when zve.cfg has no object of that type
  PlacedObject* next;            // the next object of the same cell
};

// Cells 0..255 of a map position (16.16 map units); -1 outside.
inline int zveCellOf(int32_t position) {
  const int cell = position >> kZveCellShift;
  return cell >= 0 && cell < kZveMapSide ? cell : -1;
}

// The square of a texture that one cell shows: a corner's texture coordinates.
struct ZveTexCoord {
  int32_t u, v;
};
// An extended texture record: which part of a texture of id 2048 and more one cell shows.
struct ZveExtTexture {
  uint16_t id;
  ZveTextureDesc* descriptor;  // set from the id when read
  uint32_t key;                // x + 255 y of its cell
  ZveTexCoord corners[4];      // cell corners (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)
  ZveExtTexture* next;
  ZveExtTexture* previous;
};
inline uint32_t zveCellKey(int x, int y) { return uint32_t(x + 255 * y); }

// The .zve file's first 1053 bytes.
struct ZveMapHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t unknown[3];   // not interpreted; written back as held
  uint32_t object_count;
  char name[kZveShortNameSize];
  uint32_t ext_count;
  char second_name[kZveShortNameSize];  // version 5
  uint8_t reserved[1007];
};

constexpr uint32_t kZveMapMagic = 0xFF123456;
constexpr uint32_t kZveMapVersion = 5;  // what the writer writes
constexpr size_t kZveHeaderBytes = 1053;
constexpr size_t kZveHeightMapOffset = 1053;
constexpr size_t kZveTextureMapOffset = 66589;
constexpr size_t kZveColourMapOffset = 197661;
constexpr size_t kZveObjectsOffset = 263197;
constexpr size_t kZveObjectRecordBytes = 197;     // versions 4 and 5
constexpr size_t kZveOldObjectRecordBytes = 189;  // versions 2 and 3: no caste and skill
constexpr size_t kZveExtTextureBytes = 42;
// Bytes of one object record of a file version.
inline size_t zveObjectBytes(uint32_t version) { return version >= 4 ? kZveObjectRecordBytes : kZveOldObjectRecordBytes; }

// The record images, one pair each; the readers leave the reader failed on a short image.
void write_zve_header(ByteWriter& w, const ZveMapHeader& h);
void read_zve_header(ByteReader& r, ZveMapHeader& h);
// Always the 197-byte record; the two words the reader skips are written 0.
void write_zve_object(ByteWriter& w, const PlacedObject& o);
// A record of the version's size; caste and skill 0 below version 4; a type that fills its
// nine bytes is cut to eight. Descriptor and next are null.
void read_zve_object(ByteReader& r, uint32_t version, PlacedObject& o);
// The descriptor word is written 0.
void write_zve_ext_texture(ByteWriter& w, const ZveExtTexture& e);
void read_zve_ext_texture(ByteReader& r, ZveExtTexture& e);
// The three maps as they follow the header.
void write_zve_maps(ByteWriter& w, const uint8_t* height, const uint16_t* texture, const uint8_t* colour);

// The window: its maps, its object grid (g_zve_object_grid, zve.h) and extended textures.
extern ZveMaps g_zve_window;
extern ZveExtTexture* g_zve_ext_textures;  // head of the doubly linked list
// The name of the map last written as the window's main map.
extern char g_zve_current_map[kZveNameSize];

// A cached map section.
constexpr int kZveSections = 4;
struct ZveMapSection {
  ZveMaps maps;
  PlacedObject* grid[kZveMapCells];
  ZveExtTexture* ext_textures;
  // Any map name the tables can give (a zone's name is up to 16 characters), so that a
  // cached map is found again by its whole name.
  char name[kZveNameSize];
  uint32_t version;
  char second_name[kZveShortNameSize];  // eight blanks below version 5
  int grid_initialised;
  // Objects inserted in each row of the grid, so that a transfer passes empty rows by.
  uint16_t row_objects[kZveMapSide];
};
extern ZveMapSection g_zve_sections[kZveSections];
extern int g_zve_next_section;

// The map file: ".zve" added unless the name holds it; primary path + "zve\" + name, the
// alternate path, then both with default.zve. Fatal "zveReadZveFile() File open error: %s"
// with the last path tried when none opens (or null, when not fatal). The path opened goes to
// *path when asked.
FILE* zveOpenMapFile(const char* name, std::string* path = nullptr, bool fatal = true);
// Reads the map into the window; returns the window height map.
uint8_t* zveReadZveFile(const char* name);
// The same from an open stream (read from its start, not closed); path names it in messages.
uint8_t* zveReadZveStream(FILE* f, const char* path);
// The section holding the map, read into the next section of the cycle when none does.
ZveMapSection* zveReadGlobalSection(const char* name);
// Reads an open stream into the next section of the cycle under the name.
ZveMapSection* zveReadSectionStream(FILE* f, const char* path, const char* name);
// Writes the window's maps (with the given height map), objects and extended textures to
// the map named by the header, which gets version 5, the object count and the extended
// texture count written; a name holding a separator or ".." is fatal. 1.
int zveWriteZveFile(const uint8_t* height_map, ZveMapHeader* header);

// Object lists. Cells outside 0..255 are fatal.
PlacedObject* zveInsertObject(const PlacedObject* object, int x, int y);
PlacedObject* zveInsertSectionObject(ZveMapSection* section, const PlacedObject* object, int x, int y);
void zveRemoveObject(PlacedObject* object, int x, int y);
// Frees every object of the grid and clears its heads.
void zveFreeGrid(PlacedObject** grid);

// Extended textures. The mark keeps the window list in key order with one record per key.
ZveExtTexture* zveMarkExtendedTexture(const ZveExtTexture* record);
// The record of a cell that shows the square (u, v) .. (u + side - 1, v + side - 1).
ZveExtTexture zveExtendedTextureRecord(ZveTextureDesc* descriptor, int x, int y, int u, int v, int side);
// Marks that record; cells outside 0..254, where keys would repeat, are fatal.
ZveExtTexture* zveAddExtendedTexture(ZveTextureDesc* descriptor, int x, int y, int u, int v, int side);
ZveExtTexture* zveFindExtendedTexture(int x, int y, ZveExtTexture* list);
// Frees a list; the head becomes null.
void zveFreeExtTextures(ZveExtTexture** head);
// The window's extended textures and every section's objects and extended textures freed,
// the sections emptied (the window's objects go with zveRemoveAllObjects).
void zveFreeMaps();

// Texture ids: the low 12 bits select the slot; below 1024 bits 8-9 hold the cell's class
// and bits 6-7, 4-5, 2-3, 0-1 the classes of its top, right, bottom and left neighbours.
constexpr int kZveClassStep = 341;  // the pure base id of class c is c x 341
constexpr int kZveFirstNamedTexture = 1024;
constexpr int kZveFirstExtTexture = 2048;
constexpr uint16_t kZveNoTexture = 0xFFFF;
inline int zveTextureClass(int id) { return (id >> 8) & 3; }

// Pixels of the texture (loaded or built on first use); null when its memory cannot be had.
uint8_t* zveGetTerrainTexture(int id);
// 1, or 0 when out of memory. The pixels lie in a block aligned to its size.
int zveAllocTexture(int slot, const ZveTextureDesc* descriptor);
uint8_t* zveCreateTransitionTexture(int id);
// 4096 remapped pixels, or null when the image is missing or not 64 x 64.
uint8_t* zveGetOverlayByName(const char* name, const int32_t* base, const int32_t* mapto);
ZveTextureDesc* zveFindTextureDescriptor(int id);
const char* zveTextureName(int id);
int zveTextureIdByName(const char* name);
const char* zveTransitionName(int id);
// 1 when the record of the name gave 768 bytes; else 0 and the buffer unchanged.
int zveReadPalette(const char* name, uint8_t* buffer);
// Every pixel p in a ramp base[k] .. base[k] + 15 (the first of the four that holds it)
// becomes p - base[k] + mapto[k]; others are copied.
void zveRemapPixels(uint8_t* dst, const uint8_t* src, size_t count, const int32_t* base, const int32_t* mapto);
// Frees every slot's pixels (both words back to the marker).
void zveFreeTextureSlots();

// The allocator of texture pixels (alignment, size), aligned_alloc unless a test puts one
// that fails.
extern void* (*g_zve_texture_alloc)(size_t alignment, size_t size);

// The overlay cache.
constexpr int kZveOverlays = 16;
constexpr int kZveOverlayPixels = 4096;
struct ZveOverlay {
  char name[kZveShortNameSize + 2];  // a transition name of eight and its suffix
  uint8_t* pixels;
};
extern ZveOverlay g_zve_overlays[kZveOverlays];
extern int g_zve_next_overlay;

// Transitions of a texture map: ids below 1024 back to their pure base id, then each cell
// of rows and columns 1..253 gives its neighbours of a higher class its class on their edge
// facing it.
void zveDeriveTransitionsIn(TerrainMap<uint16_t>& texture);
void zveDeriveTransitions();
// 0xFFFF unless both ids are below 1024 and a's class is below b's; then a's pure base id
// on the mask's cleared bits, b's elsewhere.
uint16_t zveTransitionId(uint16_t a, uint16_t b, uint16_t mask);

// What the tear-down leaves of the map state back to its start (zveResetGlobals calls it
// after the tear-down); the texture part of it.
void zveResetMapGlobals();
void zveResetTextureGlobals();
