#include "hostmsgbox.h"

#include <cstdio>

#include "host_sdl.h"

void host_message_box(const char* caption, const char* text) {
  if (!caption) caption = "";
  if (!text) text = "";
  if (!host_sdl_headless() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, host_sdl_window()) == 0)
    return;
  std::fprintf(stderr, "%s %s\n", caption, text);
  std::fflush(stderr);
}
