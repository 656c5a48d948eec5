// The blocks of the save game one by one: the encodings, the dynamic block against bytes
// written out by hand, the block read back, the group state lists and a region that was
// never loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "render/renderer.h"
#include "space_fixture.h"
#include "world/alliance.h"
#include "world/groups.h"
#include "world/routes.h"
#include "world/savegame.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct StringCase {
  const char* text;
  Bytes expected;
};

TEST(SaveEncodings, ATextIsItsLengthByteTheTextAndItsNulAndNoneIsOneByte) {
  const StringCase cases[] = {
      {nullptr, {0}},
      {"", {0}},  // empty and null are alike
      {"AB", {2, 'A', 'B', 0}},
  };
  for (const StringCase& c : cases) {
    SaveWriter out;
    out.string(c.text);
    EXPECT_EQ(out.data(), c.expected) << (c.text ? c.text : "(null)");
  }
  // A longer text would wrap its length byte: it is cut at 255 characters.
  const std::string long_text(300, 'x');
  SaveWriter out;
  out.string(long_text.c_str());
  ASSERT_EQ(out.data().size(), 257u);
  EXPECT_EQ(out.data()[0], 255);
  EXPECT_EQ(out.data()[255], 'x');
  EXPECT_EQ(out.data()[256], 0);
}

