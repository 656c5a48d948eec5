// The data builder's portraits: the faces of the commander, the officers, the pilots and the
// named crew that the message window shows, PCX pictures of library 3 drawn by procedure from
// the rows of data/portraits.tsv.
//
// Columns: name, skin, hair, uniform (ramps "FIRST-LAST" of the game palette, dark to bright,
// within 1-159) and seed. Every picture is kPortraitWidth x kPortraitHeight: a head with its hair
// and shoulders in a uniform, lit from the upper left, with colour 0 around it (see-through).
// The seed varies the head's width, the hair's length and style and the collar.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library_writer.h"
#include "pcx_writer.h"
#include "procedural.h"

constexpr int kPortraitWidth = 48;
constexpr int kPortraitHeight = 56;

struct PortraitSpec {
  std::string name;
  ColourRamp skin, hair, uniform;
  uint32_t seed = 0;
};

// The rows of the table; false with a message naming the row for a bad cell or a name given
// twice.
bool portraits_parse(std::string_view text, std::vector<PortraitSpec>* out, std::string* error);

// The picture of one portrait, with the game palette given.
PcxPicture portrait_picture(const PortraitSpec& spec, const std::array<uint8_t, 768>& palette);

// Every portrait as a PCX record.
bool build_portraits(std::string_view text, const std::array<uint8_t, 768>& palette, std::vector<LibraryRecord>* out,
                     std::string* error);
