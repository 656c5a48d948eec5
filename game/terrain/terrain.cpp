// The terrain glue. Units: world positions (the planet's centre at the origin), global units
// of the engine (32 to 100 world units, the planet's corner at 0, map x along world y and map
// y against world x), and 16.16 map units inside the window (1000 global units each, a cell
// 8 of them: 25,000 world units). Every conversion is a 64-bit product.
#include "terrain/terrain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/bitmap.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/transform.h"
#include "ship/setupcfg.h"
#include "shell/out_of_memory.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "world/alliance.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/dynamic.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/regions.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"

namespace {

constexpr int32_t kCellWorld = 25000;        // world units a cell is wide
// A step is 8192 map units, an eighth of 65536, so 125 global units or 390.625 world units, cut to
// 390 here. ground_height keeps the fraction until its last division, so it can differ slightly
// from the drawn mesh.
constexpr int32_t kHeightStepWorld = 390;    // world units of one height step in the mesh
constexpr int32_t kCellMap = 1 << kZveCellShift;
constexpr int32_t kCellMask = kCellMap - 1;
constexpr int32_t kNoPlanetHalf = 1020000;
constexpr int kWindowMargin = 12;            // cells between the camera and the window's edge
constexpr int kVisibilitySetting = 29;
constexpr int kMaxVisibility = 200, kMinVisibility = 20, kVisibilityStep = 10;
constexpr uint32_t kTerrainFaceFlags = kFaceTerrain | kFaceClosed | kFaceTextured | kFaceShaded;  // 0x4406
constexpr int32_t kFlatFaceRadius = 17678;   // half a cell's diagonal
constexpr int kFaceVertices = 4;             // three and the first repeated
constexpr uint8_t kVertexHeightSet = 1, kVertexInRadius = 2, kVertexUsed = 4;
constexpr int kRegionBarren = 0x20;
constexpr int kTextureFrameSide = 64;
// The corners of a cell's two faces in a 64 x 64 texture, a pixel in from its edges.
constexpr TexCoord kInsetUv[2][3] = {{{62, 62}, {1, 1}, {1, 62}}, {{1, 1}, {62, 62}, {62, 1}}};
constexpr int kRowPointers = 256;            // the largest texture side

RegionRecord* g_realise_region = nullptr;  // the region the mesh's objects go to
int g_terrain_started = 0;                 // from terrain_init to terrain_close
// The camera's global position.
int64_t g_camera_gx = 0, g_camera_gy = 0, g_camera_gz = 0;

// The mesh's arrays: faces (two per cell in row order), their index and coordinate lists,
// which faces lie within the visible radius, the per-vertex normal sums.
struct MeshArrays {
  std::vector<MeshFace> faces;
  std::vector<int16_t> indices;
  std::vector<TexCoord> uv;
  std::vector<uint8_t> in_radius;
  std::vector<TerrainVertex> vertices;
  std::vector<int64_t> normal_sums;  // three per vertex: six unit normals overflow 32 bits
};
// Owned here, while g_terrain_mesh holds bare pointers into its vectors. Whatever frees or empties
// them has to clear those pointers too.
MeshArrays* g_mesh = nullptr;
// The camera's cell at the last build; -200 is no cell of the window. terrain_build_mesh skips its
// work while the cell stays the same, and realise_area uses the pair to tell which window cell a
// face covers.
int g_last_cx = -200, g_last_cy = -200;
int g_last_radius = -1;
// Set when the arrays no longer suit the radius; the next build then allocates them anew and
// clears it.
int g_mesh_realloc = 1;
int g_game_climate = 0;
std::string g_palette_name;
int32_t g_far_limit = 0, g_fog_limit = 0;

// The texture frame handed to the renderer, with one row pointer per row.
Bitmap g_texture_frame{};
uint8_t* g_texture_rows[kRowPointers] = {};

// The product is formed in 64 bits before the division, which truncates toward zero, and the
// result is then narrowed to 32 bits.
int32_t muldiv(int64_t a, int64_t b, int64_t c) {
  const int64_t q = a * b / c;
  return saturate32(q);
}

int64_t planet_width() { return g_zve_current_planet ? int64_t{g_zve_current_planet->size} * kZveTileUnits : 0; }

FILE* debug_log() { return gfx_debug_log(2); }

void camera_global_from_view_offset() {
  terrain_world_to_global(g_view_offset.x, g_view_offset.y, g_view_offset.z, &g_camera_gx, &g_camera_gy, &g_camera_gz);
}

// The camera's map position from its global position and the window origin.
void camera_map_position() {
  g_terrain_view.fine_position = {static_cast<int32_t>(g_camera_gx), static_cast<int32_t>(g_camera_gy),
                                  static_cast<int32_t>(g_camera_gz)};
  // Global units to 16.16 map units: a camera 2500 global units past the window origin is at 2500
  // x 65536 / 1000 = 163840, which is 2.5. Height has no window origin to subtract.
  g_terrain_view.position.x = muldiv(g_camera_gx - g_zve_window_origin_x, 65536, 1000);
  g_terrain_view.position.y = muldiv(g_camera_gy - g_zve_window_origin_y, 65536, 1000);
  g_terrain_view.position.z = muldiv(g_camera_gz, 65536, 1000);
}

// A row of the camera matrix (2.30) into map axes (16.16).
K3dFixedPoint map_axis(const Matrix34& m, int row, int sign) {
  // Map x runs along world y and map y against world x, so the row's second entry comes first and
  // its first entry is negated. The shift by 14 takes 2.30 to 16.16 (2^30 becomes 65536), and the
  // 64-bit copies let even the lowest int32_t be negated.
  const int64_t r0 = int64_t{m.m[row][0]} * sign, r1 = int64_t{m.m[row][1]} * sign, r2 = int64_t{m.m[row][2]} * sign;
  return K3dFixedPoint{static_cast<int32_t>(r1 >> 14), static_cast<int32_t>((-r0) >> 14), static_cast<int32_t>(r2 >> 14), 0};
}

// Rows 0, 1 and 2 of the camera matrix give right, up and forward. Row 1 is taken with its sign
// turned, since the matrix's second axis points opposite to the view's up. Each axis is stored
// twice in the view.
void fill_view_axes(const Matrix34& m) {
  g_terrain_view.view_forward = g_terrain_view.forward = map_axis(m, 2, 1);
  g_terrain_view.right_copy = g_terrain_view.right = map_axis(m, 0, 1);
  g_terrain_view.view_up = g_terrain_view.up = map_axis(m, 1, -1);
}

// Safe to call with no mesh allocated. The vertex count goes to zero with the pointers, so
// g_terrain_mesh does not describe freed memory.
void free_mesh_arrays() {
  delete g_mesh;
  g_mesh = nullptr;
  g_terrain_mesh.vertices = nullptr;
  g_terrain_mesh.faces = nullptr;
  g_terrain_mesh.vertex_count = 0;
}

// A 2.30 unit vector of a 64-bit direction.
Vec3 unit_of(int64_t x, int64_t y, int64_t z) {
  // Halving all three together keeps the direction while bringing each below 2^30, so that the
  // casts to int32_t below lose nothing. A sum of six unit normals can reach 6 x 2^30, which takes
  // three halvings.
  while (std::max({std::llabs(x), std::llabs(y), std::llabs(z)}) >= (int64_t{1} << 30)) {
    x /= 2;
    y /= 2;
    z /= 2;
  }
  Vec3 r;
  vec_normalize_to(&r, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z));
  return r;
}
Vec3 unit_of(const Vec3& v) { return unit_of(v.x, v.y, v.z); }

