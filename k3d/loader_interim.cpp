// Stand-ins for the .3D loader and the library's fatal exit until the resource-file front end
// is built: no object file can be loaded yet, and a fatal error goes straight to the
// program-wide exit.
#include <cstdio>

#include "i32/console.h"
#include "k3d/k3dfile.h"

K3dObject* k3dLoad3D(const char*, int32_t) { return nullptr; }

void k3dFatalError(const char* message) {
  if (g_k3d_log) {
    std::fflush(g_k3d_log);
    std::fclose(g_k3d_log);
    g_k3d_log = nullptr;
  }
  i_FatalExit(message);
}
