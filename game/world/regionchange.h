// Moving objects between regions: the player's jump commands.
#pragma once

// The player's hyperspace jump command.
void hsd_jump();
// With the debug log open: the player's craft jumps at once through its target when that
// stands for a jump point.
void jump_via_target_debug();
