// The ship systems screen on the built starter pictures: the plan helpers as tables, the power
// page's clicks and colours, the hub's page switching, the red filter and the docked form, and
// the engineering page's plans, marking, clean-up and engineers' pages.
#include "screens/systems.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/cargo.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/part_positions.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "starter_fixture.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "tests/ship/idx_fixture.h"
#include "tools/screens_manifest.h"

namespace {

class SystemsScreen : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    ship = g_player_ship;
    g_active_screen = kScreenSystemsHub;
    g_location_index = 0;
    g_systems_docked = 0;
    g_player_craft_kind = 0;
    g_player_craft_number = -1;
    g_plan_selected = -1;
  }
  void TearDown() override {
    g_screen_procs = built_screen_procs();
    g_location_index = 0;
    g_systems_docked = 0;
    g_frontend_depth = 0;
    g_screen_cycle = nullptr;
    StarterScreensTest::TearDown();
  }
  // A background of the library as the screens show it, with nothing drawn over it.
  static void background(const char* name) {
    free_image(&g_screen_background);
    load_image_pcx(g_frontend_library, name, &g_screen_background, nullptr);
    draw_image(&g_screen_background, 0, 0, 0);
  }
  // A press from pass `at` on, let go 3 passes later.
  static void click_at(int pass, int at, int y, int x) {
    if (pass == at) mouse_at(y, x, 1);
    if (pass == at + 3) mouse_at(y, x, 0);
  }
  static Hotspot* find(int layer, int id, HotspotProc callback) {
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next)
      if (h->id == id && h->callback == callback) return h;
    return nullptr;
  }
  static int press(int layer, int id, HotspotProc callback) {
    Hotspot* h = find(layer, id, callback);
    EXPECT_NE(h, nullptr) << "layer " << layer << " id " << id;
    if (!h) return -1;
    Hotspot copy = *h;
    copy.over = 1;
    return copy.callback(&copy);
  }
  static Hotspot at(int id) {
    Hotspot h;
    h.id = id;
    return h;
  }
  // Consumer i's range, as a test wants it.
  static void set_range(int i, uint16_t minimum, uint16_t maximum) {
    g_power_idx[i].minimum = minimum;
    g_power_idx[i].maximum = maximum;
  }
  // No power used, and an output of `free` units.
  void free_power(int free) {
    for (uint16_t& level : ship->power) level = 0;
    ship->aux_rating = 0;
    ship->reactor_rating = static_cast<uint16_t>(free);
    ASSERT_EQ(ship->PowerBalance(), free);
  }
  // Docked at headquarters, the departure's walk launches the ship; the screens are open
  // already, as for a visit from flight.
  void launch_from_headquarters() {
    std::snprintf(ship->docked_station, sizeof ship->docked_station, "ASTCOMHQ");
    g_location_index = 1;
    g_screen_procs.ship_walk = [] { return 2; };
    g_frontend_depth = 1;
    ASSERT_EQ(frontend_loop(kScreenShipFirst), kScreenFlight);
    ASSERT_STREQ(ship->docked_station, "");
  }
  // The corner menu's FLIGHT from pass `at` on, and a press that ends a test that stayed.
  static void leave_for_flight(int pass, int at) {
    if (pass == at) mouse_at(20, 600, 0);
    if (pass == at + 120) mouse_at(50 + 11 + 5, 600, 0);
    if (pass == at + 125) mouse_at(50 + 11 + 5, 600, 1);
    if (pass == at + 130) mouse_at(50 + 11 + 5, 600, 0);
    if (pass > at + 400) mouse_at(450, 450, 1);
  }
  // The power page's slider images, as power_page loads them.
  void load_sliders(ScreenImage* frame, ScreenImage* fill) {
    load_image_pcx(g_frontend_library, "slider01.pcx", frame, nullptr);
    load_image_pcx(g_frontend_library, "slider02.pcx", fill, nullptr);
  }

  PlayerShip* ship = nullptr;
};

// ---- Plan helpers --------------------------------------------------------------------------

