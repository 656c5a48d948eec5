// Destruction and its aftermath, run on the starter classes and taken through the ageing of
// the explosion stages and the purge: the kill credit, the explosion stage of a model's parts,
// the cargo and escape pods a wreck leaves, a carrier's lost fighters, an interceptor's
// bail-out, the arena's rule, quiet removal, random cargo, and the blast.
#include <gtest/gtest.h>

#include <set>

#include "ai/ai.h"
#include "combat_fixture.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "world/mesh.h"
#include "world/spawn.h"

namespace {

class Destruction : public Combat {
 protected:
  void SetUp() override {
    g_tick_count = 0;
    g_ageing_ticks_done = 0;
    g_game_minutes = 0;
    Combat::SetUp();
  }
  void TearDown() override {
    g_tick_count = 0;
    g_ageing_ticks_done = 0;
    g_game_minutes = 0;
    Combat::TearDown();
  }
  // Objects of the class in the region, in list order.
  std::vector<DynamicObject*> of_class(const char* cls) const {
    std::vector<DynamicObject*> found;
    for (RenderItem* i = region_.objects; i; i = i->next) {
      auto* o = static_cast<DynamicObject*>(i);
      if (o->object_type == type_of(cls)) found.push_back(o);
    }
    return found;
  }
  // Runs the 100-ms ticks of ageing and then the purge.
  void age_and_purge(int ticks) {
    g_tick_count += ticks;
    region_age_objects(&region_);
    region_purge(&region_, 1);
  }
  bool in_region(const DynamicObject* o) const {
    for (RenderItem* i = region_.objects; i; i = i->next)
      if (i == o) return true;
    return false;
  }
  // Pilot i (0-7) holds the seat of interceptor 0 and sits in it.
  void seat(int16_t pilot, int16_t post) {
    ship_->roster[kFirstPilot + pilot]->SetPost(post);
    ship_->PlacePerson(static_cast<int16_t>(kFirstPilot + pilot), kCompartmentInterceptorFirst);
  }
  int kills(int16_t pilot) const { return dynamic_cast<Pilot*>(ship_->roster[kFirstPilot + pilot])->Kills(); }
};

// A projectile destroyed by a killer credits nobody and reports nothing, but explodes; a ship
// destroyed by an interceptor in flight is its pilot's kill (the copilot's when the pilot is
// dead and the copilot lives), reported and logged.
TEST_F(Destruction, AKillIsCreditedToTheInterceptorsLivePilotAndAShotCreditsNobody) {
  CraftRecord* interceptor = own_craft(1, "INTERCEPTOR");
  seat(0, kPostPilot);
  seat(1, kPostCopilot);
  watch_region();
  auto* shot = new Projectile;
  projectile_init(shot, &region_, type_of("LASER6"), nullptr);
  ASSERT_TRUE(region_add_projectile(&region_, shot));
  object_destroy(shot, interceptor, 1);
  EXPECT_EQ(shot->state, 0);
  EXPECT_EQ(kills(0) + kills(1), 0);
  EXPECT_EQ(radio_calls(1, "PILOT_KILL"), 0);

  struct Case {
    bool pilot_dead, copilot_dead;
    int pilot_kills, copilot_kills;
  // A dead pilot has left its seat: with both dead nobody is found to credit.
  } cases[] = {{false, false, 1, 0}, {true, false, 1, 1}, {true, true, 1, 1}};
  int id = 2100;
  for (const Case& c : cases) {
    if (c.pilot_dead) ship_->KillPerson(kFirstPilot);
    if (c.copilot_dead) ship_->KillPerson(kFirstPilot + 1);
    DynamicObject* victim = spawn("STINGRAY", Vec3{0, 100000, 0});
    give_probe(victim, ++id);
    object_destroy(victim, interceptor, 1);
    EXPECT_EQ(kills(0), c.pilot_kills);
    EXPECT_EQ(kills(1), c.copilot_kills);
    EXPECT_TRUE(probe_seen(victim, kProbeDestroyed)) << "its destroyed handler ran";
    EXPECT_TRUE(probe_seen(victim, kProbeRemoved)) << "then its removed handler";
    EXPECT_TRUE(probe_seen(victim, kFlagDestroyed));
  }
  EXPECT_EQ(radio_calls(1, "PILOT_KILL"), 2) << "with both dead nobody is left to call it";
  EXPECT_EQ(system_posts("MUL/MIL STINGRAY DESTROYED BY IC-1"), 3) << "relayed by the watching probe";
  EXPECT_EQ(log_lines("MUL/MIL STINGRAY destroyed"), 3);
  EXPECT_EQ(log_lines("MUL/MIL STINGRAY destroyed by IC-1"), 3);
  EXPECT_EQ(log_lines("MUL/MIL STINGRAY exploded"), 3);
}

// The explosion stage is the smallest stage of the model's explosion parts, 0 without any; the
// stages count only within -127..125, so no part can leave a wreck alive, vanished or docked.
TEST_F(Destruction, TheExplosionStageIsTheSmallestOfTheModelsPartsWithinWhatAStateCounts) {
  struct Case {
    std::vector<int16_t> stages;  // of animated faces
    int8_t state;
  } cases[] = {
      {{}, 0},         {{5, 3, 9}, 3},  {{126}, 125},    {{127}, 125},
      {{-128}, -127},  {{-130}, -127},  {{300, 40}, 40}, {{-6, 0}, -6},
  };
  for (const Case& c : cases) {
    Mesh* model = mesh_new();
    // A plain face and a placed sub-object with small words at +44 are no explosion parts.
    face_set_explosion_stage(mesh_add_face(model, 5, false, 0), -100);
    mesh_add_object(model)->flags = kObjectFlagBase | kFaceAnimated;
    for (int16_t stage : c.stages) {
      MeshFace* f = mesh_add_face(model, 5, true, 0);
      f->flags |= kFaceAnimated;
      face_set_explosion_stage(f, stage);
    }
    DynamicObject* o = spawn("STINGRAY", Vec3{0, 0, 100000});
    o->model = model;
    object_destroy(o, nullptr, 0);
    EXPECT_EQ(o->state, c.state) << c.stages.size();
    o->model = nullptr;
    mesh_free(model);
  }
  DynamicObject* zeratha = spawn("ZERATHA");
  object_destroy(zeratha, nullptr, 0);
  EXPECT_EQ(zeratha->state, -8) << "its starter model burns before it blasts";
}

// The capital ship never launches its first four escape pods: of its six, pods 4 and 5 leave.
TEST_F(Destruction, TheCapitalShipKeepsItsFirstFourEscapePods) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ASSERT_EQ(ship->pods_left, 6);
  object_destroy(ship, nullptr, 1);
  EXPECT_EQ(of_class("ESCAPEPOD").size(), 2u);
}

