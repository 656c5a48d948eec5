// The pop-up menu engine: the entry grammar, the list layout's placement, the pick across
// frames, the chain's closing and the hold, the scroll bar's repeat and thumb drag, and the box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "i32/input.h"
#include "menus/popup_menu.h"
#include "shell/mainloop.h"

namespace {

struct Call {
  PopupMenu* menu;
  int item;
};
std::vector<Call>& calls() {
  static std::vector<Call> list;
  return list;
}

int g_child_result = 0;
PopupMenu* child_proc(PopupMenu* menu, int item) {
  if (!menu) return menu_open(child_proc, &g_child_result, "Child|-|One|Two");
  calls().push_back({menu, item + 100});
  close_all_menus();
  return nullptr;
}

// Item 1 opens the child; item 2 closes everything; others stay.
int g_test_result = 0;
PopupMenu* test_proc(PopupMenu* menu, int item) {
  if (!menu) return menu_open(test_proc, &g_test_result, "Priority List|-|Remove One@|Remove all@|Stay");
  calls().push_back({menu, item});
  if (item == 1) {
    menu->child = child_proc(nullptr, 0);
    return menu;
  }
  if (item == 2) close_all_menus();
  return menu;
}

std::string rows_text(int n) {
  std::string text = "Long";
  for (int i = 1; i < n; ++i) text += "|Row " + std::to_string(i);
  return text;
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    clip_reset();  // another suite may leave a window set
    close_all_menus();
    g_hold = 0;
    g_menu_armed = 0;
    g_menu_current = nullptr;
    g_cockpit_redraw = 0;
    g_frame_ms = 100;
    g_test_result = g_child_result = 0;
    g_menu_x = 300;
    g_menu_y = 200;
    previous_ = 0;
    calls().clear();
  }
  void TearDown() override {
    close_all_menus();
    g_mouse_buttons = 0;
    g_hold = 0;
    g_cockpit_redraw = 0;
    gl_close();
  }
  // One frame as the cockpit click and the present give it to the engine.
  void frame(int x, int y, int buttons) {
    if (g_menu_chain && !g_menu_chain->Mouse(x, y, buttons, previous_)) close_all_menus();
    previous_ = buttons;
    g_mouse_pos[0] = x;
    g_mouse_pos[1] = y;
    g_mouse_buttons = buttons;
    if (g_menu_chain) update_menus();
  }
  static int centre_x(const MenuItem& item) { return (item.x0 + item.x1) / 2; }
  static int centre_y(const MenuItem& item) { return (item.y0 + item.y1) / 2; }
  int previous_ = 0;
};

PopupMenu* build(const char* text, int x = 300, int y = 200, int* result = nullptr) {
  return menu_build(result, new PopupMenu, text, x, y, 1);
}

struct Entry {
  int kind;
  int number;
  const char* text;
  int submenu, tick, box, colour, columns;
};

