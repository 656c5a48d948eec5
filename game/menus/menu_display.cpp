// The cockpit displays' menus: what the navigation display (NID), the tactical scan and the left
// display (CVD) show, the probe they follow, the missiles in flight that the external camera
// can follow, and what the tactical map shows.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menu_lines.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "ship/reports.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

// Builds and serves the popup menus that switch the cockpit displays, choose their pages and
// subjects, follow a missile with the external camera and set the map filter. Each menu function
// opens its popup when called with a null menu and otherwise acts on the item number picked,
// returning the menu to keep it open or close_chain() to end. Display choices are written to the
// current craft's record, while target choices pass through shared state such as pending_order and
// order_region, which must be set before the child menu that reads them opens. Missile lists are
// not stored: missile_lines both fills the popup and finds the picked missile again by counting.
int g_nid_result = 0;
int g_nav_targets_result = 0;
int g_probe_select_result = 0;
int g_tacscan_result = 0;
int g_cvd_result = 0;
int g_cvd_ship_result = 0;
int g_cvd_person_class_result = 0;
int g_cvd_officer_result = 0;
int g_cvd_pilot_result = 0;
int g_missile_status_result = 0;
int g_track_launched_result = 0;
int g_track_incoming_result = 0;
int g_tacops_filter_result = 0;

// The active display byte.
constexpr uint8_t kNidProbeMode = 2;
constexpr int kNidAltN = 249;
constexpr int kProbeLines = 10;
constexpr int kCvdShipLines = 12;  // interceptors, shuttles, vehicles
constexpr int kCvdOfficerLines = 9;
constexpr int kCvdPilotLines = 8;
constexpr int kNavRecentItem = 5;
constexpr int kMissileViewPreset = 5;
constexpr int kMissileViewMode = 5;
constexpr int16_t kDisplayStationType = 10;

// The NID, the tactical scan or the CVD comes on and becomes the active display.
void display_on(CraftRecord* c, uint8_t CraftRecord::*on, uint8_t active) {
  c->*on = 1;
  c->active_display = active;
}

bool recent_holds_static() {
  return std::any_of(std::begin(g_recent_observed), std::end(g_recent_observed),
                     [](const SpaceObject* o) { return o && !object_is_dynamic(o); });
}

// ---- the missiles in flight ----

bool display_own_craft(const SpaceObject* o) {
  // A target may be any space object, so it has to prove dynamic before the downcast; null gives
  // false.
  return o && object_is_dynamic(o) && object_is_own_craft(static_cast<const DynamicObject*>(o));
}

bool missile_counts(const DynamicObject* o, int incoming) {
  const ClassRecord* cls = o->object_class;
  if (!cls || !(cls->flags & kClassFlagGuided) || cls->type == kDisplayStationType) return false;
  // Incoming goes by the target and launched by the owner, so a missile fired by one own craft at
  // another is in both lists. A launched missile without an owner is in neither unless it targets
  // an own craft.
  return incoming ? display_own_craft(o->target) : o->owner && object_is_own_craft(o->owner);
}

std::string missile_line(const DynamicObject* o) {
  std::string line = std::string(name_without_z(region_name(o->region))) + "\t";
  line += std::string(object_name(o)) + "\t";
  line += o->owner ? std::string(object_name(o->owner)) + "\t - > \t" : std::string(" \t -> \t");
  line += o->target ? std::string(object_name(o->target)) + " \t" : std::string("UNKNOWN \t");
  // The distance is worked out only when missile and target share a region; otherwise the line
  // ends without a range.
  if (o->target && o->target->region == o->region) {
    char range[kDistanceText];
    const Vec3 d = vec_sub(o->target->position, o->position);
    // The length is capped while still unsigned. A length of 3,000,000,000 becomes 2,147,483,647
    // instead of turning negative in the cast to int32_t.
    format_distance(range, nullptr, static_cast<int32_t>(std::min<uint32_t>(vec_length(d.x, d.y, d.z), INT32_MAX)));
    line += std::string("RANGE: ") + range;
  }
  return line;
}

