/*
 * Tests the life of craft records: what construction and the two resets set, how start-up prepares
 * the slots of g_craft, and the queries on the player's craft, drive condition and sound state.
 * The reset tests work on images: a record is read from a constant fill byte, reset and written
 * again, then compared with an image patched from a table. The other tests use the global records,
 * which the fixture returns to a fresh state before and after each test.
 */
#include "world/craft.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cockpit/cockpit.h"
#include "i32/bytes.h"
#include "sound/dhsound.h"
#include "tests/ship/idx_fixture.h"
#include "world/objects.h"
#include "world/transit.h"
#include "world/world.h"

namespace {

// Pointer words pass through as they are: nothing is followed.
class CraftWordRefs : public RecordRefs {
 public:
  uint32_t ref(RefKind, int, const void* p) override { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
  void* resolve(RefKind, int, uint32_t word, void*) override { return reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }
};

// The g_craft entries and the globals these tests touch start and end as at program start.
class Craft : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    // Has to come before the loop: a fresh record has null mounts, so assigning it first would
    // lose the pointers to the mounts that craft_records_prepare allocated.
    craft_records_free();
    for (CraftRecord& c : g_craft) c = CraftRecord();
    g_current_craft = nullptr;
    g_transit_phase = 0;
    g_radar_count = 0;
  }
};

// A value the reset gives a field, written little-endian over `width` bytes, `repeat` times.
struct Reset {
  int offset, width;
  uint32_t value;
  int repeat;
  // One table serves both tests: craft_reset must apply all rows, craft_reset_state only the
  // marked ones.
  bool by_state;  // craft_reset_state sets it too
};

// Every field the reset sets; the others keep what they held.
const Reset kReset[] = {
    {92, 4, 0, 1, false},             // region none
    {555, 1, 0xA5 & 0x7f, 1, false},  // EMD off, the other bits kept
    {761, 2, 0, 1, false},   {763, 4, 0, 1, false},   {767, 4, 25, 1, false},  {771, 4, 0, 1, false},
    {775, 1, 3, 2, false},   {778, 1, 0, 7, false},   {786, 1, 0, 1, false},   {787, 1, 2, 1, false},
    {788, 1, 1, 3, false},   {791, 4, 0x63f9, 1, false},                       {795, 1, 5, 2, false},
    {797, 4, 0, 1, false},   {1081, 4, 0, 4, false},  {1097, 4, 0, 1, false},  {1101, 1, 0, 2, false},
    {1103, 1, 1, 1, false},  {1104, 1, 0, 3, false},  {1108, 1, 0, 2, false},  {1110, 1, 2, 1, false},
    {1111, 1, 0, 5, false},  {1121, 1, 0, 11, false}, {1141, 4, 0, 3, false},  {1153, 4, 0, 3, false},
    {1165, 4, 29999, 1, true},                        {1169, 4, 20000, 3, false},
    {1181, 4, 10000, 1, true},                        {1185, 4, 0, 1, false},  {1189, 2, 100, 2, true},
    {1193, 2, 20, 1, false}, {1195, 2, 100, 2, true}, {1199, 1, 0, 1, false},  {1201, 4, 0, 2, false},
    {1213, 1, 0, 15, true},
    // The energy counters.
    {1228, 4, 0, 3, true},   {1240, 4, 256, 1, true}, {1244, 4, 1000, 1, true},
    {1248, 4, 0, 3, true},   {1260, 4, 256, 1, true}, {1264, 4, 0, 1, true},
    {1268, 4, 0, 2, true},   {1276, 4, 1000, 1, true}, {1280, 4, 256, 1, true}, {1284, 4, 200, 1, true},
    {1288, 4, 0, 3, true},   {1300, 4, 256, 1, true}, {1304, 4, 0, 1, true},
    {1308, 4, 0, 3, true},   {1320, 4, 256, 1, true}, {1324, 4, 0, 1, true},
    // The gun aim matrix: identity.
    {1328, 4, 0x3fffffff, 1, false}, {1332, 4, 0, 4, false},  {1348, 4, 0x3fffffff, 1, false},
    {1352, 4, 0, 4, false},          {1368, 4, 0x3fffffff, 1, false}, {1372, 4, 0, 1, false},
    {1376, 1, 255, 64, false},       {1440, 4, 0, 1, false},
};

