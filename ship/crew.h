// The persons aboard the capital ship: the CrewMember class tree with one class per trade.
// The player record owns one object per roster slot; once a game minute the ship's cycle
// calls each person's Update, which moves them about the compartments to eat, rest, get
// treatment and work. The roster screens, the HUD and the flight code read the persons
// through the accessors here; the crew file stores each through Save and Load.
#pragma once
#include <cstdint>

#include "i32/bytes.h"

class ShipNode;

// Status flags; several may be set together.
constexpr int16_t kCrewVacant = 0x1;            // the roster place is empty
constexpr int16_t kCrewActive = 0x2;            // alive and aboard or away
constexpr int16_t kCrewDead = 0x4;
constexpr int16_t kCrewCloning = 0x8;           // a clone is being grown (with DEAD)
constexpr int16_t kCrewCloningSuspended = 0x10; // cloning halted (with DEAD)
constexpr int16_t kCrewReady = 0x40;            // a marine carrying combat equipment
constexpr int16_t kCrewInfected = 0x80;
constexpr int16_t kCrewRadiated = 0x100;
constexpr int16_t kCrewTransferPending = 0x200; // an assigned post not yet taken up
constexpr int16_t kCrewHostile = 0x400;         // added by Flags() of hostile people

// Post codes.
constexpr int16_t kPostLastSystem = 295;        // 0-295: repair the system with that id
constexpr int16_t kPostFirstDeck = 296;         // 296-299: decontaminate deck 0-3
constexpr int16_t kPostLastDeck = 300;          // 300 has no role but counts as a deck post
constexpr int16_t kPostOnStation = 301;
constexpr int16_t kPostPilot = 302;             // + interceptor 0-3
constexpr int16_t kPostCopilot = 306;           // + interceptor 0-3
constexpr int16_t kPostEvacuationPod = 310;     // + interceptor 0-3
constexpr int16_t kPostReadyingInterceptor = 314;  // + interceptor 0-3
constexpr int16_t kPostShuttleBayFirst = 318;   // 318-325 shuttle bay work
constexpr int16_t kPostShuttleBayLast = 325;
constexpr int16_t kPostTransporter = 326;
constexpr int16_t kPostShuttle = 327;           // + shuttle 0-3
constexpr int16_t kPostSearching = 331;
constexpr int16_t kPostAway = 332;              // away team member off the ship
constexpr int16_t kPostPatient = 333;           // in the medical bay
constexpr int16_t kPostDetained = 334;          // held in the detention hold
constexpr int16_t kPostEscaped = 335;
constexpr int16_t kPostHijacker = 336;          // + shuttle 0-3
constexpr int16_t kPostPreparing = 340;         // a marine preparing for combat
constexpr int16_t kPostReadyToDeploy = 341;
constexpr int16_t kPostExtract = 343;
constexpr int16_t kPostAtv = 344;               // + vehicle 0-3
constexpr int16_t kPostOffDuty = 0x7fff;
constexpr int16_t kNoPost = -1;

// Kinds of FindNode: what the person looks for.
constexpr int16_t kFindOperational = 4;
constexpr int16_t kFindQuarters = 8;
constexpr int16_t kFindMedical = 16;
constexpr int16_t kFindMeal = 32;

// Events of HandleEvent.
constexpr int16_t kCrewEventCountdown = 1;     // a marine's preparation minutes
constexpr int16_t kCrewEventCloneStart = 2;
constexpr int16_t kCrewEventCloneSuspend = 3;
constexpr int16_t kCrewEventCloneResume = 4;
constexpr int16_t kCrewEventCloneStep = 5;
constexpr int16_t kCrewEventCompartmentDamaged = 6;
constexpr int16_t kCrewEventHurry = 7;         // the combat officer hurries the marines

// Minutes after a meal from which a person is hungry.
constexpr int kCrewHungry = 480;

// Sizes of the person records of the crew file, per class family.
constexpr int kCrewRecordSize = 28;
constexpr int kOfficerRecordSize = 30;
constexpr int kPilotRecordSize = 39;
constexpr int kMarineRecordSize = 34;
constexpr int kGuestRecordSize = 48;
constexpr int kGuestNameSize = 20;

