// The mission file: a file from the data builder's writer read back field by field (objects,
// autogen records, debris fields, timed events), and damaged files refused through the exit
// hook. The files stand in as loose files for library 4's records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "ai/ai.h"
#include "ai/script.h"
#include "i32/mfs.h"
#include "tests/game/world/combat_fixture.h"
#include "tests/scratch_dir.h"
#include "tools/mission_file_writer.h"
#include "world/events.h"
#include "world/fatal.h"

namespace {

namespace fs = std::filesystem;

// Maps a bare file name such as VORK0002.MIS to the path of the scratch file standing in for it.
// It is global because find_loose is handed to MfsSetHooks as a plain function and cannot reach
// the fixture's members.
std::map<std::string, std::string> g_loose_files;
// The pointer returned points into the map's own string, so it holds only until that name is
// written again or the map is cleared. Adding other names does not move it. A null result means no
// loose file stands in for the name.
const char* find_loose(const char* name) {
  auto it = g_loose_files.find(name);
  return it == g_loose_files.end() ? nullptr : it->second.c_str();
}

// A file that cannot be opened gives an empty string here, not a failure. Binary mode keeps the
// bytes as they are on disk.
std::string source_text(const char* name) {
  std::ifstream in(std::string(VORK_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every field filled: an object with each text, an empty text (3 bytes), a cloaked one, a
// region without objects, an autogen record of interval 0, a debris field, a once and a
// cyclic event, a scenario step with two texts and one without.
constexpr const char* kFixture = R"(
object FIRST 2100
  in EARTHZ NIGHTWING race 3 caste 2 shield 50 armour 25 drive 90 system2 80 system3 70 system4 60 name "FIRST ONE" model "" pilot "P.PCX" text4 "FOUR" text5 "FIVE"
  start 0 random
  on entry
    flag1 1 self
object SECOND 2101
  in EARTHZ STINGRAY race 10 cloaked
  start 5000 random
object THIRD 2102
  in MARSZ LACE race 1
  start 0 random
autogen MARSZ 0 40000 17 21 STINGRAY 3 30000
autogen MARSZ 7 100 1 20 LACE
debris BELT 8000 17 21 STINGRAY
debris BELT 16000 16 20 LACE
event 4 0
event 5 30 2
step 7 MARSZ 11 12 13 14 3 10 2 2 1
step 8 EARTHZ 21 22 23 24 1 1 1
)";

// Assembles kFixture into the bytes of an intact mission file before each test. A test passes
// those bytes, or a damaged copy, to use(), which makes them the current mission, and then calls
// the game's loaders. The loaders fill global state, which TearDown empties again.
class MissionFile : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    // With this hook set, a loader's fatal exit can be caught by world_exit_of and checked as a
    // code and a message.
    world_set_exit_hook(throw_world_exit);
    MfsSetHooks(find_loose, nullptr);
    MissionSource source;
    std::string error;
    // Three steps make the file: the fixture text is parsed into a MissionSource, the data tables
    // into a MissionWorld, and the writer combines the two into good_. Each step is asserted
    // because the next one uses its result.
    ASSERT_TRUE(mission_assemble(kFixture, "fixture.txt", &source, &error)) << error;
    MissionWorld world;
    ASSERT_TRUE(mission_world_read(source_text("connect.tsv"), source_text("objects.tsv"), source_text("classes.tsv"),
                                   &world, &error))
        << error;
    ASSERT_TRUE(mission_file_bytes(source, world, "fixture.txt", &good_, &error)) << error;
  }
  // The regions, the event queue, the scenario steps and the hooks are all global. Events left
  // queued, for instance, could upset a later test that expects exactly one of each.
  void TearDown() override {
    for (int i = 0; i < g_region_count; ++i)
      for (DynamicObject* o : mission_objects(&g_regions[i])) {
        // Unlinking during the loop is possible because mission_objects returned a separate
        // vector. The object leaves its region first, then its contents are freed, then the object
        // itself is deleted.
        region_remove_object(&g_regions[i], o, 1);
        dynamic_free(o);
        delete o;
      }
    MfsSetHooks(nullptr, nullptr);
    g_loose_files.clear();
    world_set_exit_hook(nullptr);
    event_queue_free(&g_event_queue);
    acm_free();
    Combat::TearDown();
  }
  // The bytes as the mission file of mission n of scenario 0 (each name is read once; the
// library's own records come first, so n is not a mission the data set has).
  void use(const std::vector<uint8_t>& bytes, int mission) {
    // Mission 2 gives VORK0002.MIS. The pattern has room for two digits of mission number.
    char name[32];
    std::snprintf(name, sizeof name, "VORK00%02d.MIS", mission);
    const fs::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The stream above was a temporary, so the file is already closed and complete when a loader
    // opens it. The player's scenario and mission, set next, are what make the loaders pick this
    // name.
    g_loose_files[name] = path.string();
    g_player_ship->scenario = 0;
    g_player_ship->mission = static_cast<uint16_t>(mission);
  }
  static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian. The top byte is widened to unsigned before the shift, since a value of 0x80
    // or more would otherwise run into the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  }
  // Picks out the objects that came from a mission file, which are those with a nonzero mission
  // id, in list order. The cast is unchecked, so everything on the region's list has to be a
  // DynamicObject.
  static std::vector<DynamicObject*> mission_objects(RegionRecord* r) {
    std::vector<DynamicObject*> list;
    for (RenderItem* i = r->objects; i; i = i->next)
      if (static_cast<DynamicObject*>(i)->mission_id != 0) list.push_back(static_cast<DynamicObject*>(i));
    return list;
  }
  ScratchWorkDir dir_{"vork_mission_file"};
  std::vector<uint8_t> good_;
};

TEST_F(MissionFile, ObjectsComeWithEveryFieldOncePerRegion) {
  use(good_, 2);
  // Set after use(), which writes 0. The first load below then has to turn 999 into 0 before it
  // can find the file.
  g_player_ship->scenario = 999;  // none: scenario 0
  RegionRecord* earth = region_find("EARTHZ");
  RegionRecord* centauri = region_find("CENTAURIZ");
  ASSERT_NE(earth, nullptr);
  // The header holds one 4-byte list offset for each region from byte 12 on, indexed by the
  // region's number. This checks the writer's side before the loader is tried on it.
  EXPECT_EQ(u32(good_, 12 + 4 * static_cast<size_t>(centauri->index)), 0u) << "no objects: offset 0";
  mission_objects_load(centauri);
  EXPECT_TRUE(mission_objects(centauri).empty());
  EXPECT_EQ(g_player_ship->scenario, 0) << "999 is written back as 0";
  mission_objects_load(earth);
  mission_objects_load(earth);
  const std::vector<DynamicObject*> objects = mission_objects(earth);
  ASSERT_EQ(objects.size(), 2u) << "a region loaded twice gets its objects once";
  // The region's list keeps the order of the file, so FIRST comes before SECOND.
  DynamicObject* first = objects[0];
  EXPECT_EQ(first->mission_id, 2100);
  EXPECT_STREQ(first->class_def->name, "NIGHTWING");
  EXPECT_EQ(first->race, 3);
  EXPECT_EQ(first->caste, 2);
  // The file holds percentages and the object holds points: shield 50 becomes half of the maximum
  // and armour 25 a quarter. The integrity values are taken over as they stand.
  EXPECT_EQ(first->shield, first->shield_max / 2);
  EXPECT_EQ(first->armour, first->armour_max / 4);
  EXPECT_EQ(first->integrity_drive, 90);
  EXPECT_EQ(first->integrity_530, 80);
  EXPECT_EQ(first->integrity_531, 70);
  EXPECT_EQ(first->integrity_532, 60);
  EXPECT_STREQ(first->script_text[kScriptDisplayName], "FIRST ONE");
  EXPECT_STREQ(first->script_text[kScriptPortrait], "P.PCX");
  EXPECT_EQ(first->script_text[kScriptModelFile], nullptr) << "an empty text is none";
  EXPECT_STREQ(first->script_text[2], "FOUR");
  EXPECT_STREQ(first->script_text[3], "FIVE");
  EXPECT_EQ(first->cloak_flags, 0);
  EXPECT_TRUE(first->flags & kObjectFlagScripted);
  ASSERT_GT(first->script_length, 0);
  // The end mark sits one past script_length, so the buffer is at least one byte longer than the
  // length says.
  EXPECT_EQ(static_cast<uint8_t>(first->script_text[kScriptBuffer][first->script_length]), kScriptEnd);
  DynamicObject* second = objects[1];
  EXPECT_EQ(second->cloak_flags, 1);
  EXPECT_EQ(second->cloak_level, 127);
  EXPECT_TRUE(region_has_mission_object(earth, 2101));
  EXPECT_FALSE(region_has_mission_object(earth, 2102));

  // Setup acts on each script's start time. FIRST starts at 0, so its entry handler sets flag 1 on
  // itself, id 2100. SECOND starts at 5000 and waits docked.
  script_object_setup(earth, first);
  EXPECT_TRUE(script_flag_test(kFlagUser1, 2100)) << "its entry handler ran";
  script_object_setup(earth, second);
  EXPECT_EQ(second->state, kObjectDocked);
}

TEST_F(MissionFile, ZonesDebrisAndTimedEvents) {
  use(good_, 1);
  mission_zones_load();
  RegionRecord* mars = region_find("MARSZ");
  ASSERT_EQ(mars->zone_count, 2);
  // Comes from the line "autogen MARSZ 0 40000 17 21 STINGRAY 3 30000". The second autogen line
  // leaves out the last two numbers.
  const MissionZone& z = mars->zones[0];
  EXPECT_EQ(z.interval_minutes, 0);
  EXPECT_EQ(z.wing_probability, 40000);
  EXPECT_EQ(z.region_index, mars->index);
  EXPECT_EQ(z.race_kind, 17);
  EXPECT_EQ(z.caste_kind, 21);
  EXPECT_EQ(z.intruder_mask, 3);
  EXPECT_EQ(z.intruder_probability, 30000);
  EXPECT_EQ(mars->zones[1].interval_minutes, 7);
  // Debris lines are attached to the navigation item they name, not to the region's zones, so the
  // item is looked up by name and its encounters are checked in file order.
  const NavItem* belt = nullptr;
  for (int i = 0; i < mars->nav_count; ++i)
    if (std::string(mars->nav_items[i].name1) == "BELT") belt = &mars->nav_items[i];
  ASSERT_NE(belt, nullptr);
  ASSERT_EQ(belt->encounter_count, 2);
  EXPECT_EQ(belt->encounters[0].chance, 8000);
  EXPECT_EQ(belt->encounters[1].race_kind, 16);
  EXPECT_EQ(belt->encounters[1].caste_kind, 20);
  // mission_zones_load also queues the timed events. Counting matches makes the check independent
  // of queue order, and expecting exactly 1 catches an event queued twice. "event 5 30 2" is
  // cyclic, with time 30 and value 2; "event 4 0" has no third number and is one-off.
  int once = 0, cyclic = 0;
  for (const TimedEvent* e = g_event_queue; e; e = e->next) {
    if (e->kind == kEventOneOff && e->user_event == 4 && e->time == 0) ++once;
    if (e->kind == kEventCyclic && e->user_event == 5 && e->time == 30 && e->value == 2) ++cyclic;
  }
  EXPECT_EQ(once, 1);
  EXPECT_EQ(cyclic, 1);

  // The scenario steps have a loader of their own, which reads the same file.
  acm_load();
  ASSERT_EQ(acm_step_count(), 2);
  const AcmStep& step = g_acm_steps[0];
  EXPECT_EQ(step.id, 7);
  EXPECT_EQ(step.theatre_region, mars->index);
  EXPECT_EQ(std::vector<int>({step.start_event, step.phase1_event, step.phase2_event, step.reminder_event}),
            std::vector<int>({11, 12, 13, 14}));
  EXPECT_EQ(std::vector<int>(step.minutes, step.minutes + 3), std::vector<int>({3, 10, 2}));
  ASSERT_EQ(step.text_count, 2);
  EXPECT_EQ(step.texts[0], 2);
  EXPECT_EQ(step.texts[1], 1);
  EXPECT_EQ(g_acm_steps[1].text_count, 0);
  EXPECT_EQ(g_acm_steps[1].texts, nullptr);
}

// Each damage exits through the hook with the loader's token and the file's name.
TEST_F(MissionFile, DamagedFilesAreRefused) {
  // The first three header words are the offsets of the zones, the timed events and the scenario
  // steps. Reading them from the intact file keeps the damage aimed at the right bytes if a
  // section moves.
  const size_t zones = u32(good_, 0);
  const size_t timed = u32(good_, 4);
  const size_t steps = u32(good_, 8);
  const size_t earth_list = u32(good_, 12 + 4 * static_cast<size_t>(region_find("EARTHZ")->index));
  const size_t record = earth_list + 2;    // the first object's mission id
  const size_t name_at = record + 2;       // its model text's length
  const size_t script_at = [&] {
    // past the five texts, the 12 fixed bytes and the script length
    size_t at = name_at;
    // A text is a 2-byte length, its characters and a NUL, so an empty one takes 3 bytes and
    // "FIRST ONE" takes 12.
    for (int k = 0; k < 5; ++k) at += 2 + (good_[at] | (good_[at + 1] << 8)) + 1;
    return at + 12 + 2;
  }();
  // The 2 * 22 skips the fixture's two autogen records, so adding or removing an autogen line
  // means changing this offset.
  const size_t debris = zones + 2 + 4 + 2 * 22;  // the first debris entry: item id, region index
  const RegionRecord& belt = g_regions[good_[debris + 2] | (good_[debris + 3] << 8)];  // BELT's region
  // A debris entry stores a location id, which is the region's first id plus the item's index.
  // Subtracting the first id gives the index back.
  const int belt_item = (good_[debris] | (good_[debris + 1] << 8)) - belt.first_location_id;
  ASSERT_TRUE(belt_item >= 0 && belt_item < belt.nav_count);
  // One of the damages writes first_location_id - 1. From 0 that would be -1, stored as 65535, and
  // no longer an id just before the region's items.
  ASSERT_GT(belt.first_location_id, 0);
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  // Negative values are stored as two's complement, low byte first: -4 becomes fc ff, and 999
  // becomes e7 03.
  auto put16 = [](std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xff);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
  };
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Each entry changes one thing in a fresh copy of good_. In the step entries, steps + 4 + 36
  // skips the step count and the first step's nine 4-byte values (id, region, four events, three
  // times) to reach its text count.
  const std::vector<Damage> damages = {
      {"the header cut", [](auto& b) { b.resize(10); }},
      {"the zones cut", [&](auto& b) { b.resize(zones + 9); }},
      {"the timed events cut", [&](auto& b) { b.resize(timed + 5); }},
      {"an object list cut", [&](auto& b) { b.resize(earth_list + 20); }},
      {"the zones beyond the end", [&](auto& b) { put32(b, 0, static_cast<uint32_t>(b.size() + 4)); }},
      {"an object list inside the header", [&](auto& b) { put32(b, 12, 4); }},
      {"an autogen region out of range", [&](auto& b) { put16(b, zones + 2, 999); }},
      {"a debris item of no region", [&](auto& b) { put16(b, debris + 2, 77); }},
      {"a debris item past its region's items",
       [&](auto& b) { put16(b, debris, belt.first_location_id + belt.nav_count); }},
      {"a debris item before its region's items", [&](auto& b) { put16(b, debris, belt.first_location_id - 1); }},
      {"a negative string length", [&](auto& b) { put16(b, name_at, -4); }},
      {"a string without its NUL", [&](auto& b) { b[name_at + 2] = 'X'; }},
      {"a class outside the table", [&](auto& b) { put16(b, script_at - 2 - 5, 30000); }},
      {"a script without its start record", [&](auto& b) { b[script_at] = 18; }},
      {"a handler longer than its script", [&](auto& b) { put16(b, script_at + 7 + 5 + 1, 500); }},
      {"the steps beyond the end", [&](auto& b) { put32(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
      {"a step count past the file", [&](auto& b) { put32(b, steps, 0x10000000); }},
      {"a negative step text count", [&](auto& b) { put32(b, steps + 4 + 36, 0xffffffff); }},
      {"a step text count past the file", [&](auto& b) { put32(b, steps + 4 + 36, 0x7fffffff); }},
  };
  // Each damage gets a mission number of its own, from 11 up, because a name is read only once.
  // The numbers must stay below 98, which the last check needs to have no file.
  int mission = 10;
  for (const Damage& d : damages) {
    std::vector<uint8_t> bytes = good_;
    d.apply(bytes);
    use(bytes, ++mission);
    char name[32];
    std::snprintf(name, sizeof name, "VORK00%02d.MIS", mission);
    // A damaged file is told as damaged, by its name and the fault, never as missing.
    const WorldExit objects = world_exit_of([] { mission_objects_load(region_find("EARTHZ")); });
    EXPECT_EQ(objects.code, 1) << d.what;
    EXPECT_EQ(objects.message.rfind(std::string(name) + ": ", 0), 0u) << d.what << ": " << objects.message;
    // The name has 12 characters and ": " adds 2, so a length above 20 requires at least 7
    // characters describing the fault.
    EXPECT_GT(objects.message.size(), std::strlen(name) + 8) << d.what << ": " << objects.message;
    // All three loaders must give the same message, even when the damage lies in a section that
    // the caller does not use. A broken step, for example, also stops the objects from loading.
    EXPECT_EQ(world_exit_of([] { mission_zones_load(); }).message, objects.message) << d.what;
    EXPECT_EQ(world_exit_of([] { acm_load(); }).message, objects.message) << d.what;
    EXPECT_EQ(acm_step_count(), 0) << d.what;
    EXPECT_TRUE(mission_objects(region_find("EARTHZ")).empty()) << d.what << ": nothing taken from it";
  }
  // No file was written for mission 98, so this takes the path for a missing file, whose message
  // starts with a token instead of the file's name.
  g_player_ship->mission = 98;
  EXPECT_EQ(world_exit_of([] { mission_zones_load(); }).message.rfind("SCRIPT_BAD_ACM VORK0098.MIS\n", 0), 0u)
      << "missing";
}

}  // namespace
