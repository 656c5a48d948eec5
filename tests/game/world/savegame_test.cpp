// Whole save games of the starter world: the round trip of a world flown some frames, the
// loader's edges, a table of damaged files, and the file that replaces the old save.
#include "world/savegame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "cockpit/cockpit.h"
#include "fuzz/save_read_back.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"
#include "terrain/terrain.h"
#include "tests/debug_log.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "world/alliance.h"
#include "world/combat.h"
#include "world/craftlaunch.h"
#include "world/events.h"
#include "world/names.h"
#include "world/routes.h"
#include "world/savecheck.h"
#include "world/update.h"
#include "world_test_util.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

int no_present(const uint8_t*, int, int) { return 1; }
void no_dacs(int, int, const uint8_t*) {}

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Where a 4-byte little-endian value, or a text, stands in the image (it must stand once).
size_t offset_of(const Bytes& image, const void* pattern, size_t n) {
  const auto* p = static_cast<const uint8_t*>(pattern);
  const auto at = std::search(image.begin(), image.end(), p, p + n);
  EXPECT_NE(at, image.end());
  EXPECT_EQ(std::search(at + 1, image.end(), p, p + n), image.end()) << "the pattern stands twice";
  return static_cast<size_t>(at - image.begin());
}
size_t offset_of_word(const Bytes& image, int32_t word) {
  const uint8_t b[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
  return offset_of(image, b, 4);
}
// A craft's field stands twice: in its image and in its dynamic block, the later.
size_t block_offset_of_word(const Bytes& image, int32_t word) {
  const uint8_t b[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
  const auto at = std::find_end(image.begin(), image.end(), b, b + 4);
  EXPECT_NE(at, image.end());
  return static_cast<size_t>(at - image.begin());
}

// The offset just past the nth marker of that text (its length byte, its text and its NUL).
size_t after_marker(const Bytes& image, const char* marker, int nth = 0) {
  const size_t n = std::strlen(marker) + 1;
  auto at = image.begin();
  for (int k = 0; k <= nth; ++k) {
    at = std::search(k == 0 ? at : at + 1, image.end(), marker, marker + n);
    EXPECT_NE(at, image.end()) << marker << " " << nth;
    if (at == image.end()) return 0;
  }
  return static_cast<size_t>(at - image.begin()) + n;
}
// The header's end byte, the first 1A of the file.
size_t header_end(const Bytes& image) {
  return static_cast<size_t>(std::find(image.begin(), image.end(), kSaveHeaderEnd) - image.begin());
}
void put16(Bytes* image, size_t at, int16_t v) {
  (*image)[at] = uint8_t(v);
  (*image)[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes* image, size_t at, int32_t v) {
  for (int k = 0; k < 4; ++k) (*image)[at + k] = uint8_t(v >> (8 * k));
}

// Where two images first differ, for a readable failure.
std::string first_difference(const Bytes& a, const Bytes& b) {
  const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (pa == a.end() && pb == b.end()) return "none";
  return "at byte " + std::to_string(pa - a.begin()) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size());
}

// Sentinels: values that stand once in a file, next to the fields a test damages.
constexpr int32_t kRaiderJink = 0x5a5a1234;
constexpr int32_t kRaiderGunTimer = 0x5a5a2345;
constexpr int32_t kCraftWaypointValue = 0x5a5a3456;
constexpr int32_t kCameraYaw = 0x5a5a4567;
constexpr int32_t kAcmDeadline = 0x5a5a5678;
constexpr int32_t kRaiderOrderParam = 0x5a5a6789;
constexpr int32_t kWingOrderParam = 0x5a5a789a;
constexpr int32_t kRaiderPatrolTimer = 0x5a5a89ab;
constexpr int32_t kShipJink = 0x5a5a9abc;
constexpr const char* kScript = "SCRIPT-OF-THE-RAIDER";

// The starter world as a new game builds it: every region of space loaded and the capital
// ship in flight beside the start region's first static; flushed again at the end. Files are
// written in a scratch working folder.
class SavedWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.path().empty());
    world_set_exit_hook(throw_world_exit);
    language_clear();
    use_starter_databases();
    starter_world_load();
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    ASSERT_EQ(sintab_load(), 1);
    light_ = g_light_direction;
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    ship_ = std::make_unique<PlayerShip>();
    crt_srand(4);
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    gl_open();
    gl_set_present_hook(no_present);
    palette_set_dacs_hook(no_dacs);
    g_frame_ms = 100;
    restart();
    ASSERT_EQ(g_current_craft, &g_craft[kCraftCapitalShip]);
    // The tests queue the timed events they save; the mission's own (its signals and the
    // autogen runs) are left out.
    event_queue_free(&g_event_queue);
    earth_ = region_find("EARTHZ");
    mars_ = region_find("MARSZ");
  }
  void TearDown() override {
    flush_game();
    acm_free();
    g_current_craft = nullptr;
    scene_reset();
    g_light_direction = light_;
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    starter_world_free();
    palette_set_dacs_hook(nullptr);
    gl_set_present_hook(nullptr);
    gl_close();
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    world_set_exit_hook(nullptr);
    close_log();
    reset_saved_globals();
  }

  // The globals a loaded game sets, as the program starts with them.
  static void reset_saved_globals() {
    g_save_slot = -1;
    g_message_window_flag = 0;
    g_player_side = 1;
    g_player_caste = 0;
    g_autogen = 1;
    g_view_state = 0;
    g_hud_hidden = 0;
    g_external_camera = 0;
    g_camera_yaw = g_camera_pitch = g_camera_roll = g_camera_distance = 0;
    g_acm_skip_enabled = 0;
    g_bases_captured = 0;
    g_acm_deadline = 0;
    g_acm_state = 0;
    acm_set_step(-1);
    std::memset(g_race_relations, 0, sizeof g_race_relations);
    std::fill(std::begin(g_script_flags), std::end(g_script_flags), 0);
    g_message_duration = 2;
    g_tacops_flags = 0x7f;
    g_tacops_contact_filter = 0x7f7ff9;
    for (int n = 0; n < kWaypointPlans; ++n) waypoint_plan_reset(n);
    g_team_plan_map.fill(kNoTeamPlan);
  }

  static int type_of(const char* name) { return class_find_by_name(name)->concrete_index; }
  static DynamicObject* spawn(RegionRecord* region, const char* cls, const Vec3& at, int16_t id) {
    DynamicObject* o = dynamic_init(new DynamicObject, region, type_of(cls), nullptr);
    region_add_object(region, o, nullptr);
    object_place_facing(o, at, vec_add(at, Vec3{1000, 0, 0}));
    o->dynamic_id = id;
    return o;
  }
  // Interceptor 1, or a shuttle with a flight engineer aboard, launched from the capital ship.
  CraftRecord* launch(int slot) {
    g_player_ship->power[kLaunchControlConsumer] = kLaunchControlReady;
    if (slot >= kShuttleFirst && slot <= kShuttleLast) {
      const auto engineer = static_cast<int16_t>(kFirstFlightEngineer + slot - kShuttleFirst);
      g_player_ship->SetPersonPost(engineer, static_cast<int16_t>(kPostShuttle + slot - kShuttleFirst));
      g_player_ship->PlacePerson(engineer, static_cast<int16_t>(kCompartmentShuttleFirst + slot - kShuttleFirst));
    }
    CraftRecord* c = &g_craft[slot];
    EXPECT_NE(craft_launch(c, &g_craft[kCraftCapitalShip]), 0) << slot;
    return c;
  }
  CraftRecord* launch_interceptor() { return launch(kInterceptorFirst); }
  static constexpr int kLaunchControlConsumer = 14;
  static constexpr uint16_t kLaunchControlReady = 5;
  // The dynamic object of that id in the region's list, or null.
  static DynamicObject* find(RegionRecord* region, int16_t id) {
    for (RenderItem* i = region->objects; i; i = i->next)
      if (static_cast<DynamicObject*>(i)->dynamic_id == id) return static_cast<DynamicObject*>(i);
    return nullptr;
  }
  // Where an object stands in the file: its region and serial as the last save or load gave.
  static std::pair<int, int> key(SpaceObject* o) {
    if (!o) return {-1, -1};
    return {item_save_region(o), object_serial(o)};
  }

  // The world emptied and the mission's steps and zones read again, as restart does before it
  // loads.
  static void flush_for_load() {
    flush_game();
    acm_load();
    mission_zones_load();
  }
  void reload(const Bytes& image) {
    flush_for_load();
    ASSERT_EQ(load_game_image(image.data(), image.size()), 1);
  }
  WorldExit load_exit(const Bytes& image) {
    flush_for_load();
    return world_exit_of([&] { load_game_image(image.data(), image.size()); });
  }
  void open_log() {
    g_log_file = std::tmpfile();
    g_log_level = 1;
  }
  static void close_log() {
    if (g_log_file) std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = 0;
  }

  // The world a damaged-file test starts from: a raider in Mars with sentinels beside the
  // fields the tests damage, a script and a target in Earth, and a wing in tow behind it.
  Bytes sentinel_image() {
    launch_interceptor();
    DynamicObject* raider = spawn(mars_, "ZERATHA", Vec3{100000, 0, 0}, 300);
    raider->jink_timer = kRaiderJink;
    raider->gun_timer = kRaiderGunTimer;
    raider->order_param = kRaiderOrderParam;
    raider->patrol_timer = kRaiderPatrolTimer;
    DynamicObject* wing = spawn(mars_, "NIGHTWING", Vec3{150000, 0, 0}, 301);
    wing->order_param = kWingOrderParam;
    raider->tow = wing;
    wing->towed_by = raider;
    g_craft[kCraftCapitalShip].jink_timer = kShipJink;
    object_set_target(raider, &g_craft[kCraftCapitalShip]);
    raider->script_text[kScriptBuffer] = new char[std::strlen(kScript) + 1];
    std::strcpy(raider->script_text[kScriptBuffer], kScript);
    raider->script_length = static_cast<int16_t>(std::strlen(kScript));
    raider->script_start_order = raider->script_text[kScriptBuffer];
    g_craft[kCraftCapitalShip].waypoint_value = kCraftWaypointValue;
    g_camera_yaw = kCameraYaw;
    // The mission's second step running.
    acm_load();
    acm_set_step(1);
    g_acm_state = kAcmRunning;
    g_acm_deadline = kAcmDeadline;
    route_find(earth_, mars_);
    event_add(kEventOneOff, nullptr, 1000, &g_event_queue, 0, 3, 0);
    return save_game_image();
  }

  ScratchWorkDir work_{"vork_savegame"};
  std::unique_ptr<PlayerShip> ship_;
  RegionRecord* earth_ = nullptr;
  RegionRecord* mars_ = nullptr;
  int32_t sines_[kSineTableEntries] = {};
  const Vec3* light_ = nullptr;
};

