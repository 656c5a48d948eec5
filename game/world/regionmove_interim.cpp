// Interim world services that region changes, launches and recoveries call, until their own
// areas are in. The navigation item of a static object, the id of the item that leads to a
// surface and a probe slot's jump range follow their rules. A race and caste are drawn without
// the alliance tables: a hostile race is any race but the player's side (race 1), an armed caste
// one of the armed castes.
#include <iterator>

#include "ai/ai.h"
#include "host/crt.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"

namespace {

constexpr int kRaceKindAnyFirst = 0;
constexpr int kRaceKindAny = 18;
constexpr int kRaces = 12;              // races 1-12 that a kind draws from
constexpr int kPlayerRace = 1;
constexpr int kCasteKindAny = 22;
constexpr int kArmedCastes[] = {0, 4, 5, 6, 7, 8, 10, 14};
constexpr int kRaceOneCaste = 4;        // belongs to race 1 alone

int race_pick(int kind) {
  if (kind == kRaceKindAnyFirst || kind == kRaceKindAny) return crt_rand() % kRaces + 1;
  if (kind == kRaceKindHostile) return crt_rand() % (kRaces - 1) + 2;
  return kind;
}

int caste_pick(int kind) {
  if (kind == kCasteKindArmed) return kArmedCastes[crt_rand() % static_cast<int>(std::size(kArmedCastes))];
  if (kind == kCasteKindAny) return crt_rand() % kCastes;
  return kind;
}

// Probe items by range: long, medium and short.
constexpr int kProbeItemLong = 196;
constexpr int kProbeRanges[] = {8, 6, 4};

}  // namespace

void object_assign_race_caste(DynamicObject* o, int race_kind, int caste_kind) {
  int caste = 0, race = 0;
  do {
    caste = caste_pick(caste_kind);
    race = race_pick(race_kind);
  } while (caste == kRaceOneCaste && race != kPlayerRace);
  o->caste = static_cast<uint8_t>(caste);
  o->race = static_cast<uint8_t>(race);
}

NavItem* object_location(const SpaceObject* o) {
  if (!o || object_is_dynamic(o) || (o->flags & kObjectFlagProjectile) || !o->region) return nullptr;
  const RegionRecord* r = o->region;
  const unsigned slot = static_cast<unsigned>(o->object_type - r->first_location_id);
  return slot < static_cast<unsigned>(r->nav_count) ? &r->nav_items[slot] : nullptr;
}

int surface_region_nav_id(const RegionRecord* region) {
  if (!region || region->surface_kind == 0) return 0;
  for (const RegionRecord* r = g_active_regions; r; r = r->next)
    for (int i = 0; i < r->nav_count; ++i) {
      const NavItem& item = r->nav_items[i];
      if (item.destination_count > 0 && item.destinations[0] == region) return i + r->first_location_id;
    }
  return 0;
}

int probe_slot_range(const ProbeSlot* slot) {
  const int k = static_cast<int>(slot->item) - kProbeItemLong;
  return k >= 0 && k < static_cast<int>(std::size(kProbeRanges)) ? kProbeRanges[k] : 0;
}
