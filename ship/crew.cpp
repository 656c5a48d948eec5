// Every person's state, posts and places, the base virtual operations, the person record
// of the crew file, and the texts and colours of the roster screens.
#include "crew.h"

#include "playership.h"
#include "shipdraw.h"
#include "shipnode.h"

// ---- State ----

void CrewMember::Activate(int16_t slot) {
  life = 100;
  fatigue = 0;
  level = static_cast<uint8_t>(5 + ship_draw(15));
  flags = kCrewActive;
  recovery = weariness = 0;
  hunger = 0;
  experience = 0;
  radio_silent = 0;
  away_mission = away_location = 0;
  // The compartment pointers are dropped without telling the compartment, so a person still listed
  // in one has to be taken out first, as Vacate does.
  location = station = nullptr;
  location_id = station_id = -1;
  post = post_previous = post_before = kNoPost;
  roster_slot = slot;
  kit1 = kit2 = 100;
}

void CrewMember::Vacate() {
  // Has to come before ClearLocation, which forgets the compartment that lists the person.
  if (location) location->RemovePerson(this);
  life = fatigue = 0;
  level = 0;
  flags = kCrewVacant;
  post = kPostOffDuty;
  post_previous = post_before = kNoPost;
  ClearLocation();
  ClearStation();
}

void CrewMember::Die() {
  if (IsVacant()) return;
  life = 0;
  fatigue = 100;
  // A plain assignment, not SetFlags: active, infected, cloning and pending-transfer marks all go
  // at once.
  flags = kCrewDead;
  post = kPostOffDuty;
  post_previous = post_before = kNoPost;
  if (location) location->RemovePerson(this);
}

void CrewMember::Restore() {
  life = 100;
  fatigue = 0;
  level = 100;
  if (IsDead()) {
    // Brought back alive: the dead mark goes with the active one coming.
    ClearFlags(kCrewDead);
    SetFlags(kCrewActive);
    // Written directly, so the station and the post history stay as they were.
    post = kPostOffDuty;
  }
  ClearFlags(kCrewInfected | kCrewCloning | kCrewCloningSuspended);
}

void CrewMember::Revive() {
  if (life > 0) life = 100;
  fatigue = 0;
  level = static_cast<uint8_t>(5 + ship_draw(15));
  flags = kCrewActive;
  recovery = weariness = 0;
  hunger = 0;
}

void CrewMember::ReturnToDuty() {
  life = 100;
  recovery = weariness = 0;
  // Cleared here because an override of SetPost may keep the history.
  post_previous = post_before = kNoPost;
  // Tested before the flags are overwritten: the dead come back off duty, the living on station.
  if (IsDead()) {
    flags = kCrewActive;
    SetPost(kPostOffDuty);
  } else {
    SetPost(kPostOnStation);
  }
}

void CrewMember::Heal(int n) {
  // Summed as int because 90 + 50 = 140 would wrap in the int8_t field; the cap brings it to 100
  // first.
  const int healed = life + n;
  life = static_cast<int8_t>(healed > 100 ? 100 : healed);
}

bool CrewMember::IsAvailable() const {
  return IsActive() && (post == kPostOnStation || post == kPostOffDuty);
}

// ---- Posts and places ----

void CrewMember::MoveTo(int16_t new_post, int16_t compartment_id) {
  post_before = post_previous;
  post_previous = post;
  post = new_post;
  SetStationNode(compartment_id);
}

void CrewMember::AssignPost(int16_t new_post, int16_t compartment_id) {
  // A second assignment is refused while one is pending, so post_previous still holds the post
  // that CancelTransfer goes back to.
  if (flags & kCrewTransferPending) return;
  MoveTo(new_post, compartment_id);
  SetFlags(kCrewTransferPending);
}

void CrewMember::CancelTransfer() {
  if (!(flags & kCrewTransferPending)) return;
  ClearFlags(kCrewTransferPending);
  ReturnToPreviousPost();
}

void CrewMember::ReturnToPreviousPost() {
  if (post_previous == kNoPost) {
    SetPost(kPostOffDuty);
    return;
  }
  const int16_t previous = post_previous;
  // The base SetPost wipes both history fields again, so this shift lasts only where an override
  // keeps them.
  post_previous = post_before;
  post_before = kNoPost;
  SetPost(previous);
}

// Purges the post from the history before leaving it, or the person could return to the very post
// being released. With post 5, previous 5 and before 301, releasing 5 makes 301 the previous post,
// and the person then goes back to 301.
void CrewMember::ReleasePost(int16_t old_post) {
  if (post_before == old_post) post_before = kNoPost;
  if (post_previous == old_post) {
    post_previous = post_before;
    post_before = kNoPost;
  }
  if (post == old_post) ReturnToPreviousPost();
}

