// The rectangles and anchors of the cockpit displays in the 640x480 design grid, shared by the
// displays and by the data builder, which checks that each one of a view with art lies inside a
// window (colour 0) of that art. Corners are inclusive. Positions are those of the normal
// layout unless a name says full view.
#pragma once
#include <span>

struct LayoutRect {
  int x0, y0, x1, y1;
};
struct LayoutPoint {
  int x, y;
};
// What a display writes at a text anchor. A caption writes the anchor's text itself; the target
// readouts take the range anchor and the speed anchor after it.
// An instrument's anchor is drawn by the instrument; it is listed for the art's windows only.
enum class TextRole {
  kCaption, kFlightMode, kRange, kSpeed, kControl, kAutopilot, kThrust, kVisibility, kHat, kCraftName, kTime,
  kInstrument,
};
// A text anchor: drawfont_text flags and the longest text drawn there, which sizes its box.
struct LayoutText {
  int x, y, flags;
  const char* longest;
  TextRole role = TextRole::kCaption;
};
// A percent or system readout: its box filled black and the point its number is centred on.
struct LayoutReadout {
  LayoutRect box;
  LayoutPoint point;
};
// A segment gauge: ten segments, each filling origin .. origin + (width, height), low end first.
constexpr int kGaugeSegments = 10;
struct SegmentGauge {
  int width, height;
  LayoutPoint origins[kGaugeSegments];
};
constexpr LayoutRect gauge_box(const SegmentGauge& g) {
  LayoutRect r{g.origins[0].x, g.origins[0].y, g.origins[0].x, g.origins[0].y};
  for (const LayoutPoint& p : g.origins) {
    if (p.x < r.x0) r.x0 = p.x;
    if (p.y < r.y0) r.y0 = p.y;
    if (p.x > r.x1) r.x1 = p.x;
    if (p.y > r.y1) r.y1 = p.y;
  }
  return {r.x0, r.y0, r.x1 + g.width, r.y1 + g.height};
}

// The lamps of the panels. TRK, LCK and LNH are the threat lamps.
enum class CockpitLamp {
  kTrack, kLock, kLaunch, kEmd, kIff, kSpare, kDamage, kFuel, kDamageWarning, kLaunchersEmpty,
  kGunSystem, kTowBeam, kGunEnergy,
};
struct LayoutLamp {
  LayoutRect box;
  CockpitLamp lamp;
};

// The longest texts the displays draw at an anchor.
inline constexpr const char* kLongestFlightMode = "BRAKE";
inline constexpr const char* kLongestControl = "DIRECT";
inline constexpr const char* kLongestThrust = "A/B";
inline constexpr const char* kLongestRange = "99999.9";
inline constexpr const char* kLongestSpeed = "99999";
inline constexpr const char* kLongestVisibility = "VIS:99.9 km";
inline constexpr const char* kLongestHat = "HAT: VIEW";
inline constexpr const char* kLongestCraftName = "MMMMMMMMMMMM";
inline constexpr const char* kLongestTime = "x32";
inline constexpr const char* kLongestLockState = "NO WEAPONS";
inline constexpr const char* kLongestGunPower = "LAS$100%";

// The heading tape's ticks run 32 pixels apart, half width / 12 of them each way past its
// half width; rows y + 8 and y + 9.
constexpr LayoutRect heading_ticks_box(int x, int y, int half_width) {
  const int count = half_width / 12;
  return {x - 28 - 32 * count, y + 8, x + 32 * count, y + 9};
}

// Box of a centre-HUD tape in the grid, from the tape's arguments: the heading tape's readout,
// labels, ticks and marks (y - 10 .. y + 16), the altitude and speed tapes' readouts, ticks,
// labels and pointers.
constexpr LayoutRect heading_tape_box(int x, int y, int half_width) {
  return {x - half_width, y - 10 < 0 ? 0 : y - 10, x + half_width, y + 16};
}
constexpr LayoutRect altitude_tape_box(int x, int y, int half_height) {
  return {x - 16, y - half_height, x + 24, y + half_height};
}
constexpr LayoutRect speed_tape_box(int x, int y, int half_height) {
  return {x - 34, y - half_height, x + 16, y + half_height};
}
constexpr LayoutRect disc_box(int x, int y, int radius) { return {x - radius, y - radius, x + radius, y + radius}; }

// ---- the interceptor's forward cockpit (view 0) ----

