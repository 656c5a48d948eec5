// Sound: the manager, its samples and channels, the voice queue, the per-frame mixer update
// with distance, pan and pitch, and the engine loops.
#include "dhsound.h"
#include "raster/fixmath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/clock.h"
#include "host/crt.h"
#include "i32/console.h"
#include "shell/out_of_memory.h"

// Plays samples through a fixed set of channels, each streaming its sample through a two-second
// ring buffer. Samples are loaded once by name and kept in the manager's list, and channels only
// point at them. Effects reserve a free channel, voices wait in a queue for the speech channel,
// and the engine loops have channels of their own. sound_mixer_update has to run regularly: its
// busy tests refill the rings and free finished channels, and it then sets level and pan from the
// listener matrix. Most entry points do nothing until sound_init has created the manager and set
// g_sound_on.
SoundManager* g_sound_manager = nullptr;
int g_sound_on = 0;
VoiceEntry* g_voice_queue = nullptr;
Matrix34 g_listener_matrix;
// The SoundManager constructor passes this through wave_format_complete before sound_init hands it
// to the primary buffer.
WaveFormat g_primary_format = {kWaveFormatPcm, 2, 11025, 0, 0, 8, 0};
const char* const g_chatter_samples[4] = {"DHV100AC.WAV", "DHV100BC.WAV", "DHV100CC.WAV",
                                          "DHV100DC.WAV"};
// The mode is 0, 1 or 2 once chosen, so -1 matches none and makes the next engine_sounds_update
// act. sound_stop_all puts the -1 back for the same reason.
int g_engine_loop_mode = -1;
int g_engine_drive_state = -1;
int g_engine_loop_slot = -1;
int g_engine_loop_surface = -1;
int g_sfx_gun = 0;
int g_sfx_capital_gun = 0;
int g_sfx_explosion = 0;
int g_sfx_hit = 0;
int g_sfx_ai_gun = 0;
int g_sfx_missile = 0;
int g_sfx_player_hit = 0;
int g_sfx_shield_hit = 0;

