// Interim screen numbers.
#include "frontend_interim.h"

int16_t g_active_screen = 0;
int16_t g_return_screen = 0;