// ---- the round trip ----

TEST_F(SavedWorld, AWorldFlownSavedLoadedAndSavedAgainGivesTheSameFile) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  CraftRecord* ic = launch_interceptor();
  ic->alliance_override = 3;
  const Vec3 near = ship->position;
  DynamicObject* towed = spawn(earth_, "STINGRAY", vec_add(near, Vec3{80000, 0, 0}), 201);
  ic->tow = towed;
  towed->towed_by = ic;
  // A craft in tow: the capital ship tows shuttle 2.
  CraftRecord* shuttle = launch(kShuttleFirst + 1);
  ship->tow = shuttle;
  shuttle->towed_by = ship;
  DynamicObject* raider = spawn(mars_, "ZERATHA", Vec3{100000, 0, 0}, 202);
  DynamicObject* wing = spawn(mars_, "NIGHTWING", Vec3{150000, 0, 0}, 203);
  object_set_target(raider, ship);  // across regions
  ship->hud_target = raider;
  // Two attackers of the interceptor: the loader gives their list back reversed.
  object_mark_hostile(ic, towed);
  object_mark_hostile(ic, raider);
  wing->leader = raider;
  raider->fighters[0].launched = wing;
  raider->fighters[0].state = 1;
  ship->probes[2].object = wing;
  ship->mounts[1].locked_target = raider;
  // Scenery: a static of Earth destroyed and one of Mars (whose group keeps its children's
  // states) damaged.
  SpaceObject* station = earth_->nav_items[2].static_object;
  object_destroy(station, nullptr, 0);
  SpaceObject* gate = mars_->nav_items[1].static_object;
  gate->structure = 120;
  WaypointPlan& plan = waypoint_plans_data()[kInterceptorFirst];
  plan.kind[0] = kWaypointObject;
  plan.object[0] = gate;
  plan.kind[1] = kWaypointPosition;
  plan.position[1] = Vec3{1, 2, 3};
  plan.region[1] = mars_;
  plan.action[0] = 203;
  plan.action[1] = kWaypointTaskWait;
  plan.selected = 1;
  plan.progress = 0;
  plan.reminder_minute = 136421;
  g_team_plan_map[5] = 1;
  g_recent_ordered[0] = ic;
  g_priority_list[3] = raider;
  g_view_object = towed;
  g_message_history[0] = new char[6];
  std::strcpy(g_message_history[0], "HELLO");
  g_race_relations[2][3] = 40;
  g_message_duration = 5;
  // Two anomalies in Earth, the second with its glows, which the towed craft travels in; and
  // surface objects: one for the towed craft, one without object, one not saved.
  auto* first_anomaly = new HyperspaceAnomaly();
  auto* glowing = new HyperspaceAnomaly();
  first_anomaly->next = glowing;
  first_anomaly->duration_ms = 3000;
  glowing->radius = 900;
  glowing->state = kAnomalyOpen;  // mid-jump
  glowing->elapsed_ms = 1234;
  glowing->duration_ms = 15000;
  glowing->entry_glow = anomaly_glow_new(earth_, glowing, Vec3{1, 2, 3});
  glowing->exit_glow = anomaly_glow_new(earth_, glowing, Vec3{4, 5, 6});
  earth_->anomalies = first_anomaly;
  towed->anomaly = glowing;
  for (int32_t flags : {kPlacedNotSaved, 0, kPlacedDestroyed}) {
    auto* p = new PlacedInstance();
    p->id = flags + 10;
    p->flags = flags;
    p->object = flags == kPlacedDestroyed ? towed : nullptr;
    region_add_placed_instance(earth_, p);
  }
  // Routes, one held twice, and events of every kind that is saved, with a zone of Mars.
  RegionRecord* centauri = region_find("CENTAURIZ");
  ASSERT_NE(route_find(earth_, centauri), nullptr);
  ASSERT_NE(route_find(mars_, earth_), nullptr);
  ASSERT_NE(route_find(mars_, earth_), nullptr);
  MissionZone zones[2] = {};
  zones[1].region_index = static_cast<uint16_t>(mars_->index);
  mars_->zones = zones;
  mars_->zone_count = 2;
  const int32_t now = g_player_ship->Clock();
  event_add(kEventCyclic, nullptr, now + 30, &g_event_queue, 30, 8, 0);
  event_add(kEventOneOff, nullptr, now + 5, &g_event_queue, 0, 7, 0);
  event_add(kEventResupply, raider, now + 40, &g_event_queue, 0, 0, 0x21);
  event_add(kEventRstDetect, wing, now + 40, &g_event_queue, 9, 0, 0);
  event_add(kEventRstDetect, nullptr, now + 41, &g_event_queue, 9, 0, 0);   // not saved
  event_add(kEventResupply, nullptr, now + 41, &g_event_queue, 0, 0, 0x20);  // not saved
  event_add_autogen(&zones[1], now + 60, &g_event_queue);
  open_log();
  // Some frames: shots in flight, everything moving, the wreck ageing.
  object_launch(earth_, kLaunchGunfire, 0, raider, ship, 0, nullptr);
  for (int frame = 0; frame < 5; ++frame) {
    for (RegionRecord* r = g_active_regions; r; r = r->next) region_update_objects(100, r);
    ++g_tick_count;
    region_age_objects(earth_);
  }
  ASSERT_NE(earth_->projectiles, nullptr) << "shots are in flight";
  ASSERT_NE(station->state, kObjectAlive);
  const int8_t station_state = station->state;
  // The mission's second step running, its phase due at minute 5000.
  acm_load();
  ASSERT_TRUE(acm_set_step(1));
  g_acm_state = kAcmRunning;
  g_acm_deadline = 5000;
  // The interceptor's EMD on and its beam shown: bits 4 to 7 of its flag byte, which a load
  // clears.
  ic->object_flags |= kObjectEmd | kObjectBeamShown;

  const Bytes first = save_game_image();
  // Where each reference points in the file: the same region and serial before and after.
  const auto reference_keys = [&] {
    std::vector<std::pair<int, int>> keys;
    for (SpaceObject* o : std::initializer_list<SpaceObject*>{
             ship->target, ship->hud_target, ic->tow, towed->towed_by, raider->target, wing->leader,
             ic->attackers->object, raider->fighters[0].launched, ship->probes[2].object, ship->mounts[1].locked_target,
             plan.object[0], g_recent_ordered[0], g_priority_list[3], g_view_object, ship->tow, shuttle->towed_by})
      keys.push_back(key(o));
    return keys;
  };
  const std::vector<std::pair<int, int>> keys = reference_keys();

  flush_for_load();
  mars_->zones = zones;  // as the mission file gives them again
  mars_->zone_count = 2;
  ASSERT_EQ(load_game_image(first.data(), first.size()), 1);
  attacker_lists_as_saved();  // the one order a load changes on purpose, undone
  const Bytes second = save_game_image();
  EXPECT_EQ(first, second) << "first difference " << first_difference(first, second);

  // Every reference points to the same object again.
  ship = &g_craft[kCraftCapitalShip];
  ic = &g_craft[kInterceptorFirst];
  towed = find(earth_, 201);
  raider = find(mars_, 202);
  wing = find(mars_, 203);
  ASSERT_TRUE(towed && raider && wing);
  EXPECT_EQ(g_current_craft, ship);
  EXPECT_EQ(ic->region, earth_);
  EXPECT_EQ(ic->tow, towed);
  EXPECT_EQ(towed->towed_by, ic);
  shuttle = &g_craft[kShuttleFirst + 1];
  EXPECT_EQ(ship->tow, shuttle);
  EXPECT_EQ(shuttle->towed_by, ship);
  EXPECT_EQ(shuttle->region, earth_);
  EXPECT_EQ(raider->target, ship);
  EXPECT_EQ(ship->hud_target, raider);
  EXPECT_EQ(wing->leader, raider);
  EXPECT_EQ(ic->attackers->object, raider);
  ASSERT_NE(ic->attackers->next, nullptr);
  EXPECT_EQ(ic->attackers->next->object, towed);
  EXPECT_EQ(raider->attackers->object, ic);
  EXPECT_EQ(raider->fighters[0].launched, wing);
  EXPECT_EQ(ship->probes[2].object, wing);
  EXPECT_EQ(ship->mounts[1].locked_target, raider);
  EXPECT_EQ(waypoint_plans_data()[kInterceptorFirst].object[0], mars_->nav_items[1].static_object);
  EXPECT_EQ(waypoint_plans_data()[kInterceptorFirst].region[1], mars_);
  {
    const WaypointPlan& back = waypoint_plans_data()[kInterceptorFirst];
    EXPECT_EQ(back.action[1], kWaypointTaskWait);
    EXPECT_EQ(back.selected, 1);
    EXPECT_EQ(back.progress, 0);
    EXPECT_EQ(back.reminder_minute, 136421);
  }
  EXPECT_EQ(g_recent_ordered[0], ic);
  EXPECT_EQ(g_priority_list[3], raider);
  EXPECT_EQ(g_view_object, towed);
  EXPECT_EQ(reference_keys(), keys);
  // The scenery comes back as it was; the shots do not.
  EXPECT_EQ(earth_->nav_items[2].static_object->state, station_state);
  EXPECT_EQ(mars_->nav_items[1].static_object->structure, 120);
  EXPECT_EQ(earth_->projectiles, nullptr);
  EXPECT_STREQ(g_message_history[0], "HELLO");
  EXPECT_EQ(g_race_relations[2][3], 40);
  // The routes in cache order, the events in queue order with their targets found again.
  ASSERT_TRUE(g_routes && g_routes->next && !g_routes->next->next);
  EXPECT_EQ(g_routes->from_region, mars_->index);
  EXPECT_EQ(g_routes->references, 2);
  EXPECT_EQ(g_routes->next->to_region, centauri->index);
  EXPECT_EQ(g_routes->next->hops[2].leads_to, centauri->index);
  struct Saved {
    int kind, time, value, user_event;
    void* target;
    bool operator==(const Saved&) const = default;
  };
  std::vector<Saved> events;
  for (const TimedEvent* e = g_event_queue; e; e = e->next)
    events.push_back(Saved{e->kind, e->time, e->value, e->user_event, e->target});
  EXPECT_EQ(events, (std::vector<Saved>{{kEventOneOff, now + 5, 0, 7, nullptr},
                                        {kEventCyclic, now + 30, 30, 8, nullptr},
                                        {kEventRstDetect, now + 40, 9, 0, wing},
                                        {kEventResupply, now + 40, 0x21, 0, raider},
                                        {kEventAutogen, now + 60, 0, 0, &zones[1]}}));
  event_queue_free(&g_event_queue);
  mars_->zones = nullptr;
  mars_->zone_count = 0;
  EXPECT_EQ(g_message_duration, 5);
  EXPECT_EQ(g_team_plan_map[5], 1);
  EXPECT_EQ(acm_step_index(), 1);
  EXPECT_EQ(g_acm_state, kAcmRunning);
  EXPECT_EQ(g_acm_deadline, 5000);
  EXPECT_EQ(ic->alliance_override, 3);
  ASSERT_TRUE(earth_->anomalies && earth_->anomalies->next);
  EXPECT_EQ(earth_->anomalies->duration_ms, 3000);
  EXPECT_EQ(towed->anomaly, earth_->anomalies->next);
  EXPECT_EQ(towed->anomaly->exit_glow->position.z, 6);
  EXPECT_EQ(towed->anomaly->radius, 900);
  EXPECT_EQ(towed->anomaly->exit_glow->radius, 900 >> 5);
  EXPECT_EQ(towed->anomaly->state, kAnomalyOpen);
  EXPECT_EQ(towed->anomaly->elapsed_ms, 1234);
  // Its glows are on Earth's effect list again, where the region pass draws them.
  int glows = 0;
  for (const RenderItem* i = earth_->group->elements; i; i = i->next)
    glows += i == towed->anomaly->entry_glow || i == towed->anomaly->exit_glow;
  EXPECT_EQ(glows, 2);
  ASSERT_TRUE(earth_->placed_instances && earth_->placed_instances->next);
  EXPECT_EQ(earth_->placed_instances->next->next, nullptr) << "the instance not saved is gone";
  EXPECT_EQ(earth_->placed_instances->id, 12) << "the instances keep their order";
  EXPECT_EQ(towed->surface_object, earth_->placed_instances);
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("PIO NULL instance pointer 10,0,00\n"), std::string::npos) << log;
  EXPECT_NE(log.find("PIO 12,0,02 linked to MUL/MIL STINGRAY\n"), std::string::npos) << log;
  EXPECT_NE(log.find("PIO NULL object reference 10,0,00\n"), std::string::npos) << log;
  // Every region that was loaded is loaded again, in index order.
  std::vector<int> active;
  for (RegionRecord* r = g_active_regions; r; r = r->next) active.push_back(r->index);
  EXPECT_TRUE(std::is_sorted(active.begin(), active.end()));
  for (int i = 0; i < g_region_count; ++i) EXPECT_EQ(g_regions[i].loaded, g_regions[i].surface_kind == 0 ? 1 : 0);
  // The loaded craft fly on: the interceptor lands in the capital ship.
  EXPECT_EQ(craft_recover(ic, ship), 1);
  EXPECT_EQ(ic->status, kCraftStatusAboard);
  for (RenderItem* i = earth_->objects; i; i = i->next) EXPECT_NE(i, ic) << "out of the region's list";
}

