// Market generation: the price index's drift, the stock drawn from the technology level and
// the prices from the match of technologies.
#include "market.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "databases.h"
#include "host/crt.h"
#include "playership.h"

namespace {

// Draws the market of one planet: price index, stock and prices. generate_market first lets the
// saved index drift, then draws stock row by row and prices each row from that index. The drift
// and the stock share one random generator, so the order and number of draws decide the result.
// The generator is reseeded when the index drifts and again from the clock at the end.
constexpr int32_t kIndexFloor = 10;
constexpr int32_t kIndexCeiling = 475;
constexpr int32_t kStockFloor = 2;
constexpr int32_t kStockCeiling = 50000;

int64_t wall_clock() { return static_cast<int64_t>(std::time(nullptr)); }
// Never null: market_set_time turns a null into wall_clock.
MarketTimeFn g_market_time = wall_clock;

// rand() x n / 32768, in 64 bits.
int64_t draw_of(int64_t n) { return static_cast<int64_t>(crt_rand()) * n / 32768; }

bool same_technology(const ItemInfo& item, const PlanetInfo& planet) {
  return std::strncmp(item.Technology(), planet.ClassLevel(), 2) == 0;
}

void drift_price_index(PlayerShip& ship, int p, int32_t now) {
  // Unsigned, so a saved time later than now wraps to a huge span and the index drifts at once.
  const uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(ship.last_drift[p]);
  if (elapsed < kMarketDriftMinutes) return;
  const uint32_t steps = elapsed / kMarketDriftMinutes;
  // Draws 0 to steps - 1: after 2160 minutes there are 3 steps and the move is 0, 1 or 2.
  const int16_t d = static_cast<int16_t>(draw_of(steps));
  const bool down = draw_of(2) != 0;
  // A saved index may be anything: it moves in 64 bits, and the bounds bring it back.
  const int64_t moved = int64_t{ship.price_index[p]} + (down ? -d : d);
  int32_t& index = ship.price_index[p];
  // Gives 7 to 13, so an index may rest a little below the floor.
  if (moved < kIndexFloor) index = 7 + static_cast<int32_t>(draw_of(7));
  else if (moved > kIndexCeiling) index = kIndexCeiling + static_cast<int32_t>(draw_of(50));
  else index = static_cast<int32_t>(moved);
  // The product passes 32 bits; it is kept to 16 as the seed always was.
  const int16_t seed = static_cast<int16_t>(static_cast<int64_t>(crt_rand()) * market_time() / 32768);
  ship.market_seed[p] = seed;
  // Minutes beyond the last whole step are dropped: 1500 minutes count as 2 steps and the other 60
  // are lost.
  ship.last_drift[p] = now;
  // After a drift the stock draws start from the seed just saved.
  crt_srand(static_cast<uint32_t>(static_cast<int32_t>(seed)));
}

uint16_t drawn_stock(const ItemInfo& item, const PlanetInfo& planet) {
  // The division comes first and drops the units: base 95 at level 5 gives 9 * 15 = 135, so a
  // stock of 0 to 134.
  const int64_t f = std::clamp<int64_t>(static_cast<int16_t>(item.StockBase()) / 10 * (planet.TechLevel() + 10),
                                        kStockFloor, kStockCeiling);
  if (f <= 32767) return static_cast<uint16_t>(f * crt_rand() / 32768);
  // One draw has only 32768 values, so a larger range is the sum of two.
  const int64_t low = draw_of(32767);
  return static_cast<uint16_t>(low + draw_of(f - 32767));
}

}  // namespace

void market_set_time(MarketTimeFn time) { g_market_time = time ? time : wall_clock; }
int64_t market_time() { return g_market_time(); }

int32_t market_price(int32_t base_price, int32_t index, bool matching_technology) {
  // An index of 7 with matching technology gives a factor of -3, which the clamp turns into a
  // price of 1.
  const int64_t price = static_cast<int64_t>(base_price) * (static_cast<int64_t>(index) + (matching_technology ? -10 : 10)) / 100;
  // Below 1 a purchase would pay the commander.
  return static_cast<int32_t>(std::clamp<int64_t>(price, 1, INT32_MAX));
}

void generate_market(PlayerShip& ship, int planet) {
  if (planet < 0 || planet >= kMarketLocations || !g_planet_idx || !g_items_idx) return;
  const PlanetInfo& place = g_planet_idx[planet];
  // Must come before the index is read, or the prices would use the old one.
  drift_price_index(ship, planet, ship.Clock());
  const int32_t index = ship.price_index[planet];
  ship.market_price_index = index;
  const bool lawful = place.Legality() == 0;
  for (int i = 0; i < kMarketItems; ++i) {
    // These rows make no draw, so they do not shift the stock of later rows.
    if (!idx_row_used(g_items_idx[i]) || (lawful && i >= kFirstContraband && i <= kLastContraband)) {
      ship.market_stock[i] = 0;
      ship.market_prices[i] = 0;
      continue;
    }
    const ItemInfo& item = g_items_idx[i];
    uint16_t stock = drawn_stock(item, place);
    const bool matching = same_technology(item, place);
    // A quarter more, and at least 1: 8 becomes 10 and 0 becomes 1. The largest draw, 49998,
    // becomes 62497 and still fits 16 bits.
    if (!matching) stock = static_cast<uint16_t>(std::max(1, stock * 5 / 4));
    ship.market_stock[i] = stock;
    ship.market_prices[i] = market_price(item.BasePrice(), index, matching);
  }
  // Keeps later draws in the game from following the planet's saved seed.
  crt_srand(static_cast<uint32_t>(market_time()));
}
