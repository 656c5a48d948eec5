// Interim in-flight menus and tactical map until they are in: the target-category list exists,
// empty, and no recent list or map selection holds an object to forget.
#include "menus/menus.h"

SpaceObject* g_category_objects[kCategoryObjects] = {};

void recent_lists_forget_object(const SpaceObject*) {}
void tacops_forget_object(const SpaceObject*) {}
