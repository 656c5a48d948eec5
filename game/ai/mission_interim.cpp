// Interim mission scripts until they are in: there are no mission texts to free, no mission
// objects to load, no scripts to set up, nothing detected, no scenario to sequence, no region
// to check and no docked event to run; a dynamic object's script id is its own id.
#include "ai/ai.h"
#include "shell/mainloop.h"
#include "world/dynamic.h"

void mission_texts_free() {}

SpaceObject* g_detected_object = nullptr;
void mission_objects_load(RegionRecord*) {}
void script_object_setup(RegionRecord*, DynamicObject*) {}

void acm_update() {}
void script_check_region_clear() {}

int script_object_id(RegionRecord*, const SpaceObject* object) {
  if (!object || !object_is_dynamic(object)) return -1;
  return object_id(static_cast<const DynamicObject*>(object));
}
void script_on_docked(DynamicObject*, int) {}
