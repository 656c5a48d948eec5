/*
 * Builds pop-up menus from a single item text, places them on the screen, draws them and turns
 * left presses into picks. Opening a menu links it to the end of the chain; the text is then split
 * into rows, and the layout gives the rows screen coordinates that drawing, scrolling and hit
 * tests share. Mouse events run from the deepest open menu upwards and leave the number of the
 * pressed row behind, which the per-frame update then hands to the menu's procedure. A menu must
 * be drawn once before a press can hit its rows, because drawing works out which rows are visible.
 * Deleting a menu takes its children with it, and the top menu's end releases the hold on the
 * world.
 */
#include "menus/popup_menu.h"

#include <algorithm>
#include <array>
#include <new>

#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "i32/input.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"

PopupMenu* g_menu_chain = nullptr;
PopupMenu* g_menu_current = nullptr;
uint8_t g_menu_armed = 0;
int g_menu_buttons = 0;
PopupMenu* g_panel_menu = nullptr;

namespace {

constexpr int kMenuFont = 1;  // the 7-row font
constexpr int kFill = 8;
constexpr int kLight = 48;
constexpr int kShade = 24;
constexpr int kGlyphColour = 7;
constexpr int kSeparatorDark = 28;
constexpr int kSeparatorLight = 44;
constexpr int kScrollBarWidth = 14;

// Colour index to palette colour.
constexpr std::array<uint8_t, 256> make_colour_map() {
  // Sixteen single entries and nine runs cover 0 to 255 without a gap, so no index keeps the zero
  // the array starts with. A new run must keep that cover complete.
  std::array<uint8_t, 256> map{};
  const uint8_t low[16] = {7, 105, 103, 3, 69, 5, 113, 7, 7, 105, 10, 3, 69, 5, 90, 15};
  struct Run {
    int first, last;
    uint8_t colour;
  };
  const Run runs[] = {{16, 63, 7},     {64, 79, 69},    {80, 95, 90},   {96, 103, 103}, {104, 111, 105},
                      {112, 127, 113}, {128, 143, 7},   {144, 159, 15}, {160, 255, 7}};
  for (int i = 0; i < 16; ++i) map[static_cast<size_t>(i)] = low[i];
  for (const Run& r : runs)
    for (int i = r.first; i <= r.last; ++i) map[static_cast<size_t>(i)] = r.colour;
  return map;
}
constexpr std::array<uint8_t, 256> kColourMap = make_colour_map();

// One-bit rows for gl_bitmap32: the row count, then a mask per row with column 0 at bit 31.
constexpr uint32_t cols(int first, int last) {
  // Column 0 is the top bit: cols(4, 6) sets 0x08000000, 0x04000000 and 0x02000000, giving
  // 0x0E000000.
  uint32_t m = 0;
  for (int c = first; c <= last; ++c) m |= 0x80000000u >> c;
  return m;
}
constexpr uint32_t kSubmenuArrow[] = {7,          cols(4, 4), cols(4, 5), cols(4, 6),
                                      cols(0, 7), cols(4, 6), cols(4, 5), cols(4, 4)};
constexpr uint32_t kBoxSide = cols(0, 0) | cols(8, 8);
constexpr uint32_t kEmptyBox[] = {9, cols(0, 8), kBoxSide, kBoxSide, kBoxSide, kBoxSide,
                                  kBoxSide, kBoxSide, kBoxSide, cols(0, 8)};
constexpr uint32_t kTickedBox[] = {9,
                                   cols(0, 8),
                                   kBoxSide,
                                   kBoxSide | cols(7, 7),
                                   kBoxSide | cols(6, 6),
                                   kBoxSide | cols(1, 1) | cols(5, 5),
                                   kBoxSide | cols(2, 2) | cols(4, 4),
                                   kBoxSide | cols(3, 3),
                                   kBoxSide,
                                   cols(0, 8)};
constexpr uint32_t kUpArrow[] = {7,          cols(4, 4), cols(3, 5), cols(2, 6),
                                 cols(1, 7), cols(3, 5), cols(3, 5), cols(3, 5)};
constexpr uint32_t kDownArrow[] = {7,          cols(3, 5), cols(3, 5), cols(3, 5),
                                   cols(1, 7), cols(2, 6), cols(3, 5), cols(4, 4)};

// A box with a light edge on two sides and a dark edge on the other two.
void bevel(int x0, int y0, int x1, int y1, int top_left, int bottom_right) {
  // The edge lines share no corner pixel: the top line owns the upper right corner and the bottom
  // line the lower left. Callers swap the two colours to make the box look pressed in.
  gl_fill_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kFill, 1);
  gl_line(x0, y0, x0, y1 - 1, top_left, 1);
  gl_line(x0 + 1, y0, x1, y0, top_left, 1);
  gl_line(x0, y1, x1, y1, bottom_right, 1);
  gl_line(x1, y0 + 1, x1, y1 - 1, bottom_right, 1);
}

