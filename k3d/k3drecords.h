// The records of the 3D object library: point records, frames, polygons, sub-object references
// and objects (an instance has the object's layout). Plain structs: the library allocates and
// frees their arrays itself (k3dobject.h), and a frame's file image has one serializer pair here.
#pragma once
#include <cstddef>
#include <cstdint>

class ByteReader;
class ByteWriter;

// 16.16 fixed point: 1.0.
constexpr int32_t kK3dOne = 0x10000;

// A 16-byte point record of floats: model and view points, normals, centres.
struct K3dPoint {
  float x = 0, y = 0, z = 0, w = 0;
};

// A 16-byte point record of 16.16 words: frame axes and fixed transforms. The fixed-point
// maths reads and writes x, y and z only.
struct K3dFixedPoint {
  int32_t x = 0, y = 0, z = 0, w = 0;
};

struct K3dFixedVec3 {
  int32_t x = 0, y = 0, z = 0;
};

// What the projection writes per point (20 bytes): the screen point, then working space.
struct K3dScreenPoint {
  int32_t x, y;
  int32_t work[3];
};

// A texture-coordinate record (20 bytes): u and v in texels as read from the file, then the
// perspective terms that the projection works out for the corner (16.16).
struct K3dTexCoord {
  int32_t u, v;
  int32_t inv_z, u_over_z, v_over_z;
};

// Slack after the per-point arrays that clipping writes into.
constexpr size_t kK3dSlackBytes = 1024;
constexpr size_t kK3dTexCoordBytesPerPolygon = 160;

// An instance's frame: its axes, turn angles, speed and position, all 16.16.
struct K3dFrame {
  K3dFixedPoint view_forward;  // forward tilted by the view tilt
  K3dFixedPoint right_copy;
  K3dFixedPoint view_up;       // up tilted by the view tilt
  int32_t roll = 0;            // degrees turned about forward at each rebuild
  int32_t pitch = 0;           // about right
  int32_t yaw = 0;             // about up
  K3dFixedPoint forward;
  K3dFixedPoint right;
  K3dFixedPoint up;
  int32_t speed = 0;           // distance moved along forward at each rebuild
  K3dFixedVec3 position;
  K3dFixedVec3 fine_position;  // plain integers: 1000 steps per unit
};

// The frame's image in the map and object files: its fields in order (136 bytes), then 28
// reserved bytes, written 0 and ignored on read.
constexpr size_t kK3dFrameFieldBytes = 136;
constexpr size_t kK3dFrameImageBytes = 164;
void write_k3d_frame(ByteWriter& w, const K3dFrame& f);
void read_k3d_frame(ByteReader& r, K3dFrame& f);

struct K3dTexture;  // a texture cache entry
struct K3dObject;

// Polygon flags.
constexpr int32_t kK3dPolyFace = 0x01;         // three or more vertices
constexpr int32_t kK3dPolySkipped = 0x02;      // fewer than three vertices, or "@" in its name
constexpr int32_t kK3dPolyUntextured = 0x04;
constexpr int32_t kK3dPolyDoubleSided = 0x08;  // "=" in its name
constexpr int32_t kK3dPolyNearClipped = 0x10;  // the near plane cut it at its last clipping
constexpr int32_t kK3dPolyTextured = 0x20;

struct K3dPolygon {
  K3dObject* owner = nullptr;  // the object or instance
  int32_t flags = 0;
  K3dPoint normal;             // object space
  K3dPoint world_normal;
  K3dPoint view_normal;
  K3dPoint centre;             // object space
  K3dPoint world_centre;
  K3dPoint view_centre;
  int32_t light = 0;           // 16.16, at least 0
  K3dTexture* texture = nullptr;
  uint8_t* texture_pixels = nullptr;
  int32_t* texture_index = nullptr;  // per vertex, into the texture coordinates
  int32_t texture_width_shift = 0;
  int32_t texture_width = 0;
  int32_t texture_height = 0;
  int32_t texture_mask = 0;    // width x height - 1
  char* name = nullptr;        // owned (malloc), or null
  int32_t first_colour = 0;
  int32_t colour = 0;
  int32_t vertex_count = 0;
  int32_t* index = nullptr;    // per vertex, into the points
};

// Longest sub-object name kept.
constexpr int kK3dSubObjectNameMax = 120;

// Where a compound places one of its sub-objects.
struct K3dSubObjectRef {
  char name[kK3dSubObjectNameMax + 1] = {};  // cut at its first "."
  int32_t x = 0, y = 0, z = 0;               // 16.16 offset from the compound's position
  K3dSubObjectRef* next = nullptr;
};

// Load flags, and the bits an instance also carries.
constexpr int32_t kK3dPlaceOnce = 0x01;       // points and normals put into place when made
constexpr int32_t kK3dWorldSupplied = 0x02;   // the creator supplies the world points
constexpr int32_t kK3dAnimated = 0x04;        // rebuilt and transformed at every scene pass
constexpr int32_t kK3dScaleToUnit = 0x08;
constexpr int32_t kK3dInstanceFlag = 0x200;
constexpr int32_t kK3dSubInstanceFlag = 0x400;

// Longest object name kept.
constexpr int kK3dNameMax = 8;

// The extent words, 16.16.
enum K3dExtent { kExtXMin, kExtXMax, kExtYMin, kExtYMax, kExtZMin, kExtZMax, kExtXSize, kExtYSize,
                 kExtZSize, kExtWords };

// One loaded model (an object) or one placed copy of it (an instance). An instance shares the
// object's points, texture coordinates and vertex normals and owns the rest of its arrays.
struct K3dObject {
  int32_t id = 0;       // slot in the object or the instance database
  int32_t flags = 0;
  char name[kK3dNameMax + 1] = {};
  int32_t polygon_count = 0;
  K3dPolygon** polygons = nullptr;
  int32_t point_count = 0;
  K3dPoint* points = nullptr;              // object space; the object's
  K3dPoint* world_points = nullptr;
  K3dPoint* view_points = nullptr;         // + slack
  K3dScreenPoint* screen_points = nullptr; // + slack
  K3dTexCoord* texture_coords = nullptr;   // 160 bytes per polygon + slack; the object's
  int32_t texture_coord_count = 0;         // records before the slack
  K3dPoint* vertex_normals = nullptr;      // object space; the object's
  K3dPoint* world_vertex_normals = nullptr;
  float* specular = nullptr;               // point count + 256 entries
  int32_t* light = nullptr;                // point count + 256 entries, 16.16, at least 0
  int32_t* fog = nullptr;                  // point count + 256 entries, levels 0..31 in 16.16
  K3dFrame frame;                          // instances only
  int32_t extent[kExtWords] = {};
  K3dSubObjectRef* sub_objects = nullptr;  // the object's; instances copy the pointer
  int32_t sub_group_count = 0;
  int32_t instance_count = 0;              // live instances (objects only)
  K3dObject* parent = nullptr;             // a sub-instance's compound root
  K3dObject* source = nullptr;             // the object an instance was made from
};
using K3dInstance = K3dObject;

static_assert(sizeof(K3dPoint) == 16 && sizeof(K3dFixedPoint) == 16, "point records are 16 bytes");
static_assert(sizeof(K3dScreenPoint) == 20 && sizeof(K3dTexCoord) == 20, "20-byte records");