// A cargo carrier's whole hold, its persons left out, goes into its first pod, a loaded cargo
// pod that holds still for good; each later pod is, by a draw, a cargo pod with random cargo
// and a life of 10 to 30 minutes, or an escape pod.
TEST_F(Destruction, ACarriersHoldGoesIntoItsFirstPodWithoutItsPersons) {
  struct Case {
    uint32_t seed;
    const char* second;  // the class of the second pod
  } cases[] = {{1, "CARGO"}, {3, "ESCAPEPOD"}};  // first draws 41 and 48
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    DynamicObject* carrier = spawn("ZERATHA");
    carrier->cargo = new CargoEntry[3]{{5, 10}, {345, 2}, {20, 3}};
    carrier->cargo_count = 3;
    crt_srand(c.seed);
    object_destroy(carrier, nullptr, 1);
    EXPECT_EQ(carrier->cargo_count, 0);
    const std::vector<DynamicObject*> loaded = of_class("CARGO2");
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0]->cargo_count, 2);
    EXPECT_EQ(loaded[0]->cargo[0].item, 5);
    EXPECT_EQ(loaded[0]->cargo[0].count, 10);
    EXPECT_EQ(loaded[0]->cargo[1].item, 20);
    EXPECT_EQ(loaded[0]->cargo[1].count, 3);
    EXPECT_EQ(loaded[0]->life_ms, 0);
    EXPECT_EQ(loaded[0]->order, kOrderHold);
    const std::vector<DynamicObject*> second = of_class(c.second);
    ASSERT_EQ(second.size(), 1u);
    if (std::string(c.second) == "CARGO") {
      EXPECT_GE(second[0]->life_ms, 600000);
      EXPECT_LT(second[0]->life_ms, 1800000);
      EXPECT_LE(second[0]->cargo_count, 20);
    }
    for (RenderItem* i = region_.objects; i; i = i->next) object_vanish(static_cast<DynamicObject*>(i));
    region_purge(&region_, 0);
  }
}

