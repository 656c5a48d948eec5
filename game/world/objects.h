// The world's skeleton read at start-up: the object classes of "objects.dat"
// (g_class_records with the side table g_class_names), the region graph of "connect.dat"
// (g_regions with their navigation items and the shared name store) and the sine table
// "sintab". The parsers check every count, length, index and id against the record they
// are given; bad data ends the program through objects_data_error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "raster/fixmath.h"

struct Mesh;
struct RenderItem;
struct SpaceObject;
struct DynamicObject;
struct Projectile;
struct TrailPoint;
struct HyperspaceAnomaly;
struct MissionZone;
struct PlacedInstance;

// ---- objects.dat ----

// One mount of a class: where it sits and the point it aims at, in the object's frame.
struct MountEntry {
  Vec3 position;
  Vec3 aim;
};
constexpr int kMountEntryBytes = 24;

// Class flag bits (ClassRecord::flags).
constexpr uint16_t kClassFlagSpins = 0x0008;        // banks and lands; flight controls, knocks
constexpr uint16_t kClassFlagAiFlight = 0x0020;     // moved by thrust (every class the AI flies)
constexpr uint16_t kClassFlagRadar = 0x0200;        // radar and tactical map
constexpr uint16_t kClassFlagInert = 0x0800;        // never collides, never moves by itself
constexpr uint16_t kClassFlagOwnerHit = 0x2000;
constexpr uint16_t kClassFlagGuided = 0x4000;       // guided weapon
constexpr uint16_t kClassFlagNoSearch = 0x8000;     // never searches for targets

// Class types (ClassRecord::type) that the code names.
constexpr int16_t kClassTypeCargoPod = 4;     // what a wreck leaves; a shuttle's tow offers to unload it
constexpr int16_t kClassTypeStation = 10;
constexpr int16_t kClassTypeProbe = 12;       // the capital ship's sensor probes
constexpr int16_t kClassTypeEscapePod = 20;
constexpr int16_t kClassTypeJinkingFighter = 22;
constexpr int16_t kClassTypeStartingObject = 24;
constexpr int16_t kClassTypeBase = 26;
constexpr int16_t kClassTypeMiningDrone = 27;

// Cargo pods, stations and probes never lie disabled, whatever their condition.
constexpr bool class_type_never_disabled(int type) {
  return type == kClassTypeCargoPod || type == kClassTypeStation || type == kClassTypeProbe;
}

// The 155-byte class record; the trailing comments give the byte offsets of the image.
struct ClassRecord {
  int16_t damage;                      // +0  damage units a hit delivers
  // +2 the cockpit eye point of the craft, which is also where its beam weapon fires from
  // (1/32 world units, in the object's frame).
  Vec3 eye;                            // +2
  int32_t lifetime_ms;                 // +14 lifetime of a projectile
  int16_t shield;                      // +18
  int16_t armour;                      // +20
  uint16_t flags;                      // +22 kClassFlag*
  int16_t type;                        // +24 class type 1..27
  uint8_t unassigned_26[2];            // +26
  int32_t respawn_minutes;             // +28 0 = none
  // +32 a destroyed object's rebuild time in minutes (0 none): it is drawn whole under the
  // damage grid while its out-of-play timer runs (the region purge sets that timer from the
  // respawn delay).
  int32_t rebuild_minutes;             // +32
  int32_t ai_close_distance;           // +36 1/32 world units; 0 = the object's radius
  uint8_t unassigned_40[8];            // +40
  int32_t ai_engage_distance;          // +48
  int32_t acceleration;                // +52
  uint8_t unassigned_56[4];            // +56
  int32_t max_speed;                   // +60
  int32_t launch_speed;                // +64
  int32_t projectile_speed;            // +68 the launcher's speed is added
  int32_t hyperdrive_power;            // +72 0 = no hyperdrive
  int32_t jump_time_ms;                // +76
  int16_t turn_step[3];                // +80 fixed turn steps about x, y, z
  int16_t turn_limit[3];               // +86 turn-rate limits about x, y, z
  int32_t fighter_turnaround;          // +92
  int32_t weapon_range;                // +96
  int32_t gun_interval_ms;             // +100
  int32_t tube_reload_ms;              // +104
  int32_t tube_aim_ms;                 // +108
  // +112 unassigned in the record's layout: the blast radius of a guided weapon's strike.
  int32_t blast_radius;                // +112
  int32_t missile_min_range;           // +116
  int32_t missile_max_range;           // +120
  uint8_t weapon_kind;                 // +124 3, 4, 10 guided missiles; 4 random shockwave
  int16_t turret_count;                // +125
  MountEntry* turrets;                 // +127
  int16_t gun_count;                   // +131
  MountEntry* guns;                    // +133
  int16_t tube_count;                  // +137
  MountEntry* tubes;                   // +139
  int16_t bay_count;                   // +143
  MountEntry* bays;                    // +145
  int16_t pod_count;                   // +149
  MountEntry* pods;                    // +151
};
constexpr int kClassRecordBytes = 155;