TEST_F(Menus, EntryGrammar) {
  struct Case {
    const char* text;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"Priority List|-|Remove One@|Remove all@",
       {{1, 0, "Priority List", 0, 0, 0, 7, 0},
        {3, 0, "", 0, 0, 0, 7, 0},
        {2, 1, "Remove One", 1, 0, 0, 7, 0},
        {2, 2, "Remove all", 1, 0, 0, 7, 0}}},
      // A '_' anywhere cuts first: the '|' before it stays inside the entry.
      {"A|B_C|D", {{1, 0, "A|B", 0, 0, 0, 7, 0}, {2, 1, "C", 0, 0, 0, 7, 0}, {2, 2, "D", 0, 0, 0, 7, 0}}},
      {"T\xDD" "A\xDD" "B", {{1, 0, "T", 0, 0, 0, 7, 0}, {2, 1, "A", 0, 0, 0, 7, 0}, {2, 2, "B", 0, 0, 0, 7, 0}}},
      // '@' before '*' keeps only the arrow; '*' before '@' keeps both.
      {"T|x@y*|z*w@", {{1, 0, "T", 0, 0, 0, 7, 0}, {2, 1, "x", 1, 0, 0, 7, 0}, {2, 2, "z", 1, 1, 0, 7, 0}}},
      {"T|On~*|Off~", {{1, 0, "T", 0, 0, 0, 7, 0}, {2, 1, "On", 0, 1, 1, 7, 0}, {2, 2, "Off", 0, 0, 1, 7, 0}}},
      // Colour prefix only in an entry longer than three bytes; the index is unsigned.
      {"T|\x1b" "c\xf0Hot|\x1b" "c",
       {{1, 0, "T", 0, 0, 0, 7, 0}, {2, 1, "Hot", 0, 0, 0, 0xf0, 0}, {2, 2, "\x1b" "c", 0, 0, 0, 7, 0}}},
      // A separator entry may begin with "-|" when cut at '_'; it takes no number.
      {"T_-|x_Y", {{1, 0, "T", 0, 0, 0, 7, 0}, {3, 0, "", 0, 0, 0, 7, 0}, {2, 1, "Y", 0, 0, 0, 7, 0}}},
      {"T|a\tbb\tc@", {{1, 0, "T", 0, 0, 0, 7, 0}, {2, 1, "a\tbb\tc", 1, 0, 0, 7, 3}}},
      // Marks cut the text before the tabs are counted: columns past the mark are dropped.
      {"T|a\tb@\tc", {{1, 0, "T", 0, 0, 0, 7, 0}, {2, 1, "a\tb", 1, 0, 0, 7, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PopupMenu* menu = build(c.text);
    ASSERT_EQ(menu->count, static_cast<int>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const Entry& e = c.entries[i];
      const MenuItem& item = menu->items[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(item.kind, e.kind);
      EXPECT_EQ(item.number, e.number);
      EXPECT_EQ(item.text, e.text);
      EXPECT_EQ(item.submenu_mark, e.submenu);
      EXPECT_EQ(item.tick_mark, e.tick);
      EXPECT_EQ(item.box_mark, e.box);
      EXPECT_EQ(item.colour, e.colour);
      EXPECT_EQ(item.columns, e.columns);
    }
    close_all_menus();
  }
  PopupMenu* menu = build("T|a\tbb@\tc");
  EXPECT_EQ(menu->items[1].column_texts, (std::vector<std::string>{"a", "bb"}));
  EXPECT_EQ(menu->column_stops.size(), 3u);
  EXPECT_EQ(menu->column_stops[1], menu_text_width("a") + 2);
  EXPECT_EQ(menu->column_stops[2], menu->column_stops[1] + menu_text_width("bb") + 2);
  EXPECT_EQ(menu->items[1].Width(), menu->column_stops[2] + 22);
}

TEST_F(Menus, ListLayoutPlacement) {
  const int w = menu_text_width("Priority List") + 24;
  // Left of the screen's middle the box opens 4 pixels right of the point.
  PopupMenu* m = build("Priority List|-|a|b|c", 100, 200);
  EXPECT_EQ(m->x0, 103);
  EXPECT_EQ(m->x1, 105 + w);
  close_all_menus();
  // x + x1 reaches 638: it opens to the left, its right edge 2 pixels left of the point.
  m = build("Priority List|-|a|b|c", 600, 200);
  EXPECT_EQ(m->x1, 598);
  EXPECT_EQ(m->x0, 598 - w - 2);
  close_all_menus();
  // The test adds the point to the box's edge: at x = 320 a narrow menu opens left already.
  m = build("Priority List|-|a|b|c", 320, 200);
  EXPECT_EQ(m->x1, 318);
  close_all_menus();

  // With result 3 the third item is current and centred 2 pixels above the point.
  int result = 3;
  m = build("Priority List|-|a|b|c", 100, 200, &result);
  ASSERT_NE(m->Current(), nullptr);
  EXPECT_EQ(m->Current()->text, "c");
  EXPECT_EQ(centre_y(*m->Current()), 198);
  close_all_menus();
  result = 9;  // beyond the items: the first stays current
  m = build("Priority List|-|a|b|c", 100, 200, &result);
  EXPECT_EQ(m->Current()->text, "a");
  close_all_menus();

  // The top limit, the bottom limit (which wins), and the left edge.
  m = build("Priority List|-|a|b|c", 100, 5);
  EXPECT_EQ(m->y0, 20);
  close_all_menus();
  result = 1;
  m = build("Priority List|-|a|b|c", 100, 470, &result);
  EXPECT_EQ(m->y1, 474);
  close_all_menus();
  m = build(rows_text(25).c_str(), 100, 10, &result);
  EXPECT_EQ(m->y0, 20);
  EXPECT_EQ(m->y1 - m->y0, 25 * 12 + 4);
  close_all_menus();

  // 26 records scroll: 25 rows high, 14 wider, ends 2 pixels below the point whatever is current.
  result = 5;
  m = build(rows_text(26).c_str(), 100, 440, &result);
  EXPECT_EQ(m->scrolling, 1);
  EXPECT_EQ(m->y1, 442);
  EXPECT_EQ(m->y1 - m->y0, 25 * 12 + 4);
  EXPECT_EQ(m->x1 - m->x0, menu_text_width("Row 10") + 24 + 14 + 2);
  close_all_menus();
  m = build(rows_text(25).c_str(), 100, 440);
  EXPECT_EQ(m->scrolling, 0);
}

TEST_F(Menus, APressPicksInItsFrameOnceAndAChildWaitsForTheRelease) {
  test_proc(nullptr, 0);
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 1);
  PopupMenu* top = g_menu_chain;
  const MenuItem remove_one = top->items[2];
  const MenuItem stay = top->items[4];

  frame(centre_x(stay), centre_y(stay), 1);  // the press that opened it is still down
  EXPECT_TRUE(calls().empty()) << "not armed before a release";
  frame(centre_x(stay), centre_y(stay), 0);
  frame(centre_x(stay), centre_y(stay), 1);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].item, 3);
  EXPECT_EQ(g_test_result, 3);
  frame(centre_x(stay), centre_y(stay), 1);
  frame(centre_x(stay), centre_y(stay), 1);
  EXPECT_EQ(calls().size(), 1u) << "a held button picks once";

  // A press on the title picks nothing and the menu stays.
  frame(centre_x(stay), centre_y(stay), 0);
  frame(centre_x(top->items[0]), centre_y(top->items[0]), 1);
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(g_menu_chain, top);

  // Item 1 opens the child in the same frame; it is not picked from before a release.
  frame(centre_x(remove_one), centre_y(remove_one), 0);
  frame(centre_x(remove_one), centre_y(remove_one), 1);
  ASSERT_EQ(calls().size(), 2u);
  ASSERT_NE(top->child, nullptr);
  PopupMenu* child = top->child;
  EXPECT_EQ(child->parent, top);
  EXPECT_EQ(g_menu_current, child);
  EXPECT_EQ(g_hold, 1) << "only the chain's first menu holds";
  const MenuItem two = child->items[3];
  frame(centre_x(two), centre_y(two), 1);
  frame(centre_x(two), centre_y(two), 1);
  EXPECT_EQ(calls().size(), 2u);
  frame(centre_x(two), centre_y(two), 0);
  frame(centre_x(two), centre_y(two), 1);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[2].item, 102);
  EXPECT_EQ(g_menu_chain, nullptr) << "the child's pick closed the chain";
  EXPECT_EQ(g_menu_current, nullptr);
  EXPECT_EQ(g_hold, 0);
  EXPECT_EQ(g_cockpit_redraw, 1);
}