TEST_F(SystemsScreen, ThePlanTableListsEachDeckAndCraft) {
  const struct {
    int kind, number, first, last, on_plan;
  } cases[] = {
      {0, 0, 0, 11, 12},    {0, 1, 12, 23, 12},   {0, 2, 24, 43, 20},  {0, 3, 44, 52, 7},
      {1, 0, 53, 68, 15},   {1, 3, 101, 116, 15}, {2, 0, 117, 128, 11}, {2, 3, 153, 164, 11},
      {3, 0, 165, 178, 13}, {3, 3, 207, 220, 13},
  };
  for (const auto& c : cases) {
    const PlanRange r = plan_range(c.kind, c.number);
    EXPECT_EQ(r.first, c.first) << c.kind << "/" << c.number;
    EXPECT_EQ(r.last, c.last) << c.kind << "/" << c.number;
    EXPECT_EQ(r.on_plan, c.on_plan) << c.kind << "/" << c.number;
    const PartTable* table = part_table(c.kind, c.kind == 0 ? c.number : 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, c.on_plan) << "one part position for each part image";
  }
  for (auto [kind, number] : {std::pair{0, 4}, {0, -1}, {1, 4}, {2, -1}, {4, 0}, {5, 0}, {6, 0}})
    EXPECT_EQ(plan_range(kind, number).count(), 0) << kind << "/" << number;
  // The telling rows of the part tables.
  EXPECT_EQ(kDeckPartTables[0].at[3].x, 207);
  EXPECT_EQ(kDeckPartTables[0].at[3].y, 109);
  EXPECT_EQ(kCraftPartTables[0].at[2].x, 86);
  EXPECT_EQ(kCraftPartTables[2].at[1].y, 132);
  // A craft's entries are its record's own systems; a capital deck's the ship's.
  EXPECT_EQ(plan_system(1, 2, 5), &ship->interceptors[2].systems[5]);
  EXPECT_EQ(plan_system(0, 3, 8), ship->System(52));
  EXPECT_EQ(plan_system(3, 1, 14), nullptr);
  EXPECT_EQ(plan_system(0, 3, 9), nullptr);
  EXPECT_EQ(plan_system_type(0, 2, 3), 27);
  EXPECT_EQ(plan_system_type(2, 1, 0), ship->shuttles[1].systems[0].TypeIndex());
  ship->shuttles[1].systems[0].type = 4000;  // a damaged record
  EXPECT_EQ(plan_system_type(2, 1, 0), -1);
  char name[96] = "x";
  plan_system_name(2, 1, 0, name, sizeof name);
  EXPECT_STREQ(name, "");
}

TEST_F(SystemsScreen, PlaceNamesAndTitles) {
  const struct {
    int id;
    const char* name;
  } places[] = {{0, "DECK 1"},     {11, "DECK 1"},    {296, "DECK 1"},   {12, "DECK 2"},   {297, "DECK 2"},
                {43, "DECK 3"},    {298, "DECK 3"},   {44, "SUB DECK"},  {52, "SUB DECK"}, {299, "SUB DECK"},
                {53, "INT 1"},     {68, "INT 1"},     {69, "INT 2"},     {116, "INT 4"},   {117, "SH 1"},
                {164, "SH 4"},     {165, "ATV 1"},    {179, "ATV 2"},    {220, "ATV 4"},   {221, "DECK NAME"},
                {295, "DECK NAME"}, {300, "DECK NAME"}, {-1, "DECK NAME"}};
  for (const auto& p : places) EXPECT_STREQ(system_place_name(p.id), p.name) << p.id;
  const struct {
    int kind, number;
    const char* title;
  } titles[] = {{0, -1, "DREADHULL"},      {0, 0, "DREADHULL  DECK  1"}, {0, 2, "DREADHULL  DECK  3"},
                {0, 3, "DREADHULL  S-DECK"}, {1, 0, "INTERCEPTOR  1"},  {2, 1, "SHUTTLE  2"},
                {3, 3, "ATV  4"},          {1, -1, "INTERCEPTOR "},    {4, 2, "TRANSPORTER "},
                {5, 0, "DRONE  1"},        {9, 0, ""}};
  for (const auto& t : titles) {
    char text[64] = "x";
    craft_area_title(t.kind, t.number, text, sizeof text);
    EXPECT_STREQ(text, t.title) << t.kind << "/" << t.number;
  }
}

TEST_F(SystemsScreen, StatusColoursFollowThePageNotTheSystemLamps) {
  const struct {
    int status, condition, colour;
  } cases[] = {{1, 14, 251}, {1, 15, 253}, {2, 89, 253}, {1, 90, 252}, {3, 0, 251},
               {0, 100, 254}, {5, 100, 254}, {5, 0, 254}, {4, 5, 250}, {4, 100, 250}};
  for (const auto& c : cases)
    EXPECT_EQ(system_status_colour(c.status, c.condition), c.colour) << c.status << " " << c.condition;
  // The lamps' colour of a system under repair is the highlighted text (253); the page's is 250.
  ShipSystem& s = *ship->System(4);
  s.status = kSystemUnderRepair;
  EXPECT_NE(s.StatusColour(), 250);
  EXPECT_EQ(system_status_colour(s.Status(), s.Condition()), 250);
}

