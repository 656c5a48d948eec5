// The crews of the shuttles and their vehicles: the CREW menus of the two cockpits, the crew
// lists with their tick boxes, TRANSFER TO between shuttle, vehicle and away team, the away
// team set down as a named team, and the orders of persons already on the surface.
#pragma once
#include <cstdint>

#include "menus/popup_menu.h"
#include "ship/playership.h"

struct CraftRecord;

// Roster slots up to this one are the ship's crew.
constexpr int kCrewSlotLast = 116;

// The shuttle or vehicle cmd_craft_index by cmd_craft_kind (2 or 3): the craft whose away team
// the menus show and whose crew TRANSFER TO moves; null for any other kind.
CraftRecord* crew_menu_craft();

// One mark per roster slot: the persons ticked in a crew or away-team list. The deployed-teams
// menu indexes the same marks by line position.
extern uint8_t person_marks[kRosterSlots];
// The roster slot of the person whose line was chosen last.
extern int16_t marked_person;
// The destinations TRANSFER TO offers (kTransfer* bits), set by the CREW menus.
constexpr int kTransferShuttle = 1;
constexpr int kTransferAtv = 2;
constexpr int kTransferAwayTeam = 4;
extern int32_t transfer_targets;

// The away-team list of a craft (its crew-aboard list): 1 when the slot is on it already or
// was written into the first free entry, 0 when all entries are taken or the slot is no roster
// slot.
int craft_team_add(CraftRecord* craft, int slot);
// 1 when any entry of the list holds a person.
int craft_has_team(const CraftRecord* craft);
void clear_person_marks();
// "SC-1 TEAM".."SC-4 TEAM" for 13-16, "ATV-1 TEAM".."ATV-4 TEAM" for 17-20, "TRANSPORTER TEAM"
// for 21, else "NO TEAM".
const char* team_name(int team);

// The crew list of shuttle cmd_craft_index (it becomes the only order object), and that of a
// vehicle: the player's own, the one the player's shuttle carries, else vehicle
// cmd_craft_index. Ticks and TRANSFER TO only in a shuttle or vehicle outside the map.
PopupMenu* menu_shuttle_crew_list(PopupMenu* menu, int item);
PopupMenu* menu_atv_crew_list(PopupMenu* menu, int item);
// Moves the marked persons of the player's shuttle or vehicle.
PopupMenu* menu_transfer_to(PopupMenu* menu, int item);
// The away team of the player's shuttle or vehicle, its deployment as a named team, and the
// persons of the craft's crew already on the surface of its region.
PopupMenu* menu_away_team(PopupMenu* menu, int item);
PopupMenu* menu_deploy_team(PopupMenu* menu, int item);
PopupMenu* menu_deployed_teams(PopupMenu* menu, int item);
