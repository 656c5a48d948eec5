/*
 * Tests object_launch, which makes shots, missiles, fighters, pods and named objects from a
 * launcher. Three launchers share one position, facing and velocity, so one hand-written change of
 * axes gives the expected place and direction for each of them. Tables of rows drive the broad
 * tests: a row names a launch kind and mount, the launch runs, and the object's class, list,
 * position, nose and velocity are compared with values worked out here. Later tests add a
 * player-owned capital ship to check what changes when the launcher is the current craft. Several
 * tests edit shared class records, the random seed or globals, so the order of those steps
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "host/crt.h"
#include "shell/startup.h"
#include "sound/dhsound.h"
#include "space_fixture.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

// The launchers sit here, turned a quarter about z: their axis 0 (forward) points along world
// y, axis 1 along -x, axis 2 along z.
constexpr Vec3 kAt{1000000, 2000000, 0};
// A long facing vector normalises to a full-length axis.
constexpr Vec3 kFacing{0, 0x1000000, 0};
// Sideways to the facing on purpose: forward is world y and this is world x. A velocity copied
// from the launcher therefore cannot be mistaken for a speed added along the aim.
constexpr Vec3 kLauncherVelocity{50000, 0, 0};

// A point of the launcher's frame in the world, computed without the fixed-point helpers.
Vec3 world_point(const Vec3& m) { return Vec3{kAt.x + ((-m.y) >> 5), kAt.y + (m.x >> 5), kAt.z + (m.z >> 5)}; }

// A unit vector in floating point, kept apart from the fixed-point axes it is compared with.
struct Direction {
  double x, y, z;
};
// Takes two points of the launcher's frame and applies the quarter turn: frame x becomes world y,
// frame y becomes world -x. The mount scale needs no shift here because the division by the length
// cancels it. From (0, 0, 0) to (32, 0, 0) gives (0, 1, 0). The points must differ, or the length
// is 0.
Direction world_direction(const Vec3& from, const Vec3& to) {
  const double dx = -(double(to.y) - from.y), dy = double(to.x) - from.x, dz = double(to.z) - from.z;
  const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
  return {dx / l, dy / l, dz / l};
}

// A tolerance of 0 demands equality. The checks do not stop at the first failure, so a wrong
// vector reports each axis that is off.
void expect_near(const Vec3& v, const Vec3& want, int32_t tolerance, const std::string& what) {
  EXPECT_NEAR(v.x, want.x, tolerance) << what;
  EXPECT_NEAR(v.y, want.y, tolerance) << what;
  EXPECT_NEAR(v.z, want.z, tolerance) << what;
}

// Holds the launchers shared by the tests below. They must stay at kAt with kFacing, since
// world_point and world_direction have that placement built in.
class Factory : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    ship_ = spawn("DREADHULL", kAt, kFacing);
    base_ = spawn("BASE", kAt, kFacing);
    shuttle_ = spawn("SHUTTLE1", kAt, kFacing);
    // The same velocity for all three, so a row's expected speed does not depend on which launcher
    // it picks.
    for (DynamicObject* o : {ship_, base_, shuttle_}) o->velocity = kLauncherVelocity;
  }
  SpaceObject* launch(DynamicObject* launcher, int kind, int n, int type = 0, const char* name = nullptr,
                      SpaceObject* target = nullptr) {
    // The order differs from this helper's: object_launch takes the target before the launcher,
    // and the type and name last. The launch goes into region_; a test that needs another region
    // calls object_launch itself.
    return object_launch(&region_, kind, n, target, launcher, type, name);
  }

  DynamicObject* ship_ = nullptr;     // a warship of the capital ship's class, not the player's
  DynamicObject* base_ = nullptr;     // four bays, six fighters
  DynamicObject* shuttle_ = nullptr;  // no mounts at all
};

// How a row's first velocity is judged: a speed along the mount's aim, the launcher's velocity
// vector unchanged, or zero.
enum class Speed { kAlongAim, kCopied, kAtRest };

TEST_F(Factory, EachKindMakesItsObjectAtItsMountWithItsFirstVelocity) {
  // The rows keep pointers to the mounts inside these class records, so the expected values follow
  // the class data instead of repeating it.
  const ClassRecord& hull = class_named("DREADHULL");
  const ClassRecord& base = class_named("BASE");
  // The length of kLauncherVelocity. Where it is added, it counts as a plain speed along the aim:
  // a torpedo leaves at 50000 + 200000 = 250000 along its tube, with no sideways part left from
  // the launcher.
  const int32_t own_speed = 50000;
  struct Row {
    const char* what;
    bool from_base;
    int kind, n;
    const char* type_arg;  // kind 4's object type
    const char* name;      // kinds 9 and 10
    const char* made;      // the class made
    // Null for the named objects, which have no mount and are placed by the two radii instead.
    const MountEntry* mount;
    Speed speed;
    int32_t along;  // the speed along the aim
  };
  // A gun shot flies at 240 * 10000 = 2400000. Fighter 5 of a base with four bays wraps round to
  // bay 5 - 4 = 1, which is why its row points at bays[1].
  const Row rows[] = {
      {"gun 0: the launcher's speed is not added", false, kLaunchGunfire, 0, nullptr, nullptr, "LASER6",
       &hull.guns[0], Speed::kAlongAim, 240 * 10000},
      {"gun 3", false, kLaunchGunfire, 3, nullptr, nullptr, "LASER6", &hull.guns[3], Speed::kAlongAim,
       240 * 10000},
      {"turret 2 along its own aim", false, kLaunchTurretShot, 2, nullptr, nullptr, "LASER6",
       &hull.turrets[2], Speed::kAlongAim, 240 * 10000},
      {"missile from tube 1: the launcher's speed added", false, kLaunchMissile, 1, "TORP1", nullptr,
       "TORP1", &hull.tubes[1], Speed::kAlongAim, own_speed + 200000},
      {"fighter 3 from bay 3", false, kLaunchFighter, 3, nullptr, nullptr, "INTERCEPTOR", &hull.bays[3],
       Speed::kCopied, 0},
      {"fighter 5 of four bays shares bay 1", true, kLaunchFighter, 5, nullptr, nullptr, "NIGHTWING",
       &base.bays[1], Speed::kCopied, 0},
      {"escort fighter 0", true, kLaunchFormation, 0, nullptr, nullptr, "STINGRAY", &base.bays[0],
       Speed::kCopied, 0},
      {"escape pod 1: the launcher's speed added", false, kLaunchEscapePod, 1, nullptr, nullptr,
       "ESCAPEPOD", &hull.pods[1], Speed::kAlongAim, own_speed + class_named("ESCAPEPOD").launch_speed * 1000},
      {"cargo pod from pod mount 0", false, kLaunchCargo, 0, nullptr, nullptr, "CARGO", &hull.pods[0],
       Speed::kAtRest, 0},
      {"loaded cargo pod from pod mount 1", false, kLaunchCargoLoaded, 1, nullptr, nullptr, "CARGO2",
       &hull.pods[1], Speed::kAtRest, 0},
      {"named object ahead, any case", false, kLaunchNamedAhead, 0, nullptr, "cargo.3dc", "CARGO", nullptr,
       Speed::kCopied, 0},
      {"named object behind", false, kLaunchNamedBehind, 0, nullptr, "DHPOD.3DC", "ESCAPEPOD", nullptr,
       Speed::kCopied, 0},
  };
  for (const Row& r : rows) {
    DynamicObject* launcher = r.from_base ? base_ : ship_;
    const int type_arg = r.type_arg ? type_of(r.type_arg) : 0;
    SpaceObject* made = launch(launcher, r.kind, r.n, type_arg, r.name);
    // Stops the test here, because the lines below read through the pointer.
    ASSERT_NE(made, nullptr) << r.what;
    EXPECT_EQ(made->object_type, type_of(r.made)) << r.what;
    // Velocity is read through Projectile for dynamic and other objects alike; the flag below
    // decides only which list is checked.
    const auto* moving = static_cast<const Projectile*>(made);
    // Dynamic objects are linked directly after their launcher and name it as owner. The others go
    // to the head of the region's projectile list, so the newest shot is the first one there.
    if (made->flags & kObjectFlagDynamic) {
      auto* d = static_cast<DynamicObject*>(made);
      EXPECT_EQ(d->owner, launcher) << r.what;
      EXPECT_EQ(launcher->next, d) << r.what << ": linked behind its launcher";
    } else {
      EXPECT_EQ(region_.projectiles, made) << r.what << ": at the head of the projectiles";
    }

    Vec3 at;
    Direction aim{0, 1, 0};  // the named objects face away along the launcher's axis 0
    if (r.mount) {
      at = world_point(r.mount->position);
      aim = world_direction(r.mount->position, r.mount->aim);
    } else {
      // The sum of the radii puts the two bounding spheres just in touch, ahead of or behind the
      // launcher's centre.
      const int32_t clear = launcher->radius + made->radius;
      at = Vec3{kAt.x, r.kind == kLaunchNamedAhead ? kAt.y + clear : kAt.y - clear, kAt.z};
      if (r.kind == kLaunchNamedBehind) aim = Direction{0, -1, 0};
    }
    // One unit of slack, since the expected point cuts each coordinate with its own shift by 5.
    expect_near(made->position, at, 1, r.what);
    // Only axis 0 is compared. A random roll about the nose leaves that axis alone, so this test
    // does not depend on the draws.
    const Vec3 forward = matrix_column(made->placement, 0);
    EXPECT_NEAR(forward.x / 1073741823.0, aim.x, 1e-6) << r.what;
    EXPECT_NEAR(forward.y / 1073741823.0, aim.y, 1e-6) << r.what;
    EXPECT_NEAR(forward.z / 1073741823.0, aim.z, 1e-6) << r.what;

    switch (r.speed) {
      case Speed::kAlongAim:
        // The slack grows with the speed, as rounding in the axis is multiplied by it: 2400000 /
        // 100000 + 8 = 32 for a shot, 250000 / 100000 + 8 = 10 for the torpedo.
        expect_near(moving->velocity,
                    Vec3{int32_t(std::lround(aim.x * r.along)), int32_t(std::lround(aim.y * r.along)),
                         int32_t(std::lround(aim.z * r.along))},
                    r.along / 100000 + 8, r.what);
        break;
      case Speed::kCopied: expect_near(moving->velocity, kLauncherVelocity, 0, r.what); break;
      case Speed::kAtRest: expect_near(moving->velocity, Vec3{}, 0, r.what); break;
    }
  }
}

// Every object of kinds 4 to 13 whose class turns about axis 0 leaves rolled about its nose by
// one draw; one whose class does not turn so leaves as placed.
TEST_F(Factory, ObjectsThatTurnAboutTheirNoseLeaveRolledByADraw) {
  struct Row {
    bool from_base;
    int kind, n;
    const char* type_arg;
    const char* name;
    const char* made;
  };
  const Row rows[] = {
      {false, kLaunchMissile, 0, "TORP1", nullptr, "TORP1"},
      {false, kLaunchFighter, 0, nullptr, nullptr, "INTERCEPTOR"},
      {false, kLaunchEscapePod, 0, nullptr, nullptr, "ESCAPEPOD"},
      {false, kLaunchNamedAhead, 0, nullptr, "CARGO.3DC", "CARGO"},
      {false, kLaunchNamedBehind, 0, nullptr, "DHPOD.3DC", "ESCAPEPOD"},
      {false, kLaunchCargo, 0, nullptr, nullptr, "CARGO"},
      {false, kLaunchCargoLoaded, 1, nullptr, nullptr, "CARGO2"},
      {true, kLaunchFormation, 0, nullptr, nullptr, "STINGRAY"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    DynamicObject* launcher = r.from_base ? base_ : ship_;
    const int type_arg = r.type_arg ? type_of(r.type_arg) : 0;
    // A reference into the shared class record, so both launches below see the edits made through
    // it.
    int16_t& turn = g_class_records[type_of(r.made)].turn_step[0];
    const int16_t saved = turn;
    turn = 0;
    // Both launches start from seed 3, so whatever they draw before the roll is the same.
    crt_srand(3);
    SpaceObject* plain = launch(launcher, r.kind, r.n, type_arg, r.name);
    // The generator's state once the unrolled launch has finished, which is where the rolled
    // launch takes its additional draw.
    const uint32_t after = crt_rand_state();
    turn = 40;
    crt_srand(3);
    SpaceObject* rolled = launch(launcher, r.kind, r.n, type_arg, r.name);
    // Put back before the assertions: a failed ASSERT leaves the test at once and would otherwise
    // carry the changed step into later tests.
    turn = saved;
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rolled, nullptr);
    Matrix34 expected = plain->placement;
    // Seeding with the saved state makes the next crt_rand return the very number the rolled
    // launch used. The unrolled placement turned by it must then match in each element of the 3 x
    // 3 part, without tolerance.
    crt_srand(after);
    matrix_rotate_x(&expected, crt_rand());
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) EXPECT_EQ(rolled->placement.m[row][col], expected.m[row][col]) << row << col;
  }
}

TEST_F(Factory, WhatEachKindAddsToTheObjectItMakes) {
  DynamicObject* target = spawn("STINGRAY", Vec3{kAt.x, kAt.y + 500000, 0});
  auto* escort = static_cast<DynamicObject*>(launch(base_, kLaunchFormation, 0, 0, nullptr, target));
  ASSERT_NE(escort, nullptr);
  EXPECT_EQ(escort->leader, base_);
  EXPECT_EQ(escort->former_leader, base_);
  EXPECT_EQ(escort->action, kActionEscort);
  // The offset is the bay's position divided by 32 but left in the leader's own frame. It is not
  // turned into world axes as the spawn position is.
  const Vec3& bay = class_named("BASE").bays[0].position;
  expect_near(escort->formation_offset, Vec3{bay.x >> 5, bay.y >> 5, bay.z >> 5}, 0, "formation offset");
  EXPECT_EQ(escort->target, target);
  EXPECT_EQ(escort->goal, target);

  // Same base and same target as the escort, so the missing leader comes from the launch kind
  // alone.
  auto* free_fighter = static_cast<DynamicObject*>(launch(base_, kLaunchFighter, 1, 0, nullptr, target));
  EXPECT_EQ(free_fighter->leader, nullptr) << "only kind 13 flies in formation";
  EXPECT_EQ(free_fighter->goal, target);

  auto* pod = static_cast<DynamicObject*>(launch(ship_, kLaunchCargo, 0));
  EXPECT_EQ(pod->caste, 19);
  EXPECT_EQ(pod->race, 0);

  // Gun shots add to the timer and do not reset it, so two guns fired at once cost two intervals.
  // The turrets' fire_timer is set instead.
  const int32_t timer = ship_->gun_timer;
  launch(ship_, kLaunchGunfire, 0);
  launch(ship_, kLaunchGunfire, 1);
  EXPECT_EQ(ship_->gun_timer, timer + 2 * class_named("DREADHULL").gun_interval_ms) << "every gun adds its interval";
  EXPECT_EQ(g_radar_count, -1);
}

TEST_F(Factory, NothingIsMadeWithoutItsMountOrClass) {
  DynamicObject* no_gun_list = spawn("DREADHULL", kAt, kFacing);
  // A class with guns but no gun list has no gun types.
  delete[] no_gun_list->gun_types;
  // Cleared because the array is gone; a stale pointer would pass for a gun list.
  no_gun_list->gun_types = nullptr;
  DynamicObject* no_pods_left = spawn("DREADHULL", kAt, kFacing);
  // The hull still has its pod mounts, so these refusals come from the count of pods left and not
  // from a missing table.
  no_pods_left->pods_left = 0;
  struct Row {
    const char* what;
    DynamicObject* launcher;
    int kind, n;
    const char* name;
  };
  // The rows beyond a count use the first index refused: gun 3 launches in the test above and gun
  // 4 does not. Kinds 0, 7, 8 and 14 make nothing even from a launcher with all its mounts.
  const Row rows[] = {
      {"gun beyond the count", ship_, kLaunchGunfire, 4, nullptr},
      {"negative gun", ship_, kLaunchGunfire, -1, nullptr},
      {"no gun table", shuttle_, kLaunchGunfire, 0, nullptr},
      {"guns without gun types", no_gun_list, kLaunchGunfire, 0, nullptr},
      {"turret beyond the count", ship_, kLaunchTurretShot, 3, nullptr},
      {"no turret table", shuttle_, kLaunchTurretShot, 0, nullptr},
      {"tube beyond the count", ship_, kLaunchMissile, 2, nullptr},
      {"no tube table", shuttle_, kLaunchMissile, 0, nullptr},
      {"fighter beyond those carried", ship_, kLaunchFighter, 4, nullptr},
      {"escort beyond those carried", base_, kLaunchFormation, base_->fighter_total, nullptr},
      {"no bays", shuttle_, kLaunchFighter, 0, nullptr},
      {"pod beyond those left", ship_, kLaunchEscapePod, 6, nullptr},
      {"no pods left", no_pods_left, kLaunchEscapePod, 0, nullptr},
      {"cargo with no pods left", no_pods_left, kLaunchCargo, 0, nullptr},
      {"no pod table", shuttle_, kLaunchCargoLoaded, 0, nullptr},
      {"kind 7", ship_, 7, 0, nullptr},
      {"kind 8", ship_, 8, 0, nullptr},
      {"kind 0", ship_, 0, 0, nullptr},
      {"kind 14", ship_, 14, 0, nullptr},
      {"no class has the model", ship_, kLaunchNamedAhead, 0, "NOSUCH.3DC"},
      {"no name", ship_, kLaunchNamedBehind, 0, nullptr},
  };
  // Taken after the extra ships are spawned and before the first launch, so the checks at the end
  // show that a refusal adds no object and costs no gun time.
  const int32_t timer = ship_->gun_timer;
  const size_t objects_before = objects().size();
  // A valid missile type goes with each row, so a missile row can fail only for its tube.
  for (const Row& r : rows)
    EXPECT_EQ(launch(r.launcher, r.kind, r.n, type_of("TORP1"), r.name), nullptr) << r.what;
  EXPECT_TRUE(projectiles().empty());
  EXPECT_EQ(objects().size(), objects_before);
  EXPECT_EQ(ship_->gun_timer, timer);
}

TEST_F(Factory, APodBeyondTheClassListIsRefusedWithItsMessage) {
  // The class lists one pod for its two pod mounts.
  ClassVariable* pods = class_find_variable(ship_->class_def, kClassVarPods);
  const int16_t length = pods->value->count;
  // Shortens the shared class list to one entry: pod 0 is still within it and pod 1 is the first
  // one past its end. The old count is put back after the launches, because the list belongs to
  // the class and not to this ship.
  pods->value->count = 1;
  FILE* log = std::tmpfile();
  g_log_file = log;
  g_log_level = 0;
  // EXPECT and not ASSERT, so a failure still reaches the lines that restore the count and the
  // log.
  EXPECT_NE(launch(ship_, kLaunchEscapePod, 0), nullptr);
  EXPECT_EQ(launch(ship_, kLaunchEscapePod, 1), nullptr);
  // Detached before the stream is closed, so nothing can log to a closed file.
  g_log_file = nullptr;
  pods->value->count = length;
  // Needed between writing and reading: a stream opened for update must be repositioned before it
  // changes direction.
  std::rewind(log);
  std::string text;
  for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
  std::fclose(log);
  EXPECT_NE(text.find("DREADHULL launched escape unit\n"), std::string::npos) << text;
  EXPECT_NE(text.find("LAUNCH_POD from MUL/MIL DREADHULL: bounds overflow in class list reference (1 of 1)\n"),
            std::string::npos)
      << text;
}

TEST_F(Factory, AShotTheRegionCannotTakeIsFreed) {
  // A cleared record that ship_ does not belong to. Gun 0 and turret 0 are valid mounts, so the
  // null result comes from the region and not from the launcher.
  RegionRecord bare{};
  region_record_clear(&bare);
  EXPECT_EQ(object_launch(&bare, kLaunchGunfire, 0, nullptr, ship_, 0, nullptr), nullptr);
  EXPECT_EQ(object_launch(&bare, kLaunchTurretShot, 0, nullptr, ship_, 0, nullptr), nullptr);
  EXPECT_EQ(bare.projectiles, nullptr);
}

// ---- the capital ship's guns and turrets ----

class CapitalShipFire : public Factory {
 protected:
  void SetUp() override {
    Factory::SetUp();
    // Same class, place and facing as ship_, so where the two behave differently the cause is that
    // this one is the player's craft.
    capital_ = own_craft(kCraftCapitalShip, "DREADHULL", kAt, kFacing);
    g_current_craft = capital_;
  }
  CraftRecord* capital_ = nullptr;
};

TEST_F(CapitalShipFire, GunsAimAlongTheAimMatrix) {
  // The aim matrix turns the guns a quarter to the ship's left (its axis 1).
  Matrix34 left;
  // The columns are the turned axes in the ship's frame: forward becomes axis 1, axis 1 becomes
  // backward and axis 2 stays, a proper rotation with no mirroring.
  matrix_set_column(&left, 0, 0, kFixedOne30, 0);
  matrix_set_column(&left, 1, -kFixedOne30, 0, 0);
  matrix_set_column(&left, 2, 0, 0, kFixedOne30);
  capital_->gun_aim = left;
  auto* shot = static_cast<Projectile*>(launch(capital_, kLaunchGunfire, 0));
  ASSERT_NE(shot, nullptr);
  // Ship's left is world -x.
  expect_near(shot->velocity, Vec3{-2400000, 0, 0}, 30, "turned by the aim matrix");
  // The aim matrix turns the shot's direction only; the starting point is still the untouched
  // mount.
  expect_near(shot->position, world_point(class_named("DREADHULL").guns[0].position), 1, "from the mount");

  auto* plain = static_cast<Projectile*>(launch(ship_, kLaunchGunfire, 0));
  expect_near(plain->velocity, Vec3{0, 2400000, 0}, 30, "another ship has no aim matrix");
}

TEST_F(CapitalShipFire, TurretPowerScalesDamageLifeAndTimer) {
  const ClassRecord& laser = class_named("LASER6");
  const int32_t interval = class_named("DREADHULL").gun_interval_ms;
  // Expected values at one power setting. Damage and life follow (power + 2) / 12 and the wait
  // follows (power + 8) / 18, multiplied first and then cut: at power 5 a life of 3600 ms becomes
  // 3600 * 7 / 12 = 2100. Less power gives weaker, shorter-lived shots that come sooner.
  struct Row {
    uint8_t power;
    int16_t damage;
    int32_t life;
    int32_t timer;
  };
  const Row rows[] = {
      {10, laser.damage, laser.lifetime_ms, interval},
      {5, int16_t(laser.damage * 7 / 12), laser.lifetime_ms * 7 / 12, interval * 13 / 18},
      {0, int16_t(laser.damage * 2 / 12), laser.lifetime_ms * 2 / 12, interval * 8 / 18},
  };
  for (const Row& r : rows) {
    capital_->weapon_selection = r.power;
    auto* shot = static_cast<Projectile*>(launch(capital_, kLaunchTurretShot, 1));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->damage, r.damage) << "power " << int(r.power);
    EXPECT_EQ(shot->life_ms, r.life) << "power " << int(r.power);
    // The same turret fires in each row and still shows exactly one wait, so the timer is set by a
    // shot and not added to.
    EXPECT_EQ(capital_->turrets[1].fire_timer, r.timer) << "power " << int(r.power);
  }
  // Another ship's turret is not scaled and waits its class interval.
  auto* shot = static_cast<Projectile*>(launch(ship_, kLaunchTurretShot, 1));
  EXPECT_EQ(shot->damage, laser.damage);
  EXPECT_EQ(shot->life_ms, laser.lifetime_ms);
  EXPECT_EQ(ship_->turrets[1].fire_timer, interval);
}

TEST_F(CapitalShipFire, ALongTurretShotLifeIsCappedNotWrapped) {
  ClassRecord& laser = g_class_records[type_of("LASER6")];
  // Above 32767, the largest signed 16-bit value; wrapped into 16 bits, 40000 would read as
  // -25536.
  laser.lifetime_ms = 40000;
  capital_->weapon_selection = 10;
  auto* shot = static_cast<Projectile*>(launch(capital_, kLaunchTurretShot, 0));
  EXPECT_EQ(shot->life_ms, 32767);
  capital_->weapon_selection = 5;
  shot = static_cast<Projectile*>(launch(capital_, kLaunchTurretShot, 0));
  // The scaling comes before the cap: 40000 * 7 / 12 = 23333 fits and is kept, while capping first
  // would give 32767 * 7 / 12 = 19114.
  EXPECT_EQ(shot->life_ms, 40000 * 7 / 12);
}

// ---- aimed turret shots ----

TEST_F(Factory, AnAimedTurretShotLeadsItsTarget) {
  const int32_t interval = class_named("DREADHULL").gun_interval_ms;
  // Turret 0 sits at (0, 0, 800) and the target crosses in front of it along x.
  const Vec3 start = world_point(class_named("DREADHULL").turrets[0].position);
  DynamicObject* target = spawn("STINGRAY", Vec3{start.x, start.y + 100000, start.z});
  target->velocity = Vec3{400000, 0, 0};
  // A non-zero start, so the check at the end can tell adding the draw from replacing the value.
  ship_->turrets[0].retarget_ms = 10;
  crt_srand(7);
  // Draws the number in advance, then seeds again below so that the launch gets the same one. It
  // lies in 0 to interval - 1.
  const int drawn = crt_rand() % interval;
  crt_srand(7);
  auto* shot = static_cast<Projectile*>(launch(ship_, kLaunchTurretAimed, 0, 0, nullptr, target));
  ASSERT_NE(shot, nullptr);
  // The lead: distance d = 100000, s = sqrt(2400000^2 - 400000^2), point = target + v d / s.
  const double s = std::floor(std::sqrt(2400000.0 * 2400000.0 - 400000.0 * 400000.0));
  // About 400000 * 100000 / 2366431 = 16903 units along x. Both speeds are in the same unit, so
  // their scale cancels and the lead comes out in position units. The floor above matches a
  // whole-number root.
  const int32_t lead = int32_t(400000.0 * 100000 / s);
  const Direction to_point = [&] {
    const double dx = lead, dy = 100000;
    const double l = std::sqrt(dx * dx + dy * dy);
    return Direction{dx / l, dy / l, 0};
  }();
  const Vec3 forward = matrix_column(shot->placement, 0);
  EXPECT_NEAR(forward.x / 1073741823.0, to_point.x, 1e-5);
  EXPECT_NEAR(forward.y / 1073741823.0, to_point.y, 1e-5);
  expect_near(shot->position, start, 1, "from the turret");
  EXPECT_EQ(ship_->turrets[0].fire_timer, interval);
  EXPECT_EQ(ship_->turrets[0].retarget_ms, 10 + drawn);
}

TEST_F(Factory, AnAimedTurretShotThatCannotReachItsTargetIsNotFired) {
  const Vec3 start = world_point(class_named("DREADHULL").turrets[0].position);
  DynamicObject* fast = spawn("STINGRAY", Vec3{start.x, start.y + 100000, start.z});
  // The target crosses at right angles, so the root of 2400000^2 - 2400000^2 is 0 and no closing
  // speed is left to divide by.
  fast->velocity = Vec3{2400000, 0, 0};  // as fast as the shot
  // Beyond the shot's life: 3600 ms at 75000 units a second reach 270000.
  DynamicObject* far = spawn("STINGRAY", Vec3{start.x, start.y + 300000, start.z});
  // Marker values that a shot would change; they must survive the three refusals, including the
  // one with no target.
  ship_->turrets[0].fire_timer = 123;
  ship_->turrets[0].retarget_ms = 45;
  EXPECT_EQ(launch(ship_, kLaunchTurretAimed, 0, 0, nullptr, fast), nullptr);
  EXPECT_EQ(launch(ship_, kLaunchTurretAimed, 0, 0, nullptr, far), nullptr);
  EXPECT_EQ(launch(ship_, kLaunchTurretAimed, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(ship_->turrets[0].fire_timer, 123) << "the turret is not reset";
  EXPECT_EQ(ship_->turrets[0].retarget_ms, 45);
  EXPECT_TRUE(projectiles().empty());
}

// ---- missiles ----

TEST_F(CapitalShipFire, AGuidedMissileAtATargetIsThePlayersMissile) {
  DynamicObject* target = spawn("STINGRAY", Vec3{kAt.x, kAt.y + 500000, 0});
  // The launches up to the mine each break one condition: no target, then a launcher that is not
  // the current craft, then a missile that is not guided. The last torpedo meets all three and is
  // recorded.
  EXPECT_NE(launch(capital_, kLaunchMissile, 0, type_of("TORP1")), nullptr);
  EXPECT_EQ(g_player_missile, nullptr) << "no target";
  launch(ship_, kLaunchMissile, 0, type_of("TORP1"), nullptr, target);
  EXPECT_EQ(g_player_missile, nullptr) << "not the player's craft";
  SpaceObject* mine = launch(capital_, kLaunchMissile, 0, type_of("MINE"), nullptr, target);
  EXPECT_EQ(g_player_missile, nullptr) << "not guided";
  SpaceObject* torpedo = launch(capital_, kLaunchMissile, 1, type_of("TORP1"), nullptr, target);
  EXPECT_EQ(g_player_missile, torpedo);
  EXPECT_EQ(static_cast<DynamicObject*>(torpedo)->target, target);
  // Shows that the mine was really launched, so the null pointer checked after it was not caused
  // by a failed launch.
  EXPECT_NE(mine, nullptr);
  // The missile leaves: every holder forgets it.
  object_vanish(torpedo);
  region_purge(&region_, 1);
  EXPECT_EQ(g_player_missile, nullptr);
  // Nor does the region's teardown leave it behind.
  SpaceObject* again = launch(capital_, kLaunchMissile, 1, type_of("TORP1"), nullptr, target);
  EXPECT_EQ(g_player_missile, again);
  region_unload(&region_);
  EXPECT_EQ(g_player_missile, nullptr);
}

TEST_F(CapitalShipFire, AMissileAtTheCapitalShipIsAnnounced) {
  // Sound is on just for this launch, so the queue holds what the launch itself put there.
  g_sound_on = 1;
  launch(ship_, kLaunchMissile, 0, type_of("TORP1"), nullptr, capital_);
  g_sound_on = 0;
  ASSERT_NE(g_voice_queue, nullptr);
  EXPECT_EQ(std::string(g_voice_queue->name), "DHV13.WAV");
  EXPECT_EQ(g_voice_queue->next, nullptr);
  // The queued entry is on the heap and is released here; clearing the head leaves the queue empty
  // for the next test.
  delete g_voice_queue;
  g_voice_queue = nullptr;
}

}  // namespace
