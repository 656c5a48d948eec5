// Interim: the resource libraries are not wired to sound yet, so every sample is missing
// and sound plays nothing. The real version finds the record in library 5.
#include "dhsound.h"

bool sound_fetch_record(const char*, std::span<const uint8_t>* record) {
  if (record) *record = {};
  return false;
}
