// The own craft's per-frame systems: the energy pool and its consumers (weapons, shields,
// thrust), the drive or reactor that fills it, and the sensors that scan the current target.
#pragma once
#include <cstdint>

struct CraftRecord;
struct DynamicObject;

// A carried craft's own record in the commander's: its kind (the craft's first of interceptor,
// shuttle, vehicle) and its index among that kind's records, from its slot. Nothing for the
// capital ship, for a craft of none of those kinds and for a slot outside its kind's slots,
// whose index would read another record.
enum class CarriedKind { kNone, kInterceptor, kShuttle, kAtv };
struct CarriedSlot {
  CarriedKind kind = CarriedKind::kNone;
  int index = -1;
};
CarriedSlot carried_slot(const CraftRecord* craft);

// The energy counters: the drive's charging of the pool, then the consumers.
constexpr int kCounterThrust = 3;
constexpr int kCounterRetro = 4;

// One frame of the craft's systems; a craft not in flight returns at once.
void craft_systems_update(CraftRecord* craft);
// Adds a demand of the amount to the craft's energy counter k (scaled by the counter, and by
// the frame time for a rate); nothing below 1.
void craft_add_usage(CraftRecord* craft, int counter, int32_t amount);
// The thrust's demand on counter k (kCounterThrust or kCounterRetro) this frame, as a 100-ms
// frame asks it: each step of the energy model takes it by the part of the step the frame covers.
void craft_thrust_usage(CraftRecord* craft, int counter, int32_t amount);
// 1 while the craft flies (in flight, or flying away stolen).
int craft_is_launched(const CraftRecord* craft);
// One frame of the scanner's scan of the target, by the amount of its sensors: slower when
// the target is friendly to it, not at all when it is fully cloaked unless the scanner sees
// cloaked objects. A finished scan rebuilds the radar list.
void scan_advance(DynamicObject* target, const DynamicObject* scanner, int32_t amount, int see_cloaked);
