// The engine's own per-frame path: a terrain object of two triangles per cell around the
// camera, textured from the window's maps, and the window's placed objects as instances of
// the 3D library.
#include "zve/zveengine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "host/hostfile.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dobject.h"
#include "k3d/k3dscene.h"
#include "zve/zve.h"

// Keeps the terrain and the placed objects around the camera up to date, one zveUpdateFrame call
// per frame. The terrain is rebuilt when the camera enters another cell or the radius changes;
// otherwise its polygons are only culled again. Instances are renewed less often, after a longer
// move or a forced build. The cell and radius of the last build are shared state:
// zveTextureTerrainObject uses them to turn map cells into polygon numbers, so it needs a build
// before it. Changed heights under a resting camera show only after a forced build.
int g_zve_terrain_cell_x = -1, g_zve_terrain_cell_y = -1;
int g_zve_instance_cell_x = -1, g_zve_instance_cell_y = -1;
// Starts at 1 so that the first frame builds and instances; zveUpdateFrame clears it once used.
int g_zve_force_build = 1;
int g_zve_visibility = 60;

namespace {

// Larger than the radius of 8 that the default visibility gives, so a forced build's 625 points
// and 1152 polygons also hold the ordinary builds after it.
constexpr int kForcedRadius = 12;
constexpr int kMaxRadius = 127;          // half the window: no more cells exist
constexpr int kInstanceRadius = 12;
constexpr int kInstanceStep = 4;          // cells the camera moves before the instancing
constexpr int32_t kStale = 0x10000;       // instance flag: not found again by this instancing
constexpr int kTexCoordsPerPolygon = 3;

int g_radius = 0;  // of the last build
std::set<std::string> g_missing_models;  // logged once each

// The object's arrays for (2c + 1)^2 points and 8c^2 polygons. Between forced builds a
// smaller object reuses them: the polygons past the build's are skipped.
void allocate(K3dObject* t, int points, int polygons) {
  zveLog("$M2P$  reallocating terrain\n");
  // The old arrays are freed while the counts still describe them; the new counts are set before
  // the object is initialised again.
  k3dFreeObjectArrays(t);
  t->point_count = points;
  t->polygon_count = polygons;
  k3dInitializeObject3D(t);
  // zveBuildTerrainObject fills world_points itself, next to points.
  t->flags = kK3dWorldSupplied;
  std::strncpy(t->name, "terrain", kK3dNameMax);
  for (int i = 0; i < polygons; ++i) {
    t->polygons[i]->vertex_count = 3;
    k3dInitializePoly3D(t->polygons[i]);
  }
}

// Each polygon in use is marked drawn or skipped by the 3D library's visibility test.
void cull(const TerrainView& view, K3dObject* t, int used) {
  // Must come first: the visibility test reads the view points.
  k3dTransformPointsToView(t->world_points, t->view_points, t->point_count, view);
  for (int i = 0; i < t->polygon_count; ++i) {
    K3dPolygon& p = *t->polygons[i];
    // Polygons past the build still hold indices from an earlier one, so they are skipped without
    // being tested.
    const bool visible = i < used && k3dPolygonVisible(p, t->view_points);
    p.flags = visible ? p.flags & ~kK3dPolySkipped : p.flags | kK3dPolySkipped;
  }
}

void set_triangle(K3dObject* t, int polygon, const int32_t (&points)[3], const int32_t (&uv)[6]) {
  K3dPolygon& p = *t->polygons[polygon];
  for (int v = 0; v < 3; ++v) {
    p.index[v] = points[v];
    // Every polygon owns three coordinates, so corner 2 of polygon 5 is entry 17. Nothing is
    // shared, and one cell can be given other coordinates without disturbing its neighbours.
    const int coord = polygon * kTexCoordsPerPolygon + v;
    p.texture_index[v] = coord;
    t->texture_coords[coord] = K3dTexCoord{uv[2 * v], uv[2 * v + 1], 0, 0, 0};
  }
}

// Exact, with no tolerance: an object that was moved or turned at all no longer matches its
// instance, and zveInstanceObjects replaces it.
bool same_frame(const K3dFrame& a, const K3dFrame& b) {
  auto same = [](const K3dFixedPoint& p, const K3dFixedPoint& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
  return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
         same(a.forward, b.forward) && same(a.right, b.right) && same(a.up, b.up);
}

}  // namespace

void zveBuildTerrainObject(TerrainView* view, const uint8_t* height_map, K3dObject* t, int force, int visibility) {
  // A visibility of 60 gives 60 / 8 + 1 = 8 cells each way: 17 x 17 points and 8 x 8 x 8 = 512
  // triangles.
  const int c = force ? kForcedRadius : std::clamp(visibility / 8 + 1, 1, kMaxRadius);
  const int cx = view->position.x >> kZveCellShift, cy = view->position.y >> kZveCellShift;
  const int used = 8 * c * c;
  // In the same cell with the same radius the geometry still fits; only the view may have changed,
  // so culling is enough.
  if (!force && t->polygons && cx == g_zve_terrain_cell_x && cy == g_zve_terrain_cell_y && c == g_radius) {
    cull(*view, t, used);
    return;
  }
  // Stored before texturing, which reads these globals.
  g_zve_terrain_cell_x = cx;
  g_zve_terrain_cell_y = cy;
  g_radius = c;
  const int w = 2 * c + 1;
  // A visibility past the forced radius would outgrow the forced build's arrays.
  if (force || !t->polygons || t->polygon_count < used || t->point_count < w * w) allocate(t, w * w, used);
  // Clears the points beyond this build as well, since cull() transforms the whole array.
  for (int i = 0; i < t->point_count; ++i) t->points[i] = t->world_points[i] = K3dPoint{};
  for (int r = 0; r < w; ++r) {
    const int row = cy - c + r;
    for (int k = 0; k < w; ++k) {
      const int col = cx - c + k;
      // Only the height lookup is clamped, not the position: past the map's edge the terrain goes
      // on outwards at the height of the nearest edge cell.
      const int value = height_map[zveClampCell(row) * kZveMapSide + zveClampCell(col)];
      const K3dPoint p{col * 8.0f, row * 8.0f, zveHeightValue(value) / 8.0f, 0};
      t->points[r * w + k] = t->world_points[r * w + k] = p;
    }
  }
  int polygon = 0;
  for (int i = 0; i < 2 * c; ++i) {
    for (int j = 0; j < 2 * c; ++j) {
      const int32_t k = i * w + j;
      // With c = 8, cell row 1, column 2 has k = 19 and joins points 19, 36, 37 here and 19, 37,
      // 20 below, as polygons 36 and 37. The texture coordinates stay one texel inside a 64 x 64
      // image.
      set_triangle(t, polygon++, {k, k + w, k + w + 1}, {1, 1, 1, 62, 62, 62});
      set_triangle(t, polygon++, {k, k + w + 1, k + 1}, {1, 1, 62, 62, 62, 1});
    }
  }
  cull(*view, t, used);
  zveTextureTerrainObject(t, {cx - c, cy - c, cx + c, cy + c});
}

void zveTextureTerrainObject(K3dObject* t, const ZveCellRect& cells) {
  const int c = g_radius;
  const int x0 = g_zve_terrain_cell_x - c, y0 = g_zve_terrain_cell_y - c;
  // The cells of the realise area: the low ends clipped to 0, the high ends to 255, exclusive.
  const int ax0 = std::max(cells.x1, 0), ay0 = std::max(cells.y1, 0);
  const int ax1 = std::min(cells.x2, kZveMapSide - 1), ay1 = std::min(cells.y2, kZveMapSide - 1);
  for (int y = ay0; y < ay1; ++y) {
    for (int x = ax0; x < ax1; ++x) {
      const int i = y - y0, j = x - x0;
      // The rectangle may reach past the built terrain; such cells have no polygons.
      if (i < 0 || j < 0 || i >= 2 * c || j >= 2 * c) continue;
      const uint16_t id = g_zve_window.texture.at(x, y);
      int shift = 6;
      const ZveExtTexture* ext = nullptr;
      if (id >= kZveFirstExtTexture) {
        const ZveTextureDesc* d = zveFindTextureDescriptor(id);
        shift = d ? d->size : 6;
        ext = zveFindExtendedTexture(x, y, g_zve_ext_textures);
        if (!ext) zveFatalError("Extended Texture Descriptor not found");
      }
      uint8_t* pixels = zveGetTerrainTexture(id);
      // Corner numbers in the vertex order of the two triangles: 0 is the cell's own point, 1 the
      // next column, 2 the diagonal, 3 the next row. It has to match the point order given to
      // set_triangle.
      static const int kCorners[2][3] = {{0, 3, 2}, {0, 2, 1}};
      for (int half = 0; half < 2; ++half) {
        // The numbering zveBuildTerrainObject produces: row by row, two triangles per cell.
        const int index = 2 * (i * 2 * c + j) + half;
        K3dPolygon& p = *t->polygons[index];
        if (ext)
          for (int v = 0; v < 3; ++v) {
            K3dTexCoord& tc = t->texture_coords[index * kTexCoordsPerPolygon + v];
            tc.u = ext->corners[kCorners[half][v]].u;
            tc.v = ext->corners[kCorners[half][v]].v;
          }
        p.texture_pixels = pixels;
        p.texture_width_shift = shift;
        p.texture_width = p.texture_height = 64;
        p.texture_mask = 4095;
        p.colour = g_zve_window.colour.at(x, y);
        // Exactly one of the two flags is left set; without pixels the polygon counts as
        // untextured.
        p.flags = pixels ? (p.flags | kK3dPolyTextured) & ~kK3dPolyUntextured
                         : (p.flags | kK3dPolyUntextured) & ~kK3dPolyTextured;
      }
    }
  }
}

// Works by mark and sweep: instances are marked stale, those matching an object in the rectangle
// are unmarked, missing ones are created, and what is still marked at the end is killed. Objects
// that stay in range thus keep their instance.
void zveInstanceObjects(const ZveCellRect& cells) {
  // Only instances made from an object take part: a host's own objects (the terrain) stay.
  for (K3dInstance* inst : g_k3d_instances)
    if (inst && !(inst->flags & kK3dSubInstanceFlag) && inst->source) inst->flags |= kStale;
  const int x1 = zveClampCell(cells.x1), y1 = zveClampCell(cells.y1);
  const int x2 = zveClampCell(cells.x2), y2 = zveClampCell(cells.y2);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      for (const PlacedObject* o = g_zve_object_grid[y * kZveGridSide + x]; o; o = o->next) {
        // Cut to the length an instance name can hold; a longer key would never match, and its
        // object would be made anew each time.
        const std::string key = k3dObjectKey(o->type).substr(0, kK3dNameMax);
        K3dInstance* found = nullptr;
        // Requiring the stale mark lets each instance match once, so two equal objects on the same
        // spot keep two instances.
        for (K3dInstance* inst : g_k3d_instances)
          if (inst && (inst->flags & kStale) && key == inst->name && same_frame(inst->frame, o->frame)) {
            found = inst;
            break;
          }
        if (found) {
          found->flags &= ~kStale;
          continue;
        }
        zveLogf("$CLO$  calling k3dCreateObject(%s)\n", o->type);
        // A missing model is tried again at each instancing, but logged only when its key is first
        // inserted.
        if (!k3dCreateObject(o->type, o->frame, kK3dPlaceOnce) && g_missing_models.insert(key).second)
          zveLogf("$CLO$  no model for %s\n", o->type);
      }
    }
  }
  for (K3dInstance* inst : g_k3d_instances)
    if (inst && (inst->flags & kStale)) k3dKillInstance(inst, 1);
}

