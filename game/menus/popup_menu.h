// The pop-up menu engine: a bevelled box of text rows built from one item text ('_', '|' or
// 0xDD between entries; "-" a separator; ESC 'c' and a byte a colour; '@', '*' and '~' the
// submenu arrow, tick and box; tabs columns), placed at the mouse, scrolled past 25 rows and
// picked with the left button. Open menus form one chain (a top menu and at most one child
// under each); while it is open the world holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// MenuProc: called with (null, 0) it opens its menu; with its menu and the ordinal of the
// picked item among the selectable ones it carries the pick out. The menu position and the
// tactical-map flag are the order context's.
#include "menus/menu_orders.h"

constexpr int kMenuItemFree = 0;
constexpr int kMenuItemTitle = 1;
constexpr int kMenuItemSelectable = 2;
constexpr int kMenuItemSeparator = 3;

constexpr int kMenuRowHeight = 12;
constexpr int kMenuRowsShown = 25;  // more records than this scroll
constexpr int kMenuDefaultColour = 7;

struct MenuItem {
  std::string text;                  // without marks and colour prefix; empty for separators
  std::vector<std::string> column_texts;  // one per tab column; empty without tabs
  int columns = 0;
  int number = 0;  // 0 title or separator, 1, 2, 3 ... items
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int submenu_mark = 0;
  int tick_mark = 0;
  int box_mark = 0;
  int in_scroll = 0;
  int colour = kMenuDefaultColour;
  PopupMenu* menu = nullptr;
  int kind = kMenuItemFree;

  void Init(PopupMenu* owner, int item_kind, const std::string& entry, int item_number);
  int Width() const;
  int Height() const { return kind == kMenuItemFree ? 0 : kMenuRowHeight; }
};

// Scroll-bar parts under the press.
constexpr int kBarNone = 0;
constexpr int kBarUp = 1;
constexpr int kBarTrackAbove = 2;
constexpr int kBarThumb = 3;
constexpr int kBarTrackBelow = 4;
constexpr int kBarDown = 5;

// HandleMouse outcomes: nothing picked, a press on no selectable item, a pick delivered.
constexpr int kPickNone = 0;
constexpr int kPickMissed = -1;
constexpr int kPickDone = 1;

struct PopupMenu {
  int bar_flag = 0;
  int capacity = 0;
  int count = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int pressed_number = 0;
  int* result = nullptr;
  std::vector<int> column_stops;  // column count + 1 offsets; empty without columns
  int column_count = 0;
  int repeat_ms = 0;
  PopupMenu* child = nullptr;
  PopupMenu* parent = nullptr;
  std::vector<MenuItem> items;  // capacity records, count in use
  int current_item = -1;        // index into items, -1 none
  int scroll_offset = 0;        // pixels, a multiple of 12
  int scrolling = 0;
  int fixed_rows = 0;
  int scrolling_rows = 0;
  int bar_part = kBarNone;
  int drag_y = 0;
  int visible_rows = 0;
  int bar_x0 = 0, bar_x1 = 0;
  int up_top = 0, up_bottom = 0;
  int thumb_top = 0, thumb_bottom = 0;
  int down_top = 0, down_bottom = 0;
  // What the box's fill reached in this Draw (empty outside one): a row inside it already has
  // its colour.
  int filled_x0 = 0, filled_y0 = 0, filled_x1 = -1, filled_y1 = -1;
  MenuProc proc = nullptr;
  // Not linked into the chain: a display-only panel that neither holds the world nor takes
  // the mouse.
  int detached = 0;

  // Links the menu into the chain: the top (the world holds) or the child of its last menu.
  PopupMenu();
  // A display-only menu outside the chain.
  struct Detached {};
  explicit PopupMenu(Detached);
  // Closes the child first, hands the current menu to the parent and unlinks the menu; the
  // top menu's close lets the world run again.
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  PopupMenu* AddItem(int kind, const std::string& text, int number);
  void LayoutList(int x, int y);
  void LayoutBar(int x, int y);
  void Move(int dx, int dy);
  void Draw();
  // One mouse event for the chain from this menu down: 0 for a new left press outside every
  // open menu (the caller closes the chain), else 1.
  int Mouse(int x, int y, int buttons, int previous);
  // The pick on a press after the button was seen released (kPick*).
  int HandleMouse(int buttons);
  // The scroll bar's share of an event: 1 when it took it.
  int ScrollBar(int x, int y, int buttons, int previous);
  // Flips the highlighted line's tick when it carries a tick box.
  void ToggleTick();

  MenuItem* Current() { return current_item >= 0 ? &items[static_cast<size_t>(current_item)] : nullptr; }

 private:
  void DrawItem(MenuItem& item);
  void DrawScrollBar();
  bool Shown(int index) const;
};

// Engine state.
extern PopupMenu* g_menu_chain;    // the top menu, null when none is open
extern PopupMenu* g_menu_current;  // the menu that took the last press; picks go to it
extern uint8_t g_menu_armed;       // set while the left button is seen released
extern int g_menu_buttons;         // the mouse buttons of this frame as the menus see them
extern PopupMenu* g_panel_menu;    // a display-only menu drawn once by update_menus

// Stores the result location, adds the text's entries and lays the menu out at (x, y): the
// list layout for a non-zero layout, else the bar.
PopupMenu* menu_build(int* result, PopupMenu* menu, const char* text, int x, int y, int layout);
// The menu of a procedure at the menu position, with the procedure's result variable.
PopupMenu* menu_open(MenuProc proc, int* result, const std::string& text);
// Closes every open menu; the next present redraws the whole cockpit.
void close_all_menus();
// Frees every menu, the open chain and a panel not yet drawn: flight and the program call it
// on their way out, whichever way they leave.
void menus_release();
// Once a frame while a chain is open: draws it and delivers a pick.
void update_menus();
// A text made safe to stand as one entry (or column) of an item text: the entry separators
// '_', '|' and 0xDD become blanks, so that a name cannot split its line and shift the picks.
std::string menu_entry_text(const char* text);
// Width in pixels of a text in the menus' 7-row font.
int menu_text_width(const std::string& text);
// The palette colour of a menu colour index.
int menu_colour(int index);
