// The player's own craft: the 29 CraftRecords of g_craft (a DynamicObject followed by the
// cockpit, flight-model and energy state of the craft), their weapon mounts, probe slots and
// energy counters, the resets, and the record's 1568-byte image that save games hold.
// The game shell, the flight model, the cockpit and the menus write the control, target and
// display bytes; the world owns the array. Named places taken from the reserved bytes after
// +1444: the HUD (+1444-1457), the left display (+1458-1460), the cockpit's
// shade toggle (+1461), the special weapon (+1463).
#pragma once
#include <cstdint>

#include "ship/playership.h"
#include "world/dynamic.h"

class ByteReader;
class ByteWriter;
struct NavItem;

// A launcher mount of an own craft: the screen point of its last lock, its lock state and the
// two phase words of its wandering scan mark.
struct WeaponMount {
  int16_t lock_x = 0;                      // +0
  int16_t lock_y = 0;                      // +2
  uint8_t lock_state = 0;                  // +4 0 scan, 1 track, 2 lock, 3 jam
  int32_t scan_phase_1 = 0;                // +5
  int32_t scan_phase_2 = 0;                // +9
  uint8_t slot = 0;                        // +13 launcher slot, kMountEmpty none
  SpaceObject* locked_target = nullptr;    // +14
};
constexpr uint8_t kMountEmpty = 255;
constexpr int kMineSlotFirst = 20;         // the capital ship's first mount lays mines from 20-29
constexpr int kCapitalShipMounts = 9;
constexpr int kCraftMounts = 1;            // every other craft
// The display a craft's keys work on (its active_display byte).
constexpr uint8_t kActiveDisplayRadar = 0;
constexpr uint8_t kActiveDisplayNav = 1;
constexpr uint8_t kActiveDisplayLeft = 2;

// Empties a mount (slot none, no lock, no target); the radar list is rebuilt.
void weapon_mount_reset(WeaponMount* mount);

// One of the capital ship's kProbeSlots sensor probe slots.
struct ProbeSlot {
  DynamicObject* object = nullptr;         // +0 the probe in space
  int32_t launch_minute = 0;               // +4
  int32_t state = 0;                       // +8 0 none, 1 ready, 2 navigating, 3 in orbit
  int32_t hold = 0;                        // +12 neither covers nor relays while set
  int32_t jumps = 0;                       // +16
  int32_t item = 0;                        // +20 196-198, kNoItem none
  int32_t index = 0;                       // +24
};
void probe_slot_init(ProbeSlot* slot);

// A consumer of the own-craft energy distribution.
struct EnergyCounter {
  int32_t requested = 0;
  int32_t delivered = 0;
  int32_t reserved = 0;
  int32_t scale = 0;
  int32_t period = 0;
};
constexpr int kEnergyCounters = 5;

// The status byte (1101).
constexpr uint8_t kCraftStatusAboard = 0;
constexpr uint8_t kCraftStatusInFlight = 1;
constexpr uint8_t kCraftStatusBailedOut = 2;      // the crew's pod flies
constexpr uint8_t kCraftStatusDestroyed = 3;
constexpr uint8_t kCraftStatusStolenLeaving = 4;  // about to leave its carrier
constexpr uint8_t kCraftStatusStolenFlying = 5;   // flying away under hostile control
// Only a craft out of its carrier belongs in a region's list: one of these statuses. A craft
// aboard that stays listed would be launched again into the list it is in.
constexpr bool craft_status_listed(uint8_t status) {
  return status == kCraftStatusInFlight || status == kCraftStatusBailedOut || status == kCraftStatusStolenFlying;
}

