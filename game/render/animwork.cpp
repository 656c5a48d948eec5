// The animation scratch block.
#include "animwork.h"

uint8_t* g_anim_work_buffer = nullptr;
