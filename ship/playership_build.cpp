// The built-in compartment layout of a new ship: the 60 compartments with their links, and
// where each ship system and each carried craft's systems are installed.
#include "crew.h"
#include "databases.h"
#include "linkedlist.h"
#include "playership.h"
#include "shipnode_interim.h"

namespace {

// Which system keeps a compartment operational.
enum class LifeSupport { kNone, kS14, kS5, kInterceptor, kShuttle, kAtv };
// The compartment's class: plain, combat-equipment store or provision store.
enum class NodeClass { kPlain, kEquipment, kProvisions };

struct CompartmentPlan {
  int16_t id;
  const char* name;
  int16_t capacity;
  int16_t flags;
  int16_t key_system;  // global id, -1 none
  LifeSupport life_support;
  NodeClass node_class;
};

using LS = LifeSupport;
using NC = NodeClass;

constexpr CompartmentPlan kLayout[kCompartments] = {
    {0, "DREADHULL", 0, 0, -1, LS::kNone, NC::kPlain},
    {1, "TURBO SHAFT", 10, 0, -1, LS::kS14, NC::kPlain},
    {2, "DECK 1 FORE CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {3, "BRIDGE", 50, 0, 1, LS::kS14, NC::kPlain},
    {4, "DECK 1 MID CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {5, "TRANSPORTER ROOM", 10, kNodeKitStore, 6, LS::kS5, NC::kPlain},
    {6, "OPERATIONS", 25, kNodeKitStore, 7, LS::kS5, NC::kPlain},
    {7, "DECK 1 AFT CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {8, "GALLEY", 25, 0, -1, LS::kS5, NC::kProvisions},
    {9, "PERSONNEL QTRS 1", 25, kNodeQuarters, 8, LS::kS5, NC::kPlain},
    {10, "TROOP QTRS 1", 20, kNodeQuarters, 9, LS::kS5, NC::kPlain},
    {11, "PERSONNEL QTRS 2", 25, kNodeQuarters, 10, LS::kS5, NC::kPlain},
    {12, "TROOP QTRS 2", 20, kNodeQuarters, 11, LS::kS5, NC::kPlain},
    {13, "DECK 2 FORE CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {14, "DECK 2 MID CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {15, "OFFICERS QTRS", 9, kNodeQuarters, 16, LS::kS14, NC::kPlain},
    {16, "DECK 2 AFT CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {17, "MEDIBAY", 200, kNodeMedical, 17, LS::kS14, NC::kProvisions},
    {18, "RESEARCH LAB", 10, 0, 18, LS::kS5, NC::kPlain},
    {19, "DETENTION HOLD", 80, kNodeQuarters, 19, LS::kS14, NC::kProvisions},
    {20, "CARGO BAY 1", 200, 0, 21, LS::kS14, NC::kPlain},
    {21, "CARGO BAY 2", 200, 0, 22, LS::kS14, NC::kPlain},
    {22, "DECK 3 FORE CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {23, "WEAPONS POD 1", 5, 0, 25, LS::kS14, NC::kPlain},
    {24, "MINE LAUNCH BAY", 5, 0, 26, LS::kS14, NC::kPlain},
    {25, "FORE LASER TURRET", 2, 0, 27, LS::kS14, NC::kPlain},
    {26, "WEAPONS POD 2", 5, 0, 28, LS::kS14, NC::kPlain},
    {27, "DECK 3 MID CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {28, "TRACTOR BEAM CONTROL", 5, 0, 29, LS::kS14, NC::kPlain},
    {29, "PROBE LAUNCH BAY", 25, 0, 30, LS::kS14, NC::kPlain},
    {30, "ENGINEERING", 25, 0, 31, LS::kS5, NC::kPlain},
    {31, "DECK 3 AFT CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {32, "FLIGHT DECK", 200, kNodeKitStore, 43, LS::kS5, NC::kPlain},
    {33, "INTERCEPTOR BAY 1", 15, 0, 34, LS::kS5, NC::kPlain},
    {34, "INTERCEPTOR BAY 2", 15, 0, 35, LS::kS5, NC::kPlain},
    {35, "INTERCEPTOR BAY 3", 15, 0, 36, LS::kS5, NC::kPlain},
    {36, "INTERCEPTOR BAY 4", 15, 0, 37, LS::kS5, NC::kPlain},
    {37, "ENGINE ROOM", 30, 0, -1, LS::kS14, NC::kPlain},
    {38, "SDECK MID CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {39, "MID LASER TURRET", 2, 0, 49, LS::kS14, NC::kPlain},
    {40, "SDECK AFT CORRIDOR", 200, 0, -1, LS::kS14, NC::kPlain},
    {41, "SHUTTLE LAUNCH BAY", 200, kNodeKitStore, 46, LS::kS5, NC::kPlain},
    {42, "TROOP DEPLOYMENT BAY", 200, kNodeEquipment, 48, LS::kS5, NC::kEquipment},
    {43, "AFT LASER TURRET", 2, 0, 50, LS::kS14, NC::kPlain},
    {44, "BULKHEAD", 200, 0, -1, LS::kS14, NC::kPlain},
    {45, "FITNESS CENTER", 25, kNodeQuarters, -1, LS::kS5, NC::kPlain},
    {46, "LIBRARY", 25, kNodeQuarters, -1, LS::kS5, NC::kPlain},
    {47, "INTERCEPTOR 1", 2, 0, -1, LS::kInterceptor, NC::kPlain},
    {48, "INTERCEPTOR 2", 2, 0, -1, LS::kInterceptor, NC::kPlain},
    {49, "INTERCEPTOR 3", 2, 0, -1, LS::kInterceptor, NC::kPlain},
    {50, "INTERCEPTOR 4", 2, 0, -1, LS::kInterceptor, NC::kPlain},
    {51, "SHUTTLE 1", 20, 0, -1, LS::kShuttle, NC::kPlain},
    {52, "SHUTTLE 2", 20, 0, -1, LS::kShuttle, NC::kPlain},
    {53, "SHUTTLE 3", 20, 0, -1, LS::kShuttle, NC::kPlain},
    {54, "SHUTTLE 4", 20, 0, -1, LS::kShuttle, NC::kPlain},
    {55, "ATV 1", 4, 0, -1, LS::kAtv, NC::kPlain},
    {56, "ATV 2", 4, 0, -1, LS::kAtv, NC::kPlain},
    {57, "ATV 3", 4, 0, -1, LS::kAtv, NC::kPlain},
    {58, "ATV 4", 4, 0, -1, LS::kAtv, NC::kPlain},
    {59, "PLANET", 0, 0, -1, LS::kNone, NC::kPlain},
};

constexpr int kInterceptorLifeSupport = 9;
constexpr int kShuttleLifeSupport = 9;
constexpr int kAtvLifeSupport = 12;
constexpr uint16_t kCombatEquipmentItem = 6;
constexpr uint16_t kProvisionsItem = 26;

// Links in neighbour-list order, each made both ways.
constexpr int16_t kLinks[][2] = {
    {2, 3},   {2, 4},   {4, 5},   {4, 6},   {4, 7},   {7, 8},   {7, 9},   {7, 10},  {7, 11},
    {7, 12},  {13, 14}, {14, 15}, {14, 16}, {16, 17}, {16, 18}, {16, 19}, {16, 20}, {16, 21},
    {22, 23}, {22, 26}, {22, 24}, {22, 25}, {22, 27}, {27, 28}, {27, 29}, {27, 30}, {27, 31},
    {31, 32}, {32, 33}, {32, 34}, {32, 35}, {32, 36}, {31, 37}, {38, 39}, {38, 40}, {40, 41},
    {40, 42}, {40, 43}, {40, 44}, {40, 45}, {40, 46}, {7, 1},   {16, 1},  {31, 1},  {40, 1},
    {33, 47}, {34, 48}, {35, 49}, {36, 50}, {51, 41}, {52, 41}, {53, 41}, {54, 41}, {55, 41},
    {56, 41}, {57, 41}, {58, 41},
};

// Capital-ship systems by compartment, in installation order (bays 33-36 and the shuttle
// launch bay also take the carried craft's systems, see PlaceSystems).
struct Installation {
  int16_t compartment;
  int16_t systems[5];
  int count;
};
constexpr Installation kInstallations[] = {
    {3, {0, 1, 2, 3, 4}, 5}, {4, {5}, 1},          {5, {6}, 1},          {6, {7}, 1},
    {9, {8}, 1},             {10, {9}, 1},         {11, {10}, 1},        {12, {11}, 1},
    {13, {12, 13, 14, 15}, 4}, {15, {16}, 1},      {16, {20}, 1},        {17, {17, 23}, 2},
    {18, {18}, 1},           {19, {19}, 1},        {20, {21}, 1},        {21, {22}, 1},
    {22, {24}, 1},           {23, {25}, 1},        {24, {26}, 1},        {25, {27}, 1},
    {26, {28}, 1},           {28, {29}, 1},        {29, {30}, 1},        {30, {31}, 1},
    {32, {43, 32, 33}, 3},   {33, {34}, 1},        {34, {35}, 1},        {35, {36}, 1},
    {36, {37}, 1},           {37, {38, 39, 40, 41, 42}, 5}, {39, {49}, 1}, {40, {44, 47}, 2},
    {41, {46, 45}, 2},       {42, {48}, 1},        {43, {50}, 1},        {44, {51, 52}, 2},
};

}  // namespace

void PlayerShip::BuildCompartments() {
  for (const CompartmentPlan& plan : kLayout) {
    ShipSystem* life_support = nullptr;
    switch (plan.life_support) {
      case LS::kNone: break;
      case LS::kS14: life_support = &systems[14]; break;
      case LS::kS5: life_support = &systems[5]; break;
      case LS::kInterceptor:
        life_support =
            &interceptors[plan.id - kCompartmentInterceptorFirst].systems[kInterceptorLifeSupport];
        break;
      case LS::kShuttle:
        life_support = &shuttles[plan.id - kCompartmentShuttleFirst].systems[kShuttleLifeSupport];
        break;
      case LS::kAtv:
        life_support = &atvs[plan.id - kCompartmentAtvFirst].systems[kAtvLifeSupport];
        break;
    }
    // Craft compartments and the two outer ones follow no alert state of the ship.
    const bool ship_compartment = plan.life_support == LS::kS14 || plan.life_support == LS::kS5;
    uint16_t* alert = ship_compartment ? &alert_state : nullptr;

    ShipNode* node;
    auto store = [this](uint16_t item) -> uint16_t* {
      const int where = g_items_idx ? g_items_idx[item].StorageLocation() : kStorageLocations;
      return where < kStorageLocations ? &storage_space[where] : nullptr;
    };
    switch (plan.node_class) {
      case NC::kEquipment:
        node = new EquipmentNode(&item_counts[kCombatEquipmentItem], store(kCombatEquipmentItem));
        break;
      case NC::kProvisions:
        node = new ProvisionNode(&item_counts[kProvisionsItem], store(kProvisionsItem));
        break;
      default: node = new ShipNode;
    }
    node->Setup(plan.id, plan.capacity, plan.flags, plan.name, plan.key_system, alert, life_support);
    node_list->Append(node);
  }
  for (const auto& link : kLinks) {
    ShipNode* a = Compartment(link[0]);
    ShipNode* b = Compartment(link[1]);
    a->AddNeighbour(b);
    b->AddNeighbour(a);
  }
}

void PlayerShip::PlaceSystems() {
  for (const Installation& in : kInstallations) {
    ShipNode* node = Compartment(in.compartment);
    for (int i = 0; i < in.count; ++i) node->AddSystem(&systems[in.systems[i]]);
    if (in.compartment >= kCompartmentInterceptorBayFirst &&
        in.compartment < kCompartmentInterceptorBayFirst + kCarriedCraft) {
      InterceptorRecord& craft = interceptors[in.compartment - kCompartmentInterceptorBayFirst];
      for (ShipSystem& s : craft.systems) node->AddSystem(&s);
    }
    if (in.compartment == kCompartmentShuttleLaunchBay) {
      for (ShuttleRecord& craft : shuttles)
        for (ShipSystem& s : craft.systems) node->AddSystem(&s);
      for (AtvRecord& craft : atvs)
        for (ShipSystem& s : craft.systems) node->AddSystem(&s);
    }
  }
}
