// The built-in compartment layout of the capital ship: one row per compartment with its
// name, capacity, static flags, key system, life support, class, the ship systems installed
// in it and its neighbours in neighbour-list order. The player record builds a new ship's
// compartments, places its systems and re-creates loaded compartments from these rows.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "shipnode.h"

// Which system keeps a compartment operational: ship system 14 or 5 (scaled by their power
// consumers), or the compartment's own craft's system.
enum class NodeLifeSupport : uint8_t { kNone, kShip14, kShip5, kInterceptor, kShuttle, kAtv };
// The compartment's class: plain, combat-equipment store or provision store.
enum class NodeClass : uint8_t { kPlain, kEquipment, kProvisions };
// Carried craft whose systems a compartment also holds, after its own: an interceptor bay
// holds the interceptor of its number, the shuttle launch bay every shuttle and vehicle.
enum class NodeCraftSystems : uint8_t { kNone, kInterceptorInBay, kShuttlesAndAtvs };

// The system of a craft that is its compartment's life support.
constexpr int kInterceptorLifeSupport = 9;
constexpr int kShuttleLifeSupport = 9;
constexpr int kAtvLifeSupport = 12;
// Store items of the equipment and provision compartments.
constexpr uint16_t kEquipmentNodeItem = 6;
constexpr uint16_t kProvisionNodeItem = 26;

// A few ids in order. A row with more than kMax does not compile.
struct NodeIdList {
  static constexpr int kMax = 9;
  constexpr NodeIdList() = default;
  constexpr NodeIdList(std::initializer_list<int16_t> list) {
    for (int16_t id : list) ids[n++] = id;
  }
  constexpr const int16_t* begin() const { return ids; }
  constexpr const int16_t* end() const { return ids + n; }
  constexpr int size() const { return n; }
  int16_t ids[kMax] = {};
  int n = 0;
};

struct CompartmentRow {
  int16_t id;
  const char* name;
  int16_t capacity;
  int16_t flags;       // static flags
  int16_t key_system;  // global id, -1 none
  NodeLifeSupport life_support;
  NodeClass node_class;
  NodeIdList systems;     // ship systems 0-52, in installation order
  NodeIdList neighbours;  // every link is listed at both ends
  NodeCraftSystems craft = NodeCraftSystems::kNone;
};