// The ground's unit normal in world axes for a triangle rising s1 and s2 height steps (8192
// map units each) over a cell along the map axes: cross((C, 0, s1 8192), (0, C, s2 8192)) =
// (-s1 8192 C, -s2 8192 C, C^2), C = 2^19, divided by C, turned from map to world axes.
// Flight, AI and weapons ask for many heights a frame, so the rises of up to 40 steps either
// way, which hold every slope of maps that rise at most 40 steps above the sea (the starter
// data's rise 38), are worked out once at start-up.
Vec3 ground_normal_of(int s1, int s2) {
  // For s1 = 1 and s2 = 0 the ground climbs along map x, which is world y, so the result leans
  // toward negative world y with z still positive.
  const Vec3 n = unit_of(-(int64_t{s1} << 13), -(int64_t{s2} << 13), kCellMap);
  return Vec3{-n.y, n.x, n.z};
}
// Rises are stored shifted by 40, so -40 sits at index 0, level ground at 40 and +40 at 80, making
// 81 x 81 normals. ground_height works out anything outside that directly.
constexpr int kNormalSteps = 40, kNormalSide = 2 * kNormalSteps + 1;
struct GroundNormals {
  Vec3 normal[kNormalSide][kNormalSide];
  GroundNormals() {
    for (int a = 0; a < kNormalSide; ++a)
      for (int b = 0; b < kNormalSide; ++b) normal[a][b] = ground_normal_of(a - kNormalSteps, b - kNormalSteps);
  }
};
const GroundNormals g_ground_normals;

[[noreturn]] void mesh_corrupt() { game_refuse(1, "ZVE mesh is corrupt"); }

// Builds the fixed part of the mesh for a radius of n cells: the vertex grid, the two faces of
// each cell and their links. For n = 8 that is 17 x 17 = 289 vertices and 512 faces. Heights,
// normals, textures and the draw chain are filled in later by terrain_build_mesh and realise_area.
// The old arrays go first, so the two sets never exist together.
void allocate_mesh(int n) {
  if (FILE* log = debug_log()) i_fprintf(log, "Allocating ZVE mesh structures\n");
  free_mesh_arrays();
  const int w = 2 * n + 1;
  const int face_count = 2 * (w - 1) * (w - 1);
  g_mesh = allocate_or_exit(__FILE__, __LINE__, [&] {
    // All vectors get their final size here. Faces keep raw pointers into indices and uv, so
    // resizing either of those later would leave the faces pointing at freed memory.
    auto* m = new MeshArrays;
    m->faces.resize(size_t(face_count));
    m->indices.resize(size_t(face_count) * kFaceVertices);
    m->uv.resize(size_t(face_count) * kFaceVertices);
    m->in_radius.resize(size_t(face_count));
    m->vertices.resize(size_t(w) * w);
    m->normal_sums.resize(size_t(w) * w * 3);
    return m;
  });
  const int64_t radius = int64_t{n} * kCellWorld;
  for (int i = -n; i <= n; ++i)
    for (int j = -n; j <= n; ++j) {
      // Rows follow map y and columns map x, with the camera cell's low corner in the middle. x
      // and y are offsets from that corner and stay fixed when the camera moves; only the heights
      // and g_terrain_origin change.
      TerrainVertex& v = g_mesh->vertices[size_t((i + n) * w + j + n)];
      v.x = j * kCellWorld;
      v.y = i * kCellWorld;
      v.z = 0;
      const int64_t d2 = int64_t{v.x} * v.x + int64_t{v.y} * v.y;
      v.flags = d2 <= radius * radius ? kVertexInRadius : 0;
    }
  int f = 0;
  for (int row = 0; row < w - 1; ++row)
    for (int col = 0; col < w - 1; ++col) {
      const int k = row * w + col;
      // k is the cell's low corner and k + w + 1 the opposite one. With w = 17 the first cell
      // gives {18, 0, 17} and {0, 18, 1}. Both faces put the ends of the shared diagonal in their
      // first two places, which the centre calculation in terrain_build_mesh relies on, and wind
      // so that level ground has its normal along -z.
      const int corners[2][3] = {{k + w + 1, k, k + w}, {k, k + w + 1, k + 1}};
      for (int half = 0; half < 2; ++half, ++f) {
        MeshFace& face = g_mesh->faces[size_t(f)];
        face.flags = kTerrainFaceFlags;
        face.radius = kFlatFaceRadius;
        face.normal[0] = face.normal[1] = 0;
        face.normal[2] = -32767;
        face.texture = 0;
        face.indices = &g_mesh->indices[size_t(f) * kFaceVertices];
        face.uv = &g_mesh->uv[size_t(f) * kFaceVertices];
        bool inside = false;
        for (int c = 0; c < 3; ++c) {
          if (corners[half][c] >= w * w) mesh_corrupt();
          // Indices are 16-bit signed. The largest preset, 200, gives n = 26 and 53 x 53 = 2809
          // vertices, well within that range; a much larger radius would need a wider type.
          face.indices[c] = static_cast<int16_t>(corners[half][c]);
          face.uv[c] = kInsetUv[half][c];
          // One corner within the radius is enough, so the mesh's edge reaches slightly beyond the
          // circle instead of leaving notches in it.
          inside = inside || (g_mesh->vertices[size_t(corners[half][c])].flags & kVertexInRadius);
        }
        face.indices[3] = face.indices[0];
        face.uv[3] = face.uv[0];
        g_mesh->in_radius[size_t(f)] = inside ? 1 : 0;
      }
    }
  g_terrain_mesh.vertex_count = static_cast<uint16_t>(w * w);
  // Only the vertices are handed over here. The face list stays null until terrain_build_mesh
  // chains the faces to be drawn.
  g_terrain_mesh.vertices = g_mesh->vertices.data();
}

// The window cell of a mesh cell, or false outside the cells whose four corners the window
// holds.
bool window_cell(int x, int y) { return x >= 0 && x <= kZveLastTileCell && y >= 0 && y <= kZveLastTileCell; }

// The texture coordinates of a face: the cell's square of an extended texture, else the
// inset square of a 64 x 64 one.
void face_texture(MeshFace& face, int half, int x, int y) {
  const uint16_t id = g_zve_window.texture.at(x, y);
  face.texture = static_cast<int16_t>(id);
  // The face may have shown an extended texture's square in the cell it had before.
  for (int c = 0; c < 3; ++c) face.uv[c] = kInsetUv[half][c];
  face.uv[3] = face.uv[0];
  if (id < kZveFirstExtTexture || id == kZveNoTexture) return;
  // When no extended texture covers the cell, the inset coordinates set above stay in force.
  const ZveExtTexture* e = zveFindExtendedTexture(x, y, g_zve_ext_textures);
  if (!e) return;
  // Corners (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1) of the cell.
  static constexpr int kCorners[2][3] = {{2, 0, 3}, {0, 2, 1}};
  for (int c = 0; c < 3; ++c) {
    const ZveTexCoord& t = e->corners[kCorners[half][c]];
    face.uv[c] = TexCoord{static_cast<int16_t>(t.u), static_cast<int16_t>(t.v)};
  }
  face.uv[3] = face.uv[0];
}

