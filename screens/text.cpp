// The screens' fonts, text drawing, text hotspots, the timed status text and the text colours.
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "i32/console.h"
#include "i32/fgemu.h"
#include "i32/font.h"
#include "i32/mfs.h"
#include "screentext.h"
#include "screenui.h"
#include "shell/shutdown.h"

// Loads fonts from a library into the font engine and draws text with whichever one was selected
// last. Widths and heights are measured in that current font, so select_font has to come before
// any aligned drawing or text hotspot. The row functions work out the left edge themselves and set
// the engine's justification for the one call, while the print_at functions build on the
// justification in force. The status text keeps the pixels it covers in g_status, so that removing
// it can put them back.
ScreenFont g_default_font;

namespace {

// The font the screens made current last; loading a font puts it back, since the font engine
// makes every font it defines current.
int g_selected_handle = 0;

// The one status text.
struct StatusText {
  bool shown = false;  // a flag of its own: a text shown at tick 0 is shown all the same
  ScreenImage under;
  int y = 0, x = 0;
  int tick = 0;
  bool kept = false;  // stays past its ticks, until another text or a forced removal
};
StatusText g_status;

const char* or_empty(const char* text) { return text ? text : ""; }

int length_of(const char* text) { return int(std::strlen(or_empty(text))); }

// Sets the justification for one call and puts the old one back after it.
class JustifyFor {
 public:
  // The old settings are read in the initialisers, before the body changes them.
  JustifyFor(int x, int y) : x_(fgf_getxjust()), y_(fgf_getyjust()) { fgf_justify(x, y); }
  ~JustifyFor() { fgf_justify(x_, y_); }
  // A copy would put the old justification back a second time, at a moment of its own.
  JustifyFor(const JustifyFor&) = delete;
  JustifyFor& operator=(const JustifyFor&) = delete;

 private:
  int x_, y_;
};

// Text on a row: left-justified, hanging below y.
constexpr int kRowJustifyX = -1;
constexpr int kRowJustifyY = 1;

// load_font relies on this not returning: straight after the missing check it reads the slot's
// size.
[[noreturn]] void missing_font(const char* name, const char* why) {
  i_fprintf(stderr, "Font %s %s\n", name, why);
  // Every missing font is reported under the one name.
  frontend_fatal_error("Could not access font file - COGNAC10.FGF");
}

// Whether the font engine can take the record: its blocks are all there and its sizes are
// within what it defines without ending the program.
bool font_record_usable(const uint8_t* data, size_t size) {
  FgfFont font;
  if (!read_fgf_font(std::span<const uint8_t>(data, size), &font)) return false;
  return font.block_width >= 1 && font.block_width <= kFontMaxBlockWidth && font.height >= 1 &&
         font.height <= kFontMaxHeight;
}

}  // namespace

// ---- Fonts ---------------------------------------------------------------------------------

int load_font(const char* name, int library, ScreenFont* font) {
  *font = ScreenFont{};
  name = or_empty(name);
  MfsSlot* slot = MfsFindEntry(library, name);
  const uint8_t* record = slot ? DerefLink(library, slot) : nullptr;
  if (!record) missing_font(name, "is missing");
  const size_t size = slot->size;
  if (!font_record_usable(record, size)) missing_font(name, "is damaged");
  // The library's cache holds the record only until its next read.
  auto* copy = static_cast<uint8_t*>(std::malloc(size));
  if (!copy) return 0;
  std::memcpy(copy, record, size);
  // The engine is given the copy, which therefore stays allocated until free_font.
  const int handle = fgf_define(copy, unsigned(size));
  // With nothing selected yet the handle is 0, and the new font simply stays the engine's current
  // one.
  if (g_selected_handle) fgf_select(g_selected_handle);
  if (!handle) {
    std::free(copy);
    return 0;
  }
  // From here the ScreenFont owns the copy. On the failures above it was left empty, so
  // select_font and free_font ignore it.
  font->data = copy;
  font->handle = handle;
  return 1;
}

