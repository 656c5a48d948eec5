// A new ship's compartments from the built-in layout: each compartment created with its class,
// alert binding and life support, the links, and where each ship system and each carried
// craft's systems are installed.
#include "crew.h"
#include "databases.h"
#include "linkedlist.h"
#include "playership.h"
#include "shipnode.h"
#include "shipnode_layout.h"

ShipNode* PlayerShip::NewCompartment(int16_t id) {
  if (id < 0 || id >= kCompartments) return nullptr;
  const CompartmentRow& row = kCompartmentLayout[id];

  ShipSystem* life_support = nullptr;
  switch (row.life_support) {
    case NodeLifeSupport::kNone: break;
    case NodeLifeSupport::kShip14: life_support = &systems[14]; break;
    case NodeLifeSupport::kShip5: life_support = &systems[5]; break;
    case NodeLifeSupport::kInterceptor:
      life_support =
          &interceptors[id - kCompartmentInterceptorFirst].systems[kInterceptorLifeSupport];
      break;
    case NodeLifeSupport::kShuttle:
      life_support = &shuttles[id - kCompartmentShuttleFirst].systems[kShuttleLifeSupport];
      break;
    case NodeLifeSupport::kAtv:
      life_support = &atvs[id - kCompartmentAtvFirst].systems[kAtvLifeSupport];
      break;
  }
  // Craft compartments and the two outer ones follow no alert state of the ship.
  const bool ship_compartment = row.life_support == NodeLifeSupport::kShip14 ||
                                row.life_support == NodeLifeSupport::kShip5;
  uint16_t* alert = ship_compartment ? &alert_state : nullptr;

  // The free space of the storage location that holds a store item; none before the
  // databases are loaded.
  auto space_of = [this](uint16_t item) -> uint16_t* {
    const int where = g_items_idx ? g_items_idx[item].StorageLocation() : kStorageLocations;
    return where < kStorageLocations ? &storage_space[where] : nullptr;
  };
  switch (row.node_class) {
    case NodeClass::kEquipment:
      return new EquipmentNode(&item_counts[kEquipmentNodeItem], space_of(kEquipmentNodeItem),
                               row.id, row.capacity, row.flags, row.name, row.key_system, alert,
                               life_support);
    case NodeClass::kProvisions:
      return new ProvisionNode(&item_counts[kProvisionNodeItem], space_of(kProvisionNodeItem),
                               row.id, row.capacity, row.flags, row.name, row.key_system, alert,
                               life_support);
    case NodeClass::kPlain: break;
  }
  return new ShipNode(row.id, row.capacity, row.flags, row.name, row.key_system, alert,
                      life_support);
}

void PlayerShip::BuildCompartments() {
  for (int16_t id = 0; id < kCompartments; ++id) node_list->Append(NewCompartment(id));
  for (const CompartmentRow& row : kCompartmentLayout)
    for (int16_t n : row.neighbours) Compartment(row.id)->AddNeighbour(Compartment(n));
}

void PlayerShip::PlaceSystems() {
  for (const CompartmentRow& row : kCompartmentLayout) {
    ShipNode* node = Compartment(row.id);
    for (int16_t id : row.systems) node->AddSystem(&systems[id]);
    switch (row.craft) {
      case NodeCraftSystems::kNone: break;
      case NodeCraftSystems::kInterceptorInBay:
        for (ShipSystem& s : interceptors[row.id - kCompartmentInterceptorBayFirst].systems)
          node->AddSystem(&s);
        break;
      case NodeCraftSystems::kShuttlesAndAtvs:
        for (ShuttleRecord& craft : shuttles)
          for (ShipSystem& s : craft.systems) node->AddSystem(&s);
        for (AtvRecord& craft : atvs)
          for (ShipSystem& s : craft.systems) node->AddSystem(&s);
        break;
    }
  }
}
