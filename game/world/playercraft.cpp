// The player's craft: moving the player from craft to craft, the player's object at the start
// of a game, and the loss of the capital ship with the way back to headquarters.
#include "world/playercraft.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "i32/console.h"
#include "render/backdrop.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr uint16_t kArenaScenario = 99;
constexpr int32_t kCapitalShipSpeed = 125000;
constexpr int32_t kCraftSpeed = 100000;
// Drive energy given for one unit of an interceptor's reactor charge: a charge of 5 becomes
// 5000000.
constexpr int32_t kDriveEnergyPerCharge = 1000000;
// The craft starts this far out from its starting object and as far across.
constexpr int32_t kStartOffset = 1000000;
constexpr int32_t kUnitZ = 0x3fffffff;
constexpr int kRadarModeSurface = 0;
constexpr int kModelTextMax = sizeof PlayerShip::model;

// The line number passed on is the one in this helper, so a failed allocation reports the same
// place whichever text was being copied.
char* text_copy(const char* text) { return string_duplicate(text, "playercraft", __LINE__); }

bool is_starting_object(const DynamicObject* o) {
  return o->class_record &&
         (o->class_record->type == kClassTypeBase || o->class_record->type == kClassTypeStartingObject);
}

// A name the class table does not know gives type 0 instead of a null dereference.
int object_type_of(const char* class_name) {
  const ClassDefinition* def = class_find_by_name(class_name);
  return def ? def->concrete_index : 0;
}

// The record's model text, which need not end within its field.
int model_text_length(const PlayerShip* p) {
  // The search for the end stops at the field's size, so a model text that fills the field gives
  // its full length. Without a record the length is 0 and the names below are built without a
  // suffix.
  return p ? static_cast<int>(strnlen(p->model, kModelTextMax)) : 0;
}

// The craft tests run in order and the first that holds decides; a craft that is none of the three
// gets the plain cockpit.
int cockpit_view_of(const CraftRecord* craft) {
  if (object_is_capital_ship(craft)) return kViewBridge;
  if (object_is_shuttle(craft)) return kViewShuttle;
  if (object_is_atv(craft)) return kViewAtv;
  return kViewCockpit;
}

// Builds the names from the career's model text: with a model of "2" the class looked up is
// DREADHULL2 and the model file DHRUZ2.3DC. The caller still has to add the craft to the region
// and place it.
void capital_ship_object(CraftRecord* craft, RegionRecord* region) {
  const PlayerShip* p = g_player_ship;
  const int n = model_text_length(p);
  const char* model = p ? p->model : "";
  char text[32];
  craft->speed = kCapitalShipSpeed;
  craft->craft_slot = kCraftCapitalShip;
  // The precision n keeps the formatting from reading beyond a model field that has no terminator.
  std::snprintf(text, sizeof text, "DREADHULL%.*s", n, model);
  dynamic_init(craft, region, object_type_of(text), nullptr);
  if (g_test_object)
    if (Mesh* group = group_find(g_test_object)) {
      // A test object that is found replaces the model, and the radius has to follow it: the mesh
      // radius divided by 32, so 6400 gives 200.
      craft->model = group;
      craft->radius = group->radius >> 5;
    }
  std::snprintf(text, sizeof text, "DHRUZ%.*s.3DC", n, model);
  // The buffer is local and was already used for the class name, so the craft needs a heap copy
  // that outlives this call.
  craft->script_text[kScriptModelFile] = text_copy(text);
  object_set_ids(craft, 0, kDynamicIdCapitalShip);
  craft->script_text[kScriptPortrait] = text_copy("FO.PCX");
  craft->script_text[kScriptDisplayName] = text_copy("COMMAND CRAFT");
  craft->scan_progress = kScanComplete;
}

void interceptor_object(CraftRecord* craft, RegionRecord* region) {
  craft->speed = kCraftSpeed;
  const int n = craft_index_of(craft) - kInterceptorFirst;
  // The record is indexed by the interceptor's place among the carried ones, not by its craft
  // slot. A craft outside that range keeps the drive energy it had.
  if (g_player_ship && n >= 0 && n < kCarriedCraft)
    craft->drive_energy = g_player_ship->interceptors[n].reactor_charge * kDriveEnergyPerCharge;
  dynamic_init(craft, region, object_type_of("INTERCEPTOR"), nullptr);
  object_set_ids(craft, 0, kDynamicIdStartInterceptor);
  craft->script_text[kScriptModelFile] = text_copy("IC.3DC");
  craft->script_text[kScriptPortrait] = text_copy("FO.PCX");
  craft->script_text[kScriptDisplayName] = text_copy("IC");
  craft->scan_progress = kScanComplete;
  craft->shield_setting = craft->shield_max;
}