// The object's offset inside its cell in whole map units (0..7) along one axis: its position
// plus half its extent span.
int32_t cell_offset(int32_t position, const ZveObjectDesc* d, int axis) {
  int32_t half_span = 0;
  // The extents come in pairs, so axis is 0 for the first pair and 2 for the second, not 0 and 1.
  // Without a descriptor the plain position is used: 13.5 map units gives 13, and 13 & 7 = 5
  // within its cell.
  if (d) half_span = (d->extents[axis + 1] - std::abs(d->extents[axis])) / 2;
  return ((position + half_span) >> 16) & 7;
}

// The world position x 32 (mesh axes) of a placed object on a face's cell.
Vec3 surface_object_position(const MeshFace& face, const PlacedObject& p) {
  // The face's position is the centre of its cell, so 400000 (12,500 world units x 32) steps back
  // to the low corner, and each map unit adds 100000 (3125 x 32). An offset of 5 therefore lands
  // 3125 world units past the centre. The height is the face's centre height.
  return Vec3{face.position.x - 400000 + cell_offset(p.frame.position.x, p.descriptor, 0) * 100000,
              face.position.y - 400000 + cell_offset(p.frame.position.y, p.descriptor, 2) * 100000, face.position.z};
}

// A record is known by its placed object's id together with the part number, since one placed
// object can yield several space objects.
PlacedInstance* record_find(RegionRecord* region, int32_t id, int32_t part) {
  for (PlacedInstance* p = region->placed_instances; p; p = p->next)
    if (p->id == id && p->part == part) return p;
  return nullptr;
}

// Compares addresses and never reads through object, so it can be asked about an object that may
// already have been deleted.
bool in_region_list(const RegionRecord* region, const SpaceObject* object) {
  for (const DynamicObject* o = region->objects; o; o = static_cast<const DynamicObject*>(o->next))
    if (o == object) return true;
  return false;
}

void chain_link(PlacedInstance* p) {
  // A record linked twice would point back into its own chain, and every walk along
  // g_realised_chain would then go round for ever.
  for (const PlacedInstance* q = g_realised_chain; q; q = q->chain)
    if (q == p) return;
  p->chain = g_realised_chain;
  g_realised_chain = p;
}

// An unknown type, or no class table, reads as no flags at all, so realise_object treats such an
// object as one without AI flight.
uint16_t class_flags(int type) {
  return g_class_records && type >= 0 && type < g_class_record_count ? g_class_records[type].flags : 0;
}

struct BaseObject {
  SpaceObject temp;
  Vec3 position;  // world units x 32, mesh axes
};

void realise_object(RegionRecord* region, int32_t id, int32_t part, const BaseObject& base, const SpaceObject& node,
                    const PlacedObject& placed) {
  // Brings one placed object, or one part of it, into the region. A live record is refreshed and
  // put on the chain; otherwise a record and a dynamic object are created and linked. Whatever is
  // not yet marked placed is then positioned in the world.
  const int type = node.object_type;
  if (g_reduced_sim && (class_flags(type) & kClassFlagAiFlight)) return;
  PlacedInstance* record = record_find(region, id, part);
  // realise_area empties the chain before each pass, so a record that already exists has to be
  // linked again here to count as realised for the present mesh.
  if (record && record->object && !(record->flags & kPlacedNotSaved)) {
    realise_record_refresh(record);
    chain_link(record);
    // An object that left the region may be gone: only one still listed here is vanished.
    if ((record->flags & kPlacedDestroyed) && in_region_list(region, record->object))
      record->object->state = kObjectVanished;
    // The flag is set at the very end of this function, so an object keeps its own position and
    // heading on later passes instead of being put back to its map placement.
    if (record->flags & kPlacedPlaced) return;
  }
  // A record whose object is gone, or which is marked for removal, is not revived. A fresh one
  // takes its id and part, and realise_area deletes the marked one.
  const bool created = !record || !record->object || (record->flags & kPlacedNotSaved);
  if (created) {
    record = allocate_or_exit(__FILE__, __LINE__, [] { return new PlacedInstance; });
    realise_record_refresh(record);
    record->flags = kPlacedNew;
    record->id = id;
    record->part = part;
    region_add_placed_instance(region, record);
    // Objects without AI flight are held: the flag is remembered in the record, and the hold order
    // follows below once the object exists.
    if (!(class_flags(type) & kClassFlagAiFlight)) record->flags |= kPlacedHeld;
    auto* o = allocate_or_exit(__FILE__, __LINE__, [] { return new DynamicObject; });
    dynamic_init(o, region, type, nullptr);
    o->placement = node.placement;
    o->velocity = Vec3{};
    region_add_object(region, o, nullptr);
    o->race = static_cast<uint8_t>(std::min(race_pick(placed.race), 14));
    const int caste = caste_pick(placed.caste);
    o->caste = static_cast<uint8_t>(caste > 19 ? 0 : caste);
    if (FILE* log = debug_log())
      i_fprintf(log, "%s id %d,%3d created on surface ", g_class_names ? g_class_names[type].model_file : "?", id, part);
    // Record and object now point at each other. surface_object_needed and surface_object_detached
    // start from the object's side, realise_area's clean-up from the record's, so both links have
    // to be set and cleared together.
    record->object = o;
    o->surface_object = record;
    if (record->flags & kPlacedHeld) object_order_hold(o);
    chain_link(record);
  }
  auto* o = static_cast<DynamicObject*>(record->object);
  Vec3 p = base.position;
  Matrix34 placement = base.temp.placement;
  if (part > 0) {
    // A part's own translation is turned by the whole object's rotation and added to its position,
    // both in the x 32 scale of the mesh axes.
    p = vec_add(p, vec_rotate(matrix_column(node.placement, 3), base.temp.placement));
    Matrix34 turned;
    Matrix34 a = base.temp.placement, b = node.placement;
    // Translations are blanked so that the product holds the rotation alone; the position has
    // already been worked out separately.
    a.m[0][3] = a.m[1][3] = a.m[2][3] = 0;
    b.m[0][3] = b.m[1][3] = b.m[2][3] = 0;
    matrix_concat(&turned, a, b);
    placement = turned;
  }
  // Mesh axes to world: mesh x is world y and mesh y is negative world x, with >> 5 removing the
  // factor 32. An offset of (100000, 0, 0) moves the object 3125 along world y. g_terrain_origin
  // must already belong to the present mesh, which is why terrain_build_mesh sets it before
  // calling realise_area.
  record->position = vec_add(g_terrain_origin, Vec3{-(p.y >> 5), p.x >> 5, p.z >> 5});
  if (created)
    if (FILE* log = debug_log())
      i_fprintf(log, "at %08x,%08x,%08x\n", unsigned(record->position.x), unsigned(record->position.y),
                unsigned(record->position.z));
  // An existing object that is a whole (part 0) keeps the heading it has; new objects and parts
  // take the computed one.
  if (created || part > 0) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) o->placement.m[r][c] = placement.m[r][c];
  }
  // The position is held both in the placement's last column and in its own field, and the two
  // have to agree.
  o->placement.m[0][3] = record->position.x;
  o->placement.m[1][3] = record->position.y;
  o->placement.m[2][3] = record->position.z;
  o->position = record->position;
  if (created) {
    o->height_offset_on = 1;
    o->height_offset = record->position.z;
  }
  record->flags |= kPlacedPlaced;
}

