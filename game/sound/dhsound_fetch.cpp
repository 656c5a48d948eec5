// Samples are records of resource library 5.
#include "dhsound.h"
#include "i32/mfs.h"

namespace {
constexpr int kSoundLibrary = 5;
}

bool sound_fetch_record(const char* name, std::span<const uint8_t>* record) {
  if (record) *record = {};
  // The span is cleared first, so a failed lookup leaves it empty. Otherwise it views the
  // library's own bytes without copying them, with the length taken from the slot; record may be
  // null to test for presence.
  MfsSlot* slot = MfsFindEntry(kSoundLibrary, name);
  uint8_t* data = slot ? DerefLink(kSoundLibrary, slot) : nullptr;
  if (!data) return false;
  if (record) *record = {data, static_cast<size_t>(slot->size)};
  return true;
}

std::string sound_library_name() {
  const MfsLibrary* library = Get_Mfs_Lib(kSoundLibrary);
  const char* name = library ? MfsLibraryName(library) : nullptr;
  return name && *name ? name : "resource library 5";
}
