// Interim AI services until the later AI levels are in. Each does the least its callers rely
// on; each sits in its own section so that the issue building the real one deletes it whole.
#include "ai/ai.h"
#include "world/update.h"

// ---- guided_weapon_step: a locked weapon flies straight on ----

void guided_weapon_step(DynamicObject* o, int frame_ms) { missile_move(o, frame_ms); }
