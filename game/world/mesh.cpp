// Mesh nodes, their owned storage, and the images of the node header, the shared item head,
// the placed object and the face.
#include "mesh.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "i32/bytes.h"

// Everything a node owns besides itself. Deques keep element addresses stable.
struct MeshStorage {
  // The node's raw name, points and children pointers look into this string and these vectors, so
  // whatever resizes one must set the node's pointer again.
  std::string name;
  std::vector<MeshPoint> points;
  std::vector<Mesh*> children;
  std::vector<Mesh*> embedded;  // owned children
  std::deque<std::string> texture_texts;
  // Each entry points at the characters of the string with the same index in texture_texts.
  std::vector<char*> texture_names;
  std::vector<Bitmap*> texture_bitmaps;
  std::deque<SpaceObject> objects;
  // A face's short index and coordinate lists lie in its block, beside it: the renderer
  // reads them with the face. Longer lists and tails are held apart.
  static constexpr int kNearIndices = 10;
  struct FaceBlock {
    TexCoord near_uv[kNearIndices - 1] = {};
    int16_t near_indices[kNearIndices] = {};
    MeshFace face;
  };
  // Blocks in chunks that double in size: a model's faces lie in a few runs of memory, which
  // the renderer fetches ahead of its walk through the list. Twenty chunks hold far more faces
  // than a node can count; the table lies inline, one fetch away from the node.
  struct FaceChunk {
    std::unique_ptr<FaceBlock[]> blocks;
    int size = 0, used = 0;
  };
  static constexpr int kFirstChunk = 4, kChunks = 20;
  FaceChunk face_chunks[kChunks];
  int chunk_count = 0;
  std::deque<std::vector<int16_t>> far_indices;
  std::deque<std::vector<TexCoord>> far_uv;
  std::deque<std::vector<uint8_t>> tails;

  // Hands out the next unused block and opens a new chunk only when the newest is full. The chunks
  // hold 4, 8, 16 and so on, so the fifth face opens the second chunk and the thirteenth the
  // third. Full chunks are never resized, which keeps every MeshFace address, and the near lists
  // it points to, valid for the node's life.
  FaceBlock& new_face_block() {
    if (chunk_count == 0 || face_chunks[chunk_count - 1].used == face_chunks[chunk_count - 1].size) {
      if (chunk_count == kChunks) throw std::length_error("more faces than a node can count");
      const int size = chunk_count == 0 ? kFirstChunk : 2 * face_chunks[chunk_count - 1].size;
      face_chunks[chunk_count++] = {std::make_unique<FaceBlock[]>(static_cast<size_t>(size)), size, 0};
    }
    FaceChunk& c = face_chunks[chunk_count - 1];
    return c.blocks[c.used++];
  }
  RenderItem* last = nullptr;  // tail of the element list

  // Frees through mesh_free, so embedded children release their own embedded children in turn.
  // Entries of children that were never adopted are left alone.
  ~MeshStorage() {
    for (Mesh* child : embedded) mesh_free(child);
  }
};

namespace {

// Links at the tail in constant time, keeping list order equal to the order of adding. The item's
// next must already be null, since it is not cleared here.
void append_item(Mesh* node, RenderItem* item) {
  if (node->storage->last)
    node->storage->last->next = item;
  else
    node->elements = item;
  node->storage->last = item;
  ++node->element_count;
}

}  // namespace

Mesh* mesh_new() {
  // Held by a unique_ptr until the storage exists, so a throwing allocation does not leak the
  // node.
  auto node = std::make_unique<Mesh>();
  node->storage = new MeshStorage;
  return node.release();
}

// Accepts null. Faces and objects made by mesh_add_face and mesh_add_object go with the storage;
// the element list itself is not walked, so an item linked in from elsewhere is not freed.
void mesh_free(Mesh* node) {
  if (!node) return;
  delete node->storage;
  delete node;
}

void mesh_set_name(Mesh* node, std::string_view name) {
  node->storage->name.assign(name);
  node->name = node->storage->name.data();
}

// Invalidates pointers from an earlier call. With n = 0 the node gets a null pointer, which
// mesh_prefetch tests before it fetches.
MeshPoint* mesh_alloc_points(Mesh* node, int n) {
  node->storage->points.assign(static_cast<size_t>(n), MeshPoint{});
  node->point_count = static_cast<int16_t>(n);
  node->points = n ? node->storage->points.data() : nullptr;
  return node->points;
}

Mesh** mesh_alloc_children(Mesh* node, int n) {
  node->storage->children.assign(static_cast<size_t>(n), nullptr);
  node->child_count = static_cast<int16_t>(n);
  node->children = n ? node->storage->children.data() : nullptr;
  return node->children;
}

// Records ownership only: the child's place in the children array is filled separately. Adopting
// the same child twice would free it twice.
void mesh_adopt_child(Mesh* node, Mesh* child) { node->storage->embedded.push_back(child); }

