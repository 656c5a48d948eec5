// Guided weapon flight: stun, ground contact, contrails, thrust in slices, lead pursuit, the
// target's EMD answer and the player's warnings; and the orbit-to-surface strike on the starter
// world's planet: the entry under the spectator camera, the fall, the blasts and the wipe.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "host/crt.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "terrain/terrain.h"
#include "tests/debug_log.h"
#include "tests/game/shell/sounds_heard.h"
#include "tests/game/world/transit_fixture.h"
#include "world/combat.h"
#include "world/orders.h"

namespace {

constexpr int32_t kFar = 1000000;

// One guided step as the per-object update runs it: from the weapon's position.
void step(DynamicObject* w, int ms) {
  g_ai_position = w->position;
  guided_weapon_step(w, ms);
}

Vec3 nose(const DynamicObject* o) { return matrix_column(o->placement, 0); }

class GuidedFlight : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    g_closest_threat_range = kThreatRangeNone;
    g_closest_threat_position = Vec3{};
  }
  void TearDown() override {
    g_closest_threat_range = kThreatRangeNone;
    g_current_craft = nullptr;
    Combat::TearDown();
  }
  // A weapon of the class at the origin, nose along x, at rest, with the target.
  DynamicObject* weapon(const char* cls, SpaceObject* target) {
    DynamicObject* w = spawn(cls);
    w->race = kHostileRace;
    w->speed = 0;
    w->life_ms = 1000;
    w->immunity_ms = 0;
    object_set_target(w, target);
    return w;
  }
  // A copy of the weapon's class of another weapon kind, kept by the test.
  void rekind(DynamicObject* o, int kind) {
    classes_.push_back(std::make_unique<ClassRecord>(*o->object_class));
    classes_.back()->weapon_kind = static_cast<uint8_t>(kind);
    o->object_class = o->class_record = classes_.back().get();
  }
  int puffs() const {
    int n = 0;
    for (const Projectile* p : projectiles()) n += (p->flags & kObjectFlagPuff) != 0;
    return n;
  }
};

TEST_F(GuidedFlight, AStunnedWeaponSkipsFramesUntilTheCounterRunsOut) {
  struct Row {
    uint8_t stun;
    int skipped;
  } rows[] = {{5, 3}, {3, 2}, {2, 1}, {1, 1}, {0, 0}};
  for (const Row& r : rows) {
    DynamicObject* target = theirs("STINGRAY", Vec3{kFar, 0, 0});
    DynamicObject* w = weapon("TORP1", target);
    w->velocity = Vec3{32000, 0, 0};
    w->blast_timer = r.stun;
    int frames = 0;
    while (w->position.x == 0 && frames < 10) {
      step(w, 100);
      ++frames;
    }
    EXPECT_EQ(frames - 1, r.skipped) << "stun " << int(r.stun);
    EXPECT_EQ(w->blast_timer, 0);
  }
}

TEST_F(GuidedFlight, GroundContactEndsTheLifeWithoutTheMove) {
  region_.surface_kind = 7;
  g_terrain_loaded = 1;  // flat ground at height 0
  DynamicObject* target = theirs("STINGRAY", Vec3{kFar, 0, 1000});
  struct Row {
    int32_t z;
    uint8_t order;
    bool hits;
  } rows[] = {{1000, kOrderStrike, false}, {0, kOrderStrike, true}, {0, kOrderTargetLock, false}};
  for (const Row& r : rows) {
    DynamicObject* w = weapon("TORP1", target);
    object_set_position(w, 0, 0, r.z + w->radius);
    w->order = r.order;
    w->ai_target_point = Vec3{kFar, 0, 0};
    w->velocity = Vec3{0, 0, -320};  // a unit down in 100 ms
    const Vec3 before = w->position;
    step(w, 100);
    EXPECT_EQ(w->life_ms == -2, r.hits) << r.z << " order " << int(r.order);
    if (r.hits) {
      EXPECT_EQ(w->position.z, before.z) << "the move is not committed";
    }
  }
  g_terrain_loaded = 0;
}