// A row's column texts for one drawing, kept to spare the allocation.
std::vector<DrawFontPiece> g_column_pieces;

// A box as a fill with the clip flag reaches it under the current window.
struct Area {
  int x0, y0, x1, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};
Area reached(int x0, int y0, int x1, int y1) {
  // Intersects the box with both the clip window and the screen. A box wholly outside comes back
  // with its edges crossed, which empty() reports.
  return {std::max({x0, g_clip_window.xmin, 0}), std::max({y0, g_clip_window.ymin, 0}),
          std::min({x1, g_clip_window.xmax, g_screen_width - 1}), std::min({y1, g_clip_window.ymax, g_screen_height - 1})};
}

// Cuts a text at the first of the mark; true when it was there.
bool cut_at(std::string& text, char mark) {
  // Whatever follows the mark goes with it, so marks belong at the end of a text.
  const size_t at = text.find(mark);
  if (at == std::string::npos) return false;
  text.resize(at);
  return true;
}

// The order of the cuts matters, because a cut also drops the marks behind it. "Name~*" loses '*'
// first and '~' next and sets both tick and box; "Name*~" is cut at '*', so the box is not seen
// and ToggleTick leaves the row alone.
void cut_marks(std::string& text, int* submenu, int* tick, int* box) {
  *submenu = cut_at(text, '@');
  *tick = cut_at(text, '*');
  *box = cut_at(text, '~');
}

bool new_left_press(int buttons, int previous) { return buttons != previous && (buttons & 1); }

}  // namespace

// A null pointer gives an empty text. Characters are replaced one for one, so the length stays the
// same; the marks '@', '*', '~' and tabs pass through and still act on the row.
std::string menu_entry_text(const char* text) {
  std::string t = text ? text : "";
  for (char& c : t)
    if (c == '_' || c == '|' || c == '\xDD') c = ' ';
  return t;
}

// The cast wraps the index into 0 to 255, so the lookup stays inside the table.
int menu_colour(int index) { return kColourMap[static_cast<uint8_t>(index)]; }

int menu_text_width(const std::string& text) { return drawfont_width(text.c_str(), kMenuFont); }

// Resets the record, then reads the colour prefix, the marks and the tabs in that order. The
// coordinates are left to the layout.
void MenuItem::Init(PopupMenu* owner, int item_kind, const std::string& entry, int item_number) {
  menu = owner;
  kind = item_kind;
  number = item_number;
  text.clear();
  column_texts.clear();
  columns = 0;
  submenu_mark = tick_mark = box_mark = in_scroll = 0;
  colour = kMenuDefaultColour;
  if (kind == kMenuItemSeparator || kind == kMenuItemFree) return;
  std::string body = entry;
  // The prefix is ESC, 'c' and one colour byte, and it counts only when at least one character
  // follows. The cast keeps colour bytes from 128 up positive where char is signed.
  if (body.size() > 3 && body[0] == 27 && body[1] == 'c') {
    colour = static_cast<uint8_t>(body[2]);
    body.erase(0, 3);
  }
  text = body;
  cut_marks(text, &submenu_mark, &tick_mark, &box_mark);
  // Tabs are counted in the text after the marks are cut, so a tab behind a mark opens no column.
  // The columns themselves are taken from the uncut body, and each loses its own marks: "A\tB@"
  // gives "A" and "B" with the submenu mark set on the row.
  const int tabs = static_cast<int>(std::count(text.begin(), text.end(), '\t'));
  if (tabs == 0) return;
  columns = tabs + 1;
  column_texts.reserve(static_cast<size_t>(columns));
  size_t from = 0;
  for (int i = 0; i < columns; ++i) {
    const size_t tab = body.find('\t', from);
    std::string column = body.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    int a, b, c;
    cut_marks(column, &a, &b, &c);
    column_texts.push_back(column);
    from = tab == std::string::npos ? body.size() : tab + 1;
  }
}

