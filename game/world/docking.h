// Docking, capture and delivery: what the regions and the answers to the docking questions
// use of it.
#pragma once

struct DynamicObject;
struct SpaceObject;

// The answers (1 yes, 0 no) to the delivery and the capture question of a docking.
void dock_after_delivery(int yes);
void dock_after_capture(int yes);

// The object the player's last dock command acted on, or null.
extern DynamicObject* g_dock_target;
// The player's dock command: docks with the target, or says why not.
void dock_command();
// What kind of place the object is to dock at (5 an object at a planetary location, 0 none).
int dock_target_kind(const SpaceObject* object);
// 1 when the player's craft is near enough its HUD target to dock; 0 (saying so) when not, and
// 0 without a HUD target.
int dock_range_check();
