#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "host/clock.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"

namespace {

// --- A device that records what is asked of it.

struct RecBuffer;
std::vector<RecBuffer*> g_live;        // buffers not yet released
std::vector<std::string> g_calls;      // device-level calls in order
int g_factory_calls = 0;
bool g_fail_lock = false;

struct RecBuffer final : HostSoundBuffer {
  bool primary = false;
  WaveFormat format;
  uint32_t bytes = 0;
  std::vector<uint8_t> ring;
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  uint32_t play = 0;
  uint32_t write = 0;
  std::vector<uint32_t> locks;  // the offset of every lock
  WaveFormat primary_format;

  int GetStatus(uint32_t* s) override {
    *s = playing ? kSndStatusPlaying | (looping ? kSndStatusLooping : 0) : 0;
    return kSndOk;
  }
  int Restore() override { return kSndOk; }
  int GetCurrentPosition(uint32_t* p, uint32_t* w) override {
    *p = play;
    *w = write;
    return kSndOk;
  }
  int Lock(uint32_t offset, uint32_t n, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
           uint32_t flags) override {
    if (g_fail_lock) return kSndErrGeneric;
    if (flags & kSndLockFromWriteCursor) offset = write;
    locks.push_back(offset);
    uint32_t first = std::min(n, bytes - offset);
    *p1 = ring.data() + offset;
    *n1 = first;
    *p2 = n > first ? ring.data() : nullptr;
    *n2 = n - first;
    return kSndOk;
  }
  int Unlock(void*, uint32_t, void*, uint32_t) override { return kSndOk; }
  int Play(uint32_t, uint32_t, uint32_t flags) override {
    playing = true;
    looping = flags & kSndPlayLooping;
    return kSndOk;
  }
  int Stop() override {
    playing = false;
    return kSndOk;
  }
  int SetVolume(int32_t v) override {
    volume = v;
    return kSndOk;
  }
  int SetPan(int32_t p) override {
    pan = p;
    return kSndOk;
  }
  int SetFrequency(uint32_t f) override {
    frequency = f;
    return kSndOk;
  }
  int SetFormat(const WaveFormat* f) override {
    primary_format = *f;
    g_calls.push_back("SetFormat");
    return kSndOk;
  }
  void Release() override {
    std::erase(g_live, this);
    delete this;
  }
};

struct RecDevice final : HostSoundDevice {
  int SetCooperativeLevel(void*, uint32_t level) override {
    g_calls.push_back("SetCooperativeLevel " + std::to_string(level));
    return kSndOk;
  }
  int CreateSoundBuffer(const SoundBufferDesc* d, HostSoundBuffer** out) override {
    auto* b = new RecBuffer;
    b->primary = d->flags & kSndBufPrimary;
    g_calls.push_back("CreateSoundBuffer " + std::to_string(d->size) + " " + std::to_string(d->flags));
    if (d->format) b->format = *d->format;
    b->bytes = d->buffer_bytes;
    b->ring.assign(d->buffer_bytes, 0);
    g_live.push_back(b);
    *out = b;
    return kSndOk;
  }
  void Release() override {
    g_calls.push_back("Release device");
    delete this;
  }
};

int rec_factory(HostSoundDevice** out) {
  ++g_factory_calls;
  *out = new RecDevice;
  return kSndOk;
}
int no_device_factory(HostSoundDevice** out) {
  ++g_factory_calls;
  *out = nullptr;
  return kSndErrNoDevice;
}

// --- A library of sample records.

std::map<std::string, std::vector<uint8_t>> g_records;
bool fetch(const char* name, std::span<const uint8_t>* out) {
  auto it = g_records.find(name);
  if (it == g_records.end()) return false;
  *out = it->second;
  return true;
}

std::vector<uint8_t> wav(uint32_t frames, uint16_t channels = 1, uint32_t rate = 11025, uint16_t bits = 8) {
  WaveFormat f;
  f.format_tag = kWaveFormatPcm;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  wave_format_complete(f);
  std::vector<uint8_t> pcm(frames * f.block_align, 0x90);
  return wav_record(f, pcm);
}

// --- A world of fake objects: a space object is a position here.

struct FakeObject {
  int32_t pos[3];
};
SpaceObject* obj(FakeObject& f) { return reinterpret_cast<SpaceObject*>(&f); }

struct FakeWorld {
  int settings[33] = {};
  int view_state = 0;
  int external_camera = 0;
  int view_region = 0;
  bool has_craft = false;
  SoundCraftState craft;
  FakeObject slots[29] = {};
  std::vector<std::string> text;
} g_fw;
const CraftRecord* kCraft = reinterpret_cast<const CraftRecord*>(&g_fw.craft);

const SoundWorld kFakeWorld = {
    [](const SpaceObject* o, int32_t out[3]) {
      std::memcpy(out, reinterpret_cast<const FakeObject*>(o)->pos, 12);
    },
    [](int slot) { return obj(g_fw.slots[slot]); },
    [](const CraftRecord* c, SoundCraftState* out) {
      if (c != kCraft) return 0;
      *out = g_fw.craft;
      return 1;
    },
    []() { return g_fw.has_craft ? kCraft : nullptr; },
    []() { return g_fw.view_state; },
    []() { return g_fw.external_camera; },
    []() { return g_fw.view_region; },
    [](int n) { return g_fw.settings[n]; },
    [](const char* t, int x, int y, int flags, int, int) {
      g_fw.text.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(flags) + ":" + t);
    },
    []() { return 640; },
};

