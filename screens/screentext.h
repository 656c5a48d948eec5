// The ship screens' text: bitmap fonts loaded from the front-end library, text drawn aligned
// on a row (row first, like the rest of the screens' kit) or at the fg graphics cursor in the
// fg calls' own order (column first), text that is also a hotspot, bracketed labels, text
// printed into a picture, the one timed status text and the colours of the text kinds.
//
// Alignment and widths always use the font that is current when a call measures, so screens
// select their font before they draw.
#pragma once
#include <cstdint>

#include "hotspots.h"

struct ScreenImage;

// A font of the screens; a cleared record is a font that is not loaded.
struct ScreenFont {
  uint8_t* data = nullptr;  // the FGF record, copied into memory the font owns
  int handle = 0;           // the fg font handle, 0 none
};

// The default face "small11.fgf", which the front end loads for every screen.
extern ScreenFont g_default_font;

// Alignment codes of the text calls.
constexpr int kAlignLeft = 0;     // the text starts at x
constexpr int kAlignRight = 1;    // the text ends at x
constexpr int kAlignCentred = 2;  // the text is centred on x

// ---- Fonts ---------------------------------------------------------------------------------

// Loads the font record of that name from the resource library. A record that is missing or
// damaged ends the program through frontend_fatal_error with "Could not access font file -
// COGNAC10.FGF", whatever the name (a log line before it names the real one). 1, or 0 when
// the copy cannot be allocated or the font engine refuses it (the font stays not loaded).
// Loading does not change the current font.
int load_font(const char* name, int library, ScreenFont* font);
// Frees the copy and the handle and clears the record; nothing for a font not loaded.
void free_font(ScreenFont* font);
// Makes a loaded font current; null stands for g_default_font. A font that is not loaded
// changes nothing.
void select_font(const ScreenFont* font);
// A font one screen loads for itself, freed when the screen is left however it is left.
class ScreenFontHold {
 public:
  ScreenFontHold(const char* name, int library) { load_font(name, library, &font_); }
  ~ScreenFontHold() { free_font(&font_); }
  ScreenFontHold(const ScreenFontHold&) = delete;
  ScreenFontHold& operator=(const ScreenFontHold&) = delete;
  const ScreenFont* get() const { return &font_; }

 private:
  ScreenFont font_;
};

// ---- Text on a row -------------------------------------------------------------------------

// x for the alignment: x, x - width or x - width / 2 (rounded toward zero), where width is the
// text's width in the current font. Other codes count as left.
int align_text_x(int x, int alignment, const char* text);
// The text in the current font and colour at (aligned x, y); y is the row just above the
// text's top. Colour 0 of the font is see-through; the justification is put back afterwards.
void draw_text(int y, int x, int alignment, const char* text);
void draw_text_left(int y, int x, const char* text);
void draw_text_right(int y, int x, const char* text);
void draw_text_centred(int y, int x, const char* text);
void print_text_left(const char* text, int y, int x);
void print_text_right(const char* text, int y, int x);
void print_text_centred(const char* text, int y, int x);
// Like draw_text, into the picture's pixels instead of the screen (only its first 64 rows and
// 1280 columns take text).
void print_into_image(ScreenImage* image, int y, int x, int alignment, const char* text);
// The text's width and the current font's height in pixels.
int text_width(const char* text);
int font_height();

// ---- Text at a column and row, in the fg calls' order --------------------------------------

// Moves the graphics cursor to (x, y) and prints with the justification it has; a text that is
// exactly one blank only moves the cursor right by a blank's width.
void print_at(const char* text, int x, int y);
// The same justified right (the text ends at x) or centred for the call.
void print_at_right(const char* text, int x, int y);
void print_at_centred(const char* text, int x, int y);
// The text ending at x in the current colour between a "[" and a "]" in colour 15, the "]"
// starting at x.
void bracket_label_right(const char* text, int x, int y);

// ---- Text hotspots -------------------------------------------------------------------------

// Draws the text with draw_text and adds a hotspot two pixels around it: from (y - 2,
// aligned x - 2) to (y + font height + 2, aligned x + width + 2). The hotspot, or null.
Hotspot* add_text_hotspot(Hotspot** list, int y, int x, int alignment, const char* text, int id,
                          HotspotProc callback);
// The same on layer 0-7 of g_hotspot_layers (null for another layer).
Hotspot* text_hotspot(int y, int x, int alignment, const char* text, int layer, int id, HotspotProc callback);
Hotspot* text_hotspot_left(int y, int x, const char* text, int layer, int id, HotspotProc callback);
Hotspot* text_hotspot_centred(int y, int x, const char* text, int layer, int id, HotspotProc callback);
Hotspot* text_hotspot_right(int y, int x, const char* text, int layer, int id, HotspotProc callback);

// ---- Status text ---------------------------------------------------------------------------

// Ticks a status text stays before the idle routine takes it away.
constexpr int kStatusTextTicks = 90;
// Removes the status text shown (putting back what lay under it); then, for a text that is
// neither null nor empty, keeps the 14 rows under the text's width at (x, y), prints the text
// there left-aligned and remembers when.
void show_status_text(int y, int x, const char* text);
// The status text shown stays past its ticks: a refusal that holds while its screen shows.
void keep_status_text();
// Takes the status text away when one is shown and force is set or more than 90 ticks have
// passed since it was shown (and it is not kept); restore puts back the screen under it.
void remove_status_text(int force, int restore);
// Whether a status text is shown.
bool status_text_shown();
// Frees the default font and the status text's saved screen without drawing, and forgets which
// font is current: the text's state as a new run has it.
void screen_text_release();

// ---- Colours -------------------------------------------------------------------------------

// Sets the current colour for a kind of text: 10 good (252), 11 normal (250), 12 warning
// (251), 14 highlighted (253); any other value is the colour itself.
void text_colour_by_type(int kind);