namespace {

constexpr const char* kModule = "dhsound";
constexpr int kViewExternalCamera = 5;
constexpr uint32_t kChannelBufferFlags = kSndBufCtrlFrequency | kSndBufCtrlPan | kSndBufCtrlVolume |
                                         kSndBufCtrlPositionNotify | kSndBufGlobalFocus |
                                         kSndBufGetCurrentPosition2;  // 0x181E0

// These three are never null: their setters put the default back when given null, so the code
// calls through them without a test.
const SoundWorld* g_world = &g_sound_world_default;
SoundDeviceFactory g_device_factory = &host_sound_create;
SoundRecordFetch g_fetch = &sound_fetch_record;

struct Preload {
  const char* name;
  int* id;
};
// sound_init loads these in order. A name listed twice is found in the sample list the second
// time, so both variables get the same id. The variable of a sample that cannot be loaded is left
// as it was.
const Preload kPreloads[] = {
    {"BAT28.WAV", &g_sfx_gun},         {"BAT11.WAV", &g_sfx_capital_gun},
    {"XPLODE1.WAV", &g_sfx_explosion}, {"HIT1.WAV", &g_sfx_hit},
    {"BAT28.WAV", &g_sfx_ai_gun},      {"BAT18.WAV", &g_sfx_missile},
    {"GETHIT2.WAV", &g_sfx_player_hit}, {"GETHIT2.WAV", &g_sfx_shield_hit},
};

// --- Vectors of the world (positions in world units, 2.30 rotations), through the shared maths.

using Vec = std::array<int32_t, 3>;

// v = R p + t of the listener matrix.
Vec listener_space(const Vec& p) {
  Vec3 r;
  vec_rotate_to(&r, p[0], p[1], p[2], g_listener_matrix);
  return {wrap_add32(r.x, g_listener_matrix.m[0][3]), wrap_add32(r.y, g_listener_matrix.m[1][3]),
          wrap_add32(r.z, g_listener_matrix.m[2][3])};
}

uint32_t length_of(const Vec& v) { return vec_length(v[0], v[1], v[2]); }

Vec unit_of(const Vec& v) {
  Vec3 r;
  vec_normalize_to(&r, v[0], v[1], v[2]);
  return {r.x, r.y, r.z};
}

Vec object_position(const SpaceObject* o) {
  Vec v{};
  g_world->object_position(o, v.data());
  return v;
}

// --- Channels.

void set_level(SoundChannel& ch, uint32_t packed) {
  // The packed word holds two 16-bit levels, which sound_level_centibels averages into one. A
  // channel without a buffer ignores the call.
  if (ch.buffer) ch.buffer->SetVolume(sound_level_centibels(packed));
}
void set_pan_position(SoundChannel& ch, uint32_t position) {
  if (ch.buffer) ch.buffer->SetPan(sound_pan_from_position(position));
}
void set_frequency(SoundChannel& ch, int64_t f) {
  // The value is clamped while still 64 bits wide, so a large or negative one cannot wrap when it
  // is narrowed.
  f = std::clamp<int64_t>(f, kSndFrequencyMin, kSndFrequencyMax);
  if (ch.buffer) ch.buffer->SetFrequency(static_cast<uint32_t>(f));
}

// Sample bytes the channel streams: whole frames only, so a loop stays on frame boundaries.
uint32_t stream_length(const SoundSample& s) {
  // A block align of 0 counts as 1, which avoids a division by zero. With 4-byte frames, 1003 data
  // bytes give a stream of 1000.
  const uint32_t ba = std::max<uint32_t>(s.format.block_align, 1);
  return s.data_length - s.data_length % ba;
}

// 8-bit PCM is unsigned with its rest level at 128; 16-bit PCM is signed and rests at 0.
uint8_t silence_of(const SoundSample& s) { return s.format.bits_per_sample == 8 ? 128 : 0; }

// Copies the next part of the sample into the ring at the channel's write position: the whole
// buffer or an eighth of it, cut to what is left of the sample (a loop starts again from its
// beginning). A draining once-only stream gets silence instead. Returns the bytes written, or
// -1 when the lock failed: that ends the channel (state free as well, so it cannot stay busy
// for ever).
int64_t channel_fill(SoundChannel& ch, bool whole) {
  SoundSample* s = ch.sample;
  if (!ch.buffer || !s) return -1;
  const uint32_t length = ch.buffer_desc.buffer_bytes;
  const uint32_t total = stream_length(*s);
  const uint32_t ba = std::max<uint32_t>(s->format.block_align, 1);
  // At 11025 Hz, 16-bit stereo, the ring is 88200 bytes and an eighth is 11025; cutting to whole
  // 4-byte frames leaves 11024.
  uint32_t chunk = whole ? length : length / 8;
  chunk -= chunk % ba;
  if (ch.copy_offset >= total && ch.loop > 0) ch.copy_offset = 0;
  const bool silence = ch.draining;
  // The inner min keeps the unsigned subtraction from wrapping when the offset has reached the
  // end. A finished sample that neither loops nor drains then gives 0, which stops the loop in
  // channel_refill.
  if (!silence) chunk = std::min(chunk, total - std::min(ch.copy_offset, total));
  if (chunk == 0) return 0;
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0;
  uint32_t n2 = 0;
  if (ch.buffer->Lock(ch.write_position, chunk, &p1, &n1, &p2, &n2, 0) != kSndOk) {
    ch.buffer.reset();
    ch.state = kChannelFree;
    return -1;
  }
  // The lock may return the range in two parts when it crosses the end of the ring; the second
  // pointer is null when it does not. Both sizes are held to the chunk so that the copies stay
  // inside the sample.
  n1 = std::min(n1, chunk);
  n2 = p2 ? std::min(n2, chunk - n1) : 0;
  if (silence) {
    std::memset(p1, silence_of(*s), n1);
    if (n2) std::memset(p2, silence_of(*s), n2);
  } else {
    std::memcpy(p1, s->data.get() + ch.copy_offset, n1);
    ch.copy_offset += n1;
    if (n2) {
      std::memcpy(p2, s->data.get() + ch.copy_offset, n2);
      ch.copy_offset += n2;
    }
  }
  ch.buffer->Unlock(p1, n1, p2, n2);
  const uint32_t written = n1 + n2;
  ch.write_position = static_cast<uint32_t>((uint64_t(ch.write_position) + written) % length);
  ch.queued = std::min<uint32_t>(ch.queued + written, length);
  // The last sample byte is now in the ring, but the queued bytes are still to be heard. data_left
  // starts from that number and channel_refill counts it down, while later fills write silence
  // behind it.
  if (!silence && ch.streaming_once && ch.copy_offset >= total) {
    ch.draining = true;
    ch.data_left = ch.queued;
  }
  return written;
}

// The caller sets ch.loop first, because it decides both the streaming mode and the play flag.
// Every failure, a null sample included, leaves the channel free; callers that reserved a channel
// rely on this to give it back.
bool channel_start(SoundChannel& ch, SoundSample* s) {
  SoundManager* m = g_sound_manager;
  ch.buffer.reset();
  if (!s || !m || !m->ready || !m->device) {
    ch.state = kChannelFree;
    return false;
  }
  ch.buffer_desc = SoundBufferDesc{};
  ch.buffer_desc.flags = kChannelBufferFlags;
  ch.buffer_desc.buffer_bytes = 2 * s->format.avg_bytes_per_sec;  // two seconds
  ch.buffer_desc.format = &s->format;
  ch.copy_offset = 0;
  ch.write_position = 0;
  ch.queued = 0;
  ch.last_play = 0;
  ch.draining = false;
  ch.data_left = 0;
  // A sample longer than the buffer streams through it, so the buffer must loop even when
  // the sample plays once.
  ch.streaming_once = ch.loop <= 0 && stream_length(*s) > ch.buffer_desc.buffer_bytes;
  HostSoundBuffer* b = nullptr;
  if (m->device->CreateSoundBuffer(&ch.buffer_desc, &b) != kSndOk || !b) {
    ch.state = kChannelFree;
    return false;
  }
  ch.buffer.reset(b);
  ch.sample = s;
  ch.state = kChannelStarted;
  const bool looping = ch.loop > 0 || ch.streaming_once;
  // The ring is filled before Play, so playback begins on sample data. A once-only sample longer
  // than the ring also needs the looping flag, or play would stop at the end of the first two
  // seconds.
  if (channel_fill(ch, true) < 0 || !ch.buffer ||
      ch.buffer->Play(0, 0, looping ? kSndPlayLooping : 0) != kSndOk) {
    ch.buffer.reset();
    ch.state = kChannelFree;
    return false;
  }
  return true;
}

// Clears only the state and the buffer. Sample, source, loop and volume keep their old values, so
// a caller must set what the next sound needs.
void channel_stop(SoundChannel& ch) {
  ch.state = kChannelFree;
  if (ch.buffer) ch.buffer->Stop();
  ch.buffer.reset();
}

// Keeps at least a quarter of the buffer written ahead of play, an eighth at a time. False
// when the channel ended (a once-only stream that has played its last byte).
bool channel_refill(SoundChannel& ch) {
  uint32_t play = 0;
  uint32_t write = 0;
  // When the position cannot be read the channel is left as it is and still counts as busy; the
  // next call tries again.
  if (ch.buffer->GetCurrentPosition(&play, &write) != kSndOk) return true;
  const uint32_t length = ch.buffer_desc.buffer_bytes;
  if (length == 0) return true;
  // Adding the length first keeps the difference positive when play has wrapped: in a ring of
  // 22050, going from 22000 to 100 gives 150 bytes. A full turn between two calls cannot be seen
  // in this figure.
  const uint32_t played = static_cast<uint32_t>((uint64_t(play) + length - ch.last_play) % length);
  ch.last_play = play;
  // This comes before the refill, so a stream whose data has all been heard stops instead of
  // looping over silence.
  if (ch.draining) {
    ch.data_left -= std::min(played, ch.data_left);
    if (ch.data_left == 0) {
      channel_stop(ch);
      return false;
    }
  }
  if (played >= ch.queued) {
    // Play caught up with what was written (the game did not come by for a while): go on
    // from where writing is safe.
    ch.write_position = write % length;
    ch.queued = static_cast<uint32_t>((uint64_t(write) + length - play) % length);
  } else {
    ch.queued -= played;
  }
  // Stops at 0, when nothing is left to copy, and at -1, when the lock failed. In the second case
  // channel_fill has dropped the buffer, and the return value reports the channel as ended.
  while (ch.buffer && ch.queued < length / 4)
    if (channel_fill(ch, false) <= 0) break;
  return ch.buffer != nullptr;
}

// Busy test and service: ends a channel whose buffer stopped, refills a playing one.
bool channel_busy(SoundChannel& ch) {
  // Calling this is what keeps a channel supplied, so it is more than a query. A channel that is
  // reserved but has no buffer yet is reported as not busy.
  uint32_t status = 0;
  if (!ch.buffer || ch.buffer->GetStatus(&status) != kSndOk) return ch.state == kChannelStarted;
  if (status & kSndStatusBufferLost) {
    ch.buffer->Restore();
    // The status is read again because the first value describes the buffer before it was
    // restored.
    if (ch.buffer->GetStatus(&status) != kSndOk) return ch.state == kChannelStarted;
  }
  if (!(status & kSndStatusPlaying)) {
    channel_stop(ch);
    return false;
  }
  return channel_refill(ch);
}

// The reserved state keeps the channel from being handed out again until channel_start settles it
// as started or free. Null means every effects channel is taken, and the callers then drop the new
// sound.
SoundChannel* take_effects_channel() {
  for (int i = kChannelEffectFirst; i <= kChannelEffectLast; ++i) {
    SoundChannel& ch = g_sound_manager->channels[i];
    if (ch.state == kChannelFree) {
      ch.state = kChannelReserved;
      return &ch;
    }
  }
  return nullptr;
}

// With a source: false when it lies beyond the audible range; its position in *pos.
bool source_in_range(SpaceObject* source, Vec* pos) {
  // A sound without a source has no distance to test; *pos is left alone, and prepare_effect does
  // not read it in that case.
  if (!source) return true;
  *pos = object_position(source);
  return length_of(listener_space(*pos)) <= static_cast<uint32_t>(kSoundAudibleRange);
}

// Clears the label so that none stays from the channel's previous sound. Without a source the old
// source_position remains, but channel_spatial_update does not use it then.
void prepare_effect(SoundChannel& ch, SpaceObject* source, const Vec& pos, uint32_t volume) {
  ch.volume = volume;
  ch.source = source;
  ch.label.fill('\0');
  if (source) ch.source_position = pos;
}

bool current_craft_state(SoundCraftState* cs) {
  const CraftRecord* craft = g_world->current_craft();
  return craft && g_world->craft_state(craft, cs);
}

// The volume word selects the treatment. An ordinary value is a packed level played from the
// centre, kVolumeFromDistance takes level and pan from the source, and values from
// kVolumeCraftSlotFirst up name a craft slot, whose object is looked up again on each update.
void channel_spatial_update(SoundChannel& ch, int n) {
  const uint32_t w = ch.volume;
  if (w != kVolumeFromDistance && w < kVolumeCraftSlotFirst) {
    if (ch.buffer) ch.buffer->SetPan(kSndPanCenter);
    set_level(ch, w);
    return;
  }
  const bool slot_source = w >= kVolumeCraftSlotFirst;
  if (slot_source) {
    ch.source = g_world->craft_slot_object(static_cast<int>(w - kVolumeCraftSlotFirst));
    if (ch.source) ch.source_position = object_position(ch.source);
  }
  if (!ch.source) return;
  const Vec v = listener_space(ch.source_position);
  // Craft slot sources keep this fixed level at any distance and are only panned.
  int32_t level = 0x3FFF;
  if (!slot_source) {
    // The level falls by one for every four units of distance and reaches 0 at 0x1FFFC. At 0x10000
    // units, d is 0x4000 and the level 0x3FFF, about half.
    uint32_t d = std::min<uint32_t>(length_of(v) >> 2, 0x7FFF);
    level = 0x7FFF - static_cast<int32_t>(d);
  }
  if (n == kChannelEngine) {
    // The engine is heard at a quarter of its level unless the external camera is in use.
    if (!g_world->external_camera()) level /= 4;
    SoundCraftState cs;
    if (current_craft_state(&cs) && cs.slot != 0 && !cs.held) {
      auto s = static_cast<int32_t>(length_of(cs.velocity));
      // The product is formed unsigned because signed overflow is undefined in C++.
      if (cs.is_atv) s = static_cast<int32_t>(static_cast<uint32_t>(s) * 3u);
      // The pitch rises with the square of the speed, from 4000 Hz up to a cap of 32000. A speed
      // of 0x100000 adds about 16384 and gives about 20384 Hz.
      int64_t f = std::min<int64_t>(4000 + static_cast<int64_t>(fixed_muldiv(s, s, 0x3FFFFFF)), 32000);
      set_frequency(ch, f);
    }
  }
  set_level(ch, (static_cast<uint32_t>(level) << 16) | static_cast<uint32_t>(level));
  // Height is left out, so the pan depends only on the direction in the listener's horizontal
  // plane.
  const Vec dir = unit_of({v[0], 0, v[2]});
  // Maps the 2.30 sideways component to a 16-bit position: -1.0 gives 0, 0 gives 0x8000, the
  // centre, and 0.5 gives 0xC000.
  uint32_t p = (((static_cast<uint32_t>(dir[0]) + 0x40000000u) * 2u) >> 16) & 0xFFFFu;
  set_pan_position(ch, p);
}

void free_voice_queue() {
  while (g_voice_queue) {
    VoiceEntry* e = g_voice_queue;
    g_voice_queue = e->next;
    delete e;
  }
}

// The signed difference stays right when the millisecond counter wraps: now 5 and t 0xFFFFFFFB
// differ by 10. It holds for times less than 2^31 ms apart, and equal times count as not passed.
bool time_passed(uint32_t now, uint32_t t) { return static_cast<int32_t>(now - t) > 0; }

// Only the second name is folded, so the first must already be in upper case, as stored sample
// names are.
bool same_name(const std::string& upper, const char* name) {
  size_t n = std::strlen(name);
  if (n != upper.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(upper[i]))
      return false;
  return true;
}

SoundSample* sample_by_id(int id) {
  for (SoundSample* s = g_sound_manager->samples; s; s = s->next)
    if (s->id == id) return s;
  return nullptr;
}

}  // namespace