uint32_t g_sound_now = 1000;
uint32_t sound_fake_clock() { return g_sound_now; }

// Listener with the unit rotation and the given translation.
struct Listener {
  int32_t m[3][4] = {{0x40000000, 0, 0, 0}, {0, 0x40000000, 0, 0}, {0, 0, 0x40000000, 0}};
  Listener(int32_t x = 0, int32_t y = 0, int32_t z = 0) {
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
  }
};

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fw = FakeWorld{};
    g_fw.settings[kSettingChatter] = 1;
    g_fw.settings[kSettingSounds] = 1;
    g_calls.clear();
    g_factory_calls = 0;
    g_fail_lock = false;
    g_sound_now = 1000;
    host_set_clock(sound_fake_clock, nullptr);
    g_records.clear();
    for (const char* n : {"BAT28.WAV", "BAT11.WAV", "XPLODE1.WAV", "HIT1.WAV", "BAT18.WAV",
                          "GETHIT2.WAV", "DHENGINE.WAV", "LASER2.WAV", "I-SPACE.WAV", "I-PLANET.WAV",
                          "ATVENG.WAV", "DHV100AC.WAV", "DHV100BC.WAV", "DHV100CC.WAV",
                          "DHV100DC.WAV", "DHV15.WAV", "DHV28.WAV"})
      g_records[n] = wav(1000);
    sound_set_world(&kFakeWorld);
    sound_set_device_factory(rec_factory);
    sound_set_record_fetch(fetch);
  }
  void TearDown() override {
    sound_shutdown();
    sound_stop_all();
    sound_set_world(nullptr);
    sound_set_device_factory(nullptr);
    sound_set_record_fetch(nullptr);
    host_set_clock(nullptr, nullptr);
    EXPECT_TRUE(g_live.empty());
  }
  static SoundChannel& channel(int n) { return g_sound_manager->channels[n]; }
  static RecBuffer* buffer(int n) { return static_cast<RecBuffer*>(channel(n).buffer.get()); }
  static int busy_effects() {
    int n = 0;
    for (int i = kChannelEffectFirst; i <= kChannelEffectLast; ++i) n += channel(i).state != kChannelFree;
    return n;
  }
};

TEST_F(Sound, DigitizedSoundsOffOpensNothingAndEveryCallIsQuiet) {
  g_fw.settings[kSettingSounds] = 0;
  sound_init();
  EXPECT_EQ(g_sound_manager, nullptr);
  EXPECT_EQ(g_sound_on, 0);
  EXPECT_EQ(g_factory_calls, 0);
  static const char kName[] = "DHV15.WAV";
  play_sound("BAT28.WAV", nullptr, nullptr, kVolumeFull);
  queue_voice(kName, 4000);
  Listener l;
  sound_mixer_update(l.m);
  EXPECT_EQ(g_voice_queue, nullptr);
  EXPECT_TRUE(g_live.empty());
}

