// The images of the item head and of the base object.
#include "spaceobject.h"

#include "i32/bytes.h"

void read_vec(ByteReader& in, Vec3* v) {
  v->x = in.i32();
  v->y = in.i32();
  v->z = in.i32();
}

void write_vec(ByteWriter& out, const Vec3& v) {
  out.i32(v.x);
  out.i32(v.y);
  out.i32(v.z);
}

// Reads 36 bytes. The link word is returned, not stored, because a saved reference is no usable
// pointer; next stays null until the caller links the item.
uint32_t read_render_item(ByteReader& in, RenderItem* item) {
  const uint32_t link = in.u32();
  item->next = nullptr;
  item->flags = in.u32();
  read_vec(in, &item->position);
  read_vec(in, &item->view_position);
  item->radius = in.i32();
  return link;
}

void write_render_item(ByteWriter& out, const RenderItem& item, uint32_t link) {
  out.u32(link);
  out.u32(item.flags);
  write_vec(out, item.position);
  write_vec(out, item.view_position);
  out.i32(item.radius);
}

// Each reference word goes into refs and its pointer field becomes null, leaving the caller to
// resolve them. The field order must stay identical to write_space_object, or every later field
// shifts.
void read_space_object(ByteReader& in, SpaceObject* o, SpaceObjectRefs* refs) {
  refs->next = read_render_item(in, o);
  refs->model = in.u32();
  o->model = nullptr;
  // Twelve words row by row, bytes 40 to 87 of the image.
  for (auto& row : o->placement.m)
    for (int32_t& v : row) v = in.i32();
  o->object_type = in.u16();
  o->state = in.i8();
  o->structure = in.u8();
  refs->region = in.u32();
  o->region = nullptr;
  o->race = in.u8();
  o->caste = in.u8();
  o->derelict = in.u8();
  // Kept so that a written image gives the byte back; it sits at offset 99, after the 96 bytes up
  // to the region word and three single bytes.
  o->reserved_99 = in.u8();
  refs->surface_object = in.u32();
  o->surface_object = nullptr;
}

// The object's own pointers are never written; the caller supplies their words in refs.
void write_space_object(ByteWriter& out, const SpaceObject& o, const SpaceObjectRefs& refs) {
  write_render_item(out, o, refs.next);
  out.u32(refs.model);
  for (const auto& row : o.placement.m)
    for (int32_t v : row) out.i32(v);
  out.u16(o.object_type);
  out.i8(o.state);
  out.u8(o.structure);
  out.u32(refs.region);
  out.u8(o.race);
  out.u8(o.caste);
  out.u8(o.derelict);
  out.u8(o.reserved_99);
  out.u32(refs.surface_object);
}
