// The data builder's encoder of "objclass.dat": the readable class table (data/classes.tsv)
// becomes the class database, checked against the object classes of objects.tsv, and is
// written through the game's own image code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False with a message naming the line when the table is malformed or breaks a role the
// game gives it: one concrete class per named objects.tsv row, under that row's name; gun,
// turret and escape-pod lists as long as the row's mount tables; magazine and fighter
// lists of {count, class}; no parent cycles.
bool encode_classes(std::string_view classes_text, std::string_view objects_text, std::vector<uint8_t>* out,
                    std::string* error);
