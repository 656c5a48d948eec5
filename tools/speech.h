// Spoken crew voices for the data set: words rendered by the speech synthesiser espeak-ng
// (Debian packages that scripts/deps installs) at build time, and turned into the sample
// format the sound code streams: 8-bit unsigned mono PCM at 11025 Hz.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The synthesiser's own program. Its voices are spoken through its library by the data
// builder's speakers (tools/app/vorkspeak.cpp), each exactly as the program alone says it: the
// data set's voices are many, and a process of the program costs far more to start than a
// voice to speak.
inline constexpr const char* kSpeechProgram = "espeak-ng";

struct SpeechVoice {
  int pitch = 50;   // espeak-ng's 0-99
  int speed = 165;  // words per minute, 80-450
  // Any other program (a stand-in, a user's own synthesiser) is run with espeak-ng's command
  // line, "--stdout -p <pitch> -s <speed> -- <words>", and gives a WAV on its output.
  std::string program = kSpeechProgram;
};

// Speaks the words and returns the sample (silence trimmed at both ends, level evened);
// false with a message when the synthesiser is missing, cannot start, fails, says nothing or
// hangs (no answer by the voice's deadline: the synthesiser, or the speaker, is killed). Once a
// voice has hung, the voices after it are not spoken, each told so at once.
bool speech_render(std::string_view words, const SpeechVoice& voice, std::vector<uint8_t>* pcm,
                   std::string* error);

// The speaker a builder whose program is `builder` starts: the one beside it, so that a builder
// copied with its speaker speaks, else the one built with the tools.
std::string speech_speaker_for(const std::filesystem::path& builder);

// Tests: the speaker program to start (nullptr: speech_speaker_for this process's program); the
// speakers started before end, and a voice that hung is forgotten.
void speech_set_speaker_program(const char* program);

// Tests: how long a synthesiser (in a speaker, or a program of its own) may take over a voice,
// and how long the builder waits for a speaker's answer (zero: the defaults); the speakers
// started before end, and a voice that hung is forgotten.
void speech_set_deadlines(std::chrono::milliseconds synthesiser, std::chrono::milliseconds speaker);

// Tests: runs hook on the speaking thread once the synthesiser's output pipe is made, before
// the synthesiser starts (nullptr for none).
void speech_set_pipe_made_hook(void (*hook)());

// A sample a job made, or (empty) why it made none.
struct SpokenSample {
  std::vector<uint8_t> wav;
  std::string error;
};

// Runs job(i, &error) for each i below count, as many at once as this process has processors,
// and returns their samples in the order of i. Each rendering mostly waits on a speaker or a
// synthesiser process of its own, and the data set has hundreds: one at a time, they would
// leave all processors but one idle.
std::vector<SpokenSample> speech_side_by_side(
    size_t count, const std::function<std::vector<uint8_t>(size_t, std::string*)>& job);

// Signed 16-bit mono PCM at `rate` to the data set's 8-bit 11025 Hz: each output frame is
// the mean of the input frames it covers (no aliasing when halving 22050 Hz), silence below
// about 1 % of full scale is trimmed at both ends, and the loudest frame is brought to
// 90 % of full scale. Empty when nothing is louder than the silence.
std::vector<uint8_t> speech_to_sample(std::span<const int16_t> pcm, uint32_t rate);