class CrewMember {
 public:
  // A new person is vacant and nowhere aboard, so that vacating or placing it before any
  // activation touches nothing undefined.
  CrewMember() = default;
  // Persons are deleted through base pointers by the roster.
  virtual ~CrewMember() = default;
  CrewMember(const CrewMember&) = delete;
  CrewMember& operator=(const CrewMember&) = delete;

  // ---- The virtual operations ----
  // Stores the post, clears the post history and sets the station the post belongs to.
  virtual void SetPost(int16_t new_post);
  // The person's game minute.
  virtual void Update();
  // The person's crew-file record; Load refuses a short record and leaves the person as it
  // was (the reader is then failed). Kit ratings and compartment pointers are not stored.
  virtual void Save(ByteWriter& w) const;
  virtual bool Load(ByteReader& r);
  virtual int16_t HandleEvent(int16_t event);
  // A compartment of a kind (kFind*) found from the location; none for other kinds.
  virtual ShipNode* FindNode(int16_t kind);
  // The i-th quarters in order of preference, -1 after the last.
  virtual int16_t QuartersId(int16_t index) const = 0;
  virtual int CanEnter(ShipNode* node);
  virtual void Injure(uint8_t amount);
  virtual void SetFlags(int16_t bits);
  virtual int16_t Flags() const { return flags; }

  // ---- State ----
  void Activate(int16_t slot);
  void Vacate();
  void Die();
  void Restore();
  void Revive();
  void ReturnToDuty();
  void Heal(int n);
  void Cure() { ClearFlags(kCrewInfected); }
  void ClearFlags(int16_t bits) { flags = static_cast<int16_t>(flags & ~bits); }

  // ---- Posts and places ----
  void MoveTo(int16_t new_post, int16_t compartment_id);
  void AssignPost(int16_t new_post, int16_t compartment_id);
  void CancelTransfer();
  void ReturnToPreviousPost();
  void ReleasePost(int16_t old_post);
  void SetStationNode(int16_t compartment_id);
  void SetStationBySystem(int16_t system_id);
  void PlaceIn(ShipNode* node);
  void SetLocation(ShipNode* node);
  void ClearLocation() { SetLocation(nullptr); }
  void ClearStation();
  void StepTowardStation();
  int MoveToStrongestNeighbour();
  void CheckEvacuation();

  // ---- Accessors ----
  int16_t Post() const { return post; }
  int16_t PreviousPost() const { return post_previous; }
  int16_t PostBefore() const { return post_before; }
  int Life() const { return life; }
  void SetLife(int n) { life = static_cast<int8_t>(n); }
  int FatigueFactor() const { return fatigue; }
  int Level() const { return level; }
  int Hunger() const { return hunger; }
  int Experience() const { return experience; }
  int Recovery() const { return recovery; }
  int Weariness() const { return weariness; }
  int Kit1() const { return kit1; }
  int Kit2() const { return kit2; }
  int RadioSilent() const { return radio_silent; }
  void SetRadioSilent(int on) { radio_silent = static_cast<int8_t>(on); }
  bool IsActive() const { return (flags & kCrewActive) != 0; }
  bool IsDead() const { return (flags & kCrewDead) != 0; }
  bool IsVacant() const { return (flags & kCrewVacant) != 0; }
  bool IsCloning() const { return (flags & (kCrewCloning | kCrewCloningSuspended)) != 0; }
  bool IsAvailable() const;
  bool AtStation() const { return location && location == station; }
  ShipNode* Location() const { return location; }
  ShipNode* Station() const { return station; }
  int16_t CompartmentId() const { return location_id; }
  int16_t StationId() const { return station_id; }
  int16_t PersonId() const { return roster_slot; }
  int16_t AwayMission() const { return away_mission; }
  void SetDeployParam(int16_t n) { away_mission = n; }
  int16_t AwayLocation() const { return away_location; }
  void SetAwayLocation(int16_t id) { away_location = id; }

  // ---- Texts and palette colours of the roster screens ----
  const char* StatusText() const;
  const char* AwayMissionText() const;
  int LifeColour() const;
  int FatigueColour() const;
  int StatusColour() const;
  int PostColour() const;
  int DisplayColour() const;

