// Orders from the in-flight menus: the context one menu hands the next (the objects that are to
// act, the kind of order, the target), the executor that carries an order out, the order setters
// the mission scripts share, and the three object lists the menus keep.
#pragma once
#include <cstdint>
#include <string>

struct CraftRecord;
struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

struct PopupMenu;
using MenuProc = PopupMenu* (*)(PopupMenu* menu, int item);

// ---- the menu order context ----

// Where the next menu opens (a copy of the mouse position).
extern int32_t g_menu_x, g_menu_y;
// The own craft whose command menus are open, its index within its kind (0-3, 0 for the capital
// ship), and the kind of craft the player sits in: 0 capital ship, 1 interceptor, 2 shuttle,
// 3 all-terrain vehicle.
extern CraftRecord* cmd_craft;
extern int32_t cmd_craft_index;
extern int32_t cmd_craft_kind;
// 1 while a menu opens from the tactical map or for an object zoomed to; cleared every frame.
extern int32_t from_tacops;
// The objects the next order goes to (null places are skipped).
constexpr int kOrderObjects = 237;
extern SpaceObject* order_objects[kOrderObjects];
extern int32_t order_object_count;
// The region whose objects the target choosers list.
extern RegionRecord* order_region;
// The order order_execute carries out (kOrder* below) and the object a target chooser picked.
extern int32_t pending_order;
extern SpaceObject* order_target;
// The category the target-category chooser starts on.
extern int32_t target_category;
// 0, or the class of a craft that order_objects[0] launches before the order.
extern int32_t pending_launch;
// The magazine entry of order_objects[0] that a missile launch order fires from, -1 none.
extern int32_t pending_missile;
// An object waiting to replace an entry of the full priority list, and what the priority item
// chooser does (kPriorityReplace: put the candidate in the place picked).
extern SpaceObject* priority_candidate;
extern int32_t priority_mode;
constexpr int32_t kPriorityReplace = 2;
// The recently observed list's filter: 0 all, 1 only objects that are not dynamic, 2 only
// dynamic ones.
extern int32_t recent_filter;
// The ship whose ORDERS FOR menu is open, and its class type.
extern DynamicObject* orders_object;
extern int32_t orders_object_type;
// The class type chosen for a craft launch, and the capital ship's probe slot (0-9) in hand.
extern int32_t launch_type;
extern int32_t probe_index;
// The hyperspace destination chooser's region (cleared before the chooser opens), and the
// quadrant and system names picked on the way there.
extern RegionRecord* hyperjump_region;
extern const char* hsd_quadrant;
extern const char* hsd_system;
// The region last opened for viewing from the order menus: the tactical map keeps its link.
extern RegionRecord* g_remote_view_region;

// Every field back to empty (a new flight).
void menu_order_context_clear();
// Forgets an object that goes away: the order objects, the target, the replace candidate and
// the ORDERS FOR ship.
void menu_order_context_forget(const SpaceObject* object);

// ---- the order executor ----

// The pending orders. "First" ones act on order_objects[0] only, the others on every order
// object.
enum PendingOrder : int32_t {
  kPendingFlyTo = 1,
  kPendingJumpAt = 2,
  kPendingAttack = 3,
  kPendingEscort = 4,
  kPendingDefend = 5,
  kPendingTow = 6,
  kPendingDeliverTo = 7,
  kPendingCollect = 8,
  kPendingGetDrone = 9,
  kPendingGetTeam = 10,
  kPendingGetVehicle = 11,
  kPendingHyperjump = 12,
  kPendingSelectTarget = 13,
  kPendingSweep = 14,
  kPendingLayMines = 15,
  kPendingCargoSweep = 16,
  kPendingPatrol = 17,
  kPendingCap = 18,
  kPendingSearchAndDestroy = 19,
  kPendingSead = 20,
  kPendingHalt = 21,
  kPendingResupply = 22,
  kPendingPlayerHyperjump = 23,
  kPendingViewRegion = 24,
  kPendingOrdersFor = 25,
  kPendingLaunchMissile = 26,
  kPendingLaunchCraft = 27,
  kPendingBreakOff = 28,
  kPendingLaunchRequest = 29,
  kPendingZoomTo = 30,
};

