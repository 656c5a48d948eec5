// Interim object names until the names and titles are in: an object is called by its class's
// display name, or its model's name when the class has none, without any prefix. Kills score
// nothing yet.
#include "world/names.h"

#include "world/mesh.h"
#include "world/objects.h"

const char* object_plain_name(const SpaceObject* object) {
  if (!object) return "";
  if (g_class_names && object->object_type < g_class_record_count) {
    const char* name = g_class_names[object->object_type].display_name;
    if (name && *name) return name;
  }
  return object->model && object->model->name ? object->model->name : "";
}

const char* object_name(const SpaceObject* object) { return object_plain_name(object); }

int g_bases_captured = 0;

void kill_merit(DynamicObject*, SpaceObject*) {}
