// Sound samples of the data set, made from short readable descriptions (data/sounds/*.txt),
// rendered as 8-bit mono 11025 Hz PCM and stored as RIFF WAV records named after the file
// ("BAT28.txt" -> "BAT28.WAV"). Effects are layers of tones and noise under an envelope;
// voices (the samples the crew speaks) are words spoken by the speech synthesiser.
//
// A sample is a voice when its name begins with "DHV", when it is one of the other samples
// queued on the speech channel (kSpeechSamples), when its name is a token of the English
// language file, or when its description says something. A voice speaks the English text of
// its token where it has one, otherwise its "say" words; a voice without words is refused.
//
// A voice, one statement per line:
//   say <words>                             what it says (to the end of the line)
//   pitch <0..99>                           the speaker's pitch (50 when not given)
//   speed <80..450>                         words per minute (165 when not given)
// An effect:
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
#include <map>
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
  // A voice: its words (empty: none given here) and the speaker.
  std::string words;
  int pitch = 50;
  int speed = 165;
  bool spoken = false;       // a say, pitch or speed statement
  bool synthesised = false;  // any effect statement
  // An effect.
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

// Samples queued on the speech channel whose names do not begin with "DHV".
extern const char* const kSpeechSamples[1];
// Whether a sample of that name (without ".WAV") is a voice by its name alone.
bool sound_is_voice_name(std::string_view name);

// False with a message naming the line for anything it does not understand; an effect
// needs a duration and a layer, and a description is either spoken or synthesised.
bool sound_description_parse(std::string_view text, SoundDescription& out, std::string* error);
// 8-bit unsigned mono PCM at 11025 Hz.
std::vector<uint8_t> sound_synthesise(const SoundDescription& d);
// The RIFF WAV record of a description; empty with a message on error.
std::vector<uint8_t> sound_wav_from_description(std::string_view text, std::string* error);
// What the sound step needs besides the descriptions.
struct SoundBuildInputs {
  std::map<std::string, std::string> english;  // language token -> English text
  std::string speech_program = "espeak-ng";  // see SpeechVoice::program
};
// The RIFF WAV record of words spoken at that pitch and speed; empty with the reason.
std::vector<uint8_t> sound_spoken_wav(const std::string& words, int pitch, int speed, const SoundBuildInputs& inputs,
                                      std::string* error);
// Every *.txt of a folder as (record name, RIFF WAV record), sorted by name; false with
// "<file>: <reason>" for the first description that fails.
bool sound_data_build(const std::filesystem::path& dir, const SoundBuildInputs& inputs,
                      std::vector<std::pair<std::string, std::vector<uint8_t>>>& out,
                      std::string* error);

// The pilots' radio calls: for every English text "n,v" of a PILOT_ token, each variant
// PILOT_MSGnnA, PILOT_MSGnnB ... spoken by each pilot of the table (lines "code pitch speed"
// after a header; codes as the game's pilots have them) as "DHVnnX<code>.WAV". False with a
// message for a variant without text, a table row it does not understand, or a voice that
// cannot be spoken.
bool pilot_voices_build(std::string_view table, const SoundBuildInputs& inputs,
                        std::vector<std::pair<std::string, std::vector<uint8_t>>>& out, std::string* error);
// The voices of the message table (idx/message.tsv, columns row, voice and text): every row that
// names a sample speaks its own text, the officers' system name standing as "system" in place of
// its "%s"; a text too long for the two-second buffer is spoken faster. A sample already in `out`
// (described in data/sounds) is kept. False with the row at fault for a voice that is no ".WAV"
// name, a voice without text, or one that cannot be spoken.
bool message_voices_build(std::string_view table, const SoundBuildInputs& inputs,
                          std::vector<std::pair<std::string, std::vector<uint8_t>>>& out, std::string* error);
