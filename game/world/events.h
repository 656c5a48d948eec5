// The timed event queue: things that happen at a minute of the game clock (PlayerShip::Clock),
// kept in one list sorted by time, fired by the frame loop as the minutes pass, and saved with
// the game. Also the automatic wing generator of the mission zones.
#pragma once
#include <cstdint>

struct DynamicObject;
struct MissionZone;  // ai/ai.h
struct SpaceObject;

// Event kinds. Nothing queues 0 and 1; they keep their names and do nothing.
constexpr int kEventRegionUpdate = 0;
constexpr int kEventReach = 1;
constexpr int kEventAutogen = 2;   // target: the MissionZone
constexpr int kEventOneOff = 3;    // signals its user event
constexpr int kEventResupply = 4;  // the end of a resupply at a dock: value the request bits
constexpr int kEventCyclic = 5;    // value: the period in minutes
constexpr int kEventRstDetect = 6; // value: passed on to the object's handler

// Resupply request bits.
constexpr int32_t kResupplyTubes = 0x01;
constexpr int32_t kResupplyFighters = 0x08;
constexpr int32_t kResupplyRepair = 0x20;

struct TimedEvent {
  TimedEvent* next = nullptr;        // later or equal time
  int32_t kind = 0;
  int32_t time = 0;                  // game-clock minute it fires at
  int32_t spare = 0;
  int32_t value = 0;
  int16_t user_event = 0;            // one-off and Cyclic
  void* target = nullptr;            // AG: its MissionZone; Resupply and RST detect: the object
};

// Automatic wing generation: 1 on, 0 off.
extern int g_autogen;

// The one queue of timed events, sorted by time.
extern TimedEvent* g_event_queue;
// Queues an event of the kind for the object at the game minute; value and user event as the
// kind asks (a Resupply event carries the resupply value instead of the value).
void event_add(int kind, SpaceObject* object, int32_t time, TimedEvent** queue, int32_t value, int16_t user_event,
               int32_t resupply_value);
// Queues the AG event of a zone.
void event_add_autogen(MissionZone* zone, int32_t time, TimedEvent** queue);
// Before the first event of a later time: among events of one time the newest fires first.
void event_insert_sorted(TimedEvent* event, TimedEvent** queue);
// Fires, unlinks and frees every event due at `now` (game minutes; times compare unsigned).
void event_queue_run(TimedEvent** queue, uint32_t now);
void event_fire(TimedEvent* event);
// Frees every event; the queue is empty afterwards.
void event_queue_free(TimedEvent** queue);
// 1 when an event of the queue carries the user-event number.
int event_queue_has_user_event(const TimedEvent* queue, int number);
// Unlinks and frees every event of the queue whose target is the object.
void event_queue_remove_object(TimedEvent** queue, const SpaceObject* object);
// "Region Update" ... "RST detect", "Unknown" for any other kind.
const char* event_kind_name(int kind);
// The automatic wing generator of a mission zone: an AG event's handler, and run once for
// every zone when a game is built. Rolls for a wing (and intruders) in the zone's region and
// queues itself again.
void autogen_wing(MissionZone* zone);