SoundManager::SoundManager() {
  wave_format_complete(g_primary_format);
}

SoundManager::~SoundManager() {
  g_sound_on = 0;
  ready = 0;
  // The list owns the samples. Channels hold plain pointers to them, which channel_stop does not
  // read.
  while (samples) {
    SoundSample* s = samples;
    samples = s->next;
    delete s;
  }
  if (primary_buffer) primary_buffer->Release();
  primary_buffer = nullptr;
  if (device) device->Release();
  device = nullptr;
  for (SoundChannel& ch : channels) channel_stop(ch);
}

void sound_set_world(const SoundWorld* world) { g_world = world ? world : &g_sound_world_default; }
void sound_set_device_factory(SoundDeviceFactory f) { g_device_factory = f ? f : &host_sound_create; }
void sound_set_record_fetch(SoundRecordFetch f) { g_fetch = f ? f : &sound_fetch_record; }

int32_t sound_level_centibels(uint32_t packed) {
  // Averages the two halves, turns the result into whole decibels and then into hundredths. 0x3FFF
  // in both halves gives -6.93, cut to -6, so -600. Zero returns first because it would divide by
  // zero.
  const uint32_t m = ((packed >> 16) + (packed & 0xFFFF)) >> 1;
  if (m == 0) return kSndVolumeMin;
  const double db = std::trunc(-10.0 * std::log(32768.0 / m));
  return std::clamp(static_cast<int32_t>(db) * 100, kSndVolumeMin, kSndVolumeMax);
}