// The 3D view window: normal layout, then the full-view layout.
inline constexpr LayoutRect kInterceptorView[2] = {{220, 30, 420, 193}, {220, 170, 420, 333}};
// The canopy the scene shows through, round the view window: between the canopy's side frames
// down to the dash, and at the dash's two sides down to the control, hat, name and time texts
// below it (the console's hood in the middle holds the damage warning lamp).
inline constexpr LayoutRect kInterceptorWindscreen[] = {{24, 0, 615, 227}, {24, 228, 275, 249}, {365, 228, 615, 249}};
inline constexpr int kInterceptorFullViewShift = 140;
inline constexpr LayoutRect kInterceptorPointerBox = {200, 10, 440, 193};
inline constexpr int kInterceptorPointerOrigin = 30;
inline constexpr LayoutRect kInterceptorLadder = {241, 22, 402, 199};
inline constexpr LayoutPoint kInterceptorReticle = {320, 107};
inline constexpr int kInterceptorReticleRadius = 70;
inline constexpr LayoutPoint kInterceptorHeadingTape = {320, 10};
inline constexpr int kInterceptorHeadingHalfWidth = 100;
inline constexpr LayoutPoint kInterceptorAltitudeTape = {420, 100};
inline constexpr LayoutPoint kInterceptorSpeedTape = {220, 100};
inline constexpr int kInterceptorTapeHalfHeight = 80;
inline constexpr LayoutRect kInterceptorVelocityBox = {244, 30, 396, 185};  // x0, y0, x1, y1
// Weapon status: its box (x0, y0)-(x1, y1), then the second point.
inline constexpr LayoutRect kInterceptorWeaponStatus = {240, 193, 376, 209};
inline constexpr LayoutPoint kInterceptorWeaponStatusPoint = {296, 209};
// Charge dots: from (x0, y) to (x1, y) with the dot radius.
inline constexpr LayoutRect kInterceptorChargeDots = {268, 203, 374, 203};
inline constexpr int kChargeDotRadius = 4;
// Drawn over the view (their y moves with the full view), the first kInterceptorTextsEarly
// before the screens, the rest after them.
inline constexpr LayoutText kInterceptorTexts[] = {
    {240, 157, 6, kLongestFlightMode, TextRole::kFlightMode}, {394, 180, 2, kLongestRange, TextRole::kRange},
    {394, 192, 2, kLongestSpeed, TextRole::kSpeed},           {189, 238, 6, kLongestControl, TextRole::kControl},
    {189, 246, 6, "A/P", TextRole::kAutopilot},               {240, 145, 6, kLongestThrust, TextRole::kThrust},
    {217, 27, 0, kLongestVisibility, TextRole::kVisibility},  {190, 230, 2, kLongestHat, TextRole::kHat},
    {190, 238, 2, kLongestCraftName, TextRole::kCraftName},   {190, 246, 2, kLongestTime, TextRole::kTime},
    // The weapon status's lock state, gun power and mode lines.
    {240, 193, 6, kLongestLockState, TextRole::kInstrument},  {240, 181, 6, kLongestGunPower, TextRole::kInstrument},
    {240, 169, 6, "TAC", TextRole::kInstrument},
};
inline constexpr int kInterceptorTextsEarly = 7;
inline constexpr LayoutRect kInterceptorRadar = {95, 323, 239, 424};
inline constexpr LayoutRect kInterceptorLeftDisplay = {394, 323, 538, 424};
inline constexpr LayoutRect kInterceptorFullRadar = {9, 360, 144, 463};
inline constexpr LayoutRect kInterceptorFullLeftDisplay = {496, 360, 631, 463};
inline constexpr LayoutRect kInterceptorThreatScope = {292, 330, 340, 376};
inline constexpr LayoutLamp kInterceptorLamps[] = {
    {{293, 256, 308, 263}, CockpitLamp::kTrack},         {{330, 256, 344, 263}, CockpitLamp::kLock},
    {{258, 272, 272, 279}, CockpitLamp::kLaunch},        {{294, 272, 309, 279}, CockpitLamp::kDamage},
    {{330, 272, 345, 279}, CockpitLamp::kEmd},           {{365, 272, 379, 279}, CockpitLamp::kSpare},
    {{258, 288, 272, 295}, CockpitLamp::kIff},           {{294, 288, 309, 295}, CockpitLamp::kLaunchersEmpty},
    {{330, 288, 344, 295}, CockpitLamp::kGunSystem},     {{364, 288, 379, 295}, CockpitLamp::kFuel},
    {{308, 237, 330, 244}, CockpitLamp::kDamageWarning},
};
inline constexpr LayoutPoint kInterceptorSchematic = {314, 411};
// Energy, gun, shield, armour.
inline constexpr SegmentGauge kInterceptorGauges[4] = {
    {5, 4, {{29, 397}, {32, 392}, {36, 387}, {39, 382}, {42, 377}, {46, 372}, {49, 367}, {52, 362}, {56, 357}, {59, 352}}},
    {5, 4, {{41, 397}, {44, 392}, {48, 387}, {51, 382}, {54, 377}, {58, 372}, {61, 367}, {64, 362}, {68, 357}, {71, 352}}},
    {5, 4, {{593, 397}, {589, 392}, {586, 387}, {583, 382}, {579, 377}, {576, 372}, {572, 367}, {569, 362}, {566, 357}, {562, 352}}},
    {5, 4, {{605, 397}, {601, 392}, {598, 387}, {595, 382}, {591, 377}, {588, 372}, {584, 367}, {581, 362}, {578, 357}, {574, 352}}},
};
// Energy, gun, shield, armour; then craft health and system 15.
inline constexpr LayoutReadout kInterceptorReadouts[] = {
    {{4, 417, 26, 425}, {15, 421}},     {{31, 417, 53, 425}, {42, 421}},   {{588, 417, 610, 425}, {599, 421}},
    {{616, 417, 637, 425}, {626, 421}}, {{265, 339, 282, 345}, {273, 342}}, {{353, 339, 370, 345}, {361, 342}},
};

