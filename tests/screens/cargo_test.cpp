// The cargo page on the built starter pictures: the category table, paging through a long
// category, the special devices closing up, the category drop-down, the jettison dialog's
// quantity and its storage highlight, and full and empty bays.
#include "screens/cargo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/systems.h"
#include "screens_fixture.h"
#include "starter_fixture.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"

namespace {

constexpr int kCargoHeldColour = 247;
constexpr int kCargoNoneHeldColour = 248;
constexpr int kCargoHighlightColour = 253;
constexpr int kCargoTextColour = 250;

class CargoPage : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    ship = g_player_ship;
    g_active_screen = kScreenSystemsHub;
    g_location_index = 0;
    g_systems_docked = 0;
    cargo_page_enter();
  }
  void TearDown() override {
    cargo_page_leave();
    g_screen_cycle = nullptr;
    StarterScreensTest::TearDown();
  }
  static Hotspot* find(int layer, int id, HotspotProc callback) {
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next)
      if (h->id == id && h->callback == callback) return h;
    return nullptr;
  }
  static void press_id(int layer, int id, HotspotProc callback) {
    Hotspot* h = find(layer, id, callback);
    ASSERT_NE(h, nullptr) << "layer " << layer << " id " << id;
    press(h);
  }
  static void show(int category, int first) {
    g_cargo_category = category;
    g_cargo_first = first;
    draw_cargo_list();
  }
  // List rows that take presses (one hotspot for the name, one for the count).
  static int held_rows() {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[3]; h; h = h->next) n += h->callback == open_jettison_dialog;
    return n / 2;
  }
  // Row r's texts, in either list colour.
  static int row_pixels(int r) {
    const int y = kCargoRowsY + 15 * r;
    return count(kCargoHeldColour, y, 44, y + 13, 297) + count(kCargoNoneHeldColour, y, 44, y + 13, 297);
  }
  void set_count(int item, int n) {
    ship->item_counts[item] = static_cast<uint16_t>(n);
    ship->RecalcStorageSpace();
  }

  PlayerShip* ship = nullptr;
};

TEST_F(CargoPage, CategoriesAndNames) {
  const struct {
    int category, first, last;
  } cases[] = {{0, 0, 41}, {1, 42, 82}, {2, 83, 94}, {3, 95, 256}, {4, 257, 310}, {5, 311, 330}, {6, 331, 340}};
  for (const auto& c : cases) {
    EXPECT_EQ(category_first(c.category), c.first) << c.category;
    EXPECT_EQ(category_last(c.category), c.last) << c.category;
  }
  // The special devices by their own names whatever the table says; persons and codes
  // outside the stores have none.
  std::strcpy(g_items_idx[338].name, "SOMETHING ELSE");
  EXPECT_STREQ(cargo_item_name(338), "CELESTIAL ORB");
  EXPECT_STREQ(cargo_item_name(331), "HYPERION SUBSPACE DEVICE");
  EXPECT_STREQ(cargo_item_name(340), "PHASED ARRAY IOD");
  EXPECT_STREQ(cargo_item_name(0), g_items_idx[0].Name());
  EXPECT_STREQ(cargo_item_name(341), "");
  EXPECT_STREQ(cargo_item_name(-1), "");
  EXPECT_STREQ(cargo_item_name(1000), "");
}

// The page opens on the supplies with their selected picture centred on x 170, the up arrow
// greyed and the down arrow active (42 items), the storage names in the cycled colour.
TEST_F(CargoPage, OpensOnTheSupplies) {
  EXPECT_EQ(g_cargo_category, 0);
  EXPECT_EQ(g_cargo_first, 0);
  const ScreenImage& picture = g_category_buttons[0][1];
  EXPECT_TRUE(shows(picture, 40, 170 - picture.width / 2));
  EXPECT_TRUE(shows(g_arrow_images[0][0], 71, 300));
  EXPECT_TRUE(shows(g_arrow_images[1][1], 71 + 16, 300));
  EXPECT_EQ(find(3, -1, cargo_scroll_click), nullptr);
  EXPECT_NE(find(3, 1, cargo_scroll_click), nullptr);
  EXPECT_NE(find(3, 0, cargo_category_menu), nullptr);
  for (int r = 0; r < kCargoRows; ++r) EXPECT_GT(row_pixels(r), 20) << r;
  EXPECT_EQ(row_pixels(kCargoRows), 0);
  EXPECT_GT(count(kCargoTextColour, 90, 340, 180, 440), 200);
  EXPECT_EQ(count(kCargoHighlightColour, 90, 340, 180, 440), 0);
  EXPECT_EQ(g_hotspot_layers[2], nullptr) << "the hub's page buttons stay on layer 1";
}

