// The data builder's model textures: PCX pictures of library 3, drawn by procedure from the
// rows of data/textures.tsv.
//
// Columns: name, size ("WxH"), procedure, ramp ("FIRST-LAST" palette entries, dark to bright),
// seed. Sizes are powers of two, as the texture mapper's address rule needs them (it wraps a
// texel's address with a mask and reaches rows with a shift). The set must hold every texture
// that data/models.tsv names and GRIDWORK.PCX, the damage grid the object renderer loads.
//
// Procedures:
//   plates   hull plates of varied shades with dark seams and bright rivets; no colour 0
//   panels   a station's wall of panels of varied sizes, some with lit lamps; no colour 0
//   windows  hull plates with rows of window holes in colour 0, which is see-through
//   grid     a grid of lines over colour-0 holes
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library_writer.h"
#include "pcx_writer.h"
#include "procedural.h"

enum class TextureProcedure { kPlates, kPanels, kWindows, kGrid };

struct TextureSpec {
  std::string name;
  int width = 0, height = 0;
  TextureProcedure procedure = TextureProcedure::kPlates;
  ColourRamp ramp;
  uint32_t seed = 0;
};

constexpr const char* kDamageGridTexture = "GRIDWORK.PCX";

// The rows of the table, with the roles above checked against the models' table; false with
// a message naming the line and the rule.
bool textures_parse(std::string_view text, std::string_view models_text, std::vector<TextureSpec>* out,
                    std::string* error);

// The picture of one texture, with the game palette given.
PcxPicture texture_picture(const TextureSpec& spec, const std::array<uint8_t, 768>& palette);

// Every texture as a PCX record.
bool build_textures(std::string_view text, std::string_view models_text, const std::array<uint8_t, 768>& palette,
                    std::vector<LibraryRecord>* out, std::string* error);
