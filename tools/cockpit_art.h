// The cockpit pictures: full-screen art in the game palette whose colour-0 pixels are the
// windows the view's displays show through. Each picture is drawn with the screen-art kit
// (tools/screen_art.h) from data/cockpits/ and must leave open every rectangle, lamp, readout
// and text box its displays draw into (game/cockpit/layout_tables.h), and nothing more than
// those grown by a pixel.
#pragma once
#include <string>

#include "cockpit/layout_tables.h"
#include "pcx_writer.h"

// The library the game finds the cockpit pictures in.
inline constexpr const char* kCockpitArtLibrary = "DH3LIB3.RES";
// The highest palette entry the pictures use: the region palettes replace 160-255.
inline constexpr int kCockpitArtLastColour = 159;

// The windows of the art of that name, or null for a name no view shows.
const ArtWindows* cockpit_art_windows(const std::string& name);
// Why the picture does not fit its windows ("" when it does): its size, a colour above
// kCockpitArtLastColour, a table box not all colour 0, or colour 0 outside every box grown by
// a pixel.
std::string cockpit_art_fault(const PcxPicture& picture, const ArtWindows& windows);
