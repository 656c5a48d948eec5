// Interim in-flight menus and tactical map until they are in: the target-category list exists,
// empty, no recent list or map selection holds an object to forget, the map draws nothing (and
// asks for no daylight) and nothing arms the special weapon.
#include "menus/menus.h"

SpaceObject* g_category_objects[kCategoryObjects] = {};

void recent_lists_forget_object(const SpaceObject*) {}
void tacops_forget_object(const SpaceObject*) {}

int g_tacops_daylight = 0;
void tacops_draw(int) {}
int craft_special_weapon_selected(const CraftRecord*) { return 0; }
void craft_special_weapon_clear(CraftRecord*) {}
