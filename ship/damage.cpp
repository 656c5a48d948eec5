// Damage to the capital ship's systems and what it does around them: people hurt in the
// compartment, radiation let out, stores and loaded slots lost, carried craft damaged or
// destroyed in their bays, repairs set back when the workshop is hit.
#include <algorithm>

#include "crew.h"
#include "databases.h"
#include "engineering.h"
#include "linkedlist.h"
#include "playership.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {

// Where a hit system's people are hurt: the compartment that holds it.
struct InjuryPlace {
  // Compared with the id passed to DamageSystem. A system with no row in the table hurts nobody.
  int16_t system;
  int16_t compartment;
};
constexpr InjuryPlace kInjuryPlaces[] = {
    {1, kCompartmentBridge},
    {6, kCompartmentTransporterRoom},
    {8, kCompartmentPersonnelQuarters1},
    {9, kCompartmentTroopQuarters1},
    {10, kCompartmentPersonnelQuarters2},
    {11, kCompartmentTroopQuarters2},
    {16, kCompartmentOfficersQuarters},
    {17, kCompartmentMedibay},
    {19, kCompartmentDetentionHold},
    {21, kCompartmentCargoBay1},
    {22, kCompartmentCargoBay2},
    {25, kCompartmentWeaponsPod1},
    {26, kCompartmentMineLaunchBay},
    {28, kCompartmentWeaponsPod2},
    {30, kCompartmentProbeLaunchBay},
    {31, kCompartmentEngineering},
    {34, kCompartmentInterceptorBayFirst},
    {35, kCompartmentInterceptorBayFirst + 1},
    {36, kCompartmentInterceptorBayFirst + 2},
    {37, kCompartmentInterceptorBayFirst + 3},
    {43, kCompartmentFlightDeck},
    {46, kCompartmentShuttleLaunchBay},
    {48, kCompartmentTroopDeploymentBay},
};

// Radiation let out when a system's condition falls past a mark: `above` or more before,
// below `above` after.
struct Leak {
  // The mark must be crossed by a single hit. With a mark of 65, a fall from 70 to 60 leaks, while
  // a further fall from 60 to 50 does not.
  int16_t system;
  int above;
  int16_t compartment;  // -1: the whole of deck 3
};
constexpr Leak kLeaks[] = {
    {6, 65, kCompartmentTransporterRoom},
    {20, 50, kCompartmentDeck2AftCorridor},
    {38, 65, kCompartmentEngineRoom},
    {39, 50, kCompartmentEngineRoom},
    {40, 45, kCompartmentEngineRoom},
    {42, 75, kCompartmentEngineRoom},
    {52, 35, -1},
};

// Lies inside the special item range below but is listed among the exceptions, so it goes with the
// specimen vault and survives the loss of the research lab.
constexpr uint16_t kSpecimens = 338;
constexpr uint16_t kFirstSpecialItem = 331;
constexpr uint16_t kLastSpecialItem = 340;
// Special items the research lab does not keep.
constexpr uint16_t kSpecialItemsElsewhere[] = {332, 336, 338};

// The launcher slots form one array: launcher A owns the first half and launcher B the second.
constexpr int kLauncherBank = kLauncherSlots / 2;

// Each loaded slot is emptied with `chance` percent (one draw each); 100 empties them all.
void empty_slots(uint16_t* slots, int count, int chance) {
  // Slots that are already empty take no draw, and neither does a chance of 100, so the number of
  // random steps depends on what was loaded.
  for (int i = 0; i < count; ++i)
    if (slots[i] != kNoItem && (chance >= 100 || ship_draw(100) < chance)) slots[i] = kNoItem;
}

}  // namespace

// Drops the entire count of one item and ignores codes outside the table. Storage space is not
// updated here, so callers run RecalcStorageSpace once after their last loss.
void PlayerShip::LoseItems(uint16_t code) {
  if (code < kItemCodes) item_counts[code] = 0;
}