// ---- a lost craft's wreck ----

// Interceptor 1 flown by the player, with a raider in Mars after it and a craft listed behind
// it in Earth that the capital ship has as its target: the references a wreck's serial shifts.
class LostCraftWorld : public SavedWorld {
 protected:
  void SetUp() override {
    SavedWorld::SetUp();
    ic_ = launch_interceptor();
    behind_ = spawn(earth_, "STINGRAY", vec_add(ic_->position, Vec3{80000, 0, 0}), 201);
    raider_ = spawn(mars_, "ZERATHA", Vec3{100000, 0, 0}, 202);
    object_set_target(raider_, ic_);
    g_craft[kCraftCapitalShip].hud_target = behind_;
    g_current_craft = ic_;
  }
  static bool linked_in(const RegionRecord* region, const DynamicObject* o) {
    for (const RenderItem* item = region->objects; item; item = item->next)
      if (item == o) return true;
    return false;
  }
  static int craft_records(const Bytes& image) {
    const size_t n = std::strlen(kSaveMarkCraft) + 1;
    int count = 0;
    for (auto at = image.begin(); (at = std::search(at, image.end(), kSaveMarkCraft, kSaveMarkCraft + n)) != image.end(); ++at)
      ++count;
    return count;
  }
  // The world as loaded: the interceptor in no list, what pointed at it letting go, the craft
  // behind it found by its serial, and the player in the capital ship.
  void expect_loaded_without_the_wreck() {
    CraftRecord* ship = &g_craft[kCraftCapitalShip];
    for (int i = 0; i < g_region_count; ++i)
      for (RenderItem* item = g_regions[i].objects; item; item = item->next)
        EXPECT_NE(item, &g_craft[kInterceptorFirst]) << "listed in region " << i;
    ASSERT_NE(find(earth_, 201), nullptr);
    EXPECT_EQ(ship->hud_target, find(earth_, 201)) << "the serials after the wreck's";
    ASSERT_NE(find(mars_, 202), nullptr);
    EXPECT_EQ(find(mars_, 202)->target, nullptr);
    EXPECT_EQ(g_current_craft, ship);
  }
  CraftRecord* ic_ = nullptr;
  DynamicObject* behind_ = nullptr;
  DynamicObject* raider_ = nullptr;
};

