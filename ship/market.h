// The markets of the places the ship docks at: each planet's price index drifts with game
// time, and the stock and prices of the place are drawn afresh from the planet's technology
// on every arrival. The trading screen buys and sells against what this leaves in the record.
#pragma once
#include <cstdint>

class PlayerShip;

// Minutes of game time between two drifts of a planet's price index.
constexpr int kMarketDriftMinutes = 720;
// The item types a market holds: the stores and the persons up to the prisoners.
constexpr int kMarketItems = 357;
constexpr int kFirstContraband = 311;
constexpr int kLastContraband = 330;

// The wall clock in seconds the market seeds the generator with; tests fix it.
using MarketTimeFn = int64_t (*)();
void market_set_time(MarketTimeFn time);
int64_t market_time();

// Fills the ship's market for PLANET.IDX record `planet` (0-80; another number changes
// nothing). Every draw goes through the game's generator in the order of the rules.
void generate_market(PlayerShip& ship, int planet);
// The price of an item of that base price at that price index: base x (index -+ 10) / 100
// by whether the technologies match, worked in 64 bits, never below 1.
int32_t market_price(int32_t base_price, int32_t index, bool matching_technology);
