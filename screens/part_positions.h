// Where each system's part image lies on the engineering page's plans, in screen pixels (the
// plan picture is drawn at kPlanX, kPlanY). One table for each capital-ship deck and one for
// each craft kind, shared by the four craft of that kind. The data builder draws the plan
// pictures and the part images against this same table and refuses parts that fall outside
// their plan, so images and hotspots cannot drift apart.
#pragma once

constexpr int kPlanX = 28;
constexpr int kPlanY = 40;
constexpr int kPlanPositionsMax = 20;

struct PartPosition {
  int x, y;
};

struct PartTable {
  int count;  // the entries that have a part image ("on plan")
  PartPosition at[kPlanPositionsMax];
};

// The four decks (3 is the sub-deck).
constexpr PartTable kDeckPartTables[4] = {
    {12,
     {{261, 94}, {217, 89}, {207, 83}, {207, 109}, {120, 70}, {140, 70}, {160, 70}, {180, 70},
      {120, 120}, {140, 120}, {160, 120}, {180, 120}}},
    {12,
     {{60, 60}, {80, 60}, {100, 60}, {120, 60}, {140, 60}, {160, 60}, {60, 130}, {80, 130},
      {100, 130}, {120, 130}, {140, 130}, {160, 130}}},
    {20,
     {{50, 60}, {70, 60}, {90, 60}, {110, 60}, {130, 60}, {150, 60}, {170, 60}, {190, 60},
      {210, 60}, {230, 60}, {50, 130}, {70, 130}, {90, 130}, {110, 130}, {130, 130},
      {150, 130}, {170, 130}, {190, 130}, {210, 130}, {230, 130}}},
    {7, {{90, 90}, {110, 90}, {130, 90}, {150, 90}, {170, 90}, {190, 90}, {210, 90}}},
};

// Interceptors, shuttles and ATVs: craft kinds 1-3.
constexpr PartTable kCraftPartTables[3] = {
    {15,
     {{208, 115}, {201, 109}, {86, 114}, {120, 80}, {140, 80}, {160, 80}, {180, 80}, {120, 150},
      {140, 150}, {160, 150}, {180, 150}, {230, 90}, {230, 140}, {100, 100}, {260, 115}}},
    {11,
     {{275, 90}, {264, 82}, {254, 78}, {100, 80}, {120, 80}, {140, 80}, {160, 80}, {100, 130},
      {120, 130}, {140, 130}, {160, 130}}},
    {13,
     {{248, 90}, {248, 132}, {235, 130}, {80, 90}, {100, 90}, {120, 90}, {140, 90}, {160, 90},
      {80, 130}, {100, 130}, {120, 130}, {140, 130}, {160, 130}}},
};

// The table of a capital-ship deck (kind 0) or of a craft kind 1-3; null for anything else.
constexpr const PartTable* part_table(int kind, int deck) {
  if (kind == 0) return deck >= 0 && deck < 4 ? &kDeckPartTables[deck] : nullptr;
  return kind >= 1 && kind <= 3 ? &kCraftPartTables[kind - 1] : nullptr;
}