// The player's own escape pod: class type 20 of the pod model.
bool is_own_escape_pod(const DynamicObject* o) {
  if (!o->class_record || o->class_record->type != kClassTypeEscapePod) return false;
  // The type indexes the class name table in the next step, so one beyond the table has to be
  // turned away first.
  if (o->object_type >= g_class_record_count) return false;
  const char* model = g_class_names[o->object_type].model_file;
  return model && strcasecmp(model, "DHPOD.3DC") == 0;
}

// Stops at the first match, so further pods stay in space. Returning at once also means the walk
// never follows the link of an object that has just been taken out.
void remove_one_escape_pod() {
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    for (RenderItem* i = r->objects; i; i = i->next) {
      auto* o = static_cast<DynamicObject*>(i);
      if (!is_own_escape_pod(o)) continue;
      object_vanish(o);
      if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Escape pod found in %s removed\n", r->locale_name);
      return;
    }
}

}  // namespace

void player_switch_craft(int n) {
  // 1, 2
  CraftRecord* old = g_current_craft;
  // Cleared ahead of the tests, so even a refused switch drops the viewed region.
  g_view_region = nullptr;
  if (n < 0 || n >= kCraftSlots || !old) return;
  CraftRecord* capital = &g_craft[kCraftCapitalShip];
  CraftRecord* craft = &g_craft[n];
  if (craft->status == kCraftStatusBailedOut) return;
  // Without the capital ship in flight the player moves into no other craft. Where there is
  // none at all (the arena) the craft he is in still gives its cockpit back, as leaving the
  // tactical map asks; during a loss the loss's view stays.
  const bool no_capital_ship = capital->status == kCraftStatusAboard && craft == old;
  if (capital->status != kCraftStatusInFlight && !no_capital_ship) return;
  // An ATV out in a region without a surface cannot be entered.
  if (object_is_atv(craft) && craft->status == kCraftStatusInFlight && craft->region &&
      craft->region->surface_kind == 0)
    return;
  // 3, 4
  if (n == kCraftCapitalShip) {
    capital->model = g_player_model;
    g_current_craft = capital;
  } else if (craft->status == kCraftStatusStolenFlying) {
    return;
  } else if (craft->status == kCraftStatusInFlight) {
    g_current_craft = craft;
  } else {
    // A craft that is not in flight can only be launched, and only while the player sits in the
    // capital ship and the slot is no higher than the last ATV. This branch does not set
    // g_current_craft itself; after a launch the view is set up again for whichever craft is
    // current.
    if (old != capital || n > kAtvLast || !craft_launch(craft, capital)) return;
  }
  // 5
  CraftRecord* now = g_current_craft;
  g_view_state = cockpit_view_of(now);
  if (now == capital) capital->selected_turret = 0;
  g_external_camera = 0;
  // The view takes over the target the new craft already had; this has to follow the change of
  // g_current_craft, from which the craft is read.
  g_view_object = now->hud_target;
  g_radar_count = -1;
  cycle_target(0);
  // 6
  if (now == old && g_cockpit_art == g_view_state) return;
  // Reached when the craft changed or the cockpit art does not match the view. The value -1 marks
  // both the daylight level and the art as not current.
  g_daylight_level = -1;
  g_cockpit_art = -1;
  // Planet and cloud textures belong to the region, so they are loaded only if the old craft had
  // no region or one with another index. A switch between two craft in the same region skips the
  // loading.
  if (now->region && (!old->region || now->region->index != old->region->index)) {
    planet_texture_load(now->region);
    clouds_load(now->region->cloud_texture);
  }
}

// Builds the craft first, then adds it to the region, resets its state and places it last.
CraftRecord* player_object_create(CraftRecord* craft, RegionRecord* region) {
  const bool surface = region->surface_kind != 0;
  // A capital ship that starts on a surface is built as itself: it has no interceptor record.
  if (craft == &g_craft[kCraftCapitalShip])
    capital_ship_object(craft, region);
  else
    interceptor_object(craft, region);
  craft->race = g_player_side;
  craft->caste = g_player_caste;
  region_add_object(region, craft, nullptr);
  // The slot is worked out from the craft's position in the craft table. It must be set before the
  // mounts are reset, because the number of mounts is chosen by it.
  craft->craft_slot = static_cast<int16_t>(craft_index_of(craft));
  craft->hud_target = nullptr;
  craft->tow = nullptr;
  if (craft->mounts) {
    const int mounts = craft->craft_slot == kCraftCapitalShip ? kCapitalShipMounts : kCraftMounts;
    for (int m = 0; m < mounts; ++m) weapon_mount_reset(&craft->mounts[m]);
  }
  craft->status = kCraftStatusInFlight;
  craft_radar_filter_place(craft, surface);
  craft->radar_mode = surface ? kRadarModeSurface : kRadarModeSpace;
  craft->target_lock = 0;
  craft->drive_engaged = craft->drive_available = 1;
  // Comes last because it sets the final position, speed and velocity, replacing the speed given
  // by the builder.
  find_starting_object(craft, region);
  return craft;
}