// Lost under the player, the interceptor is back aboard while its wreck still burns in Earth's
// list: the save leaves it out (the reader would refuse it) and names the capital ship as the
// craft flown, as the end of the loss's camera does.
TEST_F(LostCraftWorld, AWreckStillListedIsLeftOutOfTheSave) {
  ic_->status = kCraftStatusAboard;
  open_log();
  const Bytes image = save_game_image();
  EXPECT_EQ(craft_records(image), 1) << "the capital ship's alone";
  EXPECT_NE(debug_log_text().find("craft slot 1 of status 0 left out of the save"), std::string::npos);
  EXPECT_TRUE(linked_in(earth_, ic_)) << "the world in play keeps its wreck";
  reload(image);
  expect_loaded_without_the_wreck();
  EXPECT_EQ(save_game_image(), image) << "saved again, the same file";
}

// A world that today's builds wrote with such a wreck listed loads: the craft aboard leaves
// its list once the references are resolved, and the debug log says so; the world saved again
// loads as any other.
TEST_F(LostCraftWorld, AnOlderSaveWithTheWreckListedLoadsWithoutIt) {
  Bytes image = save_game_image();
  ASSERT_EQ(craft_records(image), 2);
  const size_t ic_image = after_marker(image, kSaveMarkCraft, 1) + 2;
  ASSERT_EQ(image[ic_image + 1101], kCraftStatusInFlight);
  image[ic_image + 1101] = kCraftStatusAboard;
  open_log();
  reload(image);
  EXPECT_NE(debug_log_text().find("craft slot 1 aboard but listed in EARTH"), std::string::npos) << debug_log_text();
  expect_loaded_without_the_wreck();
  EXPECT_EQ(g_craft[kInterceptorFirst].status, kCraftStatusAboard);
  reload(save_game_image());
  expect_loaded_without_the_wreck();
}

// An own craft's last contact comes back as it was saved, and the world saved again is the same
// file: a ship of its region; none where it was a shot (no object of the saved world) or none at
// all while its timer runs, where the launcher would be a contact it never had.
TEST_F(SavedWorld, AnOwnCraftsLastContactComesBackAsItWasSaved) {
  launch_interceptor();
  spawn(earth_, "ZERATHA", Vec3{100000, 0, 0}, 202);
  enum class Contact { kShip, kShot, kNone };
  for (const Contact contact : {Contact::kShip, Contact::kShot, Contact::kNone}) {
    SCOPED_TRACE(static_cast<int>(contact));
    CraftRecord* ic = &g_craft[kInterceptorFirst];
    DynamicObject* raider = find(earth_, 202);
    ASSERT_NE(raider, nullptr);
    SpaceObject* shot = object_launch(earth_, kLaunchGunfire, 0, raider, &g_craft[0], 0, nullptr);
    ASSERT_NE(shot, nullptr);
    ic->touched = contact == Contact::kShip ? raider : contact == Contact::kShot ? shot : nullptr;
    ic->immunity_ms = 500;
    const Bytes image = save_game_image();
    reload(image);
    EXPECT_EQ(ic->touched, contact == Contact::kShip ? find(earth_, 202) : nullptr);
    EXPECT_TRUE(save_game_image() == image) << "saved again, the same file";
  }
}