PopupMenu* track_missile(PopupMenu* menu, int item, int incoming) {
  if (item <= 0) return menu;
  close_all_menus();
  // The pick is counted again through the current region lists instead of using a pointer kept
  // since the menu opened. The missile followed is therefore the one holding that position now.
  DynamicObject* missile = missile_lines(nullptr, item, incoming);
  // Past the last line, or gone while the menu was open: nothing to follow.
  if (!missile || missile->state != kAiAlive) return nullptr;
  // The map is moved to the missile's region before the camera is given its new object, and only
  // when another region is in view.
  if (missile->region != g_view_region) show_region_on_map(missile->region);
  set_external_view(kMissileViewPreset, kMissileViewMode);
  g_view_object = missile;
  return nullptr;
}

// ---- the map's filter ----

struct FilterLine {
  const char* text;
  uint32_t* word;
  uint32_t bit;
  // Inverts the tick for the two HIDE lines. With the bit clear, set is false and differs from
  // true, so the line is ticked; with the bit set it is not.
  bool ticked_when_clear;
  bool separator_after;
};

// Items 2 to 30.
const FilterLine kFilterLines[] = {
    {"SPACE OBJECTS ~", &g_tacops_contact_filter, 1u << 12, false, false},
    {"AIR OBJECTS ~", &g_tacops_contact_filter, 1u << 11, false, false},
    {"GROUND OBJECTS ~", &g_tacops_contact_filter, 1u << 10, false, true},
    {"HOSTILES ~", &g_tacops_contact_filter, 1u << 13, false, false},
    {"FRIENDLIES ~", &g_tacops_contact_filter, 1u << 14, false, true},
    {"THREATS ~", &g_tacops_contact_filter, 1u << 9, false, false},
    {"RADAR ~", &g_tacops_contact_filter, 1u << 8, false, false},
    {"CELESTIAL ~", &g_tacops_contact_filter, 1u << 7, false, false},
    {"NAVIGATION ~", &g_tacops_contact_filter, 1u << 3, false, false},
    {"STRATEGIC  ~", &g_tacops_contact_filter, 1u << 6, false, false},
    {"TACTICAL   ~", &g_tacops_contact_filter, 1u << 4, false, false},
    {"CRAFT      ~", &g_tacops_contact_filter, 1u << 5, false, false},
    {"MISCELLANEOUS ~", &g_tacops_contact_filter, 1u << 0, false, true},
    {"COMMAND CRAFT ~", &g_tacops_contact_filter, 1u << 16, false, false},
    {"IC 1-4        ~", &g_tacops_contact_filter, 1u << 17, false, false},
    {"SC 1-4        ~", &g_tacops_contact_filter, 1u << 18, false, false},
    {"ATV 1-4       ~", &g_tacops_contact_filter, 1u << 19, false, false},
    {"PRB 1-10      ~", &g_tacops_contact_filter, 1u << 20, false, false},
    {"DRN 1-4       ~", &g_tacops_contact_filter, 1u << 21, false, false},
    {"PERSONNEL     ~", &g_tacops_contact_filter, 1u << 22, false, true},
    {"HIDE TTDS     ~", &g_tacops_flags, 1u << 0, true, false},
    {"HIDE OBJECTS  ~", &g_tacops_flags, 1u << 1, true, false},
    {"TRAILS        ~", &g_tacops_flags, 1u << 3, false, false},
    {"CLOUDS        ~", &g_tacops_flags, 1u << 8, false, false},
    {"GRIDLINES     ~", &g_tacops_flags, 1u << 4, false, false},
    {"WAYPOINTS     ~", &g_tacops_flags, 1u << 5, false, false},
    {"RADAR SCANS   ~", &g_tacops_flags, 1u << 6, false, false},
    {"TARGET CAMERA ~", &g_tacops_flags, 1u << 7, false, false},
    {"PLANET MAP    ~", &g_tacops_flags, 1u << 2, false, true},
};
constexpr int kFilterPaletteItem = 1;
constexpr int kFilterFirstLine = 2;
// With 29 filter lines starting at item 2, DONE is item 31. It follows the table's size, so a new
// entry moves it along.
constexpr int kFilterDoneItem = kFilterFirstLine + static_cast<int>(std::size(kFilterLines));

}  // namespace

