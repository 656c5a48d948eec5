// The base object of space and the head that every item of a region's or a model's lists
// begins with. A placed element of a group file is a SpaceObject image; the object
// records (projectiles, dynamic objects) extend it.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

class ByteReader;
class ByteWriter;
struct Mesh;
struct RegionRecord;
struct PlacedInstance;

// The head shared by objects and faces: one list can hold both, told apart by bit 31 of
// the flag word.
struct RenderItem {
  RenderItem* next = nullptr;  // +0  the next item of the list that holds it
  uint32_t flags = 0;          // +4
  Vec3 position;               // +8  world units; a face's centre in model units
  Vec3 view_position;          // +20 the second vector: camera space, the renderer's
  int32_t radius = 0;          // +32 world units once loaded (model units >> 5)
};
constexpr int kRenderItemBytes = 36;

// While a save game is written or read, the first two words of the second vector hold the
// index of the region an item was met in and a base object's serial number there.
inline int32_t& item_save_region(RenderItem* item) { return item->view_position.x; }
inline int32_t& object_serial(RenderItem* item) { return item->view_position.y; }

// Flag word bits of objects. The other low bits belong to the renderer, which gives model
// elements and placed objects the same layout; the object code leaves them clear.
constexpr uint32_t kObjectFlagBase = 0x80000000;        // a SpaceObject; otherwise a face
constexpr uint32_t kObjectFlagProjectile = 0x40000000;  // a Projectile (not a DynamicObject)
constexpr uint32_t kObjectFlagDynamic = 0x20000000;     // a DynamicObject
constexpr uint32_t kObjectFlagGoalDropped = 0x08000000; // its route or navigation goal was dropped
constexpr uint32_t kObjectFlagScripted = 0x01000000;    // a mission object not yet set up
constexpr uint32_t kObjectFlagContrail = 0x00800000;    // trails a contrail while it moves
constexpr uint32_t kObjectFlagPuff = 0x00400000;        // a contrail puff: it does not move
constexpr uint32_t kObjectFlagFalls = 0x00200000;       // falls on a surface, never collides
constexpr uint32_t kObjectFlagAlwaysDrawn = 0x00001000; // passes the renderer's distance test

// Object state byte values: alive, 0 up the stages of destruction (one per 100-ms tick,
// detached at kObjectDetachStage), vanished (freed by the next purge), docked inside another.
constexpr int8_t kObjectAlive = -128;
constexpr int8_t kObjectDetachStage = 30;
constexpr int8_t kObjectVanished = 126;
constexpr int8_t kObjectDocked = 127;
constexpr uint8_t kStructureIntact = 255;

struct SpaceObject : RenderItem {
  Mesh* model = nullptr;                    // +36 its model group; its name is the model name
  Matrix34 placement;                       // +40 rotation in 2.30, translation = position
  uint16_t object_type = 0;                 // +88 class index; a static object's navigation id
  int8_t state = 0;                         // +90 kObjectAlive, destruction stages, 126, 127
  uint8_t structure = 0;                    // +91 255 until damaged
  RegionRecord* region = nullptr;           // +92
  uint8_t race = 0;                         // +96
  uint8_t caste = 0;                        // +97
  // +98 crippled: set once its condition falls to 15 % (and while it stays below 15); its
  // drive counts as 0 % and it fires nothing. Not the disabled flags of a DynamicObject.
  uint8_t derelict = 0;
  uint8_t reserved_99 = 0;                  // +99
  PlacedInstance* surface_object = nullptr; // +100 the terrain object it stands for
};
constexpr int kSpaceObjectBytes = 104;

// The 32-bit words that stand for the pointer fields in an image; what they mean is the
// reader's business (a group file keeps a child index in the model word).
struct SpaceObjectRefs {
  uint32_t next = 0;
  uint32_t model = 0;
  uint32_t region = 0;
  uint32_t surface_object = 0;
};

// A vector of three int32 in an image.
void read_vec(ByteReader& in, Vec3* out);
void write_vec(ByteWriter& out, const Vec3& v);

// The head that objects and faces share (36 bytes). The link is left null; its image word
// is returned, and written as given.
uint32_t read_render_item(ByteReader& in, RenderItem* out);
void write_render_item(ByteWriter& out, const RenderItem& item, uint32_t link = 0);

// The 104-byte image, field by field; the pointer fields are left null on reading.
void read_space_object(ByteReader& in, SpaceObject* out, SpaceObjectRefs* refs);
void write_space_object(ByteWriter& out, const SpaceObject& object, const SpaceObjectRefs& refs);
