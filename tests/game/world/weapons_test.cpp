// Weapon use: missile suitability, the turret check, missile locks and launches, tubes that
// keep firing at their locks, turret retargeting, cloaked shooters, the beam, and a station's
// turrets wearing down the capital ship's shields.
#include <cmath>

#include "combat_fixture.h"
#include "render/animate.h"
#include "world/alliance.h"
#include "world/weapons.h"

namespace {

class Weapons : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    torp_ = type_of("TORP1");
    // The fixture's torpedo: a space missile with a lock time and a range bracket of its own.
    g_class_names[torp_].type_flags = kSideSpace;
    torp_class().tube_aim_ms = 600;
    torp_class().missile_min_range = 4000;
    torp_class().missile_max_range = 250000;
    g_beam_cooldown = 0;
    g_beam_damage_rest = 0;
  }
  void TearDown() override {
    g_ai_steer_point = Vec3{};
    g_ai_nav_point = Vec3{};
    g_beam_cooldown = 0;
    g_beam_damage_rest = 0;
    Combat::TearDown();
  }
  ClassRecord& torp_class() { return g_class_records[torp_]; }

  // Our side is race 1; hostile objects are of a race at war with it.
  DynamicObject* spawn(const char* cls, const Vec3& at, const Vec3& facing = Vec3{1000, 0, 0}) {
    DynamicObject* o = Combat::spawn(cls, at, facing);
    o->race = kOurRace;
    return o;
  }
  CraftRecord* own_craft(int slot, const char* cls, const Vec3& at = Vec3{}) {
    CraftRecord* c = Combat::own_craft(slot, cls, at);
    c->race = kOurRace;
    return c;
  }
  DynamicObject* hostile(const char* cls, const Vec3& at, const Vec3& facing = Vec3{1000, 0, 0}) {
    DynamicObject* o = Combat::spawn(cls, at, facing);
    o->race = kHostileRace;
    return o;
  }
  // The missiles in the region that the owner launched, by target.
  int missiles_of(const DynamicObject* owner, const SpaceObject* target) const {
    int n = 0;
    for (const DynamicObject* o : objects())
      if (o->owner == owner && o->target == target && o->object_type == torp_) ++n;
    return n;
  }
  int shots_of(const DynamicObject* owner) const {
    int n = 0;
    for (const Projectile* p : projectiles()) n += p->owner == owner;
    return n;
  }
  // The point at the distance from turret n's mount, the angle off its aim, turned about an
  // axis square to the aim and to world z.
  static Vec3 off_turret_aim(const DynamicObject* o, int n, double degrees, double distance) {
    const MountEntry& mount = o->object_class->turrets[n];
    const Vec3 start = object_mount_point(o, mount.position);
    const Vec3 aim = vec_normalize(vec_rotate(vec_sub(mount.aim, mount.position), o->placement));
    const Vec3 across = vec_normalize(vec_cross(aim, Vec3{0, 0, kFixedOne30}));
    const double t = degrees * M_PI / 180, k = distance / kFixedOne30;
    auto at = [&](int32_t s, int32_t a, int32_t b) {
      return s + int32_t(std::lround(k * (std::cos(t) * a + std::sin(t) * b)));
    };
    return Vec3{at(start.x, aim.x, across.x), at(start.y, aim.y, across.y), at(start.z, aim.z, across.z)};
  }
  static void aim_at(const SpaceObject* target) {
    g_ai_steer_point = target->position;
    g_ai_nav_point = target->position;
  }

  int torp_ = 0;
};

TEST_F(Weapons, MissileSuitabilityByRegionKindAndSideFlags) {
  struct Row {
    uint8_t surface_kind;
    uint16_t missile_flags;
    uint16_t target_flags;
    int suits;
  };
  const Row rows[] = {
      {0, 0x1000, 0x0000, 1},  // in space the target's flags do not matter
      {0, 0x1800, 0x0400, 1},
      {0, 0x1400, 0x1000, 0},  // a ground missile never suits in space
      {0, 0x0400, 0x0400, 0},
      {0, 0x0800, 0x0800, 0},  // nor does an air missile without the space flag
      {7, 0x0400, 0x0400, 1},
      {7, 0x0400, 0x0800, 0},
      {7, 0x0c00, 0x0800, 0},  // the ground flag decides first
      {7, 0x0800, 0x0800, 1},
      {7, 0x1800, 0x0800, 1},
      {7, 0x0800, 0x0400, 0},
      {5, 0x1000, 0x1000, 0},  // a space missile suits nothing on a surface
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.surface_kind) << " " << r.missile_flags << " " << r.target_flags);
    region_.surface_kind = r.surface_kind;
    g_class_names[torp_].type_flags = r.missile_flags;
    EXPECT_EQ(missile_suits_flags(&region_, torp_, r.target_flags), r.suits);
  }
  region_.surface_kind = 0;
  EXPECT_EQ(missile_suits_flags(&region_, g_class_record_count, 0), 0);
  EXPECT_EQ(missile_suits_flags(&region_, -1, 0), 0);
}

