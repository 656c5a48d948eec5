// Names of objects and persons: what log lines, messages and displays call an object, the
// titles of the commander, officers, pilots and message speakers, the navigation item an
// object stands for, the small texts of probes, clocks, time compression and waypoint actions,
// and the scoring of kills, deliveries and captured bases into the player record.
#pragma once
#include <cstdint>
#include <cstdio>

class CrewMember;
struct DynamicObject;
struct NavItem;
struct ProbeSlot;
struct RegionRecord;
struct SpaceObject;

// ---- names ----

// Every name and text here fits this many characters with its NUL.
constexpr int kNameLength = 80;

// The display name with the race and caste prefix; "" for null. The text lives in one of four
// buffers used in turn, valid until four more names have been made.
const char* object_name(const SpaceObject* object);
// The display name without the prefix.
const char* object_plain_name(const SpaceObject* object);
const char* object_display_name(const SpaceObject* object, int with_prefix);
// An object's name copied out of the shared buffers, for a line that names several objects.
struct ObjectNameCopy {
  char text[kNameLength];
  explicit ObjectNameCopy(const SpaceObject* object) { std::snprintf(text, sizeof text, "%s", object_name(object)); }
};

// Who speaks a message: 0 the commander, 1-8 the officers' posts, 9-16 the pilots' call signs,
// -1 to -19 the named crew, anyone else the speaker a mission script named.
const char* speaker_name(int person);
// The person whose portrait the file is (officers, then pilots, then the named crew); 0 for
// none.
int person_by_portrait(const char* file);
// The two letters of pilot 0-7's voice files; "" for any other.
const char* pilot_voice_code(int pilot);
// The portrait files of person 0 and officers 1-8, and of pilot 0-7; null outside.
const char* officer_portrait(int person);
const char* pilot_portrait(int pilot);
// The named crew member -1 to -19: portrait file and display name; null outside.
const char* named_crew_portrait(int person);
const char* named_crew_name(int person);
// The personal name of the commander's alter ego: a guest who bears it holds fleet command
// authority.
extern const char* const kAlterEgoName;
// The commander's rank as a title.
const char* player_rank_name();

// The name tables from the language texts: races, castes and the officers' posts (alliance_init
// fills them in this order at start-up and at every restart).
void race_names_init();
void caste_names_init();
void post_titles_init();
// The three-letter abbreviations of a race 0-14 and a caste 0-22 (20-22 the caste kinds);
// "---" outside.
const char* race_abbreviation(int race);
const char* caste_abbreviation(int caste);
// Race 0-15 (14 has none: ""), caste 0-22 (20-22 the caste kinds), post 0-8; "" outside.
const char* race_name(int race);
const char* caste_name(int caste);
const char* post_title(int post);

// ---- persons as objects ----

// The person of roster slot 0-236; null outside or without a player record.
CrewMember* person_record(int index);
// The script dynamic id of an object that stands for a person of that roster slot (officers,
// pilots, system and flight engineers, medics, marines, guests, prisoners, intruders); 0
// outside. The crew counts ask it of every person every frame.
constexpr int kDynamicIdPilot = 4104;
constexpr int person_dynamic_id(int index) {
  if (index < 0 || index >= 237) return 0;
  if (index < 9) return 4103;
  if (index < 17) return kDynamicIdPilot;
  if (index < 37) return 4106;
  if (index < 57) return 4107;
  if (index < 77) return 4111;
  if (index < 117) return 4105;
  if (index < 157) return 4108;
  return index < 197 ? 4109 : 4110;
}
// The model file of an object that stands for the person (a marine's is drawn at random).
const char* person_model_name(int index);

// ---- navigation items ----

// The navigation item a static object stands for, or null (for any other object too).
NavItem* object_location(const SpaceObject* object);
// The kind of that item; -1 without one.
int object_location_kind(const SpaceObject* object);
// Location kinds 1-3 are planetary bodies, 4-6 jump points.
bool location_type_is_planetary(int kind);
int object_at_planetary_location(const SpaceObject* object);
int object_at_jump_location(const SpaceObject* object);
// The first region the object's item leads to, or null.
RegionRecord* object_location_region(const SpaceObject* object);
// The global id of the first item of a loaded region that leads to the surface region; 0 when
// there is none or the region is no surface.
int surface_region_nav_id(const RegionRecord* region);
// The side flags of the object's class, or those of its kind of location.
int object_type_flags(const SpaceObject* object);
// 0..100; 100 for objects without a scan of their own. A dynamic object that cannot be scanned
// further is marked scanned.
int object_scan_percent(SpaceObject* object);

// ---- texts (a buffer handed in holds kNameLength characters) ----

const char* probe_state_text(const ProbeSlot* slot);
// "PROBE n " and the range of the probe loaded in the capital ship's slot n (0-9).
void probe_slot_label(int slot, char* buffer);
// The local time of day on the region's planet.
void local_time_text(const RegionRecord* region, char* buffer);
// The game clock's date and time.
void clock_text(char* buffer);
const char* time_compression_text();
const char* waypoint_action_text(int code);

// ---- scoring ----

// Bases captured by the commander in the current game (saved as a byte: it stops at 255).
extern int g_bases_captured;
constexpr int kBasesCapturedMax = 255;

// Career points for a destroyed object, by who killed it and what it was.
void kill_merit(DynamicObject* victim, SpaceObject* killer);
// Points and money for a craft delivered in tow, and for a captured base.
void delivery_reward(DynamicObject* object);
void capture_reward(DynamicObject* object);
// 1 when the region index is in the object's patrol region list.
int region_in_patrol_list(int region_index, const DynamicObject* object);