[[noreturn]] void unknown_object(const char* name) {
  game_refuse(1, std::string("ZVE reference to unknown object: ") + name);
}

int object_type_of(const char* model) {
  for (int i = 0; g_class_names && i < g_class_record_count; ++i)
    if (g_class_names[i].model_file && strcasecmp(g_class_names[i].model_file, model) == 0) return i;
  return -1;
}

void realise_cell_objects(RegionRecord* region, const MeshFace& face, const PlacedObject* list) {
  // Each placed object of the cell becomes either one object per base element of its model or,
  // without such elements, a single object. A type that matches no class ends the game through
  // unknown_object, as the map data and the class table then disagree.
  for (const PlacedObject* placed = list; placed; placed = placed->next) {
    char model[kZveShortNameSize + 8];
    std::snprintf(model, sizeof model, "%s.3DC", placed->type);
    const int type = object_type_of(model);
    if (type < 0) unknown_object(model);
    Mesh* group = group_find(model);
    BaseObject base;
    const int race = std::min(race_pick(placed->race), 14);
    const int caste = caste_pick(placed->caste);
    space_object_init(&base.temp, region, type, group, race, caste > 19 ? 0 : caste);
    const K3dFrame& f = placed->frame;
    // The frame's axes are 16.16 and the placement's 2.30, so one, 65536, shifted by 14 becomes
    // 2^30.
    matrix_set_column(&base.temp.placement, 0, f.right.x << 14, f.right.y << 14, f.right.z << 14);
    matrix_set_column(&base.temp.placement, 1, f.up.x << 14, f.up.y << 14, f.up.z << 14);
    matrix_set_column(&base.temp.placement, 2, f.forward.x << 14, f.forward.y << 14, f.forward.z << 14);
    base.position = surface_object_position(face, *placed);
    int part = 0;
    // Parts are numbered from 1 in element order and 0 stands for an undivided object. Records are
    // found again by this number, so the order of a model's elements must not change between
    // passes.
    for (RenderItem* e = group ? group->elements : nullptr; e; e = e->next)
      if (e->flags & kObjectFlagBase) realise_object(region, placed->id, ++part, base, *static_cast<SpaceObject*>(e), *placed);
    if (part == 0) realise_object(region, placed->id, 0, base, base.temp, *placed);
  }
}

// Tests only for null and the dynamic flag, not whether the object is still alive; the pointer
// must still be valid.
bool is_live_dynamic(const SpaceObject* o) { return o && (o->flags & kObjectFlagDynamic); }

// Calls fn for every object the dynamic object refers to.
template <class Fn>
void for_each_reference(DynamicObject* o, Fn&& fn) {
  // Null references are passed on as they are, so fn has to accept null. Callers here do, through
  // is_live_dynamic. A reference field added to DynamicObject belongs in this list, or the object
  // it names may be removed as unneeded.
  fn(o->target);
  fn(o->leader);
  fn(o->former_leader);
  fn(o->goal);
  fn(o->ai_reference);
  fn(o->nav_object);
  fn(o->speed_match);
  fn(o->owner);
  fn(o->tow);
  fn(o->towed_by);
  fn(o->tow_next);
  fn(o->home_base);
  const ClassRecord* cls = o->object_class;
  // Turret and tube counts live in the class record, so these arrays are walked only when both the
  // class and the array exist; fighters carry their own count.
  for (int k = 0; cls && o->turrets && k < cls->turret_count; ++k) fn(o->turrets[k].target);
  for (int k = 0; cls && o->tubes && k < cls->tube_count; ++k) fn(o->tubes[k].locked_target);
  for (int k = 0; o->fighters && k < o->fighter_total; ++k) fn(o->fighters[k].launched);
}

bool surface_object_needed(DynamicObject* o) {
  const PlacedInstance* r = o->surface_object;
  // Anything that did not come from the map, still has life left, or is in a state other than
  // alive is kept. An expired object stays too as long as it refers to a dynamic object itself.
  if (!r || r->life_ms > 0 || o->state != kObjectAlive) return true;
  bool busy = false;
  for_each_reference(o, [&](const SpaceObject* x) { busy = busy || is_live_dynamic(x); });
  return busy;
}

void surface_object_touch(const SpaceObject* o) {
  if (is_live_dynamic(o) && o->surface_object) realise_record_refresh(o->surface_object);
}

// Renews the life of surface objects that the game's shared state points at: the dock target, the
// view object, the crafts' targets and locks, and the recent and priority lists. It has to run
// before realise_area looks for objects to remove, or one of these could vanish while still in
// use.
void surface_touch_globals() {
  surface_object_touch(g_dock_target);
  surface_object_touch(g_view_object);
  for (CraftRecord& c : g_craft) {
    surface_object_touch(c.target);
    // The mount count depends on the kind of craft; a craft of none of these kinds has its mounts
    // skipped.
    const int mounts = c.kind_capital_ship ? kCapitalShipMounts : (c.kind_interceptor || c.kind_atv) ? kCraftMounts : 0;
    for (int k = 0; c.mounts && k < mounts; ++k) surface_object_touch(c.mounts[k].locked_target);
  }
  for (SpaceObject* o : g_recent_ordered) surface_object_touch(o);
  for (SpaceObject* o : g_recent_observed) surface_object_touch(o);
  for (SpaceObject* o : g_priority_list) surface_object_touch(o);
}

void set_far_limits(int n) {
  g_far_limit = n * kCellWorld;
  // The fog limit lies two cells inside the far limit: n = 8 gives 200,000 and 150,000 world
  // units.
  g_fog_limit = n * kCellWorld - 50000;
  g_terrain_mesh.distance_limit = g_far_limit;
}

// The window step: climate and reload check, then the mesh. 1 when the window was reloaded.
int terrain_view_step(int reload_check, int force, int no_mesh) {
  // The camera's place within the window comes first, as the edge test and the mesh both work from
  // it.
  camera_map_position();
  int reloaded = 0;
  if (reload_check) {
    const int64_t w = planet_width();
    const ZvePlanetType* type = g_zve_current_planet_type;
    // A climate is looked up only while the camera is strictly between the planet's y edges. The
    // fade-out comes before the switch, so the old palette is gone when the new climate takes
    // over.
    if (type && type->climate_count > 0 && g_camera_gy > 0 && g_camera_gy < w) {
      const int climate = zveClimateBandOf(w, type->climate_count, g_camera_gy);
      if (climate != g_game_climate) {
        palette_fade_out();
        zveSetClimate(climate);
        g_game_climate = climate;
      }
    }
    const int cx = g_terrain_view.position.x >> kZveCellShift, cy = g_terrain_view.position.y >> kZveCellShift;
    const int far = kZveMapSide - kWindowMargin;
    // The window is reloaded when the camera comes within 12 cells of an edge, or on request from
    // elsewhere, such as the radar map.
    if (cy < kWindowMargin || cy >= far || cx < kWindowMargin || cx >= far || g_terrain_reload) {
      if (g_zve_place_objects) zveRemoveAllObjects();
      zveReloadDynamicMap(&g_terrain_view);
      g_terrain_reload = 0;
      // The reloaded window has the camera at its centre, so the position computed above is out of
      // date and is replaced before the mesh is built.
      g_terrain_view.position.x = g_terrain_view.position.y = kZveViewCentre;
      reloaded = 1;
    }
  }
  // Set even when no mesh is wanted, because ground_height needs only the window's heights.
  g_terrain_loaded = 1;
  if (!no_mesh) terrain_build_mesh(g_zve_window.height, int64_t(g_planetary_visibility * 65536), force, g_realise_region);
  return reloaded;
}

}  // namespace

