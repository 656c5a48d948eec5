// What the repair orders of the ship systems screen read from the record: the item that
// replaces a system, and the yard's offer at a base with its times, costs and target
// condition. The offer's arithmetic is 64-bit, as large repair times and stocks pass 32 bits.
#pragma once
#include <cstdint>

#include "shipsystem.h"

class PlayerShip;

// The item that replaces a system whose part 0 is `code`: the code itself, or for a
// component code the installed model's item; kNoReplacementUnit for 999 or a component slot
// whose installed model lies outside its table.
uint16_t replacement_unit_item(const PlayerShip& ship, uint16_t code);

// The yard's two offers, as the offer's button ids name them.
constexpr int kRepairAtBaseParts = 2;
constexpr int kRepairAtBaseReplace = 3;

// Labour at a base: 500 for every 30 minutes of work.
constexpr int64_t kLabourPer30Minutes = 500;

struct BaseRepairQuote {
  uint16_t unit_code = kNoReplacementUnit;  // part 0 of the system's type
  uint16_t unit = kNoReplacementUnit;       // the item a replacement takes
  int unit_need = 0;
  int part_count = 0;
  int64_t replace_minutes = 0;
  int64_t replace_cost = 0;
  int avail = 0;    // spare parts the market covers
  int missing = 0;  // spare parts it lacks, 1 for each kind it holds none of
  int64_t repair_minutes = 0;
  int64_t repair_cost = 0;
  int target = 100;  // condition after the repair
};

// The offer for system id; false when there is no such system or no SYSTEMS.IDX row for it.
bool quote_base_repair(PlayerShip& ship, int16_t id, BaseRepairQuote* quote);
// Headquarters repairs for nothing; elsewhere the money must cover the cost.
bool base_repair_affordable(const PlayerShip& ship, int64_t cost, bool at_headquarters);
// The market's stock of an item; 0 for a code outside the market.
uint16_t market_stock_of(const PlayerShip& ship, uint16_t item);
