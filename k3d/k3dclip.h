// Polygon clipping and projection of the 3D library: the near plane in view space, the
// projection to the screen with the perspective terms of the texture coordinates, and the
// viewport in screen space. The steps work on working polygons of fixed capacity; the
// vertices that clipping makes are appended after the owner's points (and its texture
// coordinates), in the slack of its arrays, starting again for every polygon.
#pragma once
#include <cstdint>

#include "k3d/k3drecords.h"

constexpr float kK3dNearZ = 0.8f;

// Vertices a working polygon holds.
constexpr int kK3dWorkVertices = 128;
// Vertices (and texture coordinates) clipping may add to one polygon: the 1024 bytes of slack
// after the 20-byte screen points and texture coordinates hold 51.
constexpr int kK3dClipSlack = static_cast<int>(kK3dSlackBytes / sizeof(K3dScreenPoint));

// A polygon record whose vertex and texture index lists are its own fixed arrays.
struct K3dWorkPolygon {
  K3dPolygon poly;
  int32_t index[kK3dWorkVertices] = {};
  int32_t texture_index[kK3dWorkVertices] = {};

  K3dWorkPolygon() {
    poly.index = index;
    poly.texture_index = texture_index;
  }
  K3dWorkPolygon(const K3dWorkPolygon&) = delete;
  K3dWorkPolygon& operator=(const K3dWorkPolygon&) = delete;
};

// The library's two working polygons: the near clip's result, and the viewport clip's.
extern K3dWorkPolygon g_k3d_work[2];

// Inclusive bounds, and the centre the projection adds.
struct K3dViewport {
  int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int32_t centre_x = 0, centre_y = 0;
};

// Polygons the viewport clip rejected whole.
extern int32_t g_k3d_clip_rejected;

// The polygon's vertex lists (with their new vertices) into the working polygon, with its
// owner and flags. A polygon that would outgrow the working polygon or the slack comes out
// with no vertices (logged once).
void k3dClipNear(K3dPolygon& poly, K3dWorkPolygon& work);
// Screen points, and for a textured polygon the perspective terms of its texture corners.
// A view z below 0 ends the program ("z out of bounds: %.3f").
void k3dProject(K3dWorkPolygon& work, const K3dViewport& viewport, int32_t shift);
// The viewport clip of work into result (its lists, count, owner and flags).
void k3dClipScreen(K3dWorkPolygon& work, K3dWorkPolygon& result, const K3dViewport& viewport);
// One boundary each, in place.
void k3dClipRight(K3dWorkPolygon& work, const K3dViewport& viewport);
void k3dClipTop(K3dWorkPolygon& work, const K3dViewport& viewport);
void k3dClipLeft(K3dWorkPolygon& work, const K3dViewport& viewport);
void k3dClipBottom(K3dWorkPolygon& work, const K3dViewport& viewport);

// Back to the start (tests).
void k3dResetClip();