// Without a location nothing is reachable, and the station is cleared with it.
void CrewMember::SetStation(ShipNode* found) {
  // Falling back to the location makes an unreachable target count as reached, so the person stays
  // put instead of heading nowhere.
  station = found ? found : location;
  station_id = station ? station->Id() : -1;
}

void CrewMember::SetStationNode(int16_t compartment_id) {
  if (compartment_id == -1) return;
  SetStation(location ? location->FindById(compartment_id, location->Id()) : nullptr);
}

void CrewMember::SetStationBySystem(int16_t system_id) {
  SetStation(location ? location->FindNodeOfSystem(system_id, location->Id()) : nullptr);
}

void CrewMember::PlaceIn(ShipNode* node) {
  node->AddPerson(this);
  station = node;
  station_id = node->Id();
}

// Changes only the person's own pointer and id, keeping the two in step; the compartment is not
// told.
void CrewMember::SetLocation(ShipNode* node) {
  location = node;
  location_id = node ? node->Id() : -1;
}

void CrewMember::ClearStation() {
  station = nullptr;
  station_id = -1;
}

// Moves at most one compartment per call. Entry is checked before the person is removed, so a
// refusal leaves them where they were.
void CrewMember::StepTowardStation() {
  if (!location || location == station) return;
  ShipNode* next = location->NextHop(station_id, location->Id());
  if (!next || !CanEnter(next)) return;
  location->RemovePerson(this);
  next->AddPerson(this);
}

// Skips CanEnter, so neither strength nor room stops this move. The station is unchanged, and
// later steps lead back toward it.
int CrewMember::MoveToStrongestNeighbour() {
  ShipNode* next = location ? location->StrongestNeighbour() : nullptr;
  if (!next) return 0;
  location->RemovePerson(this);
  next->AddPerson(this);
  return 1;
}

void CrewMember::CheckEvacuation() {
  if (IsActive() && location && location->AlertState() == kAlertEvacuate) StepTowardStation();
}

// The location is used unchecked, so the caller must make sure there is one.
void CrewMember::SearchFor(int16_t mask) {
  ShipNode* next = location->FindByStatus(mask, location->Id());
  if (!next) next = location->RandomNeighbour();
  if (next) SetStationNode(next->Id());
}

void CrewMember::GoToQuarters() {
  if (station && station->IsQuarters() && post == kPostOffDuty) return;
  ShipNode* quarters = FindNode(kFindQuarters);
  // Only the first reachable quarters are considered; if they are not operational, post and
  // station stay unchanged. MoveTo keeps the old post in the history.
  if (quarters && quarters->IsOperational()) MoveTo(kPostOffDuty, quarters->Id());
}

// ---- Base virtual operations ----

void CrewMember::SetPost(int16_t new_post) {
  post = new_post;
  // Posts not matched below leave the station as it is. A ranged post maps by its offset: 329 is
  // kPostShuttle + 2, hence the third shuttle compartment.
  post_previous = post_before = kNoPost;
  if (new_post == kPostTransporter) {
    SetStationNode(kCompartmentTransporterRoom);
  } else if (new_post >= kPostShuttle && new_post < kPostShuttle + 4) {
    SetStationNode(static_cast<int16_t>(kCompartmentShuttleFirst + new_post - kPostShuttle));
  } else if (new_post == kPostPatient) {
    SetStationNode(kCompartmentMedibay);
  } else if (new_post == kPostDetained) {
    SetStationNode(kCompartmentDetentionHold);
  } else if (new_post >= kPostAtv && new_post < kPostAtv + 4) {
    SetStationNode(static_cast<int16_t>(kCompartmentAtvFirst + new_post - kPostAtv));
  }
}

int16_t CrewMember::HandleEvent(int16_t event) {
  // The entry test is reused on the compartment the person is already in: by the base rule someone
  // off duty leaves below strength 25, others at 9 or less.
  if (event == kCrewEventCompartmentDamaged && location && !CanEnter(location))
    MoveToStrongestNeighbour();
  return 0;
}

ShipNode* CrewMember::FindNode(int16_t kind) {
  if (!location) return nullptr;
  const int16_t here = location->Id();
  switch (kind) {
    case kFindOperational:
    case kFindMedical:
      return location->FindByStatus(kind, here);
    case kFindQuarters:
      // Ends only at a match or at -1, so every QuartersId override must return -1 after its last
      // entry.
      for (int16_t i = 0;; ++i) {
        const int16_t id = QuartersId(i);
        if (id == -1) return nullptr;
        if (ShipNode* found = location->FindById(id, here)) return found;
      }
    case kFindMeal:
      for (int16_t id : {kCompartmentGalley, kCompartmentMedibay})
        if (ShipNode* found = location->FindById(id, here)) return found;
      return nullptr;
    default:
      return nullptr;
  }
}