// A file of an earlier build keeps no craft's contact (its slot is 0): a craft whose launch timer
// still runs gets its launcher back as its contact, as its launch gave it.
TEST_F(SavedWorld, AnOlderSaveGivesACraftJustOutOfItsCarrierTheCarrierBack) {
  CraftRecord* ic = launch_interceptor();
  ASSERT_EQ(ic->touched, &g_craft[kCraftCapitalShip]);
  ASSERT_GT(ic->immunity_ms, 0);
  Bytes image = save_game_image();
  put32(&image, after_marker(image, kSaveMarkCraft, 1) + 2 + kImageTouchedOffset, 0);
  reload(image);
  EXPECT_EQ(g_craft[kInterceptorFirst].touched, &g_craft[kCraftCapitalShip]);
}

TEST_F(SavedWorld, AReferenceToAShotComesBackNull) {
  DynamicObject* raider = spawn(earth_, "ZERATHA", Vec3{100000, 0, 0}, 202);
  auto* shot = static_cast<Projectile*>(object_launch(earth_, kLaunchGunfire, 0, raider, &g_craft[0], 0, nullptr));
  ASSERT_NE(shot, nullptr);
  raider->goal = shot;
  g_recent_observed[1] = shot;
  const Bytes image = save_game_image();
  reload(image);
  raider = find(earth_, 202);
  ASSERT_NE(raider, nullptr);
  EXPECT_EQ(raider->goal, nullptr);
  EXPECT_EQ(g_recent_observed[1], nullptr);
}

TEST_F(SavedWorld, ACraftKeepsTheImageFieldsThatNoBlockRestoresAndNoPointerOfTheImage) {
  CraftRecord* ic = launch_interceptor();
  ic->flags |= kObjectFlagGoalDropped;
  ic->anim_frame = 5;
  ic->blast_timer = 9;
  ic->blast_size = 4444;
  ic->throttle = 900;
  Bytes image = save_game_image();
  // The image's pointer slots come back as they were written (0) even when a file says more:
  // the target slot (212) and the region slot (92) of the interceptor's image.
  const size_t ic_image = after_marker(image, kSaveMarkCraft, 1) + 2;
  put32(&image, ic_image + 212, 0x12345678);
  put32(&image, ic_image + 92, 0x12345678);
  reload(image);
  ic = &g_craft[kInterceptorFirst];
  EXPECT_EQ(ic->flags & kObjectFlagGoalDropped, kObjectFlagGoalDropped);
  EXPECT_EQ(ic->flags & (kObjectFlagBase | kObjectFlagDynamic | kObjectFlagProjectile),
            kObjectFlagBase | kObjectFlagDynamic);
  EXPECT_EQ(ic->anim_frame, 5);
  EXPECT_EQ(ic->blast_timer, 9);
  EXPECT_EQ(ic->blast_size, 4444);
  EXPECT_EQ(ic->throttle, 900);
  EXPECT_EQ(ic->target, nullptr);
  EXPECT_EQ(ic->region, earth_);
}

// A plan block of an older save: every slot kind 0 and task 0, then -1 and 0 in the two index
// bytes. It reads as an empty plan with no selection; an index past the slots reads as none.
TEST_F(SavedWorld, AnOlderPlanBlockReadsAsAnEmptyPlan) {
  for (int progress : {0, 9, -7}) {
    Bytes block;
    for (int k = 0; k < kWaypoints; ++k) block.insert(block.end(), {0, 0, 0});
    block.push_back(0xff);
    block.push_back(static_cast<uint8_t>(progress));
    block.insert(block.end(), {0, 0, 0, 0});
    block.insert(block.end(), kTeamPlanSlots, kNoTeamPlan);
    SaveReader in(block.data(), block.size());
    WaypointPlan plan;
    read_plan_block(in, &plan);
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(plan.selected, -1);
    EXPECT_EQ(plan.progress, progress == 0 ? 0 : -1) << progress;
    for (int k = 0; k < kWaypoints; ++k) EXPECT_EQ(plan.action[k], kWaypointTaskEmpty) << k;
    EXPECT_EQ(waypoint_advance(&plan), 0);
  }
}

TEST_F(SavedWorld, TheTeamMapIsWrittenAfterEachOfTheTwentyThreePlans) {
  for (size_t k = 0; k < g_team_plan_map.size(); ++k) g_team_plan_map[k] = static_cast<uint8_t>(k * 7 + 3);
  const Bytes image = save_game_image();
  size_t count = 0;
  for (auto at = image.begin();
       (at = std::search(at, image.end(), g_team_plan_map.begin(), g_team_plan_map.end())) != image.end(); ++at)
    ++count;
  EXPECT_EQ(count, 23u);
}

// ---- the loader's edges ----

TEST_F(SavedWorld, SixteenStrayBytesAreSkippedAndTheSeventeenthEndsWithTheDump) {
  const Bytes image = save_game_image();
  // The first region's records begin after its two counts of 0.
  const size_t records = after_marker(image, kSaveMarkContents) + 4;
  ASSERT_EQ(image[records], '$');
  Bytes sixteen = image;
  sixteen.insert(sixteen.begin() + static_cast<long>(records), 16, 0x77);
  open_log();
  reload(sixteen);
  EXPECT_EQ(save_game_image(), image);
  const std::string log = debug_log_text();
  size_t skipped = 0;
  for (size_t at = 0; (at = log.find("Extra byte 77 skipped\n", at)) != std::string::npos; ++at) ++skipped;
  EXPECT_EQ(skipped, 16u);

  Bytes seventeen = image;
  seventeen.insert(seventeen.begin() + static_cast<long>(records), 17, 0x77);
  close_log();
  open_log();
  const WorldExit exit = load_exit(seventeen);
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.message, kSaveFormatError);
  const std::string dumped = debug_log_text();
  // The dump starts at the seventeenth stray byte and goes on with the file: '$', then the
  // next region's two counts of 0 and its first record, headquarters' 'D' (the capital ship
  // comes after it).
  const std::string message = kSaveFormatError + std::string("\n");
  const size_t rows_at = dumped.find(message);
  ASSERT_NE(rows_at, std::string::npos) << dumped;
  const std::string rows = dumped.substr(rows_at + message.size());
  EXPECT_EQ(rows.rfind(" 77 24 00 00 00 00 44", 0), 0u) << rows;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 20) << "twenty rows of sixteen bytes at most";
  EXPECT_EQ(rows.substr(16 * 3, 2 + 7), "  w$....D") << "the same bytes as characters";
}

TEST_F(SavedWorld, AnotherVersionIsNoSaveGame) {
  Bytes image = save_game_image();
  const size_t version = header_end(image) + 1;
  put32(&image, version, 3);
  flush_for_load();
  EXPECT_EQ(load_game_image(image.data(), image.size()), 0);
  EXPECT_EQ(g_active_regions, nullptr) << "nothing was touched";
}

// A waiting save's world is checked as the loader reads the file's start, without a world built:
// the game's own file passes; an empty one, noise, another version or a file cut in its header
// does not.
TEST_F(SavedWorld, AWaitingWorldIsCheckedByItsHeader) {
  const Bytes image = save_game_image();
  Bytes other = image;
  put32(&other, header_end(image) + 1, 3);
  Bytes noise(64);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 97 + 13);
  const struct {
    const char* what;
    Bytes bytes;
    bool reads;
  } rows[] = {
      {"the game's own", image, true},
      {"empty", {}, false},
      {"noise", noise, false},
      {"another version", other, false},
      {"cut inside the header's words", Bytes(image.begin(), image.begin() + long(header_end(image)) + 8), false},
  };
  for (const auto& row : rows) EXPECT_EQ(save_image_of_this_version(row.bytes), row.reads) << row.what;
}

