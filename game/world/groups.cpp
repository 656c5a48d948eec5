// The group loader, the group cache and the group writer.
#include "groups.h"

#include <strings.h>

#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "fatal.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "i32/input.h"
#include "objects.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"

// Loads group records into trees of Mesh nodes, shares the loaded trees through a doubly linked
// list, and writes trees back in the same layout. A lookup by name walks the list and, on a miss,
// copies and parses the record. A child whose name contains ".3DC" starts another lookup from
// inside the parse, so loads nest, and they share one depth count and one stack of names. A tree
// joins the list after it has been read whole, so a refused record leaves no entry of its own,
// though groups it named may stay cached.
Mesh* g_groups = nullptr;
Mesh* g_groups_tail = nullptr;

namespace {

// Null selects getch in child_group.
GroupKeyFn g_key_reader = nullptr;

// Nodes being read now, across groups that name groups; and the names of the groups
// being loaded, so that a group reaching itself is refused instead of loaded forever.
int g_node_depth = 0;
std::vector<std::string> g_loading;

// Counting in a constructor and destructor keeps g_node_depth right on the many early returns of
// group_read_node.
struct DepthGuard {
  DepthGuard() { ++g_node_depth; }
  ~DepthGuard() { --g_node_depth; }
};

// Guards nest like the loads they belong to, so the last name is the guard's own when it is
// popped.
struct LoadingGuard {
  explicit LoadingGuard(const char* name) { g_loading.emplace_back(name); }
  ~LoadingGuard() { g_loading.pop_back(); }
};

// Ignores case as group_find does; otherwise a group naming itself in other letters would pass as
// a new one.
bool loading_now(const char* name) {
  for (const std::string& n : g_loading)
    if (strcasecmp(n.c_str(), name) == 0) return true;
  return false;
}

// Joins the bytes lowest first, at any alignment: D5 D3 6A 0B gives 0x0B6AD3D5. The casts come
// before the shifts so that a high top byte does not shift into an int's sign.
uint32_t le32u(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Radii are stored in model units; in memory they are world units.
int32_t model_to_world(int32_t radius) { return radius >> 5; }
// The shift is done unsigned so that a negative radius is well defined. The round trip drops the
// low five bits: 330 is loaded as 10 and written as 320.
int32_t world_to_model(int32_t radius) { return static_cast<int32_t>(static_cast<uint32_t>(radius) << 5); }

// Elements: a placed object or a face, from exactly `length` bytes. A placed object's
// child index is kept for the end of the node.
bool read_element(GroupCursor& in, Mesh* node, int number, size_t length,
                  std::vector<std::pair<SpaceObject*, uint32_t>>* placed) {
  // The whole element is taken at once, so the cursor stands at the next one however much of the
  // record the readers below use.
  const uint8_t* p = in.take(length, "element");
  if (!p) return false;
  // The flags at offset 4 decide the kind of element, so the head must be there before they are
  // read.
  if (length < kRenderItemBytes)
    return in.fail("element %d is %zu bytes, shorter than an item head", number, length);
  ByteReader record(p, length);
  if (le32u(p + 4) & kObjectFlagBase) {
    if (length < kSpaceObjectBytes)
      return in.fail("placed object %d is %zu bytes, shorter than %d", number, length, kSpaceObjectBytes);
    SpaceObject* o = mesh_add_object(node);
    SpaceObjectRefs refs;
    read_space_object(record, o, &refs);
    o->radius = model_to_world(o->radius);
    // The children follow the elements in the record, so the model's slot is still unfilled here;
    // group_read_node resolves the index at its end.
    placed->emplace_back(o, refs.model);
    return true;
  }
  MeshFace* face;
  const char* fault = nullptr;
  if (!read_mesh_face(record, length, node, &face, &fault)) return in.fail("element %d: %s", number, fault);
  face->radius = model_to_world(face->radius);
  return true;
}

// Finds or loads a child that is a group of its own. When that fails the user may end the program;
// any other key returns null, and the parent then keeps a null slot and goes on loading.
Mesh* child_group(const std::string& name) {
  if (Mesh* child = group_find(name.c_str())) return child;
  keyboard_close();
  i_fprintf(stderr, "%s %s\n", translate("ERROR_LOADING"), name.c_str());
  const int key = g_key_reader ? g_key_reader() : getch();
  if (key == 't' || key == 'T') world_fatal(1, "");
  return nullptr;
}

// Reads a child's size and header into a new node, then its body.
bool read_embedded_child(GroupCursor& in, const std::string& name, MeshPtr* out) {
  const uint8_t* p = in.take(4 + kMeshHeaderBytes, "child node");
  if (!p) return false;
  const uint32_t size = le32u(p);
  // The owning pointer frees a half-read child on refusal; the caller's pointer is set after the
  // body has been read.
  MeshPtr child(mesh_new());
  ByteReader header(p + 4, kMeshHeaderBytes);
  read_mesh_header(header, child.get());
  mesh_set_name(child.get(), name);
  if (!group_read_node(in, child.get(), size)) return false;
  *out = std::move(child);
  return true;
}

// Writes the length, the text and a NUL, so "ab" takes five bytes. The limit is 0x7FFF because
// GroupCursor::string reads the length as signed and refuses a negative one.
bool write_string(ByteWriter& out, std::string_view s, std::string* error) {
  if (s.size() > 0x7FFF) {
    *error = "a string of " + std::to_string(s.size()) + " bytes";
    return false;
  }
  out.u16(static_cast<uint16_t>(s.size()));
  out.bytes(s.data(), s.size());
  out.u8(0);
  return true;
}

// One element's record, without its length word.
bool element_image(const Mesh& node, const RenderItem* item, ByteWriter* out, std::string* error) {
  if (item->flags & kObjectFlagBase) {
    // Works on a copy, since the radius is scaled back to model units and the tree in memory must
    // keep its own.
    SpaceObject o = *static_cast<const SpaceObject*>(item);
    SpaceObjectRefs refs;
    int index = -1;
    // Turns the model pointer back into a child index. The loop does not stop at a match, so a
    // model in two slots is stored under the later one.
    for (int i = 0; i < node.child_count; ++i)
      if (o.model && node.children[i] == o.model) index = i;
    if (index < 0) {
      *error = std::string("a placed object of ") + (node.name ? node.name : "?") + " whose model is not its child";
      return false;
    }
    refs.model = static_cast<uint32_t>(index);
    o.radius = world_to_model(o.radius);
    write_space_object(*out, o, refs);
    return true;
  }
  const MeshFace& f = *static_cast<const MeshFace*>(item);
  if (f.count < 0 || (f.count > 0 && !f.indices) || ((f.flags & kFaceTextured) && f.count > 1 && !f.uv) ||
      f.tail_bytes < 0 || (f.tail_bytes > 0 && !f.tail)) {
    *error = "a face without its arrays";
    return false;
  }
  MeshFace copy = f;
  copy.radius = world_to_model(f.radius);
  write_mesh_face(*out, copy);
  return true;
}

// Writes a node and, recursively, its embedded children. The body is built apart because the size
// has to stand in front of it.
bool write_node(ByteWriter& out, const Mesh& node, std::string* error) {
  if (node.point_count < 0 || node.child_count < 0 || node.texture_count < 0) {
    *error = "negative counts";
    return false;
  }
  ByteWriter body;
  for (int i = 0; i < node.point_count; ++i) write_mesh_point(body, node.points[i]);
  // The slots are placeholders: the reader steps over them and fills its own table from the names
  // that follow.
  for (int i = 0; i < node.child_count; ++i) body.u32(0);
  int elements = 0;
  for (const RenderItem* item = node.elements; item; item = item->next, ++elements) {
    ByteWriter record;
    if (!element_image(node, item, &record, error)) return false;
    if (record.pos() > 0xFFFF) {
      *error = "an element of more than 65535 bytes";
      return false;
    }
    body.u16(static_cast<uint16_t>(record.pos()));
    body.bytes(record.data().data(), record.pos());
  }
  // The header stores element_count, so a count that differs from the list would make the reader
  // stop early or run on into the names.
  if (elements != node.element_count || elements > 0x7FFF) {
    *error = "element count " + std::to_string(node.element_count) + " for " + std::to_string(elements) + " elements";
    return false;
  }
  // The length words do not count toward the node's size.
  const size_t size = kMeshHeaderBytes + body.pos() - 2 * static_cast<size_t>(elements);
  if (size > 0xFFFFFFFFu) {
    *error = "a node too large";
    return false;
  }
  // Two elements of 40 bytes and nothing else make a body of 84 bytes with their length words, and
  // a size of 92 + 84 - 4 = 172. Texture names and children come after the body and are not in the
  // size either.
  out.u32(static_cast<uint32_t>(size));
  write_mesh_header(out, node);
  out.bytes(body.data().data(), body.pos());
  for (int i = 0; i < node.texture_count; ++i)
    if (!write_string(out, node.texture_names[i] ? node.texture_names[i] : "", error)) return false;
  for (int i = 0; i < node.child_count; ++i) {
    const Mesh* child = node.children[i];
    if (!child || !child->name) {
      *error = "a child without a name";
      return false;
    }
    if (!write_string(out, child->name, error)) return false;
    // The same case-sensitive test as in group_read_node; if the two differed, the reader would
    // look for a node where none was written, or skip one.
    if (!std::strstr(child->name, ".3DC") && !write_node(out, *child, error)) return false;
  }
  return true;
}

}  // namespace

// ---- the cursor ----

bool GroupCursor::fail(const char* format, ...) {
  // Keeping the first fault preserves the innermost cause while callers unwind. The text is cut at
  // 199 characters.
  if (!fault_.empty()) return false;
  char text[200];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  fault_ = text;
  return false;
}

// Compares with what remains instead of adding to the position, so a huge n cannot wrap. On a
// fault the position stays; otherwise the pointer leads into the caller's buffer and lives as long
// as that does.
const uint8_t* GroupCursor::take(size_t n, const char* what) {
  const size_t at = in_.pos();
  if (n > in_.remaining()) {
    fail("%s at byte %zu overruns the record (%zu bytes, %zu left)", what, at, n, in_.remaining());
    return nullptr;
  }
  in_.skip(n);
  return data_ + at;
}

bool GroupCursor::string(std::string* out) {
  const uint8_t* p = take(2, "string length");
  if (!p) return false;
  // The cast to int16_t makes a stored FFFF come out as -1, which is refused before it can become
  // a huge size_t.
  const int n = static_cast<int16_t>(p[0] | p[1] << 8);
  if (n < 0) return fail("string length %d is negative", n);
  const uint8_t* text = take(static_cast<size_t>(n) + 1, "string");
  if (!text) return false;
  out->assign(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(n)));
  return true;
}

