/*
 * Tries an SDL error box first and falls back to one line on stderr; null strings become empty
 * ones, since the fallback's %s needs a valid pointer.
 */
#include "hostmsgbox.h"

#include <cstdio>

#include "host_sdl.h"

bool host_show_message_box(const char* caption, const char* text) {
  return !host_sdl_headless() &&
         SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "",
                                  host_sdl_window()) == 0;
}

void host_message_box(const char* caption, const char* text) {
  if (!caption) caption = "";
  if (!text) text = "";
  if (host_show_message_box(caption, text)) return;
  std::fprintf(stderr, "%s %s\n", caption, text);
  std::fflush(stderr);
}
