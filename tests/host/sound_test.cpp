/*
 * Checks the host's sound device, its buffers and the WAV record helpers. Several cases use a
 * manual device, which mixes when host_sound_render is called: they play a buffer, ask for an
 * exact number of output frames, then check bytes, cursors or status. Two others open a device
 * through SDL's disk and dummy drivers, where playback goes on by itself and the test polls until
 * the buffer stops. The helpers build formats, buffers and their data, and expected_u8 works out
 * the level a sample should come out at.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "host/sound.h"

namespace {

// wave_format_complete comes last because it works from a format whose other fields are already
// set.
WaveFormat pcm_format(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.format_tag = kWaveFormatPcm;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  wave_format_complete(f);
  return f;
}

// Releases the device when the scope ends, also when a failed ASSERT returns early. A test that
// releases the device itself must set d to null, or it would be released twice.
struct DeviceHolder {
  HostSoundDevice* d = nullptr;
  ~DeviceHolder() {
    if (d) d->Release();
  }
};

// Uses EXPECT because gtest's ASSERT cannot return from a function that gives a value. The
// description keeps the address of f, which need only live through this call, so a temporary
// format will do.
HostSoundBuffer* make_buffer(HostSoundDevice* d, const WaveFormat& f, uint32_t bytes) {
  SoundBufferDesc desc;
  desc.flags = kSndBufCtrlVolume | kSndBufCtrlPan | kSndBufCtrlFrequency;
  desc.buffer_bytes = bytes;
  desc.format = &f;
  HostSoundBuffer* b = nullptr;
  EXPECT_EQ(d->CreateSoundBuffer(&desc, &b), kSndOk);
  return b;
}

// Writes from offset 0 and requires the lock to come back in one part, so the data must not be
// longer than the buffer. A failed ASSERT leaves this helper but not the test that called it.
void write_all(HostSoundBuffer* b, const std::vector<uint8_t>& data) {
  void* p1;
  void* p2;
  uint32_t n1, n2;
  ASSERT_EQ(b->Lock(0, static_cast<uint32_t>(data.size()), &p1, &n1, &p2, &n2, 0), kSndOk);
  ASSERT_EQ(n1, data.size());
  std::memcpy(p1, data.data(), n1);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kSndOk);
}

// Expected 8-bit output of an 8-bit sample value under a gain in hundredths of a dB.
int expected_u8(int sample, double centibels) {
  // 8-bit samples are unsigned around 128, so the sample is centred and widened to 16 bits before
  // the gain: 228 gives 100 << 8 = 25600.
  int32_t s = (sample - 128) << 8;
  // The gain is 16.16 fixed point, with -10000 and below as silence. At -600 it is 65536 *
  // 10^-0.3, rounded to 32846.
  int32_t g = centibels <= -10000 ? 0 : static_cast<int32_t>(std::lround(65536 * std::pow(10.0, centibels / 2000)));
  // The shifts round down, so the two halves of a wave differ by one: at -600, 228 comes out as
  // 178 (50 above the centre) but 28 as 77 (51 below).
  return ((static_cast<int64_t>(s) * g) >> 16 >> 8) + 128;
}

}  // namespace

// Pan lowers one side and adds to the volume there. With volume -600 and pan 10000 the left sum of
// -10600 is listed as -10000, since both mean silence.
TEST(SoundDevice, VolumeAndPanSetTheLevelOfEachSide) {
  struct Case {
    int32_t volume, pan;
    double left_cb, right_cb;  // expected attenuation per side
  } cases[] = {
      {0, 0, 0, 0},
      {-600, 0, -600, -600},
      {0, 1000, -1000, 0},   // pan right: the left side falls
      {0, -2000, 0, -2000},  // pan left: the right side falls
      {-600, 10000, -10000, -600},
      {-10000, 0, -10000, -10000},
  };
  for (const Case& c : cases) {
    DeviceHolder dev;
    ASSERT_EQ(host_sound_create_manual(&dev.d), kSndOk);
    const WaveFormat f = pcm_format(1, 11025, 8);
    HostSoundBuffer* b = make_buffer(dev.d, f, 1000);
    write_all(b, std::vector<uint8_t>(1000, 228));
    ASSERT_EQ(b->SetVolume(c.volume), kSndOk);
    ASSERT_EQ(b->SetPan(c.pan), kSndOk);
    ASSERT_EQ(b->Play(0, 0, 0), kSndOk);
    std::vector<uint8_t> out(2 * 100);
    host_sound_render(dev.d, out);
    // The output is interleaved 8-bit stereo, left byte first. The buffer holds one constant
    // value, so the first frame is enough.
    EXPECT_EQ(out[0], expected_u8(228, c.left_cb)) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], expected_u8(228, c.right_cb)) << c.volume << " " << c.pan;
    b->Release();
  }
}

TEST(SoundDevice, PlayOnceStopsAtTheEndLoopingWraps) {
  DeviceHolder dev;
  ASSERT_EQ(host_sound_create_manual(&dev.d), kSndOk);
  const WaveFormat f = pcm_format(1, 11025, 8);
  HostSoundBuffer* once = make_buffer(dev.d, f, 300);
  HostSoundBuffer* loop = make_buffer(dev.d, f, 300);
  ASSERT_EQ(once->Play(0, 0, 0), kSndOk);
  ASSERT_EQ(loop->Play(0, 0, kSndPlayLooping), kSndOk);
  uint32_t status = 0;
  // 299 of the 300 frames leave the one-shot buffer a single frame to play, so it must still
  // report playing; the next two frames take it past its end.
  std::vector<uint8_t> out(2 * 299);
  host_sound_render(dev.d, out);
  once->GetStatus(&status);
  EXPECT_EQ(status, kSndStatusPlaying);
  out.assign(2 * 2, 0);
  host_sound_render(dev.d, out);
  once->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  loop->GetStatus(&status);
  EXPECT_EQ(status, kSndStatusPlaying | kSndStatusLooping);
  uint32_t play = 0, write = 0;
  loop->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 1u);  // 301 frames into a 300-frame ring
  // 10 ms at 11025 Hz is 110.25 frames, cut to 110; one frame is one byte here.
  EXPECT_EQ(write, play + 110);  // about 10 ms ahead while playing
  loop->Stop();
  loop->GetCurrentPosition(&play, &write);
  EXPECT_EQ(write, play);
  once->Release();
  loop->Release();
}

// At 22050 Hz the buffer moves two source frames for each output frame, so 100 rendered frames put
// the play cursor at 200. The refused values each lie one step outside the accepted range.
TEST(SoundDevice, FrequencyStepsThroughTheBuffer) {
  DeviceHolder dev;
  ASSERT_EQ(host_sound_create_manual(&dev.d), kSndOk);
  const WaveFormat f = pcm_format(1, 11025, 8);
  HostSoundBuffer* b = make_buffer(dev.d, f, 1000);
  ASSERT_EQ(b->SetFrequency(22050), kSndOk);
  ASSERT_EQ(b->Play(0, 0, 0), kSndOk);
  std::vector<uint8_t> out(2 * 100);
  host_sound_render(dev.d, out);
  uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 200u);
  EXPECT_EQ(b->SetFrequency(99), kSndErrInvalidParam);
  EXPECT_EQ(b->SetFrequency(100001), kSndErrInvalidParam);
  EXPECT_EQ(b->SetVolume(-10001), kSndErrInvalidParam);
  EXPECT_EQ(b->SetPan(10001), kSndErrInvalidParam);
  b->Release();
}

TEST(SoundDevice, LockWrapsIntoTwoPartsFromTheWriteCursor) {
  DeviceHolder dev;
  ASSERT_EQ(host_sound_create_manual(&dev.d), kSndOk);
  const WaveFormat f = pcm_format(1, 11025, 8);
  HostSoundBuffer* b = make_buffer(dev.d, f, 400);
  ASSERT_EQ(b->Play(0, 0, kSndPlayLooping), kSndOk);
  std::vector<uint8_t> out(2 * 250);
  host_sound_render(dev.d, out);  // play 250, write 360
  void* p1;
  void* p2;
  uint32_t n1, n2;
  ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, kSndLockFromWriteCursor), kSndOk);
  // From write cursor 360, 40 bytes remain before the end of the 400-byte ring; the other 60 start
  // again at offset 0.
  EXPECT_EQ(n1, 40u);
  EXPECT_EQ(n2, 60u);
  EXPECT_NE(p2, nullptr);
  std::memset(p1, 200, n1);
  std::memset(p2, 200, n2);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kSndOk);
  // Unlock refuses pointers that Lock did not give.
  uint8_t other[4];
  EXPECT_EQ(b->Unlock(other, 4, nullptr, 0), kSndErrInvalidParam);
  // What was written is mixed: frames 360..399 then 0..59.
  out.assign(2 * 200, 0);
  host_sound_render(dev.d, out);  // frames 250..449
  // Index 109 is frame 250 + 109 = 359, just before the locked part. Nothing wrote it, so this
  // also expects a new buffer to hold silence.
  EXPECT_EQ(out[2 * 109], 128);   // frame 359
  EXPECT_EQ(out[2 * 110], 200);   // frame 360
  EXPECT_EQ(out[2 * 199], 200);   // frame 449 = 49
  b->Release();
}

TEST(SoundDevice, RefusesBadDescriptions) {
  DeviceHolder dev;
  ASSERT_EQ(host_sound_create_manual(&dev.d), kSndOk);
  HostSoundBuffer* b = nullptr;
  WaveFormat three = pcm_format(3, 11025, 8);
  WaveFormat ok = pcm_format(1, 11025, 8);
  SoundBufferDesc desc;
  desc.buffer_bytes = 100;
  desc.format = &three;
  EXPECT_EQ(dev.d->CreateSoundBuffer(&desc, &b), kSndErrInvalidParam);
  // Each refused description has a single fault, so the previous one is put right before the next
  // is made.
  desc.format = &ok;
  desc.size = 20;
  EXPECT_EQ(dev.d->CreateSoundBuffer(&desc, &b), kSndErrInvalidParam);
  desc.size = kSndBufDescSize;
  desc.buffer_bytes = 0;
  EXPECT_EQ(dev.d->CreateSoundBuffer(&desc, &b), kSndErrInvalidParam);
  EXPECT_EQ(b, nullptr);
  // The device may go before its buffers.
  desc.buffer_bytes = 100;
  ASSERT_EQ(dev.d->CreateSoundBuffer(&desc, &b), kSndOk);
  dev.d->Release();
  // Stops the holder from releasing the device a second time.
  dev.d = nullptr;
  EXPECT_EQ(b->Play(0, 0, 0), kSndOk);
  b->Release();
}

TEST(SoundDevice, WavHeaderFieldsSitAtTheirOffsets) {
  const std::vector<uint8_t> pcm = {1, 2, 3, 4};
  auto rec = wav_record(pcm_format(2, 22050, 16), pcm);
  ASSERT_EQ(rec.size(), kWavHeaderBytes + 4);
  EXPECT_EQ(std::string(rec.begin(), rec.begin() + 4), "RIFF");
  EXPECT_EQ(rec[20], 1);                      // tag
  EXPECT_EQ(rec[22], 2);                      // channels
  EXPECT_EQ(rec[24] | rec[25] << 8, 22050);   // rate
  EXPECT_EQ(rec[32], 4);                      // block align
  EXPECT_EQ(rec[34], 16);                     // bits
  EXPECT_EQ(rec[40], 4);                      // data length
  EXPECT_EQ(rec[44], 1);
  WavHeader h;
  ASSERT_TRUE(read_wav_header(rec, h));
  EXPECT_EQ(h.avg_bytes_per_sec, 88200u);
  // The RIFF size leaves out the first 8 bytes of the record: 44 + 4 - 8 = 40.
  EXPECT_EQ(h.riff_size, 40u);
  // One byte less than a full header must be refused.
  EXPECT_FALSE(read_wav_header(std::span(rec).first(43), h));
}

// Plays a known sample through SDL's disk audio driver and finds it in the written stream.
TEST(SoundDevice, DiskDriverOutputCarriesTheSampleAtItsLevelAndPan) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time from sharing a file. The variables below must
  // be set before the device is created, since SDL reads them when it opens audio.
  const fs::path file = fs::temp_directory_path() / ("vork_disk_audio_" + std::to_string(::getpid()));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  {
    // The inner block ends the device's life before the file is read back.
    DeviceHolder dev;
    ASSERT_EQ(host_sound_create(&dev.d), kSndOk);
    SoundBufferDesc pd;
    pd.flags = kSndBufPrimary;
    HostSoundBuffer* primary = nullptr;
    ASSERT_EQ(dev.d->CreateSoundBuffer(&pd, &primary), kSndOk);
    // The output gets the same rate as the sample, so each source frame should give one output
    // frame, which the count of 2000 below depends on.
    const WaveFormat out_format = pcm_format(2, 11025, 8);
    ASSERT_EQ(primary->SetFormat(&out_format), kSndOk);

    // A square wave of +-100 around the centre, 2000 frames.
    std::vector<uint8_t> square(2000);
    // Flips every 25 samples and never takes the value 128, so frames of the sample can be told
    // from silence in the file.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 25) % 2 ? 28 : 228;
    HostSoundBuffer* b = make_buffer(dev.d, pcm_format(1, 11025, 8), 2000);
    write_all(b, square);
    ASSERT_EQ(b->SetVolume(-600), kSndOk);
    ASSERT_EQ(b->SetPan(1000), kSndOk);
    ASSERT_EQ(b->Play(0, 0, 0), kSndOk);
    uint32_t status = kSndStatusPlaying;
    // Gives up after about 3 seconds; the sound itself lasts about 0.18.
    for (int i = 0; i < 300 && (status & kSndStatusPlaying); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      b->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u);
    b->Release();
    primary->Release();
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  fs::remove(file);
  ASSERT_GT(bytes.size(), 4000u);
  size_t loud = 0;
  int lmin = 128, lmax = 128, rmin = 128, rmax = 128;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // A frame with both sides at the centre is silence around the sample. Even the quieter left
    // side stays clear of 128, at 143 and 112.
    if (bytes[i] == 128 && bytes[i + 1] == 128) continue;
    ++loud;
    lmin = std::min<int>(lmin, bytes[i]);
    lmax = std::max<int>(lmax, bytes[i]);
    rmin = std::min<int>(rmin, bytes[i + 1]);
    rmax = std::max<int>(rmax, bytes[i + 1]);
  }
  // Fewer would mean lost frames, more would mean repeated ones.
  EXPECT_EQ(loud, 2000u);
  EXPECT_EQ(rmax, expected_u8(228, -600));
  EXPECT_EQ(rmin, expected_u8(28, -600));
  // The left side takes volume and pan together: -600 - 1000 = -1600.
  EXPECT_EQ(lmax, expected_u8(228, -1600));
  EXPECT_EQ(lmin, expected_u8(28, -1600));
}

TEST(SoundDevice, NoAudioDeviceFailsCleanlyAndDummyRuns) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // Starts as a non-null value so that the check below proves a failed create sets the pointer to
  // null.
  HostSoundDevice* d = reinterpret_cast<HostSoundDevice*>(1);
  EXPECT_EQ(host_sound_create(&d), kSndErrNoDevice);
  EXPECT_EQ(d, nullptr);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DeviceHolder dev;
  ASSERT_EQ(host_sound_create(&dev.d), kSndOk);
  HostSoundBuffer* b = make_buffer(dev.d, pcm_format(1, 11025, 8), 1100);
  ASSERT_EQ(b->Play(0, 0, 0), kSndOk);
  uint32_t status = kSndStatusPlaying;
  for (int i = 0; i < 300 && (status & kSndStatusPlaying); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b->GetStatus(&status);
  }
  EXPECT_EQ(status, 0u);  // a tenth of a second of sound ends on the dummy output too
  b->Release();
}