TEST_F(Weapons, ObjectDistanceIsBetweenTheSurfaces) {
  DynamicObject* a = spawn("STINGRAY", Vec3{0, 0, 0});
  DynamicObject* b = spawn("STINGRAY", Vec3{30000, 40000, 0});
  EXPECT_EQ(object_distance(a, b), 50000 - a->radius - b->radius);
  EXPECT_EQ(object_distance(a, nullptr), kFarDistance);
  EXPECT_EQ(object_distance(nullptr, b), kFarDistance);
}

// A candidate at an angle from turret 0's aim, seen from its mount: only targets nearly abeam
// (a cosine between 0 and a quarter, 75.5 to 90 degrees) within twice the gun range pass.
TEST_F(Weapons, TurretCheckOverAngles) {
  DynamicObject* station = spawn("STATION", Vec3{0, 0, 0});
  const ClassRecord& cls = *station->object_class;
  DynamicObject* c = hostile("STINGRAY", Vec3{});
  struct Row {
    double degrees;
    double distance;  // from the mount
    int passes;
  };
  const double range = cls.weapon_range;
  const Row rows[] = {
      {0, 50000, 0},  // straight ahead
      {30, 50000, 0},
      {75, 50000, 0},  // a cosine of 0.259
      {76, 50000, 1},  // 0.242
      {80, 50000, 1},
      {89, 50000, 1},
      {100, 50000, 0},
      {180, 50000, 0},  // behind
      {80, 1.5 * range, 1},
      {80, 2 * range + 20000, 0},  // beyond twice the gun range
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.degrees);
    const Vec3 at = off_turret_aim(station, 0, r.degrees, r.distance);
    object_set_position(c, at.x, at.y, at.z);
    EXPECT_EQ(turret_target_check(station, c, 0), r.passes);
  }
  // Abeam, but a friend, cloaked or dead.
  const Vec3 abeam = off_turret_aim(station, 0, 80, 50000);
  object_set_position(c, abeam.x, abeam.y, abeam.z);
  ASSERT_EQ(turret_target_check(station, c, 0), 1);
  c->race = station->race;
  EXPECT_EQ(turret_target_check(station, c, 0), 0);
  c->race = kHostileRace;
  c->cloak_level = 126;
  EXPECT_EQ(turret_target_check(station, c, 0), 0);
  c->cloak_level = 125;
  EXPECT_EQ(turret_target_check(station, c, 0), 1);
  c->state = 3;
  EXPECT_EQ(turret_target_check(station, c, 0), 0);
  EXPECT_EQ(turret_target_check(station, nullptr, 0), 0);
  EXPECT_EQ(turret_target_check(station, c, cls.turret_count), 0);
}

// Both launch routines launch only once the lock counter is above the missile's lock time.
TEST_F(Weapons, LaunchOnlyAboveTheLockTime) {
  const int32_t lock = torp_class().tube_aim_ms;
  struct Row {
    int32_t counter;
    int launched;
  };
  const Row rows[] = {{0, 0}, {1, 0}, {lock - 1, 0}, {lock, 0}, {lock + 1, 1}};
  for (int routine = 0; routine < 2; ++routine) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "routine " << routine << " counter " << r.counter);
      DynamicObject* shooter = spawn("NIGHTWING", Vec3{});
      DynamicObject* target = hostile("STINGRAY", Vec3{60000, 0, 0});
      shooter->tubes[0].lock_counter = r.counter;
      if (routine == 0)
        object_missile_attack(shooter, target, object_distance(shooter, target));
      else
        tube_engage(shooter, 0, target, kTubeFire);
      EXPECT_EQ(missiles_of(shooter, target), r.launched);
      EXPECT_EQ(shooter->tubes[0].lock_counter, r.launched ? 0 : std::max(r.counter, 1));
      if (r.launched) {
        EXPECT_EQ(shooter->gun_timer, kMissileGunPauseMs);
        EXPECT_EQ(shooter->tubes[0].reload_ms, shooter->object_class->tube_reload_ms);
      }
      shooter->state = kObjectVanished;
      target->state = kObjectVanished;
    }
  }
}

