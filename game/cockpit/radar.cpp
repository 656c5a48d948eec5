// The radar contact list that every display, the target keys and the tactical map read, its
// admission filter and colour rules, and the small texts and colours the HUD shares.
#include <cstdio>
#include <cstring>
#include <new>

#include "cockpit/cockpit.h"
#include "cockpit/scope.h"
#include "gfx/gfx_links.h"
#include "menus/menus.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/region_lists.h"
#include "world/world.h"

// Keeps one shared list of the contacts in a single region and decides which objects enter it and
// in what colour. radar_build_contacts refills the list when the region changes or g_radar_count
// is -1, and passes objects through radar_add_region_object to radar_add_contact, which filters,
// colours and places them. The array has to be allocated with radar_contacts_alloc before anything
// can be listed. Dynamic objects hold their own index into the list, so it must be reset with each
// rebuild. The HUD helpers at the end supply the shared colour, region and text formats.
RadarContact* g_radar_contacts = nullptr;

bool radar_contacts_alloc() {
  // Releasing first makes a repeated call replace the array instead of leaking it. The count is
  // left alone, so old entries are not restored by it.
  radar_contacts_free();
  g_radar_contacts = new (std::nothrow) RadarContact[kRadarContacts]();
  return g_radar_contacts != nullptr;
}

void radar_contacts_free() {
  delete[] g_radar_contacts;
  // The other functions test this pointer before they index the array, so it must not keep the
  // freed address.
  g_radar_contacts = nullptr;
}
// -1 means the list must be built, while 0 means it was built and is empty. Nothing can be added
// while it is negative.
int g_radar_count = -1;
RegionRecord* g_radar_region = nullptr;
SpaceObject* g_tracked_object = nullptr;

const int g_hud_colours[kHudColours] = {0, 96, 99, 10, 84, 88, 91, 15};

namespace {

// Destruction stages from here on, and vanishing objects, stay off the radar.
constexpr int kHiddenStage = 30;
constexpr int kRadarCloakHidden = 127;
constexpr int kScannedPercent = 99;

// The colours of the rules, in the order they apply.
constexpr uint16_t kColourUnscanned = 9;
constexpr uint16_t kColourFriendly = 10;
constexpr uint16_t kColourFriendlyNoOrders = 101;
constexpr uint16_t kColourHostile = 4;
constexpr uint16_t kColourMissileMine = 15;
constexpr uint16_t kColourCrippled = 7;
constexpr uint16_t kColourDisabled = 8;
constexpr uint16_t kColourLockedByMount = 14;
constexpr uint16_t kColourTowed = 11;

// The filter word in force: the tactical map's while it is shown.
uint32_t contact_filter(const CraftRecord* craft) {
  // Without a craft, and outside the tactical map, the filter is 0 and refuses every object.
  if (g_view_state == kViewTacticalMap) return g_tacops_contact_filter;
  return craft ? craft->radar_filter : 0;
}

uint16_t location_colour(int kind) {
  switch (kind) {
    case 1:
    case 3: return 99;
    case 2: return 40;
    case 4: return 108;
    case 5: return 92;
    case 6: return 119;
    case 7:
    case 8:
    case 9:
    case 10: return 74;
    default: return kColourUnscanned;
  }
}

bool locked_by_capital_mount(const CraftRecord* craft, const SpaceObject* object) {
  if (!object_is_capital_ship(craft) || !craft->mounts) return false;
  // The search starts at mount 1, so a lock held by mount 0 does not count.
  for (int m = 1; m < kCapitalShipMounts; ++m)
    if (craft->mounts[m].locked_target == object) return true;
  return false;
}

// The filter test of an offered object: true when it is refused.
bool refused(SpaceObject* object, uint32_t type_flags) {
  const CraftRecord* craft = g_current_craft;
  const uint32_t filter = contact_filter(craft);
  if (type_flags == 0) return true;
  // The filter must share a bit with the object in the place group here and also in the type group
  // below; one match alone is not enough.
  if (!(filter & type_flags & kRadarFilterPlace)) return true;
  // The friend and enemy bits can only refuse. An object that is neither passes both tests
  // whatever they are set to.
  if (craft && object_is_friendly(craft, object) && !(filter & kRadarFilterFriendly)) return true;
  if (craft && object_is_hostile(craft, object) && !(filter & kRadarFilterEnemy)) return true;
  if (!(filter & type_flags & kRadarFilterTypes)) return true;
  if (!gfx_debug_log(2) && object->state >= kHiddenStage && object->state != kObjectVanished) return true;
  // A fully cloaked dynamic object is refused unless there is a craft for which tmcd_ready holds.
  return object_is_dynamic(object) && !(craft && tmcd_ready(craft)) &&
         static_cast<const DynamicObject*>(object)->cloak_level == kRadarCloakHidden;
}

Matrix34 identity_placement() {
  Matrix34 m;
  // One less than 0x40000000, which is 1.0 with 30 fraction bits.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 0x3fffffff;
  return m;
}

// Lists an own asset of the SUL mode in its fixed colour when the filter has its bit; false
// once the list is full.
bool add_own_asset(SpaceObject* object, RegionRecord* region, uint32_t filter, uint32_t bit, uint16_t colour) {
  // True means carry on, not that the object was listed: a missing asset, another region or a
  // cleared filter bit must not end the caller's walk.
  if (!object || object->region != region || !(filter & bit)) return true;
  if (g_radar_count >= kRadarContacts) return false;
  const int before = g_radar_count;
  radar_add_region_object(object, region, identity_placement(), 1);
  // An unfiltered add sets no colour, so it is written here. The count is compared because the add
  // can fail, for instance without an array, and then there is no entry to write.
  if (g_radar_count > before) g_radar_contacts[before].colour = colour;
  return true;
}

void list_own_forces(RegionRecord* region, const CraftRecord* craft) {
  const uint32_t filter = contact_filter(craft);
  constexpr int kLastListedCraft = 12;
  for (int slot = 0; slot <= kLastListedCraft; ++slot) {
    CraftRecord* c = &g_craft[slot];
    // Craft still aboard and the current craft itself are left out.
    if (c->status == kCraftStatusAboard || c == craft) continue;
    uint32_t bit = kRadarFilterOwnCapitalShip;
    uint16_t colour = 9;
    if (object_is_interceptor(c)) bit = kRadarFilterOwnInterceptors, colour = 11;
    else if (object_is_shuttle(c)) bit = kRadarFilterOwnShuttles, colour = 14;
    else if (object_is_atv(c)) bit = kRadarFilterOwnAtvs, colour = 99;
    if (!add_own_asset(c, region, filter, bit, colour)) return;
  }
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  for (ProbeSlot& probe : ship.probes)
    if (!add_own_asset(probe.object, region, filter, kRadarFilterOwnProbes, 15)) return;
  for (DynamicObject* drone : ship.drones)
    if (!add_own_asset(drone, region, filter, kRadarFilterOwnDrones, 7)) return;
  for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
    if (o->roster_slot >= 0 && !add_own_asset(o, region, filter, kRadarFilterOwnTeams, 79)) return;
}

}  // namespace

