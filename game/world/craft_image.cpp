// The 1568-byte image of a CraftRecord. One field walk serves both directions, so reading
// and writing cannot disagree on an offset; the base object's 104 bytes go through its own
// image pair.
#include <cstddef>

#include "i32/bytes.h"
#include "world/craft.h"

namespace {

// Turns a CraftRecord into its packed image and back. craft_fields lists the fields after the base
// object once, and is instantiated with ImageWriter to save and ImageReader to load, so the order
// of its lines is the image's layout. Plain values go through the field overloads, and pointers
// through ref, which trades them for 4-byte words with the caller's RecordRefs. The two entry
// functions handle the base object and its four pointers first, then start the walk where that
// part ended.
class ImageWriter {
 public:
  // start: where the record's image begins in out.
  ImageWriter(ByteWriter& out, RecordRefs& refs, size_t start) : out_(out), refs_(refs), start_(start) {}

  // The overload chosen by a member's type decides how many bytes it takes, so changing a member's
  // type in the record moves every field behind it in the image.
  void field(uint8_t v) { out_.u8(v); }
  void field(int8_t v) { out_.i8(v); }
  void field(int16_t v) { out_.i16(v); }
  void field(int32_t v) { out_.i32(v); }
  void field(uint32_t v) { out_.u32(v); }
  void field(const Vec3& v) {
    out_.i32(v.x);
    out_.i32(v.y);
    out_.i32(v.z);
  }
  // Twelve 32-bit values, 48 bytes: gun_aim runs from 1328 to 1376.
  void field(const Matrix34& m) {
    for (const auto& row : m.m)
      for (int32_t v : row) out_.i32(v);
  }
  template <class T, size_t N>
  void field(const T (&a)[N]) {
    // Calls itself for nested arrays: jolt[3][5] goes as three arrays of five bytes, 15 in all,
    // with no count written.
    for (const T& v : a) field(v);
  }
  template <class T>
  void ref(RefKind kind, T* const& p) {
    // offset() is evaluated before the word is written, so refs gets the field's first byte, such
    // as 1209 for mounts.
    out_.u32(refs_.ref(kind, offset(), p));
  }

 private:
  // Relative to the record, so the image may begin anywhere in the stream: with start 5000 and
  // position 6209 the offset is 1209.
  int offset() const { return static_cast<int>(out_.pos() - start_); }
  ByteWriter& out_;
  RecordRefs& refs_;
  size_t start_;
};

// The loading counterpart of ImageWriter. Its overloads take non-const references, which bind only
// to the exact type, so a member type without an overload here fails to compile instead of being
// read at a wrong width.
class ImageReader {
 public:
  ImageReader(ByteReader& in, RecordRefs& refs, size_t start) : in_(in), refs_(refs), start_(start) {}

  void field(uint8_t& v) { v = in_.u8(); }
  void field(int8_t& v) { v = in_.i8(); }
  void field(int16_t& v) { v = in_.i16(); }
  void field(int32_t& v) { v = in_.i32(); }
  void field(uint32_t& v) { v = in_.u32(); }
  void field(Vec3& v) {
    v.x = in_.i32();
    v.y = in_.i32();
    v.z = in_.i32();
  }
  void field(Matrix34& m) {
    for (auto& row : m.m)
      for (int32_t& v : row) v = in_.i32();
  }
  template <class T, size_t N>
  void field(T (&a)[N]) {
    for (T& v : a) field(v);
  }
  template <class T>
  void ref(RefKind kind, T*& p) {
    // Taken before the word is read, since reading moves the position and the offset would come
    // out 4 too high.
    const int at = offset();
    const uint32_t word = in_.u32();
    // The current pointer goes along so that the resolver can keep it. The cast back from void* is
    // unchecked: resolve must return a pointer of the field's own type for the kind asked. The
    // const_cast lets pointers to const data pass through the same call.
    p = static_cast<T*>(refs_.resolve(kind, at, word, const_cast<void*>(static_cast<const void*>(p))));
  }