// ---- globals ----

TerrainView g_terrain_view;
// Index of the region last entered; -1 matches none, so the next terrain_update_view enters its
// region afresh.
int g_terrain_region = -1;
// In map units, 8 to a cell: 60 is a view of 7.5 cells, which terrain_build_mesh turns into a
// radius of 8.
double g_planetary_visibility = 60;
// Starts at 1 so that the first window step loads a window wherever the camera is.
int g_terrain_reload = 1;
int g_mesh_rebuild = 0;
int32_t g_terrain_half_size = kNoPlanetHalf;
Vec3 g_terrain_origin;
// Written by each ground_height call along with the valid flag below, so a caller has to read it
// before asking for another point.
Vec3 g_ground_normal{0, 0, kFixedOne30};
int g_ground_normal_valid = 0;
int g_terrain_loaded = 0;
// Links records of the present mesh without owning them; they belong to the region's list of
// placed instances.
PlacedInstance* g_realised_chain = nullptr;
TerrainMap<uint8_t> g_surface_colour_map;
uint8_t g_terrain_palette[768] = {};

void terrain_world_to_global(int32_t x, int32_t y, int32_t z, int64_t* gx, int64_t* gy, int64_t* gz) {
  *gx = int64_t{y} * 32 / 100 + g_terrain_half_size;
  *gy = -int64_t{x} * 32 / 100 + g_terrain_half_size;
  *gz = int64_t{z} * 32 / 100;
}

// ---- start-up and shutdown ----

void terrain_init() {
  g_texture_frame = Bitmap{};
  g_texture_frame.width = g_texture_frame.height = kTextureFrameSide;
  g_texture_frame.rows = g_texture_rows;
  g_texture_frame.flags = 12;
  // A texel's index is its row shifted by row_shift plus its column, and the mask keeps it inside
  // the square: 64 x 64 - 1 = 4095. All these fields change together in terrain_texture_frame.
  g_texture_frame.size_mask = kTextureFrameSide * kTextureFrameSide - 1;
  g_texture_frame.row_shift = 6;
  g_zve_place_objects = 1;
  set_visibility_range();
  free_mesh_arrays();
  g_terrain_mesh = TerrainMesh{};
  zveInitialize("KESTRAVO.INI");
  // Until this is set terrain_update_view returns 0 at once. The invalidation at the end makes the
  // first update enter its region.
  g_terrain_started = 1;
  g_terrain_view.fine_position = {};
  g_terrain_view.position = {};
  g_terrain_view.speed = 0;
  g_terrain_view.roll = g_terrain_view.pitch = g_terrain_view.yaw = 0;
  terrain_invalidate();
}

void terrain_close() {
  zvePofClose();
  g_terrain_started = 0;
  // The chain is only forgotten, as the region still owns the records. The mesh arrays are left to
  // terrain_free.
  g_realised_chain = nullptr;
}

void terrain_free() {
  free_mesh_arrays();
  g_last_radius = -1;
  g_mesh_realloc = 1;
}

// Makes the next update start afresh: no region matches, an empty face list forces an allocation,
// and the cleared palette name differs from the climate's. Meanwhile ground_height reports level
// ground at 0.
void terrain_invalidate() {
  if (g_mesh) {
    // The faces go; the vertices stay for the next build to reuse or free.
    g_mesh->faces.clear();
    g_terrain_mesh.faces = nullptr;
  }
  g_terrain_region = -1;
  g_terrain_loaded = 0;
  g_palette_name.clear();
}

void set_visibility_range() {
  static constexpr double kPresets[] = {40, 60, 80, 100, 150, 200};
  const int v = g_settings[kVisibilitySetting];
  // Settings 1 to 6 pick a preset, so 2 gives 60; any other value falls back to the minimum of 20.
  g_planetary_visibility = v >= 1 && v <= 6 ? kPresets[v - 1] : kMinVisibility;
  g_mesh_rebuild = 1;
}

void visibility_increase() {
  // Only the range and the rebuild flag change here; the next build derives the radius and
  // reallocates if it differs. Going from 60 to 70 raises the radius from 8 to 9 cells.
  if (g_planetary_visibility < kMaxVisibility) g_planetary_visibility += kVisibilityStep;
  g_mesh_rebuild = 1;
}

void visibility_decrease() {
  if (g_planetary_visibility > kMinVisibility) g_planetary_visibility -= kVisibilityStep;
  g_mesh_rebuild = 1;
}

// ---- the view ----

int terrain_update_view(RegionRecord* region, const Matrix34& view, int no_mesh) {
  // Without the engine (a program part that never started it) there is no surface to show.
  if (!g_terrain_started) return 0;
  fill_view_axes(view);
  g_realise_region = region;
  // Entering another region: look up its planet, set the half size, place the camera, load the
  // window, then build the palette and colour map that depend on it. The order matters, since each
  // step reads what the one before has set.
  if (region->index != g_terrain_region) {
    g_terrain_region = region->index;
    std::string name = region_name(region) ? region_name(region) : "";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    g_zve_window_origin_x = g_zve_window_origin_y = 0;
    ZvePhysicalPlanet* planet = zveFindPhysicalPlanet(name.c_str());
    if (planet && (region->flags & kRegionBarren)) {
      // A barren region works on a copy of the planet's record with only the type changed, and the
      // copy then replaces the stored one.
      ZvePhysicalPlanet barren = *planet;
      std::snprintf(barren.type, sizeof barren.type, "%s", "barren");
      zveReplacePhysicalPlanet(&barren);
    }
    // Has to precede the camera conversion below, which adds the half size to both ground axes.
    g_terrain_half_size =
        planet ? static_cast<int32_t>(int64_t{planet->size} * kZveTileUnits / 2) : kNoPlanetHalf;
    camera_global_from_view_offset();
    g_terrain_view.fine_position = {static_cast<int32_t>(g_camera_gx), static_cast<int32_t>(g_camera_gy),
                                    static_cast<int32_t>(g_camera_gz)};
    zveEnterPhysicalPlanet(name.c_str(), &g_terrain_view);
    terrain_view_step(1, 1, no_mesh);
    palette_region_fog();
    build_surface_colour_map();
  }
  camera_global_from_view_offset();
  const int64_t w = planet_width();
  // The planet wraps round: a camera just past one edge is moved by a whole width to the other
  // side. Only one width is added or taken away.
  if (g_camera_gx < 0) g_camera_gx += w;
  else if (g_camera_gx >= w) g_camera_gx -= w;
  if (g_camera_gy < 0) g_camera_gy += w;
  else if (g_camera_gy >= w) g_camera_gy -= w;
  // Still outside after one wrap, so there is no surface to show. Without a current planet the
  // width is 0 and this return is always taken.
  if (g_camera_gy < 0 || g_camera_gy >= w) return 0;
  // The colour map mirrors the window's cells, so it is rebuilt only when the window has been
  // reloaded.
  if (terrain_view_step(1, g_mesh_rebuild, no_mesh)) build_surface_colour_map();
  if (g_zve_current_climate && g_palette_name != g_zve_current_climate->palette) palette_region_fog();
  g_mesh_rebuild = 0;
  if (no_mesh) return 1;
  // Realised objects that are neither destroyed nor about to be dropped get their explosion
  // advanced once per drawn update.
  for (PlacedInstance* p = g_realised_chain; p; p = p->chain)
    if (!(p->flags & (kPlacedNotSaved | kPlacedDestroyed)) && p->object) object_advance_explosion(p->object);
  return 1;
}