// Separators and free records ask for no width. With columns, the last stop stands for the whole
// row's text, so the stops must be computed before this is called; without stops, as in the bar
// layout, the plain text is measured. The extra pixels leave room for the 6-pixel indent and the
// glyph at the right.
int MenuItem::Width() const {
  if (kind != kMenuItemTitle && kind != kMenuItemSelectable) return 0;
  if (columns > 0 && menu && !menu->column_stops.empty())
    return menu->column_stops[static_cast<size_t>(menu->column_count)] + 22;
  return menu_text_width(text) + 24;
}

// The first menu becomes the top and raises the hold once; later ones hang under the deepest
// child, so the hold counts the chain and not its menus.
PopupMenu::PopupMenu() {
  if (!g_menu_chain) {
    g_menu_chain = this;
    ++g_hold;
  } else {
    PopupMenu* last = g_menu_chain;
    while (last->child) last = last->child;
    last->child = this;
    parent = last;
  }
  g_menu_current = this;
  // The button that opened this menu may still be down. Disarming makes HandleMouse wait for a
  // release, so the same press cannot pick a row here.
  g_menu_armed = 0;
}

PopupMenu::PopupMenu(Detached) : detached(1) {}

PopupMenu::~PopupMenu() {
  // The child's destructor hands the current menu to this one, and the lines below pass it on to
  // the parent. A detached menu returns before it can touch the chain or the hold.
  if (child) delete child;  // its close clears the link
  if (detached) return;
  if (g_menu_current == this) g_menu_current = parent;
  if (parent) {
    if (parent->child == this) parent->child = nullptr;
  } else if (g_menu_chain == this) {
    g_menu_chain = nullptr;
    --g_hold;
  }
}

// Rows are added in display order, and the first selectable one becomes the current item until the
// layout applies a remembered choice.
PopupMenu* PopupMenu::AddItem(int kind, const std::string& text, int number) {
  if (count == capacity) {
    capacity += 10;
    // The resize may move the records, so pointers and references to rows taken before an AddItem
    // must not be used after it.
    items.resize(static_cast<size_t>(capacity));
  }
  MenuItem& item = items[static_cast<size_t>(count)];
  item.Init(this, kind, text, number);
  if (kind == kMenuItemSelectable && current_item < 0) current_item = count;
  column_count = std::max(column_count, item.columns);
  ++count;
  if (count > kMenuRowsShown) scrolling = 1;
  return this;
}

// Splits the text and adds its rows, then lays them out, since the sizes depend on the complete
// set. The first entry that is not a separator becomes the title.
PopupMenu* menu_build(int* result, PopupMenu* menu, const char* text, int x, int y, int layout) {
  try {
    menu->result = result;
    menu->column_stops.clear();
    std::string rest = text ? text : "";
    bool titled = false;
    int number = 0;
    while (!rest.empty()) {
      // '_' is searched through the whole rest before '|' is tried, and 0xDD comes last. A text
      // should therefore keep to one separator: "A|B_C" yields "A|B" and "C". Two separators in a
      // row yield an empty row, while one at the very end adds nothing.
      size_t cut = rest.find('_');
      if (cut == std::string::npos) cut = rest.find('|');
      if (cut == std::string::npos) cut = rest.find('\xDD');
      std::string entry = rest.substr(0, cut);
      rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
      if (entry == "-" || entry.rfind("-|", 0) == 0) {
        menu->AddItem(kMenuItemSeparator, std::string(), 0);
      } else if (!titled) {
        titled = true;
        menu->AddItem(kMenuItemTitle, entry, 0);
      } else {
        // Neither the title nor a separator uses up a number, so an item's number equals its
        // ordinal among the selectable rows. HandleMouse finds the row by number and reports the
        // ordinal.
        menu->AddItem(kMenuItemSelectable, entry, ++number);
      }
    }
    if (layout)
      menu->LayoutList(x, y);
    else
      menu->LayoutBar(x, y);
  } catch (const std::bad_alloc&) {
    out_of_memory("menu", __LINE__);
  }
  return menu;
}

