// The compartments of the capital ship: 60 nodes joined into a tree (decks of corridors and
// rooms hung from a turbo shaft, the craft bays, the carried craft, and the planet). Each
// knows its neighbours, the systems installed in it and the people in it, and tells the crew
// where to rest, eat, be treated or find equipment. The player record owns the list of all
// compartments; the crew, the engineering and the craft operations search and change them
// here. The built-in layout of a new ship is the table in shipnode_layout.h.
#pragma once
#include <cstdint>
#include <string>

#include "i32/bytes.h"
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

// Compartments of the ship, ids 0-59, each at the place of its id in the ship's list.
constexpr int kCompartments = 60;
// A compartment's name in the crew file is at most this long.
constexpr int kNodeNameMax = 62;
// The first word of a link record of the crew file.
constexpr uint16_t kNodeLinkRecord = 9998;

// Compartment ids of the built-in layout that other code names.
constexpr int16_t kCompartmentHull = 0;
constexpr int16_t kCompartmentTurboShaft = 1;
constexpr int16_t kCompartmentDeck1ForeCorridor = 2;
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
constexpr int16_t kCompartmentPlanet = 59;            // people on the ground

class ShipNode {
 public:
  // No lists' contents, no name, id and key system -1, capacity and flags 0.
  ShipNode();
  ShipNode(int16_t id, int16_t capacity, int16_t flags, const char* name, int16_t key_system_id,
           uint16_t* alert_state = nullptr, ShipSystem* life_support = nullptr);
  // Frees the name and the lists, not what they refer to.
  virtual ~ShipNode();
  ShipNode(const ShipNode&) = delete;
  ShipNode& operator=(const ShipNode&) = delete;

  // Empties the lists and takes a copy of the name (none for a null one) and the rest.
  void Setup(int16_t id, int16_t capacity, int16_t flags, const char* name, int16_t key_system_id,
             uint16_t* alert_state, ShipSystem* life_support);

  // The static flags with the computed bits.
  virtual int16_t Status();
  // Events of the store compartments (kNodeEvent*); a plain compartment returns the event
  // unchanged.
  virtual int16_t HandleEvent(int16_t event);

  int16_t Id() const { return id_; }
  // Null for a compartment without a name.
  const char* Name() const { return has_name_ ? name_.c_str() : nullptr; }
  int16_t Capacity() const { return capacity_; }
  int16_t StaticFlags() const { return static_flags_; }
  int16_t KeySystemId() const { return key_system_id_; }
  const uint16_t* AlertPointer() const { return alert_state_; }
  const ShipSystem* LifeSupport() const { return life_support_; }
  // The record-file loader binds these again after Read.
  void SetAlertPointer(uint16_t* alert_state) { alert_state_ = alert_state; }
  void SetLifeSupport(ShipSystem* life_support) { life_support_ = life_support; }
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
  void SetOccupantsPost(int16_t post);
  // Everyone here dies; with `from` other than -1 the killing spreads to every neighbour
  // but `from`, so the whole tree away from `from` is emptied.
  void KillAll(int16_t from);
  // Hurts some of the people here (one draw each decides); the survivors leave when the
  // compartment no longer lets them stay.
  void InjureOccupants(int amount);
  // One repair step of an installed system: 1 when the repair finished, else 0.
  int RepairStepOf(int16_t system_id);

  // Searches over the compartment tree from here. `from` is the id of the neighbour the
  // walk came from, which is not entered again; callers pass their own id. A compartment
  // a search has already entered counts as not found, so a loop in a damaged layout ends.
  ShipNode* FindById(int16_t id, int16_t from);
  // The neighbour through which the compartment with the id is reached.
  ShipNode* NextHop(int16_t id, int16_t from);
  ShipNode* FindNodeOfSystem(int16_t system_id, int16_t from);
  ShipNode* FindNodeOfPerson(int16_t roster_slot, int16_t from);
  // First every neighbour is tested (the `from` one too), then the same search runs from
  // every neighbour but `from`; a match needs every bit of the mask. The start itself is
  // tested only by the first pass of a neighbour's search.
  ShipNode* FindByStatus(int16_t mask, int16_t from);

  // The compartment's record of the crew file: name with its NUL, id, capacity, static flags
  // and key system. Read refuses (false) a stream that ends early or a name longer than
  // kNodeNameMax; the lists are emptied either way.
  void Write(ByteWriter& w) const;
  bool Read(ByteReader& r);
  // One link record per neighbour, in list order: kNodeLinkRecord, own id, neighbour id.
  void WriteLinks(ByteWriter& w) const;

 private:
  class Trail;
  ShipSystem* InstalledSystem(int16_t system_id) const;
  // This compartment when it matches, else the first match found below it.
  template <class Match>
  ShipNode* FindFirst(const Match& matches, int16_t from, Trail& trail);
  ShipNode* FindByStatus(int16_t mask, int16_t from, Trail& trail);
  void KillAll(int16_t from, Trail& trail);
  void EmptyLists();

  NodeList neighbours_;
  SystemList systems_;
  CrewList occupants_;
  int16_t static_flags_ = 0;
  std::string name_;
  bool has_name_ = false;
  int16_t id_ = -1;
  int16_t capacity_ = 0;
  int16_t key_system_id_ = -1;
  uint16_t* alert_state_ = nullptr;
  ShipSystem* life_support_ = nullptr;
};

// A compartment that issues an item of the stores: the item's count and the free space of
// its storage location (none before the databases are loaded).
class StoreNode : public ShipNode {
 public:
  StoreNode(uint16_t* stock, uint16_t* storage_space)
      : stock(stock), storage_space(storage_space) {}
  StoreNode(uint16_t* stock, uint16_t* storage_space, int16_t id, int16_t capacity,
            int16_t flags, const char* name, int16_t key_system_id,
            uint16_t* alert_state = nullptr, ShipSystem* life_support = nullptr)
      : ShipNode(id, capacity, flags, name, key_system_id, alert_state, life_support),
        stock(stock),
        storage_space(storage_space) {}
  uint16_t* stock;
  uint16_t* storage_space;

 protected:
  // The status with a bit added while the stock is not 0.
  int16_t StatusWhileStocked(int16_t bit) {
    return static_cast<int16_t>(ShipNode::Status() | (stock && *stock != 0 ? bit : 0));
  }
};

// A compartment that issues combat equipment from the stores (item 6): a set takes two
// units of storage space.
class EquipmentNode : public StoreNode {
 public:
  using StoreNode::StoreNode;
  int16_t Status() override { return StatusWhileStocked(kNodeEquipment); }
  int16_t HandleEvent(int16_t event) override;
};

// A compartment that issues meals from the stores (item 26); the last one is never given.
class ProvisionNode : public StoreNode {
 public:
  using StoreNode::StoreNode;
  int16_t Status() override { return StatusWhileStocked(kNodeProvisions); }
  int16_t HandleEvent(int16_t event) override;
};
