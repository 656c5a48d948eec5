// Renderer state shared with the palette and frame buffer.
#include "renderstate.h"

int g_palette_changed = 0;
RegionRecord* g_palette_region = nullptr;
int g_span_tables_built = 0;
