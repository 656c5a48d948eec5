// Writes resource libraries (.RES) in both formats: the new format, which the game's
// libraries use, and the old one (name-only keys) that tests read back. Keys come
// from the reader's own MfsNameKey, so what is written is what a search finds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LibraryRecord {
  std::string name;  // a path or file name; only its key is stored
  std::vector<uint8_t> data;
};

enum class LibraryFormat { kNew, kOld };

// The file image of a library: header, records in order, directory. Empty, with the
// reason in *error, when two names give the same key, there are more than 65535
// records or the image would not fit 32-bit offsets.
std::vector<uint8_t> library_image(const std::vector<LibraryRecord>& records, LibraryFormat format,
                                   std::string* error);
// Writes the image to a file; false with the reason in *error.
bool write_library(const std::string& path, const std::vector<LibraryRecord>& records,
                   LibraryFormat format, std::string* error);

// The records of a library file read back through the game's own reader, each named by its key
// ("NAME.EXT"), in directory order; empty when the file does not open (a file that is no
// library ends in the reader's fatal exit). For tools and tests that edit a library: it closes
// every open library before and after.
std::vector<LibraryRecord> read_library(const std::string& path);