void mesh_add_texture(Mesh* node, std::string_view name) {
  MeshStorage& s = *node->storage;
  // The text goes into a deque because a short string may keep its characters inside the string
  // object, where a move would leave texture_names dangling.
  s.texture_texts.emplace_back(name);
  s.texture_names.push_back(s.texture_texts.back().data());
  s.texture_bitmaps.push_back(nullptr);
  node->texture_count = static_cast<int16_t>(s.texture_names.size());
  // Both vectors may have moved while growing, so the node's pointers are set again after every
  // addition.
  node->texture_names = s.texture_names.data();
  node->texture_bitmaps = s.texture_bitmaps.data();
}

SpaceObject* mesh_add_object(Mesh* node) {
  SpaceObject* object = &node->storage->objects.emplace_back();
  append_item(node, object);
  return object;
}

MeshFace* mesh_add_face(Mesh* node, int count, bool textured, int tail_bytes) {
  MeshStorage& s = *node->storage;
  MeshStorage::FaceBlock& block = s.new_face_block();
  // Ten indices need nine coordinate pairs, so one test serves both near arrays. A face of eleven
  // takes both lists from the far deques, whose vectors keep their buffers in place as more are
  // added.
  const bool near = count <= MeshStorage::kNearIndices;
  MeshFace* face = &block.face;
  face->count = static_cast<int16_t>(count);
  if (count <= 0)
    face->indices = nullptr;
  else
    face->indices = near ? block.near_indices : s.far_indices.emplace_back(static_cast<size_t>(count), 0).data();
  // A textured face of one index has no pairs, so uv stays null and readers must go by count.
  if (!textured || count <= 1)
    face->uv = nullptr;
  else
    face->uv = near ? block.near_uv : s.far_uv.emplace_back(static_cast<size_t>(count - 1), TexCoord{}).data();
  face->tail = tail_bytes > 0 ? s.tails.emplace_back(static_cast<size_t>(tail_bytes), 0).data() : nullptr;
  face->tail_bytes = tail_bytes;
  if (textured) face->flags |= kFaceTextured;
  append_item(node, face);
  return face;
}

void mesh_prefetch(const Mesh* node) {
  if (!node) return;
  constexpr size_t kLine = 64;
  auto fetch = [](const void* from, size_t bytes) {
    const char* p = static_cast<const char*>(from);
    for (const char* end = p + bytes; p < end; p += kLine) __builtin_prefetch(p);
  };
  // The count is read as unsigned, so one above 32767, stored as a negative int16_t, still gives
  // the right length.
  if (node->points) fetch(node->points, static_cast<uint16_t>(node->point_count) * sizeof(MeshPoint));
  if (node->texture_bitmaps) __builtin_prefetch(node->texture_bitmaps);
  if (!node->storage) return;
  const MeshStorage& s = *node->storage;
  for (int i = 0; i < s.chunk_count; ++i)
    fetch(s.face_chunks[i].blocks.get(), static_cast<size_t>(s.face_chunks[i].used) * sizeof(MeshStorage::FaceBlock));
}

// ---- images ----

void read_mesh_header(ByteReader& in, Mesh* m) {
  // The storage is not touched, so the header has to be read before elements are added: afterwards
  // the list head would be null while storage->last still named the old tail.
  m->point_count = in.i16();
  m->element_count = in.i16();
  m->child_count = in.i16();
  m->texture_count = in.i16();
  in.skip(12);  // points, elements, children
  in.bytes(m->render_20, sizeof m->render_20);
  in.skip(12);  // name, texture bitmaps, texture names
  in.bytes(m->render_44, sizeof m->render_44);
  m->radius = in.i32();
  m->distance_limit = in.i32();
  m->flags = in.u16();
  in.bytes(m->render_78, sizeof m->render_78);
  m->vertex_shift = in.i16();
  in.skip(8);  // next, previous
  m->points = nullptr;
  m->elements = nullptr;
  m->children = nullptr;
  m->name = nullptr;
  m->texture_bitmaps = nullptr;
  m->texture_names = nullptr;
  m->next = nullptr;
  m->previous = nullptr;
}

void write_mesh_header(ByteWriter& out, const Mesh& m) {
  out.i16(m.point_count);
  out.i16(m.element_count);
  out.i16(m.child_count);
  out.i16(m.texture_count);
  // Pointers take four bytes each in the image, and zeros keep the later fields at their offsets.
  for (int i = 0; i < 3; ++i) out.u32(0);
  out.bytes(m.render_20, sizeof m.render_20);
  for (int i = 0; i < 3; ++i) out.u32(0);
  out.bytes(m.render_44, sizeof m.render_44);
  out.i32(m.radius);
  out.i32(m.distance_limit);
  out.u16(m.flags);
  out.bytes(m.render_78, sizeof m.render_78);
  out.i16(m.vertex_shift);
  out.u32(0);
  out.u32(0);
}

