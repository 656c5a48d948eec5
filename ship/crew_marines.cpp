// The marines of the two troops: combat preparation with equipment from the troop bay,
// searching, fighting hostiles, and the equipment they carry and lose.
#include "crew.h"
#include "crew_common.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {
constexpr int kPreparationMinutes = 15;

// Stops at zero instead of wrapping: 30 lowered by 40 gives 0, where a plain uint8_t subtraction
// would give 246.
uint8_t lowered(uint8_t rating, int amount) {
  return static_cast<uint8_t>(rating > amount ? rating - amount : 0);
}
}  // namespace

void Marine::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  if (new_post == kPostOnStation || new_post == kPostReadyToDeploy) {
    SetStationNode(kCompartmentOperations);
  } else if (new_post == kPostPreparing) {
    SetStationNode(kCompartmentTroopDeploymentBay);
    // -1 means waiting for equipment to arrive. A countdown already under way is left alone, so
    // repeating the order does not restart it.
    if (countdown == 0) countdown = -1;
  }
}

void Marine::SetTroopPost(int16_t new_post, int16_t quarters) {
  if (new_post != kPostOffDuty) {
    // The qualified call matters: a plain SetPost would dispatch to the troop class, which calls
    // SetTroopPost again without end.
    Marine::SetPost(new_post);
    return;
  }
  // Off duty keeps the history, so a marine stood down returns to the post before.
  post = new_post;
  SetStationNode(quarters);
}

void MarineTroop1::SetPost(int16_t p) { SetTroopPost(p, kCompartmentTroopQuarters1); }
void MarineTroop2::SetPost(int16_t p) { SetTroopPost(p, kCompartmentTroopQuarters2); }
int16_t MarineTroop1::QuartersId(int16_t i) const { return quarters_at(kTroop1Quarters, i); }
int16_t MarineTroop2::QuartersId(int16_t i) const { return quarters_at(kTroop2Quarters, i); }

// One minute of a marine. The branches are in order of priority, so a hostile in the same
// compartment interrupts searching, preparing or resting, and only one branch runs per call.
void Marine::Update() {
  if (Idle()) return;
  if (location) {
    if ((location->Status() & kNodeHostilePresent) && location->Id() != kCompartmentPlanet) {
      AttackHostile();
    } else if (post == kPostSearching) {
      if (AtStation()) SearchFor(kNodeHostilePresent);
    } else if (post == kPostAway) {
      // A ration takes off one kCrewHungry worth of hunger and leaves the remainder, at most one
      // ration a minute.
      if (hunger >= kCrewHungry && supplies > 0) {
        hunger = static_cast<uint16_t>(hunger - kCrewHungry);
        --supplies;
      }
    } else if (post == kPostPatient || post == kPostDetained || post == kPostOffDuty) {
      // Drops a half-finished preparation, so the next preparing order starts again from -1.
      countdown = 0;
      // Still armed: the marine is stationed at the deployment bay first and hands the equipment
      // back once there, in a later minute.
      if (flags & kCrewReady) {
        if (location->Id() == kCompartmentTroopDeploymentBay) {
          location->HandleEvent(kNodeEventTakeBack);
          Disarm();
          // Setting the same post again moves the station off the bay; off duty, that means the
          // troop's own quarters.
          SetPost(post);
        } else {
          SetStationNode(kCompartmentTroopDeploymentBay);
        }
      }
    } else if (post == kPostPreparing) {
      if (location->HasEquipment()) {
        // The first minute with equipment sets 15 and counts to 14 at once, so the issue falls in
        // the fifteenth such minute. Without equipment the count stands still.
        if (countdown == -1) countdown = kPreparationMinutes;
        if (countdown > 0) --countdown;
        if (countdown == 0 && location->HasEquipment()) {
          location->HandleEvent(kNodeEventIssue);
          Arm();
          if (post_previous == kNoPost)
            SetPost(kPostReadyToDeploy);
          else
            ReturnToPreviousPost();
        }
      }
    } else if (!(flags & (kCrewTransferPending | kCrewReady))) {
      // An unarmed marine on any remaining post, with no transfer pending, goes to prepare as soon
      // as a compartment with equipment is found.
      if (ShipNode* bay = location->FindByStatus(kNodeEquipment, location->Id()))
        MoveTo(kPostPreparing, bay->Id());
    }
  }
  CrewMember::Update();
}