// ---- reading ----

bool group_read_node(GroupCursor& in, Mesh* node, uint32_t size) {
  // The root counts as 1, so 32 levels are read and the 33rd is refused.
  DepthGuard depth;
  if (g_node_depth > kGroupNestingMax) return in.fail("nodes nested deeper than %d", kGroupNestingMax);
  if (size < kMeshHeaderBytes) return in.fail("node size %u is below %d", size, kMeshHeaderBytes);
  // The header's counts move to locals and are cleared in the node before anything is allocated,
  // so a node refused halfway does not claim arrays it never got.
  const int points = node->point_count, elements = node->element_count;
  const int children = node->child_count, textures = node->texture_count;
  if (points < 0 || elements < 0 || children < 0 || textures < 0)
    return in.fail("negative counts %d, %d, %d, %d", points, elements, children, textures);
  node->point_count = node->element_count = node->child_count = node->texture_count = 0;
  node->points = nullptr;
  node->elements = nullptr;
  node->children = nullptr;
  node->texture_bitmaps = nullptr;
  node->texture_names = nullptr;

  std::vector<std::pair<SpaceObject*, uint32_t>> placed;
  if (size == kMeshHeaderBytes) {
    // No body: no points and no elements, whatever the counts say; and nowhere to put
    // children.
    if (children > 0) return in.fail("a node of size 92 with %d children", children);
  } else {
    const size_t body = size - kMeshHeaderBytes;
    const size_t fixed = static_cast<size_t>(points) * kMeshPointBytes + static_cast<size_t>(children) * 4;
    if (fixed > body) return in.fail("%d points and %d children overrun the node of %u bytes", points, children, size);
    // Taken before the table is allocated, so a false point count fails against the real data and
    // not in the allocator.
    const uint8_t* p = in.take(fixed, "points and child slots");
    if (!p) return false;
    ByteReader point_bytes(p, static_cast<size_t>(points) * kMeshPointBytes);
    MeshPoint* table = mesh_alloc_points(node, points);
    for (int i = 0; i < points; ++i) read_mesh_point(point_bytes, &table[i]);
    size_t used = fixed;
    for (int e = 0; e < elements; ++e) {
      const uint8_t* w = in.take(2, "element length");
      if (!w) return false;
      const size_t length = static_cast<size_t>(w[0] | w[1] << 8);
      // used never exceeds body, so the subtraction cannot wrap. The length words are left out of
      // used, matching the size write_node stores.
      if (length > body - used) return in.fail("element %d of %zu bytes overruns the node of %u bytes", e, length, size);
      if (!read_element(in, node, e, length, &placed)) return false;
      used += length;
    }
  }

  for (int t = 0; t < textures; ++t) {
    std::string name;
    if (!in.string(&name)) return false;
    mesh_add_texture(node, name);
  }

  Mesh** slots = mesh_alloc_children(node, children);
  for (int c = 0; c < children; ++c) {
    std::string name;
    if (!in.string(&name)) return false;
    if (name.find(".3DC") != std::string::npos) {
      // This child belongs to the cache and is shared, so the node does not adopt it as it does an
      // embedded one.
      slots[c] = child_group(name);
      continue;
    }
    MeshPtr child;
    if (!read_embedded_child(in, name, &child)) return false;
    slots[c] = child.get();
    mesh_adopt_child(node, child.release());
  }

  // All slots are filled now. With two children the indices 0 and 1 pass; a slot left null by
  // child_group gives the object a null model.
  for (auto& [object, index] : placed) {
    if (index >= static_cast<uint32_t>(children))
      return in.fail("a placed object names child %u of %d", index, children);
    object->model = slots[index];
  }
  return true;
}

