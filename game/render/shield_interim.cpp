// Interim shield grid until the shockwave set-up builds its mesh: there is none, so no object
// draws a shield grid.
#include "render/meshdraw.h"

Mesh* g_shield_mesh = nullptr;