// The image of a record read from 0xA5 everywhere, after `reset` ran on it.
std::vector<uint8_t> reset_image(void (*reset)(CraftRecord*)) {
  // No reset value in the table is made of this byte, so a field that was skipped and a field that
  // was wrongly touched both stand out.
  const std::vector<uint8_t> filled(kCraftRecordBytes, 0xA5);
  auto c = std::make_unique<CraftRecord>();
  ByteReader in(filled);
  CraftWordRefs refs;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(read_craft_record(in, c.get(), refs));
  reset(c.get());
  ByteWriter out;
  write_craft_record(out, *c, refs);
  return out.data();
}

void apply(std::vector<uint8_t>* image, const Reset& r) {
  // The low byte goes first: 0x63f9 at 791 with width 4 becomes f9 63 00 00. Repeats follow one
  // another without a gap.
  for (int k = 0; k < r.repeat; ++k)
    for (int b = 0; b < r.width; ++b)
      (*image)[static_cast<size_t>(r.offset + k * r.width + b)] = static_cast<uint8_t>(r.value >> (8 * b));
}

TEST_F(Craft, ResetSetsItsFieldsAndLeavesTheRest) {
  std::vector<uint8_t> want(kCraftRecordBytes, 0xA5);
  for (const Reset& r : kReset) apply(&want, r);
  // The ten probe slots: {none, 0, 0, 0, 0, item 9999, index 0}.
  for (int k = 0; k < kProbeSlots; ++k) {
    // Field f of slot k lies at 801 + 28k + 4f. The item is f = 5, so it is at 821 in slot 0 and
    // at 1073 in slot 9.
    for (int f = 0; f < 7; ++f) apply(&want, {801 + 28 * k + 4 * f, 4, f == 5 ? 9999u : 0u, 1, false});
  }
  const std::vector<uint8_t> got = reset_image(craft_reset);
  // Compared byte by byte so that a failure names the offset, which can be looked up in the
  // layout.
  for (int i = 0; i < kCraftRecordBytes; ++i)
    EXPECT_EQ(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)]) << "byte " << i;
}

TEST_F(Craft, ResetStateSetsOnlyItsOwnFields) {
  std::vector<uint8_t> want(kCraftRecordBytes, 0xA5);
  for (const Reset& r : kReset)
    if (r.by_state) apply(&want, r);
  // The probe slots are not patched into the expected image, so this also proves that the state
  // reset leaves them alone.
  EXPECT_EQ(reset_image(craft_reset_state), want);
}

TEST_F(Craft, ConstructionClearsTheFlightModelAndResets) {
  const CraftRecord c;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.rate_state_1[i], 0);
    EXPECT_EQ(c.cleared_653[i], 0);
    EXPECT_EQ(c.rate_state_2[i], 0);
    EXPECT_EQ(c.rate_targets[i], 0);
  }
  EXPECT_EQ(c.radar_range, 25);
  // The last crew entry, and below it the last probe, show that the fills reach the end of their
  // arrays.
  EXPECT_EQ(c.crew_aboard[63], kNoCrew);
  EXPECT_EQ(c.probes[9].item, 9999);
  EXPECT_EQ(c.mounts, nullptr) << "start-up allocates the mounts";
}