// Balance law: the far side's amplitude falls linearly with the position, so a source a
// quarter of the way from centre is heard at half amplitude on the far side.
int32_t sound_pan_from_position(uint32_t position) {
  position &= 0xFFFF;
  if (position == 0x8000) return kSndPanCenter;
  if (position < 0x8000) {
    // Position 0x4000 gives an amplitude of 0.5 and a pan of -602. Position 0 has no logarithm and
    // returns full left directly.
    double far = position / 32768.0;  // right side amplitude
    if (far <= 0.0) return kSndPanLeft;
    return std::max(kSndPanLeft, static_cast<int32_t>(std::lround(2000.0 * std::log10(far))));
  }
  // The divisor is 32767 here because this half is measured down from 0xFFFF, which gives exactly
  // 0 and so full right.
  double far = (0xFFFF - position) / 32767.0;  // left side amplitude
  if (far <= 0.0) return kSndPanRight;
  return std::min(kSndPanRight, static_cast<int32_t>(std::lround(-2000.0 * std::log10(far))));
}

// The return value alone says whether the record can be played; *error may also be set on success,
// as a warning. pcm points into the record and is valid only as long as the record is.
bool sound_parse_record(std::span<const uint8_t> record, WaveFormat& format,
                        std::span<const uint8_t>& pcm, const char** error) {
  const char* dummy;
  if (!error) error = &dummy;
  *error = nullptr;
  format = WaveFormat{};
  format.format_tag = kWaveFormatPcm;
  if (record.empty()) {
    *error = "the record is empty";
    return false;
  }
  if (record.size() >= 4 && std::memcmp(record.data(), "RIFF", 4) == 0) {
    WavHeader h;
    if (!read_wav_header(record, h)) {
      *error = "WAV record shorter than its header";
      return false;
    }
    // The header's own tag is not read: every record is taken as PCM.
    if (h.channels != 1 && h.channels != 2) {
      *error = "WAV channel count is not 1 or 2";
      return false;
    }
    if (h.bits_per_sample != 8 && h.bits_per_sample != 16) {
      *error = "WAV bits per sample is not 8 or 16";
      return false;
    }
    if (h.samples_per_sec < kSndFrequencyMin || h.samples_per_sec > kSndFrequencyMax) {
      *error = "WAV sample rate out of range";
      return false;
    }
    format.channels = h.channels;
    format.samples_per_sec = h.samples_per_sec;
    format.bits_per_sample = h.bits_per_sample;
    // The subtraction cannot wrap, because read_wav_header has already refused a record shorter
    // than its header. If 5000 bytes are announced and 3000 follow, 3000 are used and the warning
    // is set.
    const size_t length = std::min<size_t>(h.data_bytes, record.size() - kWavHeaderBytes);
    if (length < h.data_bytes) *error = "the record ends before the data its header announces: only what is there plays";
    pcm = record.subspan(kWavHeaderBytes, length);
  } else {
    format.channels = 1;
    format.samples_per_sec = 11025;
    format.bits_per_sample = 8;
    pcm = record;
    *error = "no WAV header: played as raw 8-bit mono 11025 Hz";
  }
  wave_format_complete(format);
  return true;
}