 protected:
  // Vacant, or dead without a clone growing: a class update does nothing.
  bool Idle() const { return IsVacant() || (IsDead() && !IsCloning()); }
  // Into quarters off duty, unless already heading there.
  void GoToQuarters();
  // A searching person's next station: a compartment with every status bit of the mask,
  // else a random neighbour; none of either keeps the station.
  void SearchFor(int16_t mask);
  void AddLife(int n) { life = static_cast<int8_t>(life + n); }
  void AddFatigue(int n) { fatigue = static_cast<int8_t>(fatigue + n); }

  uint8_t level = 0;
  int8_t radio_silent = 0;
  uint8_t kit1 = 0;
  uint8_t kit2 = 0;
  ShipNode* location = nullptr;
  ShipNode* station = nullptr;
  int16_t post_before = kNoPost;
  int16_t post_previous = kNoPost;
  int16_t post = kPostOffDuty;
  int16_t flags = kCrewVacant;
  int16_t away_mission = 0;
  int16_t away_location = 0;
  uint8_t recovery = 0;
  uint8_t weariness = 0;
  int8_t life = 0;
  int8_t fatigue = 0;
  uint16_t hunger = 0;
  int16_t experience = 0;
  int16_t location_id = -1;
  int16_t station_id = -1;
  int16_t roster_slot = -1;

 private:
  void UpdateInCompartment();
  // The found compartment, or the location itself when nothing was found.
  void SetStation(ShipNode* found);
};

// ---- Officers and pilots ----

class Officer : public CrewMember {
 public:
  void SetPost(int16_t new_post) override;
  void Update() override;
  void Save(ByteWriter& w) const override;
  bool Load(ByteReader& r) override;
  // Events 2-5 grow a clone of a dead officer; others as any person.
  int16_t HandleEvent(int16_t event) override;
  int16_t QuartersId(int16_t index) const override;

  virtual void Activate(int16_t slot);
  virtual void Vacate();
  virtual void Restore();
  // The officer's personal name (the pilot's call sign); none for the commander.
  virtual const char* Name() const = 0;
  virtual void FinishCloning();

  int Mark() const { return mark; }
  void SetMark(int m) { mark = static_cast<uint8_t>(m); }
  int BaseLevel() const { return base_level; }

 protected:
  // SetPost of an officer whose ON-STATION post is at the given compartment.
  void SetOfficerPost(int16_t new_post, int16_t duty_station);

  uint8_t mark = 0;
  uint8_t base_level = 0;
};

class Commander : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  void Update() override;
  const char* Name() const override { return nullptr; }
};

// The eight officers of slots 1-8, in slot order: each with its duty station and name.
class ChiefEngineer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class FlightOfficer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class CommsOfficer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class NavigationOfficer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class CombatOfficer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class MedicalOfficer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class ResearchEngineer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};
class TacticalOfficer : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  const char* Name() const override;
};

class Pilot : public Officer {
 public:
  void SetPost(int16_t new_post) override;
  void Save(ByteWriter& w) const override;
  bool Load(ByteReader& r) override;
  int16_t QuartersId(int16_t index) const override;
  void Activate(int16_t slot) override;
  void Restore() override;
  const char* Name() const override = 0;
  void FinishCloning() override;

  int Dogfighting() const { return dogfighting; }
  int Bombing() const { return bombing; }
  int Sorties() const { return sorties; }
  int Kills() const { return kills; }
  void AddKill() { kills = static_cast<int16_t>(kills + 1); }
  void AddSortie() { sorties = static_cast<int16_t>(sorties + 1); }

 protected:
  uint8_t dogfighting = 0;
  uint8_t bombing = 0;
  int16_t sorties = 0;
  int16_t kills = 0;
  uint8_t base_dogfighting = 0;
  uint8_t base_bombing = 0;
  uint8_t pilot_spare = 0;
};

// The pilots' call signs in roster order. The arena's commander flies interceptor 1 as the first
// pilot and goes by that call sign.
inline constexpr const char* kPilotCallSigns[] = {"SCORPION", "NIGHTWING", "HELLRAISER", "ROAMER",
                                                  "LACE",     "ROGUE",     "SHADOW",     "STARFIRE"};

class ScorpionPilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[0]; }
};
class NightwingPilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[1]; }
};
class HellraiserPilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[2]; }
};
class RoamerPilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[3]; }
};
class LacePilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[4]; }
};
class RoguePilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[5]; }
};
class ShadowPilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[6]; }
};
class StarfirePilot : public Pilot {
 public:
  const char* Name() const override { return kPilotCallSigns[7]; }
};

