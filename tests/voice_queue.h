// Shared by tests that listen to the speech channel's queue of voices.
#pragma once
#include <string>
#include <vector>

#include "sound/dhsound.h"

// The voices queued since the last look, by name, in queue order; the queue is emptied.
inline std::vector<std::string> take_voices() {
  std::vector<std::string> names;
  while (VoiceEntry* e = g_voice_queue) {
    names.push_back(e->name);
    g_voice_queue = e->next;
    delete e;
  }
  return names;
}
