// A person's game minute: ageing, healing, hunger and fatigue, experience, and the walk to
// a meal, rest, treatment or back to the post. Every draw is one step of the game's random
// sequence, taken in this order.
#include "crew.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {
// Experience counts up to one level and keeps what is left over: 119 plus a draw of 2 makes 121,
// which raises the level by one and leaves 1.
constexpr int kExperiencePerLevel = 120;
}  // namespace

// Recovery, weariness and hunger act as running balances. This minute's draws are paid in first,
// then each later step spends a balance once it covers a price, so moving a step changes both the
// outcome and the draws that follow.
void CrewMember::Update() {
  if (IsVacant() || IsDead()) return;

  recovery = static_cast<uint8_t>(recovery + ship_draw(3));
  weariness = static_cast<uint8_t>(weariness + ship_draw(3));
  hunger = static_cast<uint16_t>(hunger + ship_draw(3));

  if (post != kPostOffDuty && post != kPostPatient && level < 100) {
    experience = static_cast<int16_t>(experience + ship_draw(3));
    if (experience >= kExperiencePerLevel) {
      ++level;
      experience = static_cast<int16_t>(experience - kExperiencePerLevel);
    }
  }

  if (flags & (kCrewInfected | kCrewRadiated)) {
    if (ship_draw(15) == 0) AddLife(-1);
    if (ship_draw(15) == 0) AddFatigue(1);
  }

  // One draw decides both effects: 0 costs life and adds fatigue, 1 and 2 add fatigue alone, and 3
  // to 29 do nothing.
  if (hunger >= kCrewHungry) {
    const int k = ship_draw(30);
    if (k == 0) AddLife(-1);
    if (k < 3) AddFatigue(1);
  }

  if (location) {
    UpdateInCompartment();
  } else {
    // The price falls as fatigue rises, so tired people tire faster. At fatigue 40 it is 20 - 10
    // plus 0 to 9, so 10 to 19 weariness buys one point of fatigue.
    const int t = 20 - fatigue / 4 + ship_draw(10);
    if (weariness >= t) {
      AddFatigue(1);
      weariness = static_cast<uint8_t>(weariness - t);
    }
  }

  // Exhaustion competes with healing for the same balance: the 10 points taken here are gone
  // before the healing step below looks at recovery.
  if (fatigue >= 100) {
    fatigue = 100;
    if (recovery >= 10) {
      AddLife(-1);
      recovery = static_cast<uint8_t>(recovery - 10);
    }
  }

  const int t = 10 + ship_draw(10);
  if (recovery >= t) {
    AddLife(1);
    recovery = static_cast<uint8_t>(recovery - t);
  }

  // Life may pass 100 in the steps above, since several of them add without looking at the cap.
  // Death is decided last, so a point healed this minute can still save someone.
  if (life > 100) life = 100;
  if (life <= 0) Die();
}

// Needs a non-null location, which Update checks before calling.
void CrewMember::UpdateInCompartment() {
  if (location->IsIrradiated() && ship_draw(5) == 0) SetFlags(kCrewRadiated);

  if ((kit1 < 75 || kit2 < 75) && location->IsKitStore()) kit1 = kit2 = 100;

  if (location->IsTraining()) {
    recovery = static_cast<uint8_t>(recovery + ship_draw(10));
    if (ship_draw(5) == 0) AddFatigue(-1);
    experience = static_cast<int16_t>(experience + ship_draw(6));
  } else if (!location->IsOperational() && post > kPostLastDeck) {
    // No air: get out, off duty or when badly hurt.
    AddLife(-(ship_draw(3) + 1));
    AddFatigue(ship_draw(3) + 1);
    if (post == kPostOffDuty || life < 25) {
      if (ShipNode* air = FindNode(kFindOperational)) MoveTo(kPostOffDuty, air->Id());
    }
  }

  // Treatment turns 5 recovery into a point of life, a better rate than the 10 to 19 asked by the
  // general healing step in Update, which still runs afterwards on what remains.
  if (location->IsMedical() && post == kPostPatient) {
    if (life < 100 && recovery >= 5) {
      AddLife(1);
      recovery = static_cast<uint8_t>(recovery - 5);
    }
    if (weariness >= 5) {
      weariness = static_cast<uint8_t>(weariness - 5);
      if (fatigue > 0) AddFatigue(-1);
    }
  }

  if (location->IsQuarters() && post == kPostOffDuty) {
    if (weariness >= 3) {
      weariness = static_cast<uint8_t>(weariness - 3);
      if (fatigue > 0) AddFatigue(-1);
    }
    if (recovery >= 3) {
      AddLife(1);
      recovery = static_cast<uint8_t>(recovery - 3);
    }
  } else {
    // Everyone not resting off duty in quarters tires here, patients included. At fatigue 50 the
    // price is 10 to 19 weariness.
    const int t = 20 - fatigue / 5 + ship_draw(10);
    if (weariness >= t) {
      AddFatigue(1);
      weariness = static_cast<uint8_t>(weariness - t);
    }
  }

  // The draw stands last in the condition, so it is taken only when a hungry person could eat
  // here. Moving it forward would shift the whole random sequence.
  if (hunger >= kCrewHungry && (post == kPostOffDuty || post == kPostPatient) &&
      location->HasProvisions() && ship_draw(5) == 0) {
    location->HandleEvent(kNodeEventIssue);
    hunger = static_cast<uint16_t>(hunger - kCrewHungry);
  }

  // Then the first of these that applies.
  if (flags & (kCrewInfected | kCrewRadiated)) {
    if (location->IsMedical()) {
      if (ship_draw(5) == 0) ClearFlags(kCrewInfected | kCrewRadiated);
    } else if (!(station && station->IsMedical() && post == kPostPatient)) {
      if (ShipNode* bay = FindNode(kFindMedical)) MoveTo(kPostPatient, bay->Id());
    }
  } else if (hunger >= kCrewHungry && !location->HasProvisions()) {
    const bool needs_meal = life < 50 || fatigue > 50 || post == kPostOffDuty;
    const bool meal_ahead = station && station->HasProvisions() && post == kPostOffDuty;
    if (needs_meal && !meal_ahead && post != kPostPatient) {
      if (ShipNode* meal = FindNode(kFindMeal)) MoveTo(kPostOffDuty, meal->Id());
    }
  } else if (life < 15 && post != kPostPatient) {
    // A null bay means either that the station is already medical or that none was found, and both
    // lead to quarters. A bay that is found but not operational leaves the person where they are.
    ShipNode* bay = station && station->IsMedical() ? nullptr : FindNode(kFindMedical);
    if (bay) {
      if (bay->IsOperational()) MoveTo(kPostPatient, bay->Id());
    } else {
      GoToQuarters();
    }
  } else if (fatigue > 85) {
    GoToQuarters();
  } else if (location_id == station_id && post_previous != kNoPost &&
             !(flags & kCrewTransferPending) && post != kPostPreparing) {
    if (life >= 90 && fatigue <= 10) {
      ReturnToPreviousPost();
    } else if (post == kPostOffDuty && !(station && station->IsQuarters())) {
      SetPost(kPostOffDuty);
    }
  }
}