// A pod that the draw makes a cargo pod, from a ship with an empty hold, draws its cargo first
// and then its life.
TEST_F(Destruction, ARandomCargoPodDrawsItsCargoThenItsLife) {
  DynamicObject* ship = spawn("ZERATHA");
  ship->pods_left = 1;
  DynamicObject* scratch = spawn("CARGO", Vec3{0, 900000, 0});
  uint32_t seed = 1;
  while (crt_srand(seed), (crt_rand() & 1) == 0) ++seed;  // the first draw makes it a cargo pod
  crt_srand(seed);
  object_destroy(ship, nullptr, 1);
  const std::vector<DynamicObject*> pods = of_class("CARGO");
  ASSERT_EQ(pods.size(), 2u);
  const DynamicObject* pod = pods[0] == scratch ? pods[1] : pods[0];

  // The draws again: the pod's kind, its roll at launch, the number of entries, the cargo, the life.
  crt_srand(seed);
  crt_rand();
  if (class_named("CARGO").turn_step[0] != 0) crt_rand();
  object_random_cargo(scratch, crt_rand() % 21, 1);
  const int32_t life = (crt_rand() % 20000) * 60 + 600000;
  EXPECT_EQ(pod->life_ms, life);
  ASSERT_EQ(pod->cargo_count, scratch->cargo_count);
  ASSERT_GT(pod->cargo_count, 0);
  for (int i = 0; i < pod->cargo_count; ++i) {
    EXPECT_EQ(pod->cargo[i].item, scratch->cargo[i].item) << i;
    EXPECT_EQ(pod->cargo[i].count, scratch->cargo[i].count) << i;
  }
}

// A ship without pods leaves its hold, persons left out, in a cargo pod behind it; item codes
// that are no item (from mission or save data) are passed over. A cargo pod's own load goes
// up with it.
TEST_F(Destruction, AShipWithoutPodsLeavesItsHoldBehindIt) {
  DynamicObject* pod = spawn("CARGO2");
  pod->cargo = new CargoEntry[1]{{7, 12}};
  pod->cargo_count = 1;
  ASSERT_EQ(pod->pods_left, 0);
  object_destroy(pod, nullptr, 1);
  EXPECT_EQ(objects().size(), 1u) << "no pod of a pod";

  DynamicObject* freighter = spawn("LACE");
  freighter->cargo = new CargoEntry[4]{{350, 4}, {7, 12}, {9999, 5}, {-3, 2}};
  freighter->cargo_count = 4;
  object_destroy(freighter, nullptr, 1);
  const std::vector<DynamicObject*> pods = of_class("CARGO");
  ASSERT_EQ(pods.size(), 1u);
  ASSERT_EQ(pods[0]->cargo_count, 1);
  EXPECT_EQ(pods[0]->cargo[0].item, 7);
  EXPECT_EQ(pods[0]->life_ms, 0);
  EXPECT_LT(vec_dot_fixed(pods[0]->position.x, pods[0]->position.y, pods[0]->position.z, 1 << 30, 0, 0), 0)
      << "behind it";
}

// A carrier's fighter lost in flight is back in its list as lost, resupplied 1800 game minutes
// on; the carrier's own loss hands its fighters in flight to its owner.
TEST_F(Destruction, ALostFighterWaitsForResupplyAndACarriersFightersPassToItsOwner) {
  DynamicObject* base = spawn("BASE", Vec3{0, 500000, 0});
  DynamicObject* carrier = spawn("ZERATHA");
  carrier->owner = base;
  auto launch = [&](int n) {
    auto* f = static_cast<DynamicObject*>(object_launch(&region_, kLaunchFighter, n, nullptr, carrier, 0, nullptr));
    carrier->fighters[n].launched = f;
    return f;
  };
  DynamicObject* lost = launch(0);
  DynamicObject* flying = launch(1);
  ASSERT_EQ(lost->owner, carrier);
  g_game_minutes = 500;
  object_destroy(lost, nullptr, 1);
  EXPECT_EQ(carrier->fighters[0].launched, nullptr);
  EXPECT_EQ(carrier->fighters[0].state, kFighterLost);
  EXPECT_EQ(carrier->fighters[0].ready_minute, 2300);
  EXPECT_EQ(log_lines("MUL/MIL ZERATHA fighter 0 destroyed (resupply in 1800 minutes)"), 1);
  object_destroy(carrier, nullptr, 0);
  EXPECT_EQ(flying->owner, base);
}

