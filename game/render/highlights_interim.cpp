// Interim specular highlights until the object renderer draws them: the switch is kept, and
// nothing reads it yet.
#include "render/renderer.h"

int g_specular_highlights = 1;