TEST_F(Menus, OutsidePressesCloseTheChildThenTheChain) {
  test_proc(nullptr, 0);
  PopupMenu* top = g_menu_chain;
  const MenuItem remove_one = top->items[2];
  frame(0, 0, 0);
  frame(centre_x(remove_one), centre_y(remove_one), 1);
  ASSERT_NE(top->child, nullptr);
  // A press inside the parent but outside the child closes only the child.
  const MenuItem stay = top->items[4];
  frame(centre_x(stay), centre_y(stay), 0);
  int x = centre_x(stay), y = centre_y(stay);
  const PopupMenu* child = top->child;
  ASSERT_FALSE(x >= child->x0 && x <= child->x1 && y >= child->y0 && y <= child->y1);
  frame(x, y, 1);
  EXPECT_EQ(top->child, nullptr);
  EXPECT_EQ(g_menu_chain, top);
  EXPECT_EQ(g_hold, 1);
  // Moving outside with the buttons unchanged keeps the chain; a new press there closes it.
  frame(5, 470, 1);
  frame(5, 470, 0);
  EXPECT_EQ(g_menu_chain, top);
  frame(5, 470, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);
  // The press that closed the child went on to the parent and picked the row under it there.
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[1].item, 3);
}

TEST_F(Menus, ClosingTheTopWithAChildCurrentLeavesNoCurrentAndTheHoldAsBefore) {
  g_hold = 2;  // held by another owner already
  test_proc(nullptr, 0);
  g_menu_chain->child = child_proc(nullptr, 0);
  EXPECT_EQ(g_menu_current, g_menu_chain->child);
  EXPECT_EQ(g_hold, 3);
  close_all_menus();
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_menu_current, nullptr);
  EXPECT_EQ(g_hold, 2);
  close_all_menus();  // nothing open: nothing changes
  EXPECT_EQ(g_hold, 2);
}