namespace layout_rows {
using LS = NodeLifeSupport;
using NC = NodeClass;
using CS = NodeCraftSystems;
constexpr auto NO = LS::kNone;
constexpr auto S14 = LS::kShip14;
constexpr auto S5 = LS::kShip5;
constexpr auto IC = LS::kInterceptor;
constexpr auto SH = LS::kShuttle;
constexpr auto AV = LS::kAtv;
constexpr auto N = NC::kPlain;
constexpr auto E = NC::kEquipment;
constexpr auto P = NC::kProvisions;
constexpr auto BAY = CS::kInterceptorInBay;
constexpr auto ALL = CS::kShuttlesAndAtvs;
constexpr int16_t KS = kNodeKitStore;
constexpr int16_t QU = kNodeQuarters;
constexpr int16_t ME = kNodeMedical;
constexpr int16_t EQ = kNodeEquipment;

// clang-format off
inline constexpr CompartmentRow kRows[kCompartments] = {
  // id name                   cap  flags key life class systems          neighbours
  {0,  "DREADHULL",            0,   0,  -1, NO,  N, {},               {}},
  {1,  "TURBO SHAFT",          10,  0,  -1, S14, N, {},               {7, 16, 31, 40}},
  {2,  "DECK 1 FORE CORRIDOR", 200, 0,  -1, S14, N, {},               {3, 4}},
  {3,  "BRIDGE",               50,  0,  1,  S14, N, {0, 1, 2, 3, 4},  {2}},
  {4,  "DECK 1 MID CORRIDOR",  200, 0,  -1, S14, N, {5},              {2, 5, 6, 7}},
  {5,  "TRANSPORTER ROOM",     10,  KS, 6,  S5,  N, {6},              {4}},
  {6,  "OPERATIONS",           25,  KS, 7,  S5,  N, {7},              {4}},
  {7,  "DECK 1 AFT CORRIDOR",  200, 0,  -1, S14, N, {},               {4, 8, 9, 10, 11, 12, 1}},
  {8,  "GALLEY",               25,  0,  -1, S5,  P, {},               {7}},
  {9,  "PERSONNEL QTRS 1",     25,  QU, 8,  S5,  N, {8},              {7}},
  {10, "TROOP QTRS 1",         20,  QU, 9,  S5,  N, {9},              {7}},
  {11, "PERSONNEL QTRS 2",     25,  QU, 10, S5,  N, {10},             {7}},
  {12, "TROOP QTRS 2",         20,  QU, 11, S5,  N, {11},             {7}},
  {13, "DECK 2 FORE CORRIDOR", 200, 0,  -1, S14, N, {12, 13, 14, 15}, {14}},
  {14, "DECK 2 MID CORRIDOR",  200, 0,  -1, S14, N, {},               {13, 15, 16}},
  {15, "OFFICERS QTRS",        9,   QU, 16, S14, N, {16},             {14}},
  {16, "DECK 2 AFT CORRIDOR",  200, 0,  -1, S14, N, {20},             {14, 17, 18, 19, 20, 21, 1}},
  {17, "MEDIBAY",              200, ME, 17, S14, P, {17, 23},         {16}},
  {18, "RESEARCH LAB",         10,  0,  18, S5,  N, {18},             {16}},
  {19, "DETENTION HOLD",       80,  QU, 19, S14, P, {19},             {16}},
  {20, "CARGO BAY 1",          200, 0,  21, S14, N, {21},             {16}},
  {21, "CARGO BAY 2",          200, 0,  22, S14, N, {22},             {16}},
  {22, "DECK 3 FORE CORRIDOR", 200, 0,  -1, S14, N, {24},             {23, 26, 24, 25, 27}},
  {23, "WEAPONS POD 1",        5,   0,  25, S14, N, {25},             {22}},
  {24, "MINE LAUNCH BAY",      5,   0,  26, S14, N, {26},             {22}},
  {25, "FORE LASER TURRET",    2,   0,  27, S14, N, {27},             {22}},
  {26, "WEAPONS POD 2",        5,   0,  28, S14, N, {28},             {22}},
  {27, "DECK 3 MID CORRIDOR",  200, 0,  -1, S14, N, {},               {22, 28, 29, 30, 31}},
  {28, "TRACTOR BEAM CONTROL", 5,   0,  29, S14, N, {29},             {27}},
  {29, "PROBE LAUNCH BAY",     25,  0,  30, S14, N, {30},             {27}},
  {30, "ENGINEERING",          25,  0,  31, S5,  N, {31},             {27}},
  {31, "DECK 3 AFT CORRIDOR",  200, 0,  -1, S14, N, {},               {27, 32, 37, 1}},
  {32, "FLIGHT DECK",          200, KS, 43, S5,  N, {43, 32, 33},     {31, 33, 34, 35, 36}},
  {33, "INTERCEPTOR BAY 1",    15,  0,  34, S5,  N, {34},             {32, 47}, BAY},
  {34, "INTERCEPTOR BAY 2",    15,  0,  35, S5,  N, {35},             {32, 48}, BAY},
  {35, "INTERCEPTOR BAY 3",    15,  0,  36, S5,  N, {36},             {32, 49}, BAY},
  {36, "INTERCEPTOR BAY 4",    15,  0,  37, S5,  N, {37},             {32, 50}, BAY},
  {37, "ENGINE ROOM",          30,  0,  -1, S14, N, {38, 39, 40, 41, 42}, {31}},
  {38, "SDECK MID CORRIDOR",   200, 0,  -1, S14, N, {},               {39, 40}},
  {39, "MID LASER TURRET",     2,   0,  49, S14, N, {49},             {38}},
  {40, "SDECK AFT CORRIDOR",   200, 0,  -1, S14, N, {44, 47},         {38, 41, 42, 43, 44, 45, 46, 1}},
  {41, "SHUTTLE LAUNCH BAY",   200, KS, 46, S5,  N, {46, 45},
       {40, 51, 52, 53, 54, 55, 56, 57, 58}, ALL},
  {42, "TROOP DEPLOYMENT BAY", 200, EQ, 48, S5,  E, {48},             {40}},
  {43, "AFT LASER TURRET",     2,   0,  50, S14, N, {50},             {40}},
  {44, "BULKHEAD",             200, 0,  -1, S14, N, {51, 52},         {40}},
  {45, "FITNESS CENTER",       25,  QU, -1, S5,  N, {},               {40}},
  {46, "LIBRARY",              25,  QU, -1, S5,  N, {},               {40}},
  {47, "INTERCEPTOR 1",        2,   0,  -1, IC,  N, {},               {33}},
  {48, "INTERCEPTOR 2",        2,   0,  -1, IC,  N, {},               {34}},
  {49, "INTERCEPTOR 3",        2,   0,  -1, IC,  N, {},               {35}},
  {50, "INTERCEPTOR 4",        2,   0,  -1, IC,  N, {},               {36}},
  {51, "SHUTTLE 1",            20,  0,  -1, SH,  N, {},               {41}},
  {52, "SHUTTLE 2",            20,  0,  -1, SH,  N, {},               {41}},
  {53, "SHUTTLE 3",            20,  0,  -1, SH,  N, {},               {41}},
  {54, "SHUTTLE 4",            20,  0,  -1, SH,  N, {},               {41}},
  {55, "ATV 1",                4,   0,  -1, AV,  N, {},               {41}},
  {56, "ATV 2",                4,   0,  -1, AV,  N, {},               {41}},
  {57, "ATV 3",                4,   0,  -1, AV,  N, {},               {41}},
  {58, "ATV 4",                4,   0,  -1, AV,  N, {},               {41}},
  {59, "PLANET",               0,   0,  -1, NO,  N, {},               {}},
};
// clang-format on
}  // namespace layout_rows

inline constexpr const CompartmentRow (&kCompartmentLayout)[kCompartments] = layout_rows::kRows;

namespace layout_rows {

constexpr bool lists(const NodeIdList& list, int16_t id) {
  for (int16_t n : list)
    if (n == id) return true;
  return false;
}

// Row n is compartment n, and every link is listed at both of its ends.
constexpr bool well_formed() {
  for (int i = 0; i < kCompartments; ++i) {
    if (kRows[i].id != i) return false;
    for (int16_t n : kRows[i].neighbours)
      if (n < 0 || n >= kCompartments || !lists(kRows[n].neighbours, static_cast<int16_t>(i)))
        return false;
  }
  return true;
}
static_assert(well_formed(), "compartment rows out of order, or a link listed at one end only");

}  // namespace layout_rows