// ---- the interceptor's rear cockpit (view 1) ----

inline constexpr LayoutRect kInterceptorRearView[2] = {{245, 30, 395, 193}, {220, 170, 420, 333}};
inline constexpr LayoutRect kInterceptorRearPointerBox = {225, 10, 415, 193};
inline constexpr LayoutRect kInterceptorRearLadder = {266, 22, 377, 199};
inline constexpr int kInterceptorRearReticleRadius = 60;
inline constexpr int kInterceptorRearHeadingHalfWidth = 85;
inline constexpr LayoutPoint kInterceptorRearAltitudeTape = {395, 100};
inline constexpr LayoutPoint kInterceptorRearSpeedTape = {245, 100};
inline constexpr LayoutRect kInterceptorRearVelocityBox = {270, 55, 370, 160};
inline constexpr LayoutRect kInterceptorRearWeaponStatus = {265, 193, 376, 209};
// The rear seat's canopy, down to the status page's console.
inline constexpr LayoutRect kInterceptorRearWindscreen[] = {{24, 0, 615, 227}};
inline constexpr LayoutText kInterceptorRearTexts[] = {
    {265, 157, 6, kLongestFlightMode, TextRole::kFlightMode}, {369, 180, 2, kLongestRange, TextRole::kRange},
    {369, 192, 2, kLongestSpeed, TextRole::kSpeed},           {369, 168, 2, "A/P", TextRole::kAutopilot},
    {265, 145, 6, kLongestThrust, TextRole::kThrust},         {242, 27, 0, kLongestVisibility, TextRole::kVisibility},
    {265, 193, 6, kLongestLockState, TextRole::kInstrument},  {265, 181, 6, kLongestGunPower, TextRole::kInstrument},
    {265, 169, 6, "TAC", TextRole::kInstrument},
};
// The same in the full view, where the rear seat takes the forward seat's places 140 rows down.
inline constexpr LayoutText kInterceptorRearFullTexts[] = {
    {240, 297, 6, kLongestFlightMode, TextRole::kFlightMode}, {394, 320, 2, kLongestRange, TextRole::kRange},
    {394, 332, 2, kLongestSpeed, TextRole::kSpeed},           {394, 308, 2, "A/P", TextRole::kAutopilot},
    {240, 285, 6, kLongestThrust, TextRole::kThrust},         {217, 167, 0, kLongestVisibility, TextRole::kVisibility},
};
// The shield and armour ring dial's clip box.
inline constexpr LayoutRect kInterceptorRearDial = {448, 303, 497, 317};
inline constexpr LayoutRect kInterceptorRearRadar = {213, 318, 418, 437};
inline constexpr LayoutRect kInterceptorRearStatusPage = {213, 233, 417, 295};
inline constexpr LayoutRect kInterceptorRearRightDisplay = {58, 349, 184, 441};
inline constexpr LayoutRect kInterceptorRearLeftDisplay = {444, 350, 570, 442};
inline constexpr LayoutRect kInterceptorRearThreatScope = {446, 248, 496, 298};
inline constexpr LayoutRect kInterceptorRearFullRadar = {222, 350, 419, 463};
inline constexpr LayoutRect kInterceptorRearFullRightDisplay = {90, 346, 215, 463};
inline constexpr LayoutRect kInterceptorRearFullLeftDisplay = {426, 346, 551, 463};
inline constexpr LayoutLamp kInterceptorRearLamps[] = {
    {{446, 337, 471, 344}, CockpitLamp::kTrack},  {{498, 336, 517, 343}, CockpitLamp::kLock},
    {{545, 336, 564, 343}, CockpitLamp::kLaunch}, {{156, 336, 171, 343}, CockpitLamp::kDamage},
    {{93, 336, 108, 343}, CockpitLamp::kEmd},     {{115, 336, 129, 343}, CockpitLamp::kSpare},
    {{136, 336, 150, 343}, CockpitLamp::kIff},    {{72, 336, 87, 343}, CockpitLamp::kFuel},
};
inline constexpr LayoutPoint kInterceptorRearSchematic = {163, 263};
// Energy, gun, shield, armour.
inline constexpr LayoutReadout kInterceptorRearReadouts[] = {
    {{139, 321, 154, 328}, {146, 324}},
    {{163, 321, 178, 328}, {170, 324}},
    {{455, 324, 470, 331}, {462, 327}},
    {{477, 324, 490, 331}, {483, 327}},
};

// ---- the damage schematic of the interceptor's forward views ----