void free_font(ScreenFont* font) {
  // A freed font has been emptied, so freeing it again does nothing.
  if (!font || !font->data) return;
  std::free(font->data);
  if (font->handle) {
    fgf_undefine(font->handle);
    // Otherwise the next load_font would try to select a handle that is no longer defined.
    if (g_selected_handle == font->handle) g_selected_handle = 0;
  }
  *font = ScreenFont{};
}

void select_font(const ScreenFont* font) {
  if (!font) font = &g_default_font;
  // A font that is not loaded leaves the current one in use.
  if (!font->data || !font->handle) return;
  fgf_select(font->handle);
  g_selected_handle = font->handle;
}

// ---- Text on a row -------------------------------------------------------------------------

int text_width(const char* text) { return fgf_width(or_empty(text), length_of(text)); }

int font_height() { return fgf_height("", 0); }

// With x 300 and a text 50 wide, right gives 250, centred 275 and left 300.
int align_text_x(int x, int alignment, const char* text) {
  switch (alignment) {
    case kAlignRight: return x - text_width(text);
    case kAlignCentred: return x - text_width(text) / 2;
    default: return x;
  }
}

void draw_text(int y, int x, int alignment, const char* text) {
  const int left = align_text_x(x, alignment, text);
  // The left edge is already worked out, so the engine must not align the text again by its own
  // setting.
  JustifyFor justify(kRowJustifyX, kRowJustifyY);
  fg_move(left, y);
  fgf_print(or_empty(text), length_of(text));
}

void draw_text_left(int y, int x, const char* text) { draw_text(y, x, kAlignLeft, text); }
void draw_text_right(int y, int x, const char* text) { draw_text(y, x, kAlignRight, text); }
void draw_text_centred(int y, int x, const char* text) { draw_text(y, x, kAlignCentred, text); }
// The same three as above, but with the text first and then y and x.
void print_text_left(const char* text, int y, int x) { draw_text(y, x, kAlignLeft, text); }
void print_text_right(const char* text, int y, int x) { draw_text(y, x, kAlignRight, text); }
void print_text_centred(const char* text, int y, int x) { draw_text(y, x, kAlignCentred, text); }

void print_into_image(ScreenImage* image, int y, int x, int alignment, const char* text) {
  if (!image || !image->pixels || image->width < 1 || image->height < 1) return;
  const int left = align_text_x(x, alignment, text);
  // Virtual buffers hold their rows top first.
  fg_invert(image->pixels, image->width, image->height);
  const int handle = fg_vbdefine(image->pixels, image->width, image->height);
  // Without a buffer nothing is printed, but the image still has to be turned back below.
  if (handle >= 0) {
    // Printing into the image moves the graphics cursor, so its place on the screen is kept and
    // put back.
    const int cursor_x = fg_getxpos(), cursor_y = fg_getypos();
    fg_vbopen(handle);
    {
      JustifyFor justify(kRowJustifyX, kRowJustifyY);
      fg_move(left, y);
      fgf_print(or_empty(text), length_of(text));
    }
    fg_vbclose();
    fg_vbundef(handle);
    fg_move(cursor_x, cursor_y);
  }
  fg_invert(image->pixels, image->width, image->height);
}

// ---- Text at a column and row --------------------------------------------------------------

void print_at(const char* text, int x, int y) {
  // A single blank is not printed; the cursor just moves on by its width.
  if (std::strcmp(or_empty(text), " ") == 0) {
    fg_move(x + text_width(" "), y);
    return;
  }
  fg_move(x, y);
  fgf_print(or_empty(text), length_of(text));
}

void print_at_right(const char* text, int x, int y) {
  // Only the horizontal setting changes; the vertical one in force is kept.
  JustifyFor justify(1, fgf_getyjust());
  print_at(text, x, y);
}

void print_at_centred(const char* text, int x, int y) {
  JustifyFor justify(0, fgf_getyjust());
  print_at(text, x, y);
}

