// Interim blit of the font engine's finished line until the video layer's drawing surfaces
// exist: there is no display or surface to draw on yet, so the line stays in the work buffer.
#include "font.h"

void v_FontBlit(void*, int, int, const uint8_t*, int, int, int, int) {}