TEST_F(SavedWorld, AFileThatEndsBeforeTheTacOpsWordsKeepsTheCurrentOnes) {
  g_tacops_flags = 0x11;
  g_tacops_contact_filter = 0x22;
  Bytes image = save_game_image();
  image.resize(image.size() - 8);
  g_tacops_flags = 0x33;
  g_tacops_contact_filter = 0x44;
  reload(image);
  EXPECT_EQ(g_tacops_flags, 0x33u);
  EXPECT_EQ(g_tacops_contact_filter, 0x44u);
  image = save_game_image();  // with the words again
  g_tacops_flags = 0;
  reload(image);
  EXPECT_EQ(g_tacops_flags, 0x33u);
}

TEST_F(SavedWorld, AMessageDurationOutsideZeroToNineBecomesTwo) {
  for (int32_t duration : {12, -1, 9, 0}) {
    g_message_duration = duration;
    const Bytes image = save_game_image();
    g_message_duration = 7;
    reload(image);
    EXPECT_EQ(g_message_duration, duration >= 0 && duration <= 9 ? duration : 2) << duration;
  }
}

TEST_F(SavedWorld, ScriptFlagsComeBackWithTheGame) {
  // Ids the mission's own objects do not use.
  script_flag_set(kFlagUser1, 3050);
  script_flag_set(kFlagDocked | kFlagPresent, 4095);
  const Bytes image = save_game_image();
  script_flags_clear();
  reload(image);
  EXPECT_EQ(script_flag_test(0xffff, 3050), kFlagUser1);
  EXPECT_EQ(script_flag_test(0xffff, 4095), kFlagDocked | kFlagPresent);
  EXPECT_EQ(script_flag_test(0xffff, 3049), 0);
  script_flags_clear();
}

// ---- damaged files ----

struct Damage {
  const char* what;
  const char* reason;  // what the message says
  std::function<void(Bytes* image)> damage;
};

// A reference of six bytes (a serial and its region index) in place of the four of none.
void put_reference(Bytes* image, size_t at, const Bytes& reference) {
  ASSERT_EQ(std::vector<uint8_t>(image->begin() + long(at), image->begin() + long(at) + 4), Bytes(4, 0));
  image->erase(image->begin() + long(at), image->begin() + long(at) + 4);
  image->insert(image->begin() + long(at), reference.begin(), reference.end());
}