PopupMenu* menu_open(MenuProc proc, int* result, const std::string& text) {
  // The constructor has already linked the menu here, so it opens as the child of the deepest open
  // menu, or as the top when none is open.
  PopupMenu* menu = allocate_or_exit("Menuapp", __LINE__, [] { return new PopupMenu; });
  menu_build(result, menu, text.c_str(), g_menu_x, g_menu_y, 1);
  menu->proc = proc;
  return menu;
}

void PopupMenu::LayoutList(int x, int y) {
  // The remembered choice becomes the current item.
  const int wanted = result ? *result : 0;
  // With no result variable, or a stored 0, the search stops at the first selectable row; a stored
  // 3 takes the third. A value past the last row leaves the current item as AddItem set it.
  int ordinal = 0;
  for (int i = 0; i < count; ++i) {
    if (items[static_cast<size_t>(i)].kind != kMenuItemSelectable) continue;
    if (++ordinal >= wanted) {
      current_item = i;
      break;
    }
  }
  // Stop j must be final over every row before stop j + 1 builds on it, hence columns in the outer
  // loop. Widest texts of 30 and 20 pixels give stops 0, 32 and 54, and a row width of 76.
  column_stops.clear();
  if (column_count > 0) {
    column_stops.assign(static_cast<size_t>(column_count) + 1, 0);
    for (int j = 0; j < column_count; ++j)
      for (int i = 0; i < count; ++i) {
        const MenuItem& item = items[static_cast<size_t>(i)];
        if (j < static_cast<int>(item.column_texts.size()))
          column_stops[static_cast<size_t>(j) + 1] =
              std::max(column_stops[static_cast<size_t>(j) + 1],
                       column_stops[static_cast<size_t>(j)] + menu_text_width(item.column_texts[static_cast<size_t>(j)]) + 2);
      }
  }
  int width = 0, height = 0;
  for (int i = 0; i < count; ++i) {
    const MenuItem& item = items[static_cast<size_t>(i)];
    width = std::max(width, item.Width());
    if (i < kMenuRowsShown) height += item.Height();
  }
  if (scrolling) width += kScrollBarWidth;
  // Rows are placed by index at a fixed pitch, 12 pixels high with both edges included. Rows past
  // the 25th get coordinates below the box and come into view by scrolling.
  for (int k = 0; k < count; ++k) {
    MenuItem& item = items[static_cast<size_t>(k)];
    item.x0 = x + 1;
    item.x1 = x + width;
    item.y0 = y + kMenuRowHeight * k + 1;
    item.y1 = y + kMenuRowHeight * k + kMenuRowHeight;
  }
  x0 = x - 1;
  y0 = y - 2;
  x1 = x + width + 1;
  y1 = y + height + 2;
  // The test adds the point to the box's right edge, so menus right of the screen's middle
  // open to the left.
  int dx = x + x1 < g_screen_width - 2 ? -4 : x1 - x0 + 1;
  // Without scrolling, the box moves up until the current row's middle is level with the box's
  // first top edge, near the mouse. For y = 200 and the second row current, the middle is 218 and
  // the edge 198, so dy is 20 and the top ends at 178. A scrolling list moves up by its full
  // height instead.
  const MenuItem* current = Current();
  int dy = current && !scrolling ? (current->y0 + current->y1) / 2 - y0 : height;
  // The limits keep the top at 20 or lower on the screen and the left edge at 0 or more. The right
  // and bottom limits are applied last, so they win when a box is too large to satisfy both.
  if (y0 - dy < 20) dy = y0 - 20;
  if (x0 - dx < 0) dx = x0;
  if (x1 - dx > g_screen_width - 9) dx = x1 - (g_screen_width - 6);
  if (y1 - dy > g_screen_height - 9) dy = y1 - (g_screen_height - 6);
  Move(-dx, -dy);
}