// The class side table: model file (group file), display name, type flags.
struct ClassName {
  char* model_file;
  char* display_name;
  uint16_t type_flags;
};

extern ClassRecord* g_class_records;
extern ClassName* g_class_names;
extern int g_class_record_count;
extern uint16_t g_item_class_base;         // class of the first launchable store item
extern uint16_t g_spent_projectile_class;  // what a projectile becomes when its life ends

// Reads one record image field by field (the five table pointers become null).
void read_class_record(const uint8_t* image, ClassRecord* out);

// ---- connect.dat ----

struct RegionRecord;

// Navigation item types.
constexpr int16_t kNavPlanetFirst = 1;  // 1-3 planetary bodies
constexpr int16_t kNavPlanetLast = 3;
constexpr int16_t kNavJumpFirst = 4;    // 4 and 6 jump to the first destination, 5 to a random one
constexpr int16_t kNavJumpRandom = 5;
constexpr int16_t kNavJumpLast = 6;
constexpr int16_t kNavDebris = 10;      // 7-10 other locations, 10 a debris field

// One encounter of a location, in the order of its 12-byte image; further fields of the
// image are not read.
struct NavEncounter {
  int32_t reserved;
  int16_t race_kind;
  int16_t caste_kind;
  int16_t class_index;                 // a class database position
  uint16_t chance;                     // against rand() 0..32767
};
static_assert(sizeof(NavEncounter) == 12);

struct NavItem {
  int32_t cleared_value;               // cleared at load
  const char* name1;
  const char* name2;
  RegionRecord** destinations;         // the regions it leads to
  SpaceObject* static_object;          // set when its region is loaded
  int32_t extra_int;                   // types 1-3
  const char* name3;                   // types 1-3
  Vec3 position;
  int16_t destination_count;
  int16_t type;
  int16_t id;                          // global id
  int16_t word2;
  int16_t group_word;                  // cleared at load and again by the group loader
  int16_t inner_shell;                 // percent of the base radius
  int16_t outer_shell;
  int16_t cleared_word;
  int16_t further_word;                // the horizon range in percent (0 none)
  uint8_t extra_byte;                  // types 1-3
  NavEncounter* encounters;            // owned by the region graph
  int16_t encounter_count;
};

// Surface kinds that planetary items give their surface region (item types 1, 2, 3).
constexpr uint8_t kSurfaceKindForPlanetType[4] = {0, 7, 5, 6};

