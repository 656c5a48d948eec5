// Group files ("%s.3DC" records of library 4) and the group cache g_groups. A group file
// holds a tree of Mesh nodes: models of objects, and the contents of regions, whose placed
// objects become the static objects of the region's navigation items. Loaded groups are
// shared through the cache until a restart flushes it. The data builder writes group
// files through the same node, face and object images.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "i32/bytes.h"
#include "world/mesh.h"

struct RegionRecord;

constexpr uint32_t kGroupMagic = 0x0B6AD3D5;
// Nodes nested deeper than this, counting groups that name groups, are refused.
constexpr int kGroupNestingMax = 32;
// Placed objects with a navigation id up to this one stand for navigation items.
constexpr int kGroupNavIdMax = 2047;

extern Mesh* g_groups;       // head of the cache list (the latest registered)
extern Mesh* g_groups_tail;

struct MeshDeleter {
  void operator()(Mesh* node) const { mesh_free(node); }
};
using MeshPtr = std::unique_ptr<Mesh, MeshDeleter>;

// Reads the group file "name" (a missing record ends the program with SCRIPT_BAD_GROUP).
// With a region, its static objects are linked to the region's navigation items; an item
// left without one ends the program with SCRIPT_REGION_STATIC_ERR. Null for a wrong magic
// or a file that is refused (its fault is written to the standard error stream).
Mesh* group_load(const char* name, RegionRecord* region);
// The cached group of that name (case ignored), else group_load (name, none).
Mesh* group_find(const char* name);
// Pushes the node at the head of the cache and sets kGroupCached.
void group_register(Mesh* node);
// Frees the group nearest the tail that has neither kGroupInUse nor kGroupKept: 1, or 0
// when there is none.
int group_flush_one();

// The bounded reader of one group record: every read is checked, and the first fault is
// kept with the byte it was found at.
class GroupCursor {
 public:
  GroupCursor(const uint8_t* data, size_t size) : data_(data), in_(data, size) {}
  size_t remaining() const { return in_.remaining(); }
  // Records the fault (the first one wins); always false.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }
  // A string: an int16 length n, n bytes and a NUL; the text stops at a NUL inside.
  bool string(std::string* out);
  // The next n bytes, or null (a fault) when they are not there.
  const uint8_t* take(size_t n, const char* what);

 private:
  const uint8_t* data_;
  ByteReader in_;
  std::string fault_;
};

// Reads one node's body after its size and header (see the file format); the pointer
// fields are set here. False with the cursor's fault when the body is refused.
bool group_read_node(GroupCursor& in, Mesh* node, uint32_t size);
// The record image of a group: the root, or null with the fault ("" for a wrong magic).
MeshPtr group_parse(const uint8_t* data, size_t size, std::string* fault);

// Writes a group file of the tree: the magic, the stored name, then the root. Children
// whose name contains ".3DC" are written as that name, the others embedded. False with the
// reason when the tree cannot be stored (a placed object whose model is not a child of its
// node, a count or length beyond the format).
bool group_write(ByteWriter& out, const Mesh& root, std::string_view stored_name, std::string* error);

// What the loader reads after a child group that failed: "t" or "T" ends the program.
// The default waits for a key of the console; tests and fuzzing set their own.
using GroupKeyFn = int (*)();
void group_set_key_reader(GroupKeyFn fn);
