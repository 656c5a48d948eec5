// Names of objects and persons, titles, the navigation queries, the small texts and the career
// score, over the starter world's EARTHZ and MARSZ with a new commander's record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "ai/ai.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "tests/debug_log.h"
#include "transit_fixture.h"
#include "world/alliance.h"
#include "world/names.h"

namespace {

// Wraps a string literal as a read-only stream so that the language loader can read it like a
// file. The length leaves out the terminating NUL, and the const_cast is harmless because mode "r"
// never writes. Each line is a key, a space and the text, so "INFO_SE SYS ENG" gives INFO_SE the
// text "SYS ENG", inner space included.
void load_texts(const char* text) {
  FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
  language_load_stream(f);
  std::fclose(f);
}

// Adds to the starter world a teardown for the globals these tests write. Unless a test loads
// texts of its own, the expected strings are the keys themselves, such as INFO_LASER, because a
// key without a text is shown as it is.
class Names : public StarterRegions {
 protected:
  void TearDown() override {
    // These globals outlive the fixture: a blink left on would turn the colon of a later clock
    // test into "$", and a leftover speaker name would replace INFO_EXTERNAL.
    g_external_speaker_name = nullptr;
    g_bases_captured = 0;
    g_slow_blink = 0;
    g_time_compression = 0;
    StarterRegions::TearDown();
  }
  // The item is dereferenced unchecked, so the name must belong to an item of that region. The
  // result may still be null if the item has no static object, which is why the table test asserts
  // it.
  SpaceObject* static_of(RegionRecord* r, const char* name) { return item(r, name)->static_object; }
};

TEST_F(Names, FourBuffersTakeTurnsSoTheFifthNameOverwritesTheFirst) {
  DynamicObject* a = flying(earth_, "STINGRAY", Vec3{0, 500000, 0});
  const char* first = object_name(a);
  // A braced list is evaluated from left to right, so with the call above these are the second,
  // third and fourth names, and names[2] holds the fourth.
  const char* names[3] = {object_name(&g_craft[1]), object_name(&g_craft[5]), object_name(ship_craft_)};
  EXPECT_STREQ(first, "MUL/MIL STINGRAY");
  EXPECT_STREQ(names[2], "RESTART_SHIPNAME");
  // The plain name leaves out the race and caste prefix. The same object therefore gives a
  // different text, and the overwrite shows in the old pointer as well as in the equal address.
  const char* fifth = object_plain_name(a);
  EXPECT_EQ(fifth, first);
  EXPECT_STREQ(first, "STINGRAY") << "overwritten by the fifth";
  // Null gives an empty string rather than a null pointer, so callers can print the result
  // directly.
  const char* sixth = object_name(nullptr);
  EXPECT_STREQ(sixth, "");
  EXPECT_STREQ(names[2], "RESTART_SHIPNAME") << "the fourth lives until four more are made";
}

// Own craft by their labels; the capital ship by its name unless the name is blank; a shot is
// a laser; a scan in progress shows as its percentage while the log is closed; a race or caste
// byte beyond the tables as "---".
TEST_F(Names, OwnCraftShotsScansAndThePrefix) {
  const char* labels[] = {"IC-1", "IC-2", "IC-3", "IC-4", "SC-1", "SC-2", "SC-3", "SC-4", "ATV-1", "ATV-2", "ATV-3", "ATV-4"};
  // Labels count from 0 and craft slots from 1: slot 1 reads labels[0], "IC-1", slot 5 reads
  // "SC-1" and slot 12 reads "ATV-4".
  for (int slot = kInterceptorFirst; slot <= kAtvLast; ++slot) EXPECT_STREQ(object_name(&g_craft[slot]), labels[slot - 1]);
  ASSERT_STREQ(g_player_ship->ship_name, " ") << "a new career's ship name is a blank";
  EXPECT_STREQ(object_name(ship_craft_), "RESTART_SHIPNAME");
  std::snprintf(g_player_ship->ship_name, sizeof g_player_ship->ship_name, "%s", "VORKAN");
  EXPECT_STREQ(object_name(ship_craft_), "VORKAN");
  // With the whole field filled there is no terminator to stop at, so the name has to be read by
  // the width of the field. Exactly 20 characters must come back and nothing of the members behind
  // it.
  std::memset(g_player_ship->ship_name, 'W', sizeof g_player_ship->ship_name);  // no NUL
  EXPECT_EQ(std::string(object_name(ship_craft_)), std::string(20, 'W'));
  // Without a player record the capital ship falls back to the same text as for a blank name. The
  // fixture's ship_ still owns the record, so clearing the global loses nothing, and it is set
  // again below for the rest of the test.
  g_player_ship = nullptr;
  EXPECT_STREQ(object_name(ship_craft_), "RESTART_SHIPNAME");
  g_player_ship = ship_.get();

  // The shot is created outside the region's own objects, so the test deletes it itself.
  auto* shot = new Projectile;
  projectile_init(shot, earth_, type_of("LASER6"), nullptr);
  EXPECT_STREQ(object_name(shot), "INFO_LASER");
  delete shot;

  DynamicObject* o = flying(earth_, "STINGRAY", Vec3{0, 500000, 0});
  o->race = 10;
  o->caste = 7;
  // Half way: 0x400000 x 100 / 0x7fffff is 50 after truncation. While the log is open this
  // progress is ignored and the full name is shown.
  o->scan_progress = 0x400000;
  EXPECT_STREQ(object_name(o), "ZER/INS STINGRAY") << "the log is open";
  {
    // The guard closes the log for this block only; the checks after it see the log open again.
    DebugLogClosed closed;
    EXPECT_STREQ(object_name(o), "50%");
    // The last step already rounds to 100, but the name appears only once the progress equals
    // kScanComplete. Both the full and the plain name are hidden until then.
    o->scan_progress = 0x7fffff;
    EXPECT_STREQ(object_plain_name(o), "100%") << "still not marked complete";
    o->scan_progress = kScanComplete;
    EXPECT_STREQ(object_name(o), "ZER/INS STINGRAY");
  }
  o->race = 15;
  o->caste = 23;
  EXPECT_STREQ(object_name(o), "---/--- STINGRAY");
  // The two tables end differently: race 14 still shows dashes, while caste 22 is the last caste
  // with a text of its own.
  o->race = 14;
  o->caste = 22;
  EXPECT_STREQ(object_name(o), "---/ANY STINGRAY");
}

// A mission's name follows the prefix; a long one is cut at 79 characters.
TEST_F(Names, AScriptNameComesAfterThePrefixAndIsCut) {
  DynamicObject* o = flying(earth_, "NIGHTWING", Vec3{0, 500000, 0});
  o->race = 1;
  o->caste = 0;
  // Six characters and the NUL fill the array exactly. Script texts are allocated with new[], so
  // they must be released with delete[], and the old one has to go before the pointer is replaced.
  o->script_text[kScriptDisplayName] = new char[7]{"LIBRA7"};
  EXPECT_STREQ(object_name(o), "TER/MIL LIBRA7");
  EXPECT_STREQ(object_plain_name(o), "LIBRA7");
  delete[] o->script_text[kScriptDisplayName];
  o->script_text[kScriptDisplayName] = new char[201];
  std::memset(o->script_text[kScriptDisplayName], 'N', 200);
  o->script_text[kScriptDisplayName][200] = '\0';
  // The prefix counts toward the limit: "TER/MIL " takes 8 of the 79 characters and leaves 71 for
  // the name. The plain name has all 79 to itself.
  EXPECT_EQ(std::string(object_name(o)), "TER/MIL " + std::string(79 - 8, 'N'));
  EXPECT_EQ(std::string(object_plain_name(o)), std::string(79, 'N'));
  // ObjectNameCopy holds the text in itself instead of one of the rotating buffers. The temporary
  // lives until the end of the full expression, long enough for std::string to copy from it.
  EXPECT_EQ(std::string(ObjectNameCopy(o).text), "TER/MIL " + std::string(79 - 8, 'N'));
}

// An object that stands for a person is named for that person, without the prefix.
TEST_F(Names, PersonsAreNamedByTheirRosterPlace) {
  // Only two posts get texts, so the rows below show both cases: "SYS ENG" and "TROOPER" come from
  // the language, INFO_FE and INFO_MEDIC remain keys.
  load_texts("INFO_SE SYS ENG\nINFO_MARINE TROOPER\n");
  const int16_t guest = g_player_ship->AddGuest("DR. HELVA QUOSS", kCompartmentLibrary);
  // The row for slot 117 names this guest, so the test stops here if the guest was put anywhere
  // else.
  ASSERT_EQ(guest, kFirstGuest);
  std::snprintf(g_player_ship->name, sizeof g_player_ship->name, "%s", "R. KELLAND");
  // Members of a group are numbered from 1 within it. System engineers start at slot 17, so slot
  // 20 is 20 - 17 + 1 = #4; marines start at 77, so 116 is #40; intruders start at 197, so 236 is
  // #40. Slot 237 is one past the roster.
  struct Row {
    int slot;
    const char* name;
  } rows[] = {
      {0, "R. KELLAND"},          {1, "TAVEK MORRAN"},    {9, "SCORPION"},         {16, "STARFIRE"},
      {20, "SYS ENG #4"},         {37, "INFO_FE #1"},     {76, "INFO_MEDIC #20"},  {77, "TROOPER #1"},
      {116, "TROOPER #40"},       {117, "DR. HELVA QUOSS"}, {157, "INFO_PRISONER #1"}, {236, "INFO_INTRUDER #40"},
      {237, "TER/MIL STINGRAY"},  // no person: the class
  };
  DynamicObject* o = flying(earth_, "STINGRAY", Vec3{0, 500000, 0});
  // The race matters only for the last row, where no person is found and the prefix returns as
  // TER.
  o->race = 1;
  for (const Row& r : rows) {
    o->roster_slot = static_cast<int16_t>(r.slot);
    EXPECT_STREQ(object_name(o), r.name) << r.slot;
  }
  // Later tests expect bare keys, so the loaded texts must not stay behind.
  language_clear();
}

// Navigation items by kind, the probes of the capital ship by slot, anything else by class.
TEST_F(Names, StaticObjectsAreNamedByTheirNavigationItems) {
  // The expected flags and the region follow from the kind of the item and not from its name. The
  // jump kinds 4 to 6 share 4106, while kind 10 here and kind 8 below both give 4099. Only an item
  // that leads somewhere has a region.
  struct Row {
    const char* item;
    const char* name;
    int kind, flags;
    RegionRecord* leads_to;
  } rows[] = {
      {"MARS", "MARS", 3, 4226, region_find("MARSP")},
      {"GATE-EARTH", "JUMPGATE", 4, 4106, earth_},
      {"RIFT", "RIFT", 5, 4106, region_find("XC1Z")},
      {"PASSAGE-XC1", "WORMHOLE", 6, 4106, region_find("XC1Z")},
      {"BELT", "INFO_DEBRIS_FIELD", 10, 4099, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    SpaceObject* o = static_of(mars_, r.item);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(object_name(o), r.name);
    EXPECT_EQ(object_location(o), item(mars_, r.item));
    EXPECT_EQ(object_location_kind(o), r.kind);
    EXPECT_EQ(object_type_flags(o), r.flags);
    EXPECT_EQ(object_location_region(o), r.leads_to);
    // Kinds up to 3 count as planetary and 4 to 6 as jump locations. The debris field, kind 10, is
    // neither, so the two predicates are not opposites.
    EXPECT_EQ(object_at_planetary_location(o), r.kind <= 3 ? 1 : 0);
    EXPECT_EQ(object_at_jump_location(o), r.kind >= 4 && r.kind <= 6 ? 1 : 0);
  }
  SpaceObject* hq = static_of(earth_, "ASTCOMHQ");
  EXPECT_STREQ(object_name(hq), "ASTCOMHQ");
  EXPECT_EQ(object_type_flags(hq), 4099) << "kind 8";

  DynamicObject* ship = flying(earth_, "STINGRAY", Vec3{0, 500000, 0});
  // The location queries answer a moving object with null and -1 rather than with a kind, and its
  // type flags come from its class instead.
  EXPECT_EQ(object_location(ship), nullptr) << "a dynamic object stands for no item";
  EXPECT_EQ(object_location_kind(ship), -1);
  EXPECT_EQ(object_type_flags(ship), g_class_names[type_of("STINGRAY")].type_flags);
  // A static object whose type lies beyond the region's items.
  const uint16_t type = hq->object_type;
  // The items of a region take the type numbers from first_location_id up to, but not including,
  // first_location_id + nav_count. This is the first number past them, so the lookup must refuse
  // it instead of reading behind the item array.
  hq->object_type = static_cast<uint16_t>(earth_->first_location_id + earth_->nav_count);
  EXPECT_EQ(object_location(hq), nullptr);
  // The type is all that ties the object to its item, so it is put back before anything else uses
  // the headquarters.
  hq->object_type = type;

  DynamicObject* probe = flying(earth_, "PROBE", Vec3{0, 600000, 0});
  // An object is a numbered probe only while a slot of the capital ship points to it. Slots count
  // from 0 and the shown number from 1, so slot 2 reads "PROBE 3".
  ship_craft_->probes[2].object = probe;
  EXPECT_STREQ(object_name(probe), "MUL/MIL PROBE 3");
  EXPECT_STREQ(object_plain_name(probe), "PROBE 3");
  // The slot is emptied so that it no longer refers to the probe when the next part or the
  // teardown runs.
  ship_craft_->probes[2].object = nullptr;
  // What a probe slot launches is of its item's class, whose name the map shows with the slot.
  const struct {
    int item;
    const char* name;
  } launched[] = {{196, "PROBE-LR 1"}, {197, "PROBE-MR 1"}, {198, "PROBE-SR 1"}};
  for (const auto& l : launched) {
    // The path checked here goes from item number to class index to display name. The index is
    // asserted above 0 before it is used to read the class table.
    const int cls = item_class_index(l.item);
    ASSERT_GT(cls, 0) << l.item;
    DynamicObject* p = flying(earth_, g_class_names[cls].display_name, Vec3{0, 700000, 0});
    // Confirms that creating by display name leads back to the same class; otherwise the name
    // below would say nothing about the launched item.
    ASSERT_EQ(p->object_type, cls);
    ship_craft_->probes[0].object = p;
    EXPECT_STREQ(object_plain_name(p), l.name) << l.item;
    ship_craft_->probes[0].object = nullptr;
  }
}

TEST_F(Names, SurfaceRegionsAreFoundThroughTheLoadedItemsThatLeadThere) {
  // The result is the number of the navigation item that leads down to the surface. 0 stands for
  // no answer, whether the region is null, is no surface, or is reached only from a region that is
  // not loaded.
  EXPECT_EQ(surface_region_nav_id(region_find("EARTHP")), 10);
  EXPECT_EQ(surface_region_nav_id(region_find("MARSP")), 20);
  EXPECT_EQ(surface_region_nav_id(region_find("PROXIMAP")), 0) << "CENTAURIZ is not loaded";
  EXPECT_EQ(surface_region_nav_id(earth_), 0) << "no surface";
  EXPECT_EQ(surface_region_nav_id(nullptr), 0);
}

// A class that is known on sight (type flag 0x200) and a scan at its last step both complete
// the scan and mark it so.
TEST_F(Names, AScanIsMarkedCompleteWhenItCannotGoFurther) {
  DynamicObject* o = flying(earth_, "STINGRAY", Vec3{0, 500000, 0});
  // The percentage is progress x 100 / 0x7fffff, truncated: 0x7ffffe gives 99 and 0x7fffff gives
  // 100. Larger values are held at 100, where a plain 32-bit product of 0x12345678 would overflow.
  // A negative progress gives a negative percentage and is never marked complete.
  struct Row {
    int32_t progress;
    uint16_t type_flags;
    int percent;
    int32_t after;
  } rows[] = {
      {0, 0, 0, 0},
      {0x400000, 0, 50, 0x400000},
      {0x7ffffe, 0, 99, 0x7ffffe},
      {0x7fffff, 0, 100, kScanComplete},
      {0x12345678, 0, 100, kScanComplete},
      {0, 0x200, 100, kScanComplete},
      {-0x7fffff, 0, -100, -0x7fffff},
  };
  // This is a reference into the class table shared by every object of the class, so the original
  // flags are saved here and put back after the loop.
  ClassName& side = g_class_names[type_of("STINGRAY")];
  const uint16_t flags = side.type_flags;
  for (const Row& r : rows) {
    // Both inputs are set again for each row because the call itself may write kScanComplete into
    // the object.
    o->scan_progress = r.progress;
    side.type_flags = r.type_flags;
    EXPECT_EQ(object_scan_percent(o), r.percent) << r.progress;
    EXPECT_EQ(o->scan_progress, r.after);
  }
  side.type_flags = flags;
  // A static object has nothing to scan and counts as fully known; null counts as not known at
  // all.
  EXPECT_EQ(object_scan_percent(static_of(earth_, "ASTCOMHQ")), 100);
  EXPECT_EQ(object_scan_percent(nullptr), 0);
}

// ---- titles ----

TEST_F(Names, SpeakersPortraitsVoicesAndRanks) {
  // Fills the post titles from the language as it is now, with no texts loaded, so the titles
  // below are the keys.
  post_titles_init();
  g_external_speaker_name = nullptr;  // no script has spoken
  std::snprintf(g_player_ship->name, sizeof g_player_ship->name, "%s", "R. KELLAND");
  // Person numbers 0 to 16 are the player, the officers and the pilots; -1 to -19 are the named
  // crew. 17 and -20 lie just outside both ranges and fall to the external speaker. Pilots are
  // spelled "Scorpion" here, whereas object_name gives "SCORPION".
  struct Speaker {
    int person;
    const char* name;
  } speakers[] = {{0, "R. KELLAND"}, {1, "INFO_CE"},        {8, "INFO_TO"},     {9, "Scorpion"},
                  {16, "Starfire"},  {-1, named_crew_name(-1)}, {-19, named_crew_name(-19)},
                  {17, "INFO_EXTERNAL"}, {-20, "INFO_EXTERNAL"}};
  for (const Speaker& s : speakers) EXPECT_STREQ(speaker_name(s.person), s.name) << s.person;
  EXPECT_STRNE(named_crew_name(-1), named_crew_name(-19));
  EXPECT_EQ(named_crew_name(0), nullptr);
  EXPECT_EQ(named_crew_name(-20), nullptr);
  // The name set by a script is used only for numbers outside the known ranges, so it must not
  // replace officer 3.
  g_external_speaker_name = "HARBOUR MASTER";
  EXPECT_STREQ(speaker_name(-20), "HARBOUR MASTER");
  EXPECT_STREQ(speaker_name(3), "INFO_COMMS") << "an officer stays himself";

  // The reverse way, from portrait file to person number. File names come in upper and lower case.
  // An unknown file and null both give 0, the number of the player, so callers cannot tell these
  // cases apart by the result.
  struct Portrait {
    const char* file;
    int person;
  } portraits[] = {{"ALTER.PCX", 0},  {"flo.pcx", 2},      {"TO.PCX", 8},    {"SCORPION.PCX", 9},
                   {"Starfire.pcx", 16}, {named_crew_portrait(-1), -1}, {named_crew_portrait(-19), -19},
                   {"NOBODY.PCX", 0}, {nullptr, 0}};
  for (const Portrait& p : portraits) EXPECT_EQ(person_by_portrait(p.file), p.person) << (p.file ? p.file : "null");

  const char* codes[] = {"SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST"};
  // Pilots are counted from 0 here and not by their person numbers 9 to 16; the first number past
  // the eight gives an empty code.
  for (int pilot = 0; pilot < 8; ++pilot) EXPECT_STREQ(pilot_voice_code(pilot), codes[pilot]);
  EXPECT_STREQ(pilot_voice_code(8), "");

  const char* ranks[] = {"INFO_RANK_COMMANDER", "INFO_RANK_FLEET_COMMANDER", "INFO_RANK_STRATEGIC_COMMANDER",
                         "INFO_RANK_TACOPS_COMMANDER", "INFO_RANK_SUPREME_COMMANDER", "INFO_RANK_CIVILIAN"};
  for (uint16_t rank = 0; rank < 6; ++rank) {
    g_player_ship->rank = rank;
    EXPECT_STREQ(player_rank_name(), ranks[rank]);
  }
  // Without a player record the rank falls back to civilian, the same text as rank 5, and the
  // player's speaker name is empty.
  g_player_ship = nullptr;
  EXPECT_STREQ(player_rank_name(), "INFO_RANK_CIVILIAN");
  EXPECT_STREQ(speaker_name(0), "");
  g_player_ship = ship_.get();
}

// The tables keep copies: a language loaded later changes them only when they are filled again.
TEST_F(Names, TheNameTablesFollowTheLanguageOnlyWhenRefilled) {
  // Each text tests an edge of its table: INFO_R_MAX is race 15, past the unnamed race 14,
  // INFO_U_ANYCASTE is caste 22 and INFO_TO is post 8. The first index past each table, and -1 for
  // races, must give an empty string.
  load_texts("INFO_R_TER Terran\nINFO_R_MAX Beyond\nINFO_U_ANYCASTE Any\nINFO_TO Tactics\n");
  race_names_init();
  caste_names_init();
  post_titles_init();
  // Changes the language but not the tables, so race 1 must still read "Terran" until
  // race_names_init runs again.
  load_texts("INFO_R_TER Earthling\n");
  EXPECT_STREQ(race_name(1), "Terran");
  EXPECT_STREQ(race_name(14), "");
  EXPECT_STREQ(race_name(15), "Beyond");
  EXPECT_STREQ(race_name(16), "");
  EXPECT_STREQ(race_name(-1), "");
  EXPECT_STREQ(caste_name(22), "Any");
  EXPECT_STREQ(caste_name(23), "");
  EXPECT_STREQ(post_title(8), "Tactics");
  EXPECT_STREQ(post_title(9), "");
  race_names_init();
  EXPECT_STREQ(race_name(1), "Earthling");
  // Clearing the language alone would leave these texts in the tables, so all three are filled
  // again for the tests that follow.
  language_clear();
  race_names_init();
  caste_names_init();
  post_titles_init();
}

TEST_F(Names, PersonsAsObjects) {
  // The rows hold the first and last index of each group, where a wrong bound would show: 36 is
  // still 4106 and 37 already 4107. The indexes -1 and 237, just outside the roster, give 0.
  struct Row {
    int index, id;
  } rows[] = {{-1, 0},      {0, 4103},   {8, 4103},   {9, 4104},   {16, 4104},  {17, 4106}, {36, 4106},
              {37, 4107},   {56, 4107},  {57, 4111},  {76, 4111},  {77, 4105},  {116, 4105}, {117, 4108},
              {156, 4108},  {157, 4109}, {196, 4109}, {197, 4110}, {236, 4110}, {237, 0}};
  for (const Row& r : rows) EXPECT_EQ(person_dynamic_id(r.index), r.id) << r.index;
  // The roster spans 0 to 236; the record lookup checks the bounds itself and gives null outside
  // them.
  EXPECT_EQ(person_record(0), g_player_ship->roster[0]);
  EXPECT_EQ(person_record(236), g_player_ship->roster[236]);
  EXPECT_EQ(person_record(237), nullptr);
  EXPECT_EQ(person_record(-1), nullptr);

  // Only a marine draws: odd MARINEA, even MARINEB.
  crt_srand(9);
  // Takes the first two numbers for seed 9 in advance. Seeding again makes the calls below draw
  // the same two, so the model expected for each marine is known.
  const int first = crt_rand(), second = crt_rand();
  crt_srand(9);
  // The pilot and the engineer are asked before the marines on purpose: if either drew a number,
  // the marines would get the wrong ones.
  EXPECT_STREQ(person_model_name(9), "PILOTA.3DC");
  EXPECT_STREQ(person_model_name(20), "PERSONA.3DC");
  EXPECT_STREQ(person_model_name(77), first % 2 ? "MARINEA.3DC" : "MARINEB.3DC");
  EXPECT_STREQ(person_model_name(116), second % 2 ? "MARINEA.3DC" : "MARINEB.3DC");
  const uint32_t after = crt_rand_state();
  // Repeats the seed and exactly two draws; an equal generator state proves that the four calls
  // took no more and no fewer.
  crt_srand(9);
  crt_rand();
  crt_rand();
  EXPECT_EQ(after, crt_rand_state()) << "two draws, for the two marines";
}

// ---- texts ----

TEST_F(Names, ProbeTexts) {
  ProbeSlot slot{};
  const char* states[] = {"INFO_PS_NON", "INFO_PS_RDY", "INFO_PS_NAV", "INFO_PS_ORB", "INFO_PS_DEF"};
  for (int s = 0; s < 5; ++s) {
    slot.state = s;
    EXPECT_STREQ(probe_state_text(&slot), states[s]);
  }
  // A state outside the table falls back to the same text as state 4.
  slot.state = -1;
  EXPECT_STREQ(probe_state_text(&slot), "INFO_PS_DEF");
  char buffer[kNameLength];
  // Slot 3 is shown as 4. An empty slot and item 199, just past the three probe kinds, leave the
  // load out but keep the space before it.
  const std::pair<int32_t, const char*> loads[] = {
      {196, "INFO_PROBE 4 INFO_SPLR"}, {197, "INFO_PROBE 4 INFO_SPMR"}, {198, "INFO_PROBE 4 INFO_SPSR"},
      {kNoItem, "INFO_PROBE 4 "}, {199, "INFO_PROBE 4 "}};
  for (const auto& [probe, text] : loads) {
    ship_craft_->probes[3].item = probe;
    probe_slot_label(3, buffer);
    EXPECT_STREQ(buffer, text);
  }
  ship_craft_->probes[3].item = kNoItem;
  // The number is still formed for index 10, as 10 + 1 = 11, and the load stays empty.
  probe_slot_label(10, buffer);
  EXPECT_STREQ(buffer, "INFO_PROBE 11 ");
}

// A day of 1440 minutes shows the game's minutes of the day; without a planet the region has no
// local time; while the colon blinks it is drawn as "$".
TEST_F(Names, ClockTexts) {
  char buffer[kNameLength];
  RegionRecord* surface = region_find("EARTHP");
  // The length of the local day comes from the planetary item, so without it the times below would
  // have no basis.
  ASSERT_NE(surface->planetary_item, nullptr);
  // Only the remainder of the day counts: 1440 x 3 + 754 leaves 754 minutes, 12 x 60 + 34, shown
  // as 12:34. 1439 is the last minute before the clock returns to 00:00.
  const std::pair<int32_t, const char*> times[] = {
      {0, "00:00 INFO_LOCAL"}, {61, "01:01 INFO_LOCAL"}, {1439, "23:59 INFO_LOCAL"}, {1440 * 3 + 754, "12:34 INFO_LOCAL"}};
  for (const auto& [minutes, text] : times) {
    g_game_minutes = minutes;
    local_time_text(surface, buffer);
    EXPECT_STREQ(buffer, text) << minutes;
  }
  g_slow_blink = 1;
  local_time_text(surface, buffer);
  EXPECT_STREQ(buffer, "12$34 INFO_LOCAL");
  local_time_text(earth_, buffer);
  EXPECT_STREQ(buffer, "INFO_NO_PLANET") << "no planet record: a day of 0 divides nothing";

  // One day and 61 minutes: the date moves on from 01/01/3000 by one day and the time is 01:01.
  // The blink is still on from above and applies to this clock too.
  g_player_ship->clock = 1440 + 61;
  clock_text(buffer);
  EXPECT_STREQ(buffer, "01/02/3000 01$01");
  g_slow_blink = 0;
  clock_text(buffer);
  EXPECT_STREQ(buffer, "01/02/3000 01:01");

  // The value is an exponent of two: 3 gives x8, 5 gives x32 and -3 gives /8. The rows at -4 and 6
  // lie just outside the range and give an empty text.
  const std::pair<int, const char*> compressions[] = {{-4, ""},  {-3, "/8"}, {-2, "/4"}, {-1, "/2"}, {0, "x1"},
                                                      {1, "x2"}, {3, "x8"},  {5, "x32"}, {6, ""}};
  for (const auto& [n, text] : compressions) {
    g_time_compression = static_cast<int8_t>(n);
    EXPECT_STREQ(time_compression_text(), text) << n;
  }
}

TEST_F(Names, WaypointActionTexts) {
  // 200 and 246 lie just outside the codes and read the same as 206, which is inside the range.
  const std::pair<int, const char*> actions[] = {
      {201, "INFO_W_PROCEED"},      {205, "INFO_WI_CAP"},      {206, "UNASSIGNED"},         {207, "INFO_WI_SAD"},
      {211, "INFO_WI_REPEAT"},      {218, "INFO_WS_COL_DRN1"}, {221, "INFO_WS_COL_DRN4"},   {222, "INFO_WS_COL_ATV1"},
      {225, "INFO_WS_COL_ATV4"},    {230, "INFO_WT_EXTRACT"},  {231, "MINELAY"},            {232, "INFO_WT_COVERT"},
      {233, "TOW"},                 {236, "MINESWEEP"},        {237, "HALT (KEEP RADIO SILENCE)"},
      {238, "INFO_WP_SHUTDOWN"},    {244, "INFO_WP_DESTRUCT"}, {245, "INFO_W_LAND"},        {200, "UNASSIGNED"},
      {246, "UNASSIGNED"}};
  // TOW is given a text to prove that it is not looked up: code 233 must still read "TOW", while
  // 245 turns into "Land".
  load_texts("INFO_W_LAND Land\nTOW Towing\n");
  for (const auto& [code, text] : actions)
    EXPECT_STREQ(waypoint_action_text(code), code == 245 ? "Land" : text) << code << ": plain texts stay as they are";
  language_clear();
}

// ---- scoring ----

// The relations the scoring tests see from the capital ship (race 1, caste 0): race 2 allied,
// race 3 hostile, race 4 neither; castes 0 decide by race.
class Scoring : public Names {
 protected:
  void SetUp() override {
    Names::SetUp();
    // The relations are one global table, so the whole of it is saved before it is overwritten.
    std::memcpy(relations_, g_race_relations, sizeof relations_);
    // A neutral base: 200 toward the own race and 100 toward all others. The two pairs below are
    // then set in both directions, since the rewards look at both sides.
    for (int r = 0; r < kRaces; ++r)
      for (int c = 0; c < kRaces; ++c) g_race_relations[r][c] = r == c ? 200 : 100;
    g_race_relations[1][2] = g_race_relations[2][1] = 200;
    g_race_relations[1][3] = g_race_relations[3][1] = 30;
    ship_craft_->race = 1;
    ship_craft_->caste = 0;
    // The second entry is the region in which the victims are created, so by default a kill counts
    // as inside the patrol area. Tests move it out by changing that entry alone.
    ship_craft_->patrol_regions = new int16_t[2]{7, earth_->index};
    ship_craft_->patrol_region_count = 2;
    interceptor_ = flying(earth_, "INTERCEPTOR", Vec3{0, -300000, 0}, kInterceptorFirst);
    g_player_ship->career_points = 0;
    g_bases_captured = 0;  // a loaded game sets it
  }
  void TearDown() override {
    g_bases_captured = 0;
    std::memcpy(g_race_relations, relations_, sizeof relations_);  // the flights of other tests take sides by them
    // The list belongs to the fixture. Pointer and count are cleared together before the base
    // teardown, so the craft never has a count over freed memory.
    delete[] ship_craft_->patrol_regions;
    ship_craft_->patrol_regions = nullptr;
    ship_craft_->patrol_region_count = 0;
    Names::TearDown();
  }
  // Creates the victim in earth_, the region that the patrol list is compared with, and then sets
  // the side the rules judge it by.
  DynamicObject* victim(const char* cls, int race, int caste) {
    DynamicObject* v = flying(earth_, cls, Vec3{0, 700000, 0});
    v->race = static_cast<uint8_t>(race);
    v->caste = static_cast<uint8_t>(caste);
    return v;
  }
  int32_t points() const { return g_player_ship->career_points; }
  DynamicObject* interceptor_ = nullptr;
  uint8_t relations_[kRaces][kRaces] = {};
};

TEST_F(Scoring, KillMeritFollowsItsRulesInOrder) {
  // Several rows match more than one rule and so fix the order. Race 10 with caste 7 earns 1000
  // and not 750, so the race comes first. A caste-9 victim in the patrol area costs 5000 although
  // its race is hostile. Headquarters elsewhere gives 0 instead of the hostile 650, so that rule
  // ends the search.
  struct Row {
    const char* what;
    const char* cls;
    int race, caste;
    bool by_interceptor;  // else by the player's craft (the capital ship), or none
    bool no_killer;
    int player_caste;
    bool patrol;
    int points;
  } rows[] = {
      {"headquarters in the patrol area", "ASTCOMHQ", 3, 0, true, false, 0, true, -25000},
      {"headquarters elsewhere", "ASTCOMHQ", 3, 0, true, false, 0, false, 0},
      {"headquarters, another caste", "ASTCOMHQ", 3, 0, true, false, 5, true, 0},
      {"ZERATHA by the player's craft", "ZERATHA", 2, 0, false, false, 0, true, 25000},
      {"ZERATHA by an interceptor", "ZERATHA", 10, 0, true, false, 0, false, 1000},
      {"patrol area, another caste", "DREADHULL", 3, 0, true, false, 5, true, 0},
      {"patrol area, caste 9", "DREADHULL", 3, 9, true, false, 0, true, -5000},
      {"race 10", "DREADHULL", 10, 7, true, false, 0, false, 1000},
      {"caste 7", "DREADHULL", 4, 7, true, false, 0, false, 750},
      {"caste 7 by a caste-7 player", "DREADHULL", 4, 7, true, false, 7, false, 0},
      {"hostile", "DREADHULL", 3, 0, true, false, 0, false, 650},
      {"friendly", "DREADHULL", 2, 0, true, false, 0, false, -650},
      {"neither", "DREADHULL", 4, 0, true, false, 0, true, 0},
      {"no own killer, friendly, patrol area", "BASE", 2, 0, false, true, 0, true, -3000},
      {"no own killer, friendly, another caste", "BASE", 2, 0, false, true, 5, true, 0},
      {"no own killer, friendly, elsewhere", "BASE", 2, 0, false, true, 0, false, 0},
      {"no own killer, hostile, patrol area", "BASE", 3, 0, false, true, 0, true, 0},
      {"class type 22", "STINGRAY", 10, 0, true, false, 0, false, 25},
      {"a class type without points", "ESCAPEPOD", 10, 0, true, false, 0, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DynamicObject* v = victim(r.cls, r.race, r.caste);
    ship_craft_->caste = static_cast<uint8_t>(r.player_caste);
    // 98 replaces the region's index to put the kill outside the patrol area; the other entry, 7,
    // never matches it.
    ship_craft_->patrol_regions[1] = static_cast<int16_t>(r.patrol ? earth_->index : 98);
    // Starting from 100 shows that the merit is added to the total and does not replace it.
    g_player_ship->career_points = 100;
    // The cast gives the branches the common type SpaceObject*, so null, the interceptor and the
    // capital ship can stand in one expression.
    SpaceObject* killer = r.no_killer ? nullptr : r.by_interceptor ? interceptor_ : static_cast<SpaceObject*>(ship_craft_);
    kill_merit(v, killer);
    EXPECT_EQ(points(), 100 + r.points);
  }
}

// The rules compare the object's own name: a named mission ship counts by its name, and the
// prefix or a scan in progress changes nothing.
TEST_F(Scoring, KillMeritReadsTheOwnNameNotTheDisplayedOne) {
  DynamicObject* v = victim("DREADHULL", 4, 0);
  // Race 4 is neither friend nor enemy, so with the name not matching no other rule gives points
  // and the total stays 0.
  v->script_text[kScriptDisplayName] = new char[8]{"zeratha"};
  kill_merit(v, ship_craft_);
  EXPECT_EQ(points(), 0) << "ZERATHA is compared with its case";
  delete[] v->script_text[kScriptDisplayName];
  v->script_text[kScriptDisplayName] = new char[8]{"ZERATHA"};
  // With the log closed this progress would be displayed as "0%". The kill still earns 25000, so
  // the displayed text cannot be what is compared.
  v->scan_progress = 5;
  DebugLogClosed closed;
  kill_merit(v, ship_craft_);
  EXPECT_EQ(points(), 25000);
  DynamicObject* hq = victim("ASTCOMHQ", 2, 0);
  hq->script_text[kScriptDisplayName] = new char[9]{"astcomhq"};
  // The headquarters rule takes 25000 from the 25000 earned above, so the total returns to 0.
  kill_merit(hq, interceptor_);
  EXPECT_EQ(points(), 25000 - 25000) << "ASTCOMHQ is compared without case";
}

TEST_F(Scoring, PointsAndMoneySaturate) {
  DynamicObject* v = victim("ZERATHA", 2, 0);
  // Only 10 points fit below the maximum while the kill earns 25000; the sum must stop at the
  // limit, because signed overflow is undefined.
  g_player_ship->career_points = std::numeric_limits<int32_t>::max() - 10;
  kill_merit(v, ship_craft_);
  EXPECT_EQ(points(), std::numeric_limits<int32_t>::max());
  DynamicObject* hq = victim("ASTCOMHQ", 2, 0);
  g_player_ship->career_points = std::numeric_limits<int32_t>::min() + 10;
  kill_merit(hq, interceptor_);
  EXPECT_EQ(points(), std::numeric_limits<int32_t>::min()) << "negative totals stay possible";

  DynamicObject* craft = victim("DREADHULL", 10, 0);  // class type 24
  // Unsigned money would wrap round to a small sum instead of overflowing, so it needs its own
  // limit. The points are counted separately and arrive in full.
  g_player_ship->money = std::numeric_limits<uint32_t>::max() - 5;
  g_player_ship->career_points = 0;
  delivery_reward(craft);
  EXPECT_EQ(g_player_ship->money, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(points(), 500);
}

TEST_F(Scoring, DeliveryRewardsByClassTypeAndWhatWasDelivered) {
  // The three DREADHULL rows for race 2 and race 3 separate the reasons for a reward: a hostile
  // craft pays in any condition, a friendly one only as a wreck. The limit lies between a lowest
  // condition of 15, which pays, and 16, which does not.
  struct Row {
    const char* cls;
    int race, caste, player_caste, condition;
    int points, money;
  } rows[] = {
      {"SHUTTLE1", 10, 0, 0, 100, 50, 2500},   // type 21, race 10
      {"NIGHTWING", 10, 0, 0, 100, 35, 1000},  // 22
      {"INTERCEPTOR", 4, 7, 0, 100, 65, 10000},  // 23, caste 7
      {"DREADHULL", 10, 0, 5, 100, 0, 0},      // 24, race 10 needs a caste-0 player; not hostile
      {"DREADHULL", 3, 0, 0, 100, 250, 75000},   // hostile
      {"DREADHULL", 2, 0, 0, 15, 250, 100000},   // a wreck
      {"DREADHULL", 2, 0, 0, 16, 0, 0},
      {"BASE", 10, 0, 0, 0, 0, 0},               // 26
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cls) + " race " + std::to_string(r.race));
    DynamicObject* o = victim(r.cls, r.race, r.caste);
    o->lowest_condition = static_cast<int16_t>(r.condition);
    ship_craft_->caste = static_cast<uint8_t>(r.player_caste);
    g_player_ship->career_points = 0;
    // Money starts at 1000 so that a reward that overwrote the sum would be noticed.
    g_player_ship->money = 1000;
    delivery_reward(o);
    EXPECT_EQ(points(), r.points);
    EXPECT_EQ(g_player_ship->money, 1000u + r.money);
  }
}

// Each captured base earns 5000 points and a COMBAT SHIELD; the third, sixth, ninth and tenth
// add their medals and points. Bases of a side the player is not at war with both ways, and
// players of some castes, earn nothing.
TEST_F(Scoring, CapturedBasesEarnMedalsAtThreeSixNineAndTen) {
  DynamicObject* base = victim("BASE", 3, 0);
  // Indexed by capture number minus one and added to the fixed 5000: the third base gives 15000,
  // the sixth 25000, the ninth 35000 and the tenth 55000. The eleventh shows that nothing repeats
  // afterwards.
  const int32_t bonus[] = {0, 0, 10000, 0, 0, 20000, 0, 0, 30000, 50000, 0};
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    // The points are reset for each round to see one reward alone, but the count of bases must run
    // on, since the medals depend on it.
    g_player_ship->career_points = 0;
    capture_reward(base);
    EXPECT_EQ(g_bases_captured, n);
    EXPECT_EQ(points(), 5000 + bonus[n - 1]);
  }
  // Index 6 grows with every capture and reaches 11; the four medals for the milestones are given
  // once each.
  const uint16_t medals[8] = {1, 1, 0, 1, 0, 1, 11, 0};
  for (int m = 0; m < 8; ++m) EXPECT_EQ(g_player_ship->medals[m], medals[m]) << m;

  g_bases_captured = 0;
  g_player_ship->career_points = 0;
  capture_reward(victim("DREADHULL", 3, 0));  // no base
  capture_reward(victim("BASE", 2, 0));       // not hostile
  for (int caste : {6, 7, 10, 14}) {
    ship_craft_->caste = static_cast<uint8_t>(caste);
    capture_reward(base);
  }
  EXPECT_EQ(g_bases_captured, 0);
  EXPECT_EQ(points(), 0);

  ship_craft_->caste = 0;
  // At the largest value a byte can hold the count stays put, while the points are still paid.
  // Wrapping to 0 would let the milestones be earned again.
  g_bases_captured = 255;
  capture_reward(base);
  EXPECT_EQ(g_bases_captured, 255) << "saved as a byte";
  EXPECT_EQ(points(), 5000);
}

TEST_F(Scoring, ThePatrolListHoldsRegionIndices) {
  EXPECT_EQ(region_in_patrol_list(7, ship_craft_), 1);
  EXPECT_EQ(region_in_patrol_list(earth_->index, ship_craft_), 1);
  EXPECT_EQ(region_in_patrol_list(8, ship_craft_), 0);
  EXPECT_EQ(region_in_patrol_list(7, interceptor_), 0) << "an empty list";
  // The count is signed, so a negative one has to be treated as an empty list and the entries must
  // not be read.
  ship_craft_->patrol_region_count = -3;
  EXPECT_EQ(region_in_patrol_list(7, ship_craft_), 0);
  ship_craft_->patrol_region_count = 2;
}

}  // namespace
