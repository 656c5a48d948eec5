// Interim mission scripts until they are in: there are no mission texts to free, no mission
// objects to load, no scripts to set up, nothing detected, no scenario to sequence (no step is
// loaded, none is current), no region to check; a dynamic object's script id is its own id.
// The events of hits, destruction, docking and region changes run no handlers: they only tell
// the hook (the first hostile hit still clears the script events byte).
#include "ai/ai.h"
#include "shell/mainloop.h"
#include "world/dynamic.h"

void mission_texts_free() {}

SpaceObject* g_detected_object = nullptr;
void mission_objects_load(RegionRecord*) {}
void script_object_setup(RegionRecord*, DynamicObject*) {}

void acm_update() {}
int g_acm_state = 0;
uint8_t g_acm_skip_allowed = 0;
int32_t g_acm_deadline = 0;
int acm_step_count() { return 0; }
int acm_step_index() { return -1; }
bool acm_set_step(int index) { return index == -1; }
void script_check_region_clear() {}

int script_object_id(RegionRecord*, const SpaceObject* object) {
  if (!object || !object_is_dynamic(object)) return -1;
  return object_id(static_cast<const DynamicObject*>(object));
}

namespace {
ScriptEventHook g_event_hook = nullptr;

void tell(int event, DynamicObject* object, SpaceObject* other, int old_value, int new_value) {
  if (g_event_hook) g_event_hook(event, object, other, old_value, new_value);
}
}  // namespace

void script_event_set_hook(ScriptEventHook hook) { g_event_hook = hook; }
void script_event_tell(int event, DynamicObject* object, int value) { tell(event, object, nullptr, value, 0); }

void script_on_under_attack(DynamicObject* object) {
  object->script_events = 0;
  tell(kScriptEventUnderAttack, object, nullptr, 0, 0);
}
void script_on_condition_drop(DynamicObject* object, int old_value, int new_value) {
  tell(kScriptEventConditionDrop, object, nullptr, old_value, new_value);
}
void script_on_disabled(DynamicObject* object) { tell(kScriptEventDisabled, object, nullptr, 0, 0); }
void script_on_destroyed(DynamicObject* object, SpaceObject* killer) {
  tell(kScriptEventDestroyed, object, killer, 0, 0);
}
void script_on_removed(DynamicObject* object) { tell(kScriptEventRemoved, object, nullptr, 0, 0); }
void script_on_docked(DynamicObject* object, int dock_key) { tell(kScriptEventDocked, object, nullptr, dock_key, 0); }
void script_on_region_entered(DynamicObject* object, int region_index) {
  tell(kScriptEventRegionEntered, object, nullptr, region_index, 0);
}
