// Renderer state that the palette and frame buffer code read or reset.
#pragma once

struct RegionRecord;

// Set from the planet flag when a named palette is loaded; the planet texture loader and the
// tactical map reload their colours when it is set, and clear it.
extern int g_palette_changed;

// The region whose palette the renderer loaded last; none forces a reload on the next frame.
extern RegionRecord* g_palette_region;

// 1 once the span renderer has built its screen tables for the current frame buffer size.
extern int g_span_tables_built;
