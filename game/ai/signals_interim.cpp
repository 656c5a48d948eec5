// Interim script signals and resupply operations until the mission scripts are in: each only
// tells the script event hook, nothing is rearmed, readied or repaired.
#include "ai/ai.h"
#include "world/events.h"

void script_signal_user_event(int number) { script_event_tell(kScriptEventUserSignal, nullptr, number); }
void script_rst_enable(DynamicObject* object, int value) { script_event_tell(kScriptEventRstEnable, object, value); }
void object_rearm_tubes(DynamicObject* object) { script_event_tell(kScriptEventResupply, object, kResupplyTubes); }
void object_ready_fighters(DynamicObject* object) {
  script_event_tell(kScriptEventResupply, object, kResupplyFighters);
}
void object_repair_fully(DynamicObject* object) { script_event_tell(kScriptEventResupply, object, kResupplyRepair); }
