// Sensor probes of the capital ship: what the world's messages use of them. A message made for
// the player is composed in g_text_buffer and handed to probe_report, which relays it when a
// probe watches the region.
#pragma once

struct RegionRecord;

// The shared message buffer of the world's reports.
constexpr int kTextBufferSize = 256;
extern char g_text_buffer[kTextBufferSize];

// Report kinds that callers pass; the kind does not change what happens.
constexpr int kReportDestroyed = 1;
constexpr int kReportUnderAttack = 2;

// Relays the message in g_text_buffer when a probe of the capital ship watches the region.
void probe_report(int kind, RegionRecord* region);
// Rebuilds the capital ship's probe slots from the player record.
void probe_slots_sync();
// Report kinds of an object that leaves or enters a region of space.
constexpr int kReportLeft = 4;
constexpr int kReportEntered = 5;
constexpr int kReportCaptured = 6;

struct ProbeSlot;
// The jumps the slot's probe may make: 8, 6 or 4 by its item, 0 for none.
int probe_slot_range(const ProbeSlot* slot);
// How well the capital ship's probes cover the region, in percent (0 none).
int region_probe_coverage(const RegionRecord* region);