TEST(SaveEncodings, ReferencesToRegionsAndToObjectsNoRegionHolds) {
  RegionRecord region{};
  region.index = 4;
  SpaceObject loose;  // in no region: nothing numbered it
  SaveWriter out;
  out.region(nullptr);
  out.region(&region);
  out.object(nullptr);
  out.object(&loose);
  out.anomaly(nullptr);
  EXPECT_EQ(out.data(), (Bytes{0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- the dynamic block ----

// A raider of a class with every kind of entry (bays and fighters, tubes and a magazine,
// turrets), with a distinct value in every field the block holds, beside a second object for
// its references.
class DynamicBlock : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    o_ = spawn("ZERATHA", Vec3{100, 200, 300});
    other_ = spawn("STINGRAY", Vec3{5000, 0, 0});
    fill(o_);
  }

  void fill(DynamicObject* o) {
    const ClassRecord& cls = *o->object_class;
    ASSERT_EQ(cls.bay_count, 2);
    ASSERT_EQ(cls.tube_count, 2);
    ASSERT_EQ(cls.turret_count, 4);
    ASSERT_EQ(o->fighter_total, 2);
    ASSERT_EQ(o->magazine_count, 1);
    o->roster_slot = 7;
    o->order = 3;
    o->action = 5;
    o->maneuver = 9;
    o->jink_steps = 2;
    o->jink_timer = 0x01020304;
    o->condition_freeze_ms = 600000;
    o->cargo_count = 2;
    o->cargo = new CargoEntry[2]{{71, 3}, {200, 1}};
    o->target = other_;
    o->goal = other_;
    o->former_leader = o;
    o->proximity_length = 3;
    o->proximity[0] = other_;
    o->proximity[2] = o;
    o->ai_reference = other_;
    o->speed_match = other_;
    o->tow = o;
    o->tow_next = other_;
    o->order_param = 0x29;
    o->ai_counter_260 = 11;
    o->ai_counter_262 = -12;
    o->think_ms = 5000;
    o->steer_distance = 777;
    o->ai_timer_280 = 9;
    o->maneuver_counter = 4;
    o->radar_contact = 17;  // not kept
    o->maneuver_point = Vec3{1, 2, 3};
    o->maneuver_value = 44;
    o->velocity = Vec3{10, -20, 30};
    for (int k = 0; k < 5; ++k) o->maneuver_state[k] = static_cast<int16_t>(k + 1);
    o->spin_axis = Vec3{0, 0, 0x3fffffff};
    o->spin_rate = 55;
    o->speed = 1000;
    o->launch_speed = 2000;
    o->life_ms = 3000;
    o->immunity_ms = 4000;
    o->jump_timer = 5;
    o->gun_timer = 6;
    o->shield = 100;
    o->armour = 200;
    o->bay_occupancy[1] = 0;
    o->fighters[0].state = kFighterDocked;
    o->fighters[0].launched = other_;
    o->fighters[0].ready_minute = 1440;
    o->fighters[0].spare = 7;
    o->tubes[0] = TubeEntry{5, 6, other_};
    o->magazines[0].missiles_left = 8;
    o->missile_total = 4;
    for (int k = 0; k < 4; ++k) {
      o->turrets[k].orientation = Matrix34{};
      o->turrets[k].orientation.m[0][0] = k + 1;
      o->turrets[k].fire_timer = 10 * k;
    }
    o->turrets[0].target = other_;
    object_mark_hostile(o, other_);
    o->damage = 12;
    o->alliance_override = 4;
    set_text(o, 0, "FO.PCX");
    set_text(o, 1, "RAIDER");
    set_text(o, 3, "");
    set_text(o, 4, "ZERATHA.3DC");
    set_text(o, kScriptBuffer, "ABCDE");
    o->script_length = 5;
    o->script_start_order = o->script_text[kScriptBuffer] + 1;
    o->script_field_406 = o->script_text[kScriptBuffer] + 4;
    object_set_ids(o, 101, 102);
    o->owner_mission_id = 103;
    o->hull = 90;
    o->lowest_condition = 80;
    o->hostile_hits = 2;
    o->formation_offset = Vec3{7, 8, 9};
    o->ai_aim_point = Vec3{1, 1, 1};
    o->ai_target_point = Vec3{2, 2, 2};
    o->nav_region = region_find("XC1Z");
    o->scan_progress = kScanComplete;
    o->cloak_level = -5;
    o->radar_display = 1;
    o->shield_glow = 16;
    o->landed = 1;
    o->route_hop = 3;
    o->route_state = 2;
    o->patrol_region_count = 2;
    o->patrol_region_index = 1;
    o->patrol_regions = new int16_t[2]{1, 2};
    o->patrol_route_count = 1;
    o->patrol_route = new SpaceObject*[1];
    o->patrol_route[0] = other_;
    o->patrol_timer = 12345;
    // Bytes 520-536: 0xa0, 0xa1, ... in order.
    o->disabled = 0xa0;
    o->halt_switch = 0xa1;
    o->weapon_hold = 0xa2;
    o->fighter_hold = 0xa3;
    o->distress = 0xa4;
    o->script_events = 0xa5;
    o->invulnerable = 0xa6;
    o->hostility = 0xa7;
    o->accepts_orders = 0xa8;
    o->integrity_drive = static_cast<int8_t>(0xa9);
    o->integrity_530 = static_cast<int8_t>(0xaa);
    o->integrity_531 = static_cast<int8_t>(0xab);
    o->integrity_532 = static_cast<int8_t>(0xac);
    o->cloak_flags = 0xad;
    o->pods_left = 0xae;
    o->saved_535 = static_cast<int8_t>(0xaf);
    o->height_offset_on = 0xb0;
    o->height_offset = -400;
    o->route_destination = 2;
    o->home_base = other_;
    o->dock_stay_ms = -1;
    o->frame_start_position = Vec3{4, 5, 6};
    o->previous_position = Vec3{7, 8, 9};
    o->ground_motion = 66;
    o->waypoint_value = 77;
    o->last_waypoint_id = 88;
    // Player launch, bit 1, the beam shown, EMD on, collidable this frame.
    o->object_flags = kObjectPlayerLaunch | 0x02 | kObjectBeamShown | kObjectEmd | kObjectCollidable;
  }

  static void set_text(DynamicObject* o, int k, const char* text) {
    delete[] o->script_text[k];
    o->script_text[k] = new char[std::strlen(text) + 1];
    std::strcpy(o->script_text[k], text);
  }

  Bytes block_of(const DynamicObject& o) {
    SaveWriter out;
    out.give_serials(&region_);
    write_dynamic_block(out, o);
    return out.data();
  }

  DynamicObject* o_ = nullptr;
  DynamicObject* other_ = nullptr;
};

// The block as Part of the file format lays it out, item by item: the raider is serial 1 of
// region 0, the other object serial 2.
TEST_F(DynamicBlock, EveryItemIsWrittenInItsPlace) {
  ByteWriter w;
  auto ref = [&](int32_t serial) {
    w.i32(serial);
    if (serial) w.i16(0);
  };
  auto vec = [&](int32_t x, int32_t y, int32_t z) {
    w.i32(x);
    w.i32(y);
    w.i32(z);
  };
  w.i16(-1);  // 1 craft slot, roster slot
  w.i16(7);
  for (uint8_t b : {3, 5, 9, 2}) w.u8(b);  // 2
  w.i32(0x01020304);                       // 3
  w.i32(600000);
  w.u8(2);  // 4 cargo entries
  ref(2);   // 5 target, leader, goal, former leader
  ref(0);
  ref(2);
  ref(1);
  w.u8(3);  // 6 proximity
  ref(2);
  ref(0);
  ref(1);
  ref(0);  // 7 owner, 232 ... 252
  ref(2);
  ref(0);
  ref(2);
  ref(1);
  ref(0);
  ref(2);
  w.i32(0x29);  // 8
  w.i16(11);    // 9
  w.i16(-12);
  for (int32_t v : {5000, 0, 777, 2250, 9}) w.i32(v);  // 10
  w.i16(4);                                            // 11
  w.i16(-1);                                           // 12 no radar contact
  vec(1, 2, 3);                                        // 13
  w.i32(44);
  vec(10, -20, 30);                            // 14
  for (int16_t s : {1, 2, 3, 4, 5}) w.i16(s);  // 15
  vec(0, 0, 0x3fffffff);                       // 16
  w.i32(55);
  w.u16(static_cast<uint16_t>(type_of("ZERATHA")));     // 17
  for (int32_t v : {1000, 2000, 3000, 4000}) w.i32(v);  // 18
  w.i32(5);                                             // 19
  w.i32(6);
  for (int16_t v : {100, 6000, 200, 9000}) w.i16(v);  // 20 shield, armour
  w.i16(-1);                                          // 21 bays
  w.i16(0);
  w.i16(2);  // 22 fighters
  w.i16(3);
  ref(2);
  w.u8(7);
  w.i32(1440);
  w.i16(0);
  ref(0);
  w.u8(0);
  w.i32(0);
  w.i32(5);  // 23 tubes
  w.i32(6);
  ref(2);
  w.i32(0);
  w.i32(0);
  ref(0);
  w.i16(1);  // 24 magazines
  w.i16(4);
  w.i16(8);  // 25
  w.i16(static_cast<int16_t>(type_of("TORP1")));
  for (int k = 0; k < 4; ++k) {  // 26 turrets
    for (int i = 0; i < 12; ++i) w.i32(i == 0 ? k + 1 : 0);
    w.i32(10 * k);
    ref(k == 0 ? 2 : 0);
  }
  w.i16(71);  // 27 cargo
  w.i16(3);
  w.i16(200);
  w.i16(1);
  w.u16(1);  // 28 attackers
  ref(2);
  w.i16(12);                                                           // 29
  w.i8(4);                                                             // 30
  for (const char* t : {"FO.PCX", "RAIDER", "", "", "ZERATHA.3DC"}) {  // 31
    w.u8(static_cast<uint8_t>(std::strlen(t)));
    if (*t) w.bytes(t, std::strlen(t) + 1);
  }
  w.i16(5);  // 32 the script and its three offsets
  w.bytes("ABCDE", 5);
  w.i32(1);
  w.i32(-1);
  w.i32(4);
  for (int16_t v : {101, 102, 103, 90, 80, 2}) w.i16(v);  // 33
  vec(7, 8, 9);                                           // 34
  w.i16(0);                                               // 35 no anomaly
  vec(1, 1, 1);                                           // 36
  vec(2, 2, 2);
  w.i16(4);  // 37 region 3, and the home region it was created in (0)
  w.i16(1);
  w.i32(kScanComplete);  // 38
  w.i8(-5);              // 39
  w.u8(1);
  w.u8(16);
  w.u8(1);
  w.i16(3);  // 40
  w.u8(2);
  w.i16(2);  // 41 patrol regions
  w.i16(1);
  w.i16(1);
  w.i16(2);
  w.i16(1);  // 42 patrol route
  w.i16(0);
  ref(2);
  w.i32(12345);                                                       // 43
  for (int k = 0; k < 17; ++k) w.u8(static_cast<uint8_t>(0xa0 + k));  // 44
  w.i32(-400);                                                        // 45
  w.i16(2);                                                           // 46
  ref(2);                                                             // 47
  w.i32(-1);                                                          // 48
  vec(4, 5, 6);                                                       // 49
  vec(7, 8, 9);
  w.i32(66);  // 50
  w.i32(77);  // 51
  w.i32(88);
  w.u8(0x03);  // 52: player launch, bit 1; the beam and the EMD bits are not kept
  EXPECT_EQ(block_of(*o_), w.data());
}

TEST_F(DynamicBlock, ReadBackIntoAFreshObjectTheBlockWritesTheSameBytes) {
  const Bytes bytes = block_of(*o_);
  DynamicObject* back = spawn("ZERATHA", Vec3{-5000, 0, 0});
  back->object_flags = kObjectCollidable;
  SaveReader in(bytes.data(), bytes.size());
  read_dynamic_block(in, back);
  EXPECT_TRUE(in.at_end());
  in.resolve_references();
  EXPECT_EQ(block_of(*back), bytes);
  // What the reader makes of it beyond the bytes.
  EXPECT_EQ(back->target, other_);
  EXPECT_EQ(back->proximity[2], o_);
  EXPECT_EQ(back->radar_contact, -1);
  EXPECT_EQ(back->object_flags, kObjectCollidable | kObjectPlayerLaunch | 0x02) << "bits 4-7 are cleared";
  EXPECT_EQ(back->script_text[2], nullptr);
  EXPECT_EQ(back->script_text[3], nullptr) << "an empty text comes back as none";
  EXPECT_STREQ(back->script_text[1], "RAIDER");
  EXPECT_EQ(back->script_start_order, back->script_text[kScriptBuffer] + 1);
  EXPECT_EQ(back->script_handlers, nullptr);
  EXPECT_EQ(back->script_field_406, back->script_text[kScriptBuffer] + 4);
  EXPECT_EQ(back->magazine_count, 1);
  EXPECT_EQ(back->missile_total, 4);
  EXPECT_EQ(back->cargo[1].item, 200);
  EXPECT_EQ(back->patrol_route[0], other_);
  EXPECT_EQ(back->fighters[0].launched, other_);
  EXPECT_EQ(back->fighters[1].fighter_type, type_of("NIGHTWING")) << "the class gives the fighter types";
  EXPECT_EQ(back->last_trail, nullptr);
}

TEST_F(DynamicBlock, AReferenceToAStaticObjectLeavesAFieldOfADynamicObjectEmpty) {
  SpaceObject* scenery = mesh_add_object(group_);
  space_object_init(scenery, &region_, 0, nullptr, 0, 0);
  o_->leader = nullptr;
  o_->target = scenery;  // serial 1 now
  const Bytes bytes = block_of(*o_);
  // The leader field takes the target's reference in a patched copy: the target's six bytes
  // follow items 1-4, the leader's four bytes of none come next.
  const size_t target = 17, leader = 23;
  Bytes patched = bytes;
  patched.erase(patched.begin() + leader, patched.begin() + leader + 4);
  patched.insert(patched.begin() + leader, bytes.begin() + target, bytes.begin() + leader);
  DynamicObject* back = spawn("ZERATHA", Vec3{-5000, 0, 0});
  SaveReader in(patched.data(), patched.size());
  read_dynamic_block(in, back);
  in.resolve_references();
  EXPECT_EQ(back->target, scenery);
  EXPECT_EQ(back->leader, nullptr);
}

TEST_F(DynamicBlock, AnAttackerListOfThreeComesBackReversed) {
  DynamicObject* a = spawn("STINGRAY", Vec3{1, 0, 0});
  DynamicObject* b = spawn("STINGRAY", Vec3{2, 0, 0});
  DynamicObject* c = spawn("STINGRAY", Vec3{3, 0, 0});
  while (AttackerNode* n = o_->attackers) {
    o_->attackers = n->next;
    delete n;
  }
  o_->attackers = new AttackerNode{new AttackerNode{new AttackerNode{nullptr, c}, b}, a};
  const Bytes bytes = block_of(*o_);
  DynamicObject* back = spawn("ZERATHA", Vec3{-5000, 0, 0});
  SaveReader in(bytes.data(), bytes.size());
  read_dynamic_block(in, back);
  in.resolve_references();
  std::vector<DynamicObject*> order;
  for (AttackerNode* n = back->attackers; n; n = n->next) order.push_back(n->object);
  EXPECT_EQ(order, (std::vector<DynamicObject*>{c, b, a}));
}

// ---- group state lists and regions ----

// A group of three statics and a face, which keeps its children's states: a child model
// with two statics, and a child group that was not found.
class GroupStates : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    build(group_, &statics_, &child_statics_);
  }
  static void build(Mesh* root, std::vector<SpaceObject*>* statics, std::vector<SpaceObject*>* child_statics) {
    for (int k = 0; k < 3; ++k) {
      SpaceObject* o = mesh_add_object(root);
      space_object_init(o, nullptr, 0, nullptr, 0, 0);
      statics->push_back(o);
    }
    mesh_add_face(root, 3, false, 0);
    root->flags |= kGroupSavesState;
    Mesh** children = mesh_alloc_children(root, 2);
    Mesh* child = mesh_new();
    mesh_adopt_child(root, child);
    children[0] = child;
    for (int k = 0; k < 2; ++k) {
      SpaceObject* o = mesh_add_object(child);
      space_object_init(o, nullptr, 0, nullptr, 0, 0);
      child_statics->push_back(o);
    }
  }
  std::vector<SpaceObject*> statics_, child_statics_;
};

