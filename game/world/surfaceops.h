// Operations on a planet surface: the shuttles set down and take back their vehicle and their
// mining drone, load the drone's minerals and move crew to and from the vehicle; a craft's crew
// steps out as an away team; the capital ship's transporter beams people and pad cargo down to
// a location and back up. The player record keeps the persons and craft; these make and remove
// the objects in the region and tell the player.
#pragma once
#include "raster/fixmath.h"

struct CraftRecord;
struct DynamicObject;
struct RegionRecord;

// The shuttle's vehicle leaves it (on a surface only).
void atv_space_deploy(CraftRecord* shuttle);
// The shuttle sets its drone down in front of it (on a surface only).
void drone_deploy(CraftRecord* shuttle);
// A deployed drone (0-3, negative: the first in the shuttle's region) comes back aboard.
void drone_retrieve(CraftRecord* shuttle, int drone);
// A vehicle in flight (0-3, negative: the first in the shuttle's region) comes back aboard.
void atv_retrieve(CraftRecord* shuttle, int atv);
// The carried drone's minerals go into the shuttle's cargo, unit by unit while they fit.
void shuttle_load_drone_cargo(CraftRecord* shuttle);
// 1 when the shuttle carries a drone holding any mineral.
int shuttle_drone_has_cargo(const CraftRecord* shuttle);
// A person (roster slot) moves from the shuttle into its vehicle, or back: 1 moved, 0 refused.
int shuttle_crew_to_atv(CraftRecord* shuttle, int slot);
int shuttle_crew_from_atv(CraftRecord* shuttle, int slot);
// The transporter beams the persons waiting on it, and what its pad holds, down to the point
// of the region: the last object it made, or null.
DynamicObject* transporter_deploy(RegionRecord* region, const Vec3& point);
// The transporter takes back the persons of the region whose goal was dropped.
void transporter_extract(RegionRecord* region);
// The crew aboard the craft steps out onto the surface as an away team following the plan.
void team_deploy(int plan, CraftRecord* craft);
