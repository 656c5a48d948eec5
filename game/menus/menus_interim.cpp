// Interim in-flight menus until they are in: the target-category list exists.
#include "menus/menus.h"

SpaceObject* g_category_objects[kCategoryObjects] = {};