TEST_F(GuidedFlight, ContrailsExceptForKindFourAndASpentLife) {
  DynamicObject* target = theirs("STINGRAY", Vec3{kFar, 0, 0});
  struct Row {
    int kind;
    int32_t life;
    int puffs;
  } rows[] = {{3, 1000, 1}, {4, 1000, 0}, {3, 0, 0}};
  for (const Row& r : rows) {
    DynamicObject* w = weapon("TORP1", target);
    rekind(w, r.kind);
    w->life_ms = r.life;
    const int before = puffs();
    step(w, 100);
    EXPECT_EQ(puffs() - before, r.puffs) << "kind " << r.kind << " life " << r.life;
  }
}

// The nose turns toward the aim in slices; only a slice that ends within 750 angle units of it
// thrusts, at cruise speed x slice / 2. An aim behind pitches the weapon a quarter turn a second.
TEST_F(GuidedFlight, ThrustOnlyWithTheNoseOnTheAim) {
  struct Row {
    const char* what;
    Vec3 target;
    int frame;
    int32_t slice;     // the last slice's length
    bool thrusts;
  } rows[] = {
      {"ahead, one slice of a short frame", {kFar, 0, 0}, 10, 10, true},
      {"ahead, two slices of 30", {kFar, 0, 0}, 60, 30, true},
      {"ahead, one slice of 100", {kFar, 0, 0}, 100, 100, true},
      {"ahead, two slices of 75", {kFar, 0, 0}, 150, 75, true},
      {"a little off", {kFar, 50000, 0}, 100, 100, true},
      // The angle is the sine of the turn x 2^30 / 107374: 750 for a sine of 0.07505, 751 for
      // 0.07515.
      {"750 angle units off, the last that thrusts", {kFar, 75262, 0}, 10, 10, true},
      {"751 angle units off", {kFar, 75363, 0}, 10, 10, false},
      {"square to the nose", {0, kFar, 0}, 100, 100, false},
  };
  for (const Row& r : rows) {
    DynamicObject* target = theirs("STINGRAY", r.target);
    DynamicObject* w = weapon("TORP1", target);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) w->placement.m[i][j] = i == j ? kFixedOne30 : 0;  // the nose exactly along x
    step(w, r.frame);
    EXPECT_EQ(w->speed, r.thrusts ? w->launch_speed * r.slice / 2 : 0) << r.what;
    EXPECT_EQ(w->maneuver, kManeuverFollow) << r.what;
    EXPECT_GT(nose(w).y, r.target.y != 0 ? 0 : -1) << r.what << ": the nose turns toward the aim";
  }

  DynamicObject* behind = theirs("STINGRAY", Vec3{-kFar, 0, 0});
  DynamicObject* w = weapon("TORP1", behind);
  w->maneuver = kManeuverNone;
  Matrix34 expected = w->placement;
  step(w, 250);  // three slices of 83 ms
  EXPECT_EQ(w->speed, 0);
  EXPECT_EQ(w->maneuver, 0) << "no manoeuvre while it turns over";
  for (int i = 0; i < 3; ++i) matrix_rotate_y(&expected, 0x4000 * 83 / 1000);
  matrix_orthonormalize(&expected);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(w->placement.m[j][0], expected.m[j][0], 4) << j;
}

// A target fleeing at the weapon's own velocity closes at 0: the closing time saturates, the
// lead point lies far along the target's path, and the target gets no EMD answer.
TEST_F(GuidedFlight, AFleeingTargetSaturatesTheClosingTimeAndNeverAnswers) {
  DynamicObject* target = theirs("STINGRAY", Vec3{200000, 50000, 0});
  target->velocity = Vec3{0, 300000, 0};
  target->mission_id = 2048;  // scripted: it may use the EMD
  DynamicObject* w = weapon("TORP1", target);
  rekind(w, 4);  // no contrail: no draw but the EMD one
  object_place_facing(w, Vec3{}, Vec3{0, 1000, 0});
  w->life_ms = 1;
  w->velocity = target->velocity;
  crt_srand(7);
  step(w, 10);
  EXPECT_FALSE(target->object_flags & kObjectEmd);
  EXPECT_EQ(crt_rand_state(), 7u) << "nothing drawn";
  EXPECT_EQ(w->speed, w->launch_speed * 10 / 2) << "the aim lies ahead, far along the target's path";
  EXPECT_GT(nose(w).y, 0x30000000) << "it heads along the target's path";
  target->mission_id = 0;
}