void PopupMenu::LayoutBar(int x, int y) {
  int left = x, height = 0;
  for (int k = 0; k < count; ++k) {
    MenuItem& item = items[static_cast<size_t>(k)];
    const int w = item.Width();
    item.x0 = left + 1;
    item.x1 = left + w;
    item.y0 = y;
    left += w;
    height = std::max(height, item.Height());
  }
  x0 = x;
  y0 = y;
  x1 = left;
  y1 = y + height;
  // The common bottom edge is known only after the tallest item has been measured, so it takes a
  // second pass.
  for (int k = 0; k < count; ++k) items[static_cast<size_t>(k)].y1 = y1;
  bar_flag = 1;
}

void PopupMenu::Move(int dx, int dy) {
  x0 += dx;
  x1 += dx;
  y0 += dy;
  y1 += dy;
  for (int k = 0; k < count; ++k) {
    MenuItem& item = items[static_cast<size_t>(k)];
    item.x0 += dx;
    item.x1 += dx;
    item.y0 += dy;
    item.y1 += dy;
  }
}

void PopupMenu::DrawItem(MenuItem& item) {
  // A row wholly above or below the window's rows (the one past the scroll part) leaves no pixel.
  if (item.y1 < g_clip_window.ymin || item.y0 - 2 > g_clip_window.ymax) return;
  // Rows never draw into one another, so a row inside the box's fill still has its colour.
  const Area row = reached(item.x0, item.y0, item.x1, item.y1);
  if (!row.empty() && !(row.x0 >= filled_x0 && row.x1 <= filled_x1 && row.y0 >= filled_y0 && row.y1 <= filled_y1))
    gl_fill_rect(item.x0, item.y0, item.x1, item.y1, kFill, 1);
  if (current_item >= 0 && &item == &items[static_cast<size_t>(current_item)]) {
    // The current row's frame stops short of the scroll bar when the row lies in the scrolling
    // part. It sits two pixels above the row's own box.
    const int xr = item.in_scroll ? item.x1 - 15 : item.x1;
    gl_line(item.x0, item.y0 - 2, item.x0, item.y1 - 2, kShade, 1);
    gl_line(item.x0, item.y0 - 2, xr, item.y0 - 2, kShade, 1);
    gl_line(xr, item.y0 - 2, xr, item.y1 - 2, kLight, 1);
    gl_line(item.x0, item.y1 - 2, xr, item.y1 - 2, kLight, 1);
  }
  if (item.kind == kMenuItemSeparator) {
    gl_line(item.x0 - 1, item.y0 + 3, item.x1, item.y0 + 3, kSeparatorDark, 1);
    gl_line(item.x0 - 1, item.y0 + 4, item.x1, item.y0 + 4, kSeparatorLight, 1);
    return;
  }
  const int colour = menu_colour(item.colour);
  if (item.columns > 0 && static_cast<int>(column_stops.size()) > item.columns - 1) {
    // The columns in one pass: they share the row and the ink.
    std::vector<DrawFontPiece>& pieces = g_column_pieces;
    pieces.clear();
    for (int i = 0; i < item.columns; ++i)
      if (!item.column_texts[static_cast<size_t>(i)].empty())
        pieces.push_back({item.column_texts[static_cast<size_t>(i)].c_str(), item.x0 + column_stops[static_cast<size_t>(i)] + 6});
    drawfont_texts(pieces.data(), static_cast<int>(pieces.size()), item.y0, kMenuFont, colour);
  } else {
    drawfont_text(item.text.c_str(), item.x0 + 6, item.y0, 0, kMenuFont, colour);
  }
  // The glyphs shift left by the bar's width in every row of a scrolling menu, fixed rows
  // included, so they stay in one line.
  const int s = scrolling ? kScrollBarWidth : 0;
  if (item.submenu_mark) gl_bitmap32(item.x1 - 12 - s, item.y0, kGlyphColour, kSubmenuArrow, 0);
  if (item.tick_mark)
    gl_bitmap32(item.x1 - 13 - s, item.y0, kGlyphColour, kTickedBox, 0);
  else if (item.box_mark)
    gl_bitmap32(item.x1 - 13 - s, item.y0, kGlyphColour, kEmptyBox, 0);
}

