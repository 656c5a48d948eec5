// Sound samples of the data set, made from short readable descriptions (data/sounds/*.txt):
// layers of tones and noise under an envelope, rendered as 8-bit mono 11025 Hz PCM and
// stored as RIFF WAV records named after the file ("BAT28.txt" -> "BAT28.WAV").
//
// A description, one statement per line ('#' starts a comment):
//   duration <seconds>                      0.01 .. 2 (a sample fits one streaming buffer)
//   tone <sine|square|saw|triangle> <start Hz> [<end Hz>] <amplitude>   a sweep when two rates
//   noise <amplitude> [<smoothing 0..0.99>]  white noise, low-passed by the smoothing
//   envelope <attack s> <decay s>           linear rise, then exponential fall; none: flat
//   tremolo <Hz> <depth 0..1>               amplitude wobble
//   gate <Hz> <duty 0..1>                   on/off pulses (bursts, syllables)
//   seed <n>                                noise seed
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr uint32_t kSoundDataRate = 11025;

struct SoundLayer {
  enum Kind { kSine, kSquare, kSaw, kTriangle, kNoise } kind = kSine;
  double start_hz = 0;
  double end_hz = 0;
  double amplitude = 0;
  double smoothing = 0;  // noise only
};

struct SoundDescription {
  double duration = 0;
  std::vector<SoundLayer> layers;
  double attack = 0;
  double decay = 0;  // 0: no envelope
  double tremolo_hz = 0;
  double tremolo_depth = 0;
  double gate_hz = 0;
  double gate_duty = 1;
  uint32_t seed = 1;
};

// False with a message naming the line for anything it does not understand.
bool sound_description_parse(std::string_view text, SoundDescription& out, std::string* error);
// 8-bit unsigned mono PCM at 11025 Hz.
std::vector<uint8_t> sound_synthesise(const SoundDescription& d);
// The RIFF WAV record of a description; empty with a message on error.
std::vector<uint8_t> sound_wav_from_description(std::string_view text, std::string* error);
// Every *.txt of a folder as (record name, RIFF WAV record), sorted by name.
bool sound_data_build(const std::filesystem::path& dir,
                      std::vector<std::pair<std::string, std::vector<uint8_t>>>& out,
                      std::string* error);
