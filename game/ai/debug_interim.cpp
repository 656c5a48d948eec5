// Interim AI debug overlays until the AI is in: nothing to show.
#include "ai/ai.h"

void draw_ai_debug(SpaceObject*, int, const char*) {}
void draw_colour_tables() {}