// The EMD answer needs every condition and one draw in ten; an own craft answers only when it
// is not the player's craft or flies under AI control.
TEST_F(GuidedFlight, TheTargetSwitchesItsEmdOnWhenTheWeaponClosesIn) {
  // Seeds whose first draw is and is not a multiple of 10.
  uint32_t hit = 0, miss = 0;
  for (uint32_t s = 1; hit == 0 || miss == 0; ++s) {
    crt_srand(s);
    (crt_rand() % 10 == 0 ? hit : miss) = s;
  }
  struct Row {
    const char* what;
    void (*change)(DynamicObject* w, DynamicObject* t);
    bool answers;
  } rows[] = {
      {"every condition", [](DynamicObject*, DynamicObject*) {}, true},
      {"a draw that misses", nullptr, false},
      {"too far to close in 2 s", [](DynamicObject* w, DynamicObject*) { w->velocity = Vec3{1000, 0, 0}; }, false},
      {"flown only 5 s", [](DynamicObject* w, DynamicObject*) { w->life_ms = w->object_class->lifetime_ms - 5000; },
       false},
      {"the collision timer runs", [](DynamicObject* w, DynamicObject*) { w->immunity_ms = 10; }, false},
      {"no shield", [](DynamicObject*, DynamicObject* t) { t->shield = 0; }, false},
      {"a target that cannot", [](DynamicObject*, DynamicObject* t) { t->hull = 49; }, false},
      {"the EMD on already", [](DynamicObject*, DynamicObject* t) { t->object_flags |= kObjectEmd; }, false},
  };
  const int jinking = g_jinking;
  g_jinking = 1;
  for (const Row& r : rows) {
    DynamicObject* t = theirs("STINGRAY", Vec3{100000, 0, 0});
    t->mission_id = 2048;  // scripted: it may use the EMD
    DynamicObject* w = weapon("TORP1", t);
    rekind(w, 4);
    w->velocity = Vec3{5000000, 0, 0};
    w->life_ms = w->object_class->lifetime_ms - 5001;
    if (r.change) r.change(w, t);
    crt_srand(r.change ? hit : miss);
    const uint32_t seed = crt_rand_state();
    step(w, 10);
    EXPECT_EQ((t->object_flags & kObjectEmd) != 0, r.answers || std::string(r.what) == "the EMD on already") << r.what;
    EXPECT_EQ(t->jink_timer != 0, r.answers) << r.what;
    if (!r.answers && r.change) {
      EXPECT_EQ(crt_rand_state(), seed) << r.what << ": nothing drawn";
    }
    t->mission_id = 0;
  }
  g_jinking = jinking;
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("STINGRAY EMD enabled\n"), std::string::npos);
  EXPECT_EQ(log.find("STINGRAY EMD enabled\n"), log.rfind("STINGRAY EMD enabled\n")) << "once";

  struct OwnRow {
    const char* what;
    bool current;
    uint8_t control_mode;
    bool answers;
  } own_rows[] = {{"the player's craft", true, 0, false},
                  {"the player's craft under AI control", true, 2, true},
                  {"another own craft", false, 0, true}};
  for (const OwnRow& r : own_rows) {
    CraftRecord* c = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{100000, 0, 0});
    c->object_flags = 0;
    c->control_mode = r.control_mode;
    g_current_craft = r.current ? c : nullptr;
    DynamicObject* w = weapon("TORP1", c);
    rekind(w, 4);
    w->velocity = Vec3{5000000, 0, 0};
    w->life_ms = w->object_class->lifetime_ms - 5001;
    crt_srand(hit);
    step(w, 10);
    EXPECT_EQ((c->object_flags & kObjectEmd) != 0, r.answers) << r.what;
    region_remove_object(&region_, c, 0);
    g_current_craft = nullptr;
  }
}

