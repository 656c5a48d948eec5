// The playing fuzz target's input: bytes to scripted events and readable scripts to bytes.
#include "fuzz/play_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Prints each step in the scripted-input text form, one per line, so that expectations read as
// scripts and a decoded play can be compared directly with the script it was encoded from.
std::string lines_of(const std::vector<PlayStep>& steps) {
  std::string text;
  for (const PlayStep& s : steps) text += host_scripted_input_format(s.event) + "\n";
  return text;
}

std::string decoded(const std::vector<uint8_t>& bytes) { return lines_of(play_decode(bytes.data(), bytes.size())); }

// A byte's value is the key's index in the table. 0xff for a key not found is no error to the
// decoder, which wraps it onto another key, so a missing key shows up as a wrong name in the
// decoded script.
uint8_t key_byte(SDL_Scancode sc) {
  for (size_t k = 0; k < std::size(kPlayKeys); ++k)
    if (kPlayKeys[k] == sc) return static_cast<uint8_t>(k);
  return 0xff;
}

TEST(PlayInput, EachEventKindFromItsThreeBytes) {
  const uint8_t comma = key_byte(SDL_SCANCODE_COMMA), j = key_byte(SDL_SCANCODE_J);
  // The first byte packs kind (low three bits), delay in 50 ms frames (next three) and repeats
  // (top two). 0x11 is kind 1 after 2 frames: "100 down". Positions scale a byte to 640 by 480:
  // 255 gives 255 * 640 / 256 = 637 and 255 * 480 / 256 = 478. The wait 0x13, 200 lasts 2 + 200
  // frames; the next key's own frame makes 203, or 10150 ms.
  const struct {
    std::vector<uint8_t> bytes;
    std::string script;
  } cases[] = {
      {{0x08, j, 0}, "50 key J\n"},
      {{0x00, comma, 0x02}, "0 down Left Ctrl\n0 key ,\n0 up Left Ctrl\n"},
      // Shift, Ctrl and Alt go down in that order and come up in the other.
      {{0x07, j, 0x0f}, "0 down Left Shift\n0 down Left Ctrl\n0 down Left Alt\n0 key J\n0 up Left Alt\n"
                        "0 up Left Ctrl\n0 up Left Shift\n"},
      {{0x11, j, 0x55, 0x02, j, 0}, "100 down J\n0 up J\n"},
      // The top two bits repeat a key, and only a key.
      {{0xc0, j, 0x02}, "0 down Left Ctrl\n0 key J\n0 key J\n0 key J\n0 key J\n0 up Left Ctrl\n"},
      {{0xfc, 128, 128}, "350 move 320 240\n"},
      {{0x05, 255, 0, 0x06, 0, 255}, "0 press 637 0\n0 release 0 478\n"},
      // A wait adds its frames to the next event's delay.
      {{0x13, 200, 9, 0x08, j, 0}, "10150 key J\n"},
      // A key byte past the table wraps; a last event cut short is dropped.
      {{0x00, static_cast<uint8_t>(j + std::size(kPlayKeys)), 0, 0x00, j}, "0 key J\n"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.bytes), c.script) << testing::PrintToString(c.bytes);
}

TEST(PlayInput, AScriptEncodesToBytesThatDecodeToItInWholeFrames) {
  // The delay bits of one event reach only 7 frames. 300 ms is 6 and fits; 1500 ms is 30 and needs
  // a wait; 30000 ms is 600, more than a single wait's byte can count.
  const std::string script =
      "300 key N\n1500 key Space\n7000 down Left Alt\n100 key Q\n20 up Left Alt\n0 key Y\n"
      "30000 move 500 300\n0 press 500 300\n50 release 500 300\n";
  std::string error;
  const auto bytes = play_encode_script(script, &error);
  ASSERT_TRUE(bytes) << error;
  // Every delay rounds up to whole frames of 50 ms; the long ones take waits.
  EXPECT_EQ(decoded(*bytes),
            "300 key N\n1500 key Space\n7000 down Left Alt\n100 key Q\n50 up Left Alt\n0 key Y\n"
            "30000 move 500 300\n0 press 500 300\n50 release 500 300\n");
  // A delay in the game's frames is as many frames of the play.
  const auto frames = play_encode_script("3f key N\n0f key Space\n", &error);
  ASSERT_TRUE(frames) << error;
  EXPECT_EQ(decoded(*frames), "150 key N\n0 key Space\n");
}

TEST(PlayInput, AScriptThatCannotBeEncoded) {
  std::string error;
  EXPECT_FALSE(play_encode_script("100 key Menu\n", &error)) << "a key the table does not hold";
  EXPECT_FALSE(play_encode_script("100 key NoSuchKey\n", &error));
  // Reads the message left by the call just above, so the two must stay together.
  EXPECT_NE(error.find("NoSuchKey"), std::string::npos) << error;
  EXPECT_FALSE(play_encode_script("100 jump 3 4\n", &error));
  EXPECT_FALSE(play_encode_script("0 wait 5000 state menu\n", &error)) << "a wait on the game's marks";
  // Success is told apart from emptiness: the result must be present even though it holds no
  // event.
  EXPECT_TRUE(play_encode_script("# a comment\n\n", &error)) << "no events is an empty play";
}

using Events = std::vector<std::string>;