TEST_F(SystemsScreen, ComponentSystemsNameTheirInstalledModel) {
  char text[96];
  plan_system_name(0, 2, 39 - 24, text, sizeof text);
  const std::string system(g_systems_idx[39].name, strnlen(g_systems_idx[39].name, sizeof g_systems_idx[39].name));
  const std::string model(g_items_idx[171].name, strnlen(g_items_idx[171].name, sizeof g_items_idx[171].name));
  ship->upgrade_levels[0] = 0;
  plan_system_name(0, 2, 39 - 24, text, sizeof text);
  EXPECT_EQ(std::string(text), system + " [" + model + "]");
  ship->upgrade_levels[3] = 4;
  plan_system_name(0, 3, 52 - 44, text, sizeof text);
  EXPECT_NE(std::string(text).find(std::string(g_items_idx[332].name, 0, 5)), std::string::npos) << text;
  // An installed-model index beyond its table names no model.
  ship->upgrade_levels[0] = 7;
  plan_system_name(0, 2, 39 - 24, text, sizeof text);
  EXPECT_EQ(std::string(text), system);
  plan_system_name(0, 0, 0, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string(g_systems_idx[0].name));
}

// A system or consumer row without its name is unused, but the ship has the system or consumer
// all the same: the engineering list and the power page name it by its number.
TEST_F(SystemsScreen, UnusedRowsAreNamedByTheirNumber) {
  g_systems_idx[0].name[0] = 0;
  char text[96];
  plan_system_name(0, 0, 0, text, sizeof text);
  EXPECT_STREQ(text, "SYSTEM 0");
  background("lx-pow.pcx");
  constexpr int kConsumer = 5;
  g_power_idx[kConsumer].name[0] = 0;
  draw_power_consumer(kConsumer, 0);
  const int y = kPowerRowsY + 1 + 17 * kConsumer;
  EXPECT_GT(count(kColourOff, y, 320, y + 12, 470), 20) << "CONSUMER 5";
}

TEST_F(SystemsScreen, CarriedCraftStanding) {
  for (auto& s : ship->shuttles) s.atv = s.drone = kNoCarriedCraft;
  // An ATV on a shuttle that is not available is not aboard.
  ship->shuttles[1].atv = 2;
  ship->shuttles[1].state = kCraftDestroyed;
  EXPECT_EQ(craft_is_aboard(3, 2), 0);
  EXPECT_EQ(craft_is_serviceable(3, 2), 0);
  ship->shuttles[1].state = kCraftReady;
  EXPECT_EQ(craft_is_aboard(3, 2), ship->atvs[2].IsAvailable());
  // A carried ATV takes its shuttle's deployment.
  ship->shuttles[1].state = kCraftDeployed;
  EXPECT_EQ(craft_is_deployed(3, 2), 1);
  // An ATV deployed on a planet, on no shuttle: aboard, but not serviceable.
  ship->atvs[0].state = kCraftDeployed;
  EXPECT_EQ(craft_is_aboard(3, 0), 1);
  EXPECT_EQ(craft_is_deployed(3, 0), 1);
  EXPECT_EQ(craft_is_usable(3, 0), ship->atvs[0].IsUsable());
  EXPECT_EQ(craft_is_serviceable(3, 0), 0);
  // Docked, every craft can be serviced.
  g_systems_docked = 1;
  EXPECT_EQ(craft_is_serviceable(3, 0), 1);
  g_systems_docked = 0;
  // While the player sits in a carried craft nothing counts as deployed.
  ship->flown_craft_slot = 5;
  EXPECT_EQ(craft_is_deployed(3, 0), 0);
  EXPECT_EQ(craft_is_deployed(2, 1), 0);
  ship->flown_craft_slot = 0;
  // The other predicates by kind.
  ship->interceptors[1].state = kCraftDestroyed;
  EXPECT_EQ(craft_is_usable(1, 1), 0);
  EXPECT_EQ(craft_is_aboard(1, 1), 0);
  ship->drones[3].state = kCraftDestroyed;
  EXPECT_EQ(craft_is_usable(5, 3), 0);
  ship->drones[2].state = kCraftReady;
  EXPECT_EQ(craft_is_usable(5, 2), 1);
  for (int kind : {0, 4}) {
    EXPECT_EQ(craft_is_aboard(kind, 0), 1);
    EXPECT_EQ(craft_is_usable(kind, 0), 1);
    EXPECT_EQ(craft_is_serviceable(kind, 0), 1);
    EXPECT_EQ(craft_is_deployed(kind, 0), 0);
  }
  // A number outside the four craft is no craft.
  EXPECT_EQ(craft_is_usable(2, 4), 0);
  EXPECT_EQ(craft_is_aboard(1, -1), 0);
  EXPECT_EQ(craft_is_deployed(3, 9), 0);
}

