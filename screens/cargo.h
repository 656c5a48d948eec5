// The cargo page of the ship systems screen: what the capital ship carries, category by
// category in pages of 21, how full its two cargo bays and two weapon bays are, and the dialog
// that throws goods overboard. The item categories and their button pictures also serve the
// trading screen and the loading bay.
#pragma once
#include <cstdint>

#include "screenui.h"

struct Hotspot;

// ---- Item categories -----------------------------------------------------------------------

// Categories 0-6: supplies, raw materials, reactor materials, components, weapons, contraband
// and the special devices. Category c holds the item codes kCategoryStart[c] up to
// kCategoryStart[c + 1] - 1.
constexpr int kItemCategories = 7;
constexpr int kCategoryStart[kItemCategories + 1] = {0, 42, 83, 95, 257, 311, 331, 341};
constexpr int kSpecialDevices = 6;  // listed by their own names, and only those held
constexpr int kCargoItemCodes = 341;  // the store counts 0-340; codes beyond are persons

int category_first(int category);
int category_last(int category);
// The name the cargo page gives an item: the special devices' own, else the item table's.
// Empty for a code outside the stores or before the tables are loaded.
const char* cargo_item_name(int item);

// The category pictures "lxbut<c + 1><state>.pcx": state 0 normal, 1 selected.
extern ScreenImage g_category_buttons[kItemCategories][2];
void load_category_buttons(int library);
void free_category_buttons();
// Two strips of the pictures given (normal and selected), one entry a pixel taller than a
// picture and as wide as the widest, for drop_down_strip; the entry height. The caller frees
// the strips.
int build_category_strips(const ScreenImage (*buttons)[2], int count, ScreenImage strips[2]);

// ---- The storage display -------------------------------------------------------------------

constexpr int kCargoCapacity[4] = {7500, 7500, 250, 250};
constexpr int kStorageRowsY = 90;  // location k's row is kStorageRowsY + 25 k
// The location's share in use, 0-100.
int storage_percent(int location, int free_space);
// The four labels and the free space with its fill bar; highlighted is a location 0-3 or -1.
void draw_storage_names(int highlighted);
void draw_storage_levels(int highlighted);

// ---- The page ------------------------------------------------------------------------------

constexpr int kCargoRows = 21;
constexpr int kCargoRowsY = 75;  // row r is kCargoRowsY + 15 r

// The page's state: the category shown, its first item shown, the item of the open jettison
// dialog (-1 none) and the quantity to throw out.
extern int g_cargo_category;
extern int g_cargo_first;
extern int g_jettison_item;
extern int g_jettison_quantity;

int cargo_page();
// The page up to its wait, and its pictures freed and hotspots cleared after it.
void cargo_page_enter();
void cargo_page_leave();
void draw_cargo_list();
int cargo_category_menu(Hotspot* h);
int cargo_scroll_click(Hotspot* h);
int open_jettison_dialog(Hotspot* h);
int jettison_quantity_click(Hotspot* h);
int close_jettison_dialog(Hotspot* h);