// Cuts the bytes into whole events, held as strings so that == compares them, zero bytes included.
// A shorter remainder is left out.
Events events_of(const std::vector<uint8_t>& bytes) {
  Events events;
  for (size_t i = 0; i + kPlayEventBytes <= bytes.size(); i += kPlayEventBytes)
    events.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(i),
                        bytes.begin() + static_cast<ptrdiff_t>(i + kPlayEventBytes));
  return events;
}

// Greedy matching is enough: taking the earliest match for each event never spoils a later one. An
// empty part always passes.
bool is_subsequence(const Events& part, const Events& whole) {
  size_t k = 0;
  for (const std::string& e : whole)
    if (k < part.size() && e == part[k]) ++k;
  return k == part.size();
}

// Twelve different events, the last cut short.
std::vector<uint8_t> a_play() {
  std::vector<uint8_t> bytes;
  for (uint8_t e = 0; e < 12; ++e)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(e * 8), e, static_cast<uint8_t>(e * 3)});
  // Leaves 35 bytes, which is 11 whole events and a ragged tail of two bytes.
  bytes.pop_back();
  return bytes;
}

TEST(PlayInput, AMutationChangesWholeEventsAndKeepsTheOthers) {
  const std::vector<uint8_t> play = a_play();
  const Events before = events_of(play);
  ASSERT_EQ(before.size(), 11u);
  int changed = 0, inserted = 0, runs = 0, erased = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    // The second limit is 33 bytes, exactly the 11 whole events, so a play there has no room to
    // grow; insertions can come only from the limit of 200.
    for (const size_t max_size : {size_t{200}, play.size() - 2}) {
      std::vector<uint8_t> bytes = play;
      play_mutate(bytes, max_size, seed);
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", at most " << max_size);
      ASSERT_EQ(bytes.size() % kPlayEventBytes, 0u);
      ASSERT_LE(bytes.size(), max_size);
      const Events after = events_of(bytes);
      if (after.size() == before.size()) {
        size_t differ = 0;
        for (size_t e = 0; e < after.size(); ++e) differ += after[e] != before[e];
        ASSERT_LE(differ, 1u);
        // Adds 0 when the mutation left the events as they were, so only real changes are counted.
        changed += differ;
      } else if (after.size() < before.size()) {
        ASSERT_EQ(after.size(), before.size() - 1);
        ASSERT_TRUE(is_subsequence(after, before));
        ++erased;
      } else {
        ASSERT_LE(after.size(), before.size() + 8);
        ASSERT_TRUE(is_subsequence(before, after)) << "the events around an insertion keep their bytes";
        // One event more is a single insertion, two to eight more are a run.
        after.size() == before.size() + 1 ? ++inserted : ++runs;
      }
    }
  }
  // The checks in the loop would also pass for a mutator that did nothing; these minimums, over
  // 4000 calls, prove that each kind of mutation really happens.
  EXPECT_GT(changed, 100);
  EXPECT_GT(inserted, 100);
  EXPECT_GT(runs, 20);
  EXPECT_GT(erased, 100);
}

TEST(PlayInput, AnEmptyPlayGetsAnEventWhenOneFits) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    std::vector<uint8_t> bytes;
    play_mutate(bytes, 30, seed);
    EXPECT_EQ(bytes.size(), kPlayEventBytes) << "seed " << seed;
    // Two stray bytes are no whole event and the limit of 2 has no room for one, so the play must
    // end up empty.
    bytes = {1, 2};
    play_mutate(bytes, 2, seed);
    EXPECT_TRUE(bytes.empty()) << "seed " << seed;
  }
}

TEST(PlayInput, ACrossOverIsTheHeadOfOnePlayAndTheTailOfTheOther) {
  const std::vector<uint8_t> first = a_play();
  std::vector<uint8_t> second;
  // Key bytes 100 to 108 occur nowhere in the first play, whose second bytes are 0 to 11, so the
  // head counted below cannot run on into the tail.
  for (uint8_t e = 0; e < 9; ++e) second.insert(second.end(), {7, static_cast<uint8_t>(100 + e), 0});
  const Events a = events_of(first), b = events_of(second);
  bool mixed = false;
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    // Both plays together are 20 events, 60 bytes, and fit in 200; 31 bytes hold at most 10 events
    // and force a cut.
    for (const size_t max_size : {size_t{200}, size_t{31}}) {
      const Events out = events_of(play_cross(first, second, max_size, seed));
      ASSERT_LE(out.size() * kPlayEventBytes, max_size);
      size_t head = 0;
      while (head < out.size() && head < a.size() && out[head] == a[head]) ++head;
      const Events tail(out.begin() + static_cast<ptrdiff_t>(head), out.end());
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      // The tail must be an unbroken run of the second play; an empty tail passes. This also
      // guarantees that the backward comparison below has enough events in b to read.
      ASSERT_TRUE(std::search(b.begin(), b.end(), tail.begin(), tail.end()) != b.end());
      // Under the small limit the end of the tail may be cut off, so this is asked only where
      // everything fits.
      if (max_size == 200) {
        ASSERT_TRUE(std::equal(tail.rbegin(), tail.rend(), b.rbegin())) << "the tail ends the second";
      }
      // A result taken wholly from one play passes the checks above, so at least one must have
      // events of both.
      mixed |= head > 0 && !tail.empty();
    }
  }
  EXPECT_TRUE(mixed);
}

}  // namespace
