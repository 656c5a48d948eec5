// Gauges of the cockpit displays: the segmented bar, the seven-segment digit and the rising
// colour ramp. The bar and the digit draw unclipped (inside the buffer) at their positions.
#pragma once

// Colours of the gauges.
constexpr int kGaugeHigh = 10;     // segment bar: below the first percentage
constexpr int kGaugeMiddle = 95;   // between the two percentages
constexpr int kGaugeLow = 64;      // from the second percentage on
constexpr int kSegmentLit = 79;
constexpr int kSegmentUnlit = 64;

// segments: {n, segment width, segment height, then n pairs (x, y)} on a 640 x 480 screen,
// scaled to the buffer. Segments below n x percent1 / 100 in colour 10, those below
// n x percent2 / 100 in 95, the rest in 64.
void gl_segment_bar(const int* segments, int percent1, int percent2);

// A seven-segment digit 0-9 in the box x - w/2 .. x + w/2, y - h/2 .. y + h/2: lit segments in
// colour 79, the others in 64.
void gl_seven_segment(int x, int y, int w, int h, int digit);

// A 4-pixel-wide ramp from row y up over rows rows; the colour rises by one every four rows,
// counted from the top.
void gl_ramp_line(int x, int y, int rows, int colour);