constexpr int kCrewAboardSlots = 64;
constexpr uint8_t kNoCrew = 255;
constexpr int kDroneObjects = 4;
// Bits of the radar filter word (791), which are those of object_type_flags. Type bits: a
// contact needs one in common with the filter (missiles and mines never match on emissions).
constexpr uint32_t kRadarFilterMisc = 0x1;
constexpr uint32_t kRadarFilterNavigation = 0x8;
constexpr uint32_t kRadarFilterTactical = 0x10;
constexpr uint32_t kRadarFilterCraft = 0x20;
constexpr uint32_t kRadarFilterStrategic = 0x40;
constexpr uint32_t kRadarFilterEmissions = 0x100;
constexpr uint32_t kRadarFilterMissileMine = 0x200;
// Domain bits, set by the radar mode: a contact needs one in common with the filter.
constexpr uint32_t kRadarFilterGround = 0x400;
constexpr uint32_t kRadarFilterSurface = 0x0800;  // the air over a planet surface
constexpr uint32_t kRadarFilterSpace = 0x1000;
constexpr uint32_t kRadarFilterPlace = 0x1c00;
// Sides admitted.
constexpr uint32_t kRadarFilterEnemy = 0x2000;
constexpr uint32_t kRadarFilterFriendly = 0x4000;
constexpr uint32_t kRadarFilterTypes = 0x63f9;
constexpr int32_t kRadarFilterDefault = 0x63f9;
// The own forces the SUL mode lists.
constexpr uint32_t kRadarFilterOwnCapitalShip = 0x10000;
constexpr uint32_t kRadarFilterOwnInterceptors = 0x20000;
constexpr uint32_t kRadarFilterOwnShuttles = 0x40000;
constexpr uint32_t kRadarFilterOwnAtvs = 0x80000;
constexpr uint32_t kRadarFilterOwnProbes = 0x100000;
constexpr uint32_t kRadarFilterOwnDrones = 0x200000;
constexpr uint32_t kRadarFilterOwnTeams = 0x400000;
constexpr uint32_t kRadarFilterOwn = 0x7f0000;
// Radar modes (787).
constexpr uint8_t kRadarModeAir = 0;
constexpr uint8_t kRadarModeGround = 1;
constexpr uint8_t kRadarModeOwnForces = 3;
// The radar mode (787) of a craft in space; on a surface it is 0.
constexpr uint8_t kRadarModeSpace = 2;

// Bit 0 of a craft's forward-thrust byte: the pilot holds the forward thrust key this frame. The
// byte's other bits are the landing's, no thrust.
constexpr uint8_t kForwardThrustKey = 0x01;

struct CraftRecord : DynamicObject {
  CraftRecord();

