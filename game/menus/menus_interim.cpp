// Interim in-flight menus and tactical map until they are in: the target-category list exists,
// no map selection holds an object to forget, the map draws nothing (and asks for no daylight),
// does not open from the keys, has nothing to take up again, does not zoom or step back and passes every key
// on. A craft's label on the map is its own name.
// Leaving the map forgets the remote region and rebuilds the radar list; entering it only sets
// its view state (it follows nothing). The removal of a person from a craft's crew list is the
// menus' own rule.
#include "menus/menus.h"

#include "cockpit/cockpit.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/world.h"

SpaceObject* g_category_objects[kCategoryObjects] = {};

uint32_t g_tacops_flags = 0x7f;
uint32_t g_tacops_contact_filter = 0x7f7ff9;

void tacops_forget_object(const SpaceObject*) {}
void tacops_refresh() {}
void tacops_zoom_to(int32_t) {}
void tacops_zoom_pop() {}

int g_tacops_daylight = 0;
Vec3 g_tacops_view_point;
void tacops_draw(int) {}

void tacops_leave() {
  g_view_region = nullptr;
  g_radar_count = -1;
}

void tacops_open_taclink() {}
const char* tacops_craft_label(const DynamicObject* craft) { return object_name(craft); }
int tacops_key(int key) { return key; }

SpaceObject* g_tacops_followed = nullptr;
void tacops_enter(int) { g_view_state = kViewTacticalMap; }

int craft_crew_remove(CraftRecord* craft, int slot) {
  if (!craft) return 0;
  for (uint8_t& entry : craft->crew_aboard)
    if (entry != kNoCrew && entry == slot) {
      entry = kNoCrew;
      return 1;
    }
  return 0;
}
