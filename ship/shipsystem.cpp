// The ship system's record image.
#include "shipsystem.h"

namespace {
// A set pointer is written as a small stable token, a null one as 0.
uint32_t node_ref(const ShipSystem& s) {
  return s.node ? static_cast<uint32_t>(static_cast<uint16_t>(s.node_id)) + 1 : 0;
}
uint32_t power_ref(const ShipSystem& s) { return s.power_level ? 1 : 0; }
}  // namespace

void write_ship_system(ByteWriter& w, const ShipSystem& s) {
  w.i32(s.repair_start);
  w.i16(s.status);
  w.i8(s.condition);
  w.i8(s.repair_from);
  w.i8(s.repair_target);
  w.i8(s.repair_base);
  w.i16(s.steps_left);
  w.i16(s.steps_total);
  w.i16(s.repair_kind);
  w.i16(s.id);
  w.i16(s.type);
  w.u32(node_ref(s));
  w.i16(s.node_id);
  w.u32(power_ref(s));
  w.bytes(s.part_damage, sizeof s.part_damage);
}

void read_ship_system(ByteReader& r, ShipSystem& s) {
  s.repair_start = r.i32();
  s.status = r.i16();
  s.condition = r.i8();
  s.repair_from = r.i8();
  s.repair_target = r.i8();
  s.repair_base = r.i8();
  s.steps_left = r.i16();
  s.steps_total = r.i16();
  s.repair_kind = r.i16();
  s.id = r.i16();
  s.type = r.i16();
  s.node = nullptr;  // re-linked by the loader from node_id
  r.skip(4);
  s.node_id = r.i16();
  s.power_level = nullptr;
  r.skip(4);
  r.bytes(s.part_damage, sizeof s.part_damage);
}
