// The fixed tables of the capital ship's engineering: the chief engineer's report row of each
// ship system, the component models of the four component slots, and the numbered decks
// and power consumers. The player record's repairs and engineering check read them; the
// data builder checks the starter tables against them.
#pragma once
#include <cstdint>

#include "shipsystem.h"

// MESSAGE.IDX row naming each ship system 0-52 in the chief engineer's reports.
constexpr int16_t kSystemReportMessage[kShipSystems] = {
    450, 451, 452, 453, 454, 455, 456, 457, 458, 460, 459, 461, 462, 463, 464, 465, 466, 467,
    468, 469, 470, 471, 472, 473, 474, 475, 477, 497, 476, 478, 479, 480, 481, 482, 483, 484,
    485, 486, 487, 488, 502, 489, 490, 491, 492, 494, 495, 493, 496, 498, 499, 500, 501};

// The reports formatted with a system's name: damaged, destroyed, under repair, repaired.
constexpr int16_t kReportDamaged = 536;
constexpr int16_t kReportDestroyed = 537;
constexpr int16_t kReportUnderRepair = 538;
constexpr int16_t kReportRepaired = 539;

// Component slots 0-3: the ship system that carries the component (its part 0 is
// kFirstComponentCode + slot) and the item code of each model, by upgrade level.
constexpr int kComponentSlots = 4;
constexpr int kComponentModelsMax = 7;
struct ComponentSlot {
  int16_t system;
  int models;
  uint16_t items[kComponentModelsMax];
};
constexpr ComponentSlot kComponentSlotTable[kComponentSlots] = {
    {39, 7, {171, 185, 170, 242, 144, 251, 336}},
    {40, 5, {232, 133, 138, 194, 193}},
    {51, 4, {244, 245, 246, 247}},
    {52, 5, {231, 176, 177, 178, 332}},
};

// The item of a component model; kNoReplacementUnit for a slot or level outside the table.
constexpr uint16_t component_item(int slot, int level) {
  if (slot < 0 || slot >= kComponentSlots || level < 0 || level >= kComponentSlotTable[slot].models)
    return kNoReplacementUnit;
  return kComponentSlotTable[slot].items[level];
}

// Systems the engineering names by number.
constexpr int16_t kSystemBridge = 1;
constexpr int16_t kSystemMainComputer = 3;
constexpr int16_t kSystemAuxLifeSupport = 5;
constexpr int16_t kSystemTransporter = 6;
constexpr int16_t kSystemLifeSupport = 14;
constexpr int16_t kSystemSpecimenVault = 17;
constexpr int16_t kSystemResearchLab = 18;
constexpr int16_t kSystemCloak = 20;
constexpr int16_t kSystemCargoBay1 = 21;
constexpr int16_t kSystemCargoBay2 = 22;
constexpr int16_t kSystemCloning = 23;
constexpr int16_t kSystemLauncherA = 25;
constexpr int16_t kSystemMineLayer = 26;
constexpr int16_t kSystemLauncherB = 28;
constexpr int16_t kSystemProbeLauncher = 30;
constexpr int16_t kSystemEngineering = 31;
constexpr int16_t kSystemInterceptorBayFirst = 34;  // bays 1-4
constexpr int16_t kSystemReactorCoolant = 38;
constexpr int16_t kSystemReactorCore = 39;
constexpr int16_t kSystemEngine = 40;
constexpr int16_t kSystemSolarReactor = 41;
constexpr int16_t kSystemNuclearReactor = 42;
constexpr int16_t kSystemFlightDeck = 43;
constexpr int16_t kSystemShuttleLaunchBay = 46;
constexpr int16_t kSystemTroopDeploymentBay = 48;
constexpr int16_t kSystemHull = 51;
constexpr int16_t kSystemShieldGenerator = 52;

// Systems of the carried craft that the engineering names: their hulls.
constexpr int16_t kInterceptorHull = 15;
constexpr int16_t kShuttleHull = 11;

// Power consumers the engineering names.
constexpr int16_t kConsumerLaunchControl = 14;
constexpr int16_t kConsumerCloning = 18;

// The engineering check's result when the reactor is lost with the ship.
constexpr int16_t kReactorLost = 5;
