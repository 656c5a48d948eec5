#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/sound.h"
#include "tools/sound_data.h"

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
  ASSERT_TRUE(sound_data_build(VORK_SOURCE_DIR "/data/sounds", out, &error)) << error;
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