// Applies the hit first, then its side effects in two passes: one scaled by the amount for any
// hit, and one for a system that this hit destroyed. Both passes can run in the same call, so a
// fatal hit first takes its chance losses and then loses the rest.
void PlayerShip::DamageSystem(int16_t id, int n) {
  if (id < 0 || id >= kShipSystems) return;
  ShipSystem& s = systems[id];
  // A system already at 0 stops here, so further hits neither hurt people again nor repeat the
  // losses of its destruction.
  if (s.Condition() == 0) return;
  // The capped amount also serves as a percentage for the losses below: a hit of 30 empties each
  // loaded slot with 30 percent chance, and one of 100 or more empties them all.
  const int amount = n > 100 ? 100 : n;
  // Condition is read on both sides of the damage because the leaks depend on the crossing, not on
  // the final value.
  const int before = s.Condition();
  s.Damage(amount);
  const int after = s.Condition();

  // People near it.
  for (const InjuryPlace& place : kInjuryPlaces)
    if (place.system == id)
      if (ShipNode* room = Compartment(place.compartment)) room->InjureOccupants(amount);
  for (const Leak& leak : kLeaks) {
    if (leak.system != id || before < leak.above || after >= leak.above) continue;
    if (leak.compartment < 0) {
      IrradiateDeck(3);
    } else if (ShipNode* room = Compartment(leak.compartment)) {
      room->SetFlags(kNodeIrradiated);
    }
  }

  // What it holds or serves.
  switch (id) {
    case kSystemCargoBay1:
    case kSystemCargoBay2: {
      // Offset from the first cargo bay's id, which is the number the item table uses as storage
      // location.
      const int location = id - kSystemCargoBay1;
      // Each item kept in this bay and in stock is drawn for once and lost entirely or not at all.
      // Without the item table the loop ends at once.
      for (int code = 0; code < kItemRows && g_items_idx; ++code)
        if (g_items_idx[code].StorageLocation() == location && item_counts[code] != 0 &&
            ship_draw(100) < amount)
          LoseItems(static_cast<uint16_t>(code));
      RecalcStorageSpace();
      break;
    }
    case kSystemLauncherA: empty_slots(launcher_slots, kLauncherBank, amount); break;
    case kSystemLauncherB: empty_slots(launcher_slots + kLauncherBank, kLauncherBank, amount); break;
    case kSystemMineLayer: empty_slots(mine_slots, kMineSlots, amount); break;
    case kSystemProbeLauncher: empty_slots(probe_slots, kProbeSlots, amount); break;
    case kSystemEngineering:
      // Repairs under way take longer, on the ship and on craft in the workshop.
      for (int other = 0; other < kAllSystems; ++other) {
        // The loop covers craft systems as well as the ship's own. A null craft state marks a
        // system that belongs to no craft; otherwise the craft must be in the engineering state
        // for its repair to be set back.
        ShipSystem* o = System(static_cast<int16_t>(other));
        const int16_t* craft = CraftStateOfSystem(static_cast<int16_t>(other));
        if (o->Status() == kSystemUnderRepair && (!craft || *craft == kCraftEngineering))
          o->ExtendRepair(amount);
      }
      break;
    case kSystemShuttleLaunchBay:
      // Craft that are deployed or destroyed are not in the bay, so the hit passes them by.
      for (int16_t k = 0; k < kCarriedCraft; ++k)
        if (shuttles[k].state != kCraftDeployed && shuttles[k].state != kCraftDestroyed)
          DamageShuttleSystem(k, kShuttleHull, amount);
      break;
    default:
      if (id >= kSystemInterceptorBayFirst && id < kSystemInterceptorBayFirst + kCarriedCraft) {
        // The bay stores the number of the craft inside it. A value of kCarriedCraft or more names
        // no craft and must not be used as an index.
        const uint8_t craft = bay_interceptor[id - kSystemInterceptorBayFirst];
        if (craft < kCarriedCraft) DamageInterceptorSystem(craft, kInterceptorHull, amount);
      }
      break;
  }

  if (s.IsDestroyed()) {
    switch (id) {
      case kSystemSpecimenVault: LoseItems(kSpecimens); RecalcStorageSpace(); break;
      case kSystemResearchLab:
        // Runs through 331 to 340 and skips 332, 336 and 338, so seven item codes are cleared.
        for (uint16_t code = kFirstSpecialItem; code <= kLastSpecialItem; ++code)
          if (std::find(std::begin(kSpecialItemsElsewhere), std::end(kSpecialItemsElsewhere), code) ==
              std::end(kSpecialItemsElsewhere))
            LoseItems(code);
        RecalcStorageSpace();
        break;
      case kSystemCargoBay1:
      case kSystemCargoBay2:
        for (int code = 0; code < kItemRows && g_items_idx; ++code)
          if (g_items_idx[code].StorageLocation() == id - kSystemCargoBay1) LoseItems(static_cast<uint16_t>(code));
        RecalcStorageSpace();
        break;
      case kSystemCloning:
        // Roster entries may be null. Only people still being cloned die with the system.
        for (CrewMember* p : roster)
          if (p && p->IsCloning()) p->Die();
        break;
      case kSystemLauncherA: empty_slots(launcher_slots, kLauncherBank, 100); break;
      case kSystemLauncherB: empty_slots(launcher_slots + kLauncherBank, kLauncherBank, 100); break;
      case kSystemMineLayer: empty_slots(mine_slots, kMineSlots, 100); break;
      case kSystemProbeLauncher: empty_slots(probe_slots, kProbeSlots, 100); break;
      case kSystemReactorCoolant:
      case kSystemSolarReactor: BalancePower(); break;
      case kSystemShuttleLaunchBay:
        for (int16_t k = 0; k < kCarriedCraft; ++k)
          if (shuttles[k].state != kCraftDeployed && shuttles[k].state != kCraftDestroyed) DestroyShuttle(k);
        break;
      default:
        if (id >= kSystemInterceptorBayFirst && id < kSystemInterceptorBayFirst + kCarriedCraft) {
          // A reference to the bay's entry, so the assignment after the destruction frees the bay
          // itself. The craft number has to be used before it is overwritten.
          uint8_t& bay = bay_interceptor[id - kSystemInterceptorBayFirst];
          if (bay < kCarriedCraft) DestroyInterceptor(bay);
          bay = kFreeBay;
        }
        break;
    }
  }
  // Comes last, once the losses, deaths and power changes above have taken effect.
  UpdateAlertState();
}