// One system's dots, offsets from the schematic's origin for view 0 then for view 1.
struct DamageDotRecord {
  int system;
  int count;
  LayoutPoint dots[2][2];
};
inline constexpr DamageDotRecord kDamageDots[15] = {
    {0, 1, {{{0, 0}}, {{0, 0}}}},
    {1, 1, {{{-4, 2}}, {{-3, 2}}}},
    {2, 1, {{{0, 26}}, {{0, 30}}}},
    {3, 1, {{{4, 2}}, {{3, 2}}}},
    {4, 1, {{{0, 4}}, {{0, 4}}}},
    {5, 2, {{{-3, 17}, {3, 17}}, {{-3, 19}, {3, 19}}}},
    {6, 1, {{{0, 13}}, {{0, 15}}}},
    {7, 2, {{{5, 23}, {-5, 23}}, {{-4, 26}, {4, 26}}}},
    {8, 2, {{{-14, 1}, {14, 1}}, {{-13, -1}, {13, -1}}}},
    {9, 1, {{{0, 9}}, {{0, 11}}}},
    {10, 1, {{{6, 6}}, {{3, 8}}}},
    {11, 2, {{{-15, -6}, {15, -6}}, {{-12, -7}, {12, -7}}}},
    {12, 1, {{{-6, 6}}, {{-3, 8}}}},
    {13, 1, {{{-9, 3}}, {{-8, 5}}}},
    {14, 1, {{{9, 3}}, {{8, 5}}}},
};
// The schematic's shield bars (left, right) in views 0 and 1.
inline constexpr LayoutRect kSchematicShieldBars[2][2] = {
    {{286, 396, 289, 452}, {339, 395, 343, 453}},
    {{141, 250, 144, 305}, {183, 250, 186, 305}},
};
// The box every dot of the view's offsets (2x2 each) falls in around the origin.
constexpr LayoutRect schematic_dot_box(LayoutPoint origin, int view) {
  LayoutRect r{origin.x, origin.y, origin.x + 1, origin.y + 1};
  for (const DamageDotRecord& d : kDamageDots)
    for (int i = 0; i < d.count; ++i) {
      const LayoutPoint p = d.dots[view][i];
      if (origin.x + p.x < r.x0) r.x0 = origin.x + p.x;
      if (origin.y + p.y < r.y0) r.y0 = origin.y + p.y;
      if (origin.x + p.x + 1 > r.x1) r.x1 = origin.x + p.x + 1;
      if (origin.y + p.y + 1 > r.y1) r.y1 = origin.y + p.y + 1;
    }
  return r;
}

// ---- the bridge (view 4) ----

inline constexpr LayoutRect kBridgeView[2] = {{0, 118, 639, 319}, {0, 140, 639, 341}};
inline constexpr int kBridgeFullViewShift = 22;
inline constexpr LayoutRect kBridgePointerBox = {10, 128, 630, 311};
inline constexpr int kBridgePointerOrigin = 148;
inline constexpr LayoutPoint kBridgeReticle = {320, 218};
inline constexpr int kBridgeReticleRadius = 60;
// The screens' top row in the normal and the full-view layout; they run to row 477.
inline constexpr int kBridgeScreenTop[2] = {326, 344};
inline constexpr int kBridgeScreenBottom = 477;
inline constexpr LayoutRect kBridgeRadarColumns = {220, 0, 419, 0};
inline constexpr LayoutRect kBridgeRightDisplayColumns = {2, 0, 197, 0};
inline constexpr LayoutRect kBridgeLeftDisplayColumns = {442, 0, 637, 0};
// The status column grows upwards from (x, s + y) in steps of 13; the craft list downwards.
inline constexpr LayoutPoint kBridgeStatusColumn = {430, 307};
inline constexpr int kBridgeLineStep = 13;
inline constexpr LayoutPoint kBridgeCraftList = {640, 105};
inline constexpr LayoutRect kBridgeComms = {0, 0, 639, 8};
// The bridge's art covers everything but its viewscreen; the message window's officer boxes
// above row 90 are drawn over the art.
inline constexpr int kBridgeArtTop = 90;

// ---- the shuttle (view 12) ----

