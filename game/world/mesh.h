// Models: the Mesh node of a group file with its points, its element list (polygons and
// placed sub-objects), its children and texture names; the MeshFace polygon record; and the
// byte images of the node header and the face. A node owns its blocks and its embedded
// children; children named by file are shared through the group cache (groups.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "world/spaceobject.h"

class ByteReader;
class ByteWriter;
struct Bitmap;
struct MeshStorage;

// A model point: coordinates shifted right by the node's vertex shift, a unit normal in
// 1/127 and three bytes the renderer keeps.
struct MeshPoint {
  int16_t x = 0, y = 0, z = 0;
  int8_t normal[3] = {};
  uint8_t render_bytes[3] = {};
};
constexpr int kMeshPointBytes = 12;

// Face flag bits (the flag word of a MeshFace). Placed sub-objects met in a face list carry
// the object bits of world/spaceobject.h instead, bit 31 first.
constexpr uint32_t kFaceVisible = 0x00000001;     // visible this frame
constexpr uint32_t kFaceShaded = 0x00000002;      // vertex shades interpolated
constexpr uint32_t kFaceTextured = 0x00000004;    // a texture number and coordinates follow
constexpr uint32_t kFaceDoubleSided = 0x00000008; // a back face is turned, not culled
constexpr uint32_t kFaceGroup = 0x00000010;       // a group item (group bits in the colour's
                                                  // high byte); outside a model a distant dot
constexpr uint32_t kFaceDestroyedStates = 0x00000020;   // shown only in destroyed states
constexpr uint32_t kFaceAnimated = 0x00000040;    // a billboard of an animation, shown in every
                                                  // state: loop count and start state follow
                                                  // the coordinates
constexpr uint32_t kFaceNeutral = 0x00000080;     // textured at the neutral level, unshaded
constexpr uint32_t kFaceLine = 0x00000100;        // its index list is drawn as edges
constexpr uint32_t kFaceDamageGrid = 0x00000200;  // textured with the damage grid this frame
constexpr uint32_t kFaceClosed = 0x00000400;      // the last index repeats the first
constexpr uint32_t kFaceReversed = 0x00000800;    // drawn in reverse index order this frame
constexpr uint32_t kFaceNoSizeCull = 0x00001000;  // kept however small at its distance
constexpr uint32_t kFaceShieldGrid = 0x00002000;  // a face of the shield grid this frame
constexpr uint32_t kFaceTerrain = 0x00004000;     // a terrain triangle
constexpr uint32_t kFaceBeam = 0x00100000;        // with kFaceLine: a weapon beam item
constexpr uint32_t kFaceEffect = 0x10000000;      // a timed effect: four more bytes after the
                                                  // coordinates, then time and axes
constexpr uint32_t kFaceSubObject = 0x80000000;   // not a face: a placed SpaceObject

struct TexCoord {
  int16_t u = 0, v = 0;  // texels
};

// A polygon of a model, and the render item of every face-like thing in a region.
struct MeshFace : RenderItem {
  int16_t count = 0;          // +36 entries of the index list
  int16_t colour = 0;         // +38 the low byte a palette colour
  int16_t normal[3] = {};     // +40 model space, unit 32767
  int16_t shade = 0;          // +46 flat shade 0..63, the renderer's
  int16_t* indices = nullptr; // +48 count vertex numbers
  // Textured faces only: the 1-based texture number after the indices, then count - 1
  // coordinate pairs. An animated face names its animation (render/animate.h) in its colour
  // word and keeps its current frame in the texture word.
  int16_t texture = 0;
  TexCoord* uv = nullptr;
  // Animated and effect faces, after the coordinates (at 76 and 78 of a five-index face):
  // the loops an animated face shows (negative: free-running with the game time; 0 counts as
  // 1) and the object state at which they start. An effect face keeps the bytes as they are.
  int16_t loop_count = 0;
  int16_t start_state = 0;
  // Effect faces only (at 80, 84 and 96 of a five-index face): the time left, counting down
  // from 1500 ms, and the two half-axes of the quad about the centre, in model units.
  int32_t lifetime_ms = 0;
  Vec3 axis_u;
  Vec3 axis_v;
  // Bytes of the record after that; kept as they are.
  uint8_t* tail = nullptr;
  int32_t tail_bytes = 0;
};
constexpr int kMeshFaceHeadBytes = 48;
// An effect face's time and two axes.
constexpr int kEffectTailBytes = 28;