// Category 3 (162 items) pages by 21: the eighth page shows 242-256 (15 rows) and its down
// arrow is greyed; a press beyond the ends moves nothing.
TEST_F(CargoPage, TheComponentsPageInEightPages) {
  for (int item = 95; item <= 256; ++item) set_count(item, 1);
  show(3, 95);
  int pages = 1;
  while (Hotspot* down = find(3, 1, cargo_scroll_click)) {
    press(down);
    ++pages;
    ASSERT_LE(pages, 8);
  }
  EXPECT_EQ(pages, 8);
  EXPECT_EQ(g_cargo_first, 242);
  EXPECT_EQ(held_rows(), 15);
  EXPECT_NE(find(3, 242, open_jettison_dialog), nullptr);
  EXPECT_NE(find(3, 256, open_jettison_dialog), nullptr);
  EXPECT_EQ(find(3, 257, open_jettison_dialog), nullptr);
  EXPECT_GT(row_pixels(14), 20);
  EXPECT_EQ(row_pixels(15), 0);
  EXPECT_TRUE(shows(g_arrow_images[1][0], 71 + 16, 300)) << "the down arrow greyed";
  EXPECT_TRUE(shows(g_arrow_images[0][1], 71, 300));
  Hotspot next;
  next.id = 1;
  cargo_scroll_click(&next);
  EXPECT_EQ(g_cargo_first, 242);
  for (int page = 7; page >= 1; --page) press_id(3, -1, cargo_scroll_click);
  EXPECT_EQ(g_cargo_first, 95);
  EXPECT_EQ(find(3, -1, cargo_scroll_click), nullptr);
  next.id = -1;
  cargo_scroll_click(&next);
  EXPECT_EQ(g_cargo_first, 95);
}

// The special devices list only those held, closing up from y 75; the others have no row.
TEST_F(CargoPage, TheSpecialDevicesListOnlyThoseHeld) {
  for (int item = 331; item <= 340; ++item) set_count(item, 0);
  set_count(338, 1);
  show(6, 331);
  EXPECT_EQ(held_rows(), 1);
  const Hotspot* orb = find(3, 338, open_jettison_dialog);
  ASSERT_NE(orb, nullptr);
  EXPECT_EQ(orb->top, kCargoRowsY - 2);
  EXPECT_GT(row_pixels(0), 20);
  EXPECT_EQ(row_pixels(1), 0);
  EXPECT_EQ(find(3, 1, cargo_scroll_click), nullptr);
  set_count(338, 0);
  show(6, 331);
  EXPECT_EQ(row_pixels(0), 0) << "nothing held: no row";
}

// Rows of items none of which is held are dim and take no press.
TEST_F(CargoPage, OnlyHeldItemsOpenTheDialog) {
  set_count(5, 0);
  set_count(6, 3);
  show(0, 0);
  EXPECT_EQ(find(3, 5, open_jettison_dialog), nullptr);
  EXPECT_NE(find(3, 6, open_jettison_dialog), nullptr);
  EXPECT_EQ(count(kCargoHeldColour, 75 + 15 * 5, 44, 75 + 15 * 5 + 13, 297), 0);
  EXPECT_GT(count(kCargoNoneHeldColour, 75 + 15 * 5, 44, 75 + 15 * 5 + 13, 297), 20);
  EXPECT_GT(count(kCargoHeldColour, 75 + 15 * 6, 44, 75 + 15 * 6 + 13, 297), 20);
}

// The drop-down at the picture's place: another category shows from its first item; the one
// shown changes nothing.
TEST_F(CargoPage, TheDropDownChoosesACategory) {
  auto choose = [](int entry) {
    const int y = 40 + 21 * entry + 10;
    passes_ = 0;
    mouse_at(45, 170, 0);
    script_ = [y](int pass) {
      if (pass == 110) mouse_at(y, 170, 0);
      if (pass == 115) mouse_at(y, 170, 1);
      if (pass == 120) mouse_at(y, 170, 0);
      if (pass == 125) mouse_at(300, 400, 0);
    };
    press_id(3, g_cargo_category, cargo_category_menu);
    script_ = nullptr;
  };
  choose(4);
  EXPECT_EQ(g_cargo_category, 4);
  EXPECT_EQ(g_cargo_first, 257);
  EXPECT_TRUE(shows(g_category_buttons[4][1], 40, 170 - g_category_buttons[4][1].width / 2));
  press_id(3, 1, cargo_scroll_click);
  EXPECT_EQ(g_cargo_first, 278);
  choose(4);
  EXPECT_EQ(g_cargo_first, 278) << "the category shown is not drawn again";
  choose(6);
  EXPECT_EQ(g_cargo_category, 6);
  EXPECT_EQ(g_cargo_first, 331);
}

