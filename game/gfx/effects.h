// Screen effects of damaged or noisy displays: white noise streaks, the picture roll and
// squeeze of interference, and the screenshot entry. The noise and interference work on a
// rectangle inside the buffer, unclipped; a rectangle that is not inside the buffer is left.
#pragma once
#include <cstdint>

constexpr int kNoiseTableWords = 97;
constexpr int kNoiseColour = 15;
constexpr int kRollBandColour = 18;   // the band between the two halves of a rolled picture
constexpr int kRollBandRows = 4;

// The random pattern of the noise, filled with the run-time generator at start-up.
extern int16_t g_noise_table[kNoiseTableWords];

// White noise in colour 15 over x1..x2, y1..y2: every row (dense) or a few random streaks.
void gl_static_noise(int x1, int y1, int x2, int y2);

// Rolls and squeezes the picture in the rectangle. The counters belong to the caller and
// count down by one per call while they are non-zero.
void gl_interference(int x1, int y1, int x2, int y2, uint8_t* roll, uint8_t* squeeze);

// Screenshot entry: prepares the header of a 24-bit BMP of the buffer when the folder ".\PICS"
// exists, and writes nothing.
void gl_screenshot();
