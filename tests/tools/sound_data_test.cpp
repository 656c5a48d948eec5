#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "host/sound.h"
#include "i32/mfs.h"
#include "tests/scratch_dir.h"
#include "tools/sound_data.h"
#include "tools/speech.h"
#include "tools/tsv_table.h"

TEST(SoundData, DescriptionsBecomeWavRecordsAt11025Hz8Bit) {
  std::string error;
  auto rec = sound_wav_from_description("duration 0.5\ntone square 441 0.5  # a test tone\n", &error);
  ASSERT_FALSE(rec.empty()) << error;
  WavHeader h;
  ASSERT_TRUE(read_wav_header(rec, h));
  EXPECT_EQ(h.format_tag, 1);
  EXPECT_EQ(h.channels, 1);
  EXPECT_EQ(h.samples_per_sec, 11025u);
  EXPECT_EQ(h.bits_per_sample, 8);
  EXPECT_EQ(h.data_bytes, 5513u);
  EXPECT_EQ(rec.size(), kWavHeaderBytes + 5513);
  // A square wave of 441 Hz at half amplitude: 25 frames per cycle, levels 128 +- 64.
  const uint8_t* pcm = rec.data() + kWavHeaderBytes;
  EXPECT_NEAR(pcm[0], 128 + 64, 1);
  EXPECT_NEAR(pcm[20], 128 - 64, 1);
  EXPECT_NEAR(pcm[25], 128 + 64, 1);
}

TEST(SoundData, EnvelopeAndNoiseShapeTheLevel) {
  SoundDescription d;
  std::string error;
  ASSERT_TRUE(sound_description_parse("duration 1\nnoise 0.8\nenvelope 0.01 0.1\nseed 9\n", d, &error)) << error;
  auto pcm = sound_synthesise(d);
  auto peak = [&](size_t from, size_t to) {
    int m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, std::abs(pcm[i] - 128));
    return m;
  };
  EXPECT_GT(peak(110, 1200), 60);
  EXPECT_LT(peak(9000, 11025), 3);
  EXPECT_EQ(pcm, sound_synthesise(d));  // the same seed gives the same sample
}

TEST(SoundData, BadDescriptionsAreRefusedWithTheLine) {
  const char* bad[] = {
      "tone sine 440 0.5\n",                    // no duration
      "duration 3\ntone sine 440 0.5\n",        // longer than one buffer
      "duration 1\n",                           // nothing to hear
      "duration 1\ntone buzz 440 0.5\n",
      "duration 1\ntone sine 440 2\n",
      "duration 1\nnoise x\n",
      "duration 1\nreverb 3\n",
      "say Shields down.\ntone sine 440 0.5\n",  // spoken or synthesised, not both
      "say\n",                                   // say what?
      "say One.\nsay Two.\n",
      "pitch 120\n",
      "speed 20\n",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_TRUE(sound_wav_from_description(text, &error).empty()) << text;
    EXPECT_NE(error.find("line"), std::string::npos) << text;
  }
}

