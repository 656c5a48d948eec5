// Interim event queue until it is in: nothing is ever queued (an event added is dropped), so
// nothing falls due, nothing needs freeing and nothing targets an object; no zone generates a
// wing.
#include "world/events.h"

TimedEvent* g_event_queue = nullptr;
int g_autogen = 1;

void autogen_wing(MissionZone*) {}

void event_queue_run(TimedEvent**, uint32_t) {}
void event_queue_free(TimedEvent** queue) { *queue = nullptr; }
void event_queue_remove_object(TimedEvent**, const SpaceObject*) {}
void event_add(int, SpaceObject*, int32_t, TimedEvent**, int32_t, int16_t, int32_t) {}
