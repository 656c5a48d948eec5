// Docking, capture and delivery: what the regions and the answers to the docking questions
// use of it.
#pragma once

struct DynamicObject;

// The answers (1 yes, 0 no) to the delivery and the capture question of a docking.
void dock_after_delivery(int yes);
void dock_after_capture(int yes);

// The object the player's last dock command acted on, or null.
extern DynamicObject* g_dock_target;
// The player's dock command: docks with the target, or says why not.
void dock_command();
