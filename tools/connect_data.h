// The data builder's encoder of "connect.dat": the readable region graph (a [regions]
// section, one row per region, and a [navigation] section, one row per navigation item,
// regions named by their locale name) becomes the exact byte image the game's
// region-graph loader reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False with a message naming the line when the table is malformed or inconsistent.
bool encode_connect(std::string_view table_text, std::vector<uint8_t>* out, std::string* error);
