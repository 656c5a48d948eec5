// The engine's own per-frame path for a host that draws through the 3D library (a terrain
// object of triangles around the camera, the placed objects as 3D-library instances) and the
// editing half of a map tool: texturing from heights and slopes, flattening and site painting
// under objects, overview pictures and a height dump. The game builds its own mesh instead;
// these are the library's for other hosts and tools.
#pragma once
#include <cstdint>
#include <vector>

#include "k3d/k3drecords.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"

// zveUpdateFrame's flags: run the engine's own view update first.
constexpr int32_t kZveFrameUpdateView = 0x01;

// The path's globals: the last camera cells of the terrain object and of the instancing, the
// switch that forces the next build (set at start), and the visibility (map units) that sizes
// the object between forced builds.
extern int g_zve_terrain_cell_x, g_zve_terrain_cell_y;
extern int g_zve_instance_cell_x, g_zve_instance_cell_y;
extern int g_zve_force_build;
extern int g_zve_visibility;

// Inclusive cell rectangle.
struct ZveCellRect {
  int x1, y1, x2, y2;
};

void zveUpdateFrame(TerrainView* view, K3dObject* terrain, int32_t flags);
void zveBuildTerrainObject(TerrainView* view, const uint8_t* height_map, K3dObject* terrain, int force,
                           int visibility);
void zveTextureTerrainObject(K3dObject* terrain, const ZveCellRect& cells);
void zveInstanceObjects(const ZveCellRect& cells);

// A cell's texture class as its texture id and colour.
struct ZveCellClass {
  uint16_t id;
  uint8_t colour;
};
constexpr ZveCellClass kZveRock{0, 32}, kZveSoil{341, 192}, kZveVegetation{682, 160}, kZveWater{1023, 224};

void zveAutoTexture(const uint8_t* height_map, int flag);
ZveCellClass zveClassifyCell(const K3dPolygon& cell, const K3dPoint* points);
// 16.16 degrees.
int32_t zveSlopeAngle(int lowest, int highest, const K3dPolygon& poly, const K3dPoint* points);
int zveHighestVertex(const K3dPolygon& poly, const K3dPoint* points);
int zveLowestVertex(const K3dPolygon& poly, const K3dPoint* points);
int32_t zveMapHeightAt(int32_t x, int32_t y);
// 255 x 255 cells, row-major.
std::vector<uint8_t> zveMakePlacementMask(uint32_t seed);
void zveFlattenArea(const ZveCellRect& cells);
// 1, or 0 when refused.
int zveRaiseCell(int x, int y, int amount);
int zveSetCellHeight(int x, int y, int height);
void zveFillTextureArea(uint16_t id, const ZveCellRect& cells);
void zvePaintSite(const PlacedObject& object);
void zvePrepareObjectSite(const PlacedObject& object);
void zvePrepareObjectBase(const PlacedObject& object);
// 1 read; 0 for n of 32 or more or without a current planet type.
int zveSetEnvironmentMap(int n);
// 1 read; 0 when no file of that name (nor the default map) opens.
int zveSetEnvironmentByName(const char* name);
void zveMakeOverviewImage(uint8_t* image, int width, int height);
// Writes mapdump.dat in the working directory: 1, or 0 when it cannot be written.
int zveDumpMap(const uint8_t* height_map);

// The path's globals back to the start (tests).
void zveResetEngineGlobals();