// A weapon homing on the player's craft raises the craft's track counter and the flag of its
// kind's group every frame, and reports the nearest such weapon of the craft's region.
TEST_F(GuidedFlight, TheThreatReachesThePlayersCraft) {
  CraftRecord* c = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{300000, 0, 0});
  g_current_craft = c;
  struct Row {
    int kind;
    uint8_t first, second;
  } rows[] = {{1, 1, 0}, {4, 1, 0}, {5, 0, 1}, {9, 0, 1}, {10, 0, 0}};
  for (const Row& r : rows) {
    c->warn_shots = c->incoming_1128 = c->incoming_1129 = 0;
    DynamicObject* w = weapon("TORP1", c);
    rekind(w, r.kind);
    step(w, 10);
    EXPECT_EQ(c->warn_shots, 1) << r.kind;
    EXPECT_EQ(c->incoming_1128, r.first) << r.kind;
    EXPECT_EQ(c->incoming_1129, r.second) << r.kind;
    w->target = nullptr;  // the next rows count alone
  }
  // The nearest of this frame: its distance to the steering point and its position.
  g_closest_threat_range = kThreatRangeNone;
  DynamicObject* far = weapon("TORP1", c);
  DynamicObject* near = weapon("TORP1", c);
  object_set_position(near, 200000, 0, 0);
  step(far, 10);
  EXPECT_NEAR(g_closest_threat_range, 300000, 10);
  step(near, 10);
  EXPECT_NEAR(g_closest_threat_range, 100000, 10);
  EXPECT_EQ(g_closest_threat_position.x, near->position.x);
  step(far, 10);
  EXPECT_EQ(g_closest_threat_position.x, near->position.x) << "a farther one leaves it";
  region_remove_object(&region_, c, 0);
}

// ---- the orbit-to-surface strike ----

class GuidedStrike : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    surface_ = region_load(region_find("EARTHP"), 1, 1);
    g_terrain_loaded = 1;  // flat ground at height 0
    g_view_state = kViewCockpit;
    g_planet_strike_pending = 0;
  }
  void TearDown() override {
    g_terrain_loaded = 0;
    g_planet_strike_pending = 0;
    g_spectator_region = nullptr;
    g_entry_camera_state = 0;
    g_entry_camera_region = nullptr;
    StarterRegions::TearDown();
  }
  // A weapon falling over the strike point (the origin of the surface) at height z.
  DynamicObject* falling(const char* cls, int32_t z) {
    DynamicObject* w = flying(surface_, cls, Vec3{0, 0, z});
    w->order = kOrderTargetLock;
    w->ai_target_point = Vec3{};
    w->life_ms = 20000;
    w->speed = 0;
    matrix_identity(&w->placement);
    matrix_rotate_y(&w->placement, -0x4000);
    object_set_position(w, 0, 0, z);
    return w;
  }
  std::vector<DynamicObject*> of_class(RegionRecord* r, int type) const {
    std::vector<DynamicObject*> list;
    for (RenderItem* i = r->objects; i; i = i->next)
      if (static_cast<DynamicObject*>(i)->object_type == type) list.push_back(static_cast<DynamicObject*>(i));
    return list;
  }
  // The object's destroyed handler listens for a killer of the player's own craft.
  static void listen_for_own_killer(DynamicObject* o, int id) {
    give_probe(o, id, ProbeKeys{.killer = kScriptIdOwnCraft});
  }
  static bool killed_by_own_craft(const DynamicObject* o) { return probe_seen(o, kProbeDestroyed); }
  RegionRecord* surface_ = nullptr;
};