MeshPtr group_parse(const uint8_t* data, size_t size, std::string* fault) {
  GroupCursor in(data, size);
  fault->clear();
  const uint8_t* magic = in.take(4, "magic");
  if (!magic) {
    *fault = in.fault();
    return nullptr;
  }
  if (le32u(magic) != kGroupMagic) return nullptr;
  std::string stored_name;
  MeshPtr root(mesh_new());
  const uint8_t* p = nullptr;
  if (in.string(&stored_name)) p = in.take(4 + kMeshHeaderBytes, "root node");
  if (p) {
    ByteReader header(p + 4, kMeshHeaderBytes);
    read_mesh_header(header, root.get());
    if (group_read_node(in, root.get(), le32u(p))) return root;
  }
  *fault = in.fault();
  return nullptr;
}

// Does not look in the cache: each successful call builds and registers a new tree, and group_find
// returns the latest of that name.
Mesh* group_load(const char* name, RegionRecord* region) {
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "Loading group %s\n", name);
  size_t size;
  const uint8_t* data = world_record(name, &size);
  if (!data) world_fatalf(1, "%s %s\n", translate("SCRIPT_BAD_GROUP"), name);
  if (loading_now(name)) {
    i_fprintf(stderr, "%s: reaches itself through its children\n", name);
    return nullptr;
  }
  LoadingGuard loading(name);
  MeshPtr root;
  try {
    // Children are read from the same library cache: work on a copy.
    std::vector<uint8_t> copy(data, data + size);
    std::string fault;
    root = group_parse(copy.data(), copy.size(), &fault);
    if (!root) {
      if (!fault.empty()) i_fprintf(stderr, "%s: %s\n", name, fault.c_str());
      return nullptr;
    }
    if (region) {
      // Every navigation item must get a static object: the placed objects whose id
      // lies from the region's first location id up to 2047 stand for them.
      std::vector<SpaceObject*> statics(static_cast<size_t>(region->nav_count > 0 ? region->nav_count : 0));
      // With a first location id of 2000 and three items, type 2001 fills slot 1 and 2003 is
      // passed over. If two objects share an id, the later in the list wins.
      for (RenderItem* item = root->elements; item; item = item->next) {
        if (!(item->flags & kObjectFlagBase)) continue;
        SpaceObject* o = static_cast<SpaceObject*>(item);
        const int slot = o->object_type - region->first_location_id;
        if (o->object_type >= region->first_location_id && o->object_type <= kGroupNavIdMax &&
            slot < region->nav_count)
          statics[static_cast<size_t>(slot)] = o;
      }
      for (size_t i = 0; i < statics.size(); ++i)
        if (!statics[i])
          world_fatalf(1, "%s %s %s\n", region->locale_name, translate("SCRIPT_REGION_STATIC_ERR"),
                       region->nav_items[i].name1);
      region->group = root.get();
      region->projectiles = nullptr;
      for (RenderItem* item = root->elements; item; item = item->next)
        if (item->flags & kObjectFlagBase) static_cast<SpaceObject*>(item)->region = region;
      for (size_t i = 0; i < statics.size(); ++i) {
        region->nav_items[i].static_object = statics[i];
        region->nav_items[i].group_word = 0;
      }
    }
    mesh_set_name(root.get(), name);
  } catch (const std::bad_alloc&) {
    out_of_memory("SCRIPT", __LINE__);
    return nullptr;
  }
  // Ownership passes from the smart pointer to the cache list.
  Mesh* group = root.release();
  group_register(group);
  return group;
}