TEST_F(GroupStates, OnlyChangedStaticsAreListedAndEveryChildFollows) {
  statics_[1]->state = 40;
  statics_[2]->structure = 100;
  child_statics_[0]->state = 5;
  SaveWriter out;
  write_group_states(out, *group_);
  ByteWriter w;
  w.i16(2);
  w.i8(40);
  w.u8(255);
  w.i16(3);
  w.i8(-128);
  w.u8(100);
  w.i16(0);
  w.i16(1);  // the child model's list
  w.i8(5);
  w.u8(255);
  w.i16(0);
  w.i16(0);  // the missing child's: empty
  EXPECT_EQ(out.data(), w.data());

  // A group all alive and whole writes its terminator alone.
  Mesh* plain = mesh_new();
  SpaceObject* o = mesh_add_object(plain);
  space_object_init(o, nullptr, 0, nullptr, 0, 0);
  SaveWriter alone;
  write_group_states(alone, *plain);
  EXPECT_EQ(alone.data(), (Bytes{0, 0}));
  mesh_free(plain);
}

TEST_F(GroupStates, AFreshGroupTakesTheStatesBackPastSerialsThatMatchNothing) {
  ByteWriter w;
  w.i16(9);  // no static 9: passed over, the list goes on
  w.i8(1);
  w.u8(1);
  w.i16(3);
  w.i8(60);
  w.u8(7);
  w.i16(0);
  w.i16(2);
  w.i8(70);
  w.u8(255);
  w.i16(0);
  w.i16(1);  // the missing child's list is read and dropped
  w.i8(1);
  w.u8(1);
  w.i16(0);
  w.u8(0xee);  // what follows the lists
  SaveReader in(w.data().data(), w.data().size());
  read_group_states(in, group_);
  EXPECT_EQ(in.u8(), 0xee);
  EXPECT_EQ(statics_[0]->state, kObjectAlive);
  EXPECT_EQ(statics_[2]->state, 60);
  EXPECT_EQ(statics_[2]->structure, 7);
  EXPECT_EQ(child_statics_[1]->state, 70);
  EXPECT_EQ(object_serial(statics_[2]), 3) << "numbered as the writer numbers them";
}

