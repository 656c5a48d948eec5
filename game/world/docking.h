// Docking, capture and delivery: what the regions use of it.
#pragma once

struct DynamicObject;

// The object the player's last dock command acted on, or null.
extern DynamicObject* g_dock_target;
// The player's dock command: docks with the target, or says why not.
void dock_command();