int CrewMember::CanEnter(ShipNode* node) {
  const int strength = node->Strength();
  // At strength 20 a person off duty is turned away, while one on a post may enter if there is
  // room.
  if (post == kPostOffDuty && strength < 25) return 0;
  return strength > 9 && node->HasRoom() ? 1 : 0;
}

void CrewMember::Injure(uint8_t amount) {
  // An amount equal to life already kills, so the subtraction below leaves at least 1.
  if (amount >= life) {
    Die();
    return;
  }
  life = static_cast<int8_t>(life - amount);
  // The hit tires only when the remaining life is 50 or less: 60 less 15 gives 45 and adds 15
  // fatigue, 60 less 5 adds none.
  if (life <= 50) {
    const int tired = fatigue + amount;
    fatigue = static_cast<int8_t>(tired > 100 ? 100 : tired);
  }
}

void CrewMember::SetFlags(int16_t bits) { flags = static_cast<int16_t>(flags | bits); }

// ---- The person record ----

void CrewMember::Save(ByteWriter& w) const {
  w.u8(level);
  w.i8(radio_silent);
  w.i16(location_id);
  w.i16(station_id);
  w.i16(post_before);
  w.i16(post_previous);
  w.i16(post);
  w.i16(flags);
  w.i16(away_mission);
  w.i16(away_location);
  w.i8(life);
  w.i8(fatigue);
  w.u8(recovery);
  w.u8(weariness);
  w.u16(hunger);
  w.i16(experience);
  w.i16(roster_slot);
}

bool CrewMember::Load(ByteReader& r) {
  // Checked before any field is written, so a short record cannot leave the person half loaded.
  if (r.remaining() < kCrewRecordSize) {
    r.skip(kCrewRecordSize);  // fails the reader
    return false;
  }
  level = r.u8();
  radio_silent = r.i8();
  location_id = r.i16();
  station_id = r.i16();
  post_before = r.i16();
  post_previous = r.i16();
  post = r.i16();
  flags = r.i16();
  away_mission = r.i16();
  away_location = r.i16();
  life = r.i8();
  fatigue = r.i8();
  recovery = r.u8();
  weariness = r.u8();
  hunger = r.u16();
  experience = r.i16();
  roster_slot = r.i16();
  // The crew file's reader links the person into its compartments from the two ids.
  location = station = nullptr;
  return r.ok();
}

// ---- Texts and colours ----

const char* CrewMember::StatusText() const {
  const bool infected = flags & kCrewInfected;
  const bool radiated = flags & kCrewRadiated;
  const bool ready = flags & kCrewReady;
  if (infected && radiated && ready) return "RA/IN/RD";
  if (radiated && ready) return "RAD/RDY";
  // Also shown for someone infected as well but not ready.
  if (radiated) return "RADIATED";
  if (infected && ready) return "INF/RDY";
  if (infected) return "INFECTED";
  if (ready) return "READY";
  // Tested before DEAD, since a person being cloned carries the dead flag too.
  if (IsCloning()) return "CLONING";
  if (IsActive()) return "ACTIVE";
  if (IsDead()) return "DEAD";
  return "VACANT";
}

const char* CrewMember::AwayMissionText() const {
  static const char* const texts[] = {"NONE", "S & D", "PATROL", "REPAIR", "STRIKE"};
  return away_mission >= 0 && away_mission < 5 ? texts[away_mission] : "UNKNOWN";
}

namespace {
// Palette indices of the roster screens.
constexpr int kColourGood = 10;
constexpr int kColourWarning = 14;
constexpr int kColourBad = 12;
}  // namespace

int CrewMember::LifeColour() const {
  return life < 15 ? kColourBad : life >= 90 ? kColourGood : kColourWarning;
}

int CrewMember::FatigueColour() const {
  return fatigue > 85 ? kColourBad : fatigue <= 10 ? kColourGood : kColourWarning;
}

int CrewMember::StatusColour() const {
  // An exact comparison: vacant together with another flag does not match.
  if (flags == kCrewVacant) return 7;
  if (IsCloning()) return 5;
  if (IsDead()) return 8;
  if (flags & (kCrewInfected | kCrewRadiated)) return 6;
  return kColourGood;
}

int CrewMember::PostColour() const {
  return post == kPostOffDuty ? kColourGood : post == kPostPatient ? kColourWarning : 11;
}

int CrewMember::DisplayColour() const {
  // The first colour that is not good wins, in this order. A healthy person on station shows 11
  // from the post; with life 50 the warning colour 14 comes first.
  for (int colour : {StatusColour(), LifeColour(), FatigueColour(), PostColour()})
    if (colour != kColourGood) return colour;
  return kColourGood;
}