// An explosion part of a model (an animated face of its root node) keeps the destruction
// stage it shows from in its third normal word (+44): billboards need no normal.
inline int16_t face_explosion_stage(const MeshFace& face) { return face.normal[2]; }
inline void face_set_explosion_stage(MeshFace* face, int16_t stage) { face->normal[2] = stage; }

// Node flag bits.
constexpr uint16_t kGroupInUse = 0x0001;      // by a loaded region or the player's ship
constexpr uint16_t kGroupCached = 0x0004;     // in g_groups
constexpr uint16_t kGroupKept = 0x0008;       // never flushed (stored in the file)
constexpr uint16_t kGroupSavesState = 0x0010; // its children's static objects go into saves

// The node, in the order of its 92-byte image.
struct Mesh {
  int16_t point_count = 0;                // +0
  int16_t element_count = 0;              // +2 a region's group also counts linked objects
  int16_t child_count = 0;                // +4
  int16_t texture_count = 0;              // +6
  MeshPoint* points = nullptr;            // +8
  RenderItem* elements = nullptr;         // +12 head of the element list
  Mesh** children = nullptr;              // +16 child_count entries
  uint8_t render_20[12] = {};             // +20 model data of the renderer
  char* name = nullptr;                   // +32
  Bitmap** texture_bitmaps = nullptr;     // +36 filled by the renderer
  char** texture_names = nullptr;         // +40
  uint8_t render_44[24] = {};             // +44 model data of the renderer
  int32_t radius = 0;                     // +68 model units (32 to the world unit)
  int32_t distance_limit = 0;             // +72 faces farther from the camera are culled
  uint16_t flags = 0;                     // +76 kGroup*
  uint8_t render_78[4] = {};              // +78
  int16_t vertex_shift = 0;               // +82 left shift of the point coordinates
  Mesh* next = nullptr;                   // +84 toward the tail of the cache list
  Mesh* previous = nullptr;               // +88 toward its head
  MeshStorage* storage = nullptr;         // what the node owns (in memory only)
};
constexpr int kMeshHeaderBytes = 92;

// ---- building nodes (the group reader and the data builder) ----

// A cleared node with storage of its own.
Mesh* mesh_new();
// Frees the node, its blocks, names, texture arrays and embedded children; children
// named by file stay with the cache.
void mesh_free(Mesh* node);
void mesh_set_name(Mesh* node, std::string_view name);
// Allocates n points or n child slots (all null), replacing any earlier ones; sets the count.
MeshPoint* mesh_alloc_points(Mesh* node, int n);
Mesh** mesh_alloc_children(Mesh* node, int n);
// A child read into this node: freed with it.
void mesh_adopt_child(Mesh* node, Mesh* child);
// Appends a texture name (its bitmap slot null); sets the count.
void mesh_add_texture(Mesh* node, std::string_view name);
// Appends a cleared element at the tail of the element list and counts it. A face gets
// its arrays: count indices, the coordinates when textured, tail_bytes zeros.
SpaceObject* mesh_add_object(Mesh* node);
MeshFace* mesh_add_face(Mesh* node, int count, bool textured, int tail_bytes);
// Asks the processor for the memory of the node's points, faces and texture slots ahead of a
// walk through its element list.
void mesh_prefetch(const Mesh* node);
// Constructs a face in place (one built on the stack): every field cleared, no arrays.
void face_construct(MeshFace* face);

// ---- images ----

// The 92-byte header: pointer fields are null after reading and written as 0.
void read_mesh_header(ByteReader& in, Mesh* out);
void write_mesh_header(ByteWriter& out, const Mesh& node);
// A face record of exactly `length` bytes (its arrays are allocated in the node); false
// with a reason when the record is shorter than the face it describes.
bool read_mesh_face(ByteReader& in, size_t length, Mesh* node, MeshFace** out, const char** fault);
void write_mesh_face(ByteWriter& out, const MeshFace& face);
// The bytes the image of a face with these flags (kFaceTextured, kFaceAnimated, kFaceEffect)
// takes.
size_t mesh_face_bytes(uint32_t flags, int count, int tail_bytes);
void read_mesh_point(ByteReader& in, MeshPoint* out);
void write_mesh_point(ByteWriter& out, const MeshPoint& point);
