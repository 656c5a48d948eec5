// The host's streaming sound device: a primary buffer that sets the output format and
// secondary buffers (volume, pan, frequency, play, loop, stop, status, lock/unlock) that the
// game streams sample data into. The game's sound module is the only user; it reaches the
// device through these interfaces so that tests can put a recording device in its place.
//
// Threads: the mixer runs in the SDL audio callback, the one second thread of the program.
// Each device has a single mutex; the callback holds it while it mixes, and every buffer
// method that reads or writes state the mixer sees (ring bytes, cursors, play/loop flags,
// gains, step) takes it. Lock() hands out a game-thread copy of the ring; Unlock() copies
// the written parts into the ring under the mutex, so the callback never sees a half-written
// region and the game never holds the mutex between calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Results: 0 success, negative failure.
constexpr int kSndOk = 0;
constexpr int kSndErrGeneric = -1;
constexpr int kSndErrInvalidParam = -2;
constexpr int kSndErrNoDevice = -3;
constexpr int kSndErrOutOfMemory = -4;

// Volume in hundredths of a decibel of attenuation: 0 full, -10000 silent.
constexpr int32_t kSndVolumeMax = 0;
constexpr int32_t kSndVolumeMin = -10000;
// Pan in hundredths of a decibel: -10000 the right side silent, 10000 the left side silent.
constexpr int32_t kSndPanLeft = -10000;
constexpr int32_t kSndPanCenter = 0;
constexpr int32_t kSndPanRight = 10000;
// Playback frequency range of a secondary buffer, in frames per second.
constexpr uint32_t kSndFrequencyMin = 100;
constexpr uint32_t kSndFrequencyMax = 100000;

// Buffer description flags.
constexpr uint32_t kSndBufPrimary = 0x1;
constexpr uint32_t kSndBufCtrlFrequency = 0x20;
constexpr uint32_t kSndBufCtrlPan = 0x40;
constexpr uint32_t kSndBufCtrlVolume = 0x80;
constexpr uint32_t kSndBufCtrlPositionNotify = 0x100;
constexpr uint32_t kSndBufGlobalFocus = 0x8000;
constexpr uint32_t kSndBufGetCurrentPosition2 = 0x10000;
constexpr uint32_t kSndBufDescSize = 36;  // the size field every description carries

// GetStatus bits.
constexpr uint32_t kSndStatusPlaying = 0x1;
constexpr uint32_t kSndStatusBufferLost = 0x2;
constexpr uint32_t kSndStatusLooping = 0x4;
// Play flags.
constexpr uint32_t kSndPlayLooping = 0x1;
// Lock flags.
constexpr uint32_t kSndLockFromWriteCursor = 0x1;
constexpr uint32_t kSndLockEntireBuffer = 0x2;
// Cooperative levels.
constexpr uint32_t kSndCoopNormal = 1;
constexpr uint32_t kSndCoopPriority = 2;

constexpr uint16_t kWaveFormatPcm = 1;

// The wave format record of the platform: PCM tag 1, channels, rate, average bytes per
// second (block align x rate), block align (bits / 8 x channels), bits, extra size 0.
struct WaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
};

// Fills block align and average bytes per second from channels, bits and rate.
void wave_format_complete(WaveFormat& f);
// True for a format the mixer plays: PCM, 1 or 2 channels, 8 or 16 bits, a rate in range.
bool wave_format_playable(const WaveFormat& f);

struct SoundBufferDesc {
  uint32_t size = kSndBufDescSize;
  uint32_t flags = 0;
  uint32_t buffer_bytes = 0;
  uint32_t reserved = 0;
  const WaveFormat* format = nullptr;
};

class HostSoundBuffer {
 public:
  virtual int GetStatus(uint32_t* status) = 0;
  virtual int Restore() = 0;
  // Play cursor: the next byte the mixer reads. Write cursor: where writing is safe; it is a
  // few milliseconds ahead of the play cursor while playing and equal to it when stopped.
  virtual int GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  // Gives one or two parts of the ring (the second when the range wraps).
  virtual int Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                   uint32_t* bytes2, uint32_t flags) = 0;
  virtual int Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  virtual int Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
  virtual int Stop() = 0;
  virtual int SetVolume(int32_t volume) = 0;
  virtual int SetPan(int32_t pan) = 0;
  virtual int SetFrequency(uint32_t frequency) = 0;
  // Primary buffer only: the output format of the device.
  virtual int SetFormat(const WaveFormat* format) = 0;
  // Frees the buffer; it must not be used afterwards.
  virtual void Release() = 0;

 protected:
  virtual ~HostSoundBuffer() = default;
};

class HostSoundDevice {
 public:
  virtual int SetCooperativeLevel(void* window, uint32_t level) = 0;
  virtual int CreateSoundBuffer(const SoundBufferDesc* desc, HostSoundBuffer** out) = 0;
  // Frees the device. Buffers still held keep the mixer alive until they are released.
  virtual void Release() = 0;

 protected:
  virtual ~HostSoundDevice() = default;
};

// Opens the default audio output through SDL with the primary format 11025 Hz, 8 bits,
// stereo. Fails (kSndErrNoDevice, *out null) when there is no audio device; the game then
// runs silent. SDL_AUDIODRIVER=dummy gives a device that mixes into nothing.
int host_sound_create(HostSoundDevice** out);

// A device with no audio output, mixed only by host_sound_render: for tests and tools.
int host_sound_create_manual(HostSoundDevice** out);
// Mixes the next frames of a manual device in its primary format into out.
void host_sound_render(HostSoundDevice* device, std::span<uint8_t> out);

// The canonical 44-byte RIFF WAV header of a sample record: "RIFF", size, "WAVE", a 16-byte
// "fmt " chunk, then the "data" chunk's length and the PCM bytes from offset 44.
constexpr size_t kWavHeaderBytes = 44;
struct WavHeader {
  uint32_t riff_size = 0;        // +4: record bytes less 8
  uint16_t format_tag = 0;       // +20
  uint16_t channels = 0;         // +22
  uint32_t samples_per_sec = 0;  // +24
  uint32_t avg_bytes_per_sec = 0;  // +28
  uint16_t block_align = 0;      // +32
  uint16_t bits_per_sample = 0;  // +34
  uint32_t data_bytes = 0;       // +40
};
// Reads the header fields at their canonical offsets from a record of at least 44 bytes
// that begins with "RIFF"; false otherwise.
bool read_wav_header(std::span<const uint8_t> record, WavHeader& h);
// Writes the 44 header bytes.
void write_wav_header(const WavHeader& h, uint8_t out[kWavHeaderBytes]);
// A whole RIFF WAV record of PCM bytes in the given format (block align and average bytes
// are computed).
std::vector<uint8_t> wav_record(const WaveFormat& format, std::span<const uint8_t> pcm);