uint16_t radar_contact_colour(SpaceObject* object, int type_flags) {
  // An incomplete scan ends the matter: at 98 percent even a friend or the towed object shows as
  // unscanned.
  if (!object || object_scan_percent(object) < kScannedPercent) return kColourUnscanned;
  const CraftRecord* craft = g_current_craft;
  const bool dynamic = object_is_dynamic(object);
  uint16_t colour = kColourUnscanned;
  if (!dynamic && !(object->flags & kObjectFlagProjectile) && object_location(object))
    colour = location_colour(object_location_kind(object));
  // From here each rule that applies overwrites the one before, so the order is the priority. A
  // hostile derelict turns from 4 to 7, and to 11 once it is under tow.
  if (craft && object_is_friendly(craft, object))
    colour = dynamic && !object_accepts_orders(object) ? kColourFriendlyNoOrders : kColourFriendly;
  if (craft && object_is_hostile(craft, object)) colour = kColourHostile;
  if (type_flags & kRadarFilterMissileMine) colour = kColourMissileMine;
  if (object->derelict) colour = kColourCrippled;
  if (dynamic && (static_cast<const DynamicObject*>(object)->disabled & kObjectDisabled)) colour = kColourDisabled;
  if (craft && locked_by_capital_mount(craft, object)) colour = kColourLockedByMount;
  if (craft && craft->tow == object) colour = kColourTowed;
  return colour;
}

// Returns the index of the new entry, or -1 when the object is refused or cannot be listed.
int radar_add_contact(SpaceObject* object, Mesh* group, const Matrix34& matrix, int unfiltered) {
  if (!g_radar_contacts || g_radar_count < 0 || g_radar_count >= kRadarContacts || !object) return -1;
  uint32_t type_flags = static_cast<uint32_t>(object_type_flags(object));
  // A missile or mine loses its emissions bits, so an emissions setting in the filter cannot admit
  // it.
  if (type_flags & kRadarFilterMissileMine) type_flags &= ~kRadarFilterEmissions;
  RadarContact& entry = g_radar_contacts[g_radar_count];
  // Skipping the filter skips the colour too, so the slot keeps its old one until the caller sets
  // it.
  if (!unfiltered) {
    if (refused(object, type_flags)) return -1;
    entry.colour = radar_contact_colour(object, static_cast<int>(type_flags));
  }
  entry.object = object;
  entry.group = group;
  // A surface object's position is copied unchanged; others are turned by the matrix and moved by
  // its fourth column.
  if (object->surface_object) {
    entry.position = object->surface_object->position;
  } else {
    Vec3 turned;
    vec_rotate_to(&turned, object->position.x, object->position.y, object->position.z, matrix);
    entry.position = vec_add(turned, matrix_column(matrix, 3));
  }
  return g_radar_count++;
}

