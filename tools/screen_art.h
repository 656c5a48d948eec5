// The data builder's screen-art kit: the ship screens' pictures and videos, described in
// readable text (data/screens/*.txt) as a list of drawing steps in the screens palette
// (data/palettes/screens.txt).
//
// A source holds blocks; each begins with a head line and runs to the next head:
//   picture NAME W H KIND      KIND: full (640 x 480), overlay (colour 0 is see-through) or
//                              piece; a NAME without an extension is a working piece that
//                              other pictures paste and that is not written itself
//   video NAME W H FRAMES      the steps are drawn once per frame; globe and orbit turn once
//                              over the frames; the first frame carries the palette
// Steps (inclusive rectangles X0 Y0 X1 Y1; colours are palette entries; a ramp C0 C1 runs
// from C0 to C1):
//   fill C                           the whole picture
//   panel X0 Y0 X1 Y1 C              a filled rectangle
//   bevel X0 Y0 X1 Y1 LIGHT DARK W   a raised border W wide: light top and left, dark bottom and right
//   line X0 Y0 X1 Y1 C
//   grid X0 Y0 X1 Y1 DX DY C         lines every DX columns and every DY rows (0: none)
//   gradient X0 Y0 X1 Y1 C0 C1 down|across
//   stars X0 Y0 X1 Y1 COUNT SEED C0 C1   a star field, most stars dim, the brightest with rays
//   arrow X0 Y0 X1 Y1 up|down|left|right C   a filled arrow head filling the box
//   label X Y left|centre|right SCALE C FONT TEXT   text in a font of data/fonts/, top at Y
//   paste NAME X Y opaque|clear      a picture made before (clear: its colour 0 is see-through)
//   disc CX CY R C0 C1               a sphere lit from the upper left
//   globe CX CY R C0 C1 GRID MARK    the sphere with meridians and parallels in GRID and one
//                                    meridian in MARK, turning about its axis
//   orbit CX CY RX RY C SPARK        an ellipse with a spark going round it
//   face X Y SEED S0 S1 H0 H1 U0 U1  a portrait (tools/portraits_data.h) with its top-left
//                                    corner at X Y: skin, hair and uniform ramps, the seed its shape
// Anything after '#' is a comment. The pictures never use the entries that the screens cycle
// (246-254).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "anim_writer.h"
#include "i32/font.h"
#include "palette_data.h"
#include "pcx_writer.h"

// The entries the screens cycle or set per page: art leaves them to text.
constexpr int kScreenCycleFirst = 246;
constexpr int kScreenCycleLast = 254;

struct ScreenArtItem {
  enum class Kind { kFull, kOverlay, kPiece, kVideo };
  std::string name;
  Kind kind = Kind::kPiece;
  PcxPicture picture;  // pictures
  AnimMovie movie;     // videos
  // Written into the data set: videos, and pictures whose name has an extension.
  bool written() const;
};

struct ScreenArt {
  PaletteImage palette{};
  std::map<std::string, FgfFont> fonts;  // by file name without extension, lower case
  std::vector<ScreenArtItem> items;      // in source order; later sources paste earlier items
  const ScreenArtItem* find(const std::string& name) const;
};

// Draws the blocks of one source into art. false with "line N: why" on a bad source.
bool screen_art_from_text(std::string_view text, ScreenArt* art, std::string* error);

// Launch control's pictures keep the places the page cuts them at: "lamenu0.pcx" and
// "lamenu1.pcx" twelve entries of 23 rows within the panel (at most 320 wide), "pilots.pcx"
// eight 70 x 74 portraits at x 72 (i mod 4) + 1, y 84 (i div 4) + 1, no two alike. false with
// the rule a picture breaks (a missing one is the manifest's to report).
bool check_launch_pictures(const ScreenArt& art, std::string* error);

// The screens palette's roles: black 0 and white 255 (the text colours are checked against
// what they are drawn over, tools/screen_texts.h). false with "entry N: rule".
bool screens_palette_check(const PaletteImage& palette, std::string* error);