TEST_F(SavedWorld, DamagedFilesAreRefusedWithTheFormatError) {
  const Bytes image = sentinel_image();
  // The raider's tow links: the tow's reference (the wing), the towed-by and the tow-next ones
  // (none) come just before its order parameter; the wing's just before its own, naming the
  // raider as its tower.
  const size_t raider_tow = offset_of_word(image, kRaiderOrderParam) - 4 - 4 - 6;
  const size_t wing_tow = offset_of_word(image, kWingOrderParam) - 4 - 6 - 4;
  const Bytes wing_reference(image.begin() + long(raider_tow), image.begin() + long(raider_tow) + 6);
  const Bytes raider_reference(image.begin() + long(wing_tow) + 4, image.begin() + long(wing_tow) + 10);
  // Mars's region block, its group state list dropped as if the region were not loaded.
  size_t mars_block = after_marker(image, kSaveMarkRegions);
  for (int i = 0; i < mars_->index; ++i) {
    SaveWriter w;
    write_region_block(w, g_regions[i]);
    mars_block += w.data().size();
  }
  SaveWriter mars_writer;
  write_region_block(mars_writer, *mars_);
  const size_t mars_states = mars_writer.data().size() - 1 - 2 - 4;
  // The interceptor's image and the patrol fields before the raider's patrol timer.
  const size_t ic_image = after_marker(image, kSaveMarkCraft, 1) + 2;
  const size_t patrol = offset_of_word(image, kRaiderPatrolTimer);
  const Damage table[] = {
      {"no 1A", "no end of the header", [](Bytes* i) { i->resize(header_end(*i)); }},
      {"truncated in the version", "ends inside a block", [](Bytes* i) { i->resize(header_end(*i) + 3); }},
      {"truncated in the regions", "ends inside a block",
       [](Bytes* i) { i->resize(after_marker(*i, kSaveMarkRegions) + 3); }},
      {"truncated in the routes", "ends inside a block",
       [](Bytes* i) { i->resize(after_marker(*i, kSaveMarkRoutes) + 1); }},
      {"truncated in a craft image", "ends inside a craft",
       [](Bytes* i) { i->resize(after_marker(*i, kSaveMarkCraft) + 100); }},
      {"truncated in an object", "ends inside a block",
       [](Bytes* i) { i->resize(offset_of_word(*i, kRaiderGunTimer)); }},
      {"truncated in a region's records", "ends inside a region's records",
       [](Bytes* i) { i->resize(after_marker(*i, kSaveMarkEvents) - 30); }},
      {"truncated in the events", "ends inside a block",
       [](Bytes* i) { i->resize(after_marker(*i, kSaveMarkEvents) + 2); }},
      {"truncated in the waypoints", "ends inside a block",
       [](Bytes* i) { i->resize(after_marker(*i, kSaveMarkWaypoints) + 300); }},
      {"truncated in the globals", "ends inside a block",
       [](Bytes* i) { i->resize(offset_of_word(*i, kCameraYaw) + 2); }},
      {"truncated in the reserved table", "ends inside a block", [](Bytes* i) { i->resize(i->size() - 3000); }},
      {"truncated in the TacOps words", "ends inside a block", [](Bytes* i) { i->resize(i->size() - 3); }},
      {"craft slot 40", "craft slot 40 outside 0-28", [](Bytes* i) { put16(i, after_marker(*i, kSaveMarkCraft), 40); }},
      {"proximity length 200", "proximity list of 200 for 20 places",
       // After the jink timer: the freeze timer, the cargo count and four references (the
       // target's six bytes, three of none).
       [](Bytes* i) { (*i)[offset_of_word(*i, kRaiderJink) + 4 + 4 + 1 + 6 + 12] = 200; }},
      {"fighter count beyond the class", "3 fighters for a list of 2",
       // After the gun timer: shields and armour (8 bytes), then two bays.
       [](Bytes* i) { put16(i, offset_of_word(*i, kRaiderGunTimer) + 4 + 8 + 4, 3); }},
      {"region index beyond the count", "region 99 (8 regions)",
       // The target reference's region index.
       [](Bytes* i) { put16(i, offset_of_word(*i, kRaiderJink) + 4 + 4 + 1 + 4, 99); }},
      {"script offset beyond the length", "script offset 20 at or past the script length 20",
       [](Bytes* i) {
         const size_t script = offset_of(*i, kScript, std::strlen(kScript));
         put32(i, script + std::strlen(kScript), static_cast<int32_t>(std::strlen(kScript)));
       }},
      {"history count 16", "history count 16", [](Bytes* i) { put32(i, i->size() - 8 - 4, 16); }},
      {"globals slot 29", "current craft slot 29", [](Bytes* i) { put16(i, offset_of_word(*i, kCameraYaw) - 10, 29); }},
      {"navigation item outside the region", "navigation item 99 outside",
       // After the craft's waypoint value: the last waypoint id, the flag byte, its region.
       [](Bytes* i) {
         const size_t extras = block_offset_of_word(*i, kCraftWaypointValue) + 4 + 4 + 1 + 2;
         put16(i, extras, 99);
         put16(i, extras + 2, 1);
       }},
      {"scenario step beyond the steps", "scenario step 3",
       [](Bytes* i) { put32(i, offset_of_word(*i, kAcmDeadline) + 8, 3); }},
      // The interceptor's record names the capital ship's slot again.
      {"craft record twice", "craft slot 0 read twice",
       [](Bytes* i) { put16(i, after_marker(*i, kSaveMarkCraft, 1), kCraftCapitalShip); }},
      {"object type beyond the classes", "object type 999 has no class",
       [](Bytes* i) { put16(i, after_marker(*i, kSaveMarkDynamic), 999); }},
      {"a base block of another type", "named type",
       // The record's type, then the base block: the model name and the type again.
       [](Bytes* i) {
         const size_t name = after_marker(*i, kSaveMarkDynamic) + 2;
         put16(i, name + 1 + (*i)[name] + 1, static_cast<int16_t>(type_of("STINGRAY")));
       }},
      {"a craft listed in another region", "not the one it is listed in",
       [](Bytes* i) { put16(i, block_offset_of_word(*i, kCraftWaypointValue) + 4 + 4 + 1, 3); }},
      {"visitors kept", "visitor lists",
       // Before the reserved table, the message duration, the history count and the TacOps
       // words: three counts.
       [](Bytes* i) { put16(i, i->size() - 8 - 4 - 4 - 2 * kScriptFlagIds - 6, 1); }},
      {"a route count beyond the file", "route count 32000 cannot fit",
       [](Bytes* i) { put16(i, after_marker(*i, kSaveMarkRoutes), 32000); }},
      {"a route between regions that are none", "route's start 99 is no region index",
       [](Bytes* i) { put16(i, after_marker(*i, kSaveMarkRoutes) + 2 + 2, 99); }},
      {"a route without holders", "a route without holders",
       [](Bytes* i) { put16(i, after_marker(*i, kSaveMarkRoutes) + 2, 0); }},
      {"an event count beyond the file", "event count 100000 cannot fit",
       [](Bytes* i) { put32(i, after_marker(*i, kSaveMarkEvents), 100000); }},
      {"an AG event in no region", "Loading out of bounds region (99 of 8)",
       [](Bytes* i) { put32(i, after_marker(*i, kSaveMarkEvents) + 4, kEventAutogen); put16(i, after_marker(*i, kSaveMarkEvents) + 12, 99); }},
      {"an AG event of no zone", "Loading out of bounds index (5,MARSZ,1)",
       [](Bytes* i) {
         const size_t e = after_marker(*i, kSaveMarkEvents) + 4;
         put32(i, e, kEventAutogen);
         put16(i, e + 8, 2);
         put32(i, e + 10, 5);
       }},
      {"a Resupply event in no region", "Loading out of bounds region (9 of 8)",
       [](Bytes* i) { put32(i, after_marker(*i, kSaveMarkEvents) + 4, kEventResupply); put16(i, after_marker(*i, kSaveMarkEvents) + 12, 9); }},
      {"an event of an unknown kind", "event kind 7 is unknown",
       [](Bytes* i) { put32(i, after_marker(*i, kSaveMarkEvents) + 4, 7); }},
      // Each of these would load and hang, crash or write into another record later.
      {"an own craft destroyed listed in a region", "craft slot 1 of status 3 listed in a region",
       [=](Bytes* i) { (*i)[ic_image + 1101] = kCraftStatusDestroyed; }},
      {"an own craft that has not left its thieves' carrier", "craft slot 1 of status 4 listed in a region",
       [=](Bytes* i) { (*i)[ic_image + 1101] = kCraftStatusStolenLeaving; }},
      {"an own craft flagged as a shuttle", "craft slot 1 flagged as another kind",
       [=](Bytes* i) {
         (*i)[ic_image + 1117] = 0;
         (*i)[ic_image + 1118] = 1;
       }},
      {"a 'D' record of an own craft's slot", "craft slot 0 in the record of -1",
       [](Bytes* i) { put16(i, offset_of_word(*i, kRaiderJink) - 8, kCraftCapitalShip); }},
      {"a 'C' record whose block names another slot", "craft slot 1 in the record of 0",
       [](Bytes* i) { put16(i, block_offset_of_word(*i, kShipJink) - 8, kInterceptorFirst); }},
      {"an object that tows itself", "in tow of itself",
       [=](Bytes* i) { std::copy(raider_reference.begin(), raider_reference.end(), i->begin() + long(raider_tow)); }},
      {"two objects that tow each other", "a chain of tows in region 2 that closes on itself",
       [=](Bytes* i) {
         put_reference(i, wing_tow, raider_reference);        // the wing tows the raider
         put_reference(i, raider_tow + 6, wing_reference);    // which it tows in turn
       }},
      {"a patrol route index past its route", "patrol route index 1 outside 0-0",
       [=](Bytes* i) { put16(i, patrol - 2, 1); }},
      {"a patrol region index before its list", "patrol region index -1 outside 0-0",
       [=](Bytes* i) { put16(i, patrol - 6, -1); }},
      {"objects in a region that is not loaded", "an object in region 2, which is not loaded",
       [=](Bytes* i) {
         (*i)[mars_block] = 0;
         i->erase(i->begin() + long(mars_block) + 1, i->begin() + long(mars_block + 1 + mars_states));
       }},
  };
  for (const Damage& d : table) {
    SCOPED_TRACE(d.what);
    Bytes damaged = image;
    d.damage(&damaged);
    const WorldExit exit = load_exit(damaged);
    EXPECT_EQ(exit.code, 1) << d.what;
    EXPECT_EQ(exit.message.rfind(kSaveFormatError, 0), 0u) << d.what << ": " << exit.message;
    EXPECT_NE(exit.message.find(d.reason), std::string::npos) << d.what << ": " << exit.message;
  }
  // The undamaged file loads.
  reload(image);
}

// ---- the file ----

TEST_F(SavedWorld, AGameEndWritesTheSlotsFileInTheSaveFolderAndLoadGameReadsItBack) {
  g_save_slot = 3;
  save_game();
  EXPECT_TRUE(fs::is_directory("save")) << "made when missing";
  const Bytes written = file_bytes("save/player3.sav");
  EXPECT_EQ(written, save_game_image());
  EXPECT_FALSE(fs::exists("save/player3.sav.tmp"));
  EXPECT_EQ(g_external_view, kExternalLocked);

  g_settings[kSettingProfileSlot] = 3;
  g_save_slot = -1;
  flush_for_load();
  EXPECT_EQ(load_game(), 1);
  EXPECT_EQ(g_save_slot, 3);
  EXPECT_EQ(save_game_image(), written);
}

TEST_F(SavedWorld, LoadGameTakesTheArenaFileForAnArenaCommanderAndNothingWithoutOne) {
  fs::create_directory("save");
  write_file("save/playerxc.sav", save_game_image());
  g_settings[kSettingProfileSlot] = 4;
  flush_for_load();
  EXPECT_EQ(load_game(), 0) << "no save/player4.sav";
  EXPECT_EQ(g_save_slot, 4);
  g_player_ship->assignment = kAssignmentArena;
  EXPECT_EQ(load_game(), 1);
  EXPECT_EQ(g_save_slot, kArenaSaveSlot);
  g_player_ship = nullptr;
  g_script_flags[0] = 9;
  EXPECT_EQ(load_game(), 0);
  EXPECT_EQ(g_script_flags[0], 0) << "the reserved table is cleared first";
  g_player_ship = ship_.get();
}