// Scroll-bar press points after a draw.
struct Bar {
  static int x(const PopupMenu* m) { return (m->bar_x0 + m->bar_x1) / 2; }
};

TEST_F(Menus, HoldingTheDownArrowRepeatsAfter500ThenEvery50Ms) {
  menu_open(test_proc, &g_test_result, rows_text(40));
  PopupMenu* m = g_menu_chain;
  frame(0, 0, 0);
  g_frame_ms = 50;
  const int x = Bar::x(m), y = m->down_top + 2;
  frame(x, y, 1);
  EXPECT_EQ(m->scroll_offset, 12) << "one row at the press";
  EXPECT_EQ(m->bar_part, kBarDown);
  const int expected[] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 24, 36, 48};  // frames 50 ms apart
  for (size_t i = 0; i < std::size(expected); ++i) {
    frame(x, y, 1);
    EXPECT_EQ(m->scroll_offset, expected[i]) << (i + 1) * 50 << " ms";
  }
  // It stops with the last row in view.
  for (int i = 0; i < 40; ++i) frame(x, y, 1);
  EXPECT_EQ(m->scroll_offset, (m->scrolling_rows - m->visible_rows) * 12);
  EXPECT_TRUE(calls().empty());
  frame(x, y, 0);
  EXPECT_EQ(m->bar_part, kBarNone);
}

TEST_F(Menus, TheThumbDragMovesWholeRowsWithinBothEnds) {
  menu_open(test_proc, &g_test_result, rows_text(60));
  PopupMenu* m = g_menu_chain;
  frame(0, 0, 0);
  const int x = Bar::x(m);
  int y = m->thumb_top + 1;
  frame(x, y, 1);
  EXPECT_EQ(m->bar_part, kBarThumb);
  EXPECT_EQ(m->scroll_offset, 0);
  int before = 0;
  for (int step = 1; step <= 3; ++step) {
    y += 6;
    frame(x, y, 1);
    EXPECT_EQ(m->scroll_offset % 12, 0);
    EXPECT_GT(m->scroll_offset, before);
    before = m->scroll_offset;
  }
  frame(x, m->y1, 1);  // to the box's bottom: the drag is limited to the last row
  const int last = (m->scrolling_rows - m->visible_rows) * 12;
  EXPECT_EQ(m->scroll_offset, last);
  frame(x, m->y0, 1);
  EXPECT_EQ(m->scroll_offset, 0);
  frame(x, m->y1 + 50, 1);  // outside the box the held thumb stays
  EXPECT_EQ(m->scroll_offset, 0);
  // The rows moved with the offset: the first scrolling row sits under the fixed title again.
  EXPECT_EQ(m->items[1].y0, m->items[0].y0 + 12);
  frame(x, y, 0);
  EXPECT_EQ(m->bar_part, kBarNone);
}

TEST_F(Menus, APressOnAScrolledRowPicksTheRowShown) {
  menu_open(test_proc, &g_test_result, rows_text(40));
  PopupMenu* m = g_menu_chain;
  frame(0, 0, 0);
  frame(Bar::x(m), m->down_top + 2, 1);
  frame(Bar::x(m), m->down_top + 2, 0);
  // Row 1 scrolled under the title: the first shown row is item 2.
  const MenuItem& row = m->items[2];
  frame(row.x0 + 5, m->items[0].y1 + 6, 1);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].item, 2);
}