// The quantity runs from 1 to the count: the arrows are live only within it, "all" takes the
// count; the jettison takes that many and the bay's free space grows.
TEST_F(CargoPage, TheJettisonDialogKeepsTheQuantityWithinTheStores) {
  constexpr int kItem = 6;
  const int where = g_items_idx[kItem].StorageLocation();
  ASSERT_LT(where, 4);
  set_count(kItem, 1);
  show(0, 0);
  press_id(3, kItem, open_jettison_dialog);
  EXPECT_EQ(g_jettison_item, kItem);
  EXPECT_EQ(g_jettison_quantity, 1);
  EXPECT_EQ(find(4, -1, jettison_quantity_click), nullptr) << "one unit: both arrows greyed";
  EXPECT_EQ(find(4, 1, jettison_quantity_click), nullptr);
  EXPECT_TRUE(shows(g_arrow_images[1][0], 297, 550));
  EXPECT_TRUE(shows(g_arrow_images[0][0], 297, 569));
  press_id(4, 0, jettison_quantity_click);
  EXPECT_EQ(g_jettison_quantity, 1);
  press_id(4, 0, close_jettison_dialog);
  EXPECT_EQ(ship->ItemCount(kItem), 1) << "cancelled";
  EXPECT_EQ(g_hotspot_layers[4], nullptr);

  set_count(kItem, 5);
  const int free_before = ship->StorageSpace(static_cast<int16_t>(where));
  show(0, 0);
  press_id(3, kItem, open_jettison_dialog);
  EXPECT_EQ(find(4, -1, jettison_quantity_click), nullptr);
  for (int q = 2; q <= 5; ++q) {
    press_id(4, 1, jettison_quantity_click);
    EXPECT_EQ(g_jettison_quantity, q);
  }
  EXPECT_EQ(find(4, 1, jettison_quantity_click), nullptr) << "at the count";
  EXPECT_TRUE(shows(g_arrow_images[0][0], 297, 569));
  Hotspot beyond;
  beyond.id = 1;
  jettison_quantity_click(&beyond);
  EXPECT_EQ(g_jettison_quantity, 5);
  for (int q = 4; q >= 1; --q) press_id(4, -1, jettison_quantity_click);
  EXPECT_EQ(g_jettison_quantity, 1);
  beyond.id = -1;
  jettison_quantity_click(&beyond);
  EXPECT_EQ(g_jettison_quantity, 1) << "never below 1";
  press_id(4, 0, jettison_quantity_click);
  EXPECT_EQ(g_jettison_quantity, 5);
  press_id(4, -1, jettison_quantity_click);
  press_id(4, -1, jettison_quantity_click);
  press_id(4, 1, close_jettison_dialog);
  EXPECT_EQ(ship->ItemCount(kItem), 2);
  EXPECT_EQ(ship->StorageSpace(static_cast<int16_t>(where)),
            free_before + 3 * g_items_idx[kItem].Weight());
  EXPECT_EQ(g_jettison_item, -1);
  EXPECT_EQ(g_hotspot_layers[4], nullptr);
  EXPECT_EQ(count(kCargoHighlightColour, 90, 340, 180, 600), 0) << "no highlight after closing";
}

