// Interim animation start-up: only the scratch block; the frame index and animation state
// come with the animation system.
#include <new>

#include "animwork.h"
#include "gfx/gfx_links.h"

void animate_init() {
  if (g_anim_work_buffer) return;
  g_anim_work_buffer = new (std::nothrow) uint8_t[kAnimWorkBufferBytes]();
  if (!g_anim_work_buffer) gfx_out_of_memory("animate", __LINE__);
}
