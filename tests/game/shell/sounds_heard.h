// Shared by the shell tests that listen for play_sound: while one lives, a sound manager runs
// without a device over a library that holds no records, so every sample asked for is looked up
// again and its name noted. The settings, the device and the library are put back after.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "ship/setupcfg.h"
#include "sound/dhsound.h"

class SoundsHeard {
 public:
  SoundsHeard() : sounds_setting_(g_settings[kSettingSounds]), sound_on_(g_sound_on) {
    g_settings[kSettingSounds] = 1;
    sound_set_device_factory(no_device);
    sound_set_record_fetch(note);
    sound_init();
    names().clear();  // the samples loaded at start-up
  }
  ~SoundsHeard() {
    sound_shutdown();
    sound_set_record_fetch(nullptr);
    sound_set_device_factory(nullptr);
    g_settings[kSettingSounds] = sounds_setting_;
    g_sound_on = sound_on_;
    names().clear();
  }
  SoundsHeard(const SoundsHeard&) = delete;
  SoundsHeard& operator=(const SoundsHeard&) = delete;

  // The samples asked for since the last look, in order.
  std::vector<std::string> take() {
    std::vector<std::string> heard;
    heard.swap(names());
    return heard;
  }

 private:
  static std::vector<std::string>& names() {
    static std::vector<std::string> heard;
    return heard;
  }
  static int no_device(HostSoundDevice** out) {
    *out = nullptr;
    return kSndErrNoDevice;
  }
  static bool note(const char* name, std::span<const uint8_t>*) {
    names().push_back(name);
    return false;
  }

  int16_t sounds_setting_;
  int sound_on_;
};
