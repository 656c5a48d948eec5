// The menu position and the tactical-map flag until the menu order context is in.
#include "menus/popup_menu.h"

int32_t g_menu_x = 0;
int32_t g_menu_y = 0;
int32_t from_tacops = 0;
#include "world/craft.h"
void cockpit_click() {}
int craft_special_weapon_selected(const CraftRecord* craft) { return craft && craft->special_weapon; }
void craft_special_weapon_clear(CraftRecord* craft) { if (craft) craft->special_weapon = 0; }
