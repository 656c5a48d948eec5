// The menu of one of the capital ship's probe slots: launch the probe, send it at a jump point,
// set its program, view its region or the craft's own, or let it go (after a question) so that
// its slot reloads.
#include <cstdio>
#include <string>

#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "menus/menu_orders.h"
#include "menus/menu_targets.h"
#include "menus/menu_lines.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

// Builds and answers the menu of the probe slot chosen by probe_index, and the question asked
// before a probe is let go. Both menu functions work in two passes: with a null menu they compose
// the text and open the menu, and with a menu they act on the item picked. The probe menu's lines
// vary with the slot and the view, so a table filled in the first pass turns the item back into an
// action in the second.
int g_probe_result = 0;
int g_detach_result = 0;

enum ProbeCode : int32_t {
  kZoomBack = 1,
  kPriority = 2,
  kLaunch = 3,
  kJumpAt = 4,
  kNormal = 5,
  kSilent = 6,
  kDetach = 7,
  kViewProbeRegion = 8,
  kViewLocalRegion = 9,
  kHyperjump = 10,
};
// Kept between the two passes. Jump-at, for example, is item 1 when the menu is opened outside the
// map but item 3 below the map's two lines, and both read back as code 4.
ActionTable<10> g_probe_lines;

constexpr int32_t kProgramNormal = 0;
constexpr int32_t kProgramSilent = 1;
// The craft's detach preset that puts the question's second item (no) under the pointer.
constexpr uint8_t kDetachPresetNo = 2;

// Null when probe_index lies outside 0 to kProbeSlots - 1, so callers test the result on both
// passes.
ProbeSlot* slot_in_hand() {
  return probe_index >= 0 && probe_index < kProbeSlots ? &g_craft[kCraftCapitalShip].probes[probe_index] : nullptr;
}

std::string shown_name(const RegionRecord* region) { return menu_entry_text(name_without_z(region_name(region))); }

// "|-|VIEW ... (REGION)".
std::string view_line(const char* text, const RegionRecord* region) {
  return "|-|" + menu_entry_text(text) + " (" + shown_name(region) + ")";
}

// The menus close first, so the menu the caller was given is done with and the caller returns
// null. Without a region the closing is all that happens.
void view_region(RegionRecord* region) {
  close_all_menus();
  if (region) show_region_on_map(region);
}

}  // namespace

PopupMenu* menu_probe(PopupMenu* menu, int item) {
  ProbeSlot* slot = slot_in_hand();
  if (!slot) return menu ? close_chain() : nullptr;
  DynamicObject* probe = slot->object;
  if (!menu) {
    ActionTable<10>& lines = g_probe_lines;
    lines.Clear();
    char number[16];
    std::snprintf(number, sizeof number, " %d", probe_index + 1);
    std::string text = menu_entry_text(translate("MENU_GEN_PROBE")) + number;
    if (probe) text += " " + menu_entry_text(translate("MENU_GEN_IN")) + " " + shown_name(probe->region);
    text += "|-";
    if (from_tacops) {
      lines.Add(text, mark_line(translate("MENU_GEN_ZOOM_BACK"), kPlain), kZoomBack);
      priority_line(text, nullptr, 0, probe);
      // priority_line writes its own line into the text, so just the code is entered here; left
      // out, the items below would read back as the wrong codes.
      lines.Mark(kPriority);
      text += "|-";
    }
    // State 0 leaves the title and any map lines. Otherwise a slot with an object gets the orders,
    // and one without gets launch alone.
    if (slot->state != 0) {
      if (probe) {
        order_objects[0] = probe;
        order_object_count = 1;
        lines.Add(text, mark_line(translate("MENU_GEN_JUMP_AT"), kArrow), kJumpAt);
        lines.Add(text, mark_line(translate("MENU_GEN_NORMAL"), kPlain), kNormal);
        lines.Add(text, mark_line(translate("MENU_GEN_SILENT"), kPlain), kSilent);
        lines.Add(text, mark_line(translate("MENU_GEN_DETACH"), kArrow), kDetach);
        if (g_view_state == kViewTacticalMap) {
          if (probe->region != g_view_region)
            lines.Add(text, view_line(translate("MENU_VIEW_PROBE_R"), probe->region), kViewProbeRegion);
          const RegionRecord* own = g_current_craft ? g_current_craft->region : nullptr;
          if (g_view_region != own) lines.Add(text, view_line(translate("MENU_VIEW_LOCAL_R"), own), kViewLocalRegion);
        }
        if (debug_log(0)) lines.Add(text, "|Hyperjump@", kHyperjump);
      } else {
        lines.Add(text, mark_line(translate("MENU_GEN_LAUNCH"), kPlain), kLaunch);
      }
    }
    return menu_open(menu_probe, &g_probe_result, text);
  }
  switch (g_probe_lines.Code(item)) {
    case kZoomBack:
      tacops_zoom_pop();
      return close_chain();
    case kPriority:
      if (PopupMenu* chooser = priority_toggle(probe)) {
        menu->child = chooser;
        return menu;
      }
      return close_chain();
    case kLaunch:
      probe_launch(probe_index);
      return close_chain();
    case kJumpAt:
      pending_order = kPendingJumpAt;
      // The order, region and category must be set before the next call builds the child. A probe
      // lost since the menu opened, or one without a region, falls back to hud_region().
      order_region = probe && probe->region ? probe->region : hud_region();
      target_category = 2;
      menu->child = menu_target_category(nullptr, 0);
      return menu;
    case kNormal:
    case kSilent:
      slot->hold = g_probe_lines.Code(item) == kSilent ? kProgramSilent : kProgramNormal;
      return close_chain();
    case kDetach:
      menu->child = menu_detach_confirm(nullptr, 0);
      return menu;
    case kViewProbeRegion:
      view_region(probe ? probe->region : nullptr);
      return nullptr;
    case kViewLocalRegion:
      view_region(g_current_craft ? g_current_craft->region : nullptr);
      return nullptr;
    case kHyperjump:
      return choose_hyperjump(menu);
    default: return menu;
  }
}

PopupMenu* menu_detach_confirm(PopupMenu* menu, int item) {
  if (!menu) {
    if (g_current_craft && g_current_craft->detach_preset == kDetachPresetNo) g_detach_result = 2;
    return menu_open(menu_detach_confirm, &g_detach_result, translate("MENU_DETACH_CONFIRM"));
  }
  if (item == 2) return close_chain();
  if (item != 1) return menu;
  ProbeSlot* slot = slot_in_hand();
  // If the probe was lost while the question stood open, the chain just closes.
  if (slot && slot->object) {
    // The record takes a probe of the same item from the stores, when there is one, for the
    // slot; the slot here stays empty until the record's slots are read again.
    if (g_player_ship) g_player_ship->ReloadProbeSlot(static_cast<int16_t>(slot->index));
    // The reload and the destruction read the slot's index and object, so probe_slot_init has to
    // come after both.
    object_destroy(slot->object, nullptr, 0);
    probe_slot_init(slot);
    if (g_view_state == kViewTacticalMap) {
      planet_textures_invalidate();
      tacops_enter(1);
    }
  }
  return close_chain();
}
