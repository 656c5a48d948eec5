// The streaming sound device over SDL audio: secondary buffers are rings that a software
// mixer steps through at each buffer's own frequency, with per-buffer gain and pan, into
// the primary format. See sound.h for the one lock the audio thread shares.
#include "sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The game thread changes voices and the output format under Mixer::mutex, and SDL's audio thread
// takes the same lock for each block it fills. A secondary buffer owns one Voice, which is
// registered with the mixer until Release. Lock hands out a staging copy, and Unlock copies it
// into the ring the mixer reads. The device and its buffers share ownership of the mixer, so it
// lives until the last of them is released. A manual mixer opens no SDL device; host_sound_render
// draws its output instead.
constexpr int32_t kUnity = 65536;  // 16.16 gain of 1.0

// 16.16 amplitude factor of an attenuation in hundredths of a decibel.
int32_t gain_from_centibels(int32_t cb) {
  // The bottom of the range is true silence, not the tiny factor the formula would give.
  if (cb <= kSndVolumeMin) return 0;
  if (cb >= 0) return kUnity;
  // Amplitude falls by a factor of 10 every 20 dB, which is 2000 hundredths: -2000 gives 6554
  // (0.1) and -600 gives 32846 (about 0.5).
  return static_cast<int32_t>(std::lround(kUnity * std::pow(10.0, cb / 2000.0)));
}

// Built byte by byte, so neither the alignment of p nor the host's byte order matters: 34 12 reads
// as 0x1234.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Keeps only the low 16 bits of v; put32 relies on that for its lower half.
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// What the mixer reads of one secondary buffer. Every field is guarded by Mixer::mutex.
struct Voice {
  std::vector<uint8_t> ring;
  uint32_t end = 0;  // ring bytes that hold whole frames
  WaveFormat format;
  uint32_t frequency = 0;
  uint32_t step = 0;  // 16.16 source frames per output frame
  uint32_t play = 0;  // byte offset of the next frame to mix
  uint32_t frac = 0;  // 16.16 position between that frame and the next
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t gain_left = kUnity;
  int32_t gain_right = kUnity;
};