// A tube locks a hostile neighbour, fires whenever it has reloaded while the target stays in
// reach, and drops the lock once no missile suits.
TEST_F(Weapons, TubeKeepsFiringAtItsLockedTarget) {
  DynamicObject* shooter = spawn("NIGHTWING", Vec3{});
  DynamicObject* friendly = spawn("STINGRAY", Vec3{0, 50000, 0});
  DynamicObject* target = hostile("STINGRAY", Vec3{80000, 0, 0});
  shooter->proximity[0] = friendly;
  shooter->proximity[1] = target;

  object_tubes_engage(shooter);
  ASSERT_EQ(shooter->tubes[0].locked_target, target);
  EXPECT_EQ(shooter->tubes[0].lock_counter, 0);

  int frames = 0;
  while (missiles_of(shooter, target) < 3 && frames++ < 400) {
    object_tubes_engage(shooter);
    dynamic_update(shooter, 100);
  }
  EXPECT_EQ(missiles_of(shooter, target), 3);
  EXPECT_EQ(shooter->tubes[0].locked_target, target);

  // Out of the range bracket of every missile: the lock goes.
  object_set_position(target, 400000, 0, 0);
  shooter->tubes[0].reload_ms = 0;
  object_tubes_engage(shooter);
  EXPECT_EQ(shooter->tubes[0].locked_target, nullptr);
  EXPECT_EQ(shooter->tubes[0].lock_counter, 0);

  // In reach again, but the magazine is empty.
  object_set_position(target, 80000, 0, 0);
  object_tubes_engage(shooter);
  ASSERT_EQ(shooter->tubes[0].locked_target, target);
  for (int i = 0; i < shooter->magazine_count; ++i) shooter->magazines[i].missiles_left = 0;
  shooter->tubes[0].lock_counter = 5000;
  object_tubes_engage(shooter);
  EXPECT_EQ(shooter->tubes[0].locked_target, nullptr);
  EXPECT_EQ(missiles_of(shooter, target), 3);
}

TEST_F(Weapons, TubesLeaveStationsCloakedAndFriendlyObjectsAlone) {
  DynamicObject* shooter = spawn("NIGHTWING", Vec3{});
  DynamicObject* station = hostile("STATION", Vec3{0, 0, 90000});
  DynamicObject* cloaked = hostile("STINGRAY", Vec3{0, 60000, 0});
  cloaked->cloak_level = 1;
  DynamicObject* device = hostile("STINGRAY", Vec3{0, -60000, 0});
  device->cloak_flags = kCloakDevice;
  DynamicObject* friendly = spawn("STINGRAY", Vec3{60000, 0, 0});
  DynamicObject* list[] = {station, cloaked, device, friendly};
  for (int k = 0; k < 4; ++k) shooter->proximity[k] = list[k];
  object_tubes_engage(shooter);
  EXPECT_EQ(shooter->tubes[0].locked_target, nullptr);
}

// The AI launch never sends a second missile of the same owner at one target.
TEST_F(Weapons, OwnerNeverHasTwoMissilesAtOneTarget) {
  DynamicObject* shooter = spawn("ZERATHA", Vec3{});
  DynamicObject* target = hostile("STINGRAY", Vec3{100000, 0, 0});
  DynamicObject* other = hostile("STINGRAY", Vec3{0, 100000, 0});
  ASSERT_EQ(shooter->object_class->tube_count, 2);
  const int32_t d = object_distance(shooter, target);
  for (int k = 0; k < 2; ++k) shooter->tubes[k].lock_counter = 5000;
  object_missile_attack(shooter, target, d);
  EXPECT_EQ(missiles_of(shooter, target), 1);
  EXPECT_EQ(shooter->tubes[1].lock_counter, 2500);  // halved by the other tube's launch

  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 2; ++k) shooter->tubes[k] = TubeEntry{0, 5000, nullptr};
    object_missile_attack(shooter, target, d);
  }
  EXPECT_EQ(missiles_of(shooter, target), 1);
  object_missile_attack(shooter, other, object_distance(shooter, other));
  EXPECT_EQ(missiles_of(shooter, other), 1);
}

