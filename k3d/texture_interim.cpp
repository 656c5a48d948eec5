// Stand-in for the texture cache until it is built: no texture is found, so textured
// polygons load untextured.
#include "k3d/k3dtexture.h"

K3dTexture* GetTexture(const char*) { return nullptr; }
