// Interim specular highlights switch until the renderer that reads it is in: the developer
// key toggles it, and nothing reads it yet.
#include "render/renderer.h"

int g_specular_highlights = 1;
