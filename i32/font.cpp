/*
 * Parses and writes FGF font records, keeps defined fonts in a table indexed by handle, and draws
 * text one line at a time. Defining a font parses its bytes into a temporary record, copies that
 * into a free slot and makes the slot current; drawing and measuring then work on the current font
 * alone. A line is composed in one shared work buffer and then passed to v_FontBlit, so a later
 * draw replaces the earlier line there.
 */
#include "font.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "console.h"

namespace {

// A default-constructed slot is a free one, so assigning FontSlot{} both frees the glyph memory
// and gives the handle back.
struct FontSlot {
  bool used = false;
  int block_width = 0;
  int height = 0;
  std::array<uint8_t, kFontGlyphs> widths{};
  std::array<uint8_t, kFontGlyphs> offsets{};
  std::unique_ptr<uint8_t[]> glyphs;  // 96 blocks of block_width x height bytes
};

std::array<FontSlot, kFontSlots + 1> g_fonts;  // index 0 unused: handles are 1-32
int g_current_font = 0;
std::unique_ptr<uint8_t[]> g_font_work;             // kFontWorkWidth x kFontWorkHeight

// Null for handle 0 (no font selected) and for a free slot; the callers then return without
// touching their outputs.
const FontSlot* current_font() {
  if (g_current_font < 1 || g_current_font > kFontSlots) return nullptr;
  const FontSlot& f = g_fonts[g_current_font];
  return f.used ? &f : nullptr;
}

// Codes outside 32..127 are drawn and measured as the space.
int glyph_index(char c) {
  // The cast makes a byte such as 0xE9 read as 233 whether char is signed or not; it then falls
  // back to 32, index 0. 'A' (65) gives index 33.
  int code = static_cast<unsigned char>(c);
  if (code < kFontFirstCode || code >= kFontFirstCode + kFontGlyphs) code = kFontFirstCode;
  return code - kFontFirstCode;
}

int text_width(const FontSlot& f, const char* text) {
  int width = 0;
  for (const char* p = text; *p; ++p) width += f.widths[glyph_index(*p)];
  return width;
}

}  // namespace

// On false, out may already hold the new header fields but not the new glyphs, so its contents
// must not be used.
bool read_fgf_font(std::span<const uint8_t> bytes, FgfFont* out) {
  if (bytes.size() < kFgfHeaderBytes) return false;
  out->block_width = bytes[0];
  out->height = bytes[1];
  std::copy_n(bytes.begin() + 2, kFontGlyphs, out->widths.begin());
  std::copy_n(bytes.begin() + 2 + kFontGlyphs, kFontGlyphs, out->offsets.begin());
  size_t blocks = size_t(kFontGlyphs) * out->block_width * out->height;
  // The subtraction cannot wrap, because the size was checked against the header above. Bytes
  // after the blocks are ignored.
  if (bytes.size() - kFgfHeaderBytes < blocks) return false;
  out->glyphs.assign(bytes.begin() + kFgfHeaderBytes, bytes.begin() + kFgfHeaderBytes + blocks);
  return true;
}

std::vector<uint8_t> write_fgf_font(const FgfFont& font) {
  std::vector<uint8_t> out(kFgfHeaderBytes);
  out[0] = font.block_width;
  out[1] = font.height;
  std::copy(font.widths.begin(), font.widths.end(), out.begin() + 2);
  std::copy(font.offsets.begin(), font.offsets.end(), out.begin() + 2 + kFontGlyphs);
  size_t blocks = size_t(kFontGlyphs) * font.block_width * font.height;
  // The zero fill pads the image when font.glyphs is shorter than the header promises; extra glyph
  // bytes are cut by the min below.
  out.resize(kFgfHeaderBytes + blocks, 0);
  std::copy_n(font.glyphs.begin(), std::min(blocks, font.glyphs.size()),
              out.begin() + kFgfHeaderBytes);
  return out;
}