class Mixer {
 public:
  // The output is 8-bit stereo at 11025 Hz until a primary buffer's SetFormat changes it.
  explicit Mixer(bool manual) : manual_(manual) {
    out_.format_tag = kWaveFormatPcm;
    out_.channels = 2;
    out_.samples_per_sec = 11025;
    out_.bits_per_sample = 8;
    wave_format_complete(out_);
  }
  ~Mixer() {
    // The device is closed before the members go, because the callback uses them until closing
    // returns. The subsystem is given back only if start() took it.
    close_output();
    if (sdl_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Game thread: takes the audio subsystem and opens the output.
  bool start() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl_ = true;
    return open_output();
  }

  int set_format(const WaveFormat& f) {
    // Refused before the output is touched, so a bad format does not interrupt the sound.
    if (!wave_format_playable(f)) return kSndErrInvalidParam;
    WaveFormat old;
    {
      std::lock_guard lock(mutex);
      old = out_;
    }
    if (manual_) {
      std::lock_guard lock(mutex);
      apply_format(f);
      return kSndOk;
    }
    // The lock must not be held here: closing waits for the callback, and the callback waits for
    // the lock. That is why the format is changed in a separate locked block, while no device is
    // open.
    close_output();
    {
      std::lock_guard lock(mutex);
      apply_format(f);
    }
    if (open_output()) return kSndOk;
    {
      std::lock_guard lock(mutex);
      // The new format did not open, so the old one and the voices' steps for it come back before
      // the output is opened again. The caller gets an error whether or not that reopening
      // succeeds.
      apply_format(old);
    }
    open_output();
    return kSndErrGeneric;
  }

  // Mixer lock held.
  void add(Voice* v) { voices_.push_back(v); }
  void remove(Voice* v) { std::erase(voices_, v); }
  void update_gains(Voice& v) const {
    // Pan only attenuates the far side: a positive pan lowers the left, a negative one the right.
    // Volume -600 with pan 600 gives left 32846 * 32846 >> 16 = 16462 and right 32846. The product
    // needs 64 bits, since 1.0 times 1.0 is already 2^32.
    int32_t g = gain_from_centibels(v.volume);
    int32_t left = v.pan > 0 ? gain_from_centibels(-v.pan) : kUnity;
    int32_t right = v.pan < 0 ? gain_from_centibels(v.pan) : kUnity;
    v.gain_left = static_cast<int32_t>((static_cast<int64_t>(g) * left) >> 16);
    v.gain_right = static_cast<int32_t>((static_cast<int64_t>(g) * right) >> 16);
  }
  void update_step(Voice& v) const {
    // A 22050 Hz voice on an 11025 Hz output steps 131072, two source frames per output frame. The
    // step depends on both rates, so a change of either has to come through here. The shift is
    // done in 64 bits because rates from 65536 Hz up would overflow 32.
    v.step = static_cast<uint32_t>((static_cast<uint64_t>(v.frequency) << 16) / out_.samples_per_sec);
  }

  // Mixer lock held: fills out with the next frames of every playing voice.
  void mix(uint8_t* stream, size_t bytes) {
    const size_t frames = bytes / out_.block_align;
    // The sums are kept as left and right pairs even for mono output, and start from 0 for each
    // block.
    acc_.assign(frames * 2, 0);
    for (Voice* v : voices_)
      if (v->playing) mix_voice(*v, frames);
    for (size_t i = 0; i < frames; ++i) {
      // Clamped only after all voices are added: 30000 + 20000 becomes 32767 instead of wrapping
      // to a negative sample.
      int32_t l = std::clamp(acc_[2 * i], -32768, 32767);
      int32_t r = std::clamp(acc_[2 * i + 1], -32768, 32767);
      uint8_t* o = stream + i * out_.block_align;
      if (out_.channels == 1) {
        int32_t m = (l + r) / 2;
        if (out_.bits_per_sample == 8)
          o[0] = static_cast<uint8_t>((m >> 8) + 128);
        else
          put16(o, static_cast<uint16_t>(m));
      } else if (out_.bits_per_sample == 8) {
        // 8-bit samples are unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes
        // 255.
        o[0] = static_cast<uint8_t>((l >> 8) + 128);
        o[1] = static_cast<uint8_t>((r >> 8) + 128);
      } else {
        put16(o, static_cast<uint16_t>(l));
        put16(o + 2, static_cast<uint16_t>(r));
      }
    }
    // Bytes behind the last whole frame get silence: of 1026 bytes with 4-byte frames, 256 frames
    // fill 1024 and 2 are left.
    std::memset(stream + frames * out_.block_align, out_.bits_per_sample == 8 ? 128 : 0,
                bytes - frames * out_.block_align);
  }

  bool manual() const { return manual_; }
  const WaveFormat& out() const { return out_; }  // mixer lock held

  std::mutex mutex;

 private:
  // Mixer lock held. Each voice's step was worked out for the old output rate; without the update
  // its pitch would change with the format.
  void apply_format(const WaveFormat& f) {
    out_ = f;
    wave_format_complete(out_);
    for (Voice* v : voices_) update_step(*v);
  }

  void mix_voice(Voice& v, size_t frames) {
    const uint32_t ba = v.format.block_align;
    const bool wide = v.format.bits_per_sample == 16;
    const bool stereo = v.format.channels == 2;
    for (size_t i = 0; i < frames; ++i) {
      // play stays on a frame boundary below end, so a whole frame can be read here. The frame is
      // taken as it is, without interpolating towards the next.
      const uint8_t* p = v.ring.data() + v.play;
      int32_t l, r;
      if (wide) {
        l = static_cast<int16_t>(get16(p));
        r = stereo ? static_cast<int16_t>(get16(p + 2)) : l;
      } else {
        // Unsigned 8-bit samples are moved to the signed 16-bit scale: 0 becomes -32768, 128
        // becomes 0 and 255 becomes 32512.
        l = (p[0] - 128) << 8;
        r = stereo ? (p[1] - 128) << 8 : l;
      }
      acc_[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * v.gain_left) >> 16);
      acc_[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * v.gain_right) >> 16);
      // frac carries the part of a frame left over. With a step of 98304 (1.5 frames), the first
      // output frame advances one source frame and leaves 32768; the second advances two and
      // leaves 0.
      v.frac += v.step;
      while (v.frac >= static_cast<uint32_t>(kUnity)) {
        v.frac -= kUnity;
        v.play += ba;
        if (v.play >= v.end) {
          // A looping voice keeps its fraction across the seam. A voice that does not loop is
          // rewound and stopped, so a later Play starts at the beginning, and the rest of this
          // block gets nothing from it.
          v.play = 0;
          if (!v.looping) {
            v.playing = false;
            v.frac = 0;
            return;
          }
        }
      }
    }
  }

  static void SDLCALL callback(void* user, Uint8* stream, int len) {
    // Runs on SDL's audio thread and holds the lock for the whole block, so no voice changes
    // halfway through it.
    auto* m = static_cast<Mixer*>(user);
    std::lock_guard lock(m->mutex);
    m->mix(stream, static_cast<size_t>(len));
  }

  // Game thread, mixer lock not held (closing waits for the callback).
  bool open_output() {
    if (manual_) return true;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    {
      // The format is copied out and the lock let go before the device is opened.
      std::lock_guard lock(mutex);
      want.freq = static_cast<int>(out_.samples_per_sec);
      want.format = out_.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
      want.channels = static_cast<Uint8>(out_.channels);
    }
    want.samples = 512;
    want.callback = &Mixer::callback;
    want.userdata = this;
    // No allowed changes: SDL converts our format to the hardware's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // SDL opens devices paused; the callback is not called until this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  void close_output() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    // Zero marks the output as closed, so a second call does nothing, as when the destructor
    // follows a failed open.
    device_ = 0;
  }

  const bool manual_;
  bool sdl_ = false;
  SDL_AudioDeviceID device_ = 0;  // game thread only
  WaveFormat out_;                // guarded
  std::vector<Voice*> voices_;    // guarded
  std::vector<int32_t> acc_;      // audio thread (under the lock)
};

