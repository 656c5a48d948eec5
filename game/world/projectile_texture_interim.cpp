// Interim texture override of projectiles until blast fragments carry their bitmap: none has
// one.
#include "render/meshdraw.h"

const Bitmap* projectile_texture(const Projectile*) { return nullptr; }