TEST_F(GuidedStrike, FallingBelowTwiceTheRadiusStepsTheCamera) {
  const int32_t r = class_named("TORP1").blast_radius;
  struct Row {
    int32_t z;
    int terrain;
    int phase;
  } rows[] = {{2 * r, 1, 1}, {2 * r - 1, 1, 2}, {2 * r - 1, 0, 1}, {r, 1, 2}};
  g_frame_ms = 50;
  for (const Row& row : rows) {
    g_terrain_loaded = row.terrain;
    g_entry_camera_state = 1;
    DynamicObject* w = falling("TORP1", row.z);
    w->gun_timer = 60;
    step(w, 50);
    EXPECT_EQ(g_entry_camera_state, row.phase) << row.z;
    EXPECT_EQ(w->gun_timer, row.phase == 2 ? 10 : 60) << "the cooldown runs below 2R";
    EXPECT_EQ(g_spectator_point.z, 0);
    EXPECT_EQ(w->state, kObjectAlive);
  }
}

// Below R a blast at most every 100 ms, each killing what lies strictly nearer than R - a,
// credited to the capital ship.
TEST_F(GuidedStrike, ImpactBlastsEveryHundredMilliseconds) {
  SoundsHeard heard;
  const int type = type_of("TORP1");
  const int32_t r = class_named("TORP1").blast_radius;
  const int32_t a = 10000;
  DynamicObject* w = falling("TORP1", a);
  DynamicObject* edge = flying(surface_, "STINGRAY", Vec3{r - a, 0, 0});
  DynamicObject* inside = flying(surface_, "STINGRAY", Vec3{0, r - a - 1, 0});
  listen_for_own_killer(inside, 2101);
  g_entry_camera_state = 2;
  g_frame_ms = 50;
  step(w, 50);
  EXPECT_TRUE(w->object_flags & kObjectBelowMark);
  auto bat7 = [&] {
    const std::vector<std::string> names = heard.take();
    return std::count(names.begin(), names.end(), "BAT7.WAV");
  };
  EXPECT_EQ(bat7(), 2) << "the impact and the blast";
  EXPECT_NE(g_flash_step, 0) << "the screen flashes";
  std::vector<DynamicObject*> blasts = of_class(surface_, type);
  ASSERT_EQ(blasts.size(), 2u);
  DynamicObject* blast = blasts[0] == w ? blasts[1] : blasts[0];
  EXPECT_NE(blast->state, kObjectAlive);
  EXPECT_EQ(blast->blast_size, r);
  EXPECT_EQ(blast->order, kOrderHold);
  EXPECT_EQ(g_entry_camera_state, 3);
  EXPECT_EQ(w->gun_timer, 100);
  EXPECT_EQ(edge->state, kObjectAlive) << "exactly R - a away";
  EXPECT_NE(inside->state, kObjectAlive);
  EXPECT_TRUE(killed_by_own_craft(inside)) << "the capital ship's weapon";
  EXPECT_EQ(w->state, kObjectAlive);
  EXPECT_EQ(surface_->flags & 0x20, 0) << "only the heaviest kind marks the region";

  step(w, 50);
  EXPECT_EQ(of_class(surface_, type).size(), 2u) << "50 ms of cooldown left";
  EXPECT_EQ(w->gun_timer, 50);
  step(w, 50);
  EXPECT_EQ(of_class(surface_, type).size(), 3u);
  EXPECT_EQ(bat7(), 1) << "the first impact sounds once";
}

TEST_F(GuidedStrike, BelowFourHundredFiftyTheWeaponIsSpent) {
  const int32_t r = class_named("TORP1").blast_radius;
  DynamicObject* w = falling("TORP1", 449);
  w->gun_timer = 100;
  g_frame_ms = 10;
  DynamicObject* within = flying(surface_, "STINGRAY", Vec3{r - 1, 0, 0});
  listen_for_own_killer(within, 2102);
  DynamicObject* beyond = flying(surface_, "STINGRAY", Vec3{r, 0, 0});
  w->velocity = Vec3{0, 0, -100000};
  step(w, 10);
  EXPECT_EQ(w->state, kObjectVanished);
  EXPECT_EQ(w->speed, 0);
  EXPECT_EQ(w->velocity.z, 0);
  EXPECT_EQ(w->position.z, 449) << "no move committed";
  EXPECT_NE(within->state, kObjectAlive);
  EXPECT_TRUE(killed_by_own_craft(within)) << "the capital ship's weapon";
  EXPECT_EQ(beyond->state, kObjectAlive);
  EXPECT_EQ(of_class(surface_, type_of("TORP1")).size(), 1u) << "no blast while the cooldown runs";
}