// The name is matched without regard to case. *id is written only when a sample is returned, so a
// failed load leaves the caller's value alone.
SoundSample* sample_find_or_load(const char* name, int* id) {
  SoundManager* m = g_sound_manager;
  if (!m || !name) return nullptr;
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (SoundSample* s = m->samples; s; s = s->next) {
    if (same_name(s->name, name)) {
      if (id) *id = s->id;
      return s;
    }
  }
  // A sample not kept is looked for again on every use: it is said once.
  auto say = [m, &upper](const std::string& line) {
    // The insert fails for a name already in the set, so one name yields at most one line for the
    // life of the manager.
    if (!m->reported.insert(upper).second) return;
    i_fprintf(stderr, "%s\n", line.c_str());
    m->faults.push_back(line);
  };
  std::span<const uint8_t> record;
  if (!g_fetch(upper.c_str(), &record)) {
    say("Sound sample " + upper + " is missing: no record of that name in " + sound_library_name());
    return nullptr;
  }
  WaveFormat format;
  std::span<const uint8_t> pcm;
  const char* error = nullptr;
  if (!sound_parse_record(record, format, pcm, &error)) {
    say("Sound sample " + upper + " refused: " + error + " (in " + sound_library_name() + ")");
    return nullptr;
  }
  // Here the text is a warning: the sample is still loaded and kept.
  if (error) say("Sound sample " + upper + ": " + error + " (in " + sound_library_name() + ")");
  auto* s = new (std::nothrow) SoundSample;
  if (!s) out_of_memory(kModule, 166);
  s->data.reset(new (std::nothrow) uint8_t[pcm.size() ? pcm.size() : 1]);
  if (!s->data) out_of_memory(kModule, 166);
  // The samples are copied, so a kept sample does not depend on the storage of the fetched record.
  std::copy(pcm.begin(), pcm.end(), s->data.get());
  // upper is empty from here on, and say reads it by reference, so any message must come before
  // this line.
  s->name = std::move(upper);
  s->data_length = static_cast<uint32_t>(pcm.size());
  s->format = format;
  s->id = m->next_id++;
  if (id) *id = s->id;
  s->next = m->samples;
  m->samples = s;
  return s;
}