// An interceptor in flight whose crew bails out keeps its slot: the craft record flies on as
// the escape pod (back to the capital ship in space, landing with BAIL OUT on a surface), and
// the pod's own record takes the wreck, which explodes, ages and is freed.
TEST_F(Destruction, ABailingInterceptorsSlotFliesOnAsItsPodAndTheWreckIsFreed) {
  for (const uint8_t surface : {0, 7}) {
    SCOPED_TRACE(surface);
    region_.surface_kind = surface;
    CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{0, 500000, 0});
    CraftRecord* interceptor = own_craft(1, "INTERCEPTOR");
    g_current_craft = interceptor;
    ship_->interceptors[0].state = kCraftDeployed;
    object_destroy(interceptor, nullptr, 1);
    EXPECT_EQ(interceptor->object_type, type_of("ESCAPEPOD"));
    EXPECT_EQ(interceptor->state, kObjectAlive);
    EXPECT_EQ(interceptor->status, kCraftStatusBailedOut);
    EXPECT_EQ(interceptor->pilot_life, 0);
    EXPECT_EQ(interceptor->owner, ship);
    EXPECT_EQ(ship_->interceptors[0].state, kCraftEjected);
    EXPECT_EQ(g_view_object, interceptor) << "the view follows the record";
    if (surface) {
      EXPECT_EQ(interceptor->order, kOrderBailOut);
      EXPECT_EQ(interceptor->action, kActionLand);
    } else {
      EXPECT_EQ(interceptor->order, kOrderReturnToBase);
      EXPECT_EQ(interceptor->target, ship);
    }
    std::vector<DynamicObject*> wrecks;
    for (DynamicObject* o : of_class("INTERCEPTOR"))
      if (o != interceptor) wrecks.push_back(o);
    ASSERT_EQ(wrecks.size(), 1u);
    DynamicObject* wreck = wrecks[0];
    ASSERT_NE(wreck->model, nullptr);
    EXPECT_STREQ(wreck->model->name, "ICBODY.3DC");
    EXPECT_EQ(wreck->state, 0);
    // The pod leaves from within the wreck: neither bumps the other while the wreck is in play.
    EXPECT_EQ(interceptor->touched, wreck);
    EXPECT_EQ(wreck->touched, interceptor);
    EXPECT_EQ(interceptor->immunity_ms, 0) << "no timer runs it out";
    // The call comes after the crew has left in its pod and the slot no longer flies as an
    // interceptor: nobody aboard makes it.
    EXPECT_EQ(radio_calls(1, "PILOT_BAILOUT"), 0);
    age_and_purge(125);
    EXPECT_TRUE(in_region(wreck)) << "at stage 125";
    age_and_purge(1);
    EXPECT_FALSE(in_region(wreck)) << "freed at 126";
    EXPECT_TRUE(in_region(interceptor));
    EXPECT_EQ(interceptor->touched, nullptr) << "the freed wreck is forgotten";
    region_remove_object(&region_, interceptor, 1);
    region_remove_object(&region_, ship, 1);
    while (Projectile* p = region_.projectiles) {  // the blast's fragments
      region_.projectiles = static_cast<Projectile*>(p->next);
      delete p;
    }
  }
}

// Without a pod the interceptor is written off, except in the arena.
TEST_F(Destruction, InTheArenaALostInterceptorIsNotWrittenOff) {
  for (const uint16_t assignment : {uint16_t{0}, kAssignmentArena}) {
    ship_->assignment = assignment;
    ship_->interceptors[0].state = kCraftDeployed;
    CraftRecord* interceptor = own_craft(1, "INTERCEPTOR");
    object_destroy(interceptor, nullptr, 0);
    EXPECT_EQ(interceptor->status, kCraftStatusAboard);
    EXPECT_EQ(ship_->interceptors[0].state, assignment == kAssignmentArena ? kCraftDeployed : kCraftDestroyed);
    EXPECT_TRUE(of_class("ESCAPEPOD").empty());
    region_remove_object(&region_, interceptor, 1);
  }
}