TEST(SoundData, TheStarterSoundsAllBuild) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  std::string error;
  ASSERT_TRUE(sound_data_build(VORK_SOURCE_DIR "/data/sounds", {}, out, &error)) << error;
  std::vector<std::string> names;
  for (auto& [name, rec] : out) {
    names.push_back(name);
    WavHeader h;
    ASSERT_TRUE(read_wav_header(rec, h)) << name;
    EXPECT_LE(h.data_bytes, 22050u) << name;  // fits one two-second streaming buffer
  }
  for (const char* needed : {"BAT28.WAV", "BAT11.WAV", "XPLODE1.WAV", "HIT1.WAV", "BAT18.WAV",
                             "GETHIT2.WAV", "LASER2.WAV", "DHENGINE.WAV", "ATVENG.WAV",
                             "I-PLANET.WAV", "I-SPACE.WAV", "DHV100AC.WAV", "DHV100BC.WAV",
                             "DHV100CC.WAV", "DHV100DC.WAV"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
}

namespace {

// A folder of descriptions for one test, removed afterwards.
class SoundFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_scratch_dir("vork_sounds");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void put(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
  bool build(const SoundBuildInputs& inputs, std::string* error) {
    out_.clear();
    return sound_data_build(dir_, inputs, out_, error);
  }
  const std::vector<uint8_t>& record(const std::string& name) {
    for (auto& [n, r] : out_)
      if (n == name) return r;
    static const std::vector<uint8_t> none;
    return none;
  }

  std::filesystem::path dir_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out_;
};

// Mean absolute deviation from the 8-bit midpoint: silence is near 0, speech well above.
double energy(const std::vector<uint8_t>& wav) {
  if (wav.size() <= kWavHeaderBytes) return 0;
  double sum = 0;
  for (size_t i = kWavHeaderBytes; i < wav.size(); ++i) sum += std::abs(int(wav[i]) - 128);
  return sum / double(wav.size() - kWavHeaderBytes);
}

}  // namespace

TEST_F(SoundFolder, VoicesAreSpokenFromTheirTokenOrTheirWords) {
  put("DHV9.txt", "say Hull breach on deck three.\n");
  put("DHV82ANO.txt", "# the text of its token\n");
  put("BEEP9.txt", "duration 0.1\ntone sine 1000 0.5\n");
  SoundBuildInputs inputs;
  inputs.english["DHV82ANO"] = "Course laid in.";
  std::string error;
  ASSERT_TRUE(build(inputs, &error)) << error;
  for (const char* name : {"DHV9.WAV", "DHV82ANO.WAV"}) {
    WavHeader h;
    ASSERT_TRUE(read_wav_header(record(name), h)) << name;
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.samples_per_sec, 11025u);
    EXPECT_EQ(h.bits_per_sample, 8);
    EXPECT_GT(h.data_bytes, 11025u / 4) << name;  // words take a while to say
    EXPECT_LE(h.data_bytes, 22050u) << name;
    EXPECT_GT(energy(record(name)), 8) << name;
  }
  // The token's text wins over a file's own words.
  put("DHV82ANO.txt", "say Something else entirely, and much longer than the token.\n");
  std::vector<uint8_t> first = record("DHV82ANO.WAV");
  ASSERT_TRUE(build(inputs, &error)) << error;
  EXPECT_EQ(record("DHV82ANO.WAV"), first);
  EXPECT_EQ(record("BEEP9.WAV").size(), kWavHeaderBytes + 1103);  // effects stay synthesised
}

