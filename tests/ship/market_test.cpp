// Market generation with the game's generator seeded: the price index's drift by elapsed game
// time and its clamps, the seed, the contraband at lawful places, the stock's floor and the
// prices by the match of technologies.
#include "ship/market.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "crew_fixture.h"
#include "host/crt.h"
#include "ship/databases.h"

namespace {

constexpr int kPlanet = 5;
constexpr int64_t kNow = 1700000000;  // the wall clock's seconds

class Market : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    market_set_time([] { return kNow; });
  }
  void TearDown() override {
    market_set_time(nullptr);
    CrewWorld::TearDown();
  }
  // The planet last drifted `elapsed` minutes before the ship's clock.
  void last_drift_before(uint32_t elapsed) { ship->last_drift[kPlanet] = ship->Clock() - static_cast<int32_t>(elapsed); }
  static int draw_of(int n) { return static_cast<int>(int64_t{crt_rand()} * n / 32768); }
};

TEST_F(Market, ThePriceIndexDriftsEvery720Minutes) {
  const struct {
    uint32_t elapsed;
    bool drifts;
  } cases[] = {{0, false}, {719, false}, {720, true}, {1439, true}, {1440, true}, {7200, true}};
  for (const auto& c : cases) {
    ship->price_index[kPlanet] = 100;
    ship->market_seed[kPlanet] = 77;
    last_drift_before(c.elapsed);
    const int32_t last = ship->last_drift[kPlanet];
    crt_srand(12345);
    // What the drift draws: d, the sign, then the seed.
    const int d = draw_of(static_cast<int>(c.elapsed / 720));
    const bool down = draw_of(2) != 0;
    const int16_t seed = static_cast<int16_t>(int64_t{crt_rand()} * kNow / 32768);
    crt_srand(12345);
    generate_market(*ship, kPlanet);
    if (!c.drifts) {
      EXPECT_EQ(ship->price_index[kPlanet], 100) << c.elapsed;
      EXPECT_EQ(ship->last_drift[kPlanet], last) << c.elapsed;
      EXPECT_EQ(ship->market_seed[kPlanet], 77) << c.elapsed;
      continue;
    }
    if (c.elapsed < 1440) {
      EXPECT_EQ(d, 0) << "rand() x 1 / 32768";
    }
    EXPECT_EQ(ship->price_index[kPlanet], 100 + (down ? -d : d)) << c.elapsed;
    EXPECT_EQ(ship->last_drift[kPlanet], ship->Clock()) << c.elapsed;
    EXPECT_EQ(ship->market_seed[kPlanet], seed) << c.elapsed;
    EXPECT_EQ(ship->market_price_index, ship->price_index[kPlanet]);
  }
  // Afterwards the generator runs on from the wall clock.
  crt_srand(static_cast<uint32_t>(kNow));
  const int expected = crt_rand();
  last_drift_before(10);
  generate_market(*ship, kPlanet);
  EXPECT_EQ(crt_rand(), expected);
}

TEST_F(Market, AnIndexOutsideItsRangeIsDrawnBackIntoIt) {
  const struct {
    int32_t index;
    int base, span;  // the new index is base + rand() x span / 32768
  } cases[] = {{9, 7, 7}, {-40, 7, 7}, {476, 475, 50}, {100000, 475, 50}};
  for (const auto& c : cases) {
    for (uint32_t seed : {1u, 99u, 31337u}) {
      ship->price_index[kPlanet] = c.index;
      last_drift_before(720);  // d is 0
      crt_srand(seed);
      draw_of(1);
      draw_of(2);
      const int expected = c.base + draw_of(c.span);
      crt_srand(seed);
      generate_market(*ship, kPlanet);
      EXPECT_EQ(ship->price_index[kPlanet], expected) << c.index << " seed " << seed;
    }
  }
}

// A damaged record's index at either end of an int moves by a whole step without wrapping
// round to the other end first: the bound on its own side draws it back.
TEST_F(Market, AnIndexAtTheEndsOfAnIntIsDrawnBackOnItsOwnSide) {
  const struct {
    int32_t index;
    int base, span;
  } cases[] = {{INT32_MAX, 475, 50}, {INT32_MIN, 7, 7}};
  for (const auto& c : cases) {
    int outward = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      ship->price_index[kPlanet] = c.index;
      last_drift_before(720 * 1000);  // d is rand() x 1000 / 32768
      crt_srand(seed);
      const int d = draw_of(1000);
      const bool down = draw_of(2) != 0;
      outward += d != 0 && down == (c.index < 0);
      const int expected = c.base + draw_of(c.span);
      crt_srand(seed);
      generate_market(*ship, kPlanet);
      EXPECT_EQ(ship->price_index[kPlanet], expected) << c.index << " seed " << seed;
      EXPECT_EQ(ship->market_price_index, expected);
    }
    EXPECT_GT(outward, 0) << "a step beyond the end was tried";
  }
}

