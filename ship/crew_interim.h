// Interim crew classes: the persons of the roster as far as the player record's set-up
// uses them (creation in a defined state, activation, vacating, placing, posts, quarters).
// Replaced when the crew classes are built; the class tree and names are final.
#pragma once
#include <cstdint>

class ShipNode;

// Status flags.
constexpr int16_t kCrewVacant = 0x1;
// A bit of its own, but Activate and Vacate assign the whole flags word, so either call also
// removes kCrewDead.
constexpr int16_t kCrewActive = 0x2;
constexpr int16_t kCrewDead = 0x4;
// Post codes.
constexpr int16_t kPostOnStation = 301;
// The largest int16_t value, and the post that both a new and a vacated person hold.
constexpr int16_t kPostOffDuty = 0x7fff;

// Abstract base of everyone on the roster. It keeps two separate places, where the person is
// (location) and where the person belongs (station), each as a pointer with a matching id.
class CrewMember {
 public:
  // A new person is vacant and nowhere aboard, so that vacating or placing it before any
  // activation touches nothing undefined.
  CrewMember() = default;
  virtual ~CrewMember() = default;
  // Compartments are handed the address of a person (AddPerson, RemovePerson), so a copy would
  // name a location that never received it.
  CrewMember(const CrewMember&) = delete;
  CrewMember& operator=(const CrewMember&) = delete;

  virtual void SetPost(int16_t new_post);
  // Entry index in order of preference, or -1 when there is none, so a caller can count up from 0
  // until it reads -1.
  virtual int16_t QuartersId(int16_t index) const = 0;
  virtual int16_t Flags() const { return flags; }

  // Not virtual at this level: a call through a CrewMember pointer runs this version, even for an
  // Officer, Marine or Pilot object.
  void Activate(int16_t slot);
  // Not virtual either, so the overloads in Officer and Guest are reached only through those types
  // or their descendants.
  void Vacate();
  void PlaceIn(ShipNode* node);
  void SetLocation(ShipNode* node);
  void ClearLocation();
  void ClearStation();

  int16_t Post() const { return post; }
  // Tests the single bit, so other status bits may be set alongside it.
  bool IsActive() const { return (flags & kCrewActive) != 0; }
  ShipNode* Location() const { return location; }
  ShipNode* Station() const { return station; }
  int16_t CompartmentId() const { return location_id; }
  int16_t PersonId() const { return roster_slot; }
  int Level() const { return level; }

 protected:
  uint8_t level = 0;
  int8_t radio_silent = 0;
  uint8_t kit1 = 0;
  uint8_t kit2 = 0;
  ShipNode* location = nullptr;
  ShipNode* station = nullptr;
  // With post_previous this forms the post history; -1 marks an empty entry.
  int16_t post_before = -1;
  int16_t post_previous = -1;
  int16_t post = kPostOffDuty;
  // Together with the off-duty post and the null pointers this is the same state that Vacate
  // leaves behind.
  int16_t flags = kCrewVacant;
  int16_t away_mission = 0;
  int16_t away_location = 0;
  uint8_t recovery = 0;
  uint8_t weariness = 0;
  int8_t life = 0;
  int8_t fatigue = 0;
  uint16_t hunger = 0;
  int16_t experience = 0;
  // Mirrors location and must change with it; SetLocation does both.
  int16_t location_id = -1;
  int16_t station_id = -1;
  int16_t roster_slot = -1;
};

class Officer : public CrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
  virtual void Activate(int16_t slot);
  virtual void Vacate();

 protected:
  uint8_t mark = 0;
  // The level drawn at activation, kept apart from the working level.
  uint8_t base_level = 0;
};

class Commander : public Officer {};
class ChiefEngineer : public Officer {};
class FlightOfficer : public Officer {};
class CommsOfficer : public Officer {};
class NavigationOfficer : public Officer {};
class CombatOfficer : public Officer {};
class MedicalOfficer : public Officer {};
class ResearchEngineer : public Officer {};
class TacticalOfficer : public Officer {};

// Adds two flying ratings to the officer's level, each with a base copy taken at activation.
class Pilot : public Officer {
 public:
  int16_t QuartersId(int16_t index) const override;
  void Activate(int16_t slot) override;

 protected:
  uint8_t dogfighting = 0;
  uint8_t bombing = 0;
  int16_t sorties = 0;
  int16_t kills = 0;
  uint8_t base_dogfighting = 0;
  uint8_t base_bombing = 0;
  uint8_t pilot_spare = 0;
};

class ScorpionPilot : public Pilot {};
class NightwingPilot : public Pilot {};
class HellraiserPilot : public Pilot {};
class RoamerPilot : public Pilot {};
class LacePilot : public Pilot {};
class RoguePilot : public Pilot {};
class ShadowPilot : public Pilot {};
class StarfirePilot : public Pilot {};

class SystemEngineer : public CrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
};
class FlightEngineer : public CrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
};
class Medic : public CrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
};

// Still abstract, because QuartersId is left to the two troop classes.
class Marine : public CrewMember {
 public:
  virtual void Activate(int16_t slot);

 protected:
  uint8_t armour = 0;
  uint8_t weapon = 0;
  uint8_t gear = 0;
  uint8_t ammunition = 0;
  int8_t countdown = 0;
  int8_t supplies = 0;
};
class MarineTroop1 : public Marine {
 public:
  int16_t QuartersId(int16_t index) const override;
};
class MarineTroop2 : public Marine {
 public:
  int16_t QuartersId(int16_t index) const override;
};

class NonCrewMember : public CrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
};
class Guest : public NonCrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
  virtual void Vacate();
  const char* Name() const { return name; }

 private:
  // Holds at most 19 characters plus the terminator; the dashes are also what Guest::Vacate writes
  // back.
  char name[20] = "- - -";
};
class Prisoner : public NonCrewMember {
 public:
  int16_t QuartersId(int16_t index) const override;
};
class Intruder : public NonCrewMember {};
