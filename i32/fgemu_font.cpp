// The fg text calls and PCX loading over the font engine and the PCX decoder, and the blit
// that puts the font engine's finished line on its destination (a drawing surface or the
// display of the video layer).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bytes.h"
#include "console.h"
#include "fgemu.h"
#include "font.h"
#include "pcx.h"
#include "video.h"

namespace {

// The text of one call, at most 8192 characters.
char g_text[kFgTextMax + 1];

// The text needs no terminator within length, as strnlen stops there; a negative length or null
// text gives an empty string. The result lies in the one shared buffer and holds only until the
// next call.
const char* copy_text(const char* text, int length) {
  const size_t n = text ? strnlen(text, static_cast<size_t>(std::clamp(length, 0, kFgTextMax))) : 0;
  std::memcpy(g_text, text ? text : "", n);
  g_text[n] = 0;
  return g_text;
}

}  // namespace

void v_FontBlit(void* destination, int x, int y, const uint8_t* pixels, int pitch, int width,
                int height, int flags) {
  // The destination is the surface that was handed to v_FontText, passed through the font engine
  // as an untyped pointer.
  v_DrawPixels(static_cast<VSurface*>(destination), x, y, pixels, pitch, width, height, flags);
}

int fgf_define(const uint8_t* font_data, unsigned size) { return v_DefineFont(font_data, size); }
void fgf_select(int handle) { v_SelectFont(handle); }
void fgf_undefine(int handle) { v_ReleaseFont(handle); }

int fgf_width(const char* text, int length) {
  int width = 0;
  v_FontTextStringMetrics(copy_text(text, length), &width, nullptr);
  return width;
}

// The height depends on the selected font alone, so the text is not looked at.
int fgf_height(const char*, int) {
  int block_width = 8, height = 16;
  v_GetFontMetrics(&block_width, &height);
  return height;
}

void fgf_printc(const char* text, int length) {
  VSurface* canvas = fgf_text_canvas();
  int block_width = 8, height = 16;
  v_GetFontMetrics(&block_width, &height);
  const char* line = copy_text(text, length);
  int width = 0;
  // Left-justified text starts at the cursor whatever its width, so measuring is left out for it.
  if (fgf_getxjust() != -1) v_FontTextStringMetrics(line, &width, nullptr);
  int x = 0, y = 0;
  fgf_text_origin(width, height, &x, &y);
  int drawn = 0;
  // Without an active buffer the text goes straight to the display; otherwise it is drawn on the
  // canvas and its ink merged.
  if (fg_vbactive() == -1) {
    drawn = v_FontText(v_GetDisplayDC(), line, x, y, fg_getcolor());
  } else {
    drawn = v_FontText(canvas, line, x, y, fg_getcolor());
    fgf_merge_canvas();
  }
  fgf_advance(drawn, height);
}

void fgf_print(const char* text, int length) { fgf_printc(text, length); }

int fg_loadpcx(const char* name, int) {
  if (name && *name) i_fail("fgemu/loadpcx(): named image not supported");
  const uint8_t* data = fg_imagebuf_data();
  if (!data) return 1;
  v_Pcx pcx{};
  if (!v_PcxLoadFromMemory(data, fg_imagebuf_size(), &pcx)) {
    // The decoder's structure is released after a failed load as well.
    v_PcxFree(&pcx);
    return 1;
  }
  // bytes_per_line is the distance between decoded rows and may include padding, which copy_to_vb
  // cuts at the buffer's width. Extents 0 to 479 give 480 rows. With no buffer open the handle is
  // -1, and copy_to_vb ends in i_fail.
  copy_to_vb(pcx.image, fg_vbactive(), pcx.header.bytes_per_line, pcx.header.ymax - pcx.header.ymin + 1);
  v_PcxFree(&pcx);
  return 0;
}

int fg_showpcx(const char* name, int flags) { return fg_loadpcx(name, flags); }

void fg_pcxrange(const uint8_t* header, int* minx, int* maxx, int* miny, int* maxy) {
  v_PcxHeader h{};
  ByteReader in(header, header ? kPcxHeaderBytes : 0);
  // On a null or unreadable header the caller's variables keep their values.
  if (!header || !read_pcx_header(in, &h)) return;
  if (minx) *minx = h.xmin;
  if (maxx) *maxx = h.xmax;
  if (miny) *miny = h.ymin;
  if (maxy) *maxy = h.ymax;
}
