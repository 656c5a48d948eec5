// Sensor probes of the capital ship: launching them from its ten probe slots, what the world's
// messages use of them, and how well they cover a region. A message made for the player is
// composed in g_text_buffer and handed to probe_report, which relays it when a probe watches
// the region.
#pragma once

struct DynamicObject;
struct ProbeSlot;
struct RegionRecord;

// The shared message buffer of the world's reports.
constexpr int kTextBufferSize = 256;
extern char g_text_buffer[kTextBufferSize];

// Report kinds that callers pass; the kind does not change what happens.
constexpr int kProbeReportDestroyed = 1;
constexpr int kReportUnderAttack = 2;
// Report kinds of an object that leaves or enters a region of space.
constexpr int kReportLeft = 4;
constexpr int kReportEntered = 5;
constexpr int kReportCaptured = 6;

// Launches the probe loaded in the capital ship's probe slot n (0-9) from its first tube, on
// patrol: the probe, or null when the launcher lacks power (the comms officer says so), the
// slot holds no probe or none could be made.
DynamicObject* probe_launch(int n);
// Relays the message in g_text_buffer, once, when a probe of the capital ship in flight
// watches the region (launched, not held, and in it).
void probe_report(int kind, RegionRecord* region);
// Rebuilds the capital ship's probe slots from the player record: a slot the record keeps
// deployed keeps its probe unless its item is gone; every other slot is loaded afresh.
void probe_slots_sync();

// The jumps the slot's probe may make: 8, 6 or 4 by its item, 0 for none.
int probe_slot_range(const ProbeSlot* slot);
// How well the capital ship's probes cover the region, in percent (0 none). The sum is kept
// in the region until an object enters or leaves it.
int region_probe_coverage(RegionRecord* region);