TEST_F(Weapons, NoMissilesWhileTheEmdIsOnOrTheCloakForbids) {
  DynamicObject* shooter = spawn("NIGHTWING", Vec3{});
  DynamicObject* target = hostile("STINGRAY", Vec3{60000, 0, 0});
  const int32_t d = object_distance(shooter, target);
  shooter->tubes[0].lock_counter = 5000;
  shooter->object_flags |= kObjectEmd;
  object_missile_attack(shooter, target, d);
  shooter->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  shooter->cloak_flags = kCloakOn;  // hidden without a device
  object_missile_attack(shooter, target, d);
  EXPECT_EQ(missiles_of(shooter, target), 0);
  shooter->cloak_flags = 0;
  object_missile_attack(shooter, target, 3000);  // inside the minimum range
  EXPECT_EQ(missiles_of(shooter, target), 0);
  object_missile_attack(shooter, target, d);
  EXPECT_EQ(missiles_of(shooter, target), 1);
}

// A turret whose target fails searches at once; only a search that finds nobody waits 300 ms.
TEST_F(Weapons, TurretRetargetsAtOnceAndWaitsOnlyWhenNobodyQualifies) {
  DynamicObject* station = spawn("STATION", Vec3{0, 0, 0});
  const Vec3 abeam = off_turret_aim(station, 0, 80, 60000);
  const Vec3 ahead = off_turret_aim(station, 0, 0, 60000);  // straight ahead fails
  DynamicObject* first = hostile("STINGRAY", abeam);
  DynamicObject* second = hostile("STINGRAY", off_turret_aim(station, 0, 85, 60000));
  station->proximity[0] = first;
  station->proximity[1] = second;
  for (int n = 1; n < station->object_class->turret_count; ++n) station->turrets[n].retarget_ms = 1000;  // idle

  object_turrets_fire(station);
  TurretEntry& turret = station->turrets[0];
  ASSERT_EQ(turret.target, first);
  EXPECT_EQ(turret.retarget_ms, 0);
  EXPECT_EQ(shots_of(station), 0);  // found this frame, fires the next
  object_turrets_fire(station);
  EXPECT_EQ(shots_of(station), 1);
  EXPECT_GT(turret.fire_timer, 0);

  // The target moves in front of the turret: the next one is found in the same frame.
  turret.fire_timer = 0;
  turret.retarget_ms = 0;  // the aimed shot's random pause
  object_set_position(first, ahead.x, ahead.y, ahead.z);
  object_turrets_fire(station);
  EXPECT_EQ(turret.target, second);
  EXPECT_EQ(turret.retarget_ms, 0);

  // Nobody qualifies: no target, and a 300 ms wait.
  object_set_position(second, ahead.x, ahead.y, ahead.z + 5000);
  object_turrets_fire(station);
  EXPECT_EQ(turret.target, nullptr);
  EXPECT_EQ(turret.retarget_ms, kTurretRetargetMs);
  const int shots = shots_of(station);
  object_turrets_fire(station);  // still waiting
  EXPECT_EQ(turret.retarget_ms, kTurretRetargetMs);
  EXPECT_EQ(shots_of(station), shots);
}

// Guns at the target of the fire decision: a cloaked shooter only inside half its gun range,
// and firing starts its decloaking.
TEST_F(Weapons, CloakedShooterFiresWithinHalfRangeAndDecloaks) {
  DynamicObject* shooter = spawn("STINGRAY", Vec3{});
  const int32_t range = shooter->object_class->weapon_range;
  DynamicObject* target = hostile("HELLRAISER", Vec3{range * 6 / 10, 0, 0});
  object_set_target(shooter, target);
  shooter->gun_timer = 0;
  shooter->cloak_flags = kCloakDevice | kCloakOn;
  shooter->cloak_level = 100;
  aim_at(target);
  object_fire_weapons(shooter);
  EXPECT_EQ(shots_of(shooter), 0);
  EXPECT_EQ(shooter->cloak_flags, kCloakDevice | kCloakOn);

  object_set_position(target, range * 4 / 10, 0, 0);
  aim_at(target);
  object_fire_weapons(shooter);
  EXPECT_EQ(shots_of(shooter), shooter->object_class->gun_count);
  EXPECT_EQ(shooter->cloak_flags, kCloakDevice);
  EXPECT_LT(shooter->cloak_level, 0);  // decloaking
}