int16_t Marine::HandleEvent(int16_t event) {
  if (event == kCrewEventCountdown) return countdown;
  if (event == kCrewEventHurry) {
    if (location && location->HasEquipment()) {
      // Takes four minutes off but stops at 0: 15 becomes 11, 3 becomes 0. A waiting -1 stays,
      // since it is not a running count.
      if (countdown > 3)
        countdown = static_cast<int8_t>(countdown - 4);
      else if (countdown > 0)
        countdown = 0;
    }
    return 0;
  }
  return CrewMember::HandleEvent(event);
}

void Marine::Injure(uint8_t amount) {
  // One draw picks which single item suffers. Rations and rounds are lost only on a second draw,
  // so they go far less often than ratings drop.
  switch (ship_draw(7)) {
    case 0:
      if (ship_draw(25) == 0) supplies = 0;
      break;
    case 1: armour = lowered(armour, amount); break;
    case 2: weapon = lowered(weapon, amount); break;
    case 3: kit1 = lowered(kit1, amount); break;
    case 4: kit2 = lowered(kit2, amount); break;
    case 5: gear = lowered(gear, amount); break;
    default:
      if (ship_draw(3) == 0 && ammunition > 0) --ammunition;
      break;
  }
  // The body takes the full amount whatever was hit; equipment absorbs nothing.
  CrewMember::Injure(amount);
}

void Marine::Activate(int16_t slot) {
  countdown = 0;
  CrewMember::Activate(slot);
}

int Marine::AttackHostile() {
  if (!location) return 0;
  auto hostile = [](const CrewMember& c) { return (c.Flags() & kCrewHostile) != 0; };
  CrewMember* target = pick_occupant(location, hostile);
  if (!target) return 0;
  // Between 5 and 29 points, to one hostile per call.
  target->Injure(static_cast<uint8_t>(5 + ship_draw(25)));
  return 1;
}

void Marine::Arm() {
  SetFlags(kCrewReady);
  supplies = 1;
  armour = weapon = gear = 100;
  ammunition = 10;
}

int Marine::Disarm() {
  // Must be counted before the fields are cleared. One point each for rations, armour, gear and
  // ammunition, the weapon not counted: armour 40, gear 15 and 3 rounds without rations make 3, so
  // the result is 1.
  const int worth = (supplies > 0) + (armour >= 15) + (gear >= 15) + (ammunition >= 3);
  ClearFlags(kCrewReady);
  supplies = 0;
  armour = weapon = gear = ammunition = 0;
  return worth >= 3 ? 1 : 0;
}

void Marine::SetEquipment(int armour_rating, int weapon_rating, int gear_rating, int rounds,
                          int rations) {
  // The casts do not clamp: ratings and rounds have to lie in 0..255, rations in -128..127.
  armour = static_cast<uint8_t>(armour_rating);
  weapon = static_cast<uint8_t>(weapon_rating);
  gear = static_cast<uint8_t>(gear_rating);
  ammunition = static_cast<uint8_t>(rounds);
  supplies = static_cast<int8_t>(rations);
}

// Writes the marine's six bytes ahead of the base record; Load reads in exactly this order.
void Marine::Save(ByteWriter& w) const {
  w.i8(countdown);
  w.u8(armour);
  w.u8(weapon);
  w.u8(gear);
  w.u8(ammunition);
  w.i8(supplies);
  CrewMember::Save(w);
}

bool Marine::Load(ByteReader& r) {
  // Checked before the first read, so a short record leaves the marine's fields as they were.
  if (r.remaining() < kMarineRecordSize) {
    r.skip(kMarineRecordSize);
    return false;
  }
  countdown = r.i8();
  armour = r.u8();
  weapon = r.u8();
  gear = r.u8();
  ammunition = r.u8();
  supplies = r.i8();
  return CrewMember::Load(r);
}
