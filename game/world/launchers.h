// Launcher slots of the own craft, the readiness of the capital ship's special devices, the
// craft's power and energy questions and the per-frame crew and fleet tables.
#pragma once
#include <cstdint>

struct CraftRecord;

// ---- slots and mounts ----

// Fire kinds of a mount (craft_mount_kind).
constexpr int kMountFiresNothing = 0;
constexpr int kMountFiresMissile = 4;
constexpr int kMountFiresMine = 8;

// Launcher slots per craft: the capital ship's 20 launchers and its mines as 20-29; an
// interceptor's hardpoints and a vehicle's weapon slots 0-9; no other craft has any.
constexpr int kCapitalLauncherSlots = 30;
constexpr int kSmallCraftLauncherSlots = 10;
// The random weapon and the decoder it needs, which the capital ship fires as its slot 20.
constexpr int kRandomWeaponSlot = 20;
constexpr int kItemRandomWeapon = 334;
constexpr int kItemRandomDecoder = 335;

// The item code of a slot; -1 when the craft has no such slot.
int craft_slot_code(const CraftRecord* craft, int slot);
// The same with kNoItem for a slot that does not exist.
int craft_slot_item(const CraftRecord* craft, int slot);
// The item at the slot of mount m, kNoItem when none.
int craft_mount_item(const CraftRecord* craft, int mount);
// The fire kind of mount m.
int craft_mount_kind(const CraftRecord* craft, int mount);
// After mount m fired: its slot is reloaded from the stores or spent.
void craft_mount_reload(CraftRecord* craft, int mount);
// 1 when nothing is loaded in the launcher slots (weapons) and mine slots (mines) asked for.
int craft_launchers_empty(const CraftRecord* craft, int weapons, int mines);
// The capital ship's launcher slot n (20 the random weapon while it can be loaded).
int capital_slot_item(int slot);
// 1 when the capital ship's slot n holds an item the player may pick: its class suits targets
// on the ground and in space.
int capital_slot_selectable(int slot);
// The launchable items in object-class order: the class of an item is g_item_class_base plus
// its place here; 0 is a place without an item, -1 ends the list.
constexpr int kItemClassPlaces = 55;
extern const int16_t g_item_class_table[kItemClassPlaces + 1];
// The object class a launchable item makes; 0 for none.
int item_class_index(int item);
// The name of an item as the launcher displays show it.
const char* item_name(int item);
// Rebuilds the craft's magazine from its launcher slots.
void craft_refresh_launchers(CraftRecord* craft);
// After a missile left the magazine: the launcher slots of emptied entries are reloaded or
// spent; the number of entries walked.
int craft_sync_launchers(CraftRecord* craft);

// ---- craft state ----

// 1 when the craft can power consumer i at n units (a capital ship takes the missing units
// from the power balance).
int craft_power_request(CraftRecord* craft, int consumer, int units);
// The weapon energy a gun salvo costs now, or 0 when the craft cannot fire.
int32_t craft_gun_salvo_cost(CraftRecord* craft);
// The mean condition of the systems of own craft slot n (0 the capital ship's 53, 1-12 the
// carried craft's); 0 for any other slot.
int craft_systems_health(int slot);
// Percent condition of the craft's EMD systems.
int craft_emd_condition(const CraftRecord* craft);

// ---- persons ----

// Roster groups by slot.
int person_is_system_engineer(int slot);
int person_is_flight_engineer(int slot);
int person_is_medic(int slot);
int person_is_marine(int slot);
int person_is_guest(int slot);
// Rebuilds the persons aboard each small craft (once a frame): 0 those in no craft, 1-4 the
// interceptors, 5-8 the shuttles, 9-12 the vehicles; a craft that is not ready counts 0, an
// interceptor also with fewer than two aboard.
void craft_crews_count();
constexpr int kCraftCrewCounts = 13;
extern int32_t g_craft_crew_counts[kCraftCrewCounts];
// Count k (craft slot 1-12), and by craft kind n 0-3; 0 outside.
int craft_crew_count(int k);
int interceptor_crew_count(int n);
int shuttle_crew_count(int n);
int atv_crew_count(int n);

// ---- the capital ship's special devices ----

// The player is in the capital ship and it has the hyperspace drive, the ENM or the cloak
// detection (all of them while the debug log is open).
int has_hsd();
int has_enm();
int has_tmcd();
// 1 when the device can be used now by the craft (only the capital ship can).
int hsd_ready(const CraftRecord* craft);
int enm_ready(const CraftRecord* craft);
int tmcd_ready(const CraftRecord* craft);
int random_weapon_ready(const CraftRecord* craft);
// 1 when the random weapon can be deployed; else 0 after the message that says why.
int random_weapon_check(const CraftRecord* craft);
// Units of fuel a hyperspace jump costs; 0 when no jump is possible.
int jump_fuel_cost();

// ---- fleet command ----

// The fleet command link (once a frame, after the crew counts).
void fleet_command_update();
// The fleet command link: 0 lost, 1 online, 2 full access (debug log open).
extern int g_fleet_link;
// Why fleet command is unavailable, in the order found, then nulls.
constexpr int kFleetReasons = 20;
extern const char* g_fleet_reasons[kFleetReasons];