void terrain_prepare_draw() {}

int terrain_mesh_face_count() { return g_mesh ? static_cast<int>(g_mesh->faces.size()) : 0; }

void terrain_build_mesh(const TerrainMap<uint8_t>& height, int64_t visibility, int force, RegionRecord* region) {
  // visibility is in 16.16 map units and a cell is 2^19 of them, so 60 x 65536 >> 19 = 7, and the
  // extra one covers the part cell: n = 8. An exact multiple gains a cell too, 40 giving 6.
  const int n = static_cast<int>(visibility >> 19) + 1;
  if (n != g_last_radius || !g_mesh) g_mesh_realloc = 1;
  g_last_radius = n;
  const int cx = g_terrain_view.position.x >> kZveCellShift, cy = g_terrain_view.position.y >> kZveCellShift;
  // Heights and faces depend only on the camera's cell and the radius, so movement inside a cell
  // costs nothing. force rebuilds without allocating again.
  if (cx == g_last_cx && cy == g_last_cy && !force && !g_mesh_realloc && g_mesh && !g_mesh->faces.empty()) return;
  g_last_cx = cx;
  g_last_cy = cy;
  if (g_mesh_realloc || !g_mesh || g_mesh->faces.empty()) allocate_mesh(n);
  g_mesh_realloc = 0;
  const int w = 2 * n + 1;

  // Heights; a vertex outside the window takes the nearest cell's.
  for (int i = -n; i <= n; ++i)
    for (int j = -n; j <= n; ++j) {
      TerrainVertex& v = g_mesh->vertices[size_t((i + n) * w + j + n)];
      const int x = std::clamp(cx + j, 0, kZveMapSide - 1), y = std::clamp(cy + i, 0, kZveMapSide - 1);
      v.z = zveHeightValue(height.at(x, y)) * kHeightStepWorld;
      v.normal[0] = v.normal[1] = 0;
      v.normal[2] = -127;
      // Keeps only the radius mark, which allocate_mesh worked out once, and drops the used mark
      // left from the previous build.
      v.flags = static_cast<uint8_t>((v.flags & kVertexInRadius) | kVertexHeightSet);
    }
  // The sums are added to below, so leftovers from the last build would bend the new normals.
  std::fill(g_mesh->normal_sums.begin(), g_mesh->normal_sums.end(), 0);

  // The drawn faces: within the radius and on a cell of the window, chained in order.
  MeshFace* last = nullptr;
  g_terrain_mesh.faces = nullptr;
  const size_t faces = g_mesh->faces.size();
  for (size_t f = 0; f < faces; ++f) {
    MeshFace& face = g_mesh->faces[f];
    // Undoes the numbering of allocate_mesh. For n = 8 a row has 16 cells, so face 272 belongs to
    // cell 136, row 8 and column 8, which is offset (0, 0): the camera's own cell.
    const int cell = int(f / 2), row = cell / (w - 1) - n, col = cell % (w - 1) - n;
    face.next = nullptr;
    if (!g_mesh->in_radius[f] || !window_cell(cx + col, cy + row)) {
      // A zero count marks the face as not drawn; realise_area also passes over it, so no objects
      // appear on such cells.
      face.count = 0;
      continue;
    }
    if (static_cast<int32_t>(face.flags) < 0) mesh_corrupt();
    face.count = kFaceVertices;
    face.flags = kTerrainFaceFlags;
    if (last) last->next = &face;
    else g_terrain_mesh.faces = &face;
    last = &face;
    TerrainVertex* v[3];
    for (int c = 0; c < 3; ++c) {
      v[c] = &g_mesh->vertices[size_t(face.indices[c])];
      v[c]->flags |= kVertexUsed;
    }
    const Vec3 a{v[0]->x, v[0]->y, v[0]->z}, b{v[1]->x, v[1]->y, v[1]->z}, c{v[2]->x, v[2]->y, v[2]->z};
    // The winding makes level ground point along -z, the reverse of g_ground_normal, which points
    // up.
    const Vec3 normal = unit_of(vec_cross(unit_of(vec_sub(b, a)), unit_of(vec_sub(c, b))));
    const int32_t unit[3] = {normal.x, normal.y, normal.z};
    // 2.30 to 16 bits: level ground gives -2^30 / 0x8000 = -32768, which just fits. The same
    // length along +z would not, so the scale depends on the winding.
    for (int k = 0; k < 3; ++k) face.normal[k] = static_cast<int16_t>(unit[k] / 0x8000);
    for (int c2 = 0; c2 < 3; ++c2) {
      int64_t* sum = &g_mesh->normal_sums[size_t(face.indices[c2]) * 3];
      // Each face adds a unit normal, so all faces meeting at a vertex weigh the same whatever
      // their size. Up to six of them share a vertex.
      sum[0] += normal.x;
      sum[1] += normal.y;
      sum[2] += normal.z;
    }
    // Centre on the cell's diagonal, x 32.
    const TerrainVertex& d0 = *v[0];
    const TerrainVertex& d1 = *v[1];
    // Half the sum of the diagonal's two ends, times 32, is the sum times 16. Both faces of a cell
    // share this centre, and surface_object_position relies on it.
    face.position.x = (d0.x + d1.x) * 16;
    face.position.y = (d0.y + d1.y) * 16;
    face.position.z = (v[0]->z + v[1]->z) * 16;
    const int32_t low = std::min({v[0]->z, v[1]->z, v[2]->z}), high = std::max({v[0]->z, v[1]->z, v[2]->z});
    const int32_t range = high - low;
    // Within a height range of one cell's width the flat radius is used. Beyond that half the
    // range joins the two half sides: a range of 30,000 gives the length of (12500, 12500, 15001),
    // about 23,200.
    face.radius = range <= kCellWorld ? kFlatFaceRadius
                                      : static_cast<int32_t>(vec_length(12500, 12500, range / 2 + 1));
  }
  for (size_t k = 0; k < g_mesh->vertices.size(); ++k) {
    TerrainVertex& v = g_mesh->vertices[k];
    // Vertices that no drawn face uses have no sum to normalise and keep the level normal set
    // above.
    if (!(v.flags & kVertexUsed)) continue;
    const int64_t* sum = &g_mesh->normal_sums[k * 3];
    const Vec3 u = unit_of(sum[0], sum[1], sum[2]);
    // As with the faces, a level normal gives -2^30 / 0x800000 = -128, the lowest value of an
    // int8_t.
    v.normal[0] = static_cast<int8_t>(u.x / 0x800000);
    v.normal[1] = static_cast<int8_t>(u.y / 0x800000);
    v.normal[2] = static_cast<int8_t>(u.z / 0x800000);
  }
  // The inverse of terrain_world_to_global for the window's origin, plus 25,000 world units for
  // each cell to the camera's, with map y counted against world x. The result is the world
  // position of the mesh's middle vertex.
  g_terrain_origin.x = -muldiv(g_zve_window_origin_y - g_terrain_half_size, 100, 32) - cy * kCellWorld;
  g_terrain_origin.y = muldiv(g_zve_window_origin_x - g_terrain_half_size, 100, 32) + cx * kCellWorld;
  g_terrain_origin.z = 0;
  g_terrain_mesh.origin = g_terrain_origin;
  if (region) realise_area(region, cx - n, cy - n, cx + n, cy + n);
  set_far_limits(n);
}