// Has two uses. With a menu and item 0 it adds a line for each matching missile and returns null,
// since the count starts at 1 and cannot equal 0. With a null menu and an item it returns the
// missile at that position, or null past the end. Numbering agrees between the two because both
// walk the regions, skip those not updated and apply the same test.
DynamicObject* missile_lines(PopupMenu* menu, int item, int incoming) {
  int n = 0;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    if (!(r->activity_flags & kRegionUpdated)) continue;
    for (DynamicObject* o = r->objects; o; o = static_cast<DynamicObject*>(o->next)) {
      if (!missile_counts(o, incoming)) continue;
      ++n;
      if (menu) menu->AddItem(kMenuItemSelectable, missile_line(o), n);
      if (n == item) return o;
    }
  }
  return nullptr;
}

PopupMenu* menu_nid(PopupMenu* menu, int item) {
  CraftRecord* c = g_current_craft;
  if (!menu) {
    if (!c) return nullptr;
    // Opening the menu already switches the display on; item 1 switches it off again.
    display_on(c, &CraftRecord::nav_display_on, kActiveDisplayNav);
    return menu_open(menu_nid, &g_nid_result, translate("MENU_NID"));
  }
  if (!c) return close_chain();
  switch (item) {
    case 1:
      c->nav_display_on = 0;
      return close_chain();
    case 2:
    case 3:
    case 5:
      // Items 2, 3 and 5 give pages 0, 1 and 3. Page 2 is the probe page, which item 4 sets
      // because it also has to open the probe list.
      c->nav_page = static_cast<uint8_t>(item == 5 ? 3 : item - 2);
      return close_chain();
    case 4:
      c->nav_page = kNidProbeMode;
      menu->child = menu_probe_select(nullptr, 0);
      return menu;
    case 6:
      // Both are set before the child opens: its title names order_region, and pending_order
      // decides whether it has a "Nothing" line.
      pending_order = kPendingSelectTarget;
      order_region = hud_region();
      menu->child = menu_nav_targets(nullptr, 0);
      return menu;
    case 7:
      inject_key(kNidAltN);
      return close_chain();
    default: return menu;
  }
}

PopupMenu* menu_nav_targets(PopupMenu* menu, int item) {
  if (!menu) {
    // A language text: only its one "%s" is filled, any other '%' is shown as it is. The region
    // name comes from the world's data: its line marks must not split the title.
    std::string text = format_report(translate("MENU_NAV_TARGETS"),
                                     menu_entry_text(name_without_z(region_name(order_region))));
    text += "|-|Recently Observed@|Priority Items@";
    // The test relies on the pending orders between these two constants being consecutive values.
    // Item 7 below belongs to this line.
    if (pending_order >= kPendingAttack && pending_order <= kPendingDeliverTo) text += "|Nothing (disable)";
    // Puts the choice on Recently Observed when that list holds at least one object that is not
    // dynamic; otherwise the previous value stays.
    if (recent_holds_static()) g_nav_targets_result = kNavRecentItem;
    return menu_open(menu_nav_targets, &g_nav_targets_result, text);
  }
  switch (item) {
    case 1:
    case 2:
    case 3:
    case 4:
      // Items 1 to 4 become categories 0 to 3, set before the category menu opens.
      target_category = item - 1;
      menu->child = menu_target_category(nullptr, 0);
      return menu;
    case 5:
      recent_filter = 1;
      menu->child = menu_recent_observed(nullptr, 0);
      return menu;
    case 6:
      recent_filter = 1;
      priority_mode = 4;
      menu->child = menu_priority_items(nullptr, 0);
      return menu;
    case 7:
      // The order is carried out with no target, which is how "Nothing" reaches order_execute; the
      // target is null again afterwards whatever that call left in it.
      order_target = nullptr;
      order_execute();
      order_target = nullptr;
      return close_chain();
    default: return menu;
  }
}