// ---- Power page ----------------------------------------------------------------------------

TEST_F(SystemsScreen, PowerClicksKeepEachConsumerOffOrWithinItsRange) {
  background("lx-pow.pcx");
  ScreenImage frame, fill;
  load_sliders(&frame, &fill);
  constexpr int kConsumer = 5;
  set_range(kConsumer, 120, 200);
  const struct {
    int free, level, direction, after;
    const char* what;
  } cases[] = {
      {99, 0, +1, 0, "off needs its minimum free"},
      {120, 0, +1, 120, "switched on at its minimum"},
      {1, 120, +1, 121, "on: one unit a click"},
      {0, 150, +1, 150, "no unit free"},
      {50, 200, +1, 200, "at its maximum"},
      {0, 121, -1, 120, "one unit down"},
      {0, 120, -1, 0, "below its minimum it goes off"},
      {0, 0, -1, 0, "off stays off"},
  };
  // Another consumer at work, which a click without the power for it would cut.
  constexpr int kOther = 18;
  for (const auto& c : cases) {
    free_power(c.free);
    ship->power[kOther] = 20;
    ship->reactor_rating = static_cast<uint16_t>(c.free + c.level + 20);
    ship->power[kConsumer] = static_cast<uint16_t>(c.level);
    ASSERT_EQ(ship->PowerBalance(), c.free) << c.what;
    Hotspot h = at(kConsumer);
    EXPECT_EQ(c.direction > 0 ? power_increase_click(&h) : power_decrease_click(&h), 0) << c.what;
    EXPECT_EQ(ship->PowerLevel(kConsumer), c.after) << c.what;
    EXPECT_EQ(ship->PowerLevel(kOther), 20) << c.what;
  }
  // Off: the name and "OFF" in the warning colour; on: the name in the page's colour.
  const int y = kPowerRowsY + 1 + 17 * kConsumer;
  EXPECT_GT(count(kColourOff, y, 320, y + 12, 470), 20);
  EXPECT_EQ(count(kColourOn, y, 320, y + 12, 470), 0);
  EXPECT_GT(count(kColourOff, y, 580, y + 12, 612), 10) << "OFF";
  free_power(200);
  Hotspot h = at(kConsumer);
  power_increase_click(&h);
  EXPECT_EQ(ship->PowerLevel(kConsumer), 120);
  EXPECT_EQ(count(kColourOff, y, 320, y + 12, 470), 0);
  EXPECT_GT(count(kColourOn, y, 320, y + 12, 470), 20);
  free_image(&frame);
  free_image(&fill);
}

TEST_F(SystemsScreen, AvailablePowerTurnsToTheWarningColourBelowAHundred) {
  background("lx-pow.pcx");
  const int label_y = 98 + 17 * 8;
  draw_power_totals(0);
  for (auto [free, colour] : {std::pair{99, kColourOff}, {100, kColourOn}, {99, kColourOff}}) {
    free_power(free);
    draw_power_totals(1);
    const int other = colour == kColourOn ? kColourOff : kColourOn;
    EXPECT_GT(count(colour, label_y, 30, label_y + 12, 280), 40) << free;
    EXPECT_EQ(count(other, label_y, 30, label_y + 12, 280), 0) << free;
  }
  // Rows above keep the page's colour.
  EXPECT_GT(count(kColourOn, 98 + 17 * 7, 30, 98 + 17 * 7 + 12, 280), 40);
}

TEST_F(SystemsScreen, SlidersFillByTheirShareAndAConsumerWithoutMaximumShowsEmpty) {
  background("lx-pow.pcx");
  ScreenImage frame, fill;
  load_sliders(&frame, &fill);
  const int y = kPowerRowsY;
  auto filled = [&] {
    int columns = 0;
    for (int x = 0; x < fill.width; ++x)
      columns += fg_getpixel(kSliderX + 14 + x, y + 3 + fill.height / 2) == pixel(fill, fill.height / 2, x);
    return columns;
  };
  draw_slider(&frame, &fill, kSliderX, y, 100);
  EXPECT_EQ(filled(), fill.width);
  draw_slider(&frame, &fill, kSliderX, y, 50);
  EXPECT_EQ(filled(), 4 + 50 * (fill.width - 4) / 100);
  draw_slider(&frame, &fill, kSliderX, y, 0);
  EXPECT_EQ(filled(), 4);
  EXPECT_EQ(power_percent(25, 25), 100);
  EXPECT_EQ(power_percent(10, 25), 40);
  EXPECT_EQ(power_percent(0, 25), 0);
  EXPECT_EQ(power_percent(5, 0), 0);
  free_image(&frame);
  free_image(&fill);
}

