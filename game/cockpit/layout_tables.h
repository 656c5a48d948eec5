// The rectangles and anchors of the cockpit displays in the 640x480 design grid, shared by the
// displays and by the data builder, which checks that each lies inside a window (colour 0) of
// its view's cockpit art. Corners are inclusive.
#pragma once

struct LayoutRect {
  int x0, y0, x1, y1;
};

// The 3D view window of each display: normal layout, then the full-view layout.
inline constexpr LayoutRect kInterceptorView[2] = {{220, 30, 420, 193}, {220, 170, 420, 333}};
inline constexpr LayoutRect kInterceptorRearView[2] = {{245, 30, 395, 193}, {220, 170, 420, 333}};
inline constexpr LayoutRect kShuttleView[2] = {{0, 0, 639, 240}, {0, 84, 639, 324}};
inline constexpr LayoutRect kAtvView = {203, 104, 432, 257};
inline constexpr LayoutRect kBridgeView[2] = {{0, 118, 639, 319}, {0, 140, 639, 341}};
// The bridge's viewscreen in its art: colour 0 there and nowhere above row 90.
inline constexpr int kBridgeArtTop = 90;

// The comms window's top row per display (it runs to the bottom row, except on the bridge).
inline constexpr int kCommsTopFromBottom = 15;     // the generic view, the interceptor, the ATV
inline constexpr int kShuttleCommsTopFromBottom = 16;
inline constexpr LayoutRect kBridgeComms = {0, 0, 639, 8};

// The turret seat's threat lamps.
enum class ThreatLamp { kTrack, kLock, kLaunch };
struct TurretLamp {
  LayoutRect box;
  ThreatLamp lamp;
};
inline constexpr TurretLamp kTurretLamps[3] = {
    {{283, 376, 297, 382}, ThreatLamp::kTrack},
    {{313, 376, 326, 382}, ThreatLamp::kLock},
    {{344, 376, 357, 382}, ThreatLamp::kLaunch},
};

// The rectangles each art must show through its windows, by art file.
struct ArtWindows {
  const char* art;
  const LayoutRect* rects;
  int count;
};
inline constexpr LayoutRect kInterceptorArtRects[] = {kInterceptorView[0], {0, 465, 639, 479}};
inline constexpr LayoutRect kInterceptorRearArtRects[] = {kInterceptorRearView[0], {0, 465, 639, 479}};
inline constexpr LayoutRect kShuttleArtRects[] = {kShuttleView[0], {0, 464, 639, 479}};
inline constexpr LayoutRect kAtvArtRects[] = {kAtvView, {0, 465, 639, 479}};
inline constexpr LayoutRect kTurretArtRects[] = {
    kTurretLamps[0].box, kTurretLamps[1].box, kTurretLamps[2].box, {0, 465, 639, 479}};
inline constexpr ArtWindows kArtWindows[] = {
    {"intfwdn.pcx", kInterceptorArtRects, 2},
    {"intrearn.pcx", kInterceptorRearArtRects, 2},
    {"shfwdn.pcx", kShuttleArtRects, 2},
    {"atvfwdn.pcx", kAtvArtRects, 2},
    {"dhturret.pcx", kTurretArtRects, 4},
};