TEST_F(Menus, DrawingTheBoxRowsAndMarks) {
  gl_clear(0);
  PopupMenu* m = build("T|\x1b" "cPGo@|On~*|Off~", 100, 200);
  m->Draw();
  EXPECT_EQ(g_screen_rows[m->y0][m->x0], 48);
  EXPECT_EQ(g_screen_rows[m->y0][m->x1], 48);
  EXPECT_EQ(g_screen_rows[m->y1][m->x0], 24);
  EXPECT_EQ(g_screen_rows[m->y1][m->x1], 24);
  EXPECT_EQ(g_screen_rows[m->y0 + 1][m->x0 + 1], 8);
  const MenuItem& go = m->items[1];
  int ink = 0;
  for (int y = go.y0; y <= go.y1; ++y)
    for (int x = go.x0; x < go.x1 - 20; ++x) ink += g_screen_rows[y][x] == menu_colour('P');
  EXPECT_GT(ink, 0) << "the colour prefix picks the ink";
  EXPECT_EQ(menu_colour('P'), 90);
  // The arrow's middle row spans 8 pixels from x1 - 12.
  for (int x = go.x1 - 12; x < go.x1 - 4; ++x) EXPECT_EQ(g_screen_rows[go.y0 + 3][x], 7) << x;
  const MenuItem& on = m->items[2];
  const MenuItem& off = m->items[3];
  // Both boxes have the outline; only the ticked one has its tick (row 4, column 1).
  EXPECT_EQ(g_screen_rows[on.y0][on.x1 - 13], 7);
  EXPECT_EQ(g_screen_rows[off.y0][off.x1 - 13], 7);
  EXPECT_EQ(g_screen_rows[on.y0 + 4][on.x1 - 12], 7);
  EXPECT_EQ(g_screen_rows[off.y0 + 4][off.x1 - 12], 8);
  // The current item's sunken outline starts 2 above its row.
  EXPECT_EQ(g_screen_rows[go.y0 - 2][go.x0 + 3], 24);

  m->current_item = 3;
  m->ToggleTick();
  EXPECT_EQ(m->items[3].tick_mark, 1);
  m->ToggleTick();
  EXPECT_EQ(m->items[3].tick_mark, 0);
  m->current_item = 1;  // no box: nothing
  m->ToggleTick();
  EXPECT_EQ(m->items[1].tick_mark, 0);
}

// The box's fill gives its rows their colour; a row reaching past the box, or past the window
// the box was filled under, still gets its own fill there.
TEST_F(Menus, ARowOutsideTheBoxsFillIsFilledItself) {
  gl_clear(0);
  PopupMenu* m = build("T|A|B", 100, 200);
  MenuItem& wide = m->items[1];
  wide.x1 = m->x1 + 20;
  m->Draw();
  EXPECT_EQ(g_screen_rows[wide.y0 + 5][m->x1 + 10], 8) << "past the box";
  EXPECT_EQ(g_screen_rows[m->items[2].y0 + 5][m->x1 + 10], 0) << "beside the box";
  for (int x = m->x0 + 1; x < m->x1; ++x) EXPECT_EQ(g_screen_rows[m->items[2].y1][x], 8) << x;

  // The scroll part sets a window of its own: under an outer window that ends above a
  // scrolled row, the box's fill stops there and the row fills itself.
  close_all_menus();
  PopupMenu* list = build(rows_text(27).c_str());
  const MenuItem& row = list->items[10];
  gl_clear(0);
  clip_set(0, 0, 639, row.y0 - 1);
  list->Draw();
  clip_reset();
  EXPECT_EQ(g_screen_rows[row.y1][row.x0 + 1], 8) << "below the window the box was filled under";
}

TEST_F(Menus, ColourMap) {
  const std::pair<int, int> cases[] = {{0, 7},    {1, 105},  {6, 113},  {10, 10},  {14, 90},  {15, 15},
                                       {16, 7},   {63, 7},   {64, 69},  {79, 69},  {80, 90},  {96, 103},
                                       {104, 105}, {112, 113}, {127, 113}, {128, 7}, {144, 15}, {159, 15},
                                       {160, 7},  {255, 7}};
  for (auto [index, colour] : cases) EXPECT_EQ(menu_colour(index), colour) << index;
}

TEST_F(Menus, ThePanelMenuIsDrawnOnceOutsideTheChain) {
  g_panel_menu = new PopupMenu(PopupMenu::Detached{});
  menu_build(nullptr, g_panel_menu, "Status|-|Line", 100, 100, 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_hold, 0);
  update_menus();
  EXPECT_EQ(g_panel_menu, nullptr);
  EXPECT_EQ(g_hold, 0);
  EXPECT_EQ(g_cockpit_redraw, 1) << "the next present clears what the panel drew";
}

}  // namespace

namespace {

TEST_F(Menus, TheRowPastTheScrollPartShowsOnlyItsHighlightsTopEdge) {
  // 27 records: the scroll part shows 24 and draws a 25th under the window's bottom edge.
  PopupMenu* m = build(rows_text(27).c_str());
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  m->current_item = 25;
  m->Draw();
  const MenuItem& past = m->items[25];
  const int edge = past.y0 - 2;  // the top of its highlight, in the last shown row
  ASSERT_EQ(edge, m->y1 - 3);
  EXPECT_EQ(g_screen_rows[edge][past.x0 + 20], 24);
  EXPECT_EQ(g_screen_rows[edge - 1][past.x0 + 20], 8);
  for (int y = edge + 1; y < m->y1; ++y) EXPECT_NE(g_screen_rows[y][past.x0 + 20], 24) << y;
}

}  // namespace
