// FGF bitmap fonts: the font record's byte image, the table of up to 32 defined fonts with one
// current font, string measurement, and rendering a line of text into the engine's 1280 x 128
// work buffer, from which it is put on a DC or drawing surface. The fgf_ text calls and the
// ship screens draw their text through these.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int kFontSlots = 32;            // handles 1-32
constexpr int kFontGlyphs = 96;           // codes 32-127
constexpr int kFontFirstCode = 32;
constexpr int kFontMaxBlockWidth = 4;     // bytes: glyphs up to 32 pixels wide
constexpr int kFontMaxHeight = 64;
constexpr size_t kFgfHeaderBytes = 194;   // block width, height, 96 widths, 96 offsets
constexpr int kFontWorkWidth = 1280;      // the widest line drawn in one call
constexpr int kFontWorkHeight = 128;

// How a finished line is put on its destination (the values of the video layer's flags).
constexpr int kFontBlitTransparent = 1;   // colour 0 leaves the destination alone
constexpr int kFontBlitOpaque = 2;

// An FGF font record. Glyph block c starts at c x block_width x height in glyphs; its row r
// starts at byte r x ((width + 7) / 8), most significant bit leftmost, a set bit is ink.
struct FgfFont {
  uint8_t block_width;                         // +0, bytes
  uint8_t height;                              // +1, rows
  std::array<uint8_t, kFontGlyphs> widths;     // +2, pixels; also the advance
  std::array<uint8_t, kFontGlyphs> offsets;    // +98, row r is drawn on r + (height - offset)
  std::vector<uint8_t> glyphs;                 // +194, 96 blocks of block_width x height
};

// The record's byte image. read refuses data shorter than its header and its 96 blocks.
bool read_fgf_font(std::span<const uint8_t> bytes, FgfFont* out);
std::vector<uint8_t> write_fgf_font(const FgfFont& font);

// Defines a font from FGF data (size bytes) in the lowest free slot and makes it current.
// Returns its handle 1-32, or 0 when every slot is taken or the data is shorter than its
// blocks (with a message). A block width above 4 or a height above 64 is fatal.
int v_DefineFont(const uint8_t* data, size_t size);
// Frees the slot and its glyphs; no font is current when it was.
void v_ReleaseFont(int handle);
// Makes a defined font current; nothing for a free slot.
void v_SelectFont(int handle);

// Draws text in the current font at (x, y) of the destination (a DC or drawing surface of the
// video layer): set bits in colour, clear ones in 0, transparent unless colour is 0. Returns
// the text's width in pixels, 0 without a current font or text. Only the first 1280 pixels of
// a line are drawn.
int v_FontText(void* destination, const char* text, int x, int y, int colour);

// Width of the string and the current font's height; nothing without a current font or text.
void v_FontTextStringMetrics(const char* text, int* width, int* height);
// The current font's block width and height; nothing without a current font.
void v_GetFontMetrics(int* block_width, int* height);

// The work buffer (1280 x 128, one byte per pixel), null before the first v_FontText.
const uint8_t* v_FontWorkPixels();

// Puts width x height pixels from the top-left corner of the work buffer (rows of pitch bytes)
// at (x, y) of the destination with one of the kFontBlit flags; nothing when width or height
// is 0. Provided by the video layer.
void v_FontBlit(void* destination, int x, int y, const uint8_t* pixels, int pitch, int width,
                int height, int flags);
