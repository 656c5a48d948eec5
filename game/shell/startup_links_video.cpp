// Start-up's links to the platform layer: the video modes, the palette and the mouse.
#include "i32/fgemu.h"
#include "i32/input.h"
#include "i32/video.h"
#include "startup_links.h"

void link_set_video_flag(int flag) { g_video_flag = flag; }

void link_setmode(int mode) { fg_setmode(mode); }

void link_setdacs(int start, int count, const uint8_t* rgb) { fg_setdacs(start, count, rgb); }

void link_realize_palette(const uint8_t* rgb) { v_RealizePalette(rgb); }

void link_mousepos(int* x, int* y, int* buttons) { fg_mousepos(x, y, buttons); }

unsigned link_mouse_press(int* x, int* y) { return c_MousePress(x, y); }
