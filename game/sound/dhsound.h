// The game's sound: samples from resource library 5, twelve channels with fixed roles (speech
// fed by a voice queue, two engine loops, bridge chatter, eight effects), levels and pans
// from the distance and direction of a source object, and the engine loop's pitch.
// Everything runs on the game thread; the host device mixes on its own.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/sound.h"
#include "raster/fixmath.h"

struct SpaceObject;
struct CraftRecord;

// Channel roles.
constexpr int kSoundChannels = 12;
constexpr int kChannelSpeech = 0;
constexpr int kChannelEngine = 1;     // engine loop of the current craft
constexpr int kChannelThrust = 2;     // thrust or beam loop of the current craft
constexpr int kChannelChatter = 3;    // bridge chatter
constexpr int kChannelEffectFirst = 4;
constexpr int kChannelEffectLast = 11;

// Channel states.
constexpr int kChannelFree = 0;
constexpr int kChannelReserved = 1;
constexpr int kChannelStarted = 2;

// Packed volumes: two 16-bit levels 0..0x7FFF whose mean is used; 0 = level from distance;
// 0xFFFFFFF0.. = the source is own craft slot (value + 16).
constexpr uint32_t kVolumeFromDistance = 0;
constexpr uint32_t kVolumeFull = 0x7FFF7FFF;
constexpr uint32_t kVolumeSpeech = 0x1FFF1FFF;
constexpr uint32_t kVolumeChatter = 0x0FFF0FFF;
constexpr uint32_t kVolumeCraftSlotFirst = 0xFFFFFFF0;

// Effects farther than this from the listener are not started.
constexpr int32_t kSoundAudibleRange = 0x28000;
constexpr size_t kSoundLabelChars = 12;

// Settings words that sound reads.
constexpr int kSettingChatter = 7;   // "Bridge Comms Chatter"
constexpr int kSettingSounds = 8;    // "Digitized Sounds"

// The channel's secondary buffer, released when the channel lets go of it.
struct SoundBufferRelease {
  void operator()(HostSoundBuffer* b) const {
    if (b) b->Release();
  }
};
using SoundBufferPtr = std::unique_ptr<HostSoundBuffer, SoundBufferRelease>;

struct SoundSample {
  SoundSample* next = nullptr;
  int id = 0;
  std::string name;  // upper-cased
  uint32_t data_length = 0;
  WaveFormat format;
  std::unique_ptr<uint8_t[]> data;
};

struct SoundChannel {
  SpaceObject* source = nullptr;  // not owned
  std::array<int32_t, 3> source_position{};
  uint32_t volume = 0;
  int loop = -1;  // > 0 plays the sample as a loop
  SoundSample* sample = nullptr;  // not owned
  std::array<char, kSoundLabelChars + 1> label{};
  int state = kChannelFree;
  SoundBufferDesc buffer_desc;
  SoundBufferPtr buffer;
  uint32_t copy_offset = 0;
  // Streaming, by the channel's own count: the device's write cursor only says where writing
  // is safe, a few milliseconds ahead of play, so it cannot tell what was already written.
  uint32_t write_position = 0;  // ring offset of the next chunk
  uint32_t queued = 0;          // bytes written ahead of the play cursor at the last visit
  uint32_t last_play = 0;       // the play cursor at the last visit
  // A sample that plays once but is longer than its buffer streams through a looping buffer;
  // once its last byte is written the ring is kept silent and the channel ends when
  // data_left (the sample bytes still to play) runs out.
  bool streaming_once = false;
  bool draining = false;
  uint32_t data_left = 0;
};

struct SoundManager {
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  int next_id = 1;
  HostSoundBuffer* primary_buffer = nullptr;
  HostSoundDevice* device = nullptr;
  int ready = 0;
  SoundSample* samples = nullptr;  // newest first; owned
  std::array<SoundChannel, kSoundChannels> channels;
  std::set<std::string> reported;  // names already reported missing or refused
  std::vector<std::string> faults;  // the lines reported of them, in order
};

struct VoiceEntry {
  VoiceEntry* next = nullptr;
  const char* name = nullptr;  // the caller's text, compared by identity
  uint32_t expiry = 0;         // clock time in ms; 0: never expires
};