TEST_F(Craft, StartUpPreparesEverySlot) {
  // Values that differ from the prepared ones, so the checks after the call show which slots are
  // really reset: slot 7 loses them, slot 0 keeps its display setting.
  g_craft[7].status = kCraftStatusInFlight;
  g_craft[7].nav_display_on = 0;
  g_craft[0].nav_display_on = 0;
  craft_records_prepare();
  for (int i = 0; i < kCraftSlots; ++i) {
    const CraftRecord& c = g_craft[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.craft_slot, i);
    EXPECT_EQ(c.status, kCraftStatusAboard);
    EXPECT_EQ(c.region, nullptr);
    // Exactly one kind flag is set in each slot. The slots from 13 on match none of the four
    // ranges below, so they must be of the other kind.
    EXPECT_EQ(c.kind_capital_ship + c.kind_interceptor + c.kind_shuttle + c.kind_atv + c.kind_other, 1);
    EXPECT_EQ(c.kind_capital_ship, i == 0);
    EXPECT_EQ(c.kind_interceptor, i >= 1 && i <= 4);
    EXPECT_EQ(c.kind_shuttle, i >= 5 && i <= 8);
    EXPECT_EQ(c.kind_atv, i >= 9 && i <= 12);
    ASSERT_NE(c.mounts, nullptr);
    // The capital ship has nine mounts and each other craft one, so reading beyond m = 0 is valid
    // for slot 0 only.
    const int mounts = i == 0 ? 9 : 1;
    for (int m = 0; m < mounts; ++m) {
      EXPECT_EQ(c.mounts[m].slot, kMountEmpty);
      EXPECT_EQ(c.mounts[m].locked_target, nullptr);
    }
  }
  EXPECT_EQ(g_craft[7].nav_display_on, 1);
  EXPECT_EQ(g_craft[0].nav_display_on, 0) << "the capital ship's displays are left as they are";
  // The fixture set the count to 0, so -1 can only have come from the preparation.
  EXPECT_EQ(g_radar_count, -1) << "a mount reset rebuilds the radar list";
  craft_records_prepare();  // again: the mounts are replaced, not leaked
}

TEST_F(Craft, ThePlayersCraft) {
  // The fixture leaves no current craft, so this covers the null case.
  EXPECT_EQ(player_craft_is_atv(), 0);
  craft_records_prepare();
  g_current_craft = &g_craft[kAtvFirst];
  EXPECT_EQ(player_craft_is_atv(), 1);
  g_current_craft = &g_craft[kShuttleLast];
  EXPECT_EQ(player_craft_is_atv(), 0);
  RegionRecord region{};
  g_craft[kShuttleLast].region = &region;
  EXPECT_EQ(craft_region(g_current_craft), &region);
  EXPECT_EQ(craft_index_of(&g_craft[28]), 28);
  DynamicObject other;
  // An object outside the g_craft array has no index, and the answer is -1 rather than an error.
  EXPECT_EQ(craft_index_of(&other), -1);
}

TEST_F(Craft, DriveConditionByKindOfObject) {
  use_starter_databases();
  auto ship = std::make_unique<PlayerShip>();
  // The fixture does not reset this global, so the test saves it and puts it back at the end,
  // before the local ship is destroyed.
  PlayerShip* const saved = g_player_ship;
  g_player_ship = ship.get();
  // Four different values, so a lookup in the wrong list of systems cannot pass by chance. Small
  // craft count from 0 within their kind: slot 6 is the second shuttle, 6 - 5 = 1, and slot 10 the
  // second ATV, 10 - 9 = 1.
  ship->systems[40].condition = 77;
  ship->interceptors[1].systems[7].condition = 66;
  ship->shuttles[1].systems[4].condition = 55;
  ship->atvs[1].systems[6].condition = 44;
  craft_records_prepare();
  // Without this the craft would all report 0, since a drive that is not engaged counts as having
  // no condition.
  for (CraftRecord& c : g_craft) c.drive_engaged = 1;
  DynamicObject other;
  other.integrity_drive = 90;

  EXPECT_EQ(object_drive_condition(&g_craft[0]), 77);
  EXPECT_EQ(object_drive_condition(&g_craft[2]), 66) << "interceptor 2: record 1";
  EXPECT_EQ(object_drive_condition(&g_craft[6]), 55);
  EXPECT_EQ(object_drive_condition(&g_craft[10]), 44);
  EXPECT_EQ(object_drive_condition(&other), 90);
  other.derelict = 1;
  EXPECT_EQ(object_drive_condition(&other), 0) << "a derelict's drive counts as 0";
  g_craft[0].drive_engaged = 0;
  EXPECT_EQ(object_drive_condition(&g_craft[0]), 0) << "not engaged";
  g_current_craft = &g_craft[0];
  // The drive is still disengaged here, so 100 shows that the transit rule comes before both the
  // engaged flag and the stored 77.
  g_transit_phase = 2;
  EXPECT_EQ(object_drive_condition(&g_craft[0]), 100) << "the player's craft in a transit";
  g_player_ship = saved;
}