// Without a working device the manager is still created with ready at 0. Samples then load and
// their faults are collected, but channel_start refuses to play them.
void sound_init() {
  if (g_sound_manager) return;
  g_sound_on = 0;
  if (g_world->settings_word(kSettingSounds) == 0) return;
  auto* m = new (std::nothrow) SoundManager;
  if (!m) return;
  HostSoundDevice* device = nullptr;
  if (g_device_factory(&device) == kSndOk && device) {
    m->device = device;
    if (device->SetCooperativeLevel(nullptr, kSndCoopPriority) == kSndOk) {
      SoundBufferDesc desc;
      desc.flags = kSndBufPrimary;
      HostSoundBuffer* primary = nullptr;
      if (device->CreateSoundBuffer(&desc, &primary) == kSndOk && primary) {
        m->primary_buffer = primary;
        primary->SetFormat(&g_primary_format);
        m->ready = 1;
      }
    }
  }
  // Must come before the preloads, because sample_find_or_load works on the global manager and
  // returns null without one.
  g_sound_manager = m;
  for (const Preload& p : kPreloads) sample_find_or_load(p.name, p.id);
  g_sound_on = 1;
}

std::vector<std::string> sound_sample_faults() {
  return g_sound_manager ? g_sound_manager->faults : std::vector<std::string>{};
}

void sound_shutdown() {
  if (!g_sound_manager) return;
  // Stopping needs both the flag and the manager, so it comes before either is cleared.
  if (g_sound_on) sound_stop_all();
  free_voice_queue();
  delete g_sound_manager;
  g_sound_manager = nullptr;
  g_sound_on = 0;
}

void sound_stop_all() {
  // The engine state is reset even when sound is off, so that the loops are chosen afresh later.
  g_engine_loop_mode = -1;
  g_engine_drive_state = -1;
  g_engine_loop_slot = -1;
  g_engine_loop_surface = -1;
  if (!g_sound_on || !g_sound_manager) return;
  for (SoundChannel& ch : g_sound_manager->channels)
    if (channel_busy(ch)) channel_stop(ch);
}

// The channels go on playing at level 0. The next sound_mixer_update sets their levels again, so
// the silence lasts only while that is not called.
void sound_mute_all() {
  if (!g_sound_on || !g_sound_manager) return;
  for (SoundChannel& ch : g_sound_manager->channels)
    if (channel_busy(ch)) set_level(ch, 0);
}

