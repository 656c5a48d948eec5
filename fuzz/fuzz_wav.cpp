// Fuzz target: a sample record of the resource library, as the sound module reads it.
// Links game (and through it host).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/dhsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> record(data, size);
  WaveFormat format;
  std::span<const uint8_t> pcm;
  const char* error = nullptr;
  if (sound_parse_record(record, format, pcm, &error)) {
    // The PCM view lies inside the record and the format is one the mixer plays.
    if (pcm.data() < data || pcm.data() + pcm.size() > data + size) std::abort();
    if (!wave_format_playable(format) || format.block_align == 0) std::abort();
  } else if (!error) {
    std::abort();
  }
  return 0;
}