TEST_F(Sound, InitOpensTheDeviceOnceAndPreloadsSharedIds) {
  sound_init();
  SoundManager* first = g_sound_manager;
  ASSERT_NE(first, nullptr);
  sound_init();
  EXPECT_EQ(g_sound_manager, first);
  EXPECT_EQ(g_factory_calls, 1);
  EXPECT_EQ(first->ready, 1);
  const std::vector<std::string> expected = {"SetCooperativeLevel 2", "CreateSoundBuffer 36 1", "SetFormat"};
  EXPECT_EQ(g_calls, expected);
  const WaveFormat& pf = g_live.front()->primary_format;
  EXPECT_EQ(pf.channels, 2);
  EXPECT_EQ(pf.samples_per_sec, 11025u);
  EXPECT_EQ(pf.bits_per_sample, 8);
  EXPECT_EQ(pf.block_align, 2);
  EXPECT_EQ(pf.avg_bytes_per_sec, 22050u);

  EXPECT_EQ(g_sfx_gun, g_sfx_ai_gun);
  EXPECT_EQ(g_sfx_player_hit, g_sfx_shield_hit);
  std::vector<int> ids = {g_sfx_gun, g_sfx_capital_gun, g_sfx_explosion, g_sfx_hit, g_sfx_missile, g_sfx_player_hit};
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(first->samples->name, "GETHIT2.WAV");  // newest first
  int id = 0;
  EXPECT_NE(sample_find_or_load("bat28.wav", &id), nullptr);
  EXPECT_EQ(id, g_sfx_gun);
}

TEST_F(Sound, NoDeviceLeavesTheManagerNotReadyAndSilent) {
  sound_set_device_factory(no_device_factory);
  sound_init();
  ASSERT_NE(g_sound_manager, nullptr);
  EXPECT_EQ(g_sound_on, 1);
  EXPECT_EQ(g_sound_manager->ready, 0);
  play_sound("BAT28.WAV", nullptr, nullptr, kVolumeFull);
  EXPECT_EQ(busy_effects(), 0);
  g_fw.craft.drive_engaged = 1;
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelEngine).state, kChannelFree);
}

TEST_F(Sound, SampleRecordsAreReadWithinTheirBounds) {
  auto long_claim = wav(100);
  long_claim[40] = 0xFF;  // data length claims far more than the record holds
  long_claim[41] = 0xFF;
  auto tag2 = wav(10);
  tag2[20] = 2;
  auto three = wav(10);
  three[22] = 3;
  auto bits4 = wav(10);
  bits4[34] = 4;
  auto rate0 = wav(10);
  std::fill(rate0.begin() + 24, rate0.begin() + 28, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    bool ok;
    uint32_t length, rate;
    uint16_t channels, bits;
    bool noted = false;  // played, with a note on what was unusual
  } cases[] = {
      {"raw 5000 bytes", std::vector<uint8_t>(5000, 7), true, 5000, 11025, 1, 8, true},
      {"data chunk longer than the record", long_claim, true, 100, 11025, 1, 8, true},
      {"16-bit stereo", wav(10, 2, 22050, 16), true, 40, 22050, 2, 16},
      {"RIFF shorter than its header", std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0}, false, 0, 0, 0, 0},
      {"three letters of RIFF are raw", std::vector<uint8_t>{'R', 'I', 'F'}, true, 3, 11025, 1, 8, true},
      {"format tag 2 is still PCM", tag2, true, 10, 11025, 1, 8},
      {"three channels", three, false, 0, 0, 0, 0},
      {"4 bits", bits4, false, 0, 0, 0, 0},
      {"rate 0", rate0, false, 0, 0, 0, 0},
      {"empty record", {}, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WaveFormat f;
    std::span<const uint8_t> pcm;
    const char* error = nullptr;
    bool ok = sound_parse_record(c.record, f, pcm, &error);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (!ok) {
      EXPECT_NE(error, nullptr) << c.what;
      continue;
    }
    EXPECT_EQ(error != nullptr, c.noted) << c.what;
    EXPECT_EQ(pcm.size(), c.length) << c.what;
    EXPECT_GE(pcm.data(), c.record.data()) << c.what;
    EXPECT_LE(pcm.data() + pcm.size(), c.record.data() + c.record.size()) << c.what;
    EXPECT_EQ(f.format_tag, kWaveFormatPcm) << c.what;
    EXPECT_EQ(f.samples_per_sec, c.rate) << c.what;
    EXPECT_EQ(f.channels, c.channels) << c.what;
    EXPECT_EQ(f.bits_per_sample, c.bits) << c.what;
    EXPECT_EQ(f.block_align, c.channels * c.bits / 8) << c.what;
  }
}

