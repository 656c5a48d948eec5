// Shared by the tests that read what was posted to the message window: every post as it was
// made, before the window routes it (an officer off station or gagged still shows here), seen
// through the post hook from when a fixture installs record_post_seen.
#pragma once
#include <string>
#include <vector>

#include "cockpit/cockpit.h"

struct SeenPost {
  int person;
  std::string text;
  std::string voices[2];
  int duration;
  int colour;
  int type;
};

inline std::vector<SeenPost>& posts_seen() {
  static std::vector<SeenPost> posts;
  return posts;
}

inline void record_post_seen(int person, const char* text, const char* const* voices, int duration, int colour,
                             int type) {
  auto voice = [voices](int i) { return std::string(voices && voices[i] ? voices[i] : ""); };
  posts_seen().push_back(SeenPost{person, text ? text : "", {voice(0), voice(1)}, duration, colour, type});
}

// Empties the window and forgets the posts seen so far.
inline void flush_posts() {
  commlink_flush();
  posts_seen().clear();
}

// The window's steps (in flight) until a question posted before has come up, announced itself
// and waits for its answer; false when none did within the frames.
inline bool step_until_asked(int frames = 1000) {
  for (int i = 0; i < frames && !g_pending_question; ++i) commlink_draw(0, 0, 0, 0);
  return g_pending_question != 0;
}

// A question of the type waiting on the general channel, fully open as the window leaves it
// once it has announced itself; not counted among the posts seen.
inline CommsMessage* open_question(int type) {
  commlink_flush();
  const size_t seen = posts_seen().size();
  commlink_post(0, "?", nullptr, 0, kColourMessage | kCommsBlink, type);
  posts_seen().resize(seen);
  CommsMessage* m = commlink_current_message();
  m->phase = 0;
  g_pending_question = type;
  return m;
}
