// The shared screen numbers.
#include "screennumbers.h"

int16_t g_active_screen = 0;
int16_t g_return_screen = 0;
char g_screen_argument[kScreenArgumentChars] = {};
