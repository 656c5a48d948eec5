// Interim world services the weapons and the order helpers call, until their own areas are in.
// Guns are the weapon of every engagement (missiles are wished only while a magazine holds more
// than its reserve). The nearest base is the first live friendly object of the asked class types
// in the object's region, else in another region of space (no route is looked for). The race
// and caste names are their language tokens. Launcher slots are not brought in line after a
// launch. The fleet command link is online.
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/region_lists.h"
#include "world/routes.h"

int g_fleet_link = 1;

const char* g_race_names[kRaceNames] = {
    "INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE", "INFO_R_KAN", "INFO_R_MAN", "INFO_R_ZEL",
    "INFO_R_VAL", "INFO_R_FAL", "INFO_R_ZER", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_AST", "",           "INFO_R_MAX"};
const char* g_caste_names[kCasteNames] = {
    "INFO_U_MIL", "INFO_U_EXP", "INFO_U_COL", "INFO_U_SCI",      "INFO_U_EAR",        "INFO_U_POL",
    "INFO_U_RAI", "INFO_U_INS", "INFO_U_ASS", "INFO_U_DIP",      "INFO_U_MER",        "INFO_U_PAR",
    "INFO_U_HAC", "INFO_U_TRA", "INFO_U_CRI", "INFO_U_COM",      "INFO_U_JOU",        "INFO_U_WOR",
    "INFO_U_TOU", "INFO_U_HAZ", "INFO_U_HARMLESS", "INFO_U_AGGRESSIVE", "INFO_U_ANYCASTE"};

int type_engagement(int, int) { return 1; }

int craft_sync_launchers(CraftRecord* craft) { return craft ? craft->magazine_count : 0; }

namespace {
bool base_candidate(const DynamicObject* o, const DynamicObject* p, int a, int b, int c) {
  const int t = p->object_class ? p->object_class->type : 0;
  if (t != a && t != b && t != c) return false;
  if (p->state != kObjectAlive || p->derelict || object_is_capital_ship(p)) return false;
  return !object_is_hostile(o, p) && !object_is_hostile(p, o);
}
}  // namespace

DynamicObject* object_nearest_base(DynamicObject* o, int a, int b, int c) {
  DynamicObject* elsewhere = nullptr;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    if (r->surface_kind != 0) continue;
    for (DynamicObject* p = r->objects; p; p = next_dynamic(p)) {
      if (p == o || !base_candidate(o, p, a, b, c)) continue;
      if (r == o->region) return p;
      if (!elsewhere) elsewhere = p;
      break;
    }
  }
  return elsewhere;
}
