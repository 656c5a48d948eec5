/*
 * Tests that part pictures exist and fit the plans they belong to. check_plan_parts goes through
 * decks 0-3 of kind 0, then deck 0 of kinds 1-3; plan_parts_of looks up the plan and compares each
 * part's place and size with it. The first failure sets the message and ends the whole check.
 */
#include "plan_parts.h"

#include <cstdio>

#include "screens/part_positions.h"

namespace {

bool plan_parts_of(const ScreenArt& art, int kind, int deck, std::string* error) {
  char name[24];
  std::snprintf(name, sizeof name, "lx-cra%d.pcx", kind);
  const ScreenArtItem* plan = art.find(name);
  if (!plan) {
    *error = std::string(name) + " is missing";
    return false;
  }
  const PartTable* table = part_table(kind, deck);
  for (int i = 0; i < table->count; ++i) {
    // Names count parts from 1, the table from 0: the first part of kind 0, deck 2 is
    // "p02p01.pcx".
    std::snprintf(name, sizeof name, "p%d%dp%02d.pcx", kind, deck, i + 1);
    const ScreenArtItem* part = art.find(name);
    if (!part) {
      *error = std::string(name) + " is missing";
      return false;
    }
    // Made relative to the plan's corner, to compare with its size. A part may touch the far edge:
    // 30 wide at 70 fits a width of 100.
    const int x = table->at[i].x - kPlanX, y = table->at[i].y - kPlanY;
    if (x < 0 || y < 0 || x + part->picture.width > plan->picture.width ||
        y + part->picture.height > plan->picture.height) {
      *error = std::string(name) + " at (" + std::to_string(table->at[i].x) + ", " + std::to_string(table->at[i].y) +
               ") lies outside its plan";
      return false;
    }
  }
  return true;
}

}  // namespace

bool check_plan_parts(const ScreenArt& art, std::string* error) {
  for (int deck = 0; deck < 4; ++deck)
    if (!plan_parts_of(art, 0, deck, error)) return false;
  for (int kind = 1; kind <= 3; ++kind)
    if (!plan_parts_of(art, kind, 0, error)) return false;
  return true;
}