PopupMenu* menu_probe_select(PopupMenu* menu, int item) {
  CraftRecord* c = g_current_craft;
  if (!menu) {
    // Rows count from 0 and items from 1, so row 3 preselects item 4. The row is used only on the
    // probe page, as nav_row need not stand for a probe on another page.
    if (c && c->nav_page == kNidProbeMode) g_probe_select_result = c->nav_row + 1;
    return menu_open(menu_probe_select, &g_probe_select_result, translate("MENU_PROBE_SELECT"));
  }
  if (item < 1 || item > kProbeLines) return menu;
  if (c && c->nav_page == kNidProbeMode) c->nav_row = static_cast<uint8_t>(item - 1);
  // Set even without a craft or off the probe page, because the probe menu opens in either case;
  // only the display's row depends on the page.
  probe_index = item - 1;
  menu->child = menu_probe(nullptr, 0);
  return menu;
}

PopupMenu* menu_tacscan(PopupMenu* menu, int item) {
  CraftRecord* c = g_current_craft;
  if (!menu) {
    if (!c) return nullptr;
    display_on(c, &CraftRecord::radar_display_on, kActiveDisplayRadar);
    return menu_open(menu_tacscan, &g_tacscan_result, translate("MENU_TACSCAN"));
  }
  if (!c) return close_chain();
  if (item == 1) {
    c->radar_display_on = 0;
    return close_chain();
  }
  if (item == 2) {
    pending_order = kPendingSelectTarget;
    order_region = hud_region();
    menu->child = menu_tac_targets(nullptr, 0);
  }
  return menu;
}

PopupMenu* menu_cvd(PopupMenu* menu, int item) {
  CraftRecord* c = g_current_craft;
  if (!menu) {
    if (!c) return nullptr;
    display_on(c, &CraftRecord::left_display_on, kActiveDisplayLeft);
    return menu_open(menu_cvd, &g_cvd_result, translate("MENU_CVD"));
  }
  if (!c) return close_chain();
  // Item 2 upward: the page each line shows.
  static constexpr uint8_t kPages[] = {0, 1, 3, 4, 5, 6, 7, 8};
  if (item == 1) {
    c->left_display_on = 0;
    return close_chain();
  }
  if (item < 2 || item > 9) return menu;
  // Items 2 and 3 give pages 0 and 1, but item 4 gives page 3, as no line leads to page 2. Items 5
  // and 6 (pages 4 and 5) then open a child menu to choose the subject, so the page is stored
  // first.
  c->left_page = kPages[item - 2];
  if (item == 5) {
    menu->child = menu_cvd_person_class(nullptr, 0);
    return menu;
  }
  if (item == 6) {
    menu->child = menu_cvd_ship(nullptr, 0);
    return menu;
  }
  return close_chain();
}

namespace {

// A subject line of the CVD's craft, officer and pilot lists.
PopupMenu* cvd_subject(PopupMenu* menu, int item, int lines) {
  if (item < 1 || item > lines) return menu;
  if (g_current_craft) g_current_craft->left_row = static_cast<uint8_t>(item - 1);
  return close_chain();
}

}  // namespace

PopupMenu* menu_cvd_ship(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_cvd_ship, &g_cvd_ship_result, translate("MENU_CVD_SHIP"));
  return cvd_subject(menu, item, kCvdShipLines);
}

PopupMenu* menu_cvd_person_class(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_cvd_person_class, &g_cvd_person_class_result, translate("MENU_CVD_PERSON_CLASS"));
  if (item != 1 && item != 2) return menu;
  // Column 0 is the officers and 1 the pilots. It is stored before the child opens, and the
  // child's pick then sets only left_row.
  if (g_current_craft) g_current_craft->left_column = static_cast<uint8_t>(item - 1);
  menu->child = item == 1 ? menu_cvd_officer(nullptr, 0) : menu_cvd_pilot(nullptr, 0);
  return menu;
}

