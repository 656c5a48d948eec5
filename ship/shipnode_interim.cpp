// Interim compartments: links, systems and occupants.
#include "shipnode_interim.h"

#include <vector>

#include "crew_interim.h"
#include "shipsystem.h"

ShipNode::~ShipNode() = default;

ShipNode::ShipNode() {
  neighbours_.Init(1);
  systems_.Init(1);
  occupants_.Init(1);
}

void ShipNode::Setup(int16_t id, int16_t capacity, int16_t flags, const char* name,
                     int16_t key_system_id, uint16_t* alert_state, ShipSystem* life_support) {
  neighbours_.Init(1);
  systems_.Init(1);
  occupants_.Init(1);
  name_ = name ? name : "";
  id_ = id;
  capacity_ = capacity;
  static_flags_ = flags;
  key_system_id_ = key_system_id;
  alert_state_ = alert_state;
  life_support_ = life_support;
}

void ShipNode::AddSystem(ShipSystem* system) {
  systems_.Append(system);
  system->SetNode(this);
}

void ShipNode::RemoveSystem(ShipSystem* system) {
  systems_.Remove(system);
  system->ClearNode();
}

void ShipNode::AddPerson(CrewMember* person) {
  occupants_.Append(person);
  person->SetLocation(this);
}

void ShipNode::RemovePerson(CrewMember* person) {
  occupants_.Remove(person);
  person->ClearLocation();
}

ShipNode* ShipNode::FindById(int16_t id, const ShipNode* from) {
  // Breadth of the tree is small; an explicit stack keeps a damaged graph from recursing deep.
  std::vector<std::pair<ShipNode*, const ShipNode*>> stack{{this, from}};
  std::vector<const ShipNode*> seen;
  while (!stack.empty()) {
    auto [node, came_from] = stack.back();
    stack.pop_back();
    if (node->id_ == id) return node;
    bool visited = false;
    for (const ShipNode* s : seen) visited = visited || s == node;
    if (visited) continue;
    seen.push_back(node);
    for (int i = node->neighbours_.Count() - 1; i >= 0; --i) {
      ShipNode* next = node->neighbours_.ItemAt(i);
      if (next != came_from) stack.push_back({next, node});
    }
  }
  return nullptr;
}