// ---- The hub -------------------------------------------------------------------------------

// In space: POWER opens the power page, whose slider rises with a click on its increase area;
// the CARGO and ENGINEERING buttons switch pages from inside a page, and the corner menu
// leaves. With the sensors (system 15) destroyed the screen is red until it is left.
TEST_F(SystemsScreen, TheHubSwitchesPagesAndTheRedFilterLastsWhileOnTheScreen) {
  ship->System(15)->condition = 10;
  static std::vector<int> pages;
  static bool red_on_power = false, slider_moved = false;
  static int level_before = 0;
  pages.clear();
  red_on_power = slider_moved = false;
  static std::vector<uint8_t> last_palette;
  static int filtered_entries = 0, coloured_entries = 0;
  filtered_entries = coloured_entries = 0;
  last_palette.clear();
  // The last whole palette, and every entry the pages and cycles set on their own while the
  // filter stands (the fades pass from the colours shown to the red ones).
  g_screen_dacs = [](int first, int count, const uint8_t* rgb) {
    if (first == 0 && count == kScreenPaletteEntries) last_palette.assign(rgb, rgb + 3 * count);
    if (g_palette_filter && count < kScreenPaletteEntries)
      for (int e = 0; e < count; ++e) {
        ++filtered_entries;
        coloured_entries += rgb[3 * e + 1] != 0 || rgb[3 * e + 2] != 0;
      }
    fg_setdacs(first, count, rgb);
  };
  constexpr int kRow = 0;
  ship->power[kRow] = 10;
  ship->reactor_rating = static_cast<uint16_t>(ship->TotalPowerAllocated() + 50);
  script_ = [](int pass) {
    click_at(pass, 5, 450, 160);  // POWER
    if (pass == 12) {
      pages.push_back(find(2, kRow, power_increase_click) ? 3 : 0);
      red_on_power = g_palette_filter == palette_filter_red;
      level_before = g_player_ship->PowerLevel(kRow);
    }
    click_at(pass, 15, kPowerRowsY + 4, 485 + 50 + 30);  // row 0's increase area
    if (pass == 22) slider_moved = g_player_ship->PowerLevel(kRow) == level_before + 1;
    click_at(pass, 25, 450, 100);  // CARGO
    if (pass == 32) pages.push_back(find(3, 0, cargo_category_menu) ? 2 : 0);
    click_at(pass, 35, 450, 40);  // ENGINEERING
    if (pass == 42) pages.push_back(find(2, 1, select_craft_kind) ? 1 : 0);
    if (pass == 45) mouse_at(20, 600, 0);
    if (pass == 160) mouse_at(50 + 11 + 5, 600, 0);
    if (pass == 165) mouse_at(50 + 11 + 5, 600, 1);
    if (pass == 170) mouse_at(50 + 11 + 5, 600, 0);
    if (pass > 400) mouse_at(450, 450, 1);  // nothing left the screen: stop the test
  };
  EXPECT_EQ(ship_systems_screen(), kScreenFlight);
  EXPECT_EQ(pages, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(red_on_power);
  EXPECT_TRUE(slider_moved);
  ASSERT_FALSE(last_palette.empty());
  for (int e = 0; e < kScreenPaletteEntries; ++e) {
    EXPECT_EQ(last_palette[3 * e + 1], 0) << e;
    EXPECT_EQ(last_palette[3 * e + 2], 0) << e;
  }
  EXPECT_GE(filtered_entries, 3);
  EXPECT_EQ(coloured_entries, 0);
  EXPECT_EQ(g_palette_filter, nullptr);
  EXPECT_EQ(g_return_screen, kScreenSystemsHub);
  EXPECT_EQ(g_hotspot_layers[1], nullptr);
}

// The corner menu leaves from the power page too, red or not: red while the sensors are
// destroyed, below condition 15.
TEST_F(SystemsScreen, TheCornerMenuLeavesFromThePowerPage) {
  const struct {
    int condition;
    bool red;
  } rows[] = {{10, true}, {14, true}, {15, false}, {100, false}};
  for (const auto [condition, red] : rows) {
    ship->System(15)->condition = static_cast<int8_t>(condition);
    passes_ = 0;
    static bool on_power = false, red_on_power = false;
    on_power = red_on_power = false;
    script_ = [](int pass) {
      click_at(pass, 5, 450, 160);  // POWER
      if (pass == 12) {
        on_power = find(2, 0, power_increase_click) != nullptr;
        red_on_power = g_palette_filter == palette_filter_red;
      }
      if (pass == 15) mouse_at(20, 600, 0);
      if (pass == 130) mouse_at(50 + 11 + 5, 600, 0);
      if (pass == 135) mouse_at(50 + 11 + 5, 600, 1);
      if (pass == 140) mouse_at(50 + 11 + 5, 600, 0);
      if (pass > 400) mouse_at(450, 450, 1);
    };
    EXPECT_EQ(ship_systems_screen(), kScreenFlight) << condition;
    EXPECT_TRUE(on_power) << condition;
    EXPECT_EQ(red_on_power, red) << condition;
    EXPECT_EQ(g_palette_filter, nullptr);
    EXPECT_EQ(g_hotspot_layers[2], nullptr);
    mouse_at(0, 0, 0);
  }
}

// At a station the screen opens the engineering page at once: no hub picture, no page buttons,
// the commander's finances under the lower left panel.
TEST_F(SystemsScreen, DockedTheHubNeverShows) {
  g_location_index = 2;
  g_frontend_depth = 2;  // a visit from the walk, which offers the way back
  ScreenImage hub;
  load_image_pcx(g_frontend_library, "lx-on.pcx", &hub, nullptr);
  static int hub_rows_shown = 0;
  static bool docked = false, page_buttons = true, back_shown = false, finances_shown = false;
  hub_rows_shown = 0;
  back_shown = finances_shown = false;
  static const ScreenImage* hub_image = nullptr;
  hub_image = &hub;
  script_ = [](int pass) {
    // The hub's own rows: its picture's middle, where the pages differ.
    int same = 0;
    for (int x = 120; x < 520; ++x) same += fg_getpixel(x, 240) == pixel(*hub_image, 240, x);
    if (same == 400) ++hub_rows_shown;
    if (pass == 5) {
      docked = g_systems_docked == 1;
      back_shown = count(254, 445, 570, 457, 600) > 10;
      finances_shown = count(252, 410, 100, 423, 245) > 20;  // "FINANCES: %ld" centred on x 172
      page_buttons = find(1, 1, nullptr) || find(1, 2, nullptr) || find(1, 3, nullptr);
    }
    click_at(pass, 10, 450, 590);  // BACK
    if (pass > 100) mouse_at(450, 450, 1);
  };
  EXPECT_EQ(ship_systems_screen(), 0);
  EXPECT_TRUE(docked);
  EXPECT_FALSE(page_buttons);
  EXPECT_TRUE(back_shown) << "over the page's picture";
  EXPECT_TRUE(finances_shown);
  EXPECT_EQ(hub_rows_shown, 0);
  free_image(&hub);
  // Another screen number would mean a departure: the screen leaves instead.
  g_active_screen = 4;
  EXPECT_EQ(ship_systems_screen(), 0);
}

// A launch from headquarters leaves the ship in space: the screens entered from flight then
// open on the hub with its page buttons, headquarters' yard and banner gone with the dock.
TEST_F(SystemsScreen, AfterALaunchFromHeadquartersTheHubOpens) {
  launch_from_headquarters();
  static bool docked = true, page_buttons = false;
  docked = true;
  page_buttons = false;
  script_ = [](int pass) {
    if (pass == 5) {
      docked = g_systems_docked != 0;
      page_buttons = find(1, 1, nullptr) && find(1, 2, nullptr) && find(1, 3, nullptr);
    }
    leave_for_flight(pass, 10);
  };
  EXPECT_EQ(frontend_loop(kScreenSystemsHub), kScreenFlight);
  EXPECT_FALSE(docked);
  EXPECT_TRUE(page_buttons);
  EXPECT_FALSE(docked_at_headquarters()) << "no free repair in space";
  EXPECT_STREQ(location_background_name(), "locbak0.pcx") << "the space banner";
}

// In flight after a launch from headquarters the engineering page offers the ship's own
// repairs: a damaged system's panel has REPLACE FROM STORES and nothing of the yard's, and a
// system at 100 % is offered no repair at all.
TEST_F(SystemsScreen, InFlightTheEngineeringPageOffersOnlyTheShipsOwnRepairs) {
  launch_from_headquarters();
  ShipSystem* damaged = ship->System(0);
  damaged->SetCondition(50);
  damaged->UpdateStatus();
  damaged->part_damage[0] = 1;
  ship->AddItems(162, 1);  // its unit in stores
  ASSERT_EQ(ship->System(1)->Condition(), 100);
  static int replace = -1, yard = -1, whole_offers = -1;
  replace = yard = whole_offers = -1;
  script_ = [](int pass) {
    click_at(pass, 5, 450, 48);  // ENGINEERING
    auto offers = [](HotspotProc proc) {
      int n = 0;
      for (Hotspot* h = g_hotspot_layers[4]; h; h = h->next) n += h->callback == proc;
      return n;
    };
    Hotspot pick;
    pick.id = 0;
    if (pass == 20) {
      select_craft_kind(&pick);  // DREADHULL
      show_deck_plan(&pick);     // deck 1
      select_plan_system(&pick);
      replace = find(4, kRepairReplacementUnit, begin_repair_click) ? 1 : 0;
      yard = offers(base_repair_click);
    }
    if (pass == 21) {
      pick.id = 1;
      select_plan_system(&pick);
      whole_offers = offers(begin_repair_click) + offers(base_repair_click);
    }
    leave_for_flight(pass, 25);
  };
  EXPECT_EQ(frontend_loop(kScreenSystemsHub), kScreenFlight);
  EXPECT_EQ(replace, 1);
  EXPECT_EQ(yard, 0);
  EXPECT_EQ(whole_offers, 0);
}

// ---- Engineering page ----------------------------------------------------------------------

class EngineeringPage : public SystemsScreen {
 protected:
  void SetUp() override {
    SystemsScreen::SetUp();
    engineering_page_enter();
  }
  void TearDown() override {
    engineering_page_leave();
    SystemsScreen::TearDown();
  }
  // The kind's number buttons and plan, as the kind button shows them.
  static void open_kind(int kind) { press(2, kind, select_craft_kind); }
  static int parts_on_plan() {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[3]; h; h = h->next) n += h->image && h->callback == select_plan_system;
    return n;
  }
  static int list_rows() {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[3]; h; h = h->next) n += !h->image && h->callback == select_plan_system;
    return n;
  }
};