// Returns 0 only when the list is full. A refused object still gives 1, so the caller goes on with
// the next.
int radar_add_region_object(SpaceObject* object, RegionRecord* region, const Matrix34& matrix, int unfiltered) {
  if (g_radar_count >= kRadarContacts) return 0;
  const int index = radar_add_contact(object, region ? region->group : nullptr, matrix, unfiltered);
  // Stores -1 for a refused object, which marks it as unlisted.
  if (object && object_is_dynamic(object)) static_cast<DynamicObject*>(object)->radar_contact = static_cast<int16_t>(index);
  return 1;
}

int radar_build_contacts(RegionRecord* region) {
  if (g_view_region) region = g_view_region;
  // The list is kept while the region stays the same; only a count of -1 forces a rebuild then.
  // This 0 therefore means nothing was rebuilt.
  if (region == g_radar_region && g_radar_count != -1) return 0;
  CraftRecord* craft = g_current_craft;
  // A target left behind in another region is dropped, but only when the region changes.
  if (region != g_radar_region && craft && craft->hud_target && craft->hud_target->region != region)
    craft->hud_target = nullptr;
  g_radar_region = region;
  // Old indices would point at unrelated entries of the new list, so they are cleared before it is
  // filled.
  for_each_active_dynamic([](DynamicObject* o) { o->radar_contact = -1; });
  g_radar_count = 0;
  if (!region) return 1;
  if (craft && craft->radar_mode == kRadarModeOwnForces) {
    list_own_forces(region, craft);
  } else {
    const Matrix34 identity = identity_placement();
    for (RenderItem* i = region_first_object(region); i; i = region_next_object(region)) {
      // The base flag has to be tested before the cast to SpaceObject below.
      if (!(i->flags & kObjectFlagBase) || (i->flags & kObjectFlagProjectile)) continue;
      if (!radar_add_region_object(static_cast<SpaceObject*>(i), region, identity, 0)) return 0;
    }
  }
  if (region->surface_kind) radar_add_surface_objects(region, identity_placement(), 0);
  return 1;
}

void radar_recolour_contact(SpaceObject* object) {
  if (!g_radar_contacts) return;
  for (int n = 0; n < g_radar_count; ++n) {
    if (g_radar_contacts[n].object != object) continue;
    g_radar_contacts[n].colour = radar_contact_colour(object, object_type_flags(object));
    return;
  }
}

// Changes only the listed position, so the next rebuild replaces it.
void radar_contact_move(int n, const Vec3& position) {
  if (g_radar_contacts && n >= 0 && n < g_radar_count) g_radar_contacts[n].position = position;
}

// Gives 0 for an index outside the list, including the -1 of an unlisted object.
int radar_contact_colour_at(int n) {
  return g_radar_contacts && n >= 0 && n < g_radar_count ? g_radar_contacts[n].colour : 0;
}

// ---- HUD helpers ----

int hud_colour() {
  const CraftRecord* craft = g_current_craft;
  return craft ? g_hud_colours[craft->hud_style_775 % kHudColours] : g_hud_colours[0];
}

// Also corrects nav_row on the probe page: past the last slot it becomes 0, and 255, read as -1,
// becomes the last slot.
RegionRecord* hud_region() {
  CraftRecord* craft = g_current_craft;
  if (craft && object_is_capital_ship(craft) && craft->nav_page == kRightPageProbes) {
    // The probe slot is a signed byte.
    const auto slot = static_cast<int8_t>(craft->nav_row);
    if (slot < 0) craft->nav_row = kProbeSlots - 1;
    else if (slot >= kProbeSlots) craft->nav_row = 0;
  }
  if (g_view_state == kViewTacticalMap && g_view_region) return g_view_region;
  return craft ? craft->region : nullptr;
}

void format_distance(char* out, const char* prefix, int32_t units) {
  // 31 units make a metre. 38285 units are 1235 m and print as 1.235; from 10000 m on one decimal
  // is left, so 12345 m print as 12.3. Digits are cut, not rounded, and out must hold
  // kDistanceText bytes.
  const long metres = units / 31;
  const char* p = prefix ? prefix : "";
  if (metres < 10000) std::snprintf(out, kDistanceText, "%s%01ld.%03d", p, metres / 1000, static_cast<int>(metres % 1000));
  else std::snprintf(out, kDistanceText, "%s%ld.%01ld", p, metres / 1000, (metres / 100) % 10);
}

const char* name_without_z(const char* name) {
  // One buffer serves all calls, so a result must be used or copied before the next call. Names
  // are cut to 31 characters, and only then is a single final z removed.
  static char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s", name ? name : "");
  const size_t n = std::strlen(buffer);
  if (n > 0 && (buffer[n - 1] == 'z' || buffer[n - 1] == 'Z')) buffer[n - 1] = '\0';
  return buffer;
}

// If low is above high the result is high, because that test runs last.
void clamp_int(int* value, int low, int high) {
  if (*value < low) *value = low;
  if (*value > high) *value = high;
}