  int32_t rate_state_1[3] = {};            // +641 driven by the yaw, pitch and roll targets
  int32_t cleared_653[3] = {};             // +653 only cleared
  int32_t rate_state_2[3] = {};            // +665 applied rates about the matrix axes
  int32_t rate_targets[3] = {};            // +677
  int16_t view_shorts[3] = {};             // +689 the renderer's; +693 read by the cockpit
  int32_t view_ints[6] = {};               // +695 the renderer's
  Vec3 approach_point;                     // +719
  Vec3 destination_point;                  // +731
  Vec3 transit_point;                      // +743
  int16_t pitch_input = 0;                 // +755
  int16_t roll_input = 0;                  // +757
  int16_t yaw_input = 0;                   // +759
  int16_t throttle_input = 0;              // +761
  int32_t court_martial_minute = 0;        // +763 capital ship
  int32_t radar_range = 0;                 // +767 10-26
  NavItem* planet_nav_item = nullptr;      // +771 the planetary item the craft is near
  uint8_t hud_style_775 = 0;               // +775 0-7
  uint8_t hud_style_776 = 0;               // +776 0-7
  uint8_t launch_entries = 0;              // +777
  uint8_t left_page = 0;                   // +778 1-2 general, 3 weapons, 4 crew, 5 profiles, 8 filter
  uint8_t left_column = 0;                 // +779
  uint8_t left_row = 0;                    // +780
  uint8_t nav_page = 0;                    // +781 1 the waypoint list
  uint8_t nav_column = 0;                  // +782
  uint8_t nav_row = 0;                     // +783
  uint8_t saved_left_page = 0;             // +784
  uint8_t saved_active_display = 0;        // +785
  uint8_t active_display = 0;              // +786 0 radar, 1 navigation, 2 left
  uint8_t radar_mode = 0;                  // +787 0-3
  uint8_t nav_display_on = 0;              // +788
  uint8_t radar_display_on = 0;            // +789
  uint8_t left_display_on = 0;             // +790
  uint32_t radar_filter = 0;               // +791
  uint8_t gun_selection = 0;               // +795 salvo 0-10
  uint8_t weapon_selection = 0;            // +796 0-10; the capital ship's turret power
  SpaceObject* hud_target = nullptr;       // +797 also the base a return to base remembers
  ProbeSlot probes[kProbeSlots];           // +801
  DynamicObject* drones[kDroneObjects] = {};  // +1081 capital ship: deployed drones
  int32_t throttle = 0;                    // +1097 1500 full
  uint8_t status = 0;                      // +1101 kCraftStatus*
  uint8_t crew_display = 0;                // +1102
  uint8_t weapons_submode = 0;             // +1103
  uint8_t reset_1104 = 0;                  // +1104 only reset
  uint8_t armed = 0;                       // +1105
  uint8_t orbit_request = 0;               // +1106 0 none, 1 asked, 2 in orbit, 3 leaving
  uint8_t trail_visible = 0;               // +1107 the HUD target leaves a trail
  uint8_t drive_engaged = 0;               // +1108
  uint8_t drive_available = 0;             // +1109
  uint8_t combat_state = 0;                // +1110 1 or 2
  uint8_t small_craft_display = 0;         // +1111
  uint8_t p_key_mode = 0;                  // +1112 capital ship
  uint8_t transit_scene = 0;               // +1113 a planet transit scene runs
  uint8_t target_lock = 0;                 // +1114
  uint8_t control_mode = 0;                // +1115 bit 0 autopilot, bit 1 its second bit
  uint8_t kind_capital_ship = 0;           // +1116 the kind flags: one of them 1
  uint8_t kind_interceptor = 0;            // +1117
  uint8_t kind_shuttle = 0;                // +1118
  uint8_t kind_atv = 0;                    // +1119
  uint8_t kind_other = 0;                  // +1120
  uint8_t fly_to_target = 0;               // +1121
  uint8_t hover = 0;                       // +1122
  uint8_t forward_thrust = 0;              // +1123 bit 0 (kForwardThrustKey): the key is held this frame;
                                           // bit 1: a landing's dust this frame
  uint8_t retro_thrust = 0;                // +1124
  uint8_t warn_aimed = 0;                  // +1125 guns, tubes or turrets aimed at it
  uint8_t warn_locks = 0;                  // +1126 missile locks on it
  uint8_t warn_shots = 0;                  // +1127 gun shots fired at it
  uint8_t incoming_1128 = 0;               // +1128 one group of weapon kinds
  uint8_t incoming_1129 = 0;               // +1129 the other group
  uint8_t selected_turret = 0;             // +1130 1-based, 0 none
  uint8_t intruder_mark = 0;               // +1131 capital ship
  uint8_t detach_preset = 0;               // +1132 2: the probe detach question offers NO first
  int32_t hover_pitch = 0;                 // +1133 previous pitch term
  int32_t hover_yaw = 0;                   // +1137 previous yaw term
  Vec3 hover_velocity;                     // +1141 the velocity to return to
  int32_t energy_pool = 0;                 // +1153
  int32_t sun_power = 0;                   // +1157 capital ship
  int32_t shield_energy = 0;               // +1161 0-50000
  int32_t weapon_energy = 0;               // +1165 0-30000
  int32_t reset_1169[3] = {};              // +1169 only reset
  int32_t drive_energy = 0;                // +1181
  int32_t shield_reserve = 0;              // +1185 capital ship
  int16_t drive_efficiency_1 = 0;          // +1189 percent
  int16_t drive_efficiency_2 = 0;          // +1191 percent
  int16_t shield_setting = 0;              // +1193 shield points
  int16_t pilot_life = 0;                  // +1195 percent
  int16_t copilot_life = 0;                // +1197 percent
  uint8_t gun_aim_mode = 0;                // +1199
  uint8_t reserved_1200 = 0;               // +1200
  int32_t cloak_timer = 0;                 // +1201
  int32_t landing_delay = 0;               // +1205 ms
  WeaponMount* mounts = nullptr;           // +1209 kCapitalShipMounts or kCraftMounts
  uint8_t jolt[3][5] = {};                 // +1213 the view jolt's tables; [2][0..1] the left display's roll and tear
  EnergyCounter energy[kEnergyCounters];   // +1228
  Matrix34 gun_aim;                        // +1328 the capital ship's and a vehicle's guns
  uint8_t crew_aboard[kCrewAboardSlots] = {};  // +1376 roster slots, kNoCrew empty
  int32_t radiation = 0;                   // +1440 capital ship, 0-480000
  uint8_t hud_mode = 0;                    // +1444 the HUD's layout mode
  uint8_t velocity_box = 0;                // +1445 the velocity box is shown
  Vec3 velocity_reference;                 // +1446 the velocity the box measures against
  uint8_t left_display_mode = 0;           // +1458 2: the left display's darker background
  uint8_t mount_names = 0;                 // +1459 the launch page names bay mounts by item
  uint8_t dim_picture = 0;                 // +1460 the target picture is darkened
  uint8_t shade_view = 0;                  // +1461 the panel round the view window is greyed
  uint8_t reserved_1462 = 0;               // +1462
  uint8_t special_weapon = 0;              // +1463 1: the capital ship's special weapon is armed
  uint8_t reserved_1464[2] = {};           // +1464
  uint8_t reserved_1466[102] = {};         // +1466
  // In memory only: what the craft's frame-time rates cut off below a whole unit or step in
  // the last frame, for the next (world/rates.h).
  int32_t energy_step_ms = 0;              // the energy model's time toward its next step
  int32_t thrust_usage[2] = {};            // the thrust's and the retro's demand this frame, as a step's
  int64_t thrust_asked[2] = {};            // their demands x ms toward the next step
  int64_t radiation_rest = 0;              // capital ship: the radiation's fall
  int64_t reserve_rest = 0;                // capital ship: the shield reserve's use
  int64_t drive_use_rest = 0;              // capital ship: the drive energy's use
};
constexpr int kCraftRecordBytes = 1568;
// The jolt table row whose first two bytes are the left display's interference counters.
constexpr int kLeftDisplayJolt = 2;