// The view window runs the full width from row 0; the art's windscreen is the part of it below
// the overhead panel with its lamps and gauges.
inline constexpr LayoutRect kShuttleView[2] = {{0, 0, 639, 240}, {0, 84, 639, 324}};
inline constexpr int kShuttleFullViewShift = 84;
inline constexpr LayoutRect kShuttleWindscreen = {96, 104, 543, 240};
inline constexpr LayoutRect kShuttlePointerBox = {200, 66, 443, 232};
inline constexpr int kShuttlePointerOrigin = 85;
inline constexpr LayoutRect kShuttleLadder = {241, 77, 402, 262};
inline constexpr LayoutPoint kShuttleHeadingTape = {320, 65};
inline constexpr LayoutPoint kShuttleAltitudeTape = {420, 156};
inline constexpr LayoutPoint kShuttleSpeedTape = {220, 156};
inline constexpr LayoutRect kShuttleVelocityBox = {255, 100, 385, 220};
inline constexpr LayoutRect kShuttleChargeDots = {268, 250, 374, 250};
// The first kShuttleTextsEarly are drawn clipped to the view, the rest after the charge dots.
inline constexpr LayoutText kShuttleTexts[] = {
    {237, 171, 6, kLongestFlightMode, TextRole::kFlightMode}, {403, 171, 2, kLongestRange, TextRole::kRange},
    {403, 183, 2, kLongestSpeed, TextRole::kSpeed},           {403, 195, 2, "ATV"},
    {403, 205, 2, "DRONE"},                                   {403, 215, 2, "CREW"},
    {403, 225, 2, "CARGO"},                                   {403, 235, 2, "ORDERS"},
    {217, 82, 0, kLongestVisibility, TextRole::kVisibility},  {237, 149, 6, kLongestThrust, TextRole::kThrust},
    {199, 213, 6, kLongestHat, TextRole::kHat},               {199, 225, 6, kLongestCraftName, TextRole::kCraftName},
    {177, 225, 6, kLongestControl, TextRole::kControl},       {177, 237, 6, "A/P", TextRole::kAutopilot},
    {199, 237, 6, kLongestTime, TextRole::kTime},
};
inline constexpr int kShuttleTextsEarly = 10;
inline constexpr LayoutRect kShuttleRadar = {19, 294, 166, 438};
inline constexpr LayoutRect kShuttleLeftDisplay = {474, 294, 621, 438};
inline constexpr LayoutRect kShuttleFullRadar = {2, 327, 154, 464};
inline constexpr LayoutRect kShuttleFullLeftDisplay = {485, 327, 637, 464};
inline constexpr LayoutLamp kShuttleLamps[] = {
    {{174, 36, 199, 43}, CockpitLamp::kTrack}, {{211, 36, 230, 43}, CockpitLamp::kLock},
    {{246, 36, 265, 43}, CockpitLamp::kLaunch}, {{372, 36, 386, 43}, CockpitLamp::kIff},
    {{406, 36, 421, 43}, CockpitLamp::kTowBeam}, {{436, 36, 459, 43}, CockpitLamp::kDamageWarning},
};
// Energy, health, shield, armour.
inline constexpr SegmentGauge kShuttleGauges[4] = {
    {5, 4, {{29, 46}, {33, 51}, {36, 56}, {39, 61}, {43, 66}, {46, 71}, {50, 76}, {53, 81}, {56, 86}, {60, 91}}},
    {5, 4, {{42, 46}, {46, 51}, {49, 56}, {52, 61}, {56, 66}, {59, 71}, {63, 76}, {66, 81}, {69, 86}, {73, 91}}},
    {5, 4, {{584, 46}, {581, 51}, {577, 56}, {574, 61}, {571, 66}, {568, 71}, {565, 76}, {562, 81}, {559, 86}, {556, 91}}},
    {5, 4, {{597, 46}, {594, 51}, {590, 56}, {587, 61}, {584, 66}, {581, 71}, {578, 76}, {575, 81}, {572, 86}, {569, 91}}},
};
inline constexpr LayoutReadout kShuttleReadouts[] = {
    {{6, 21, 27, 28}, {16, 24}},
    {{33, 20, 54, 28}, {43, 24}},
    {{581, 20, 602, 28}, {591, 24}},
    {{608, 20, 629, 28}, {618, 24}},
};

// ---- the ATV (view 16) ----

inline constexpr LayoutRect kAtvView = {203, 104, 432, 257};
inline constexpr LayoutPoint kAtvHeadingTape = {320, 107};
inline constexpr LayoutPoint kAtvAltitudeTape = {411, 176};
inline constexpr LayoutPoint kAtvSpeedTape = {223, 176};
inline constexpr int kAtvTapeHalfHeight = 73;
inline constexpr LayoutRect kAtvPointerBox = {183, 84, 452, 257};
inline constexpr int kAtvPointerOrigin = 124;
inline constexpr LayoutRect kAtvLadder = {241, 140, 402, 317};
inline constexpr LayoutPoint kAtvReticle = {320, 180};
inline constexpr LayoutRect kAtvWeaponStatus = {240, 270, 376, 257};
inline constexpr LayoutPoint kAtvWeaponStatusPoint = {296, 257};
// The first kAtvTextsEarly before the screens, the rest after them.
inline constexpr LayoutText kAtvTexts[] = {
    {403, 191, 2, kLongestRange, TextRole::kRange},          {403, 203, 2, kLongestSpeed, TextRole::kSpeed},
    {199, 234, 6, kLongestHat, TextRole::kHat},              {199, 246, 6, kLongestCraftName, TextRole::kCraftName},
    {199, 258, 6, kLongestTime, TextRole::kTime},            {168, 246, 6, kLongestControl, TextRole::kControl},
    {168, 258, 6, "A/P", TextRole::kAutopilot},              {217, 124, 0, kLongestVisibility, TextRole::kVisibility},
    {440, 220, 2, "SHUTTLE"},                                {440, 230, 2, "CREW"},
    {440, 240, 2, "CARGO"},                                  {440, 250, 2, "ORDERS"},
    {240, 270, 6, kLongestLockState, TextRole::kInstrument}, {240, 258, 6, kLongestGunPower, TextRole::kInstrument},
    {240, 246, 6, "TAC", TextRole::kInstrument},
};
inline constexpr int kAtvTextsEarly = 7;
inline constexpr LayoutRect kAtvRadar = {20, 43, 167, 187};
inline constexpr LayoutRect kAtvLeftDisplay = {469, 42, 618, 187};
inline constexpr LayoutRect kAtvThreatScope = {301, 285, 350, 334};
inline constexpr LayoutLamp kAtvLamps[] = {
    {{262, 366, 287, 373}, CockpitLamp::kTrack},  {{300, 366, 319, 373}, CockpitLamp::kLock},
    {{335, 366, 354, 373}, CockpitLamp::kLaunch}, {{374, 366, 388, 373}, CockpitLamp::kIff},
    {{316, 383, 341, 390}, CockpitLamp::kDamageWarning}, {{287, 383, 302, 390}, CockpitLamp::kLaunchersEmpty},
    {{356, 383, 370, 390}, CockpitLamp::kGunEnergy},
};
// Energy, gun, shield, armour.
inline constexpr SegmentGauge kAtvGauges[4] = {
    {6, 4, {{66, 356}, {77, 356}, {88, 356}, {99, 355}, {110, 355}, {121, 355}, {132, 354}, {143, 354}, {153, 353}, {163, 353}}},
    {6, 4, {{66, 369}, {77, 369}, {88, 369}, {99, 368}, {110, 368}, {121, 368}, {132, 367}, {143, 367}, {153, 366}, {163, 366}}},
    {6, 4, {{468, 353}, {479, 353}, {490, 353}, {501, 354}, {512, 354}, {523, 354}, {534, 355}, {545, 355}, {555, 356}, {565, 356}}},
    {6, 4, {{468, 366}, {479, 366}, {490, 366}, {501, 367}, {512, 367}, {523, 367}, {534, 368}, {545, 368}, {555, 369}, {565, 369}}},
};
// Craft health, system 13.
inline constexpr LayoutReadout kAtvReadouts[] = {
    {{276, 306, 294, 314}, {285, 309}},
    {{359, 305, 376, 313}, {367, 309}},
};

