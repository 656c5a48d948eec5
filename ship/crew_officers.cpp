// The commander, the eight officers and the eight combat pilots: their stations, their
// minute, their records, and the cloning of a dead officer.
#include "crew.h"
#include "crew_common.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {
// Cloning: steps per ten points of life.
constexpr int kCloneStepsPerGrowth = 6;
// Ten growths of six steps each, 60 steps in all, bring a clone from 0 to 100 life.
constexpr int kCloneGrowth = 10;
}  // namespace

// ---- Officer ----

void Officer::SetOfficerPost(int16_t new_post, int16_t duty_station) {
  if (new_post != kPostOnStation) {
    // Qualified on purpose: a virtual call would land in the derived SetPost, which comes straight
    // back here.
    Officer::SetPost(new_post);
    return;
  }
  CrewMember::SetPost(new_post);
  SetStationNode(duty_station);
}

void Officer::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  // Other posts leave the station as it is at this level; SetOfficerPost handles the duty station.
  if (new_post == kPostOffDuty) SetStationNode(kCompartmentOfficersQuarters);
}

void Officer::Update() {
  // A dead officer gets no minute at all; cloning advances through HandleEvent instead.
  if (IsVacant() || IsDead()) return;
  // Rested and whole again: back to the station.
  if (post == kPostOffDuty && life == 100 && fatigue == 0 && !(flags & kCrewTransferPending))
    SetPost(kPostOnStation);
  CrewMember::Update();
}

int16_t Officer::QuartersId(int16_t index) const {
  return quarters_at(kOfficerQuarters, index);
}

void Officer::Activate(int16_t slot) {
  CrewMember::Activate(slot);
  mark = 0;
  // Follows the base call so that this level, 15 to 25, is the one that stands. base_level
  // preserves it for FinishCloning.
  level = base_level = static_cast<uint8_t>(15 + ship_draw(11));
}

void Officer::Vacate() { CrewMember::Vacate(); }

void Officer::Restore() { CrewMember::Restore(); }

// Cloning runs as a small state machine: start sets kCrewCloning, suspend and resume swap it with
// kCrewCloningSuspended, and each step event adds growth until life is full. The result is 1 only
// for the step that completes the clone.
int16_t Officer::HandleEvent(int16_t event) {
  switch (event) {
    case kCrewEventCloneStart:
      // Assigns the whole word, so every earlier status bit, including a suspended cloning, is
      // gone.
      flags = kCrewDead | kCrewCloning;
      recovery = 0;  // counts the cloning steps
      post = kPostPatient;
      return 0;
    case kCrewEventCloneSuspend:
      // The step count in recovery is not touched, so a resumed cloning continues where it
      // stopped.
      ClearFlags(kCrewCloning);
      SetFlags(kCrewCloningSuspended);
      return 0;
    case kCrewEventCloneResume:
      ClearFlags(kCrewCloningSuspended);
      SetFlags(kCrewCloning);
      return 0;
    case kCrewEventCloneStep:
      // Steps that arrive while cloning is suspended or was never started have no effect.
      if (!(flags & kCrewCloning)) return 0;
      ++recovery;
      if (recovery >= kCloneStepsPerGrowth) {
        AddLife(kCloneGrowth);
        // Carries over anything beyond a full growth; as steps come one at a time, 6 becomes 0.
        recovery = static_cast<uint8_t>(recovery - kCloneStepsPerGrowth);
        if (life > 99) {
          FinishCloning();
          return 1;
        }
      }
      return 0;
    default:
      return CrewMember::HandleEvent(event);
  }
}

void Officer::FinishCloning() {
  // Calls the base version, not Officer::Activate, which would draw a new base_level and clear
  // mark. The officer keeps the same roster slot.
  CrewMember::Activate(roster_slot);
  // Placed after the activation so that the clone ends with its original level.
  level = base_level;
  // Written directly instead of through SetPost, which could also move the station. With the
  // history empty, the clone has no earlier post to go back to.
  post = kPostPatient;
  post_previous = post_before = kNoPost;
}

void Officer::Save(ByteWriter& w) const {
  // The class's own bytes come first, then the base record; Load depends on that order.
  w.u8(base_level);
  w.u8(mark);
  CrewMember::Save(w);
}

bool Officer::Load(ByteReader& r) {
  // A record that is too short is skipped and refused before base_level or mark changes.
  if (r.remaining() < kOfficerRecordSize) {
    r.skip(kOfficerRecordSize);
    return false;
  }
  base_level = r.u8();
  mark = r.u8();
  return CrewMember::Load(r);
}