 private:
  int offset() const { return static_cast<int>(in_.pos() - start_); }
  ByteReader& in_;
  RecordRefs& refs_;
  size_t start_;
};

// Every field from the end of the base object (104) to the end of the record, in order.
template <class Io, class Craft>
void craft_fields(Io& io, Craft& c) {
  using K = RefKind;
  // Projectile
  io.ref(K::kObject, c.owner);
  // The owner's word fills 104 to 107, so the velocity starts at 108.
  io.field(c.velocity);
  io.ref(K::kClassRecord, c.class_record);
  io.field(c.speed);
  io.field(c.launch_speed);
  io.field(c.life_ms);
  io.field(c.damage);
  io.field(c.reserved_138);
  io.ref(K::kObject, c.touched);
  io.field(c.immunity_ms);
  io.field(c.spin_axis);
  io.field(c.spin_rate);
  io.field(c.frame_start_position);
  io.field(c.previous_position);
  io.field(c.ground_motion);
  io.field(c.anim_frame);
  // DynamicObject
  io.field(c.craft_slot);
  io.field(c.roster_slot);
  io.field(c.order);
  io.field(c.action);
  io.field(c.maneuver);
  io.field(c.jink_steps);
  io.field(c.jink_timer);
  io.field(c.condition_freeze_ms);
  io.ref(K::kObject, c.target);
  io.ref(K::kObject, c.leader);
  io.ref(K::kObject, c.former_leader);
  io.ref(K::kObject, c.goal);
  // For owned data the image holds only this word, not the contents; those have to be saved and
  // restored elsewhere.
  io.ref(K::kOwned, c.proximity);
  io.ref(K::kObject, c.ai_reference);
  io.ref(K::kObject, c.nav_object);
  io.ref(K::kObject, c.speed_match);
  io.ref(K::kObject, c.tow);
  io.ref(K::kObject, c.towed_by);
  io.ref(K::kObject, c.tow_next);
  io.field(c.order_param);
  io.field(c.ai_counter_260);
  io.field(c.ai_counter_262);
  io.field(c.think_ms);
  io.field(c.out_of_play_ms);
  io.field(c.steer_distance);
  io.field(c.ai_timer_276);
  io.field(c.ai_timer_280);
  io.field(c.maneuver_counter);
  io.field(c.radar_contact);
  io.field(c.maneuver_state);
  io.field(c.jam_flags);
  io.field(c.cloak_shimmer);
  io.field(c.maneuver_point);
  io.field(c.maneuver_value);
  io.ref(K::kClassRecord, c.object_class);
  io.ref(K::kClassDefinition, c.class_def);
  io.field(c.jump_timer);
  io.field(c.gun_timer);
  io.field(c.shield);
  io.field(c.shield_max);
  io.field(c.armour);
  io.field(c.armour_max);
  io.ref(K::kOwned, c.bay_occupancy);
  io.field(c.fighter_total);
  // Counts are plain values taken from the image, while the arrays they describe come from
  // resolve, so a loader must bring the two into step.
  io.field(c.magazine_count);
  io.field(c.missile_total);
  io.ref(K::kOwned, c.fighters);
  io.ref(K::kOwned, c.tubes);
  io.ref(K::kOwned, c.magazines);
  io.ref(K::kOwned, c.turrets);
  io.ref(K::kOwned, c.cargo);
  io.ref(K::kOwned, c.gun_types);
  // One word per text; the elements are pointers, which field does not accept.
  for (auto& text : c.script_text) io.ref(K::kOwned, text);
  // The script texts were resolved just before, so a resolver can place these pointers relative to
  // the buffer it has settled on.
  io.ref(K::kScriptPointer, c.script_start_order);
  io.ref(K::kScriptPointer, c.script_handlers);
  io.ref(K::kScriptPointer, c.script_field_406);
  io.field(c.script_length);
  io.field(c.mission_id);
  io.field(c.dynamic_id);
  io.field(c.owner_mission_id);
  io.field(c.hull);
  io.field(c.lowest_condition);
  io.field(c.hostile_hits);
  io.field(c.group_id);
  io.field(c.formation_offset);
  io.ref(K::kAnomaly, c.anomaly);
  io.field(c.ai_aim_point);
  io.field(c.ai_target_point);
  io.ref(K::kRegion, c.nav_region);
  io.ref(K::kRegion, c.home_region);
  io.field(c.scan_progress);
  io.field(c.cloak_level);
  io.field(c.radar_display);
  io.field(c.shield_glow);
  io.field(c.landed);
  io.field(c.route_hop);
  io.field(c.route_state);
  io.field(c.alliance_override);
  io.field(c.cargo_count);
  io.field(c.blast_timer);
  io.field(c.blast_size);
  io.field(c.blast_kind);
  io.field(c.sleep);
  io.field(c.ignore);
  io.field(c.slave);
  io.field(c.patrol_region_count);
  io.field(c.patrol_region_index);
  io.field(c.patrol_route_count);
  io.field(c.patrol_route_index);
  io.ref(K::kOwned, c.patrol_regions);
  io.ref(K::kOwned, c.patrol_route);
  io.field(c.patrol_timer);
  io.ref(K::kOwned, c.hit_faces);
  io.field(c.disabled);
  io.field(c.halt_switch);
  io.field(c.weapon_hold);
  io.field(c.fighter_hold);
  io.field(c.distress);
  io.field(c.script_events);
  io.field(c.invulnerable);
  io.field(c.hostility);
  io.field(c.accepts_orders);
  io.field(c.integrity_drive);
  io.field(c.integrity_530);
  io.field(c.integrity_531);
  io.field(c.integrity_532);
  io.field(c.cloak_flags);
  io.field(c.pods_left);
  io.field(c.saved_535);
  io.field(c.height_offset_on);
  io.field(c.height_offset);
  io.ref(K::kObject, c.home_base);
  io.field(c.dock_stay_ms);
  io.field(c.route_destination);
  io.ref(K::kOwned, c.attackers);
  io.field(c.object_flags);
  io.field(c.waypoint_value);
  io.field(c.last_waypoint_id);
  io.field(c.proximity_length);
  io.field(c.blast_matrix);
  io.field(c.beam_start);
  io.field(c.beam_end);
  io.ref(K::kTrailPoint, c.last_trail);
  // The extension
  io.field(c.rate_state_1);
  // rate_state_1 takes 12 bytes from 641, which puts this field at 653 as its name says.
  io.field(c.cleared_653);
  io.field(c.rate_state_2);
  io.field(c.rate_targets);
  io.field(c.view_shorts);
  // Starts at the odd offset 695, after three 16-bit values from 689. The image has no alignment
  // padding, so it cannot be replaced by a copy of the struct's memory.
  io.field(c.view_ints);
  io.field(c.approach_point);
  io.field(c.destination_point);
  io.field(c.transit_point);
  io.field(c.pitch_input);
  io.field(c.roll_input);
  io.field(c.yaw_input);
  io.field(c.throttle_input);
  io.field(c.court_martial_minute);
  io.field(c.radar_range);
  io.ref(K::kNavItem, c.planet_nav_item);
  io.field(c.hud_style_775);
  io.field(c.hud_style_776);
  io.field(c.launch_entries);
  io.field(c.left_page);
  io.field(c.left_column);
  io.field(c.left_row);
  io.field(c.nav_page);
  io.field(c.nav_column);
  io.field(c.nav_row);
  io.field(c.saved_left_page);
  io.field(c.saved_active_display);
  io.field(c.active_display);
  io.field(c.radar_mode);
  io.field(c.nav_display_on);
  io.field(c.radar_display_on);
  io.field(c.left_display_on);
  // Sixteen single bytes from 775 on come before it, giving 791; one more or fewer among them
  // would shift the rest of the image.
  io.field(c.radar_filter);
  io.field(c.gun_selection);
  io.field(c.weapon_selection);
  io.ref(K::kObject, c.hud_target);
  // A slot is seven 4-byte words, 28 bytes. The slots fill 801 to 1081, where the drones begin.
  for (auto& p : c.probes) {
    io.ref(K::kObject, p.object);
    io.field(p.launch_minute);
    io.field(p.state);
    io.field(p.hold);
    io.field(p.jumps);
    io.field(p.item);
    io.field(p.index);
  }
  for (auto& d : c.drones) io.ref(K::kObject, d);
  io.field(c.throttle);
  io.field(c.status);
  io.field(c.crew_display);
  io.field(c.weapons_submode);
  io.field(c.reset_1104);
  io.field(c.armed);
  io.field(c.orbit_request);
  io.field(c.trail_visible);
  io.field(c.drive_engaged);
  io.field(c.drive_available);
  io.field(c.combat_state);
  io.field(c.small_craft_display);
  io.field(c.p_key_mode);
  io.field(c.transit_scene);
  io.field(c.target_lock);
  io.field(c.control_mode);
  // On loading, the image's kind flags replace those craft_records_prepare derived from the slot.
  io.field(c.kind_capital_ship);
  io.field(c.kind_interceptor);
  io.field(c.kind_shuttle);
  io.field(c.kind_atv);
  io.field(c.kind_other);
  io.field(c.fly_to_target);
  io.field(c.hover);
  io.field(c.forward_thrust);
  io.field(c.retro_thrust);
  io.field(c.warn_aimed);
  io.field(c.warn_locks);
  io.field(c.warn_shots);
  io.field(c.incoming_1128);
  io.field(c.incoming_1129);
  io.field(c.selected_turret);
  io.field(c.intruder_mark);
  io.field(c.detach_preset);
  io.field(c.hover_pitch);
  io.field(c.hover_yaw);
  io.field(c.hover_velocity);
  io.field(c.energy_pool);
  io.field(c.sun_power);
  io.field(c.shield_energy);
  io.field(c.weapon_energy);
  io.field(c.reset_1169);
  io.field(c.drive_energy);
  io.field(c.shield_reserve);
  io.field(c.drive_efficiency_1);
  io.field(c.drive_efficiency_2);
  io.field(c.shield_setting);
  io.field(c.pilot_life);
  io.field(c.copilot_life);
  io.field(c.gun_aim_mode);
  io.field(c.reserved_1200);
  io.field(c.cloak_timer);
  io.field(c.landing_delay);
  // The mounts' slots, locks and scan phases are not in this image; only the word for the array
  // is.
  io.ref(K::kOwned, c.mounts);
  io.field(c.jolt);
  // Five counters of 20 bytes fill 1228 to 1328.
  for (auto& e : c.energy) {
    io.field(e.requested);
    io.field(e.delivered);
    io.field(e.reserved);
    io.field(e.scale);
    io.field(e.period);
  }
  io.field(c.gun_aim);
  io.field(c.crew_aboard);
  io.field(c.radiation);
  io.field(c.hud_mode);
  io.field(c.velocity_box);
  io.field(c.velocity_reference);
  io.field(c.left_display_mode);
  io.field(c.mount_names);
  io.field(c.dim_picture);
  io.field(c.shade_view);
  io.field(c.reserved_1462);
  io.field(c.special_weapon);
  io.field(c.reserved_1464);
  // 102 bytes from 1466 end the image at 1568, kCraftRecordBytes. The members declared after this
  // one are not walked, so a load leaves them as they were. A new saved field has to come out of
  // reserved bytes to keep the size.
  io.field(c.reserved_1466);
}

}  // namespace