// ---- the turret seat (view 11) ----

inline constexpr LayoutLamp kTurretLamps[3] = {
    {{283, 376, 297, 382}, CockpitLamp::kTrack},
    {{313, 376, 326, 382}, CockpitLamp::kLock},
    {{344, 376, 357, 382}, CockpitLamp::kLaunch},
};
// The turret's sight: the overlay draws over the whole screen; the art leaves its middle open.
inline constexpr LayoutRect kTurretSight = {64, 24, 575, 359};
// The reload brackets close from these edges on the screen's centre.
inline constexpr LayoutRect kTurretReloadBrackets = {160, 224, 475, 256};
inline constexpr LayoutText kTurretTexts[] = {{320, 451, 6, "MMMMMMMMMMMM"}};

// ---- the comms window ----

// Its rows from the bottom of the screen (it runs to the bottom row, except on the bridge).
inline constexpr int kCommsTopFromBottom = 15;  // the generic view, the interceptor, the ATV, the turret
inline constexpr int kShuttleCommsTopFromBottom = 16;
inline constexpr LayoutRect kCommsWindow = {0, 480 - kCommsTopFromBottom, 639, 479};
inline constexpr LayoutRect kShuttleCommsWindow = {0, 480 - kShuttleCommsTopFromBottom, 639, 479};

// ---- the centre HUD of each seat ----

