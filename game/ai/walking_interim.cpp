// Interim walking until the ground actions are in: a walker that runs into something keeps
// walking.
#include "ai/ai.h"

void object_walk_reverse(DynamicObject*) {}
