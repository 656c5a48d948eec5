// Interim compartments of the capital ship: the part of the compartment class that the
// player record's set-up uses (construction, links, installed systems, occupants, search
// by id). Replaced when the compartments are built.
#pragma once
#include <cstdint>
#include <string>

#include "linkedlist.h"

class ShipNode;
class ShipSystem;
class CrewMember;
using NodeList = LinkedList<ShipNode>;
using SystemList = LinkedList<ShipSystem>;
using CrewList = LinkedList<CrewMember>;

// Static status bits.
constexpr int16_t kNodeIrradiated = 0x1;
constexpr int16_t kNodeQuarters = 0x8;
constexpr int16_t kNodeMedical = 0x10;
constexpr int16_t kNodeEquipment = 0x40;
constexpr int16_t kNodeKitStore = 0x80;

class ShipNode {
 public:
  ShipNode();
  virtual ~ShipNode();
  ShipNode(const ShipNode&) = delete;
  ShipNode& operator=(const ShipNode&) = delete;

  void Setup(int16_t id, int16_t capacity, int16_t flags, const char* name, int16_t key_system_id,
             uint16_t* alert_state, ShipSystem* life_support);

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

  void AddNeighbour(ShipNode* node) { neighbours_.Append(node); }
  void RemoveNeighbour(ShipNode* node) { neighbours_.Remove(node); }
  void AddSystem(ShipSystem* system);
  void RemoveSystem(ShipSystem* system);
  void AddPerson(CrewMember* person);
  void RemovePerson(CrewMember* person);

  // This compartment or the one with the id reachable from here (never back through from).
  ShipNode* FindById(int16_t id, const ShipNode* from = nullptr);

 private:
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

// Compartments that draw on one store item (combat equipment, provisions).
class EquipmentNode : public ShipNode {
 public:
  EquipmentNode(uint16_t* stock, uint16_t* storage_space) : stock(stock), storage_space(storage_space) {}
  uint16_t* stock;
  uint16_t* storage_space;
};

class ProvisionNode : public ShipNode {
 public:
  ProvisionNode(uint16_t* stock, uint16_t* storage_space) : stock(stock), storage_space(storage_space) {}
  uint16_t* stock;
  uint16_t* storage_space;
};
