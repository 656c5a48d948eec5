// The data builder's full-screen pictures of start-up: the logo and the main menu, drawn by
// procedure into 640x480 8-bit pictures with their own palettes. Text is set in a bitmap font.
#pragma once
#include <string>

#include "i32/font.h"
#include "pcx_writer.h"

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The main menu's seven choices: the rows of their bands (exclusive edges) right of x = 430.
struct MenuChoice {
  int from, to;
  const char* label;
};
constexpr int kMenuChoices = 7;
constexpr int kMenuLeft = 430;
extern const MenuChoice kMainMenuChoices[kMenuChoices];

// Draws text with its top-left corner at (x, y), each font pixel as a scale x scale block.
void picture_text(PcxPicture& picture, const FgfFont& font, const std::string& text, int x, int y,
                  int scale, int colour);
// Width in pixels of the text at that scale.
int picture_text_width(const FgfFont& font, const std::string& text, int scale);

PcxPicture draw_logo_picture(const FgfFont& font);
PcxPicture draw_main_menu_picture(const FgfFont& font);