void bracket_label_right(const char* text, int x, int y) {
  const int colour = fg_getcolor();
  const int width = text_width(text);
  fg_setcolor(15);
  // The label's right edge is x and the brackets stand outside it. With x 200, a label 40 wide and
  // a bracket 6 wide, they start at 154, 160 and 200. These are left edges, so the justification
  // in force has to be left.
  print_at("[", x - width - text_width("["), y);
  fg_setcolor(colour);
  print_at(text, x - width, y);
  fg_setcolor(15);
  print_at("]", x, y);
  fg_setcolor(colour);
}

// ---- Text hotspots -------------------------------------------------------------------------

Hotspot* add_text_hotspot(Hotspot** list, int y, int x, int alignment, const char* text, int id,
                          HotspotProc callback) {
  draw_text(y, x, alignment, text);
  const int left = align_text_x(x, alignment, text);
  // The active area reaches two pixels beyond the text on each side.
  return add_hotspot(list, y - 2, left - 2, y + font_height() + 2, left + text_width(text) + 2, id, nullptr,
                     callback);
}

Hotspot* text_hotspot(int y, int x, int alignment, const char* text, int layer, int id, HotspotProc callback) {
  // Tested before the text is drawn, so a bad layer gives neither text nor hotspot.
  if (layer < 0 || layer >= kHotspotLayerCount) return nullptr;
  return add_text_hotspot(&g_hotspot_layers[layer], y, x, alignment, text, id, callback);
}

Hotspot* text_hotspot_left(int y, int x, const char* text, int layer, int id, HotspotProc callback) {
  return text_hotspot(y, x, kAlignLeft, text, layer, id, callback);
}
Hotspot* text_hotspot_centred(int y, int x, const char* text, int layer, int id, HotspotProc callback) {
  return text_hotspot(y, x, kAlignCentred, text, layer, id, callback);
}
Hotspot* text_hotspot_right(int y, int x, const char* text, int layer, int id, HotspotProc callback) {
  return text_hotspot(y, x, kAlignRight, text, layer, id, callback);
}

// ---- Status text ---------------------------------------------------------------------------

constexpr int kStatusRows = 14;

void show_status_text(int y, int x, const char* text) {
  // The old text goes first, so that its pixels are not grabbed as background for the new one.
  // Null or empty text therefore just removes what is shown.
  remove_status_text(1, 1);
  if (!text || !*text) return;
  grab_image(&g_status.under, y, x, kStatusRows, text_width(text), 0);
  print_text_left(text, y, x);
  g_status.y = y;
  g_status.x = x;
  g_status.tick = tick_count();
  g_status.shown = true;
  g_status.kept = false;
}

void keep_status_text() { g_status.kept = g_status.shown; }

void remove_status_text(int force, int restore) {
  if (!g_status.shown) return;
  // Unforced, the text stays through exactly kStatusTextTicks ticks and goes on the next. A kept
  // text goes only when forced.
  if (!force && (g_status.kept || tick_count() - g_status.tick <= kStatusTextTicks)) return;
  hide_mouse();
  // Without restore the saved pixels are dropped undrawn, which leaves the screen as it is.
  if (restore) draw_image(&g_status.under, g_status.y, g_status.x, 0);
  free_image(&g_status.under);
  g_status.shown = false;
  show_mouse();
}

bool status_text_shown() { return g_status.shown; }

void screen_text_release() {
  // Freed before the reset, which would lose the pointer to the saved pixels.
  free_image(&g_status.under);
  g_status = StatusText{};
  free_font(&g_default_font);
  g_selected_handle = 0;
}

// ---- Colours -------------------------------------------------------------------------------

void text_colour_by_type(int kind) {
  // Four kinds map to palette entries; any other number is used as the entry itself. Kind 10 gives
  // 252, while 7 and 250 pass through unchanged.
  switch (kind) {
    case 10: fg_setcolor(252); break;
    case 11: fg_setcolor(250); break;
    case 12: fg_setcolor(251); break;
    case 14: fg_setcolor(253); break;
    default: fg_setcolor(kind); break;
  }
}