class SecondaryBuffer final : public HostSoundBuffer {
 public:
  SecondaryBuffer(std::shared_ptr<Mixer> mixer, const WaveFormat& format, uint32_t bytes)
      : mixer_(std::move(mixer)) {
    voice_.format = format;
    wave_format_complete(voice_.format);
    uint8_t silence = format.bits_per_sample == 8 ? 128 : 0;
    voice_.ring.assign(bytes, silence);
    // A ring of 1002 bytes with 4-byte frames plays 1000; the mixer never starts a frame in the
    // last 2.
    voice_.end = bytes - bytes % voice_.format.block_align;
    voice_.frequency = format.samples_per_sec;
    staging_ = voice_.ring;
    // Needed from here on because update_step reads the output format. Adding the voice comes
    // last, so the mixer never sees a half-built one, and an allocation that throws earlier leaves
    // no pointer to it behind.
    std::lock_guard lock(mixer_->mutex);
    mixer_->update_step(voice_);
    mixer_->update_gains(voice_);
    mixer_->add(&voice_);
  }

  int GetStatus(uint32_t* status) override {
    if (!status) return kSndErrInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    *status = voice_.playing ? (kSndStatusPlaying | (voice_.looping ? kSndStatusLooping : 0)) : 0;
    return kSndOk;
  }
  int Restore() override { return kSndOk; }  // our buffers are never lost