void play_sound(const char* name, const char* label, SpaceObject* source, uint32_t volume) {
  if (!g_sound_on || !g_sound_manager) return;
  Vec pos{};
  // Range is tested before a channel is taken; the other order would leave a channel reserved for
  // a sound that is never started.
  if (!source_in_range(source, &pos)) return;
  SoundChannel* ch = take_effects_channel();
  if (!ch) return;
  prepare_effect(*ch, source, pos, volume);
  if (label) {
    // The label has room for 12 characters; longer ones are cut.
    size_t n = strnlen(label, kSoundLabelChars);
    std::memcpy(ch->label.data(), label, n);
  }
  // A missing sample arrives as null, and channel_start then frees the reserved channel. Level and
  // pan follow in the next sound_mixer_update.
  channel_start(*ch, sample_find_or_load(name, nullptr));
}

void play_preloaded_sound(int id, SpaceObject* source) {
  if (!g_sound_on || !g_sound_manager) return;
  if (g_world->view_region_set()) return;
  Vec pos{};
  if (!source_in_range(source, &pos)) return;
  SoundChannel* ch = take_effects_channel();
  if (!ch) return;
  prepare_effect(*ch, source, pos, kVolumeFromDistance);
  channel_start(*ch, sample_by_id(id));
}

// The entry keeps the caller's pointer, so the string must outlive it. A voice with a lifetime
// joins the end, or renews the entry holding the same pointer; the comparison is by address, not
// by text.
void queue_voice(const char* name, int lifetime) {
  if (!g_sound_on || !name) return;
  const uint32_t now = host_time_ms();
  uint32_t expiry = 0;
  if (lifetime != 0) {
    expiry = now + static_cast<uint32_t>(lifetime);
    if (expiry == 0) expiry = 1;  // 0 means "never"
    for (VoiceEntry* e = g_voice_queue; e; e = e->next) {
      if (e->name == name) {
        e->expiry = expiry;
        return;
      }
    }
  }
  auto* entry = new (std::nothrow) VoiceEntry;
  if (!entry) out_of_memory(kModule, 821);
  entry->name = name;
  entry->expiry = expiry;
  // A lifetime of 0 means the voice goes to the front and never expires. Of two such voices, the
  // one queued later is played first.
  if (expiry == 0) {
    entry->next = g_voice_queue;
    g_voice_queue = entry;
    return;
  }
  VoiceEntry** tail = &g_voice_queue;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
}

void sound_mixer_update(const int32_t listener[3][4]) {
  if (!g_sound_on || !g_sound_manager) return;
  auto& channels = g_sound_manager->channels;

  SoundChannel& speech = channels[kChannelSpeech];
  while (!channel_busy(speech) && g_voice_queue) {
    VoiceEntry* head = g_voice_queue;
    if (head->expiry != 0 && time_passed(host_time_ms(), head->expiry)) {
      g_voice_queue = head->next;
      delete head;
      continue;
    }
    SoundSample* voice = sample_find_or_load(head->name, nullptr);
    if (!voice) {
      // Missing or refused (and reported once): waiting would block the queue for ever.
      g_voice_queue = head->next;
      delete head;
      continue;
    }
    speech.volume = kVolumeSpeech;
    channel_start(speech, voice);
    // The entry leaves the queue only once its voice is playing. If the start failed it stays at
    // the head and is tried again on the next update, until it expires.
    if (channel_busy(speech)) {
      g_voice_queue = head->next;
      delete head;
    }
    break;
  }

  SoundChannel& chatter = channels[kChannelChatter];
  chatter.source = nullptr;
  SoundCraftState cs;
  // Chatter needs craft slot 0, a view other than the external camera, and the setting switched
  // on. Whenever one sample ends, the next of the four is picked at random.
  if (current_craft_state(&cs) && cs.slot == 0 && g_world->view_state() != kViewExternalCamera &&
      g_world->settings_word(kSettingChatter) != 0) {
    chatter.volume = kVolumeChatter;
    if (!channel_busy(chatter))
      channel_start(chatter, sample_find_or_load(g_chatter_samples[crt_rand() & 3], nullptr));
    else
      set_level(chatter, chatter.volume);
  } else if (channel_busy(chatter)) {
    // The sample is silenced but plays on to its end. The 0 is also stored in the channel, because
    // the loop below sets the level from it again.
    chatter.volume = 0;
    set_level(chatter, 0);
  }

  // Copied before the channels are placed, so they all use this frame's listener. Range tests of
  // sounds started before the next update use it too.
  std::memcpy(g_listener_matrix.m, listener, sizeof g_listener_matrix.m);

  for (int n = 0; n < kSoundChannels; ++n) {
    SoundChannel& ch = channels[n];
    if (!channel_busy(ch)) continue;
    if (ch.source) ch.source_position = object_position(ch.source);
    channel_spatial_update(ch, n);
  }
}