void zveUpdateFrame(TerrainView* view, K3dObject* terrain, int32_t flags) {
  if (flags & kZveFrameUpdateView) zveUpdateView(view);
  // Copied because the flag is cleared below while the instancing test still needs it.
  const int force = g_zve_force_build;
  zveBuildTerrainObject(view, g_zve_window.height.cells, terrain, force, g_zve_visibility);
  g_zve_force_build = 0;
  k3dTransformInstance(terrain);
  const int32_t px = view->position.x, py = view->position.y;
  const int cx = px >> kZveCellShift, cy = py >> kZveCellShift;
  // From cell 100, moving to 104 changes nothing and 105 does. Instancing reaches 12 cells, so at
  // least 8 stay covered in between.
  const bool moved = std::abs(cx - g_zve_instance_cell_x) > kInstanceStep ||
                     std::abs(cy - g_zve_instance_cell_y) > kInstanceStep;
  // The cell is recorded only when instancing really runs, so moves made while placing is off
  // still count later.
  if ((moved || force) && g_zve_place_objects) {
    g_zve_instance_cell_x = cx;
    g_zve_instance_cell_y = cy;
    // Within 12 cells, the ends past the window's edges held to them.
    ZveCellRect r{cx - kInstanceRadius, cy - kInstanceRadius, cx + kInstanceRadius, cy + kInstanceRadius};
    if (px <= 0x5FFFFF) r.x1 = 0;
    if (py <= 0x5FFFFF) r.y1 = 0;
    // At 0x80000 per cell this is cell 244, from where 12 more would give 256, one past the last.
    if (px >= 0x7A00000) r.x2 = kZveMapSide - 1;
    if (py >= 0x7A00000) r.y2 = kZveMapSide - 1;
    zveInstanceObjects(r);
  }
}