void PopupMenu::Draw() {
  bevel(x0, y0, x1, y1, kLight, kShade);
  const Area box = reached(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
  filled_x0 = box.x0, filled_y0 = box.y0, filled_x1 = box.x1, filled_y1 = box.y1;
  // The rows up to and including the first separator stay fixed as a heading. A scrolling menu
  // whose separator is missing or beyond row 21 keeps just its first row fixed, so that enough
  // room is left to scroll in.
  int j = count;
  for (int i = 0; i < count; ++i)
    if (items[static_cast<size_t>(i)].kind == kMenuItemSeparator) {
      j = i;
      break;
    }
  if (scrolling && j > 21) j = 0;
  fixed_rows = std::min(j + 1, count);
  int head = 0;
  for (int i = 0; i < fixed_rows; ++i) {
    MenuItem& item = items[static_cast<size_t>(i)];
    item.in_scroll = 0;
    DrawItem(item);
    head += item.Height();
  }
  scrolling_rows = count - fixed_rows;
  ClipWindow saved{};
  if (scrolling) {
    clip_save(&saved);
    clip_set(x0, y0 + head + 1, x1, y1 - 3);
  }
  // A scrolling menu draws one row more than it counts as visible, and the clip window cuts it
  // off. With 2 fixed and 30 scrolling rows, 24 are drawn and 23 counted.
  const int limit = scrolling ? kMenuRowsShown + 1 : kMenuRowsShown;
  int n = fixed_rows;
  visible_rows = 0;
  for (int i = fixed_rows + scroll_offset / kMenuRowHeight; i < count && n < limit; ++i) {
    ++n;
    MenuItem& item = items[static_cast<size_t>(i)];
    item.in_scroll = scrolling;
    DrawItem(item);
    if (n <= kMenuRowsShown) ++visible_rows;
  }
  if (scrolling) {
    clip_restore(&saved);
    bar_x0 = x1 - 13;
    bar_x1 = x1 - 3;
    up_top = y0 + head + 1;
    up_bottom = y0 + head + 13;
    down_top = y1 - 15;
    down_bottom = y1 - 3;
    // The thumb takes the visible share of the track and moves by the share of the hidden rows
    // scrolled past. With a track of 250, 23 of 30 rows visible and an offset of 7 rows, the thumb
    // is 191 long and its bottom meets the lower button exactly. The tests on zero avoid dividing
    // by it.
    const int track = down_top - up_bottom - 2;
    const int thumb = scrolling_rows > 0 ? track * visible_rows / scrolling_rows : track;
    const int spare_rows = scrolling_rows - visible_rows;
    thumb_top = up_bottom + (spare_rows > 0 ? (track - thumb) * (scroll_offset / kMenuRowHeight) / spare_rows : 0) + 1;
    thumb_bottom = thumb_top + thumb + 1;
    DrawScrollBar();
  }
  filled_x0 = 0, filled_y0 = 0, filled_x1 = -1, filled_y1 = -1;
  // Children are drawn after their parent so that they lie on top of it.
  if (child) child->Draw();
}

// Uses the positions left by Draw. The part under the press gets swapped edge colours, or a dark
// fill when it is a stretch of track.
void PopupMenu::DrawScrollBar() {
  bevel(bar_x0 - 1, up_top - 1, bar_x1 + 1, down_bottom + 1, kShade, kLight);
  if (bar_part == kBarTrackAbove) gl_fill_rect(bar_x0, up_bottom, bar_x1, thumb_top, kShade, 1);
  if (bar_part == kBarTrackBelow) gl_fill_rect(bar_x0, thumb_bottom, bar_x1, down_top, kShade, 1);
  auto button = [&](int top, int bottom, int part) {
    if (bar_part == part)
      bevel(bar_x0, top, bar_x1, bottom, kShade, kLight);
    else
      bevel(bar_x0, top, bar_x1, bottom, kLight, kShade);
  };
  button(up_top, up_bottom, kBarUp);
  button(thumb_top, thumb_bottom, kBarThumb);
  button(down_top, down_bottom, kBarDown);
  gl_bitmap32(bar_x0 + 1, up_top + 3, bar_part == kBarUp ? kShade : kGlyphColour, kUpArrow, 0);
  gl_bitmap32(bar_x0 + 1, down_top + 3, bar_part == kBarDown ? kShade : kGlyphColour, kDownArrow, 0);
}

// Rows scrolled out keep coordinates that can overlap the heading, so a hit test on coordinates
// alone could find a hidden row. The counts are those of the last Draw.
bool PopupMenu::Shown(int index) const {
  if (index < fixed_rows) return true;
  const int first = fixed_rows + scroll_offset / kMenuRowHeight;
  return index >= first && index < first + visible_rows;
}

// n is the pixel shift of the rows: positive moves them down towards the start of the list, and
// the offset falls by the same amount.
int PopupMenu::ScrollBar(int x, int y, int buttons, int previous) {
  if (!scrolling) return 0;
  const int v = visible_rows;
  const int s = scrolling_rows;
  const int lines = scroll_offset / kMenuRowHeight;
  int n = 0;
  // Once the thumb is held, the drag goes on without testing whether the pointer is still over the
  // bar.
  if (bar_part == kBarThumb && (buttons & 1) && buttons == previous) {
    if (y != drag_y) {
      const int track = down_top - up_bottom - 2;
      const int thumb = thumb_bottom - thumb_top - 1;
      const int dy = y - drag_y;
      // The list moves by whole rows, so the offset stays a multiple of the row height.
      if (track > thumb) n = -(dy * kMenuRowHeight * (s - v)) / (track - thumb) / kMenuRowHeight * kMenuRowHeight;
      drag_y = y;
      const int last = std::max(0, (s - v) * kMenuRowHeight);
      // The clamp works on the new offset, which is then turned back into a shift, so the rows and
      // the offset stay in step at both ends.
      n = std::clamp(scroll_offset - n, 0, last);
      n = scroll_offset - n;
    }
  } else {
    // Off the bar or with the left button up, the pressed part is released and redrawn. A pointer
    // off the bar returns 0, which lets Mouse test the rows.
    const bool outside = x < bar_x0 - 1 || x > bar_x1 + 1 || y < up_top - 1 || y > down_bottom + 1;
    if (outside || !(buttons & 1)) {
      if (bar_part != kBarNone) {
        bar_part = kBarNone;
        Draw();
      }
      return outside ? 0 : 1;
    }
    if (y < up_bottom) {
      bar_part = kBarUp;
      if (lines > 0) n = kMenuRowHeight;
    } else if (y < thumb_top) {
      bar_part = kBarTrackAbove;
      n = kMenuRowHeight * std::min(lines, v);
    } else if (y < thumb_bottom) {
      bar_part = kBarThumb;
      if (buttons != previous) drag_y = y;
    } else if (y < down_top) {
      bar_part = kBarTrackBelow;
      int m = v;
      if (fixed_rows + lines + v > count) m = count - lines - fixed_rows;
      n = -kMenuRowHeight * m;
    } else if (y < down_bottom) {
      bar_part = kBarDown;
      if (fixed_rows + lines + v < count) n = -kMenuRowHeight;
    }
  }
  if (n != 0) {
    for (int i = fixed_rows; i < count; ++i) {
      items[static_cast<size_t>(i)].y0 += n;
      items[static_cast<size_t>(i)].y1 += n;
    }
    scroll_offset -= n;
  }
  Draw();
  return 1;
}

int PopupMenu::Mouse(int x, int y, int buttons, int previous) {
  // The deepest menu gets the event first. If it reports a new press outside itself it is closed
  // and this menu tries the same event, so a press on a parent closes just the menus below it.
  if (child) {
    if (child->Mouse(x, y, buttons, previous)) return 1;
    delete child;
  }
  const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
  if (!inside) {
    if (buttons == previous) return 1;
    if (new_left_press(buttons, previous)) return 0;
  }
  if (new_left_press(buttons, previous)) {
    // The bar acts at once on the press, again after 500 ms and then every 50 ms or so while the
    // button is held.
    repeat_ms = 500;
    if (ScrollBar(x, y, buttons, previous)) return 1;
    g_menu_current = this;
    for (int i = 0; i < count; ++i) {
      MenuItem& item = items[static_cast<size_t>(i)];
      if (item.kind != kMenuItemSelectable || !Shown(i)) continue;
      if (x < item.x0 || x > item.x1 || y < item.y0 || y > item.y1) continue;
      current_item = i;
      if (item.number != 0) pressed_number = item.number;
      break;
    }
    return 1;
  }
  // Dragging the thumb skips the repeat delay so that it follows the pointer; a released button
  // does too, so the pressed part is cleared promptly.
  if ((buttons & 1) && bar_part != kBarThumb)
    repeat_ms -= g_frame_ms;
  else
    repeat_ms = 0;
  if (repeat_ms <= 0) {
    repeat_ms = 50;
    ScrollBar(x, y, buttons, previous);
  }
  return 1;
}

// Runs once a frame on the current menu. A release arms it and forgets the old press; the next
// press delivers the row that Mouse recorded, and disarming keeps a held button from picking
// twice.
int PopupMenu::HandleMouse(int buttons) {
  if (!(buttons & 1)) {
    g_menu_armed = 1;
    pressed_number = 0;
    return kPickNone;
  }
  if (!g_menu_armed) return kPickNone;
  int ordinal = 0;
  int picked = -1;
  for (int i = 0; i < count; ++i) {
    const MenuItem& item = items[static_cast<size_t>(i)];
    if (item.kind != kMenuItemSelectable) continue;
    ++ordinal;
    if (item.number == pressed_number) {
      picked = i;
      break;
    }
  }
  if (picked < 0) return kPickMissed;
  current_item = picked;
  g_menu_armed = 0;
  // The result is stored before the procedure runs, so the procedure can read it and a later
  // layout finds the choice again.
  if (result) *result = ordinal;
  // The procedure may close the whole chain, this menu included: nothing here is used after.
  if (proc) proc(this, ordinal);
  return kPickDone;
}

void PopupMenu::ToggleTick() {
  MenuItem* item = Current();
  if (item && item->box_mark) item->tick_mark = !item->tick_mark;
}

void close_all_menus() {
  if (!g_menu_chain) return;
  delete g_menu_chain;  // closes the children first and lowers the hold
  g_menu_chain = nullptr;
  g_menu_current = nullptr;
  g_cockpit_redraw = 1;
}

void menus_release() {
  close_all_menus();
  // The waiting panel is outside the chain, so closing the chain does not free it.
  delete g_panel_menu;
  g_panel_menu = nullptr;
  g_menu_armed = 0;
}

// The mouse position is stored before the pick so that a menu opened by the picked procedure
// appears at the pointer. Drawing comes before HandleMouse, since the pick may delete the menus.
void update_menus() {
  from_tacops = 0;
  g_menu_x = g_mouse_pos[0];
  g_menu_y = g_mouse_pos[1];
  g_menu_buttons = g_mouse_buttons;
  if (g_menu_chain) g_menu_chain->Draw();
  if (g_menu_current) g_menu_current->HandleMouse(g_menu_buttons);
  if (g_panel_menu) {
    PopupMenu* panel = g_panel_menu;
    // The global is cleared before the panel is drawn and deleted, which leaves room for a new
    // panel next frame.
    g_panel_menu = nullptr;
    panel->Draw();
    delete panel;
    g_cockpit_redraw = 1;  // the next present clears what the panel drew
  }
}