// Changing a loop takes two calls: one stops the old sound, the next starts the new one. The
// globals record what has been settled, and a call that finds no difference returns early.
void engine_sounds_update(const CraftRecord* craft) {
  if (!g_sound_on || !g_sound_manager || !g_sound_manager->ready) return;
  SoundCraftState cs;
  if (!craft || !g_world->craft_state(craft, &cs)) return;
  auto& channels = g_sound_manager->channels;
  SoundChannel& engine = channels[kChannelEngine];
  SoundChannel& thrust = channels[kChannelThrust];

  // The thrust key wins over the beam when both are on; for an ATV the key is ignored and only the
  // beam counts.
  const int mode = cs.thrust_key && !cs.is_atv ? 1 : cs.beam_shown ? 2 : 0;
  const bool same_drive = cs.drive_engaged == g_engine_drive_state &&
                          cs.surface_kind == g_engine_loop_surface &&
                          cs.slot == g_engine_loop_slot;
  if (mode == g_engine_loop_mode && same_drive) return;
  engine.source_position = cs.position;
  thrust.source_position = cs.position;

  if (channel_busy(thrust) && mode != g_engine_loop_mode) {
    channel_stop(thrust);
    g_engine_loop_mode = 0;  // the new loop starts on the next call
  } else {
    if (mode != 0) {
      SoundSample* s = sample_find_or_load(mode == 2 ? "LASER2.WAV" : "DHENGINE.WAV", nullptr);
      thrust.sample = s;
      if (s) {
        thrust.loop = 1;
        if (!channel_busy(thrust)) channel_start(thrust, s);
        // Set after the start, because channel_start makes a new buffer and a frequency set
        // earlier would be lost with the old one.
        if (mode == 1) set_frequency(thrust, 4000);
        set_level(thrust, kVolumeFull);
        set_pan_position(thrust, 0x8000);
        thrust.source = cs.object;
        thrust.source_position = cs.position;
      }
    }
    g_engine_loop_mode = mode;
  }

  if (same_drive) return;
  if (channel_busy(engine)) {
    channel_stop(engine);  // the new loop starts on the next call
    // The drive state is left unrecorded, so the next call still sees a difference and starts the
    // new loop.
    return;
  }
  if (cs.drive_engaged) {
    const char* name = cs.slot == 0   ? "DHENGINE.WAV"
                       : cs.is_atv    ? "ATVENG.WAV"
                       : cs.on_surface ? "I-PLANET.WAV"
                                       : "I-SPACE.WAV";
    if (SoundSample* s = sample_find_or_load(name, nullptr)) {
      engine.loop = 1;
      engine.source = cs.object;
      engine.source_position = cs.position;
      channel_start(engine, s);
    }
  }
  // Recorded even when the sample is missing or the drive is off, so the search is not repeated on
  // every call.
  g_engine_drive_state = cs.drive_engaged;
  g_engine_loop_slot = cs.slot;
  g_engine_loop_surface = cs.surface_kind;
}

// To be called before the object goes away, since the mixer asks for its position through this
// pointer. The sound plays on at its last level and pan.
void sound_forget_object(const SpaceObject* object) {
  if (!g_sound_on || !g_sound_manager || !object) return;
  for (SoundChannel& ch : g_sound_manager->channels)
    if (ch.source == object) ch.source = nullptr;
}

void sound_debug_overlay() {
  SoundManager* m = g_sound_manager;
  if (!m) return;
  char line[160];
  for (int i = 0; i < kSoundChannels; ++i) {
    const SoundChannel& ch = m->channels[i];
    // A busy channel shows its packed volume word. "%-2d" prints what "%-02d" would.
    const uint32_t level = ch.state == kChannelStarted ? ch.volume : 0xFFFFFFFFu;
    std::snprintf(line, sizeof line, "#%02d LVL:%08X CH: %-2d, FILE:%s", i, level, ch.state,
                  ch.sample ? ch.sample->name.c_str() : "<none>");
    g_world->draw_text(line, 0, 16 + 8 * i, 0, 0, 15);
  }
  int y = 8;
  const int x = g_world->screen_width() - 1;
  for (const SoundSample* s = m->samples; s; s = s->next, y += 8) {
    std::snprintf(line, sizeof line, "FILE:%s", s->name.c_str());
    g_world->draw_text(line, x, y, 4, 0, 15);
  }
}