// A row per instrument call, its arguments in the callee's order; the instruments add the HUD
// shift themselves. A reticle radius of 0 means the seat has none, and so do a weapon status or
// charge dots of all zeros.
struct CentreHud {
  int pointer_origin;
  LayoutRect pointer_box;
  LayoutRect ladder;
  LayoutPoint reticle;
  int reticle_radius;
  LayoutPoint heading;
  int heading_half_width;
  LayoutPoint altitude, speed;
  int tape_half_height;
  int velocity[4];       // x0, x1, y0, y1
  int weapon_status[6];  // the box's corners, then the second point
  int charge_dots[5];    // from (x0, y0) to (x1, y1), the dot radius
};
inline constexpr CentreHud kInterceptorHud = {
    kInterceptorPointerOrigin, kInterceptorPointerBox, kInterceptorLadder, kInterceptorReticle,
    kInterceptorReticleRadius, kInterceptorHeadingTape, kInterceptorHeadingHalfWidth, kInterceptorAltitudeTape,
    kInterceptorSpeedTape, kInterceptorTapeHalfHeight,
    {kInterceptorVelocityBox.x0, kInterceptorVelocityBox.x1, kInterceptorVelocityBox.y0, kInterceptorVelocityBox.y1},
    {kInterceptorWeaponStatus.x0, kInterceptorWeaponStatus.y0, kInterceptorWeaponStatus.x1, kInterceptorWeaponStatus.y1,
     kInterceptorWeaponStatusPoint.x, kInterceptorWeaponStatusPoint.y},
    {kInterceptorChargeDots.x0, kInterceptorChargeDots.y0, kInterceptorChargeDots.x1, kInterceptorChargeDots.y1,
     kChargeDotRadius},
};
inline constexpr CentreHud kInterceptorRearHud = {
    kInterceptorPointerOrigin, kInterceptorRearPointerBox, kInterceptorRearLadder, kInterceptorReticle,
    kInterceptorRearReticleRadius, kInterceptorHeadingTape, kInterceptorRearHeadingHalfWidth,
    kInterceptorRearAltitudeTape, kInterceptorRearSpeedTape, kInterceptorTapeHalfHeight,
    {kInterceptorRearVelocityBox.x0, kInterceptorRearVelocityBox.x1, kInterceptorRearVelocityBox.y0,
     kInterceptorRearVelocityBox.y1},
    {kInterceptorRearWeaponStatus.x0, kInterceptorRearWeaponStatus.y0, kInterceptorRearWeaponStatus.x1,
     kInterceptorRearWeaponStatus.y1, kInterceptorWeaponStatusPoint.x, kInterceptorWeaponStatusPoint.y},
    {kInterceptorHud.charge_dots[0], kInterceptorHud.charge_dots[1], kInterceptorHud.charge_dots[2],
     kInterceptorHud.charge_dots[3], kInterceptorHud.charge_dots[4]},
};
// The rear seat's full view: the forward seat's places but a velocity box of its own.
inline constexpr CentreHud kInterceptorRearFullHud = {
    kInterceptorHud.pointer_origin, kInterceptorHud.pointer_box, kInterceptorHud.ladder, kInterceptorHud.reticle,
    kInterceptorHud.reticle_radius, kInterceptorHud.heading, kInterceptorHud.heading_half_width,
    kInterceptorHud.altitude, kInterceptorHud.speed, kInterceptorHud.tape_half_height,
    {249, 391, 30, 185},
    {kInterceptorHud.weapon_status[0], kInterceptorHud.weapon_status[1], kInterceptorHud.weapon_status[2],
     kInterceptorHud.weapon_status[3], kInterceptorHud.weapon_status[4], kInterceptorHud.weapon_status[5]},
    {kInterceptorHud.charge_dots[0], kInterceptorHud.charge_dots[1], kInterceptorHud.charge_dots[2],
     kInterceptorHud.charge_dots[3], kInterceptorHud.charge_dots[4]},
};
inline constexpr CentreHud kShuttleHud = {
    kShuttlePointerOrigin, kShuttlePointerBox, kShuttleLadder, {0, 0}, 0, kShuttleHeadingTape,
    kInterceptorHeadingHalfWidth, kShuttleAltitudeTape, kShuttleSpeedTape, kInterceptorTapeHalfHeight,
    {kShuttleVelocityBox.x0, kShuttleVelocityBox.x1, kShuttleVelocityBox.y0, kShuttleVelocityBox.y1},
    {},
    {kShuttleChargeDots.x0, kShuttleChargeDots.y0, kShuttleChargeDots.x1, kShuttleChargeDots.y1, kChargeDotRadius},
};
inline constexpr CentreHud kAtvHud = {
    kAtvPointerOrigin, kAtvPointerBox, kAtvLadder, kAtvReticle, kInterceptorReticleRadius, kAtvHeadingTape,
    kInterceptorHeadingHalfWidth, kAtvAltitudeTape, kAtvSpeedTape, kAtvTapeHalfHeight, {},
    {kAtvWeaponStatus.x0, kAtvWeaponStatus.y0, kAtvWeaponStatus.x1, kAtvWeaponStatus.y1, kAtvWeaponStatusPoint.x,
     kAtvWeaponStatusPoint.y},
    {},
};

// The screens of the full views, each shown while its switch is on.
inline constexpr LayoutRect kInterceptorFullRightDisplay = kInterceptorFullRadar;
inline constexpr LayoutRect kShuttleFullRightDisplay = kShuttleFullRadar;
// The shuttle and the ATV have the right display over their radar screen.
inline constexpr LayoutRect kAtvRightDisplay = kAtvRadar;

// ---- what each art must show through its windows ----