TEST_F(Craft, WeaponMountAndProbeSlotResets) {
  WeaponMount m;
  m.slot = 3;
  m.lock_state = 2;
  SpaceObject target;
  m.locked_target = &target;
  m.lock_x = 9;
  weapon_mount_reset(&m);
  EXPECT_EQ(m.slot, kMountEmpty);
  EXPECT_EQ(m.lock_state, 0);
  EXPECT_EQ(m.locked_target, nullptr);
  EXPECT_EQ(m.lock_x, 9) << "the lock point stays";
  EXPECT_EQ(g_radar_count, -1);

  // Starts with non-zero values after the null object, so the zeros and the 9999 checked below
  // must come from the call.
  ProbeSlot p{nullptr, 5, 2, 1, 3, 196, 7};
  probe_slot_init(&p);
  EXPECT_EQ(p.launch_minute, 0);
  EXPECT_EQ(p.state, 0);
  EXPECT_EQ(p.jumps, 0);
  EXPECT_EQ(p.item, 9999);
  EXPECT_EQ(p.index, 0);
}

TEST_F(Craft, SoundReadsTheRealRecords) {
  craft_records_prepare();
  CraftRecord& c = g_craft[kAtvFirst + 1];
  RegionRecord surface{};
  surface.surface_kind = 5;
  c.region = &surface;
  c.position = Vec3{1, 2, 3};
  c.velocity = Vec3{4, 5, 6};
  c.retro_thrust = 1;
  c.drive_engaged = 1;
  c.object_flags = kObjectBeamShown;
  // Differs from the y of the position, 2, on purpose: craft_state reports the position member,
  // while object_position below must take the translation from the matrix.
  c.placement.m[1][3] = 42;
  SoundCraftState s;
  ASSERT_EQ(g_sound_world_default.craft_state(&c, &s), 1);
  EXPECT_EQ(s.object, &c);
  EXPECT_EQ(s.slot, kAtvFirst + 1);
  EXPECT_EQ(s.is_atv, 1);
  EXPECT_EQ(s.thrust_key, 1);
  EXPECT_EQ(s.beam_shown, 1);
  EXPECT_EQ(s.drive_engaged, 1);
  EXPECT_EQ(s.surface_kind, 5);
  EXPECT_EQ(s.on_surface, 1);
  EXPECT_EQ(s.held, 0);
  EXPECT_EQ(s.position[2], 3);
  EXPECT_EQ(s.velocity[0], 4);
  EXPECT_EQ(g_sound_world_default.craft_slot_object(kAtvFirst + 1), &c);
  // One past the last slot gives null instead of an address beyond the array.
  EXPECT_EQ(g_sound_world_default.craft_slot_object(kCraftSlots), nullptr);
  int32_t at[3];
  g_sound_world_default.object_position(&c, at);
  EXPECT_EQ(at[1], 42) << "the matrix translation";
  EXPECT_EQ(g_sound_world_default.current_craft(), nullptr);
  g_current_craft = &c;
  EXPECT_EQ(g_sound_world_default.current_craft(), &c);
}

}  // namespace
