// Interim terrain object generation until it is in: the mission scripts' request to place
// terrain objects only writes its arguments to the debug log.
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "terrain/terrain.h"

int zveAutoGenObj(const char* planet, const char* object, int map, int count, int x, int y) {
  if (FILE* log = gfx_debug_log(1))
    i_fprintf(log, "zveAutoGenObj %s %s %d %d %d %d\n", planet ? planet : "", object ? object : "", map, count, x, y);
  return 0;
}