int32_t zveMapHeightAt(int32_t x, int32_t y) {
  const int cx = zveCellOf(x), cy = zveCellOf(y);
  if (cx < 0 || cy < 0) return 0;
  // The shift gives one eighth of a unit per step in 16.16, the scale of the built terrain: 40
  // becomes 0x50000, or 5.0. The height is that of the cell's own point, with no blending towards
  // its neighbours.
  return zveHeightValue(g_zve_window.height.at(cx, cy)) << 13;
}

int zveSetEnvironmentMap(int n) {
  if (n < 0 || n >= kZveMaxMaps || !g_zve_current_planet_type) return 0;
  // An unreadable map ends the program here, while zveSetEnvironmentByName returns 0 for a file it
  // cannot open.
  if (!zveReadZveFile(g_zve_current_planet_type->maps[n])) zveFatalError("zveSetEnvironment(): could not read map file");
  return 1;
}

int zveSetEnvironmentByName(const char* name) {
  std::string path;
  std::unique_ptr<FILE, HostFileCloser> f(zveOpenMapFile(name, &path, false));
  if (!f) return 0;
  zveReadZveStream(f.get(), path.c_str());
  return 1;
}

// Repeats the starting values of the definitions above, so the two must be kept in step. The next
// frame is then a forced build, and missing models are logged afresh.
void zveResetEngineGlobals() {
  g_zve_terrain_cell_x = g_zve_terrain_cell_y = -1;
  g_zve_instance_cell_x = g_zve_instance_cell_y = -1;
  g_zve_force_build = 1;
  g_zve_visibility = 60;
  g_radius = 0;
  g_missing_models.clear();
}