TEST_F(Sound, EffectsTakeTheLowestFreeChannelAndTheNinthIsDropped) {
  sound_init();
  play_sound("MISSING.WAV", nullptr, nullptr, kVolumeFull);
  EXPECT_EQ(busy_effects(), 0);  // a missing sample frees its channel again
  for (int i = 0; i < 8; ++i) {
    play_sound("BAT28.WAV", nullptr, nullptr, kVolumeFull);
    EXPECT_EQ(channel(kChannelEffectFirst + i).state, kChannelStarted);
  }
  const size_t buffers = g_live.size();
  play_sound("HIT1.WAV", nullptr, nullptr, kVolumeFull);
  EXPECT_EQ(g_live.size(), buffers);
  // A new buffer: two seconds, the channel flags, full level and centred until the mixer runs.
  RecBuffer* b = buffer(kChannelEffectFirst);
  EXPECT_EQ(b->bytes, 22050u);
  EXPECT_EQ(g_calls[3], "CreateSoundBuffer 36 98784");  // 0x181E0
  EXPECT_TRUE(b->playing);
  EXPECT_FALSE(b->looping);
  EXPECT_EQ(b->volume, 0);
  // A buffer that stops frees its channel at the next visit.
  buffer(6)->playing = false;
  Listener l;
  sound_mixer_update(l.m);
  EXPECT_EQ(channel(6).state, kChannelFree);
  play_sound("HIT1.WAV", nullptr, nullptr, 0x4FFF4FFF);
  EXPECT_EQ(channel(6).state, kChannelStarted);
  sound_mixer_update(l.m);
  EXPECT_EQ(buffer(6)->volume, -400);
  EXPECT_EQ(buffer(6)->pan, 0);
}

TEST_F(Sound, PackedVolumesBecomeDecibels) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0x7FFF7FFF, 0},     {0x4FFF4FFF, -400},  {0x3FFF3FFF, -600}, {0x1FFF1FFF, -1300},
      {0x0FFF0FFF, -2000}, {0, -10000},         {0x00000001, -10000}, {0x7FFF0000, -600},
  };
  for (auto [packed, cb] : cases) EXPECT_EQ(sound_level_centibels(packed), cb) << std::hex << packed;
}

TEST_F(Sound, PanPositionsSpanLeftToRight) {
  EXPECT_EQ(sound_pan_from_position(0), kSndPanLeft);
  EXPECT_EQ(sound_pan_from_position(0x8000), kSndPanCenter);
  EXPECT_EQ(sound_pan_from_position(0xFFFF), kSndPanRight);
  EXPECT_EQ(sound_pan_from_position(0x4000), -602);  // far side at half amplitude
  int32_t last = kSndPanLeft;
  for (uint32_t p = 0; p <= 0xFFFF; p += 0x100) {
    EXPECT_GE(sound_pan_from_position(p), last);
    last = sound_pan_from_position(p);
  }
}

TEST_F(Sound, DistanceGatesTheStartAndSetsTheLevel) {
  sound_init();
  FakeObject source{{0, 0, 0}};
  struct Case {
    int32_t distance;
    bool plays;
    int32_t level;  // after the next mixer update
  } cases[] = {
      {0, true, 0},
      {0x10000, true, -600},      // 0x7FFF - 0x4000
      {0x1FFFC, true, -10000},    // level 0
      {0x20000, true, -10000},
      {0x28000, true, -10000},
      {0x28001, false, 0},
  };
  for (const Case& c : cases) {
    Listener l(c.distance, 0, 0);
    sound_mixer_update(l.m);
    play_sound("HIT1.WAV", nullptr, obj(source), kVolumeFromDistance);
    EXPECT_EQ(channel(4).state, c.plays ? kChannelStarted : kChannelFree) << c.distance;
    if (!c.plays) continue;
    sound_mixer_update(l.m);
    EXPECT_EQ(buffer(4)->volume, c.level) << c.distance;
    sound_stop_all();
  }
  // The same gate for preloaded sounds, which also stay silent while a remote region is shown.
  Listener far(0, 0, 0x28001);
  sound_mixer_update(far.m);
  play_preloaded_sound(g_sfx_hit, obj(source));
  EXPECT_EQ(busy_effects(), 0);
  Listener near(0, 0, 0x28000);
  sound_mixer_update(near.m);
  g_fw.view_region = 1;
  play_preloaded_sound(g_sfx_hit, obj(source));
  EXPECT_EQ(busy_effects(), 0);
  g_fw.view_region = 0;
  play_preloaded_sound(g_sfx_hit, obj(source));
  EXPECT_EQ(channel(4).sample->id, g_sfx_hit);
}