// The heaviest kind wipes the region: AI objects vanish, ground teams and own craft die, the
// surface objects go with their records, and a marker holding item 334 stands facing up.
TEST_F(GuidedStrike, TheHeaviestKindWipesTheRegion) {
  DynamicObject* w = falling("WPNRANDOM", 100);
  w->gun_timer = 100;
  const int32_t r = class_named("WPNRANDOM").blast_radius;
  DynamicObject* ai = flying(surface_, "STINGRAY", Vec3{3 * r, 0, 0});
  DynamicObject* team = flying(surface_, "STINGRAY", Vec3{-3 * r, 0, 0});
  team->roster_slot = 5;
  DynamicObject* own = flying(surface_, "INTERCEPTOR", Vec3{0, 3 * r, 0}, kInterceptorFirst);
  own->craft_slot = kInterceptorFirst;
  DynamicObject* scenery = flying(surface_, "STINGRAY", Vec3{0, -3 * r, 0});
  auto* placed = new PlacedInstance;
  placed->object = scenery;
  scenery->surface_object = placed;
  region_add_placed_instance(surface_, placed);
  step(w, 10);
  EXPECT_EQ(surface_->flags & 0x20, 0x20);
  EXPECT_EQ(ai->state, kObjectVanished);
  EXPECT_NE(team->state, kObjectAlive);
  EXPECT_NE(team->state, kObjectVanished);
  EXPECT_NE(own->state, kObjectAlive);
  EXPECT_NE(own->state, kObjectVanished);
  EXPECT_EQ(scenery->state, kObjectVanished);
  EXPECT_EQ(scenery->surface_object, nullptr);
  EXPECT_EQ(surface_->placed_instances, nullptr);
  EXPECT_EQ(w->state, kObjectVanished);
  const std::vector<DynamicObject*> markers = of_class(surface_, type_of("RANDOMC"));
  ASSERT_EQ(markers.size(), 1u);
  DynamicObject* m = markers[0];
  EXPECT_EQ(m->state, kObjectAlive);
  EXPECT_GT(nose(m).z, 0x3ff00000) << "facing straight up";
  EXPECT_EQ(m->position.x, 0);
  EXPECT_EQ(m->position.z, 0);
  EXPECT_EQ(m->disabled, 1);
  EXPECT_EQ(m->speed, 0);
  ASSERT_EQ(m->cargo_count, 1);
  EXPECT_EQ(m->cargo[0].item, 334);
  EXPECT_EQ(m->cargo[0].count, 1);
  EXPECT_EQ(m->home_base, &g_craft[kCraftCapitalShip]);

  // The region's own purge frees the marked objects in its next update.
  region_update_objects(10, surface_);
  EXPECT_EQ(of_class(surface_, type_of("WPNRANDOM")).size(), 0u);
  EXPECT_EQ(of_class(surface_, type_of("RANDOMC")).size(), 1u);
}

// Without a blast radius nothing is made, and the weapon is still spent at the ground.
TEST_F(GuidedStrike, NoRadiusNoBlastButTheFallEnds) {
  DynamicObject* w = falling("TORP1", -1);
  auto cls = std::make_unique<ClassRecord>(*w->object_class);
  cls->blast_radius = 0;
  w->object_class = w->class_record = cls.get();
  step(w, 10);
  EXPECT_EQ(w->state, kObjectVanished);
  EXPECT_EQ(of_class(surface_, type_of("TORP1")).size(), 1u);
  region_update_objects(10, surface_);
}

