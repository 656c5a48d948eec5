/*
 * Pins the byte layout of a craft record's saved image. A table gives the offset, width and memory
 * address of the fields; one test proves that the table tiles the image, and another sets one
 * field at a time and compares the complete written image. The remaining tests cover the kinds and
 * offsets passed for pointers, a read followed by a write, and an image that is too short. All of
 * them pass pointers through a map that treats them as plain 32-bit words, so arbitrary bytes can
 * stand in pointer fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "world/craft.h"

namespace {

// Stands for the save game's reference map: a pointer is the word itself, so nothing is
// followed and every word comes back as it went. It remembers the kinds it was asked about.
class WordRefs : public RecordRefs {
 public:
  // Called while writing. Only the low 32 bits of the pointer go into the image, so on a 64-bit
  // host a pointer survives the trip only if its upper half is zero.
  uint32_t ref(RefKind kind, int offset, const void* p) override {
    kinds[offset] = kind;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
  }
  // Called while reading. The word is zero-extended to a pointer, so ref() gives back exactly the
  // same word afterwards. The result must not be dereferenced.
  void* resolve(RefKind kind, int offset, uint32_t word, void*) override {
    kinds[offset] = kind;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(word));
  }
  // Keyed by image offset. A later request for the same offset replaces the kind, so size() counts
  // distinct offsets, not calls.
  std::map<int, RefKind> kinds;
};

// Writes the record through a fresh map, so the kinds a test has gathered in its own map are not
// disturbed.
std::vector<uint8_t> image_of(const CraftRecord& c) {
  ByteWriter w;
  WordRefs refs;
  write_craft_record(w, c, refs);
  return w.data();
}

// A record whose every field, pointers included, is zero.
void read_zero(CraftRecord* c) {
  const std::vector<uint8_t> zeros(kCraftRecordBytes, 0);
  ByteReader in(zeros);
  WordRefs refs;
  // ASSERT_TRUE needs a function returning void, which is why the record comes in as a parameter.
  // A failure here leaves this helper only; the calling test carries on.
  ASSERT_TRUE(read_craft_record(in, c, refs));
}

// One row of the layout table. The width counts bytes in the image, which for a pointer differs
// from its size in memory on a 64-bit host.
struct Field {
  int offset;
  int width;
  // A function rather than a pointer to member, because the members have many different types and
  // some are array elements such as probes[3].item. A lambda without captures converts to this
  // plain function pointer.
  void* (*at)(CraftRecord&);  // the field's memory; little-endian scalars and arrays of them
  // Selects how the test fills the field: a full host pointer is stored in memory, but 4 bytes are
  // expected in the image.
  bool pointer;
};

// The width is written out by hand instead of taken from sizeof, so a member that changes its size
// does not silently move the expected layout along with it.
#define F(off, w, member) {off, w, [](CraftRecord& c) -> void* { return &c.member; }, false}
#define P(off, member) {off, 4, [](CraftRecord& c) -> void* { return &c.member; }, true}
// Seven fields of 4 bytes make a slot of 28. For k = 9 the slot starts at 801 + 252 = 1053 and its
// index ends at 1081, where the first drone pointer begins.
#define PROBE(k)                                                                               \
  P(801 + 28 * (k), probes[k].object), F(805 + 28 * (k), 4, probes[k].launch_minute),          \
      F(809 + 28 * (k), 4, probes[k].state), F(813 + 28 * (k), 4, probes[k].hold),             \
      F(817 + 28 * (k), 4, probes[k].jumps), F(821 + 28 * (k), 4, probes[k].item),             \
      F(825 + 28 * (k), 4, probes[k].index)

// Every field of the record with its offset and width, in the order of the image.
const Field kFields[] = {
    P(0, next), F(4, 4, flags), F(8, 12, position), F(20, 12, view_position), F(32, 4, radius),
    P(36, model), F(40, 48, placement), F(88, 2, object_type), F(90, 1, state), F(91, 1, structure),
    P(92, region), F(96, 1, race), F(97, 1, caste), F(98, 1, derelict), F(99, 1, reserved_99),
    P(100, surface_object),
    // Projectile
    P(104, owner), F(108, 12, velocity), P(120, class_record), F(124, 4, speed), F(128, 4, launch_speed),
    F(132, 4, life_ms), F(136, 2, damage), F(138, 2, reserved_138), P(140, touched), F(144, 4, immunity_ms),
    F(148, 12, spin_axis), F(160, 4, spin_rate), F(164, 12, frame_start_position),
    F(176, 12, previous_position), F(188, 4, ground_motion), F(192, 4, anim_frame),
    // DynamicObject
    F(196, 2, craft_slot), F(198, 2, roster_slot), F(200, 1, order), F(201, 1, action), F(202, 1, maneuver),
    F(203, 1, jink_steps), F(204, 4, jink_timer), F(208, 4, condition_freeze_ms), P(212, target), P(216, leader),
    P(220, former_leader), P(224, goal), P(228, proximity), P(232, ai_reference), P(236, nav_object),
    P(240, speed_match), P(244, tow), P(248, towed_by), P(252, tow_next), F(256, 4, order_param),
    F(260, 2, ai_counter_260), F(262, 2, ai_counter_262), F(264, 4, think_ms), F(268, 4, out_of_play_ms),
    F(272, 4, steer_distance), F(276, 4, ai_timer_276), F(280, 4, ai_timer_280), F(284, 2, maneuver_counter),
    F(286, 2, radar_contact), F(288, 10, maneuver_state), F(298, 1, jam_flags), F(299, 1, cloak_shimmer), F(300, 12, maneuver_point),
    F(312, 4, maneuver_value), P(316, object_class), P(320, class_def), F(324, 4, jump_timer),
    F(328, 4, gun_timer), F(332, 2, shield), F(334, 2, shield_max), F(336, 2, armour), F(338, 2, armour_max),
    P(340, bay_occupancy), F(344, 2, fighter_total), F(346, 2, magazine_count), F(348, 2, missile_total),
    P(350, fighters), P(354, tubes), P(358, magazines), P(362, turrets), P(366, cargo), P(370, gun_types),
    P(374, script_text[0]), P(378, script_text[1]), P(382, script_text[2]), P(386, script_text[3]),
    P(390, script_text[4]), P(394, script_text[5]), P(398, script_start_order), P(402, script_handlers),
    P(406, script_field_406), F(410, 2, script_length), F(412, 2, mission_id), F(414, 2, dynamic_id),
    F(416, 2, owner_mission_id), F(418, 2, hull), F(420, 2, lowest_condition), F(422, 2, hostile_hits),
    F(424, 2, group_id), F(426, 12, formation_offset), P(438, anomaly), F(442, 12, ai_aim_point),
    F(454, 12, ai_target_point), P(466, nav_region), P(470, home_region), F(474, 4, scan_progress),
    F(478, 1, cloak_level), F(479, 1, radar_display), F(480, 1, shield_glow), F(481, 1, landed),
    F(482, 2, route_hop), F(484, 1, route_state), F(485, 1, alliance_override), F(486, 1, cargo_count),
    F(487, 1, blast_timer), F(488, 4, blast_size), F(492, 1, blast_kind), F(493, 1, sleep), F(494, 1, ignore), F(495, 1, slave),
    F(496, 2, patrol_region_count), F(498, 2, patrol_region_index), F(500, 2, patrol_route_count),
    F(502, 2, patrol_route_index), P(504, patrol_regions), P(508, patrol_route), F(512, 4, patrol_timer),
    P(516, hit_faces), F(520, 1, disabled), F(521, 1, halt_switch), F(522, 1, weapon_hold),
    F(523, 1, fighter_hold), F(524, 1, distress), F(525, 1, script_events), F(526, 1, invulnerable),
    F(527, 1, hostility), F(528, 1, accepts_orders), F(529, 1, integrity_drive), F(530, 1, integrity_530),
    F(531, 1, integrity_531), F(532, 1, integrity_532), F(533, 1, cloak_flags), F(534, 1, pods_left),
    F(535, 1, saved_535), F(536, 1, height_offset_on), F(537, 4, height_offset), P(541, home_base),
    F(545, 4, dock_stay_ms), F(549, 2, route_destination), P(551, attackers), F(555, 1, object_flags),
    F(556, 4, waypoint_value), F(560, 4, last_waypoint_id), F(564, 1, proximity_length),
    F(565, 48, blast_matrix), F(613, 12, beam_start), F(625, 12, beam_end), P(637, last_trail),
    // CraftRecord
    F(641, 12, rate_state_1), F(653, 12, cleared_653), F(665, 12, rate_state_2), F(677, 12, rate_targets),
    F(689, 6, view_shorts), F(695, 24, view_ints), F(719, 12, approach_point), F(731, 12, destination_point),
    F(743, 12, transit_point), F(755, 2, pitch_input), F(757, 2, roll_input), F(759, 2, yaw_input),
    F(761, 2, throttle_input), F(763, 4, court_martial_minute), F(767, 4, radar_range), P(771, planet_nav_item),
    F(775, 1, hud_style_775), F(776, 1, hud_style_776), F(777, 1, launch_entries), F(778, 1, left_page),
    F(779, 1, left_column), F(780, 1, left_row), F(781, 1, nav_page), F(782, 1, nav_column), F(783, 1, nav_row),
    F(784, 1, saved_left_page), F(785, 1, saved_active_display), F(786, 1, active_display),
    F(787, 1, radar_mode), F(788, 1, nav_display_on), F(789, 1, radar_display_on), F(790, 1, left_display_on),
    F(791, 4, radar_filter), F(795, 1, gun_selection), F(796, 1, weapon_selection), P(797, hud_target),
    PROBE(0), PROBE(1), PROBE(2), PROBE(3), PROBE(4), PROBE(5), PROBE(6), PROBE(7), PROBE(8), PROBE(9),
    P(1081, drones[0]), P(1085, drones[1]), P(1089, drones[2]), P(1093, drones[3]), F(1097, 4, throttle),
    F(1101, 1, status), F(1102, 1, crew_display), F(1103, 1, weapons_submode), F(1104, 1, reset_1104),
    F(1105, 1, armed), F(1106, 1, orbit_request), F(1107, 1, trail_visible), F(1108, 1, drive_engaged),
    F(1109, 1, drive_available), F(1110, 1, combat_state), F(1111, 1, small_craft_display),
    F(1112, 1, p_key_mode), F(1113, 1, transit_scene), F(1114, 1, target_lock), F(1115, 1, control_mode),
    F(1116, 1, kind_capital_ship), F(1117, 1, kind_interceptor), F(1118, 1, kind_shuttle), F(1119, 1, kind_atv),
    F(1120, 1, kind_other), F(1121, 1, fly_to_target), F(1122, 1, hover), F(1123, 1, forward_thrust),
    F(1124, 1, retro_thrust), F(1125, 1, warn_aimed), F(1126, 1, warn_locks), F(1127, 1, warn_shots),
    F(1128, 1, incoming_1128), F(1129, 1, incoming_1129), F(1130, 1, selected_turret),
    F(1131, 1, intruder_mark), F(1132, 1, detach_preset), F(1133, 4, hover_pitch), F(1137, 4, hover_yaw),
    F(1141, 12, hover_velocity), F(1153, 4, energy_pool), F(1157, 4, sun_power), F(1161, 4, shield_energy),
    F(1165, 4, weapon_energy), F(1169, 12, reset_1169), F(1181, 4, drive_energy), F(1185, 4, shield_reserve),
    F(1189, 2, drive_efficiency_1), F(1191, 2, drive_efficiency_2), F(1193, 2, shield_setting),
    F(1195, 2, pilot_life), F(1197, 2, copilot_life), F(1199, 1, gun_aim_mode), F(1200, 1, reserved_1200),
    F(1201, 4, cloak_timer), F(1205, 4, landing_delay), P(1209, mounts), F(1213, 15, jolt),
    F(1228, 100, energy), F(1328, 48, gun_aim), F(1376, 64, crew_aboard), F(1440, 4, radiation),
    F(1444, 1, hud_mode), F(1445, 1, velocity_box), F(1446, 12, velocity_reference), F(1458, 1, left_display_mode),
    F(1459, 1, mount_names), F(1460, 1, dim_picture), F(1461, 1, shade_view), F(1462, 1, reserved_1462),
    F(1463, 1, special_weapon), F(1464, 2, reserved_1464), F(1466, 102, reserved_1466),
};

#undef F
#undef P
#undef PROBE

// Depends on the table being in image order. It checks the table against itself and against the
// total size only; whether the code agrees with the table is for the next test to show.
TEST(CraftImage, TheFieldsTileTheWholeImage) {
  int end = 0;
  for (const Field& f : kFields) {
    EXPECT_EQ(f.offset, end) << "a gap or an overlap before offset " << f.offset;
    // For example, the position at 8 with 12 bytes ends at 20, which must be the offset of the
    // next row. A new field therefore needs its own row, and the rows after it have to move.
    end = f.offset + f.width;
  }
  EXPECT_EQ(end, kCraftRecordBytes);
}

// Each field alone set to a pattern lands at its offset with its width, and nowhere else.
TEST(CraftImage, EveryFieldSitsAtItsOffset) {
  CraftRecord zero;
  // A newly constructed record is not all zero (its radar range, for one, starts at 25), so it is
  // read from zeros to get a blank base.
  read_zero(&zero);
  const std::vector<uint8_t> blank = image_of(zero);
  ASSERT_EQ(blank.size(), static_cast<size_t>(kCraftRecordBytes));
  ASSERT_EQ(blank, std::vector<uint8_t>(kCraftRecordBytes, 0));

  for (const Field& f : kFields) {
    // Starts from the blank record each time, so the bytes of an earlier field cannot hide a stray
    // write by this one.
    CraftRecord c = zero;
    std::vector<uint8_t> pattern(static_cast<size_t>(f.width));
    if (f.pointer) {
      // The map writes a pointer as its own low word: a word unique to the offset.
      const uint32_t word = 0x40000000u + static_cast<uint32_t>(f.offset);
      // The word stays below 2^32, so it passes through the map without loss. For the region at 92
      // it is 0x4000005c, expected in the image as 5c 00 00 40.
      void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(word));
      // Copies the whole host pointer, 4 or 8 bytes, not f.width: on a 64-bit host a copy of 4
      // bytes would set only half of it.
      std::memcpy(f.at(c), &p, sizeof p);
      for (int k = 0; k < 4; ++k) pattern[static_cast<size_t>(k)] = static_cast<uint8_t>(word >> (8 * k));
    } else {
      // Neighbouring bytes differ and none is zero, so swapped or dropped bytes show up. The
      // widest field has 102 bytes and ends at 0x11 + 101 = 0x76, so the pattern does not wrap.
      for (int k = 0; k < f.width; ++k) pattern[static_cast<size_t>(k)] = static_cast<uint8_t>(0x11 + k);
      // Raw bytes go straight into the member, so the comparison with a little-endian image holds
      // on a little-endian host only.
      std::memcpy(f.at(c), pattern.data(), pattern.size());
    }
    std::vector<uint8_t> want = blank;
    std::memcpy(want.data() + f.offset, pattern.data(), pattern.size());
    // Comparing the complete image catches a field written to a second place as well as one
    // written to the wrong place.
    EXPECT_EQ(image_of(c), want) << "field at " << f.offset;
  }
}

// A few pointer fields through the map by kind, with the offset the map is told.
TEST(CraftImage, PointerFieldsAreNamedByKindAndOffset) {
  CraftRecord c;
  read_zero(&c);
  WordRefs refs;
  ByteWriter w;
  write_craft_record(w, c, refs);
  EXPECT_EQ(refs.kinds.count(140), 1u) << "null pointers are asked for too: the last contact's among them";
  EXPECT_EQ(w.data(), std::vector<uint8_t>(kCraftRecordBytes, 0)) << "as the map words them";
  // Forgets the requests made while writing, so that the checks below see only what reading asks
  // for.
  refs.kinds.clear();

  // Each pointer field becomes the word 0x5a5a5a5a, which points at nothing useful. That is
  // harmless here because the map only casts it.
  std::vector<uint8_t> any(kCraftRecordBytes, 0x5a);
  ByteReader in(any);
  ASSERT_TRUE(read_craft_record(in, &c, refs));
  const std::map<int, RefKind> some = {
      {0, RefKind::kObject},          {36, RefKind::kModel},         {92, RefKind::kRegion},
      {100, RefKind::kSurfaceObject}, {120, RefKind::kClassRecord},  {320, RefKind::kClassDefinition},
      {228, RefKind::kOwned},         {398, RefKind::kScriptPointer}, {438, RefKind::kAnomaly},
      {637, RefKind::kTrailPoint},    {771, RefKind::kNavItem},      {1209, RefKind::kOwned},
      {1093, RefKind::kObject},
  };
  for (const auto& [offset, kind] : some) {
    ASSERT_TRUE(refs.kinds.count(offset)) << offset;
    EXPECT_EQ(refs.kinds[offset], kind) << offset;
  }
  int pointers = 0;
  for (const Field& f : kFields) pointers += f.pointer;
  // Ties the P rows of the table to the reader: a pointer field listed with F, or one read as a
  // plain number, makes the two counts differ.
  EXPECT_EQ(refs.kinds.size(), static_cast<size_t>(pointers)) << "asked once per pointer field";
}

TEST(CraftImage, ReadAfterWriteIsIdentical) {
  // Arbitrary bytes everywhere: reserved bytes, pointers and all come back as they were.
  std::vector<uint8_t> image(kCraftRecordBytes);
  uint32_t state = 12345;
  for (uint8_t& b : image) {
    // A fixed generator in place of a random source, so a failure repeats exactly. Unsigned
    // arithmetic wraps by definition. The first state is 2644521496, and its bits 16 to 23 give
    // the first byte, 160.
    state = state * 214013u + 2531011u;
    b = static_cast<uint8_t>(state >> 16);
  }
  CraftRecord c;
  ByteReader in(image);
  WordRefs refs;
  ASSERT_TRUE(read_craft_record(in, &c, refs));
  // The reader must use up exactly one record, or whatever follows it in a stream would be read
  // from the wrong position.
  EXPECT_EQ(in.pos(), static_cast<size_t>(kCraftRecordBytes));
  EXPECT_EQ(image_of(c), image);
}

TEST(CraftImage, AShortImageLeavesTheRecordAlone) {
  CraftRecord c;
  // A value that neither construction (25) nor the 0xff bytes of the image would produce, so any
  // write to the field is noticed.
  c.radar_range = 17;
  const std::vector<uint8_t> image(kCraftRecordBytes - 1, 0xff);
  ByteReader in(image);
  WordRefs refs;
  EXPECT_FALSE(read_craft_record(in, &c, refs));
  EXPECT_EQ(c.radar_range, 17);
  // The length has to be checked before the first pointer is resolved: a short image must not
  // cause a single request to the map.
  EXPECT_TRUE(refs.kinds.empty());
}

}  // namespace