inline constexpr LayoutRect kInterceptorArtRects[] = {
    kInterceptorView[0],
    kInterceptorPointerBox,
    kInterceptorLadder,
    heading_tape_box(kInterceptorHeadingTape.x, kInterceptorHeadingTape.y, kInterceptorHeadingHalfWidth),
    heading_ticks_box(kInterceptorHeadingTape.x, kInterceptorHeadingTape.y, kInterceptorHeadingHalfWidth),
    altitude_tape_box(kInterceptorAltitudeTape.x, kInterceptorAltitudeTape.y, kInterceptorTapeHalfHeight),
    speed_tape_box(kInterceptorSpeedTape.x, kInterceptorSpeedTape.y, kInterceptorTapeHalfHeight),
    kInterceptorWeaponStatus,
    {kInterceptorChargeDots.x0 - kChargeDotRadius, kInterceptorChargeDots.y0 - kChargeDotRadius,
     kInterceptorChargeDots.x1 + kChargeDotRadius, kInterceptorChargeDots.y1 + kChargeDotRadius},
    kInterceptorRadar,
    kInterceptorLeftDisplay,
    kInterceptorThreatScope,
    schematic_dot_box(kInterceptorSchematic, 0),
    kSchematicShieldBars[0][0],
    kSchematicShieldBars[0][1],
    gauge_box(kInterceptorGauges[0]),
    gauge_box(kInterceptorGauges[1]),
    gauge_box(kInterceptorGauges[2]),
    gauge_box(kInterceptorGauges[3]),
    kCommsWindow,
};
inline constexpr LayoutRect kInterceptorRearArtRects[] = {
    kInterceptorRearView[0],
    kInterceptorRearPointerBox,
    kInterceptorRearLadder,
    heading_tape_box(kInterceptorHeadingTape.x, kInterceptorHeadingTape.y, kInterceptorRearHeadingHalfWidth),
    heading_ticks_box(kInterceptorHeadingTape.x, kInterceptorHeadingTape.y, kInterceptorRearHeadingHalfWidth),
    altitude_tape_box(kInterceptorRearAltitudeTape.x, kInterceptorRearAltitudeTape.y, kInterceptorTapeHalfHeight),
    speed_tape_box(kInterceptorRearSpeedTape.x, kInterceptorRearSpeedTape.y, kInterceptorTapeHalfHeight),
    kInterceptorRearWeaponStatus,
    {kInterceptorChargeDots.x0 - kChargeDotRadius, kInterceptorChargeDots.y0 - kChargeDotRadius,
     kInterceptorChargeDots.x1 + kChargeDotRadius, kInterceptorChargeDots.y1 + kChargeDotRadius},
    {kInterceptorRearDial.x0, kInterceptorRearDial.y0, kInterceptorRearDial.x1, kInterceptorRearDial.y1},
    kInterceptorRearRadar,
    kInterceptorRearStatusPage,
    kInterceptorRearRightDisplay,
    kInterceptorRearLeftDisplay,
    kInterceptorRearThreatScope,
    schematic_dot_box(kInterceptorRearSchematic, 1),
    kSchematicShieldBars[1][0],
    kSchematicShieldBars[1][1],
    kCommsWindow,
};
inline constexpr LayoutRect kShuttleArtRects[] = {
    kShuttleWindscreen,
    kShuttlePointerBox,
    kShuttleLadder,
    heading_tape_box(kShuttleHeadingTape.x, kShuttleHeadingTape.y, kInterceptorHeadingHalfWidth),
    heading_ticks_box(kShuttleHeadingTape.x, kShuttleHeadingTape.y, kInterceptorHeadingHalfWidth),
    altitude_tape_box(kShuttleAltitudeTape.x, kShuttleAltitudeTape.y, kInterceptorTapeHalfHeight),
    speed_tape_box(kShuttleSpeedTape.x, kShuttleSpeedTape.y, kInterceptorTapeHalfHeight),
    {kShuttleChargeDots.x0 - kChargeDotRadius, kShuttleChargeDots.y0 - kChargeDotRadius,
     kShuttleChargeDots.x1 + kChargeDotRadius, kShuttleChargeDots.y1 + kChargeDotRadius},
    kShuttleRadar,
    kShuttleLeftDisplay,
    gauge_box(kShuttleGauges[0]),
    gauge_box(kShuttleGauges[1]),
    gauge_box(kShuttleGauges[2]),
    gauge_box(kShuttleGauges[3]),
    kShuttleCommsWindow,
};
inline constexpr LayoutRect kAtvArtRects[] = {
    kAtvView,
    kAtvPointerBox,
    kAtvLadder,
    heading_tape_box(kAtvHeadingTape.x, kAtvHeadingTape.y, kInterceptorHeadingHalfWidth),
    heading_ticks_box(kAtvHeadingTape.x, kAtvHeadingTape.y, kInterceptorHeadingHalfWidth),
    altitude_tape_box(kAtvAltitudeTape.x, kAtvAltitudeTape.y, kAtvTapeHalfHeight),
    speed_tape_box(kAtvSpeedTape.x, kAtvSpeedTape.y, kAtvTapeHalfHeight),
    {kAtvWeaponStatus.x0, kAtvWeaponStatus.y1, kAtvWeaponStatus.x1, kAtvWeaponStatus.y0},
    kAtvRadar,
    kAtvLeftDisplay,
    kAtvThreatScope,
    gauge_box(kAtvGauges[0]),
    gauge_box(kAtvGauges[1]),
    gauge_box(kAtvGauges[2]),
    gauge_box(kAtvGauges[3]),
    kCommsWindow,
};
inline constexpr LayoutRect kTurretArtRects[] = {kTurretSight, kTurretReloadBrackets, kCommsWindow};
inline constexpr LayoutRect kBridgeArtRects[] = {kBridgeView[0]};

struct ArtWindows {
  const char* art;
  std::span<const LayoutRect> rects;
  std::span<const LayoutText> texts;
  std::span<const LayoutLamp> lamps;
  std::span<const LayoutReadout> readouts;
  // The glass the scene shows through beyond the view window, where the art has one.
  std::span<const LayoutRect> windscreen = {};
};
inline constexpr ArtWindows kAtvArtWindows = {"atvfwdn.pcx", kAtvArtRects, kAtvTexts, kAtvLamps, kAtvReadouts};
inline constexpr ArtWindows kArtWindows[] = {
    {"intfwdn.pcx", kInterceptorArtRects, kInterceptorTexts, kInterceptorLamps, kInterceptorReadouts,
     kInterceptorWindscreen},
    {"intrearn.pcx", kInterceptorRearArtRects, kInterceptorRearTexts, kInterceptorRearLamps, kInterceptorRearReadouts,
     kInterceptorRearWindscreen},
    {"shfwdn.pcx", kShuttleArtRects, kShuttleTexts, kShuttleLamps, kShuttleReadouts},
    kAtvArtWindows,
    {"dhturret.pcx", kTurretArtRects, kTurretTexts, kTurretLamps, {}},
    {"DHBRIDGE.PCX", kBridgeArtRects, {}, {}, {}},
};