TEST_F(Weapons, GunsFireWithinRangeAndWarnThePlayersCraft) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{100000, 0, 0});
  g_current_craft = ship;
  DynamicObject* shooter = hostile("STINGRAY", Vec3{});
  object_set_target(shooter, ship);
  shooter->gun_timer = 0;
  aim_at(ship);
  object_fire_weapons(shooter);
  const int guns = shooter->object_class->gun_count;
  EXPECT_EQ(shots_of(shooter), guns);
  EXPECT_EQ(ship->warn_aimed, 1);
  EXPECT_EQ(ship->warn_shots, guns);
  EXPECT_GT(shooter->gun_timer, 0);

  // Out of range: the decision ends without a shot.
  shooter->gun_timer = 0;
  object_set_position(ship, shooter->object_class->weapon_range + 100000, 0, 0);
  aim_at(ship);
  object_fire_weapons(shooter);
  EXPECT_EQ(shots_of(shooter), guns);
  g_current_craft = nullptr;
}

// Only own craft see a cloaked object as an enemy at all, so only they reach this decision. The
// target is dropped, but the frame's decision still fires at it; the next frame has none.
TEST_F(Weapons, AFullyCloakedTargetIsDroppedAfterThisFramesShots) {
  CraftRecord* shooter = own_craft(1, "INTERCEPTOR");
  shooter->armed = 1;
  DynamicObject* target = hostile("HELLRAISER", Vec3{50000, 0, 0});
  object_set_target(shooter, target);
  shooter->goal = target;
  shooter->gun_timer = 0;
  target->cloak_level = 126;
  aim_at(target);
  object_fire_weapons(shooter);
  EXPECT_EQ(shooter->target, nullptr);
  EXPECT_EQ(shooter->goal, nullptr);
  const int guns = shooter->object_class->gun_count;
  ASSERT_GT(guns, 0);
  EXPECT_EQ(shots_of(shooter), guns);
  shooter->gun_timer = 0;
  object_fire_weapons(shooter);
  EXPECT_EQ(shots_of(shooter), guns);
}

// The guns' aim cone of the second rule (a class whose guns skip the direct rule): the angle
// measure must be below the whole quotient 1024 x target radius / distance.
TEST_F(Weapons, GunsFireOnlyInsideTheAimCone) {
  ClassRecord cls = class_named("STINGRAY");
  cls.flags |= 0x0008;
  DynamicObject* shooter = spawn("STINGRAY", Vec3{});
  shooter->object_class = &cls;
  DynamicObject* target = hostile("HELLRAISER", Vec3{0, 0, 900000});  // away from the line of fire
  object_set_target(shooter, target);
  // The steering point 10 degrees off the nose gives the angle measure a.
  g_ai_steer_point = Vec3{984808, 173648, 0};
  const Vec3 to = vec_normalize(g_ai_steer_point);
  const Vec3 nose = matrix_column(shooter->placement, 0), side = matrix_column(shooter->placement, 1);
  int32_t sign = 0;
  const int32_t a = vec_angle_measure(&sign, nose.x, nose.y, nose.z, to.x, to.y, to.z, side.x, side.y, side.z);
  ASSERT_GT(a, 100);
  const int64_t k = int64_t{1024} * target->radius;  // the cone is k / distance
  struct Row {
    const char* what;
    int64_t distance;  // between the surfaces
    bool fires;
  };
  const Row rows[] = {
      {"quotient a + 1", k / (a + 1), true},
      {"quotient a, just above it", k / (a + 1) + 1, false},
      {"quotient a exactly", k / a, false},
      {"quotient a - 1", k / a + 1, false},
  };
  ASSERT_GT(k / (a + 1), int64_t{shooter->radius} + target->radius);
  ASSERT_LT(k / a + 1, cls.weapon_range);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const int shots = shots_of(shooter);
    shooter->gun_timer = 0;
    g_ai_nav_point = Vec3{static_cast<int32_t>(r.distance + shooter->radius + target->radius), 0, 0};
    object_fire_weapons(shooter);
    EXPECT_EQ(shots_of(shooter) - shots, r.fires ? cls.gun_count : 0);
  }
  shooter->object_class = shooter->class_record;
}

TEST_F(Weapons, HeldDerelictOrJumpingObjectsFireNothing) {
  for (int c = 0; c < 3; ++c) {
    DynamicObject* shooter = spawn("STINGRAY", Vec3{0, c * 100000, 0});
    DynamicObject* target = hostile("HELLRAISER", Vec3{50000, c * 100000, 0});
    object_set_target(shooter, target);
    shooter->gun_timer = 0;
    if (c == 0) shooter->weapon_hold = 1;
    if (c == 1) shooter->derelict = 1;
    if (c == 2) shooter->anomaly = reinterpret_cast<HyperspaceAnomaly*>(shooter);  // any non-null link
    aim_at(target);
    object_fire_weapons(shooter);
    EXPECT_EQ(shots_of(shooter), 0) << c;
    shooter->anomaly = nullptr;
  }
}