TEST_F(Sound, PanFollowsTheSourceDirection) {
  sound_init();
  FakeObject source{{0, 0, 0}};
  struct Case {
    int32_t x, z;
    int sign;
  } cases[] = {{0x1000, 0, 1}, {-0x1000, 0, -1}, {0, 0x1000, 0}, {0, -0x1000, 0}, {0x1000, 0x1000, 1}};
  for (const Case& c : cases) {
    Listener l(c.x, 0, c.z);
    sound_mixer_update(l.m);
    play_sound("HIT1.WAV", nullptr, obj(source), 0);
    sound_mixer_update(l.m);
    int32_t pan = buffer(4)->pan;
    EXPECT_EQ((pan > 0) - (pan < 0), c.sign) << c.x << "," << c.z;
    sound_stop_all();
  }
  // The source follows its object; a forgotten object leaves the channel where it was.
  Listener l;
  sound_mixer_update(l.m);
  play_sound("HIT1.WAV", nullptr, obj(source), 0);
  source.pos[0] = 0x10000;
  sound_mixer_update(l.m);
  EXPECT_EQ(buffer(4)->volume, -600);
  sound_forget_object(obj(source));
  source.pos[0] = 0;
  sound_mixer_update(l.m);
  EXPECT_EQ(buffer(4)->volume, -600);
}

TEST_F(Sound, CraftSlotVolumesFollowThatCraft) {
  sound_init();
  g_fw.slots[2] = FakeObject{{-0x1000, 0, 0}};
  Listener l;
  sound_mixer_update(l.m);
  play_sound("DHV15.WAV", nullptr, nullptr, 0xFFFFFFF2);  // slot 2
  sound_mixer_update(l.m);
  EXPECT_EQ(buffer(4)->volume, -600);  // 0x3FFF whatever the distance
  EXPECT_LT(buffer(4)->pan, 0);
}

TEST_F(Sound, LabelsAreCutToTwelveCharacters) {
  sound_init();
  play_sound("HIT1.WAV", "DHV100AC_FOLLOWUP.WAV", nullptr, kVolumeFull);
  EXPECT_STREQ(channel(4).label.data(), "DHV100AC_FOL");
  play_sound("HIT1.WAV", "SHORT", nullptr, kVolumeFull);
  EXPECT_STREQ(channel(5).label.data(), "SHORT");
}

TEST_F(Sound, VoiceQueueRenewsTheSameTextAndDropsExpiredEntries) {
  sound_init();
  static const char kA[] = "DHV15.WAV";
  static const char kSameChars[] = "DHV15.WAV";
  static const char kB[] = "DHV28.WAV";
  queue_voice(kA, 4000);
  g_sound_now += 1000;
  queue_voice(kA, 4000);  // renews: one entry, expiry moved on
  ASSERT_NE(g_voice_queue, nullptr);
  EXPECT_EQ(g_voice_queue->next, nullptr);
  EXPECT_EQ(g_voice_queue->expiry, g_sound_now + 4000);
  queue_voice(kSameChars, 4000);  // equal characters, another text: a second entry
  queue_voice(kB, 0);            // no lifetime: to the head
  ASSERT_EQ(g_voice_queue->name, kB);
  EXPECT_EQ(g_voice_queue->next->name, kA);
  EXPECT_EQ(g_voice_queue->next->next->name, kSameChars);

  Listener l;
  sound_mixer_update(l.m);  // kB plays
  EXPECT_EQ(channel(kChannelSpeech).sample->name, "DHV28.WAV");
  EXPECT_EQ(buffer(kChannelSpeech)->volume, -1300);
  EXPECT_EQ(g_voice_queue->name, kA);
  buffer(kChannelSpeech)->playing = false;
  g_sound_now += 4001;  // kA and kSameChars have expired
  sound_mixer_update(l.m);
  EXPECT_EQ(g_voice_queue, nullptr);
  EXPECT_EQ(channel(kChannelSpeech).state, kChannelFree);

}