TEST_F(EngineeringPage, TheSubDeckListsNineSystemsAndMarksSevenOnItsPlan) {
  open_kind(0);
  Hotspot deck = at(3);
  show_deck_plan(&deck);
  EXPECT_EQ(parts_on_plan(), 7);
  EXPECT_EQ(list_rows(), 9);
  // Each part takes its system's status colour.
  ship->System(44)->condition = 5;
  show_deck_plan(&deck);
  const PartPosition p = kDeckPartTables[3].at[0];
  EXPECT_GT(count(251, p.y, p.x, p.y + 5, p.x + 9), 10);
  // Entry 7 has no part image: only its row becomes a bar.
  const int y = 75 + 17 * 7;
  std::vector<int> plan_before;
  for (int r = kPlanY; r < kPlanY + 160; ++r)
    for (int x = kPlanX; x < kPlanX + 290; ++x) plan_before.push_back(fg_getpixel(x, r));
  press(3, 7, select_plan_system);
  EXPECT_EQ(g_plan_selected, 7);
  const int bar = system_status_colour(ship->System(51)->Status(), ship->System(51)->Condition());
  EXPECT_GT(count(bar, y, 330, y + 13, 601), 272 * 14 / 2);
  std::vector<int> plan_after;
  for (int r = kPlanY; r < kPlanY + 160; ++r)
    for (int x = kPlanX; x < kPlanX + 290; ++x) plan_after.push_back(fg_getpixel(x, r));
  EXPECT_EQ(plan_before, plan_after);
  // Entry 2 has one: its part turns to the marked colours, and entry 7's bar goes.
  press(3, 2, select_plan_system);
  EXPECT_EQ(g_plan_selected, 2);
  EXPECT_LT(count(bar, y, 330, y + 13, 601), 272 * 14 / 4);
  const PartPosition q = kDeckPartTables[3].at[2];
  EXPECT_GT(count(249, q.y, q.x, q.y + 5, q.x + 9), 10);
  // The same entry again changes nothing; -1 with a selection keeps it.
  Hotspot none = at(-1);
  select_plan_system(&none);
  EXPECT_EQ(g_plan_selected, 2);
  g_plan_selected = -1;
  select_plan_system(&none);
  EXPECT_EQ(g_plan_selected, -1);
}

