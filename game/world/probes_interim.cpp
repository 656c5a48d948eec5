// Interim probes until the sensor probes are in: no probe watches any region, so a report is
// only written to the debug log, no region is covered, and no slot has a probe to rebuild.
#include "world/probes.h"

#include "gfx/gfx_links.h"
#include "i32/console.h"

char g_text_buffer[kTextBufferSize] = {};

void probe_slots_sync() {}

void probe_report(int kind, RegionRecord*) {
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "probe report %d: %s\n", kind, g_text_buffer);
}

int region_probe_coverage(const RegionRecord*) { return 0; }
