// The endless cloud layer over a planet surface: a horizontal plane at g_cloud_height whose
// texels lighten or tint the pixels behind it through the brightness table. Every screen line
// parallel to the horizon has one depth on the plane, so the screen is swept by staircase
// lines parallel to it, each textured linearly between the plane points of its two end rays.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

// The layer's world height (C<n> on the command line sets it to n x 9).
extern int32_t g_cloud_height;
constexpr int32_t kCloudHeightInitial = 99000;

// The eye's place over the texture, made each frame: the texture point under the eye (world
// units / 256, negated) and the layer's height over the eye in world units x 256.
struct CloudOffset {
  int32_t u = 0;
  int32_t v = 0;
  int64_t height = 0;
};
extern CloudOffset g_cloud_offset;

// The layer for the frame's world-to-camera matrix, textured with g_current_texture (256 x 128
// brightness rows).
void cloud_plane_draw(const Matrix34& camera);

// One staircase line from pixel (x0, y0), on an edge of the window, toward (x1, y1) on another:
// count columns (or rows) along the offsets from the line's first entry. 0 when count < 4.
int cloud_line_draw(const Matrix34& camera, int x0, int y0, int x1, int y1, int count, const int* offsets);
// The texture points (16.16 texels) where two camera-space rays meet the layer; 0 when either
// runs nearly parallel to it or meets it behind the eye.
int cloud_ray_pair(const Vec3& start, const Vec3& end, int32_t start_uv[2], int32_t end_uv[2], const Matrix34& camera,
                   const CloudOffset& offset);
// Shades count - 1 pixels from first along the offsets through the brightness rows of the texels
// met stepping linearly from the start to the end point.
void cloud_span(int count, int32_t u_start, int32_t v_start, int32_t u_end, int32_t v_end, const uint8_t* texels,
                uint8_t* first, const int* offsets);

// How the screen is swept: shallow (by columns) or steep (by rows), the horizon's rise d across
// the sweep's length (|d| capped so every run keeps a pixel), and s = 1 when d >= 0.
struct CloudSweep {
  int steep = 0;
  int d = 0;
  int s = 1;
};
// The sweep of the camera's horizon in the window; 0 when the layer is not drawn.
int cloud_sweep_choose(const Matrix34& camera, CloudSweep* sweep);
// The staircase of a horizon rising d pixels across length + 1: the run lengths, ended by a
// 0, into runs (d + 3 entries); the number of runs before the 0.
int cloud_staircase(int d, int length, int* runs);

// The edge ray of a window edge ('t', 'b' per column; 'l', 'r' per row), or null past the table.
const Vec3* cloud_edge_ray(char edge, int index);
// Back to the start of a run: the height, the offset and the edge rays (tests).
void clouds_reset();
