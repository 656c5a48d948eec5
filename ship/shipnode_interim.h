// Interim compartments of the capital ship: what the player record's set-up and the crew
// use of the compartment class (construction, links, installed systems, occupants, status,
// the store compartments' events and the searches over the compartment tree). Replaced
// when the compartments are built.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "linkedlist.h"

class ShipNode;
class ShipSystem;
class CrewMember;
using NodeList = LinkedList<ShipNode>;
using SystemList = LinkedList<ShipSystem>;
using CrewList = LinkedList<CrewMember>;

// Status bits of Status(): static ones are stored, the others computed on each call.
constexpr int16_t kNodeIrradiated = 0x1;       // static
constexpr int16_t kNodeTraining = 0x2;         // static
constexpr int16_t kNodeOperational = 0x4;      // life support gives output (or none needed)
constexpr int16_t kNodeQuarters = 0x8;         // static
constexpr int16_t kNodeMedical = 0x10;         // static
constexpr int16_t kNodeProvisions = 0x20;      // a provision store with stock
constexpr int16_t kNodeEquipment = 0x40;       // static in the troop bay; a store with stock
constexpr int16_t kNodeKitStore = 0x80;        // static
constexpr int16_t kNodeHostilePresent = 0x100; // a hostile occupant not held in detention
constexpr int16_t kNodeOccupied = 0x200;       // occupants scanned before any hostile
constexpr int16_t kNodeCasualty = 0x400;       // an occupant with life below 90

// Events of the store compartments' HandleEvent: issue a set or a meal, take a set back.
constexpr int16_t kNodeEventIssue = 1;
constexpr int16_t kNodeEventTakeBack = 2;

// Compartment ids of the built-in layout that other code names.
constexpr int16_t kCompartmentTurboShaft = 1;
constexpr int16_t kCompartmentBridge = 3;
constexpr int16_t kCompartmentTransporterRoom = 5;
constexpr int16_t kCompartmentOperations = 6;
constexpr int16_t kCompartmentGalley = 8;
constexpr int16_t kCompartmentPersonnelQuarters1 = 9;
constexpr int16_t kCompartmentTroopQuarters1 = 10;
constexpr int16_t kCompartmentPersonnelQuarters2 = 11;
constexpr int16_t kCompartmentTroopQuarters2 = 12;
constexpr int16_t kCompartmentOfficersQuarters = 15;
constexpr int16_t kCompartmentDeck2AftCorridor = 16;
constexpr int16_t kCompartmentMedibay = 17;
constexpr int16_t kCompartmentResearchLab = 18;
constexpr int16_t kCompartmentDetentionHold = 19;
constexpr int16_t kCompartmentCargoBay1 = 20;
constexpr int16_t kCompartmentCargoBay2 = 21;
constexpr int16_t kCompartmentWeaponsPod1 = 23;
constexpr int16_t kCompartmentMineLaunchBay = 24;
constexpr int16_t kCompartmentWeaponsPod2 = 26;
constexpr int16_t kCompartmentProbeLaunchBay = 29;
constexpr int16_t kCompartmentEngineering = 30;
constexpr int16_t kCompartmentDeck3AftCorridor = 31;
constexpr int16_t kCompartmentFlightDeck = 32;
constexpr int16_t kCompartmentInterceptorBayFirst = 33;  // bays 1-4
constexpr int16_t kCompartmentEngineRoom = 37;
constexpr int16_t kCompartmentSdeckAftCorridor = 40;
constexpr int16_t kCompartmentShuttleLaunchBay = 41;
constexpr int16_t kCompartmentTroopDeploymentBay = 42;
constexpr int16_t kCompartmentFitnessCenter = 45;
constexpr int16_t kCompartmentLibrary = 46;
constexpr int16_t kCompartmentInterceptorFirst = 47;  // interceptors 1-4
constexpr int16_t kCompartmentShuttleFirst = 51;      // shuttles 1-4
constexpr int16_t kCompartmentAtvFirst = 55;          // all-terrain vehicles 1-4
constexpr int16_t kCompartmentPlanet = 59;

class ShipNode {
 public:
  ShipNode();
  virtual ~ShipNode();
  ShipNode(const ShipNode&) = delete;
  ShipNode& operator=(const ShipNode&) = delete;

  void Setup(int16_t id, int16_t capacity, int16_t flags, const char* name, int16_t key_system_id,
             uint16_t* alert_state, ShipSystem* life_support);

  // The static flags with the computed bits.
  virtual int16_t Status();
  // Events of the store compartments (kNodeEvent*); a plain compartment returns the event
  // unchanged.
  virtual int16_t HandleEvent(int16_t event);