extern SoundManager* g_sound_manager;
extern int g_sound_on;
extern VoiceEntry* g_voice_queue;
extern Matrix34 g_listener_matrix;
extern WaveFormat g_primary_format;
extern const char* const g_chatter_samples[4];
extern int g_engine_loop_mode;     // channel 2: 0 none, 1 thrust, 2 beam; -1 none remembered
extern int g_engine_drive_state;
extern int g_engine_loop_slot;
extern int g_engine_loop_surface;
extern int g_sfx_gun;
extern int g_sfx_capital_gun;
extern int g_sfx_explosion;
extern int g_sfx_hit;
extern int g_sfx_ai_gun;
extern int g_sfx_missile;
extern int g_sfx_player_hit;
extern int g_sfx_shield_hit;

void sound_init();
void sound_shutdown();
void sound_stop_all();
void sound_mute_all();
void play_sound(const char* name, const char* label, SpaceObject* source, uint32_t volume);
void play_preloaded_sound(int id, SpaceObject* source);
void queue_voice(const char* name, int lifetime);
// The listener is the frame's camera matrix: rows of 2.30 rotation, column 3 the translation.
void sound_mixer_update(const int32_t listener[3][4]);
void engine_sounds_update(const CraftRecord* craft);
void sound_forget_object(const SpaceObject* object);
void sound_debug_overlay();

// The sample with that name (any case), loaded from library 5 on first use; null when the
// library has no usable record (a missing or refused record is reported once per name).
// The id goes to *id when given.
SoundSample* sample_find_or_load(const char* name, int* id);
// The lines said of the samples found missing or damaged since sound_init, one per sample.
std::vector<std::string> sound_sample_faults();

// Level of a packed volume in hundredths of a decibel (-10000 silent).
int32_t sound_level_centibels(uint32_t packed);
// Device pan of a position 0 (full left) .. 0x8000 (centre) .. 0xFFFF (full right).
int32_t sound_pan_from_position(uint32_t position);

// A sample record: either a RIFF WAV with the canonical 44-byte header or raw 8-bit mono
// 11025 Hz PCM; an empty record is no sample. On success the format and a view of the PCM bytes
// inside the record, with *error null or a note on what was unusual (no header, data cut short);
// on failure a message and false. Never reads outside the record.
bool sound_parse_record(std::span<const uint8_t> record, WaveFormat& format,
                        std::span<const uint8_t>& pcm, const char** error);

// Finds a record by name in resource library 5. The bytes stay valid until the next fetch.
bool sound_fetch_record(const char* name, std::span<const uint8_t>* record);
// Where sample records are looked for, for messages: the file name of library 5.
std::string sound_library_name();

// What sound reads of the world and the screen. The game's own table answers by default;
// tests put a fake in its place.
struct SoundCraftState {
  SpaceObject* object = nullptr;  // the craft as a space object
  int slot = -1;                  // its own-craft slot (0 the capital ship)
  int is_atv = 0;                 // an all-terrain vehicle
  int thrust_key = 0;             // forward or retro thrust held this frame
  int beam_shown = 0;             // the beam is shown
  int drive_engaged = 0;          // the drive-engaged byte
  int surface_kind = 0;           // surface kind of the craft's region
  int on_surface = 0;             // the region is a planet surface
  int held = 0;                   // held by a tractor or an anomaly
  std::array<int32_t, 3> position{};
  std::array<int32_t, 3> velocity{};
};
struct SoundWorld {
  // The translation column of the object's placement matrix.
  void (*object_position)(const SpaceObject* object, int32_t out[3]);
  // Own craft slot n of g_craft as a space object, null when there is none.
  SpaceObject* (*craft_slot_object)(int slot);
  // The fields of a craft that sound uses; 0 when there is no such craft.
  int (*craft_state)(const CraftRecord* craft, SoundCraftState* out);
  const CraftRecord* (*current_craft)();  // g_current_craft
  int (*view_state)();                    // g_view_state (5 external camera)
  int (*external_camera)();               // g_external_camera
  int (*view_region_set)();               // a remote region is shown (g_view_region)
  int (*settings_word)(int n);            // g_settings[n]
  void (*draw_text)(const char* text, int x, int y, int flags, int font, int colour);
  int (*screen_width)();
};
extern const SoundWorld g_sound_world_default;
void sound_set_world(const SoundWorld* world);  // null restores the default

// The device the manager opens; tests put a recording device in its place (null restores
// the host device).
using SoundDeviceFactory = int (*)(HostSoundDevice** out);
void sound_set_device_factory(SoundDeviceFactory factory);
// Where sample records come from; null restores sound_fetch_record.
using SoundRecordFetch = bool (*)(const char* name, std::span<const uint8_t>* record);
void sound_set_record_fetch(SoundRecordFetch fetch);