// A wreck counts its stages up once per tick, is detached at 30, and the purge frees it once it
// reaches 126; destroying it again changes nothing.
TEST_F(Destruction, AWreckAgesThroughItsStagesAndThePurgeFreesIt) {
  DynamicObject* wreck = spawn("NIGHTWING");  // a class without a respawn delay
  DynamicObject* hunter = spawn("STINGRAY", Vec3{100000, 0, 0});
  object_set_target(hunter, wreck);
  object_destroy(wreck, hunter, 1);
  object_destroy(wreck, hunter, 1);
  EXPECT_EQ(log_lines("MUL/MIL NIGHTWING exploded"), 1);
  age_and_purge(29);
  EXPECT_EQ(wreck->state, 29);
  EXPECT_EQ(hunter->target, wreck);
  age_and_purge(1);
  EXPECT_EQ(hunter->target, nullptr) << "detached at stage 30";
  age_and_purge(95);
  EXPECT_TRUE(in_region(wreck));
  age_and_purge(1);
  EXPECT_FALSE(in_region(wreck));
}

// Vanishing marks an object for the next purge; a stolen interceptor is lost with it, and the
// player's own craft vanishing in the arena ends the game.
TEST_F(Destruction, VanishingMarksTheObjectForThePurgeAndSettlesTheOwnCraft) {
  DynamicObject* pod = spawn("CARGO");
  give_probe(pod, 2107);
  script_flag_set(kFlagPresent, 2107);
  object_vanish(pod);
  object_vanish(pod);
  EXPECT_EQ(pod->state, kObjectVanished);
  EXPECT_EQ(pod->life_ms, -1);
  EXPECT_EQ(pod->action, kActionHalt);
  EXPECT_EQ(log_lines("MUL/MIL CARGO vanished"), 2);
  EXPECT_TRUE(probe_seen(pod, kProbeRemoved)) << "a scripted object's removed event";
  EXPECT_FALSE(probe_seen(pod, kFlagPresent));
  region_purge(&region_, 0);
  EXPECT_TRUE(of_class("CARGO").empty());

  CraftRecord* stolen = own_craft(2, "INTERCEPTOR");
  stolen->status = kCraftStatusStolenFlying;
  ship_->assignment = kAssignmentArena;
  g_current_craft = stolen;
  g_loop_exit = kLoopRuns;
  object_vanish(stolen);
  EXPECT_EQ(ship_->interceptors[1].state, kCraftDestroyed);
  EXPECT_EQ(stolen->status, kCraftStatusAboard);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  g_loop_exit = kLoopRuns;
}

// Random cargo: n entries (as a byte) of the count given, each an item of the first 331 whose
// weight the budget still held; all together lighter than the budget of 50 to 449.
TEST_F(Destruction, RandomCargoStaysWithinItsWeightBudget) {
  DynamicObject* pod = spawn("CARGO");
  object_random_cargo(pod, 0, 3);
  EXPECT_EQ(pod->cargo, nullptr);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    crt_srand(seed);
    const int budget = [] {
      const uint32_t state = crt_rand_state();
      const int b = crt_rand() % 400 + 50;
      crt_srand(state);
      return b;
    }();
    object_random_cargo(pod, 20, 3);
    ASSERT_EQ(pod->cargo_count, 20);
    int weight = 0, taken = 0;
    for (int i = 0; i < pod->cargo_count; ++i) {
      const CargoEntry& e = pod->cargo[i];
      if (e.count == 0) continue;
      ++taken;
      EXPECT_EQ(e.count, 3);
      ASSERT_LT(e.item, 331);
      weight += g_items_idx[e.item].Weight();
    }
    EXPECT_GT(taken, 0);
    EXPECT_LT(weight, budget) << seed;
  }
  object_random_cargo(pod, 300, 1);
  EXPECT_EQ(pod->cargo_count, 44) << "the count is a byte";
}

// ---- the blast ----

struct Fragment {
  int type;
  Vec3 velocity;
  bool textured;  // trails a contrail and shows one of the ship's textures
};

std::vector<Fragment> fragments(const RegionRecord& region) {
  std::vector<Fragment> list;
  for (const RenderItem* i = region.projectiles; i; i = i->next) {
    const auto* p = static_cast<const Projectile*>(i);
    const bool textured = (p->flags & kObjectFlagContrail) && p->fragment_texture;
    list.insert(list.begin(), {p->object_type, p->velocity, textured});  // the list holds the newest first
  }
  return list;
}