int v_DefineFont(const uint8_t* data, size_t size) {
  int handle = 1;
  while (handle <= kFontSlots && g_fonts[handle].used) ++handle;
  if (handle > kFontSlots) return 0;
  if (!data || size < 2) {
    i_fprintf(stderr, "font/DefineFont(): font data too short\n");
    return 0;
  }
  // Checked on the first two bytes alone, so an oversized font is fatal even when its data is also
  // too short.
  if (data[0] > kFontMaxBlockWidth || data[1] > kFontMaxHeight)
    i_fail("font/DefineFont(): invalid font size!");
  FgfFont font;
  if (!read_fgf_font({data, size}, &font)) {
    i_fprintf(stderr, "font/DefineFont(): font data too short\n");
    return 0;
  }
  FontSlot& slot = g_fonts[handle];
  size_t block_bytes = size_t(kFontGlyphs) * font.block_width * font.height;
  // At least one byte is requested, even when a dimension is 0. The nothrow form returns null on
  // failure, which lets the check below report it.
  slot.glyphs.reset(new (std::nothrow) uint8_t[std::max<size_t>(block_bytes, 1)]);
  if (!slot.glyphs) i_fail("font/DefineFont(): malloc failed!");
  std::copy(font.glyphs.begin(), font.glyphs.end(), slot.glyphs.get());
  slot.block_width = font.block_width;
  slot.height = font.height;
  slot.widths = font.widths;
  slot.offsets = font.offsets;
  slot.used = true;
  g_current_font = handle;
  return handle;
}

void v_ReleaseFont(int handle) {
  if (handle < 1 || handle > kFontSlots) return;
  g_fonts[handle] = FontSlot{};
  if (g_current_font == handle) g_current_font = 0;
}

void v_SelectFont(int handle) {
  if (handle < 1 || handle > kFontSlots || !g_fonts[handle].used) return;
  g_current_font = handle;
}

int v_FontText(void* destination, const char* text, int x, int y, int colour) {
  const FontSlot* f = current_font();
  if (!f || !text) return 0;
  if (!g_font_work) {
    g_font_work.reset(new (std::nothrow) uint8_t[size_t(kFontWorkWidth) * kFontWorkHeight]);
    if (!g_font_work) i_fail("font/FontText(): create surface failed!");
  }
  // The whole buffer is cleared, so nothing of a longer or taller earlier line remains.
  std::memset(g_font_work.get(), 0, size_t(kFontWorkWidth) * kFontWorkHeight);
  const uint8_t ink = uint8_t(colour);
  const size_t block_bytes = size_t(f->block_width) * f->height;

  // The text is walked once per glyph row, with px restarting at 0, so a glyph's rows line up in
  // the same columns.
  for (int r = 0; r < f->height; ++r) {
    int px = 0;
    for (const char* p = text; *p; ++p) {
      int c = glyph_index(*p);
      int width = f->widths[c];
      // An offset above the height would put the row above the line: such rows are not drawn.
      int line_row = r + (f->height - f->offsets[c]);
      bool row_shown = line_row >= 0 && line_row < kFontWorkHeight;
      const uint8_t* block = f->glyphs.get() + size_t(c) * block_bytes;
      // Rows are packed by the glyph's own width, not block_width: a 10-pixel glyph uses 2 bytes a
      // row, so row 3 starts at byte 6.
      size_t row_start = size_t(r) * ((width + 7) / 8);
      uint8_t* out = row_shown ? g_font_work.get() + size_t(line_row) * kFontWorkWidth : nullptr;
      for (int i = 0; i < width; ++i, ++px) {
        // Skipping with continue still advances px, which keeps the following glyphs in their
        // columns when this row is hidden.
        if (!row_shown || px >= kFontWorkWidth) continue;
        // A width wider than the block reads as blank beyond it, never past the glyph.
        size_t byte = row_start + i / 8;
        bool set = byte < block_bytes && (block[byte] & (0x80 >> (i & 7)));
        out[px] = set ? ink : 0;
      }
    }
  }

  int width = text_width(*f, text);
  // Colour 0 needs the opaque blit: a transparent one would skip the ink as well as the
  // background.
  v_FontBlit(destination, x, y, g_font_work.get(), kFontWorkWidth, std::min(width, kFontWorkWidth),
             f->height, colour != 0 ? kFontBlitTransparent : kFontBlitOpaque);
  return width;
}

void v_FontTextStringMetrics(const char* text, int* width, int* height) {
  const FontSlot* f = current_font();
  if (!f || !text) return;
  if (width) *width = text_width(*f, text);
  if (height) *height = f->height;
}

void v_GetFontMetrics(int* block_width, int* height) {
  const FontSlot* f = current_font();
  if (!f) return;
  if (block_width) *block_width = f->block_width;
  if (height) *height = f->height;
}

const uint8_t* v_FontWorkPixels() { return g_font_work.get(); }