PopupMenu* menu_cvd_officer(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_cvd_officer, &g_cvd_officer_result, translate("MENU_OFFICER"));
  return cvd_subject(menu, item, kCvdOfficerLines);
}

PopupMenu* menu_cvd_pilot(PopupMenu* menu, int item) {
  if (!menu) return menu_open(menu_cvd_pilot, &g_cvd_pilot_result, translate("MENU_PILOT"));
  return cvd_subject(menu, item, kCvdPilotLines);
}

PopupMenu* menu_missile_status(PopupMenu* menu, int item) {
  // The escape literals are split on purpose: 'c' is a hex digit, so written together the compiler
  // would read it as part of the \x1b escape.
  if (!menu) {
    // Colour prefixes: ESC 'c' and the colour byte, 79 for incoming and 10 for launched.
    static const std::string kText = std::string("Missile Status|-|\x1b" "cOIncoming @|\x1b" "c") + '\n' + "Launched @";
    return menu_open(menu_missile_status, &g_missile_status_result, kText);
  }
  switch (item) {
    case 1: menu->child = menu_track_incoming(nullptr, 0); return menu;
    case 2: menu->child = menu_track_launched(nullptr, 0); return menu;
    case 3: return close_chain();
    default: return menu;
  }
}

namespace {

PopupMenu* open_track(MenuProc proc, int* result, const char* title, int incoming) {
  PopupMenu* menu = menu_open(proc, result, title);
  // Item 0 matches no missile, so the whole list is added. The lines come after menu_open, so
  // LayoutList has to run once they are in.
  missile_lines(menu, 0, incoming);
  menu->LayoutList(g_menu_x, g_menu_y);
  return menu;
}

}  // namespace

PopupMenu* menu_track_launched(PopupMenu* menu, int item) {
  if (!menu) return open_track(menu_track_launched, &g_track_launched_result, "Track Launched Missile|-", 0);
  // The last argument must be the one used to open the list, or the item number would be counted
  // over the other kind of missile.
  return track_missile(menu, item, 0);
}

PopupMenu* menu_track_incoming(PopupMenu* menu, int item) {
  if (!menu) return open_track(menu_track_incoming, &g_track_incoming_result, "Track Incoming Missile|-", 1);
  return track_missile(menu, item, 1);
}

PopupMenu* menu_tacops_filter(PopupMenu* menu, int item) {
  if (!menu) {
    std::string text = "TacOPS FILTER OPTIONS|-|COMMAND PALETTE|-";
    for (const FilterLine& line : kFilterLines) {
      const bool set = (*line.word & line.bit) != 0;
      // A '*' after the line's '~' shows it ticked. Comparing with ticked_when_clear lets the HIDE
      // lines share this code with the ordinary ones.
      text += std::string("|") + line.text + (set != line.ticked_when_clear ? "*" : "");
      if (line.separator_after) text += "|-";
    }
    text += "|DONE";
    return menu_open(menu_tacops_filter, &g_tacops_filter_result, text);
  }
  // Covers items 1 to 30, the palette and the filter lines; DONE and numbers outside the menu
  // leave the count alone.
  if (item >= kFilterPaletteItem && item < kFilterDoneItem) g_radar_count = -1;
  if (item == kFilterPaletteItem) {
    tacops_palette_open();
    return close_chain();
  }
  if (item == kFilterDoneItem) return close_chain();
  if (item < kFilterFirstLine || item > kFilterDoneItem) return menu;
  const FilterLine& line = kFilterLines[item - kFilterFirstLine];
  *line.word ^= line.bit;
  // Flipping a bit reverses the tick of a normal and of an inverted line alike, so toggling keeps
  // the tick in step with the bit without rebuilding the menu.
  menu->ToggleTick();
  return menu;
}
