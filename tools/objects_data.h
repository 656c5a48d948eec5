// The data builder's encoder of "objects.dat": the readable class table (one row per
// object class, named columns, mount tables as "x,y,z>x,y,z" entries separated by ";")
// becomes the exact byte image the game's class loader reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kObjectsClassRecordBytes = 155;

// False with a message naming the line when the table is malformed.
bool encode_objects(std::string_view table_text, std::vector<uint8_t>* out, std::string* error);
