// The selected object's own orders: a shuttle sent to collect or tow it, the interceptors sent
// to attack or defend it.
#pragma once
#include <cstdint>

struct CraftRecord;
struct SpaceObject;

// Shuttle n (0-3) collects g_selected_object, or with tow set tows it, launched first when it
// is in its bay; a shuttle that cannot be launched gets no order.
void shuttle_collect_selected(int n, int tow);
// Aims the craft at the object: the action it is to take (COLLIDE, or LEAVE PLANET from a
// surface), or -1 when the object lies on a surface and the craft gets no order.
int craft_aim_at_object(CraftRecord* craft, SpaceObject* object);
// The interceptor strikes g_selected_object, or guards it from a random side.
void interceptor_attack_selected(CraftRecord* interceptor);
void interceptor_defend_selected(CraftRecord* interceptor);
// Escorts the defended object from an offset twice its radius below it, in a random direction
// across (two crt_rand draws).
void object_defend_with_offset(CraftRecord* craft, SpaceObject* defended);