// ---- Engineers and medics ----

class SystemEngineer : public CrewMember {
 public:
  void SetPost(int16_t new_post) override;
  // Works one repair step, or cleans the deck's irradiated compartments one by one.
  void Update() override;
  int16_t QuartersId(int16_t index) const override;
  // The own station is always open to an engineer on a system or deck post.
  int CanEnter(ShipNode* node) override;
  // An engineer on a system or deck post does not take radiation sickness.
  void SetFlags(int16_t bits) override;
};

class FlightEngineer : public CrewMember {
 public:
  void SetPost(int16_t new_post) override;
  int16_t QuartersId(int16_t index) const override;
};

class Medic : public CrewMember {
 public:
  void SetPost(int16_t new_post) override;
  void Update() override;
  int16_t QuartersId(int16_t index) const override;
  virtual void TreatPatients();
};

// ---- Marines ----

class Marine : public CrewMember {
 public:
  void SetPost(int16_t new_post) override;
  void Update() override;
  void Save(ByteWriter& w) const override;
  bool Load(ByteReader& r) override;
  // 1 the preparation countdown; 7 hurries the preparation; others as any person.
  int16_t HandleEvent(int16_t event) override;
  // A hit first costs some equipment, then life.
  void Injure(uint8_t amount) override;

  virtual void Activate(int16_t slot);
  // Injures one hostile in the compartment: 1, or 0 when there is none.
  virtual int AttackHostile();

  void Arm();
  // Hands the equipment back: 1 when it was still worth a set.
  int Disarm();

  int Armour() const { return armour; }
  int Weapon() const { return weapon; }
  int Gear() const { return gear; }
  int Ammunition() const { return ammunition; }
  int Countdown() const { return countdown; }
  // Active and counting down the minutes of its preparation.
  bool IsPreparing() const { return IsActive() && countdown > 0; }
  int Supplies() const { return supplies; }
  void SetEquipment(int armour_rating, int weapon_rating, int gear_rating, int rounds,
                    int rations);

 protected:
  // SetPost of a troop: off duty goes to the troop's quarters and keeps the post history.
  void SetTroopPost(int16_t new_post, int16_t quarters);

  uint8_t armour = 0;
  uint8_t weapon = 0;
  uint8_t gear = 0;
  uint8_t ammunition = 0;
  int8_t countdown = 0;  // minutes of preparation left, -1 not started
  int8_t supplies = 0;
};

// The two troops differ in their quarters; their off-duty post keeps the post history.
class MarineTroop1 : public Marine {
 public:
  void SetPost(int16_t new_post) override;
  int16_t QuartersId(int16_t index) const override;
};

class MarineTroop2 : public Marine {
 public:
  void SetPost(int16_t new_post) override;
  int16_t QuartersId(int16_t index) const override;
};

// ---- People who are not crew ----

class NonCrewMember : public CrewMember {
 public:
  // An escaped person attacks, else sabotages, else wanders.
  void Update() override;
  int16_t QuartersId(int16_t index) const override;
  int16_t Flags() const override { return static_cast<int16_t>(flags | kCrewHostile); }

  // Injures one person who is not hostile: 1, or 0 when there is none.
  virtual int AttackCrew();
  // Now and then damages one system here: 1 when it did.
  virtual int Sabotage();
  // Now and then moves toward the strongest compartment: 1 when it tried.
  virtual int Wander();

 protected:
  // Flags() of those who are hostile only once they escaped.
  int16_t HostileWhenEscaped() const;
};

class Guest : public NonCrewMember {
 public:
  void SetPost(int16_t new_post) override;
  void Save(ByteWriter& w) const override;
  bool Load(ByteReader& r) override;
  int16_t QuartersId(int16_t index) const override;
  int16_t Flags() const override;

  virtual void Activate(int16_t slot, const char* guest_name);
  virtual void Vacate();
  const char* Name() const { return name; }

 private:
  char name[kGuestNameSize] = "- - -";
};

class Prisoner : public NonCrewMember {
 public:
  void SetPost(int16_t new_post) override;
  // A weak hold lets the prisoner escape.
  void Update() override;
  int16_t QuartersId(int16_t index) const override;
  int16_t Flags() const override;
};

class Intruder : public NonCrewMember {};
