// Launcher slots of the own craft, the readiness of the capital ship's special devices, the
// craft's power and energy questions and the per-frame crew and fleet tables.
#pragma once
#include <cstdint>

struct CraftRecord;

// Fire kinds of a mount (craft_mount_kind).
constexpr int kMountFiresNothing = 0;
constexpr int kMountFiresMissile = 4;
constexpr int kMountFiresMine = 8;

// 1 when the craft can power consumer i at n units (a capital ship takes the missing units
// from the power balance).
int craft_power_request(CraftRecord* craft, int consumer, int units);
// The weapon energy a gun salvo costs now, or 0 when the craft cannot fire.
int32_t craft_gun_salvo_cost(CraftRecord* craft);
// The fire kind of mount m.
int craft_mount_kind(const CraftRecord* craft, int mount);
// The item at the slot of mount m, kNoItem when none.
int craft_mount_item(const CraftRecord* craft, int mount);
// After mount m fired: its slot is reloaded from the stores or spent.
void craft_mount_reload(CraftRecord* craft, int mount);
// 1 when nothing is loaded in the launcher slots (weapons) and mine slots (mines) asked for.
int craft_launchers_empty(const CraftRecord* craft, int weapons, int mines);
// The object class a launchable item makes; 0 for none.
int item_class_index(int item);
// Rebuilds the craft's magazine from its launcher slots.
void craft_refresh_launchers(CraftRecord* craft);
// After a missile left the magazine: the launcher slots of emptied entries are brought in line.
int craft_sync_launchers(CraftRecord* craft);
// Percent condition of the craft's EMD systems.
int craft_emd_condition(const CraftRecord* craft);
// The mean condition of the systems of own craft slot n (0 the capital ship's 53, 1-12 the
// carried craft's); 0 for any other slot.
int craft_systems_health(int slot);

// 1 when the craft's cloak detection (TMCD) can be used now.
int tmcd_ready(const CraftRecord* craft);
// 1 when the craft's ENM can be used now.
int enm_ready(const CraftRecord* craft);
// 1 when the capital ship's special weapon can fire now.
int random_weapon_ready(const CraftRecord* craft);

// The per-frame tables: the persons aboard each small craft, then the fleet command link.
void craft_crews_count();
void fleet_command_update();
// The fleet command link: 0 lost, 1 online, 2 full access (debug log open).
extern int g_fleet_link;