TEST_F(StarterSpace, ARegionNeverLoadedIsItsFlagsItsWordAndEmptyContents) {
  RegionRecord* surface = region_find("EARTHP");
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->group, nullptr);
  surface->activity_flags = kRegionAutogen;
  surface->mission_word = 0x12345678;
  SaveWriter out;
  write_region_block(out, *surface);
  write_contents(out, *surface);
  EXPECT_EQ(out.data(), (Bytes{0, 0x08, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, '$'}));
  surface->activity_flags = 0;
  surface->mission_word = 0;
}

// An anomaly's state is one of 0 created .. 5 finished; any other is a damaged file.
TEST_F(StarterSpace, AnAnomalyStateOutsideZeroToFiveIsAFormatError) {
  for (int32_t state : {-1, 6}) {
    SaveWriter out;
    out.i16(1);  // one anomaly: number, counter, duration, state, word, radius
    out.i16(1);
    out.i32(0);
    out.i32(1000);
    out.i32(state);
    out.i16(0);
    out.i32(100);
    SaveReader in(out.data().data(), out.data().size());
    try {
      read_contents(in, &region_);
      ADD_FAILURE() << state << " read";
    } catch (const WorldExit& e) {
      EXPECT_NE(e.message.find("anomaly state"), std::string::npos) << e.message;
    }
    anomalies_free(&region_);
  }
}

TEST_F(StarterSpace, TheRouteBlockIsTwoHundredBytesAndReadsBack) {
  Route route;
  route.references = 2;
  route.from_region = 1;
  route.to_region = 4;
  route.hops[0] = RouteHop{11, 1, 2};
  route.hops[1] = RouteHop{22, 2, 4};
  SaveWriter out;
  write_route_block(out, route);
  ASSERT_EQ(out.data().size(), static_cast<size_t>(kRouteBlockBytes));
  EXPECT_EQ(out.data()[8], 11);
  Route back;
  SaveReader in(out.data().data(), out.data().size());
  read_route_block(in, &back);
  SaveWriter again;
  write_route_block(again, back);
  EXPECT_EQ(again.data(), out.data());
}

}  // namespace
