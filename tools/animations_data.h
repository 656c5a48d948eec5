// The data builder's animations: the frames of every animation of the game's table
// (render/animate.h), drawn by procedure from the rows of data/animations.tsv and written as
// .CAF records "<name><NN>.CAF" for library 2.
//
// Columns: index, name, size ("WxH"), last (the last frame's number), procedure, ramp
// ("FIRST-LAST" palette entries, dark to bright), seed. The game names animations by their
// index: every row must give the index, name, size and last frame of the table's entry, in
// order, and the table must be complete.
//
// Procedures (every one leaves colour 0, see-through, around what it draws):
//   explosion  a fireball that swells and hollows out while it fades
//   ring       a ring whose bright arms swirl once round over the animation
//   shimmer    a shield: a glowing rim and sparks that change every frame
//   rock       a lumpy, cratered rock lit from one side, tumbling once round
//   glow       a round glow that pulses
//   bolt       a streak of light that pulses
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "caf_writer.h"
#include "library_writer.h"
#include "procedural.h"

enum class AnimationProcedure { kExplosion, kRing, kShimmer, kRock, kGlow, kBolt };

struct AnimationSpec {
  int index = 0;
  std::string name;
  int width = 0, height = 0;
  int last = 0;
  AnimationProcedure procedure = AnimationProcedure::kGlow;
  ColourRamp ramp;
  uint32_t seed = 0;
};

// The rows of the table, checked against the game's animation table; false with a message
// naming the line and the rule.
bool animations_parse(std::string_view text, std::vector<AnimationSpec>* out, std::string* error);

// Frame 0..last of an animation.
CafFrame animation_frame(const AnimationSpec& spec, int frame);

// Every frame record of the table, animation after animation in the table's order (the order
// in which the game indexes them).
bool build_animations(std::string_view text, std::vector<LibraryRecord>* out, std::string* error);