extern CraftRecord g_craft[kCraftSlots];
// The record the player is in, or null.
extern CraftRecord* g_current_craft;

// The craft's control, display and energy state as a fresh craft has it; the region link
// none, EMD off, probe slots empty, no drones, nobody aboard.
void craft_reset(CraftRecord* craft);
// Jolts, drive efficiencies, crew life, drive and weapon energy and the energy counters.
void craft_reset_state(CraftRecord* craft);
// The g_craft entry of a record, or -1 when the object is no entry of the array.
int craft_index_of(const SpaceObject* object);
// The object's own g_craft record, or null when it is none (null included).
CraftRecord* craft_record_of(const SpaceObject* object);
// The craft the player flies once a craft lost under him is gone: the capital ship when it
// flies, as the end of the loss's camera switches to it; otherwise the craft itself.
CraftRecord* craft_flown_after_loss(CraftRecord* flown);
// The radar filter's place bits: 10-12 cleared, then 11 (surface) or 12 (space), and 16-22 set.
void craft_radar_filter_place(CraftRecord* craft, bool surface);

// The orbit step of the capital ship or an interceptor: its orbit request is entered or
// cleared.
void craft_orbit_reached(DynamicObject* object);

// ---- the record's image ----

// What a pointer field points at.
enum class RefKind : uint8_t {
  kObject,          // a space object of any kind
  kModel,           // a Mesh
  kRegion,
  kSurfaceObject,   // a terrain object
  kClassRecord,
  kClassDefinition,
  kAnomaly,
  kNavItem,
  kTrailPoint,
  kOwned,           // an array or list the record owns (entries, texts, lists, mounts)
  kScriptPointer,   // a pointer into the record's own script buffer
};

// Turns pointer fields into the 4-byte words of an image and back; the save game supplies
// its own. Offsets are those of the field in the record.
class RecordRefs {
 public:
  virtual ~RecordRefs() = default;
  // The word for a pointer field, asked for null ones too (a map may keep a word there).
  virtual uint32_t ref(RefKind kind, int offset, const void* pointer) = 0;
  // What a word read from an image stands for; asked for every pointer field, 0 included,
  // with what the field holds now, so a loader can keep what the record owns.
  virtual void* resolve(RefKind kind, int offset, uint32_t ref, void* current) = 0;
};

// The 1568 bytes of the record: every field at its offset, pointer fields through refs (0 for
// null), reserved bytes as they are.
void write_craft_record(ByteWriter& out, const CraftRecord& craft, RecordRefs& refs);
// Reads one image over the record; false, with the record untouched, when fewer than 1568
// bytes are left. Nothing is followed or sized from the image.
bool read_craft_record(ByteReader& in, CraftRecord* craft, RecordRefs& refs);