// A group still being loaded is not in the list yet, so a request for it reaches group_load, whose
// name check stops the loop. The result can be null.
Mesh* group_find(const char* name) {
  for (Mesh* g = g_groups; g; g = g->next)
    if (g->name && strcasecmp(g->name, name) == 0) return g;
  return group_load(name, nullptr);
}

// The node must not be in the list already, as its links are overwritten.
void group_register(Mesh* node) {
  node->previous = nullptr;
  node->next = g_groups;
  if (g_groups)
    g_groups->previous = node;
  else
    g_groups_tail = node;
  g_groups = node;
  node->flags |= kGroupCached;
}

int group_flush_one() {
  // Registration pushes at the head, so walking from the tail frees the oldest group that is not
  // held.
  for (Mesh* g = g_groups_tail; g; g = g->previous) {
    if (g->flags & (kGroupInUse | kGroupKept)) continue;
    if (g->previous)
      g->previous->next = g->next;
    else
      g_groups = g->next;
    if (g->next)
      g->next->previous = g->previous;
    else
      g_groups_tail = g->previous;
    if (FILE* log = gfx_debug_log(3)) i_fprintf(log, "Flushing group %s\n", g->name ? g->name : "");
    mesh_free(g);
    return 1;
  }
  return 0;
}

void group_set_key_reader(GroupKeyFn fn) { g_key_reader = fn; }

// On false, out may already hold part of the file, so the caller must discard it.
bool group_write(ByteWriter& out, const Mesh& root, std::string_view stored_name, std::string* error) {
  out.u32(kGroupMagic);
  return write_string(out, stored_name, error) && write_node(out, root, error);
}