TEST_F(Market, PricesFollowTheTechnologyAndNeverFallBelowOne) {
  const struct {
    int32_t base, index;
    bool matching;
    int32_t price;
  } cases[] = {
      {1000, 100, true, 900},    // 90 % at index 100 with matching technology
      {1000, 100, false, 1100},
      {1000, 7, true, 1},        // the lowest index would pay the commander
      {1000, 10, true, 1},
      {0, 100, false, 1},
      {-500, 100, false, 1},
      {INT32_MAX, 524, false, INT32_MAX},  // no wrap
      {2000000000, 200, true, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(market_price(c.base, c.index, c.matching), c.price) << c.base << " " << c.index;
}

TEST_F(Market, StockAndPricesOfThePlace) {
  PlanetInfo& place = g_planet_idx[kPlanet];
  place.tech_level = 0;
  std::memcpy(place.class_level, "CA", 3);
  constexpr int kMatching = 1, kOther = 2, kContraband = 320;
  for (int item : {kMatching, kOther, kContraband}) {
    g_items_idx[item].stock_base = 5;  // f = 5 / 10 x 10 = 0, raised to 2
    g_items_idx[item].base_price = 1000;
  }
  std::memcpy(g_items_idx[kMatching].technology, "CA", 3);
  std::memcpy(g_items_idx[kOther].technology, "AA", 3);
  std::memcpy(g_items_idx[kContraband].technology, "AA", 3);
  ship->price_index[kPlanet] = 100;
  int ones = 0;
  for (uint8_t legality : {0, 1}) {
    place.legality = legality;
    for (uint32_t seed = 1; seed < 40; ++seed) {
      last_drift_before(0);
      crt_srand(seed);
      generate_market(*ship, kPlanet);
      EXPECT_LE(ship->market_stock[kMatching], 1) << seed;
      ones += ship->market_stock[kMatching];
      EXPECT_EQ(ship->market_stock[kOther], 1) << "0 or 1, then x 5 / 4 at least 1";
      EXPECT_EQ(ship->market_prices[kMatching], 900);
      EXPECT_EQ(ship->market_prices[kOther], 1100);
      if (legality == 0) {
        EXPECT_EQ(ship->market_stock[kContraband], 0);
        EXPECT_EQ(ship->market_prices[kContraband], 0);
      } else {
        EXPECT_EQ(ship->market_prices[kContraband], 1100);
      }
    }
  }
  EXPECT_GT(ones, 10) << "f is 2, not 0";
  // A big stock base at a high level: f stops at 50000, drawn in two parts (item 0 draws
  // first).
  g_items_idx[0].stock_base = 30000;
  std::memcpy(g_items_idx[0].technology, "CA", 3);
  place.tech_level = 200;
  last_drift_before(0);
  crt_srand(5);
  const int expected = draw_of(32767) + draw_of(50000 - 32767);
  crt_srand(5);
  generate_market(*ship, kPlanet);
  EXPECT_EQ(ship->market_stock[0], expected);
}

// An item row without its name is unused: no market offers it, and no new or replacement ship
// is stocked with it, whatever its other fields say.
TEST_F(Market, AnUnusedItemIsNeitherOfferedNorStocked) {
  constexpr int kUnused = 2, kUsed = 1;
  for (int item : {kUnused, kUsed}) {
    g_items_idx[item].stock_base = 30000;
    g_items_idx[item].base_price = 1000;
    g_items_idx[item].restock = 7;
  }
  g_items_idx[kUnused].name[0] = 0;
  g_planet_idx[kPlanet].legality = 1;
  last_drift_before(0);
  generate_market(*ship, kPlanet);
  EXPECT_EQ(ship->market_stock[kUnused], 0);
  EXPECT_EQ(ship->market_prices[kUnused], 0);
  EXPECT_GT(ship->market_stock[kUsed], 0);
  EXPECT_GT(ship->market_prices[kUsed], 0);

  ship->InitNewShip();
  EXPECT_EQ(ship->ItemCount(kUnused), 0);
  EXPECT_EQ(ship->ItemCount(kUsed), 7);
  // A replacement draws a restock below its bound for every item, the unused one's bound 0.
  for (uint32_t seed = 1; seed < 20; ++seed) {
    crt_srand(seed);
    ship->ReplaceShip("ASTCOMHQ");
    EXPECT_EQ(ship->ItemCount(kUnused), 0) << seed;
  }
}

TEST_F(Market, AnUnknownPlaceChangesNothing) {
  ship->market_stock[0] = 123;
  ship->market_price_index = 55;
  for (int planet : {-1, kMarketLocations, 1000}) {
    generate_market(*ship, planet);
    EXPECT_EQ(ship->market_stock[0], 123);
    EXPECT_EQ(ship->market_price_index, 55);
  }
}

}  // namespace
