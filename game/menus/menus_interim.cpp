// Interim in-flight menus until they are in: the removal of a person from a craft's crew list
// is the menus' own rule.
#include "menus/menus.h"

#include "world/craft.h"

int craft_crew_remove(CraftRecord* craft, int slot) {
  if (!craft) return 0;
  for (uint8_t& entry : craft->crew_aboard)
    if (entry != kNoCrew && entry == slot) {
      entry = kNoCrew;
      return 1;
    }
  return 0;
}