void find_starting_object(DynamicObject* object, RegionRecord* region) {
  // The first match in list order wins, so with several bases the order of the region's list
  // decides where the player starts.
  DynamicObject* start = region->objects;
  while (start && !is_starting_object(start)) start = static_cast<DynamicObject*>(start->next);
  if (!start) {
    // The buffer starts as zeros and one byte less than its size is copied, so the name ends
    // properly even if the record's field is full. The code after this block uses the starting
    // object without another test and relies on the fatal call not returning.
    char name[sizeof g_player_ship->region] = {};
    if (g_player_ship) std::memcpy(name, g_player_ship->region, sizeof name - 1);
    world_fatalf(1, "Error finding starting object in %s\n", name);
  }
  start->scan_progress = kScanComplete;
  const Vec3 at = object_world_position(start);
  // The direction runs from the object the start refers to, out through the start itself; without
  // such an object it runs from the region's origin.
  Vec3 d = start->ai_reference ? vec_sub(at, object_world_position(start->ai_reference)) : at;
  // A starting object that sits on the centre it orbits gives no direction: out from the
  // region's centre then, as for one without an orbit.
  if (d.x == 0 && d.y == 0 && d.z == 0) d = at;
  d = vec_normalize(d);
  const Vec3 a = vec_scale_fixed(d, kStartOffset);
  // The cross product with the z axis gives a sideways direction at right angles to d. For d along
  // x the offset is about 1000000 on x and 1000000 on y, some 1.41 million from the start. For d
  // along z the product vanishes and only the outward part is left.
  const Vec3 b = vec_scale_fixed(vec_cross(Vec3{0, 0, kUnitZ}, d), kStartOffset);
  const Vec3 offset = vec_add(a, b);
  // The point faced lies at twice the offset, on the line from the start through the craft, so the
  // craft looks away from its starting object.
  object_place_facing(object, vec_add(at, offset), vec_add(at, vec_add(offset, offset)));
  object->speed = object == &g_craft[kCraftCapitalShip] ? kCapitalShipSpeed : kCraftSpeed;
  object->velocity = Vec3{};
}

char* string_duplicate(const char* text, const char* source, int line) {
  // The terminator is counted in, so an empty text still takes one byte. The caller owns the copy
  // and frees it with delete[].
  const size_t n = std::strlen(text) + 1;
  char* copy = allocate_or_exit(source, line, [n] { return new char[n]; });
  std::memcpy(copy, text, n);
  return copy;
}

void capital_ship_restart() {
  PlayerShip* p = g_player_ship;
  if (p) {
    p->LaunchAllCraft();
    for (int n = 0; n < kCarriedCraft; ++n) {
      // Runs after LaunchAllCraft and turns each interceptor or shuttle marked as left behind into
      // one under refit; other states stay as they are.
      if (p->interceptors[n].state == kCraftLeftBehind) p->interceptors[n].state = kCraftRefit;
      if (p->shuttles[n].state == kCraftLeftBehind) p->shuttles[n].state = kCraftRefit;
    }
    p->LoseShip();
  }
  CraftRecord* capital = &g_craft[kCraftCapitalShip];
  // Must be set before the relocation below, which moves whatever craft is current.
  g_current_craft = capital;
  // The link to the next region is read after the purge, so purging must leave the region record
  // itself in place.
  for (RegionRecord* r = g_active_regions; r; r = r->next) region_purge(r, 1);
  capital->status = kCraftStatusInFlight;
  capital->state = kObjectAlive;
  relocate_to_station("ASTCOMHQ");
}

void return_to_astcomhq() {
  relocate_to_station("ASTCOMHQ");
  // The slot is recorded for the craft the player is in now, which need not be the capital ship.
  if (g_player_ship && g_current_craft)
    g_player_ship->flown_craft_slot = static_cast<uint16_t>(craft_index_of(g_current_craft));
  g_return_screen = kScreenFlight;
  g_active_screen = kScreenShipFirst;
}

void relocate_to_station(const char* station) {
  PlayerShip* p = g_player_ship;
  // 1
  const char* home = p && p->scenario == kArenaScenario ? "XC1Z" : "EARTHZ";
  RegionRecord* h = region_find(home);
  // Checked before anything is written, so the record never names a home region that was not
  // found.
  if (!h) world_fatalf(1, "Error finding home region %s\n", home);
  // 2
  if (p) {
    // The copy is cut to the field's size and always terminated.
    std::snprintf(p->docked_station, sizeof p->docked_station, "%s", station);
    std::snprintf(p->region, sizeof p->region, "%s", home);
  }
  // 3
  CraftRecord* craft = g_current_craft;
  // A craft already in the home region stays where it is; one from another region arrives close to
  // the origin, at 100 on the x axis.
  if (craft && craft->region != h) object_change_region(craft, Vec3{100, 0, 0}, Vec3{}, craft->region, h);
  // 4
  remove_one_escape_pod();
}
