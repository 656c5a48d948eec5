// The timed event queue: what the frame loop, the restart and the regions use of it.
#pragma once
#include <cstdint>

struct MissionZone;
struct SpaceObject;
struct TimedEvent;

// Event kinds that the world queues.
constexpr int kEventResupply = 4;  // the end of a resupply at a dock: value the request bits

// Automatic wing generation: 1 on, 0 off.
extern int g_autogen;

// The one queue of timed events, sorted by time.
extern TimedEvent* g_event_queue;
// Queues an event of the kind for the object at the game minute; value and user event as the
// kind asks (a Resupply event carries the resupply value instead of the value).
void event_add(int kind, SpaceObject* object, int32_t time, TimedEvent** queue, int32_t value, int16_t user_event,
               int32_t resupply_value);
// Fires, unlinks and frees every event due at `now` (game minutes; times compare unsigned).
void event_queue_run(TimedEvent** queue, uint32_t now);
// Frees every event; the queue is empty afterwards.
void event_queue_free(TimedEvent** queue);
// Unlinks and frees every event of the queue whose target is the object.
void event_queue_remove_object(TimedEvent** queue, const SpaceObject* object);
// The automatic wing generator of a mission zone: an AG event's handler, and run once for
// every zone when a game is built.
void autogen_wing(MissionZone* zone);
