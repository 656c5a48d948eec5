// Where the ship screens write their texts, in which colours and over which pictures, and the
// builder's check that every such text reads on what lies under it: the contrast of the text
// colour with each colour that fills a fifth or more of the text's box, as the windowed program
// shows them (the screens palette, with the entries a page sets itself), is at least the row's
// figure. (The full-screen program steps the cycled entries through their own colours.)
//
// The rows follow the screens' code (screens/*.cpp): a screen that writes a text in a new place
// or colour adds it here.
#pragma once
#include <array>
#include <span>
#include <string>
#include <vector>

#include "screen_art.h"

// The contrast a text needs on its background: the figure for body text of the usual
// accessibility rules (the ratio of the lighter colour's relative luminance + 0.05 to the
// darker's).
constexpr double kTextContrastNeeded = 4.5;
// The names on a slot that cannot be chosen, which those rules leave free as an inactive
// control: they still read at the figure for large text.
constexpr double kInactiveTextContrast = 3.0;

// A text's box in its picture's pixels: x0..x1, y0..y1 inclusive.
struct TextBox {
  int x0, y0, x1, y1;
};

// An entry a page sets itself when it opens, and the colour it gives it (6-bit components).
struct PageColour {
  int entry;
  std::array<int, 3> rgb;
};

struct ScreenTextRow {
  const char* texts;                  // what the screen writes there, for the refusal
  std::vector<std::string> pictures;  // the pictures it writes over (whole or pieces)
  std::vector<std::string> overlays;  // each pasted in turn over every picture, colour 0 see-through
  TextBox box;
  std::vector<int> colours;           // the text colours
  std::vector<int> fills = {};        // a bar the screen fills under the text itself (no picture)
  std::vector<PageColour> page = {};  // entries the page sets for itself
  double needed = kTextContrastNeeded;  // the contrast the texts need
};

// The contrast ratio of two colours of 6-bit components, 1 (alike) to 21 (black and white).
double colour_contrast(const std::array<int, 3>& a, const std::array<int, 3>& b);

// The ship screens' texts.
std::span<const ScreenTextRow> screen_text_rows();

// Checks each row against the art's pictures and palette. false with a line for each text
// colour that does not read on a background colour ("the commlink log: colour 250 (5, 5, 25) on
// colour 49 (0, 0, 2) of locbak0.pcx + com-log.pcx, contrast 1.32, 4.5 needed"), or with a row
// whose picture is missing or whose box lies outside it.
bool check_screen_texts(const ScreenArt& art, std::span<const ScreenTextRow> rows, std::string* error);
