// The fixed-point stage between the scene renderers and the clippers: the mesh transforms
// cull and shade the faces of an object mesh or of the terrain and turn the vertices that
// visible faces use into ScreenVertex records with outcodes; the draw-list sort orders render
// items back to front; matrix_concat composes two transforms (also used by weapon aiming,
// the tactical map, the terrain glue and the cockpit's target view).
#pragma once
#include <cstdint>

#include "raster/fixmath.h"
#include "world/mesh.h"

struct ScreenVertex;

// Item flag bits the transforms and the sort read besides the face flags of world/mesh.h
// (terrain lines, kFaceLine, get no facing test and no flat shade).
constexpr uint32_t kItemFarTerrain = 0x20000000;   // terrain: distance / 8 in the size cull
constexpr uint32_t kItemProjectile = 0x40000000;   // with the object bit: no size cull
// Items that are only marked visible: objects, effect faces, beams and billboards.
constexpr uint32_t kItemNotTransformed = kFaceSubObject | kFaceEffect | kFaceBeam | kFaceAnimated;
// Faces without a flat shade of their own: effect faces and billboards.
constexpr uint32_t kFaceNoFlatShade = kFaceEffect | kFaceAnimated;
// Terrain items that are only marked visible.
constexpr uint32_t kTerrainNotTransformed = kFaceSubObject | kFaceAnimated;

// The light of the transforms: a camera-space unit vector (2.30) pointing toward the light;
// the sun code points it at its camera-space sun. Until then it lights from the viewer.
extern const Vec3* g_light_direction;

// The terrain's triangle mesh, in world units about its origin; the terrain glue fills it.
struct TerrainVertex {
  int32_t x = 0, y = 0, z = 0;
  int8_t normal[3] = {};  // unit 127
  uint8_t flags = 0;
};
static_assert(sizeof(TerrainVertex) == 16);

struct TerrainMesh {
  uint16_t vertex_count = 0;
  TerrainVertex* vertices = nullptr;
  MeshFace* faces = nullptr;   // triangles linked through next
  int32_t distance_limit = 0;  // faces beyond this camera distance are culled
  Vec3 origin;                 // world units
};
extern TerrainMesh g_terrain_mesh;

// Culls and shades the candidate faces (bit 0 set) of every list of the null-terminated
// array, leaving bit 0 set on the visible ones with their camera-space centre, their flat
// shade and, for double-sided faces seen from behind, kFaceReversed; then transforms the mesh
// vertices those faces use into `vertices` (mesh.point_count records). The lists may hold
// region items: objects and effect items are only culled on their sphere and marked.
// camera: model to camera; orientation: the rotation of the normals and the light;
// scale_shift: the power-of-two scale of the face centres (5 for object meshes);
// vertex_shift: the left shift of the packed coordinates (negative: right); view_vector:
// the direction of the specular term. A face whose index list does not fit the clippers
// or names a vertex past the mesh's is not drawn, and nothing of a mesh whose vertices do
// not fit the array is drawn (vertex_end: the records from `vertices`, by default up to the
// end of g_screen_vertices); each such model is logged once at level 2.
void transform_faces(RenderItem* const* face_lists, const Mesh& mesh, ScreenVertex* vertices,
                     const Matrix34& camera, const Matrix34& orientation, int32_t half_width,
                     int32_t half_height, int scale_shift, int vertex_shift, Vec3 view_vector);
void transform_faces(RenderItem* const* face_lists, const Mesh& mesh, ScreenVertex* vertices,
                     const Matrix34& camera, const Matrix34& orientation, int32_t half_width,
                     int32_t half_height, int scale_shift, int vertex_shift, Vec3 view_vector, int vertex_end);

// The same for the terrain's triangles, in full 32-bit precision and without a specular term.
void transform_terrain(const TerrainMesh& mesh, ScreenVertex* vertices, const Matrix34& camera,
                       const Matrix34& orientation, int32_t half_width, int32_t half_height);
void transform_terrain(const TerrainMesh& mesh, ScreenVertex* vertices, const Matrix34& camera,
                       const Matrix34& orientation, int32_t half_width, int32_t half_height, int vertex_end);

// Sorts n render items in place back to front by camera depth, items whose depth ranges
// overlap by class: objects after faces, then effect faces after other faces, then the
// nearer (or, at equal depth, the later) one last.
void sort_draw_list(RenderItem** items, int n);

// out = a after b: out applies b, then a. out must not be a or b.
void matrix_concat(Matrix34* out, const Matrix34& a, const Matrix34& b);

// Forgets which models were logged as not drawable (tests).
void transform_faults_reset();
