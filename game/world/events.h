// The timed event queue: what the regions use of it.
#pragma once

struct SpaceObject;
struct TimedEvent;

// The one queue of timed events, sorted by time.
extern TimedEvent* g_event_queue;
// Unlinks and frees every event of the queue whose target is the object.
void event_queue_remove_object(TimedEvent** queue, const SpaceObject* object);
