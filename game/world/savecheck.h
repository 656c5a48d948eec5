// The check a save game waiting to be put in place gets before its set is completed
// (ship/saveset.h), as the loader reads the file's start, without building a world.
#pragma once
#include <cstdint>
#include <vector>

// Whether the bytes are a save game the loader takes up: not empty, the header's text ended by
// its end byte, then this version's number and the header's two other words.
bool save_image_of_this_version(const std::vector<uint8_t>& bytes);
