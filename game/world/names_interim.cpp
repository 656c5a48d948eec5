// Interim object names until the names and titles are in: an object other than the own craft
// is called by the name its mission gave it, else (and an own craft always) by its class's
// display name, or its model's name when the class has none, without any prefix. Kills score
// nothing yet.
#include "world/names.h"

#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"

const char* object_plain_name(const SpaceObject* object) {
  if (!object) return "";
  // The own craft go by their class until they are named by their records.
  if (object_is_dynamic(object) && !object_is_own_craft(static_cast<const DynamicObject*>(object))) {
    const char* given = static_cast<const DynamicObject*>(object)->script_text[kScriptDisplayName];
    if (given && *given) return given;
  }
  if (g_class_names && object->object_type < g_class_record_count) {
    const char* name = g_class_names[object->object_type].display_name;
    if (name && *name) return name;
  }
  return object->model && object->model->name ? object->model->name : "";
}

const char* object_name(const SpaceObject* object) { return object_plain_name(object); }

int g_bases_captured = 0;

void kill_merit(DynamicObject*, SpaceObject*) {}