// A voice that cannot be loaded is dropped, so the ones behind it still play, and its name is
// reported once however often it is queued; so is a missing effect.
TEST_F(Sound, UnloadableVoicesAreDroppedAndReportedOnce) {
  g_records["EMPTY.WAV"] = {};
  sound_init();
  static const char kMissing[] = "NOPE.WAV";
  static const char kEmpty[] = "EMPTY.WAV";
  static const char kGood[] = "DHV15.WAV";
  Listener l;
  testing::internal::CaptureStderr();
  queue_voice(kGood, 0);
  queue_voice(kEmpty, 0);
  queue_voice(kMissing, 0);  // lifetime 0: at the head, never expires
  sound_mixer_update(l.m);
  EXPECT_EQ(channel(kChannelSpeech).sample->name, "DHV15.WAV");
  EXPECT_EQ(g_voice_queue, nullptr);
  buffer(kChannelSpeech)->playing = false;
  for (int frame = 0; frame < 5; ++frame) {
    queue_voice(kMissing, 0);
    queue_voice(kEmpty, 0);
    play_sound("NOPE.WAV", nullptr, nullptr, kVolumeFull);
    sound_mixer_update(l.m);
  }
  EXPECT_EQ(g_voice_queue, nullptr);
  EXPECT_EQ(busy_effects(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Sound sample NOPE.WAV is missing: no record of that name in resource library 5\n"
            "Sound sample EMPTY.WAV refused: the record is empty (in resource library 5)\n");
  // The lines are kept for start-up to tell until a key.
  EXPECT_EQ(sound_sample_faults(),
            (std::vector<std::string>{"Sound sample NOPE.WAV is missing: no record of that name in resource library 5",
                                      "Sound sample EMPTY.WAV refused: the record is empty (in resource library 5)"}));
}

TEST_F(Sound, ChatterPlaysOnTheBridgeOnly) {
  sound_init();
  g_fw.has_craft = true;
  g_fw.craft.slot = 0;
  Listener l;
  sound_mixer_update(l.m);
  ASSERT_EQ(channel(kChannelChatter).state, kChannelStarted);
  EXPECT_EQ(channel(kChannelChatter).sample->name.substr(0, 6), "DHV100");
  EXPECT_EQ(buffer(kChannelChatter)->volume, -2000);
  g_fw.view_state = 5;  // external camera: the chatter is silenced and runs out
  sound_mixer_update(l.m);
  EXPECT_EQ(buffer(kChannelChatter)->volume, -10000);
  buffer(kChannelChatter)->playing = false;
  g_fw.view_state = 0;
  g_fw.settings[kSettingChatter] = 0;
  sound_mixer_update(l.m);
  EXPECT_EQ(channel(kChannelChatter).state, kChannelFree);
}

TEST_F(Sound, EngineLoopLevelAndPitch) {
  sound_init();
  FakeObject craft_obj{{0, 0, 0}};
  g_fw.has_craft = true;
  g_fw.craft.object = obj(craft_obj);
  g_fw.craft.slot = 1;
  g_fw.craft.drive_engaged = 1;
  engine_sounds_update(kCraft);
  ASSERT_EQ(channel(kChannelEngine).state, kChannelStarted);
  EXPECT_EQ(channel(kChannelEngine).sample->name, "I-SPACE.WAV");
  EXPECT_TRUE(buffer(kChannelEngine)->looping);
  struct Case {
    int external;
    int32_t camera_distance;
    int32_t speed;
    int atv;
    int32_t level;
    uint32_t frequency;
  } cases[] = {
      {0, 0, 0, 0, -1300, 4000},          // cockpit: a quarter of the level
      {1, 0, 0, 0, 0, 4000},
      {1, 0x8000, 0, 0, -200, 4000},      // external camera: attenuated by its distance
      {0, 0, 0x10000, 0, -1300, 4064},
      {0, 0, 0x10000, 1, -1300, 4576},    // all-terrain vehicles at three times the speed
      {0, 0, 0x100000, 0, -1300, 20384},
      {0, 0, 0x200000, 0, -1300, 32000},
  };
  for (const Case& c : cases) {
    g_fw.external_camera = c.external;
    g_fw.craft.velocity = {c.speed, 0, 0};
    g_fw.craft.is_atv = c.atv;
    Listener l(c.camera_distance, 0, 0);
    sound_mixer_update(l.m);
    EXPECT_EQ(buffer(kChannelEngine)->volume, c.level) << c.speed;
    EXPECT_EQ(buffer(kChannelEngine)->frequency, c.frequency) << c.speed;
  }
  // The capital ship's engine keeps its pitch.
  buffer(kChannelEngine)->frequency = 0;
  g_fw.craft.slot = 0;
  Listener l;
  sound_mixer_update(l.m);
  EXPECT_EQ(buffer(kChannelEngine)->frequency, 0u);
}

TEST_F(Sound, EngineLoopsRestartOnChanges) {
  sound_init();
  FakeObject craft_obj{{0, 0, 0}};
  g_fw.craft.object = obj(craft_obj);
  g_fw.craft.slot = 0;
  g_fw.craft.drive_engaged = 1;
  g_fw.craft.thrust_key = 1;
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelEngine).sample->name, "DHENGINE.WAV");
  ASSERT_EQ(channel(kChannelThrust).state, kChannelStarted);
  EXPECT_EQ(channel(kChannelThrust).sample->name, "DHENGINE.WAV");
  EXPECT_EQ(buffer(kChannelThrust)->frequency, 4000u);
  EXPECT_EQ(buffer(kChannelThrust)->volume, 0);
  EXPECT_EQ(buffer(kChannelThrust)->pan, 0);
  EXPECT_EQ(g_engine_loop_mode, 1);
  const size_t buffers = g_live.size();
  engine_sounds_update(kCraft);  // nothing changed
  EXPECT_EQ(g_live.size(), buffers);

  // Thrust to beam: the thrust loop stops, the beam loop starts on the next call.
  g_fw.craft.thrust_key = 0;
  g_fw.craft.beam_shown = 1;
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelThrust).state, kChannelFree);
  EXPECT_EQ(g_engine_loop_mode, 0);
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelThrust).sample->name, "LASER2.WAV");
  EXPECT_EQ(g_engine_loop_mode, 2);

  // Another craft on a planet: the engine loop stops, then starts with the new sample.
  g_fw.craft.slot = 3;
  g_fw.craft.on_surface = 1;
  g_fw.craft.surface_kind = 2;
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelEngine).state, kChannelFree);
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelEngine).sample->name, "I-PLANET.WAV");
  g_fw.craft.slot = 9;
  g_fw.craft.is_atv = 1;
  engine_sounds_update(kCraft);
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelEngine).sample->name, "ATVENG.WAV");

  // Stopping everything forgets the loops, so they start afresh.
  sound_stop_all();
  EXPECT_EQ(g_engine_loop_mode, -1);
  EXPECT_EQ(g_engine_loop_slot, -1);
  engine_sounds_update(kCraft);
  EXPECT_EQ(channel(kChannelEngine).state, kChannelStarted);
}

