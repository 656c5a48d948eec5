// The library log's handle; the library start opens it when asked for.
#include "k3d/k3dfile.h"

FILE* g_k3d_log = nullptr;