// A press held on "+" for less than the loop's repeat delay adds one, however many passes
// see it held; held on, it repeats.
TEST_F(CargoPage, AHeldArrowRepeatsAtTheLoopsPaceOnly) {
  constexpr int kItem = 6;
  set_count(kItem, 40);
  show(0, 0);
  press_id(3, kItem, open_jettison_dialog);
  rect_hotspot(0, 0, 5, 5, 1, 77, nullptr);  // a press here ends the loop
  static int release_at = 0;
  for (const int held_passes : {20, 200}) {
    g_jettison_quantity = 1;
    passes_ = 0;
    release_at = 5 + held_passes;
    script_ = [](int pass) {
      if (pass == 5) mouse_at(297 + 8, 569 + 8, 1);
      if (pass == release_at) mouse_at(297 + 8, 569 + 8, 0);
      if (pass == release_at + 10) mouse_at(2, 2, 1);
    };
    EXPECT_EQ(run_event_loop(0), 77);
    script_ = nullptr;
    mouse_at(0, 0, 0);
    screen_input_reset();
    g_idle_callback = [] {
      ++passes_;
      if (script_) script_(passes_);
      return 0;
    };
    if (held_passes == 20) EXPECT_EQ(g_jettison_quantity, 2);
    else EXPECT_GT(g_jettison_quantity, 3);
  }
}

// The dialog highlights the item's storage row; an item kept elsewhere (or a record naming a
// location beyond the table) highlights none. Scrolling closes the dialog without jettisoning.
TEST_F(CargoPage, TheDialogHighlightsTheItemsStorageRow) {
  const struct {
    int item;
    int location;  // written into the record; -1 keeps the table's
    int highlighted_row;
  } cases[] = {
      {6, 2, 2}, {6, 1, 1}, {71, -1, -1}, {6, 4, -1}, {6, 200, -1},
  };
  for (const auto& c : cases) {
    if (c.location >= 0) g_items_idx[c.item].storage_location = static_cast<uint8_t>(c.location);
    set_count(c.item, 10);
    show(c.item < 42 ? 0 : 1, c.item < 42 ? 0 : 63);
    press_id(3, c.item, open_jettison_dialog);
    for (int k = 0; k < 4; ++k) {
      const int y = kStorageRowsY + 25 * k;
      const int lit = count(kCargoHighlightColour, y, 340, y + 13, 440) + count(kCargoHighlightColour, y, 550, y + 13, 590);
      if (k == c.highlighted_row) EXPECT_GT(lit, 30) << c.item << " at " << c.location << " row " << k;
      else EXPECT_EQ(lit, 0) << c.item << " at " << c.location << " row " << k;
    }
    press_id(4, 0, close_jettison_dialog);
  }
  set_count(0, 30);
  show(0, 0);
  press_id(3, 0, open_jettison_dialog);
  press_id(3, 1, cargo_scroll_click);
  EXPECT_EQ(g_jettison_item, -1);
  EXPECT_EQ(g_hotspot_layers[4], nullptr);
  EXPECT_EQ(ship->ItemCount(0), 30);
}

// A jettison of more units than one step of the stores' count type takes them all.
TEST_F(CargoPage, AJettisonOfAllOfABigCountEmptiesIt) {
  constexpr int kItem = 0;
  ship->item_counts[kItem] = 40000;
  show(0, 0);
  press_id(3, kItem, open_jettison_dialog);
  press_id(4, 0, jettison_quantity_click);
  EXPECT_EQ(g_jettison_quantity, 40000);
  press_id(4, 1, close_jettison_dialog);
  EXPECT_EQ(ship->ItemCount(kItem), 0);
}

// A full bay shows 0 free and a full bar; an empty one its capacity and the bar's first four
// columns only.
TEST_F(CargoPage, FullAndEmptyBays) {
  ScreenImage fill;
  load_image_pcx(g_frontend_library, "slider06.pcx", &fill, nullptr);
  const struct {
    int location, free_space, percent;
  } cases[] = {{0, 0, 100}, {1, 7500, 0}, {2, 250, 0}, {3, 0, 100}, {0, 3750, 50}, {2, 25, 90}};
  for (const auto& c : cases) {
    ship->storage_space[c.location] = static_cast<uint16_t>(c.free_space);
    EXPECT_EQ(storage_percent(c.location, c.free_space), c.percent);
    draw_storage_levels(-1);
    const int y = kStorageRowsY + 25 * c.location;
    int filled = 0;
    for (int col = 0; col < fill.width; ++col) filled += fg_getpixel(452 + 14 + col, y + 3 + 4) == pixel(fill, 4, col);
    EXPECT_EQ(filled, 4 + c.percent * (fill.width - 4) / 100) << c.location << " " << c.free_space;
    EXPECT_GT(count(kCargoTextColour, y, 550, y + 13, 590), c.free_space == 0 ? 5 : 15);
  }
  EXPECT_EQ(storage_percent(4, 0), 0);
  EXPECT_EQ(storage_percent(-1, 0), 0);
  free_image(&fill);
}

}  // namespace