// The channel keeps its own write position: the device's write cursor runs a few
// milliseconds ahead of play and says nothing about what was written already.
TEST_F(Sound, StreamingRefillsAfterWhatWasWrittenAndAFailedLockFreesTheChannel) {
  std::vector<uint8_t> long_raw(30000);
  for (size_t i = 0; i < long_raw.size(); ++i) long_raw[i] = static_cast<uint8_t>(i);
  g_records["LONG.WAV"] = long_raw;
  sound_init();
  play_sound("LONG.WAV", nullptr, nullptr, kVolumeFull);
  SoundChannel& ch = channel(4);
  EXPECT_EQ(ch.copy_offset, 22050u);  // the whole two-second buffer
  RecBuffer* b = buffer(4);
  EXPECT_TRUE(b->looping);  // longer than its buffer: streamed, although it plays once
  b->play = 100;
  b->write = 200;
  Listener l;
  sound_mixer_update(l.m);  // 21950 bytes still ahead of play: nothing to write
  EXPECT_EQ(ch.copy_offset, 22050u);
  b->play = 22050 * 3 / 4 + 100;  // less than a quarter ahead: one eighth after the last byte
  b->write = b->play + 110;
  sound_mixer_update(l.m);
  EXPECT_EQ(ch.copy_offset, 22050u + 2756u);
  EXPECT_EQ(b->locks.back(), 0u);
  EXPECT_EQ(b->ring[0], static_cast<uint8_t>(22050));
  EXPECT_EQ(b->ring[2755], static_cast<uint8_t>(22050 + 2755));
  b->play = 22050 - 1000;  // 3756 bytes ahead: the next eighth, and 6512 are ahead again
  sound_mixer_update(l.m);
  EXPECT_EQ(ch.copy_offset, 22050u + 2 * 2756u);
  EXPECT_EQ(b->locks.back(), 2756u);
  EXPECT_EQ(ch.queued, 6512u);
  g_fail_lock = true;
  b->play = 1000;  // the play cursor wrapped: 4512 ahead
  sound_mixer_update(l.m);
  EXPECT_EQ(ch.state, kChannelFree);
  EXPECT_EQ(ch.buffer, nullptr);
  g_fail_lock = false;
  play_sound("HIT1.WAV", nullptr, nullptr, kVolumeFull);
  EXPECT_EQ(channel(4).state, kChannelStarted);
}

// --- The real mixer, rendered by hand.

HostSoundDevice* g_manual_device = nullptr;
int manual_factory(HostSoundDevice** out) {
  const int r = host_sound_create_manual(out);
  g_manual_device = *out;
  return r;
}

// A sawtooth of the given length whose period (211) fits no chunk size, as a raw record.
std::vector<uint8_t> sawtooth(size_t bytes) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(20 + i % 211);
  return v;
}