// Loads the region for viewing and shows it on a freshly entered tactical map.
void show_region_on_map(RegionRecord* region);
// The tactical map follows the object, zoomed to its size, its region shown; nothing for a
// region without an own craft unless the debug log is open.
void zoom_to_object(SpaceObject* object);
// Carries pending_order out on order_objects with order_target (launching pending_launch first):
// the menu it opened (the priority item chooser when the target does not fit on the full
// priority list, or ORDERS FOR), else null.
PopupMenu* order_execute();

// Whether the pending order is given to the object itself (one of the order objects, with no
// craft launched first to take it): a target chooser does not offer a ship as the target of its
// own order.
bool order_goes_to(const SpaceObject* object);

// Launches one craft of class pending_launch from order_objects[0] (pending_launch cleared):
// the craft, now first on the recently ordered list and the only order object, or null with no
// order object left.
DynamicObject* order_launch_pending();

// The menus the executor opens; a null menu and item 0 open them.
PopupMenu* menu_priority_items(PopupMenu* menu, int item);
PopupMenu* menu_orders_for(PopupMenu* menu, int item);

// ---- the order setters (the mission scripts give them too) ----

// Order LEAVE toward the region of that index: target, escort link, leader and goal cleared;
// the action kept. A negative index does nothing.
void object_order_leave(DynamicObject* object, int region_index);
// Heads for the target without changing the order code: cruise speed from the class, target and
// escort link cleared, the leader too when the target is in another region, then target and goal
// the target, action PURSUE for a dynamic object and COLLIDE for anything else. No target or the
// object itself does nothing.
void object_order_attack(DynamicObject* object, SpaceObject* target);
// Orders SEAD and CAP; a non-negative region index becomes the route destination.
void object_order_sead(DynamicObject* object, int region_index);
void object_order_cap(DynamicObject* object, int region_index);
// Order LAY of that mine type; a non-negative region index becomes the route destination.
void object_order_lay(DynamicObject* object, int region_index, int16_t mine_type);
// Target and goal the target, and for a dynamic one order RECOVER with action COLLIDE: 1 when
// given, 0 for no target or the object itself.
int object_order_recover(DynamicObject* object, SpaceObject* target);
// Order ESCORT of the escorted object (its leader only when it has none); null ends the escort,
// dropping the goal and target that were the escorted object and keeping the leader.
void object_order_escort_keep_leader(DynamicObject* object, SpaceObject* escorted);

// ---- the object lists ----

// The objects the player observed and ordered lately, and the priority list; null places are
// free. The save game keeps them.
constexpr int kRecentObjects = 10;
constexpr int kPriorityObjects = 20;
extern SpaceObject* g_recent_observed[kRecentObjects];
extern SpaceObject* g_recent_ordered[kRecentObjects];
extern SpaceObject* g_priority_list[kPriorityObjects];
// The list kinds of object_list_push_front.
constexpr int kListRecentObserved = 0;
constexpr int kListRecentOrdered = 1;
constexpr int kListPriority = 2;

// 1 when the priority list has an empty place, else 0.
int priority_list_has_room();
// 1 when a place of the priority list holds the object; clearing empties every such place.
int priority_list_contains(const SpaceObject* object);
void priority_list_remove(const SpaceObject* object);
// The object menus' priority-list line: "Remove from priority List" for an object on the list,
// else "Add to Priority List" while the list has room, else "Replace Priority item". With a
// cursor the line's code goes there and the cursor moves on.
void priority_line(std::string& text, int32_t** cursor, int32_t code, const SpaceObject* object);
// That line's action on the object: removed, or g_selected_object put in front, or, the list
// being full, the replace chooser for g_selected_object (returned; else null).
PopupMenu* priority_toggle(SpaceObject* object);
// Moves the object to the front of the list of that kind, or adds it there (the list packed
// first, its last entry dropping out). A null object or another kind changes nothing.
void object_list_push_front(int kind, SpaceObject* object);
// The lists forget an object that goes away, and a restart clears them.
void recent_lists_forget_object(const SpaceObject* object);
void clear_recent_lists();