  int16_t Id() const { return id_; }
  const char* Name() const { return name_.empty() ? nullptr : name_.c_str(); }
  int16_t Capacity() const { return capacity_; }
  int16_t StaticFlags() const { return static_flags_; }
  int16_t KeySystemId() const { return key_system_id_; }
  const uint16_t* AlertPointer() const { return alert_state_; }
  const ShipSystem* LifeSupport() const { return life_support_; }
  NodeList& Neighbours() { return neighbours_; }
  SystemList& Systems() { return systems_; }
  CrewList& Occupants() { return occupants_; }

  bool HasRoom() const { return occupants_.Count() < capacity_; }
  // Condition of the installed key system; 100 without one, -1 when it is not installed here.
  int Strength() const;
  int AlertState() const { return alert_state_ ? *alert_state_ : 0; }
  bool IsIrradiated() { return (Status() & kNodeIrradiated) != 0; }
  bool IsOperational() { return (Status() & kNodeOperational) != 0; }
  bool IsTraining() { return (Status() & kNodeTraining) != 0; }
  bool IsQuarters() { return (Status() & kNodeQuarters) != 0; }
  bool IsMedical() { return (Status() & kNodeMedical) != 0; }
  bool HasProvisions() { return (Status() & kNodeProvisions) != 0; }
  bool HasEquipment() { return (Status() & kNodeEquipment) != 0; }
  bool IsKitStore() { return (Status() & kNodeKitStore) != 0; }
  // One draw picks a neighbour; none (and no draw) without neighbours.
  ShipNode* RandomNeighbour();
  // The neighbour with the strongest key system, when one is stronger than this one.
  ShipNode* StrongestNeighbour();

  void AddNeighbour(ShipNode* node) { neighbours_.Append(node); }
  void RemoveNeighbour(ShipNode* node) { neighbours_.Remove(node); }
  void AddSystem(ShipSystem* system);
  void RemoveSystem(ShipSystem* system);
  void AddPerson(CrewMember* person);
  void RemovePerson(CrewMember* person);
  void SetFlags(int16_t bits);
  // Clearing the irradiation also clears the radiation sickness of everyone here.
  void ClearFlags(int16_t bits);
  // Hurts some of the people here (one draw each decides); the survivors leave when the
  // compartment no longer lets them stay.
  void InjureOccupants(int amount);
  // One repair step of an installed system: 1 when the repair finished, else 0.
  int RepairStepOf(int16_t system_id);

  // Searches over the compartment tree from here. `from` is the id of the neighbour the
  // walk came from, which is not entered again; callers pass their own id.
  ShipNode* FindById(int16_t id, int16_t from);
  ShipNode* NextHop(int16_t id, int16_t from);
  ShipNode* FindNodeOfSystem(int16_t system_id, int16_t from);
  // First every neighbour is tested (the `from` one too), then the same search runs from
  // every neighbour but `from`; a match needs every bit of the mask.
  ShipNode* FindByStatus(int16_t mask, int16_t from);

 private:
  // The compartments a search has entered. The links form a tree, where the `from` rule
  // alone ends every walk; a damaged layout can close a loop, and this still ends it.
  class Trail {
   public:
    explicit Trail(const ShipNode* start) : entered_{start} {}
    bool Enter(const ShipNode* node);

   private:
    std::vector<const ShipNode*> entered_;
  };
  ShipSystem* InstalledSystem(int16_t system_id) const;
  // This compartment when it matches, else the first match found below it.
  template <class Match>
  ShipNode* FindFirst(Match matches, int16_t from, Trail& trail);
  ShipNode* FindByStatus(int16_t mask, int16_t from, Trail& trail);

  NodeList neighbours_;
  SystemList systems_;
  CrewList occupants_;
  int16_t static_flags_ = 0;
  std::string name_;
  int16_t id_ = -1;
  int16_t capacity_ = 0;
  int16_t key_system_id_ = -1;
  uint16_t* alert_state_ = nullptr;
  ShipSystem* life_support_ = nullptr;
};

// A compartment that issues combat equipment from the stores (item 6).
class EquipmentNode : public ShipNode {
 public:
  EquipmentNode(uint16_t* stock, uint16_t* storage_space)
      : stock(stock), storage_space(storage_space) {}
  int16_t Status() override;
  int16_t HandleEvent(int16_t event) override;
  uint16_t* stock;
  uint16_t* storage_space;
};

// A compartment that issues meals from the stores (item 26).
class ProvisionNode : public ShipNode {
 public:
  ProvisionNode(uint16_t* stock, uint16_t* storage_space)
      : stock(stock), storage_space(storage_space) {}
  int16_t Status() override;
  int16_t HandleEvent(int16_t event) override;
  uint16_t* stock;
  uint16_t* storage_space;
};