TEST_F(SavedWorld, ASlotOutsideZeroToNineWritesNothingAndLeavesNoCurrentCraft) {
  for (int slot : {-1, 10}) {
    g_current_craft = &g_craft[kCraftCapitalShip];
    g_save_slot = slot;
    save_game();
    EXPECT_EQ(g_current_craft, nullptr) << slot;
  }
  EXPECT_FALSE(fs::exists("save"));
  // Nor is anything written for a game without a current craft.
  g_save_slot = 0;
  save_game();
  EXPECT_FALSE(fs::exists("save/player0.sav"));
}

// A world that is there but cannot be read is no missing world (a new one would be saved over it
// at the game's end) and no damaged one (set aside): the game ends with which file and why, the
// file as it was and nothing beside it. The open refused, the first read failing, a later one.
TEST_F(SavedWorld, AWorldThatCannotBeReadIsToldAndLeftAsItIs) {
  open_log();
  g_save_slot = 3;
  save_game();
  const Bytes written = file_bytes("save/player3.sav");
  ASSERT_GT(written.size(), 3 * 4096u) << "a later read is there to fail";
  g_settings[kSettingProfileSlot] = 3;
  const struct {
    int step, error;
    const char* said;
  } rows[] = {
      {0, EACCES, "save/player3.sav cannot be read: Permission denied"},
      {1, EIO, "save/player3.sav cannot be read: Input/output error"},
      {3, EIO, "save/player3.sav cannot be read: Input/output error"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    host_read_fault_hook([row](const std::string& path, int step) {
      return path.size() >= 11 && path.compare(path.size() - 11, 11, "player3.sav") == 0 && step == row.step ? row.error
                                                                                                           : 0;
    });
    flush_for_load();
    const WorldExit exit = world_exit_of([] { load_game(); });
    host_read_fault_hook(nullptr);
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.message, row.said);
    EXPECT_EQ(g_active_regions, nullptr) << "no new world";
    EXPECT_EQ(file_bytes("save/player3.sav"), written);
    EXPECT_FALSE(fs::exists("save/player3.sav.bad"));
  }
  EXPECT_NE(debug_log_text().find("save/player3.sav cannot be read: Permission denied\n"), std::string::npos)
      << debug_log_text();
  flush_for_load();
  EXPECT_EQ(load_game(), 1) << "read again once it can be";
}

// What lies beside a slot's save: a save of another version or an empty one is kept aside before
// a new game replaces it, what a killed save left goes at the next start-up, and a new
// commander's slot loses its old save.
TEST_F(SavedWorld, AnUnreadableSaveIsKeptAsideAndLeftoversGo) {
  open_log();
  Bytes other_version = save_game_image();
  put32(&other_version, header_end(other_version) + 1, 3);
  fs::create_directory("save");
  write_file("save/player3.sav", other_version);
  g_settings[kSettingProfileSlot] = 3;
  flush_for_load();
  EXPECT_EQ(load_game(), 0);
  EXPECT_FALSE(fs::exists("save/player3.sav"));
  EXPECT_EQ(file_bytes("save/player3.sav.bad"), other_version);
  EXPECT_NE(debug_log_text().find("save\\player3.sav is no save game of this version: kept as "
                                  "save\\player3.sav.bad\n"),
            std::string::npos)
      << debug_log_text();
  // Nothing is kept aside of the arena's prepared file, which no game replaces.
  write_file("save/playerxc.sav", other_version);
  g_player_ship->assignment = kAssignmentArena;
  EXPECT_EQ(load_game(), 0);
  EXPECT_TRUE(fs::exists("save/playerxc.sav"));
  EXPECT_FALSE(fs::exists("save/playerxc.sav.bad"));

  // An empty save, what a full disk or a kill in the middle of a write leaves, is kept aside as
  // well, and the player told in the window.
  g_player_ship->assignment = 0;
  fs::remove("save/player3.sav.bad");
  write_file("save/player3.sav", Bytes());
  static int waits;
  waits = 0;
  i_SetReportWait([] { ++waits; });
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_game(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  i_SetReportWait(nullptr);
  EXPECT_EQ(waits, 1);
  EXPECT_NE(said.find("save/player3.sav is empty.\nIt is kept as save/player3.sav.bad, and a new world begins."),
            std::string::npos)
      << said;
  EXPECT_FALSE(fs::exists("save/player3.sav"));
  EXPECT_TRUE(fs::exists("save/player3.sav.bad"));

  // A second one set aside keeps the first: each has a number of its own.
  write_file("save/player3.sav", other_version);
  i_SetReportWait([] { ++waits; });
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_game(), 0);
  const std::string second = testing::internal::GetCapturedStderr();
  i_SetReportWait(nullptr);
  EXPECT_NE(second.find("It is kept as save/player3.sav.bad2, and a new world begins."), std::string::npos) << second;
  EXPECT_EQ(file_bytes("save/player3.sav.bad"), Bytes()) << "the first one kept";
  EXPECT_EQ(file_bytes("save/player3.sav.bad2"), other_version);
  fs::remove("save/player3.sav.bad2");

  // What a killed save left goes at the next start-up.
  write_file("save/player3.sav.tmp", Bytes(10, 1));
  write_file("save/PLAYER3.CML.TMP", Bytes(10, 1));
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_FALSE(fs::exists("save/player3.sav.tmp"));
  EXPECT_FALSE(fs::exists("save/PLAYER3.CML.TMP"));
  EXPECT_FALSE(fs::exists("save/player3.sav"));
  write_file("save/player3.sav.bad", other_version);

  write_file("save/player3.sav", other_version);
  write_file("save/player3.sav.tmp", Bytes(10, 1));
  save_game_remove(3);
  EXPECT_FALSE(fs::exists("save/player3.sav"));
  EXPECT_FALSE(fs::exists("save/player3.sav.tmp"));
  EXPECT_TRUE(fs::exists("save/player3.sav.bad")) << "kept aside for the player";
  EXPECT_TRUE(fs::exists("save/playerxc.sav"));
}

// A failed write leaves the previous save byte for byte.
TEST_F(SavedWorld, AFailedWriteKeepsThePreviousSave) {
  g_save_slot = 0;
  save_game();
  const Bytes before = file_bytes("save/player0.sav");
  ASSERT_FALSE(before.empty());
  launch_interceptor();  // the next save differs
  ASSERT_NE(save_game_image(), before);

  // The temporary file cannot be made: its name is taken by a folder.
  fs::create_directory("save/player0.sav.tmp");
  save_game();
  EXPECT_EQ(file_bytes("save/player0.sav"), before);
  fs::remove("save/player0.sav.tmp");

  // The disk takes fewer bytes than the file has.
  with_file_size_limit(1000, [] { EXPECT_FALSE(save_game()); });
  EXPECT_EQ(file_bytes("save/player0.sav"), before);
  EXPECT_FALSE(fs::exists("save/player0.sav.tmp"));

  // A read-only folder (only a user other than root is refused).
  if (geteuid() != 0) {
    fs::permissions("save", fs::perms::owner_read | fs::perms::owner_exec);
    save_game();
    fs::permissions("save", fs::perms::owner_all);
    EXPECT_EQ(file_bytes("save/player0.sav"), before);
  }
}

}  // namespace