  int GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    std::lock_guard lock(mixer_->mutex);
    uint32_t p, w;
    cursors(p, w);
    if (play) *play = p;
    if (write) *write = w;
    return kSndOk;
  }

  int Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
           uint32_t* bytes2, uint32_t flags) override {
    if (!part1 || !bytes1) return kSndErrInvalidParam;
    const uint32_t size = static_cast<uint32_t>(staging_.size());
    std::lock_guard lock(mixer_->mutex);
    if (flags & kSndLockFromWriteCursor) {
      uint32_t p;
      // Overwrites the caller's offset with the write cursor.
      cursors(p, offset);
    }
    if (flags & kSndLockEntireBuffer) bytes = size;
    // With offset below size, the subtraction in the next line cannot wrap.
    if (bytes == 0 || bytes > size || offset >= size) return kSndErrInvalidParam;
    // A range that runs past the end continues at the start: size 1000, offset 900 and 300 bytes
    // give parts of 100 and 200. Only then are the second pair of pointers required.
    const uint32_t n1 = std::min(bytes, size - offset);
    const uint32_t n2 = bytes - n1;
    if (n2 && (!part2 || !bytes2)) return kSndErrInvalidParam;
    // The caller may read what is there: give it the ring's present bytes.
    std::memcpy(staging_.data() + offset, voice_.ring.data() + offset, n1);
    if (n2) std::memcpy(staging_.data(), voice_.ring.data(), n2);
    *part1 = staging_.data() + offset;
    *bytes1 = n1;
    if (part2) *part2 = n2 ? staging_.data() : nullptr;
    if (bytes2) *bytes2 = n2;
    return kSndOk;
  }

  int Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
    // Both parts are checked before either is copied, so a bad second part leaves the ring
    // unchanged. A null part with 0 bytes passes, as for a lock that did not wrap.
    if (!in_staging(part1, bytes1) || !in_staging(part2, bytes2)) return kSndErrInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    copy_back(part1, bytes1);
    copy_back(part2, bytes2);
    return kSndOk;
  }

  int Play(uint32_t, uint32_t, uint32_t flags) override {
    std::lock_guard lock(mixer_->mutex);
    // The position is left alone: after Stop the voice goes on where it was, and calling this on a
    // playing voice changes only its looping.
    voice_.playing = true;
    voice_.looping = (flags & kSndPlayLooping) != 0;
    return kSndOk;
  }
  int Stop() override {
    std::lock_guard lock(mixer_->mutex);
    voice_.playing = false;
    return kSndOk;
  }
  int SetVolume(int32_t volume) override {
    if (volume < kSndVolumeMin || volume > kSndVolumeMax) return kSndErrInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    voice_.volume = volume;
    mixer_->update_gains(voice_);
    return kSndOk;
  }
  int SetPan(int32_t pan) override {
    if (pan < kSndPanLeft || pan > kSndPanRight) return kSndErrInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    voice_.pan = pan;
    mixer_->update_gains(voice_);
    return kSndOk;
  }
  int SetFrequency(uint32_t frequency) override {
    // Read without the lock, which is fine because the voice's format is not written after
    // construction.
    if (frequency == 0) frequency = voice_.format.samples_per_sec;  // 0: the original rate
    if (frequency < kSndFrequencyMin || frequency > kSndFrequencyMax) return kSndErrInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    voice_.frequency = frequency;
    mixer_->update_step(voice_);
    return kSndOk;
  }
  int SetFormat(const WaveFormat*) override { return kSndErrInvalidParam; }

  void Release() override {
    {
      // The voice leaves the mixer's list before its memory goes, so the callback cannot reach it
      // afterwards. The inner block ends the lock before the delete, which may destroy the mixer
      // and its mutex with it.
      std::lock_guard lock(mixer_->mutex);
      mixer_->remove(&voice_);
    }
    delete this;
  }

 private:
  ~SecondaryBuffer() override = default;

  // Mixer lock held. The write cursor leads the play cursor by about 10 ms while playing.
  void cursors(uint32_t& play, uint32_t& write) const {
    play = voice_.play;
    write = play;
    if (voice_.playing && voice_.end > 0) {
      const uint32_t ba = voice_.format.block_align;
      // At 22050 Hz with 2-byte frames the lead is 220 * 2 = 440 bytes. The remainders bring it
      // round a ring shorter than the lead, and since every term is a multiple of the frame size,
      // the cursor stays on a frame.
      uint32_t lead = std::max<uint32_t>(voice_.frequency / 100, 1) * ba;
      write = (play + lead % voice_.end) % voice_.end;
    }
  }
  bool in_staging(const void* p, uint32_t n) const {
    if (!p) return n == 0;
    auto* b = static_cast<const uint8_t*>(p);
    // n is compared with the size first, so the subtraction that follows cannot wrap.
    return b >= staging_.data() && n <= staging_.size() &&
           static_cast<size_t>(b - staging_.data()) <= staging_.size() - n;
  }
  void copy_back(void* p, uint32_t n) {
    if (!p || !n) return;
    // Staging and ring have the same size and neither is resized, so an offset in one holds in the
    // other. The caller has checked the range and holds the mixer lock.
    size_t off = static_cast<const uint8_t*>(p) - staging_.data();
    std::memcpy(voice_.ring.data() + off, p, n);
  }

  std::shared_ptr<Mixer> mixer_;
  Voice voice_;                   // the mixer reads it under the lock
  std::vector<uint8_t> staging_;  // game thread only: what Lock hands out
};