// A seeded golden run: a HELLRAISER's blast gives the same shockwave, the same number of
// fragments of the same kinds and the same first velocities every time. Its kinds by rand() & 3
// come out 3, 1, 2, 3, 3, 3, 3, 2, 1, 1, 2, 3, 1, 2, 1: torpedoes for 1, its size class for 2
// and 3, and 3 also with a contrail and one of its textures.
TEST_F(Destruction, AHellraisersBlastIsTheSameEveryRun) {
  g_settings[31] = 1;
  DynamicObject* o = spawn("HELLRAISER");
  o->velocity = Vec3{32000, 0, 0};
  o->state = 0;
  crt_srand(99);
  object_blast(o);
  EXPECT_EQ(o->blast_timer, 149);
  EXPECT_EQ(o->blast_kind, 2);
  EXPECT_EQ(o->blast_size, 0x15000);
  const std::vector<Fragment> made = fragments(region_);
  ASSERT_EQ(made.size(), 15u) << "factor 3 x setting 1 x 5";
  const int torpedo = type_of("TORP1"), frag = type_of("FRAG2");  // its model radius is in class 2
  const int kinds[15] = {3, 1, 2, 3, 3, 3, 3, 2, 1, 1, 2, 3, 1, 2, 1};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(made[i].type, kinds[i] == 1 ? torpedo : frag) << i;
    EXPECT_EQ(made[i].textured, kinds[i] == 3) << i;
  }
  const Vec3 first[3] = {{-36827, 8146, -72398}, {-66275, -85516, -152352}, {-173747, -30830, -342703}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(made[i].velocity.x, first[i].x) << i;
    EXPECT_EQ(made[i].velocity.y, first[i].y) << i;
    EXPECT_EQ(made[i].velocity.z, first[i].z) << i;
  }
}

// A model radius exactly on a size threshold stays in the class below it.
TEST_F(Destruction, FragmentsTakeTheLargestSizeWhoseThresholdTheRadiusExceeds) {
  g_settings[31] = 3;
  struct Row {
    int32_t radius;
    int size;
  };
  const Row rows[] = {{1000, 0},  {1001, 0},  {3000, 0},     {3001, 1},     {12000, 1},
                      {12001, 2}, {367001, 5}, {1224000, 5}, {1224001, 6}};
  DynamicObject* o = spawn("HELLRAISER");
  ASSERT_NE(o->model, nullptr);
  const int32_t radius = o->model->radius;
  const int laser = type_of("LASER6"), torpedo = type_of("TORP1");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.radius);
    o->model->radius = r.radius;
    crt_srand(99);
    object_blast(o);
    std::set<int> sizes;
    for (const Fragment& f : fragments(region_))
      if (f.type != laser && f.type != torpedo) sizes.insert(f.type);
    EXPECT_EQ(sizes, std::set<int>{type_of(("FRAG" + std::to_string(r.size)).c_str())});
    while (Projectile* p = region_.projectiles) {
      region_.projectiles = static_cast<Projectile*>(p->next);
      delete p;
    }
  }
  o->model->radius = radius;
}

// Blasts by class and setting: classes 5-9 make none, nor do types without a shockwave or
// fragments (a drone, 27), a cargo pod (4) makes both, the setting counts only within 0-3, a
// guided weapon's shockwave comes only with its random kind, and the planet-entry camera
// keeps the fragments away.
TEST_F(Destruction, TheBlastFollowsTheClassTheSettingAndTheEntryCamera) {
  struct Case {
    const char* cls;
    int16_t setting;
    int entry_camera;
    bool shockwave;
    size_t fragments;
  } cases[] = {
      {"PROBE", 3, 0, false, 0},    {"STINGRAY", 2, 0, true, 20}, {"STINGRAY", 9, 0, true, 30},
      {"STINGRAY", -4, 0, true, 0}, {"STINGRAY", 2, 1, true, 0},  {"CARGO", 3, 0, true, 15},
      {"DRONE", 3, 0, false, 0},    {"TORP1", 3, 0, false, 0},    {"WPN258", 3, 0, true, 0},
  };
  g_class_records[type_of("PROBE")].type = 5;  // a small craft of the types 5-9
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    g_settings[31] = c.setting;
    g_entry_camera_state = c.entry_camera;
    DynamicObject* o = spawn(c.cls);
    o->state = 0;
    object_blast(o);
    EXPECT_EQ(o->blast_timer != 0, c.shockwave);
    EXPECT_EQ(fragments(region_).size(), c.fragments);
    while (Projectile* p = region_.projectiles) {
      region_.projectiles = static_cast<Projectile*>(p->next);
      delete p;
    }
    object_vanish(o);
  }
  g_entry_camera_state = 0;
}

}  // namespace