// The beam hurts its target by frame time / 2 + 1 every frame and marks the model at most
// every 250 ms.
TEST_F(Weapons, BeamDamagesEveryFrameAndMarksEvery250Ms) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{});
  ship->object_class->eye = Vec3{0, 0, 0};
  DynamicObject* target = hostile("ZERATHA", Vec3{60000, 0, 0});
  DynamicObject* beside = hostile("STINGRAY", Vec3{30000, 40000, 0});  // off the beam
  target->shield = target->shield_max = 6000;
  target->frame_start_position = target->position;
  beside->frame_start_position = beside->position;
  Matrix34 aim;
  matrix_identity(&aim);
  g_frame_ms = 100;
  const int frames = 10;
  for (int f = 0; f < frames; ++f) random_weapon_fire(ship, aim);
  EXPECT_EQ(target->shield, 6000 - frames * (100 / 2 + 1));
  EXPECT_EQ(beside->shield, beside->shield_max);
  int marks = 0;
  for (const RenderItem* face = target->hit_faces; face; face = face->next) ++marks;
  EXPECT_EQ(marks, 4);  // frames 0, 3, 6 and 9
  EXPECT_EQ(ship->object_flags & (kObjectBeamShown | kObjectBeamHits), kObjectBeamShown | kObjectBeamHits);
  const Vec3 off = vec_sub(ship->beam_end, target->position);
  EXPECT_LE(vec_length(off.x, off.y, off.z), uint32_t(target->radius) + 64);
}

// An unshielded target gets the beam's mark on its model at once, and its glow.
TEST_F(Weapons, BeamMarksAnUnshieldedTargetAtOnce) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{});
  DynamicObject* target = hostile("ZERATHA", Vec3{60000, 0, 0});
  target->shield = target->shield_max = 0;
  target->frame_start_position = target->position;
  Matrix34 aim;
  matrix_identity(&aim);
  g_frame_ms = 40;
  random_weapon_fire(ship, aim);
  ASSERT_NE(target->hit_faces, nullptr);
  EXPECT_EQ(target->hit_faces->next, nullptr);
  EXPECT_EQ(target->hit_faces->colour, kAnimHit);
  EXPECT_EQ(target->shield_glow, 15);
  EXPECT_EQ(g_pending_hit_mark, nullptr);
  EXPECT_EQ(g_beam_cooldown, kBeamMarkMs);
  EXPECT_LT(target->armour, target->armour_max);
}

TEST_F(Weapons, BeamIntoEmptySpaceHitsNothing) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{});
  DynamicObject* behind = hostile("STINGRAY", Vec3{-60000, 0, 0});
  behind->frame_start_position = behind->position;
  Matrix34 aim;
  matrix_identity(&aim);
  random_weapon_fire(ship, aim);
  EXPECT_EQ(behind->shield, behind->shield_max);
  EXPECT_EQ(behind->hit_faces, nullptr);
  EXPECT_EQ(ship->object_flags & (kObjectBeamShown | kObjectBeamHits), kObjectBeamShown);
  EXPECT_GT(ship->beam_end.x, 0x1f000000);  // 0x1fffffff along the beam
}

// The capital ship beside a hostile station: the station's turrets, run once per frame as the
// AI will, fire at the ship, whose shields fall.
TEST_F(Weapons, StationTurretsWearDownTheCapitalShipsShields) {
  DynamicObject* station = hostile("STATION", Vec3{-40000, 0, 0});
  const Vec3 abeam = off_turret_aim(station, 0, 82, 40000);
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", abeam);
  object_place_facing(ship, abeam, vec_add(abeam, vec_sub(abeam, station->position)));  // its length to the shots
  g_current_craft = ship;
  station->proximity[0] = ship;
  const int shield = ship->shield;
  ASSERT_GT(shield, 0);
  g_frame_ms = 100;
  int aimed = 0;
  // The station's own update fires its turrets.
  for (int f = 0; f < 50; ++f) {
    ship->warn_aimed = 0;
    region_update_objects(g_frame_ms, &region_);
    aimed += ship->warn_aimed;
  }
  EXPECT_GT(aimed, 0);
  EXPECT_LT(ship->shield, shield);
  EXPECT_EQ(ship->state, kObjectAlive);
  g_current_craft = nullptr;
}

}  // namespace
