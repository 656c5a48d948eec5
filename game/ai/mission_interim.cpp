// Interim mission scripts until they are in: there are no mission texts to free, no mission
// objects to load, no scripts to set up, nothing detected, no scenario to sequence and no
// region to check.
#include "ai/ai.h"
#include "shell/mainloop.h"

void mission_texts_free() {}

SpaceObject* g_detected_object = nullptr;
void mission_objects_load(RegionRecord*) {}
void script_object_setup(RegionRecord*, DynamicObject*) {}

void acm_update() {}
void script_check_region_clear() {}