void write_craft_record(ByteWriter& out, const CraftRecord& craft, RecordRefs& refs) {
  // Taken before the base object is written, so that the offsets given to refs count from the
  // start of the whole record.
  const size_t start = out.pos();
  SpaceObjectRefs head;
  // The base object's writer takes finished words instead of a RecordRefs, so its pointers are
  // translated here; a null becomes 0 without asking refs.
  auto word = [&](RefKind kind, int offset, const void* p) { return p ? refs.ref(kind, offset, p) : 0u; };
  // The offsets 0, 36, 92 and 100 are given by hand and must be the same as in read_craft_record,
  // or a resolver that goes by offset would mix up fields.
  head.next = word(RefKind::kObject, 0, craft.next);
  head.model = word(RefKind::kModel, 36, craft.model);
  head.region = word(RefKind::kRegion, 92, craft.region);
  head.surface_object = word(RefKind::kSurfaceObject, 100, craft.surface_object);
  // Must come before the walk, whose first field belongs at 104.
  write_space_object(out, craft, head);
  ImageWriter io(out, refs, start);
  craft_fields(io, craft);
}

bool read_craft_record(ByteReader& in, CraftRecord* craft, RecordRefs& refs) {
  // Checked once, before any field changes, so a short input cannot leave a half-loaded craft.
  // Exactly 1568 bytes left is enough.
  if (in.remaining() < static_cast<size_t>(kCraftRecordBytes)) return false;
  const size_t start = in.pos();
  // The four pointers are saved before read_space_object writes into the craft, so resolve is
  // offered the values from before the load.
  RenderItem* const link = craft->next;
  Mesh* const model = craft->model;
  RegionRecord* const region = craft->region;
  PlacedInstance* const surface = craft->surface_object;
  SpaceObjectRefs head;
  read_space_object(in, craft, &head);
  // A word of 0 is passed on too; the resolver decides whether it means null or keeps the current
  // pointer.
  craft->next = static_cast<RenderItem*>(refs.resolve(RefKind::kObject, 0, head.next, link));
  craft->model = static_cast<Mesh*>(refs.resolve(RefKind::kModel, 36, head.model, model));
  craft->region = static_cast<RegionRecord*>(refs.resolve(RefKind::kRegion, 92, head.region, region));
  craft->surface_object =
      static_cast<PlacedInstance*>(refs.resolve(RefKind::kSurfaceObject, 100, head.surface_object, surface));
  ImageReader io(in, refs, start);
  craft_fields(io, *craft);
  return true;
}