TEST_F(EngineeringPage, ADestroyedInterceptorIsNotAvailable) {
  ship->interceptors[0].state = kCraftDestroyed;
  open_kind(1);
  Hotspot craft = at(0);
  show_deck_plan(&craft);
  EXPECT_EQ(parts_on_plan(), 0);
  EXPECT_EQ(list_rows(), 0);
  EXPECT_EQ(count(251, 250, 45, 258, 52), 0) << "no legend";
  EXPECT_GT(count(251, 280, 45, 295, 320), 40) << "INTERCEPTOR  1 - NOT AVAILABLE";
  // A sound one has its legend and parts.
  Hotspot second = at(1);
  show_deck_plan(&second);
  EXPECT_EQ(parts_on_plan(), 15);
  EXPECT_EQ(count(251, 250, 45, 258, 52), 8 * 9);
}

TEST_F(EngineeringPage, CleaningUpRadiationTakesTheDecontaminant) {
  const struct {
    int place, stores, market, stores_after, market_after;
    const char* what;
  } cases[] = {
      {1, 0, 5, 0, 4, "headquarters: from its market"},
      {1, 2, 5, 2, 4, "headquarters: the market first"},
      {0, 2, 5, 1, 5, "elsewhere: from the stores"},
      {1, 1, 0, 0, 0, "headquarters out of stock: the stores"},
  };
  open_kind(0);
  for (const auto& c : cases) {
    g_location_index = c.place;
    ship->IrradiateDeck(1);
    ship->AddItems(33, static_cast<int16_t>(c.stores - ship->ItemCount(33)));
    ASSERT_EQ(ship->ItemCount(33), c.stores);
    ship->market_stock[33] = static_cast<uint16_t>(c.market);
    Hotspot deck = at(1);
    show_deck_plan(&deck);
    ASSERT_NE(find(3, 1, clean_up_radiation_click), nullptr) << c.what;
    press(3, 1, clean_up_radiation_click);
    EXPECT_EQ(ship->ItemCount(33), c.stores_after) << c.what;
    EXPECT_EQ(ship->market_stock[33], c.market_after) << c.what;
    EXPECT_EQ(ship->IsDeckIrradiated(1), 0) << c.what;
    EXPECT_EQ(find(3, 1, clean_up_radiation_click), nullptr) << c.what;
  }
  // Nothing to clean with: no offer.
  g_location_index = 0;
  ship->IrradiateDeck(1);
  ship->AddItems(33, static_cast<int16_t>(-ship->ItemCount(33)));
  Hotspot deck = at(1);
  show_deck_plan(&deck);
  EXPECT_EQ(find(3, 1, clean_up_radiation_click), nullptr);
}