void realise_area(RegionRecord* region, int x0, int y0, int x1, int y1) {
  // The chain is rebuilt from nothing as the cells below are visited, so an object outside the
  // area drops off it without being removed from the region.
  g_realised_chain = nullptr;
  const int ax0 = std::max(x0, 0), ay0 = std::max(y0, 0);
  const int ax1 = std::min(x1, kZveMapSide - 1), ay1 = std::min(y1, kZveMapSide - 1);
  if (FILE* log = debug_log()) i_fprintf(log, "-- REALISE objects in area %d,%d,%d,%d\n --", ax0, ay0, ax1, ay1);
  if (!(region->flags & kRegionBarren) && g_mesh && !g_mesh->faces.empty()) {
    // The mesh's cells in rows and columns, each face taking its own cell.
    const int n = g_last_radius, w = 2 * n + 1;
    for (size_t f = 0; f < g_mesh->faces.size(); ++f) {
      MeshFace& face = g_mesh->faces[f];
      if (face.count == 0) continue;
      const int cell = int(f / 2);
      // Uses the camera cell and radius stored by the last terrain_build_mesh, so the mesh must be
      // current. The upper bounds are exclusive.
      const int x = g_last_cx + cell % (w - 1) - n, y = g_last_cy + cell / (w - 1) - n;
      if (x < ax0 || x >= ax1 || y < ay0 || y >= ay1) continue;
      face_texture(face, int(f % 2), x, y);
      face.colour = g_zve_window.colour.at(x, y);
      // Both faces of a cell get a texture and colour, but its objects are realised with the
      // second one only, so they are handled once.
      if (f % 2 == 1) realise_cell_objects(region, face, g_zve_object_grid[y * kZveGridSide + x]);
    }
  }
  // The removal runs in steps: renew what is referred to, vanish what is no longer needed and mark
  // its record, purge the region's objects, then delete the marked records.
  surface_touch_globals();
  for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (o->surface_object && !surface_object_needed(o)) {
      object_vanish(o);
      o->surface_object->flags |= kPlacedNotSaved;
    }
  region_purge(region, 1);
  PlacedInstance** link = &region->placed_instances;
  while (PlacedInstance* p = *link) {
    if (p->flags & kPlacedNotSaved) {
      *link = p->next;
      // The object may have gone in the purge, so it is touched only if still listed in the
      // region, and its link is cleared only if it still leads to this record.
      if (p->object && in_region_list(region, p->object) && p->object->surface_object == p)
        p->object->surface_object = nullptr;
      delete p;
    } else {
      link = &p->next;
    }
  }
  // The chain keeps only records still held.
  PlacedInstance** c = &g_realised_chain;
  while (PlacedInstance* p = *c) {
    bool held = false;
    for (PlacedInstance* q = region->placed_instances; q && !held; q = q->next) held = q == p;
    if (held) c = &p->chain;
    else *c = p->chain;
  }
  g_radar_count = -1;
}

// ---- surface objects ----

void realise_record_refresh(PlacedInstance* instance) {
  if (instance) instance->life_ms = kRealiseLifeMs;
}

Vec3 placed_instance_position(const PlacedInstance* instance) { return instance ? instance->position : Vec3{}; }

void surface_object_detached(const SpaceObject* object) {
  if (!object) return;
  // The object's record may have been given to another object, hence the check that it points
  // back. The region's list is then searched for further records naming this object.
  if (object->surface_object && object->surface_object->object == object)
    object->surface_object->flags |= kPlacedDestroyed;
  if (!object->region) return;
  for (PlacedInstance* p = object->region->placed_instances; p; p = p->next)
    if (p->object == object) p->flags |= kPlacedDestroyed;
}

void surface_touch_references(DynamicObject* object) {
  if (!object) return;
  // Lets a dynamic object keep alive the surface objects it refers to, whether as target, leader,
  // home base or otherwise.
  for_each_reference(object, [](const SpaceObject* x) { surface_object_touch(x); });
}

void surface_objects_clear() { g_realised_chain = nullptr; }

void radar_add_surface_objects(RegionRecord* region, const Matrix34& reference, int mode) {
  for (PlacedInstance* p = g_realised_chain; p; p = p->chain) {
    // Stops as soon as the contact table is full or an object is refused; destroyed or dropped
    // records and objects without the base flag are passed over.
    if (g_radar_count >= kRadarContacts) return;
    if (p->flags & (kPlacedDestroyed | kPlacedNotSaved)) continue;
    if (p->object && (p->object->flags & kObjectFlagBase) && !radar_add_region_object(p->object, region, reference, mode))
      return;
  }
}

// ---- ground height ----

int32_t ground_height(int32_t x, int32_t y, int32_t z) {
  (void)z;
  // The same conversion as terrain_world_to_global, kept in 64 bits; the height passed in plays no
  // part.
  const int64_t gx = int64_t{y} * 32 / 100 + g_terrain_half_size, gy = -int64_t{x} * 32 / 100 + g_terrain_half_size;
  int64_t mx = (gx - g_zve_window_origin_x) * 65536 / 1000, my = (gy - g_zve_window_origin_y) * 65536 / 1000;
  if (mx < 0 || my < 0) mx = my = kZveViewCentre;
  const uint64_t cx = static_cast<uint64_t>(mx >> kZveCellShift), cy = static_cast<uint64_t>(my >> kZveCellShift);
  // Without a window, or past its last cell, the answer is height 0 with an upright normal, and
  // the valid flag tells the caller that it is not real ground.
  if (!g_terrain_loaded || cx > kZveLastTileCell || cy > kZveLastTileCell) {
    g_ground_normal_valid = 0;
    g_ground_normal = Vec3{0, 0, kFixedOne30};
    return 0;
  }
  const int64_t fx = mx & kCellMask, fy = my & kCellMask;
  // The corners in height steps; the triangle chosen without a branch, as the points a frame
  // asks about fall on either side of the diagonal alike.
  const uint8_t* row = &g_zve_window.height.cells[cy * kZveMapSide + cx];
  const int h00 = zveHeightValue(row[0]), h10 = zveHeightValue(row[1]);
  const int h01 = zveHeightValue(row[kZveMapSide]), h11 = zveHeightValue(row[kZveMapSide + 1]);
  // The cell is split along the same diagonal as the drawn mesh. fx > fy takes the triangle
  // through (x + 1, y), so the rise along x is h10 - h00 and along y is h11 - h10. On the diagonal
  // both triangles give the same height.
  const bool first = fx > fy;
  const int s1 = first ? h10 - h00 : h11 - h01;
  const int s2 = first ? h11 - h10 : h01 - h00;
  // h00 + fx d1 / 0x80000 + fy d2 / 0x80000 with d = s x 8192, in map units.
  const int64_t height = (int64_t{h00} << 13) + fx * (int64_t{s1} << 13) / kCellMap + fy * (int64_t{s2} << 13) / kCellMap;
  // A rise below -40 wraps to a huge unsigned number, so the single comparison catches both ends
  // of the table's range.
  const unsigned a = static_cast<unsigned>(s1 + kNormalSteps), b = static_cast<unsigned>(s2 + kNormalSteps);
  g_ground_normal = a < kNormalSide && b < kNormalSide ? g_ground_normals.normal[a][b] : ground_normal_of(s1, s2);
  g_ground_normal_valid = 1;
  return static_cast<int32_t>(height * 100000 / 0x200000);
}