// Five indices give 48 + 10 = 58 bytes; textured adds 2 + 16, making 76; animated adds 4, making
// 80; an effect adds 28 more, making 108. A face both animated and effect has the four-byte pair
// once. The count must not be negative, as it is widened to size_t.
size_t mesh_face_bytes(uint32_t flags, int count, int tail_bytes) {
  size_t n = kMeshFaceHeadBytes + 2 * static_cast<size_t>(count);
  if (flags & kFaceTextured) n += 2 + 4 * static_cast<size_t>(count > 1 ? count - 1 : 0);
  if (flags & (kFaceAnimated | kFaceEffect)) n += 4;
  if (flags & kFaceEffect) n += kEffectTailBytes;
  return n + static_cast<size_t>(tail_bytes);
}

void face_construct(MeshFace* face) { *face = MeshFace{}; }

// All length checks come before mesh_add_face, so a refused record adds nothing to the node,
// though the reader may already have moved past the head and count.
bool read_mesh_face(ByteReader& in, size_t length, Mesh* node, MeshFace** out, const char** fault) {
  if (length < kMeshFaceHeadBytes) {
    *fault = "a face record shorter than 48 bytes";
    return false;
  }
  RenderItem head;
  read_render_item(in, &head);
  const int count = in.i16();
  const bool textured = head.flags & kFaceTextured;
  // The checks add one part at a time, so the fault names the first part that does not fit. A
  // textured effect face of five indices in 78 bytes passes here with 76 and fails the last check
  // with 108.
  if (count < 0 || mesh_face_bytes(head.flags & kFaceTextured, count, 0) > length) {
    *fault = "a face whose index list does not fit its record";
    return false;
  }
  if (mesh_face_bytes(head.flags & (kFaceTextured | kFaceAnimated), count, 0) > length) {
    *fault = "an animated face without its loop count and start state";
    return false;
  }
  if (mesh_face_bytes(head.flags, count, 0) > length) {
    *fault = "an effect face without its time and axes";
    return false;
  }
  // Cannot be negative after the checks above; the surplus is kept as the tail, so the whole
  // record is consumed.
  const int tail = static_cast<int>(length - mesh_face_bytes(head.flags, count, 0));
  MeshFace* f = mesh_add_face(node, count, textured, tail);
  // Overwrites the whole base, including the flags and next that mesh_add_face set up. The face is
  // already the list's tail, so next has to be cleared again.
  static_cast<RenderItem&>(*f) = head;
  f->next = nullptr;
  f->count = static_cast<int16_t>(count);
  f->colour = in.i16();
  for (int16_t& n : f->normal) n = in.i16();
  f->shade = in.i16();
  for (int i = 0; i < count; ++i) f->indices[i] = in.i16();
  if (textured) {
    f->texture = in.i16();
    // Runs count - 1 times, and not at all for a count of 0 or 1, where uv is null.
    for (int i = 0; i + 1 < count; ++i) {
      f->uv[i].u = in.i16();
      f->uv[i].v = in.i16();
    }
  }
  if (head.flags & (kFaceAnimated | kFaceEffect)) {
    f->loop_count = in.i16();
    f->start_state = in.i16();
  }
  if (head.flags & kFaceEffect) {
    f->lifetime_ms = in.i32();
    read_vec(in, &f->axis_u);
    read_vec(in, &f->axis_v);
  }
  if (tail) in.bytes(f->tail, static_cast<size_t>(tail));
  *out = f;
  return true;
}

// Mirrors read_mesh_face field for field. The flags, not the pointers, decide which parts are
// written, so a face given kFaceTextured after it was added without coordinates would be read
// through a null uv if it has two or more indices.
void write_mesh_face(ByteWriter& out, const MeshFace& f) {
  write_render_item(out, f);
  out.i16(f.count);
  out.i16(f.colour);
  for (int16_t n : f.normal) out.i16(n);
  out.i16(f.shade);
  for (int i = 0; i < f.count; ++i) out.i16(f.indices[i]);
  if (f.flags & kFaceTextured) {
    out.i16(f.texture);
    for (int i = 0; i + 1 < f.count; ++i) {
      out.i16(f.uv[i].u);
      out.i16(f.uv[i].v);
    }
  }
  if (f.flags & (kFaceAnimated | kFaceEffect)) {
    out.i16(f.loop_count);
    out.i16(f.start_state);
  }
  if (f.flags & kFaceEffect) {
    out.i32(f.lifetime_ms);
    write_vec(out, f.axis_u);
    write_vec(out, f.axis_v);
  }
  if (f.tail_bytes > 0) out.bytes(f.tail, static_cast<size_t>(f.tail_bytes));
}

// Reads twelve bytes: three two-byte coordinates, three normal bytes and three render bytes.
// write_mesh_point must keep the same order.
void read_mesh_point(ByteReader& in, MeshPoint* p) {
  p->x = in.i16();
  p->y = in.i16();
  p->z = in.i16();
  for (int8_t& n : p->normal) n = in.i8();
  in.bytes(p->render_bytes, sizeof p->render_bytes);
}

void write_mesh_point(ByteWriter& out, const MeshPoint& p) {
  out.i16(p.x);
  out.i16(p.y);
  out.i16(p.z);
  for (int8_t n : p.normal) out.i8(n);
  out.bytes(p.render_bytes, sizeof p.render_bytes);
}