TEST_F(EngineeringPage, MoreSystemEngineersTwiceReturnsToTheFirstTen) {
  draw_engineering_assignments(0);
  EXPECT_EQ(g_engineers_from, 0);
  press(3, 10, show_engineering_assignments);
  EXPECT_EQ(g_engineers_from, 10);
  ASSERT_NE(find(3, 0, show_engineering_assignments), nullptr);
  press(3, 0, show_engineering_assignments);
  EXPECT_EQ(g_engineers_from, 0);
  EXPECT_NE(find(3, 10, show_engineering_assignments), nullptr);
}

// An engineer on a system shows its place, name and repair time; one on a post between the
// systems and the decks shows a place only.
TEST_F(EngineeringPage, AssignmentsNameTheSystemOnlyForSystemPosts) {
  ship->roster[kFirstSystemEngineer]->SetPost(250);
  ship->roster[kFirstSystemEngineer + 1]->SetPost(12);
  draw_engineering_assignments(0);
  const int background = fg_getpixel(620, 110);
  auto lit = [&](int row, int left, int right, int line) {
    const int y = 103 + 32 * row + 13 * line;
    return (right - left + 1) * 12 - count(background, y, left, y + 11, right);
  };
  EXPECT_GT(lit(0, 355, 420, 0), 20) << "DECK NAME";
  EXPECT_EQ(lit(0, 430, 610, 0), 0) << "no system name";
  EXPECT_EQ(lit(0, 355, 610, 1), 0) << "no repair time";
  EXPECT_GT(lit(1, 430, 610, 0), 20) << "the system's name";
  EXPECT_GT(lit(1, 355, 610, 1), 20) << "its repair time";
}

// The kind buttons give way to the number buttons and come back with BACK.
TEST_F(EngineeringPage, KindAndNumberButtonsSwitch) {
  open_kind(2);
  EXPECT_EQ(g_player_craft_kind, 2);
  for (int n = 0; n < 4; ++n) EXPECT_NE(find(2, n, show_deck_plan), nullptr) << n;
  EXPECT_EQ(find(2, 0, select_craft_kind), nullptr);
  press(2, 0, show_craft_kinds);
  for (int k = 0; k < 4; ++k) EXPECT_NE(find(2, k, select_craft_kind), nullptr) << k;
  EXPECT_EQ(find(2, 0, show_deck_plan), nullptr);
}

}  // namespace