int32_t planet_map_size() {
  return g_zve_current_planet ? static_cast<int32_t>(int64_t{g_zve_current_planet->size} * 199936) : 0x2000000;
}

// Measured from the planet's centre at 10000 global units each and cut toward zero. It uses the
// camera position of the last update and follows the map axes, so x here runs along world y.
int32_t surface_x_km() { return static_cast<int32_t>((g_camera_gx - g_terrain_half_size) / 10000); }
int32_t surface_y_km() { return static_cast<int32_t>((g_camera_gy - g_terrain_half_size) / 10000); }

// ---- palettes, textures and the radar map ----

int terrain_load_palette() {
  if (!g_zve_current_climate) return 0;
  // Recording the name is what settles the comparison in terrain_update_view, which otherwise asks
  // for the palette again on the next update.
  g_palette_name = g_zve_current_climate->palette;
  const std::string file = g_palette_name + ".pal";
  if (g_log_file) i_fprintf(g_log_file, "Loading ZVE palette %s\n", file.c_str());
  zveReadPalette(file.c_str(), g_terrain_palette);
  return 1;
}

const Bitmap* terrain_texture_frame(int texture) {
  // Faces store the id as a signed 16-bit value, so the mask restores ids above 0x7FFF.
  const int id = texture & 0xFFFF;
  // A cell without a texture is drawn untextured.
  uint8_t* pixels = (id & 0xFFF) < kZveTextureSlots ? zveGetTerrainTexture(id) : nullptr;
  const ZveTextureDesc* d = (id & 0xFFF) >= kZveFirstNamedTexture ? zveFindTextureDescriptor(id & 0xFFF) : nullptr;
  // The size is a power of two from 64 to 256 pixels, and anything else counts as 64. The upper
  // limit keeps the row loop inside the 256 row pointers.
  const int shift = d && d->size >= 6 && d->size <= 8 ? d->size : 6;
  const int side = 1 << shift;
  g_texture_frame.width = g_texture_frame.height = side;
  g_texture_frame.size_mask = side * side - 1;
  g_texture_frame.row_shift = shift;
  g_texture_frame.rows = g_texture_rows;
  for (int r = 0; r < side; ++r) g_texture_rows[r] = pixels ? pixels + size_t(r) * side : nullptr;
  g_current_texture = &g_texture_frame;
  // One frame serves every texture, so the returned pointer describes this texture only until the
  // next call.
  return &g_texture_frame;
}

void build_surface_colour_map() {
  const TerrainMap<uint8_t>& h = g_zve_window.height;
  // The low four bits of the height shade a cell: 0 gives 0x78 and 15 gives 0x70, so the index
  // falls as the height bits rise.
  for (int i = 0; i < kZveMapCells; ++i)
    g_surface_colour_map.cells[i] = static_cast<uint8_t>(0x70 + ((16 - (h.cells[i] & 15)) >> 1));
  for (int y = 0; y < kZveMapSide; ++y)
    for (int x = 0; x < kZveMapSide; ++x) {
      // Only the first object of a cell's list decides its mark, through the second letter of its
      // class; other letters leave the ground colour.
      const PlacedObject* first = g_zve_object_grid[y * kZveGridSide + x];
      if (!first || !first->descriptor) continue;
      int colour = -1;
      switch (first->descriptor->object_class[1]) {
        case 'a': colour = 95; break;
        case 'f': case 'o': colour = 15; break;
        case 'i': colour = 11; break;
        case 'y': colour = 10; break;
        default: break;
      }
      if (colour < 0) continue;
      // A mark covers two by two cells, cut off at the map's edge. Cells visited later may paint
      // over it.
      const int marks[3][2] = {{x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
      g_surface_colour_map.at(x, y) = static_cast<uint8_t>(colour);
      for (const auto& m : marks)
        if (m[0] < kZveMapSide && m[1] < kZveMapSide) g_surface_colour_map.at(m[0], m[1]) = static_cast<uint8_t>(colour);
    }
}

void draw_surface_radar_map(int x0, int y0, int x1, int y1) {
  const int xc = (x0 + x1) / 2, yc = (y0 + y1) / 2;
  const int cx = g_terrain_view.position.x >> kZveCellShift, cy = g_terrain_view.position.y >> kZveCellShift;
  // If the rectangle would reach past the window, a reload is requested for the next window step.
  // This drawing still goes ahead, leaving out the cells beyond the edge.
  if (cy <= yc - y0 || y1 - yc + cy >= 255 || cx <= xc - x0 || x1 - xc + cx >= 255) g_terrain_reload = 1;
  const int left = cx - (xc - x0);
  for (int sy = std::max(y0, 0); sy <= y1 && sy < g_screen_height && sy < kRowTableEntries; ++sy) {
    // One pixel shows one cell, with the camera's cell at the rectangle's centre: at sy = yc the
    // row comes out as cy.
    const int row = cy - (yc - y0) + (sy - y0);
    if (row < 0 || row > 255 || !g_screen_rows[sy]) continue;
    for (int sx = std::max(x0, 0); sx <= x1 && sx < g_screen_width; ++sx) {
      const int col = left + (sx - x0);
      if (col < 0 || col > 255) continue;
      g_screen_rows[sy][sx] = g_surface_colour_map.at(col, row);
    }
  }
}

// Returns the terrain's state to its starting values. The arrays are freed before g_terrain_mesh
// is overwritten, and as the started flag is cleared too, terrain_init has to run before a view
// can be shown again.
void terrain_reset_globals() {
  free_mesh_arrays();
  g_terrain_mesh = TerrainMesh{};
  g_terrain_view = TerrainView{};
  g_terrain_region = -1;
  g_planetary_visibility = 60;
  g_terrain_reload = 1;
  g_mesh_rebuild = 0;
  g_terrain_half_size = kNoPlanetHalf;
  g_terrain_origin = Vec3{};
  g_ground_normal = Vec3{0, 0, kFixedOne30};
  g_ground_normal_valid = 0;
  g_terrain_loaded = 0;
  g_realised_chain = nullptr;
  g_last_cx = g_last_cy = -200;
  g_last_radius = -1;
  g_mesh_realloc = 1;
  g_game_climate = 0;
  g_palette_name.clear();
  g_camera_gx = g_camera_gy = g_camera_gz = 0;
  g_realise_region = nullptr;
  g_terrain_started = 0;
  g_surface_colour_map = TerrainMap<uint8_t>{};
}