// ---- Commander and officers ----

void Commander::SetPost(int16_t new_post) { SetOfficerPost(new_post, kCompartmentBridge); }

void Commander::Update() {
  if (Idle()) return;
  // The resets below must come after this call, or whatever the minute adds to fatigue and hunger
  // would remain.
  Officer::Update();
  // The commander never tires or hungers.
  fatigue = 0;
  hunger = 0;
}

// The duty station is the only thing that differs between these officers; SetOfficerPost uses it
// for kPostOnStation alone.
void ChiefEngineer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentEngineering); }
void FlightOfficer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentBridge); }
void CommsOfficer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentBridge); }
void NavigationOfficer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentBridge); }
void CombatOfficer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentOperations); }
void MedicalOfficer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentMedibay); }
void ResearchEngineer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentResearchLab); }
void TacticalOfficer::SetPost(int16_t p) { SetOfficerPost(p, kCompartmentBridge); }

// The officers' personal names.
const char* ChiefEngineer::Name() const { return "TAVEK MORRAN"; }
const char* FlightOfficer::Name() const { return "ILSE VARDEN"; }
const char* CommsOfficer::Name() const { return "CORIN ASHDALE"; }
const char* NavigationOfficer::Name() const { return "NERA VOSKUIL"; }
const char* CombatOfficer::Name() const { return "BRAM TELLIC"; }
const char* MedicalOfficer::Name() const { return "SAIDA RUNKEL"; }
const char* ResearchEngineer::Name() const { return "OREN HALVIK"; }
const char* TacticalOfficer::Name() const { return "MIRA DOSSEN"; }

// ---- Pilot ----

void Pilot::SetPost(int16_t new_post) {
  // On-station and off-duty posts go straight to CrewMember::SetPost, because Officer::SetPost
  // would send an off-duty pilot to the officers' quarters.
  if (new_post == kPostOnStation) {
    CrewMember::SetPost(new_post);
    SetStationNode(kCompartmentFlightDeck);
  } else if (new_post == kPostOffDuty) {
    CrewMember::SetPost(new_post);
    SetStationNode(kCompartmentPersonnelQuarters2);
  } else if (new_post >= kPostPilot && new_post < kPostCopilot + 4) {
    CrewMember::SetPost(new_post);
    // Seats repeat every four posts: offsets 1 and 5 from kPostPilot both give interceptor 1.
    const int interceptor = (new_post - kPostPilot) % 4;  // pilot and copilot seats alike
    SetStationNode(static_cast<int16_t>(kCompartmentInterceptorFirst + interceptor));
  } else {
    Officer::SetPost(new_post);
  }
}

int16_t Pilot::QuartersId(int16_t index) const { return quarters_at(kCrewQuarters, index); }

void Pilot::Activate(int16_t slot) {
  // Both ratings, 5 to 15, are drawn before the officer's level, which fixes the order of random
  // draws.
  dogfighting = base_dogfighting = static_cast<uint8_t>(5 + ship_draw(11));
  bombing = base_bombing = static_cast<uint8_t>(5 + ship_draw(11));
  sorties = kills = 0;
  Officer::Activate(slot);
}

void Pilot::Restore() {
  // Raises the working ratings to the full 100; the base ratings stay as drawn.
  dogfighting = bombing = 100;
  Officer::Restore();
}

void Pilot::FinishCloning() {
  // A clone flies with the ratings of its first activation, not those gained since.
  dogfighting = base_dogfighting;
  bombing = base_bombing;
  Officer::FinishCloning();
}

// Three layers in one record: pilot, then officer, then crew member. A new field has to be added
// at the same place in Load.
void Pilot::Save(ByteWriter& w) const {
  w.u8(dogfighting);
  w.u8(bombing);
  w.i16(sorties);
  w.i16(kills);
  w.u8(base_dogfighting);
  w.u8(base_bombing);
  w.u8(pilot_spare);
  Officer::Save(w);
}

bool Pilot::Load(ByteReader& r) {
  if (r.remaining() < kPilotRecordSize) {
    r.skip(kPilotRecordSize);
    return false;
  }
  dogfighting = r.u8();
  bombing = r.u8();
  sorties = r.i16();
  kills = r.i16();
  base_dogfighting = r.u8();
  base_bombing = r.u8();
  // Read and written back unchanged, to keep the bytes that follow in place.
  pilot_spare = r.u8();
  return Officer::Load(r);
}