// Renders `seconds` of output in frames of 33 ms, with a mixer update after each, as the flight
// loop does; returns the left channel.
std::vector<uint8_t> render(int seconds) {
  constexpr size_t kFrames = 364;  // 33 ms at 11025 Hz
  std::vector<uint8_t> left;
  std::vector<uint8_t> chunk(kFrames * 2);
  Listener l;
  while (left.size() < size_t(seconds) * 11025) {
    host_sound_render(g_manual_device, chunk);
    for (size_t i = 0; i < kFrames; ++i) left.push_back(chunk[2 * i]);
    sound_mixer_update(l.m);
  }
  return left;
}

// The index of the first output sample that differs from the expected stream, or -1.
long first_jump(const std::vector<uint8_t>& out, const std::vector<uint8_t>& sample, bool loop) {
  for (size_t i = 0; i < out.size(); ++i) {
    const int want = loop ? sample[i % sample.size()] : i < sample.size() ? sample[i] : 128;
    if (out[i] != want) return long(i);
  }
  return -1;
}

// Loops shorter and longer than the two-second buffer, and a sample longer than it that plays
// once, come out of the mixer exactly as recorded: no jump where a chunk was written.
TEST_F(Sound, LoopsAndLongSamplesPlayWholeThroughTheMixer) {
  sound_set_device_factory(manual_factory);
  g_fw.settings[kSettingChatter] = 0;
  g_fw.external_camera = 1;  // the engine loop at its full level
  FakeObject craft_obj{{0, 0, 0}};
  g_fw.has_craft = true;
  g_fw.craft.object = obj(craft_obj);
  g_fw.craft.slot = 0;  // the capital ship keeps the sample's own pitch
  g_fw.craft.drive_engaged = 1;
  for (size_t bytes : {11025u, 33075u}) {  // 1 s, as the starter engine loop, and 3 s
    SCOPED_TRACE(bytes);
    g_records["DHENGINE.WAV"] = sawtooth(bytes);
    sound_init();
    engine_sounds_update(kCraft);
    ASSERT_EQ(channel(kChannelEngine).state, kChannelStarted);
    EXPECT_EQ(first_jump(render(4), g_records["DHENGINE.WAV"], true), -1);
    sound_shutdown();
    sound_stop_all();
  }
  g_records["LONG.WAV"] = sawtooth(33075);
  sound_init();
  play_sound("LONG.WAV", nullptr, nullptr, kVolumeFull);
  EXPECT_EQ(first_jump(render(4), g_records["LONG.WAV"], false), -1);
  EXPECT_EQ(channel(kChannelEffectFirst).state, kChannelFree);  // ended after its last byte
}

TEST_F(Sound, ShutdownReleasesEverythingAndDebugOverlayListsChannels) {
  sound_init();
  play_sound("HIT1.WAV", nullptr, nullptr, kVolumeFull);
  sound_debug_overlay();
  ASSERT_EQ(g_fw.text.size(), 12u + 6u);
  EXPECT_EQ(g_fw.text[0], "0,16,0:#00 LVL:FFFFFFFF CH: 0 , FILE:<none>");
  EXPECT_EQ(g_fw.text[4], "0,48,0:#04 LVL:7FFF7FFF CH: 2 , FILE:HIT1.WAV");
  EXPECT_EQ(g_fw.text[12], "639,8,4:FILE:GETHIT2.WAV");
  static const char kVoice[] = "DHV15.WAV";
  queue_voice(kVoice, 1000);
  sound_shutdown();
  EXPECT_EQ(g_sound_manager, nullptr);
  EXPECT_EQ(g_sound_on, 0);
  EXPECT_EQ(g_voice_queue, nullptr);
  EXPECT_TRUE(g_live.empty());
  EXPECT_EQ(g_calls.back(), "Release device");
  sound_shutdown();  // nothing without a manager
}

// Until the cockpit is in, the world's stand-in draws the overlay with the built-in font: its
// channel lines land in the frame buffer from row 16 on, the sample names at the right edge.
TEST_F(Sound, TheOverlayIsDrawnIntoTheFrameBuffer) {
  sound_set_world(nullptr);
  const int16_t saved = g_settings[kSettingSounds];
  g_settings[kSettingSounds] = 1;
  gl_open();
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  clip_reset();
  sound_init();
  sound_debug_overlay();
  auto ink = [](int y0, int y1, int x0, int x1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += g_screen_rows[y][x] == 15;
    return n;
  };
  EXPECT_GT(ink(16, 16 + 8 * 12 - 1, 0, 200), 0);
  EXPECT_GT(ink(0, 15, 440, g_screen_width - 1), 0);
  EXPECT_EQ(ink(16 + 8 * 12 + 8, 200, 0, 400), 0);
  sound_shutdown();
  gl_close();
  g_settings[kSettingSounds] = saved;
}

}  // namespace
