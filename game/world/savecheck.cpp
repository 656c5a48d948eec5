// A waiting save game's check: the header as read_save_header reads it, without its fatal end.
#include "world/savecheck.h"

#include <algorithm>

#include "i32/bytes.h"
#include "world/savegame.h"

bool save_image_of_this_version(const std::vector<uint8_t>& bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), kSaveHeaderEnd);
  if (end == bytes.end()) return false;
  ByteReader words(&*end + 1, static_cast<size_t>(bytes.end() - end - 1));
  // The version, the message window's flag and a word the loader passes over.
  if (words.remaining() < 12) return false;
  return words.i32() == kSaveVersion;
}
