// What the world and the frame loop use of the in-flight menus and the tactical map: the object
// lists they keep, which object_detach clears, the map's frame and the special-weapon setting.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/menu_orders.h"
#include "menus/popup_menu.h"
#include "raster/fixmath.h"

struct DynamicObject;
struct CraftRecord;
struct SpaceObject;

constexpr int kCategoryObjects = 25;

// The target-category menu's object list.
extern SpaceObject* g_category_objects[kCategoryObjects];

// The tactical map's display toggles and its contact filter (the object class bits that
// replace the craft's radar filter while the map is shown).
constexpr uint32_t kTacopsTrails = 0x008;  // the objects in the map's region lay trails
extern uint32_t g_tacops_flags;
extern uint32_t g_tacops_contact_filter;
// The tactical map forgets an object that goes away (selections, zoom history).
void tacops_forget_object(const SpaceObject* object);
// The tactical map takes up again after the ship screens handed back to it.
void tacops_refresh();
// Opens the map's command palette.
void tacops_palette_open();

// The world point at the centre of the tactical map; the HUD measures from it while the map
// is shown.
extern Vec3 g_tacops_centre;
// Non-zero while the tactical map lights its remote region by that planet's daylight.
extern int g_tacops_daylight;

// Draws and presents one frame of the tactical map of g_view_region.
void tacops_draw(int frame_ms);
// Leaves the tactical map: the zoom history goes, the world runs again and the player's craft
// is current again.
void tacops_leave();
// Opens the tactical map on the player's region.
void tacops_open_taclink();
// The label of the map's craft selector entry (the waypoint plan number) 0..21 into out (size
// bytes); any other entry leaves out as it is.
void tacops_craft_label(int type, char* out, size_t size);
// A command key while the map shows a remote region: the key to go on with, 0 when the map
// took it.
int tacops_key(int key);
// Once a frame from the cockpit views and the map's side bar, before update_menus: hands the
// mouse to the open menus, opens the menu of the button pressed and shows the hovered craft's
// status.
void cockpit_click();
// The object the tactical map follows (it shows that object's region), or null.
extern SpaceObject* g_tacops_follow;
// Enters the tactical map (view state 10), or resets it; with the flag its selection, view and
// zoom start afresh too.
void tacops_enter(int flag);
// Zooms the tactical map to show an object of that radius.
void tacops_zoom_to(int32_t radius);
// Steps back in the tactical map's zoom history.
void tacops_zoom_pop();
// A click on an object of the tactical map: the menu of g_selected_object, alone at the top of
// the chain; null when the object offers none (the chain stays as it was).
PopupMenu* tacops_object_menu();

// Takes the roster slot out of the craft's crew-aboard list (its entry becomes empty): 1 when it
// was there, else 0.
int craft_crew_remove(CraftRecord* craft, int slot);

// 1 while the capital ship's special weapon is armed (the weapon settings menu arms it).
int craft_special_weapon_selected(const CraftRecord* craft);
// Disarms it (the turret view does).
void craft_special_weapon_clear(CraftRecord* craft);