// From space to the ground: the entry within 4,500,000 of the planet puts the weapon high over
// the strike point nose down under the spectator camera; the region updates carry it down.
TEST_F(GuidedStrike, TheStrikeFromOrbitToTheGround) {
  SoundsHeard heard;
  NavItem* earth = item(earth_, "EARTH");
  ASSERT_NE(earth, nullptr);
  SpaceObject* planet = earth->static_object;
  ASSERT_NE(planet, nullptr);
  const Vec3 at{planet->placement.m[0][3], planet->placement.m[1][3], planet->placement.m[2][3]};
  const int32_t r = class_named("WPNRANDOM").blast_radius;
  auto strike_weapon = [&](int32_t range) {
    DynamicObject* w = flying(earth_, "WPNRANDOM", vec_add(at, Vec3{range, 0, 0}));
    w->life_ms = 20000;
    object_set_target(w, planet);
    w->order = kOrderEnterAtmosphere;
    w->route_destination = surface_->index;
    w->nav_region = surface_;
    w->nav_object = planet;
    w->ai_target_point = Vec3{5000, -7000, 0};
    return w;
  };
  DynamicObject* stays = strike_weapon(4500000);
  region_update_objects(100, earth_);
  EXPECT_EQ(stays->region, earth_) << "exactly at the range";
  EXPECT_EQ(g_planet_strike_pending, 0);
  object_vanish(stays);

  g_view_state = kViewTacticalMap;
  DynamicObject* w = strike_weapon(4499999);
  region_update_objects(100, earth_);
  ASSERT_EQ(w->region, surface_);
  EXPECT_FALSE(linked(earth_, w));
  EXPECT_TRUE(linked(surface_, w));
  EXPECT_EQ(w->order, kOrderTargetLock);
  EXPECT_EQ(w->target, nullptr);
  EXPECT_EQ(w->position.x, 5000);
  EXPECT_EQ(w->position.y, -7000);
  EXPECT_EQ(w->position.z, 2 * r + 450000);
  EXPECT_LT(nose(w).z, -0x3ff00000) << "nose straight down";
  EXPECT_EQ(g_view_state, kViewExternal);
  EXPECT_EQ(g_external_camera, 1);
  EXPECT_EQ(g_external_view, kExternalSpectator);
  EXPECT_EQ(g_view_object, nullptr);
  EXPECT_EQ(g_spectator_region, surface_);
  EXPECT_EQ(g_spectator_point.x, 5000);
  EXPECT_EQ(g_camera_distance, 1350);
  EXPECT_EQ(g_entry_camera_region, surface_);
  EXPECT_EQ(g_entry_camera_target, 2 * r);
  EXPECT_EQ(g_entry_camera_state, 1);
  EXPECT_EQ(g_planet_strike_pending, 1);
  std::vector<std::string> sounds = heard.take();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "TWEET.WAV"), 1) << "no follow-up sample";

  // The fall: phase 2 below 2R, 3 at the first blast, then the weapon is spent.
  bool seen_two = false, seen_three = false;
  int frames = 0;
  g_planet_strike_pending = 0;
  while (linked(surface_, w) && frames < 1000) {
    const int32_t z = w->position.z;
    const int before = g_entry_camera_state;
    g_terrain_loaded = 1;  // the view enters the surface again after the impact invalidates it
    region_update_objects(50, surface_);
    ++frames;
    if (g_entry_camera_state == 2 && before == 1) {
      seen_two = true;
      EXPECT_LT(z, 2 * r);
    }
    seen_three |= g_entry_camera_state == 3;
  }
  EXPECT_FALSE(linked(surface_, w)) << "spent and freed by the purge";
  EXPECT_TRUE(seen_two);
  EXPECT_TRUE(seen_three);
  EXPECT_EQ(g_planet_strike_pending, 0) << "set once, at the entry";
  EXPECT_EQ(of_class(surface_, type_of("RANDOMC")).size(), 1u);
  EXPECT_GT(frames, 40) << "a fall a player can watch";
}

}  // namespace
