// The data builder's backdrop pictures, drawn by procedure from the rows of
// data/backdrops.tsv: planet surfaces (.PLT files, or 1024 x 512 PCX pictures) and cloud
// layers (.CLD) in the data folder ste\, and in library 3 the nebula panoramas ("STE\<name>.n8")
// and the frames of the shield flash ("GFX\shock<n>.g8").
//
// Columns: name, kind, palette (the data/palettes description whose planet ramps 160-239 a
// surface is drawn in; "-" for the others), ramps ("FIRST-LAST" entries of the game palette
// within 1-159, comma separated; "-" for surfaces and clouds) and seed.
//
// Kinds:
//   seas     continents of vegetation (192-223) and rock (160-175) in seas (176-191) with ice
//            caps (224-239)
//   dust     dust (160-175) over dark lowlands (192-223) with craters and ice caps (224-239)
// The terrain engine takes colours 176-191 of a planet's picture for sea: only seas use them.
//   clouds   a layer of cloud densities 0-15 that tiles at 256 x 128
//   nebula   a band of gas around the horizon that wraps at 1024 columns, in two ramps; 0
//            where clear
//   shock    a ring of the shield flash, frame n of the name's number, in one ramp; 0 in its
//            holes
// A surface's format follows its name: ".PLT" (512 x 256 texels, each row with one more texel
// that repeats its first) or ".pcx" (1024 x 512, version 5, the game palette with the named
// palette's entries 160-255).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library_writer.h"
#include "pcx_writer.h"
#include "procedural.h"

enum class BackdropKind { kSeas, kDust, kClouds, kNebula, kShock };

struct BackdropSpec {
  std::string name;
  BackdropKind kind = BackdropKind::kSeas;
  std::string palette;           // surfaces: the palette description's name
  std::vector<ColourRamp> ramps;
  uint32_t seed = 0;
  int frame = 0;                 // shock: the frame number of the name
};

// Every surface and cloud layer as a file of the data set, every panorama and frame as a
// record of library 3.
struct BackdropOutput {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // paths below the data set
  std::vector<LibraryRecord> records;
};

// The names the game cannot do without: the default surface and clouds, and the first frame
// of the shield flash, whose size the shield mesh takes.
constexpr const char* kBackdropsRequired[] = {"DEFAULT.PLT", "DEFAULT.CLD", "GFX\\shock1.g8"};

// The rows of the table; false with a message naming the line and the rule.
bool backdrops_parse(std::string_view text, std::vector<BackdropSpec>* out, std::string* error);

// The pictures, by kind. Surfaces are 1024 x 512 texels (row 0 at the north pole, column c
// at longitude -c/1024 of a turn); a .PLT keeps every second texel of every second row.
std::vector<uint8_t> backdrop_surface(const BackdropSpec& spec);
std::vector<uint8_t> backdrop_plt(const std::vector<uint8_t>& surface);
// The sea colours of a surface's picture, which the terrain engine makes sea tiles of.
constexpr int kSurfaceSeaFirst = 176, kSurfaceSeaLast = 191;
// "" when the surface keeps the sea rule (seas in 176-191, dust never), else the fault.
std::string backdrop_sea_fault(const BackdropSpec& spec, const std::vector<uint8_t>& surface);
std::vector<uint8_t> backdrop_clouds(const BackdropSpec& spec);
std::vector<uint8_t> backdrop_nebula(const BackdropSpec& spec);
std::vector<uint8_t> backdrop_shock(const BackdropSpec& spec);

// Every row of the table drawn; palettes are read from the folder of descriptions and the
// game palette given. false with a message on the first fault.
bool build_backdrops(std::string_view text, const std::filesystem::path& palettes, const std::array<uint8_t, 768>& game_palette,
                     BackdropOutput* out, std::string* error);