TEST_F(SoundFolder, AVoiceWithoutWordsOrSpeechIsRefused) {
  struct Case {
    const char* file;
    const char* text;
    const char* program;
    const char* message;
  } cases[] = {
      {"DHV15.txt", "duration 1\ntone triangle 220 0.3\n", "espeak-ng", "spoken, not synthesised"},
      {"BAT2.txt", "# nothing to say\n", "espeak-ng", "a voice needs words"},
      {"DHV40.txt", "pitch 20\n", "espeak-ng", "token DHV40"},
      {"DHV41.txt", "say Far too many words for a voice that plays from a single short buffer of two seconds.\n",
       "espeak-ng", "two-second buffer"},
      {"DHV42.txt", "say Hello.\n", "no-such-speech-program", "is not installed"},
      {"DHV43.txt", "say ...\n", "espeak-ng", "said nothing"},  // silence, through the library
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    put(c.file, c.text);
    SoundBuildInputs inputs;
    inputs.speech_program = c.program;
    std::string error;
    EXPECT_FALSE(build(inputs, &error)) << c.file;
    EXPECT_EQ(error.rfind(std::string(c.file) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

namespace {

// An executable shell script in the folder.
std::filesystem::path put_script(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  const std::filesystem::path file = dir / name;
  std::ofstream(file) << "#!/bin/sh\n" << text;
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

// The speaker a test names (empty: the one the builder finds) while it lives; the one the
// builder finds afterwards.
struct SpeakerProgram {
  explicit SpeakerProgram(const std::string& program) {
    speech_set_speaker_program(program.empty() ? nullptr : program.c_str());
  }
  ~SpeakerProgram() { speech_set_speaker_program(nullptr); }
};

}  // namespace

// Spoken through the library, a voice comes out as the synthesiser's program, run alone, says
// it: whatever was spoken before it, and whichever speaker, already used or new, speaks it.
TEST(Speech, TheLibrarySpeaksEachVoiceAsTheProgramAlone) {
  ScratchWorkDir scratch("vork_speech_alone");
  ASSERT_FALSE(scratch.path().empty());
  // The program itself, under a name that is not the library's.
  SpeechVoice program;
  program.program = put_script(scratch.path(), "synthesiser", "exec espeak-ng \"$@\"\n").string();
  const struct {
    const char* words;
    int pitch;
    int speed;
  } voices[] = {
      {"Hull breach on deck three.", 50, 165},
      {"Course laid in.", 30, 220},
      {"Enemy fighters closing, bearing two seven zero.", 70, 140},
      {"Hull breach on deck three.", 50, 165},  // again, after the others
  };
  std::vector<std::vector<uint8_t>> said;
  for (const auto& v : voices) {
    SpeechVoice voice;
    voice.pitch = program.pitch = v.pitch;
    voice.speed = program.speed = v.speed;
    std::vector<uint8_t> by_library, by_program;
    std::string error;
    ASSERT_TRUE(speech_render(v.words, voice, &by_library, &error)) << error;
    ASSERT_TRUE(speech_render(v.words, program, &by_program, &error)) << error;
    EXPECT_TRUE(by_library == by_program) << v.words << ": " << by_library.size() << " bytes, the program's "
                                          << by_program.size();
    said.push_back(by_library);
  }
  EXPECT_TRUE(said.front() == said.back());
  EXPECT_TRUE(said[0] != said[1]);
  // Side by side, each voice by a speaker of its own, in any order.
  auto again = speech_side_by_side(std::size(voices), [&](size_t i, std::string* why) {
    SpeechVoice voice;
    voice.pitch = voices[i].pitch;
    voice.speed = voices[i].speed;
    std::vector<uint8_t> pcm;
    speech_render(voices[i].words, voice, &pcm, why);
    return pcm;
  });
  for (size_t i = 0; i < std::size(voices); ++i) {
    EXPECT_TRUE(again[i].error.empty()) << again[i].error;
    EXPECT_TRUE(again[i].wav == said[i]) << voices[i].words;
  }
}

// A speaker that cannot start or that stops fails the build, and one that cannot speak gives
// its reason; what it says on its standard error reaches the builder's. The next speaker to
// start speaks again.
TEST_F(SoundFolder, ASpeakerThatCannotSpeakIsTold) {
  put("DHV9.txt", "say Hull breach on deck three.\n");
  const struct {
    const char* script;  // nullptr: no program there
    const char* message;
  } cases[] = {
      {nullptr, "cannot run the data builder's speaker"},
      {"echo 'speaker: no voice data' >&2\nexit 3\n", "stopped (exit status 3)"},
      // A failure answer (1, then 5 bytes of reason) once it has the request.
      {"head -c 12 >/dev/null\nprintf '\\001\\000\\000\\000\\005\\000\\000\\000oops!'\ncat >/dev/null\n",
       "DHV9.txt: oops!"},
      // A half answer.
      {"head -c 12 >/dev/null\nprintf '\\000\\000\\000\\000\\021\\053'\n", "stopped"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path program =
        c.script ? put_script(dir_, "speaker", c.script) : dir_ / "no-such-speaker";
    SpeakerProgram speaker(program.string());
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(build({}, &error)) << c.message;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    if (c.script && std::string(c.script).find(">&2") != std::string::npos)
      EXPECT_NE(said.find("speaker: no voice data"), std::string::npos) << said;
    std::filesystem::remove(dir_ / "speaker");
  }
  std::string error;
  EXPECT_TRUE(build({}, &error)) << error;
}

// A voice that has no answer by its deadline fails the build within it, naming the voice:
// whether the synthesiser hangs in the speaker (the speaker kills it; the build's other voice
// is spoken meanwhile), the speaker itself (the builder kills it), or a synthesiser program of
// its own (the builder kills it). Until the settings change, the voices after it are not
// spoken, told so at once; then the build speaks again.
TEST_F(SoundFolder, AVoiceThatHangsIsToldWithinItsDeadline) {
  using std::chrono::milliseconds;
  // Words that take the synthesiser seconds to say: a hang, to a deadline of half a second.
  std::string endless;
  for (int n = 0; n < 2000; ++n) endless += "Enemy fighters closing, bearing two seven zero. ";
  // The fakes hang for a minute: a deadline not kept is a test that fails, not one that hangs.
  const std::string hanging_speaker = "head -c 12 >/dev/null\nexec sleep 60\n";
  const std::string hanging_program = "exec sleep 60\n";
  const struct {
    const char* what;
    const std::string* speaker;  // nullptr: the built speaker
    const std::string* program;  // nullptr: the synthesiser's own, through the speaker
    const std::string* words;    // nullptr: a short line
    milliseconds synthesiser, builder;
    std::string how;
  } cases[] = {
      {"the synthesiser in the speaker", nullptr, nullptr, &endless, milliseconds(500), milliseconds(0),
       "no answer in 0.5 s, stopped"},
      {"the speaker", &hanging_speaker, nullptr, nullptr, milliseconds(0), milliseconds(300),
       "the data builder's speaker " + (dir_ / "speaker").string() + " gave no answer in 0.3 s, stopped"},
      {"a synthesiser program", nullptr, &hanging_program, nullptr, milliseconds(300), milliseconds(0),
       (dir_ / "synthesiser").string() + " gave no answer in 0.3 s, stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    put("DHV9.txt", "say Hull breach on deck three.\n");
    put("DHV10.txt", "say " + (c.words ? *c.words : std::string("Shields down.")) + "\n");
    SoundBuildInputs inputs;
    if (c.program) inputs.speech_program = put_script(dir_, "synthesiser", *c.program).string();
    SpeakerProgram speaker(c.speaker ? put_script(dir_, "speaker", *c.speaker).string() : std::string());
    speech_set_deadlines(c.synthesiser, c.builder);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(build(inputs, &error));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error.find("the synthesiser hung on voice \""), std::string("DHV10.txt: ").size()) << error;
    EXPECT_NE(error.find(c.how), std::string::npos) << error;
    EXPECT_LT(took, std::chrono::seconds(30));
    std::filesystem::remove(dir_ / "DHV10.txt");
    EXPECT_FALSE(build(inputs, &error));
    EXPECT_EQ(error.rfind("DHV9.txt: not spoken: the synthesiser hung on voice \"", 0), 0u) << error;
    speech_set_deadlines(milliseconds(0), milliseconds(0));
  }
  std::string error;
  EXPECT_TRUE(build({}, &error)) << error;
}

// A builder finds the speaker beside its own program first (a copied builder speaks with the
// speaker copied beside it), else the one built with the tools.
TEST(Speech, TheSpeakerBesideTheBuilderComesFirst) {
  ScratchWorkDir scratch("vork_speaker_beside");
  ASSERT_FALSE(scratch.path().empty());
  const std::filesystem::path builder = scratch.path() / "vorkdata";
  const std::string built = speech_speaker_for({});
  const std::filesystem::path beside = scratch.path() / std::filesystem::path(built).filename();
  ASSERT_NE(beside.string(), built);
  const struct {
    const char* what;
    int kind;  // 0: nothing beside, 1: a program, 2: a file that cannot run, 3: a folder
    bool found;
  } cases[] = {
      {"nothing beside", 0, false},
      {"a speaker beside", 1, true},
      {"a file beside that cannot run", 2, false},
      {"a folder of the speaker's name", 3, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(beside);
    if (c.kind == 1) put_script(scratch.path(), beside.filename().string(), "exit 0\n");
    if (c.kind == 2) std::ofstream(beside) << "not a program\n";
    if (c.kind == 3) std::filesystem::create_directory(beside);
    EXPECT_EQ(speech_speaker_for(builder), c.found ? beside.string() : built) << c.what;
  }
}

TEST(Speech, SamplesAreHalvedTrimmedAndLevelled) {
  // 22050 Hz: silence, then a square wave of 2205 Hz at a quarter of full scale, then silence.
  std::vector<int16_t> pcm(1000, 0);
  for (int i = 0; i < 2000; ++i) pcm.push_back((i / 5) % 2 ? -8192 : 8192);
  pcm.insert(pcm.end(), 500, 3);  // below the silence level
  std::vector<uint8_t> s = speech_to_sample(pcm, 22050);
  ASSERT_EQ(s.size(), 1000u);
  // Pairs of frames are averaged: 5 high, 5 low frames give 2.5 of each per cycle of 5.
  int high = 0, low = 0;
  for (uint8_t v : s) {
    EXPECT_GE(v, 128 - 115);
    EXPECT_LE(v, 128 + 115);  // the peak is 90 % of full scale
    high += v > 200;
    low += v < 56;
  }
  EXPECT_GT(high, 300);
  EXPECT_GT(low, 300);
  EXPECT_TRUE(speech_to_sample(std::vector<int16_t>(100, 50), 22050).empty());  // all silence
  EXPECT_EQ(speech_to_sample(std::vector<int16_t>(11025, 20000), 11025).size(), 11025u);
}

// The built data set: the crew voice of the stand-in game (DHV15) and every other voice in
// library 5 hold words the builder had spoken (it refuses tones under a voice's name), and
// the effects kept their synthesised lengths.
// A synthesiser started while another voice's pipe is open, as voices spoken side by side start
// them: the second runs on until the first voice has come back. Holding a copy of the first's
// pipe, it would keep the first read from ending: the first voice would wait for the second
// synthesiser, which gives up after a thousand looks (ten seconds or more) and fails.
namespace {
std::filesystem::path g_speech_dir;
std::vector<uint8_t> g_second_voice;
std::string g_second_error;
std::thread g_second_speaker;
}  // namespace

TEST(Speech, ASynthesiserStartedMeanwhileHoldsNoCopyOfAnothersPipe) {
  ScratchWorkDir scratch("vork_speech");
  ASSERT_FALSE(scratch.path().empty());
  g_speech_dir = scratch.path();
  std::vector<uint8_t> pcm;
  for (int i = 0; i < 2000; ++i) {
    const int16_t v = (i / 10) % 2 ? -8000 : 8000;
    pcm.push_back(static_cast<uint8_t>(v & 0xff));
    pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
  }
  WaveFormat format;
  format.format_tag = kWaveFormatPcm;
  format.channels = 1;
  format.samples_per_sec = 11025;
  format.bits_per_sample = 16;
  const std::vector<uint8_t> wav = wav_record(format, pcm);
  std::ofstream(g_speech_dir / "said.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  // The words are the last argument.
  const std::filesystem::path program = g_speech_dir / "synthesiser";
  std::ofstream(program) << "#!/bin/sh\n"
                            "for words; do :; done\n"
                            "cd \"$(dirname \"$0\")\"\n"
                            "if [ \"$words\" = second ]; then\n"
                            "  touch second-running\n"
                            "  n=0\n"
                            "  until [ -e first-back ]; do sleep 0.01; n=$((n + 1)); [ $n -lt 1000 ] || exit 1; done\n"
                            "fi\n"
                            "cat said.wav\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The first voice's pipe made, the second voice starts its synthesiser, and the first goes on
  // once it runs.
  speech_set_pipe_made_hook([] {
    speech_set_pipe_made_hook(nullptr);
    g_second_speaker = std::thread([] {
      SpeechVoice voice;
      voice.program = (g_speech_dir / "synthesiser").string();
      speech_render("second", voice, &g_second_voice, &g_second_error);
    });
    for (int n = 0; n < 2000 && !std::filesystem::exists(g_speech_dir / "second-running"); ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  SpeechVoice voice;
  voice.program = program.string();
  std::vector<uint8_t> first;
  std::string first_error;
  EXPECT_TRUE(speech_render("first", voice, &first, &first_error)) << first_error;
  std::ofstream(g_speech_dir / "first-back") << "";
  speech_set_pipe_made_hook(nullptr);
  if (g_second_speaker.joinable()) g_second_speaker.join();
  EXPECT_TRUE(g_second_error.empty()) << g_second_error;
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(g_second_voice, first);
}

TEST(SoundData, TheBuiltDataSetsVoicesHoldSpeech) {
  MfsCloseAll();
  MfsSetLimits(256, 0);
  const std::string library = VORK_BINARY_DIR "/data/DH3LIB5A.RES";
  const int id = MfsOpenLibrary(0, library.c_str());
  ASSERT_NE(id, 0) << library;
  auto record = [&](const char* name) {
    MfsSlot* slot = MfsFindEntry(id, name);
    if (!slot) return std::vector<uint8_t>{};
    const uint8_t* data = DerefLink(id, slot);
    return std::vector<uint8_t>(data, data + slot->size);
  };
  for (const char* voice : {"DHV15.WAV", "DHV28.WAV", "DHV29.WAV", "BAT2.WAV", "DHV100AC.WAV", "DHV100BC.WAV",
                            "DHV100CC.WAV", "DHV100DC.WAV"}) {
    const std::vector<uint8_t> wav = record(voice);
    WavHeader h;
    ASSERT_TRUE(read_wav_header(wav, h)) << voice;
    EXPECT_EQ(h.samples_per_sec, 11025u);
    EXPECT_EQ(h.bits_per_sample, 8);
    EXPECT_GT(h.data_bytes, 11025u / 5) << voice;  // spoken words, not a click
    EXPECT_LE(h.data_bytes, 22050u) << voice;
    EXPECT_GT(energy(wav), 4) << voice;
  }
  WavHeader beep;
  ASSERT_TRUE(read_wav_header(record("BEEP1.WAV"), beep));
  EXPECT_EQ(beep.data_bytes, 1654u);  // 0.15 s, synthesised
  MfsCloseAll();
}

// Each variant of a numbered radio call is spoken by every pilot of the table under the
// pilot's voice code; a call whose variant has no text, and a table row that is no voice, are
// refused.
TEST(PilotVoices, EveryVariantInEveryPilotsVoice) {
  SoundBuildInputs inputs;
  inputs.english = {{"PILOT_GO", "7,2"},       {"PILOT_MSG07A", "Going in."}, {"PILOT_MSG07B", "On my way."},
                    {"PILOT_NOTE", "Not a call"}, {"OTHER", "3,1"}};
  const std::string table = "code\tpitch\tspeed\nSC\t30\t170\nLA\t80\t170\n";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  std::string error;
  ASSERT_TRUE(pilot_voices_build(table, inputs, out, &error)) << error;
  std::vector<std::string> names;
  for (auto& [name, record] : out) {
    names.push_back(name);
    WavHeader h;
    ASSERT_TRUE(read_wav_header(record, h)) << name;
    EXPECT_GT(h.data_bytes, 11025u / 4) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DHV07ASC.WAV", "DHV07ALA.WAV", "DHV07BSC.WAV", "DHV07BLA.WAV"}));
  // Spoken side by side, each record still holds its own words in its own pilot's voice.
  const struct {
    const char* words;
    int pitch;
  } said[] = {{"Going in.", 30}, {"Going in.", 80}, {"On my way.", 30}, {"On my way.", 80}};
  for (size_t i = 0; i < out.size() && i < std::size(said); ++i)
    EXPECT_EQ(out[i].second, sound_spoken_wav(said[i].words, said[i].pitch, 170, inputs, &error)) << names[i];

  struct Case {
    std::map<std::string, std::string> english;
    std::string table;
    const char* says;
  };
  const Case cases[] = {
      {{{"PILOT_GO", "7,2"}, {"PILOT_MSG07A", "Going in."}}, table, "PILOT_MSG07B has no English text"},
      {{{"PILOT_GO", "7,1"}, {"PILOT_MSG07A", ""}}, table, "PILOT_MSG07A has no English text"},
      {inputs.english, "code\tpitch\tspeed\nS1\t30\t170\n", "two capital letters"},
      {inputs.english, "code\tpitch\tspeed\nSC\t130\t170\n", "pitch 0..99"},
      {inputs.english, "code\tpitch\tspeed\nSC\t30\n", "code, pitch, speed"},
      {inputs.english, "code\tpitch\tspeed\n", "no pilot's voice"},
  };
  for (const Case& c : cases) {
    SoundBuildInputs bad;
    bad.english = c.english;
    out.clear();
    EXPECT_FALSE(pilot_voices_build(c.table, bad, out, &error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// Each row of the message table that names a sample is spoken from its own text: a system
// report's "%s" is said as "system", a text too long at the report speed is said faster, and a
// sample described in data/sounds is kept, as is the first of two rows naming one sample; a
// voice that is no WAV name or has no text is refused.
TEST(MessageVoices, EveryRowThatNamesASampleSpeaksItsText) {
  const std::string table =
      "row\tvoice\ttext\n"
      "0\t\t\n"
      "1\tMSG1.WAV\tFLIGHT OFFICER IS ON STATION\n"
      "2\tMSG2.WAV\t%s HAS BEEN REPAIRED\n"
      "3\tMSG3.WAV\tCARGO BAY 1 IS BREACHED - THE NUCLEAR WASTE IS EXPOSED\n"
      "4\tKEPT.WAV\tANYTHING\n"
      "5\t\tA ROW WITHOUT A VOICE\n"
      "6\tMSG1.WAV\tTHE SAME SAMPLE AGAIN\n";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out = {{"KEPT.WAV", {1, 2, 3}}};
  std::string error;
  ASSERT_TRUE(message_voices_build(table, {}, out, &error)) << error;
  std::vector<std::string> names;
  for (auto& [name, record] : out) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"KEPT.WAV", "MSG1.WAV", "MSG2.WAV", "MSG3.WAV"}));
  EXPECT_EQ(out[0].second, (std::vector<uint8_t>{1, 2, 3}));
  for (size_t i = 1; i < out.size(); ++i) {
    WavHeader h;
    ASSERT_TRUE(read_wav_header(out[i].second, h)) << names[i];
    EXPECT_EQ(h.samples_per_sec, 11025u);
    EXPECT_GT(h.data_bytes, 11025u / 2) << names[i];  // words, not a click
    EXPECT_LE(h.data_bytes, 22050u) << names[i];
    EXPECT_GT(energy(out[i].second), 4) << names[i];
  }
  // "%s" is not spelt out: the report says a word in its place.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> plain;
  ASSERT_TRUE(message_voices_build("row\tvoice\ttext\n2\tMSG2.WAV\tSYSTEM HAS BEEN REPAIRED\n", {}, plain, &error));
  EXPECT_EQ(plain[0].second, out[2].second);
  ASSERT_TRUE(message_voices_build("row\tvoice\ttext\n1\tMSG1.WAV\tFLIGHT OFFICER IS ON STATION\n", {}, plain, &error));
  EXPECT_EQ(plain[1].second, out[1].second);

  struct Case {
    const char* table;
    const char* says;
  };
  const Case cases[] = {
      {"row\tvoice\ttext\n7\tMSG7.VOC\tHELLO\n", "line 2: voice MSG7.VOC: a voice is a sample name ending in .WAV"},
      {"row\tvoice\ttext\n8\tMSG8.WAV\t\n", "line 2: voice MSG8.WAV: the row has no text to speak"},
      {"row\ttext\n8\tHELLO\n", "no column voice"},
  };
  for (const Case& c : cases) {
    out.clear();
    EXPECT_FALSE(message_voices_build(c.table, {}, out, &error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// The built data set holds a spoken sample for every voice the message table names.
TEST(SoundData, EverySampleTheMessageTableNamesIsInTheBuiltData) {
  std::string text;
  ASSERT_TRUE(tsv_read_file(VORK_SOURCE_DIR "/data/idx/message.tsv", &text));
  TsvDocument doc;
  std::string error;
  ASSERT_TRUE(tsv_parse(text, &doc, &error)) << error;
  const TsvTable& table = doc.sections[""];
  const int voice = table.column("voice");
  ASSERT_GE(voice, 0);
  MfsCloseAll();
  MfsSetLimits(256, 0);
  const std::string library = VORK_BINARY_DIR "/data/DH3LIB5A.RES";
  const int id = MfsOpenLibrary(0, library.c_str());
  ASSERT_NE(id, 0) << library;
  int named = 0;
  for (const auto& row : table.rows) {
    const std::string& name = row[static_cast<size_t>(voice)];
    if (name.empty()) continue;
    ++named;
    MfsSlot* slot = MfsFindEntry(id, name.c_str());
    ASSERT_NE(slot, nullptr) << name << " is named by the message table but missing from " << library;
    const uint8_t* data = DerefLink(id, slot);
    const std::vector<uint8_t> wav(data, data + slot->size);
    WavHeader h;
    ASSERT_TRUE(read_wav_header(wav, h)) << name;
    EXPECT_GT(h.data_bytes, 11025u / 4) << name;
    EXPECT_GT(energy(wav), 4) << name;
  }
  EXPECT_GT(named, 100);
  MfsCloseAll();
}