// Stands for the mixed output and has no samples of its own: it always reports itself as playing,
// and its memory cannot be locked. Volume and pan are checked for range but change nothing;
// SetFormat is the call that reaches the mixer.
class PrimaryBuffer final : public HostSoundBuffer {
 public:
  explicit PrimaryBuffer(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  int GetStatus(uint32_t* status) override {
    if (!status) return kSndErrInvalidParam;
    *status = kSndStatusPlaying | kSndStatusLooping;
    return kSndOk;
  }
  int Restore() override { return kSndOk; }
  int GetCurrentPosition(uint32_t*, uint32_t*) override { return kSndErrInvalidParam; }
  int Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
    return kSndErrInvalidParam;
  }
  int Unlock(void*, uint32_t, void*, uint32_t) override { return kSndErrInvalidParam; }
  int Play(uint32_t, uint32_t, uint32_t) override { return kSndOk; }
  int Stop() override { return kSndOk; }
  int SetVolume(int32_t volume) override {
    return volume < kSndVolumeMin || volume > kSndVolumeMax ? kSndErrInvalidParam : kSndOk;
  }
  int SetPan(int32_t pan) override {
    return pan < kSndPanLeft || pan > kSndPanRight ? kSndErrInvalidParam : kSndOk;
  }
  int SetFrequency(uint32_t) override { return kSndErrInvalidParam; }
  int SetFormat(const WaveFormat* format) override {
    if (!format) return kSndErrInvalidParam;
    return mixer_->set_format(*format);
  }
  void Release() override { delete this; }

 private:
  ~PrimaryBuffer() override = default;
  std::shared_ptr<Mixer> mixer_;
};

class Device final : public HostSoundDevice {
 public:
  explicit Device(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  int SetCooperativeLevel(void*, uint32_t level) override {
    return level >= kSndCoopNormal && level <= 3 ? kSndOk : kSndErrInvalidParam;
  }
  int CreateSoundBuffer(const SoundBufferDesc* desc, HostSoundBuffer** out) override {
    if (!out) return kSndErrInvalidParam;
    *out = nullptr;
    if (!desc || desc->size != kSndBufDescSize) return kSndErrInvalidParam;
    if (desc->flags & kSndBufPrimary) {
      if (desc->format || desc->buffer_bytes) return kSndErrInvalidParam;
      *out = new (std::nothrow) PrimaryBuffer(mixer_);
      return *out ? kSndOk : kSndErrOutOfMemory;
    }
    if (!desc->format || !wave_format_playable(*desc->format)) return kSndErrInvalidParam;
    WaveFormat f = *desc->format;
    // The frame size and byte rate are worked out anew, so the caller's values for them do not
    // count.
    wave_format_complete(f);
    constexpr uint32_t kMaxBytes = 0x0FFFFFFF;
    // At least one whole frame is required, so a voice's end is never 0 and mix_voice always has a
    // frame to read.
    if (desc->buffer_bytes < f.block_align || desc->buffer_bytes > kMaxBytes)
      return kSndErrInvalidParam;
    // The ring and its staging copy are allocated in the constructor, and a failure there becomes
    // an error code instead of leaving as an exception.
    try {
      *out = new SecondaryBuffer(mixer_, f, desc->buffer_bytes);
    } catch (const std::bad_alloc&) {
      return kSndErrOutOfMemory;
    }
    return kSndOk;
  }
  // Buffers still in use keep the mixer, and with it the output, alive after the device is gone.
  void Release() override { delete this; }
  Mixer& mixer() { return *mixer_; }

 private:
  ~Device() override = default;
  std::shared_ptr<Mixer> mixer_;
};

int create(bool manual, HostSoundDevice** out) {
  if (!out) return kSndErrInvalidParam;
  *out = nullptr;
  auto mixer = std::make_shared<Mixer>(manual);
  // On failure the mixer is destroyed on return, which also gives back the audio subsystem if
  // start() had taken it.
  if (!manual && !mixer->start()) return kSndErrNoDevice;
  *out = new Device(std::move(mixer));
  return kSndOk;
}

}  // namespace

