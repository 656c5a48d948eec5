// The timed event queue: what the frame loop, the restart and the regions use of it.
#pragma once
#include <cstdint>

struct SpaceObject;
struct TimedEvent;

// The one queue of timed events, sorted by time.
extern TimedEvent* g_event_queue;
// Fires, unlinks and frees every event due at `now` (game minutes; times compare unsigned).
void event_queue_run(TimedEvent** queue, uint32_t now);
// Frees every event; the queue is empty afterwards.
void event_queue_free(TimedEvent** queue);
// Unlinks and frees every event of the queue whose target is the object.
void event_queue_remove_object(TimedEvent** queue, const SpaceObject* object);