struct RegionRecord {
  RegionRecord* next;                  // active-region list
  int16_t loaded;
  int16_t index;
  Mesh* group;
  DynamicObject* objects;
  int16_t trail_count;
  TrailPoint* trails;
  Projectile* projectiles;
  uint8_t surface_kind;                // 0 space; 7, 5, 6 planet surface
  uint8_t closed;
  int16_t nav_count;
  NavItem* nav_items;
  int16_t object_count;
  int16_t first_location_id;           // id of navigation item 0
  HyperspaceAnomaly* anomalies;
  int16_t flags;                       // kRegionFlag*
  int16_t cleared_words[2];
  int16_t zone_count;
  int32_t mission_word;
  MissionZone* zones;
  int32_t cleared_longs[2];
  uint8_t cleared_bytes[2];
  uint8_t reserved[18];
  RenderItem* iter_cursor;             // region_first_object / region_next_object
  int32_t iter_list;                   // the list (kListGroup ... kListTrails) it is in
  const char* locale_name;
  const char* system_name;
  const char* nebula_name;
  const char* fourth_name;
  const char* quadrant_name;
  const char* planet_texture;
  const char* cloud_texture;
  const char* palette_name;
  int32_t reserved_word;
  RegionRecord* parent;
  NavItem* planetary_item;
  int16_t activity_flags;
  int16_t cleared_word;
  int32_t coverage_cache;              // 0 whenever the object list changes
  PlacedInstance* placed_instances;
};

extern RegionRecord* g_regions;
extern int g_region_count;
extern int g_null_region;  // index of "NULSPACE", -1 before the graph is loaded

// The longest name connect.dat may hold.
constexpr int kConnectNameMax = 255;

// Looks a name up in the shared store, adding a copy when it is new: equal names share one
// copy, which lives until connect_free.
const char* connect_string(const char* text, size_t length);
// Gives a location a copy of count encounter records (none for count 0 or less), which lives
// until connect_free.
void nav_encounters_set(NavItem* item, const NavEncounter* encounters, int count);

// ---- loading from resource library 4 ----

// The library id of the world's records (the fourth library start-up opens).
constexpr int kWorldLibrary = 4;
// A record of library 4 and its size, or null when it is missing. The data lives only
// until the next library read anywhere.
const uint8_t* world_record(const char* name, size_t* size);

// What to tell the player about a record missing from library 4: "<name> is not a record of
// <library>".
std::string world_record_missing(const char* name);
// Where the player finds a record of library 4: "<name> in <library>", or the file in the run
// folder that stands in for it.
std::string world_record_where(const char* name);
// A record of library 4 a game cannot go on without, refused (world_fatalf, exit code 1): a
// missing one (null fault) with the text the game says for it, its name and where it was looked
// for; a damaged one by where the player finds it and what is wrong with it.
[[noreturn]] void world_record_refused(const char* missing_text, const char* name, const char* fault);
// "Loading %s\n" to the debug log; a record missing from library 4 is refused with the
// translated ERROR_LOADING and the name (game_refuse), exit code 1.
void objects_load(const char* name);
// Also sets g_null_region.
void connect_load(const char* name);
// Copies "sintab" into g_sine_table; 0 when the record is missing (start-up reports it).
int sintab_load();

// ---- the parsers ----

// Each fills its globals from the record image (name is the file named in messages),
// releasing what an earlier call loaded. Bad data goes to objects_data_error.
void objects_parse(const char* name, const uint8_t* data, size_t size);
void connect_parse(const char* name, const uint8_t* data, size_t size);
// Copies the 2052-byte table into g_sine_table; a table whose entries are not the sines of
// their angles (to a rounding) is refused, naming the first that is not.
void sintab_parse(const char* name, const uint8_t* data, size_t size);

// Release everything the parsers hold (the game's data release at shutdown).
void objects_free();
void connect_free();

// The start-up loaders' data-error exit: the refusal "%s: %s" with the file and the fault
// (game_refuse) and exit code 1. A hook set by
// objects_set_data_error replaces it (it must not return; the fuzz target throws).
using DataErrorFn = void (*)(const char* file, const char* message);
void objects_set_data_error(DataErrorFn fn);
[[noreturn]] void objects_data_error(const char* file, const char* message);