void wave_format_complete(WaveFormat& f) {
  // 16 bits in 2 channels give 16 / 8 * 2 = 4 bytes a frame, and at 11025 Hz 44100 bytes a second.
  f.block_align = static_cast<uint16_t>(f.bits_per_sample / 8 * f.channels);
  f.avg_bytes_per_sec = f.block_align * f.samples_per_sec;
}

bool wave_format_playable(const WaveFormat& f) {
  return f.format_tag == kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
         f.samples_per_sec >= kSndFrequencyMin && f.samples_per_sec <= kSndFrequencyMax;
}

int host_sound_create(HostSoundDevice** out) { return create(false, out); }
int host_sound_create_manual(HostSoundDevice** out) { return create(true, out); }

void host_sound_render(HostSoundDevice* device, std::span<uint8_t> out) {
  auto* d = static_cast<Device*>(device);
  // The cast is unchecked, so the device must come from host_sound_create or
  // host_sound_create_manual. Each call moves the playing voices on, so the next one continues
  // where this one ended.
  Mixer& m = d->mixer();
  std::lock_guard lock(m.mutex);
  m.mix(out.data(), out.size());
}

bool read_wav_header(std::span<const uint8_t> record, WavHeader& h) {
  // The length is checked before any field is read; when false is returned, h is unchanged.
  if (record.size() < kWavHeaderBytes) return false;
  const uint8_t* p = record.data();
  // Only the leading tag is checked: the fields are taken at their canonical offsets.
  if (std::memcmp(p, "RIFF", 4) != 0) return false;
  h.riff_size = get32(p + 4);
  h.format_tag = get16(p + 20);
  h.channels = get16(p + 22);
  h.samples_per_sec = get32(p + 24);
  h.avg_bytes_per_sec = get32(p + 28);
  h.block_align = get16(p + 32);
  h.bits_per_sample = get16(p + 34);
  h.data_bytes = get32(p + 40);
  return true;
}

void write_wav_header(const WavHeader& h, uint8_t out[kWavHeaderBytes]) {
  std::memcpy(out, "RIFF", 4);
  put32(out + 4, h.riff_size);
  std::memcpy(out + 8, "WAVE", 4);
  std::memcpy(out + 12, "fmt ", 4);
  // The length of the format fields that follow, from offset 20 up to the "data" tag at 36.
  put32(out + 16, 16);
  put16(out + 20, h.format_tag);
  put16(out + 22, h.channels);
  put32(out + 24, h.samples_per_sec);
  put32(out + 28, h.avg_bytes_per_sec);
  put16(out + 32, h.block_align);
  put16(out + 34, h.bits_per_sample);
  std::memcpy(out + 36, "data", 4);
  put32(out + 40, h.data_bytes);
}

std::vector<uint8_t> wav_record(const WaveFormat& format, std::span<const uint8_t> pcm) {
  WaveFormat f = format;
  wave_format_complete(f);
  WavHeader h;
  // The RIFF size leaves out the tag and the size field itself, 8 bytes: 1000 bytes of samples
  // behind the 44-byte header give 1036.
  h.riff_size = static_cast<uint32_t>(kWavHeaderBytes - 8 + pcm.size());
  h.format_tag = f.format_tag;
  h.channels = f.channels;
  h.samples_per_sec = f.samples_per_sec;
  h.avg_bytes_per_sec = f.avg_bytes_per_sec;
  h.block_align = f.block_align;
  h.bits_per_sample = f.bits_per_sample;
  h.data_bytes = static_cast<uint32_t>(pcm.size());
  std::vector<uint8_t> out(kWavHeaderBytes + pcm.size());
  write_wav_header(h, out.data());
  std::copy(pcm.begin(), pcm.end(), out.begin() + kWavHeaderBytes);
  return out;
}
