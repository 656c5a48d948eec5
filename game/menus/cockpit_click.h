// The cockpit's clickable areas: the tables of each cockpit and of the tactical map's side bar,
// the highlight and panel reveal of the button under the mouse, the hovered craft's or probe's
// status panel, and the helpers the menus share (an object's line in a columned list, making
// a docked craft available for an order, a person on a craft's aboard list).
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct CraftRecord;
struct DynamicObject;
struct SpaceObject;

constexpr int32_t kHotspotButton = 0;   // filled when highlighted
constexpr int32_t kHotspotOutline = 1;  // outlined area

struct CockpitHotspot {
  int32_t type;
  int32_t id;  // the action
  int32_t x0, y0, x1, y1;            // inclusive
  int32_t shift_y0, shift_y1;        // added while the HUD-hidden layout is on
  uint8_t panel_bit;                 // the display panel hovering reveals, 0 none
  uint8_t spare[4];
};

constexpr int kHotspotHsd = 51;
constexpr int kHotspotComms = 45;
constexpr int kPanelRevealMs = 750;

// The buttons of the view the player is in (empty when none is tested).
std::span<const CockpitHotspot> cockpit_hotspots();
// The button under the point in that table, or null.
const CockpitHotspot* cockpit_hotspot_at(int x, int y);
// The side bar's table, from the bottom button up.
std::span<const CockpitHotspot> sidebar_hotspots();
// The side bar's records the map places every frame (all but the closing commlink strip), and
// their places before any layout (tests).
std::span<CockpitHotspot> sidebar_layout();
void sidebar_reset();

// The mouse buttons of the previous click, to tell a new press.
extern int g_prev_buttons;

void hotspot_highlight(const CockpitHotspot& button);
// The highlight, and for a craft or probe button the status panel of this frame.
void status_panel(const CockpitHotspot& button);
// Appends an object's line to a columned menu text; nothing for null.
void object_list_line(std::string& text, SpaceObject* object);
// The escape that colours a line in the object's radar colour.
void object_colour_prefix(std::string& text, SpaceObject* object);
// A ship's columns: race, caste, name, order, target (empty without one), a blank column, then
// shield, armour and condition. one_entry: the names are made safe for a menu_build text.
void object_columns(std::string& text, DynamicObject* object, bool one_entry);
// A docked interceptor or crewed shuttle launched so that it can take an order; null when it
// cannot be had.
CraftRecord* craft_make_available(int slot);
// 1 when the person's roster slot is on the craft's aboard list.
int craft_person_aboard(const CraftRecord* craft, int person);
