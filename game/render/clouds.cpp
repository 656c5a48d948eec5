// The cloud layer: edge rays, the staircase sweep and the textured spans.
#include "render/clouds.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/planet.h"
#include "render/ramps.h"
#include "render/region_draw.h"
#include "render/renderstate.h"
#include "render/scene.h"

int32_t g_cloud_height = kCloudHeightInitial;
CloudOffset g_cloud_offset;

namespace {

// Below this up component (2.30) a slope is not taken from the axis.
constexpr int32_t kAxisFlat = 0x200;
// Rays within about 1/256 of the plane do not meet it usefully.
constexpr int64_t kParallelLow = -0x400000;
constexpr int64_t kParallelHigh = 0x3FFFFF;
constexpr int kShortestLine = 4;
constexpr int kTexelColumns = kCloudWidth;
constexpr int kTexelRowMask = kCloudHeight - 1;
constexpr int kTexelColumnMask = kCloudWidth - 1;
// The brightness table has 64 rows: a texel indexes one of them.
constexpr int kBrightnessRowMask = 63;

struct EdgeRays {
  std::vector<Vec3> top, bottom, left, right;
};
EdgeRays g_rays;

// The working tables of a frame, sized from the frame buffer.
std::vector<int> g_boundaries, g_runs, g_offsets;

void build_rays(int width, int height) {
  const int hw = width >> 1, hh = height >> 1;
  g_rays.top.resize(size_t(width));
  g_rays.bottom.resize(size_t(width));
  g_rays.left.resize(size_t(height));
  g_rays.right.resize(size_t(height));
  for (int x = 0; x < width; ++x) {
    g_rays.top[size_t(x)] = vec_normalize(Vec3{x - hw, hh, hw});
    g_rays.bottom[size_t(x)] = vec_normalize(Vec3{x - hw, hh - (height - 1), hw});
  }
  for (int y = 0; y < height; ++y) {
    g_rays.left[size_t(y)] = vec_normalize(Vec3{-hw, hh - y, hw});
    g_rays.right[size_t(y)] = vec_normalize(Vec3{width - 1 - hw, hh - y, hw});
  }
}

const Vec3* ray_from(const std::vector<Vec3>& table, int i) {
  return i >= 0 && size_t(i) < table.size() ? &table[size_t(i)] : nullptr;
}

// The ray through a point on an edge of the window, tested in the order left, top, right,
// bottom; null for a point on none of them.
const Vec3* edge_ray(int x, int y) {
  if (x == 0) return ray_from(g_rays.left, y);
  if (y == g_clip_window.ymin) return ray_from(g_rays.top, x);
  if (x == g_screen_width - 1) return ray_from(g_rays.right, y);
  if (y == g_clip_window.ymax) return ray_from(g_rays.bottom, x);
  return nullptr;
}

// The ray's component along column j of the camera's rotation (a world axis), 2.30.
int64_t axis_part(const Vec3& r, const Matrix34& camera, int j) {
  return ((int64_t{r.x} * camera.m[0][j] >> 32) + (int64_t{r.y} * camera.m[1][j] >> 32) +
          (int64_t{r.z} * camera.m[2][j] >> 32)) *
         4;
}

// Bits 18..49 of (c x t x 4) less the offset in its high word: the plane point along one axis
// in 16.16 texels. Worked modulo 2^64, as the 64-bit product wraps.
int32_t texture_axis(int64_t c, int64_t t, int32_t offset) {
  uint64_t p = uint64_t(c) * uint64_t(t) * 4u;
  p -= uint64_t(int64_t{offset}) << 32;
  return int32_t(uint32_t(p >> 18));
}

bool ray_point(const Vec3& r, int32_t uv[2], const Matrix34& camera, const CloudOffset& offset) {
  const int64_t h = axis_part(r, camera, 2);
  if (h > kParallelLow && h < kParallelHigh) return false;
  const int64_t t = offset.height * (int64_t{1} << 14) / h;
  if (t < 1) return false;
  uv[0] = texture_axis(axis_part(r, camera, 0), t, offset.u);
  uv[1] = texture_axis(axis_part(r, camera, 1), t, offset.v);
  return true;
}

// The window the sweep covers: the frame buffer's columns and rows 0 .. clip ymax. Any other
// clip window gets no layer.
bool window_fits() {
  const ClipWindow& c = g_clip_window;
  return g_frame_buffer && g_screen_width >= 2 && g_screen_height >= 2 && c.xmin == 0 &&
         c.xmax == g_screen_width - 1 && c.ymin == 0 && c.ymax >= 1 && c.ymax < g_screen_height;
}

int abs_saturated(int64_t v) { return int(std::min<int64_t>(v < 0 ? -v : v, INT32_MAX)); }

// The offsets of the staircase's pixels, one per column (shallow) or row (steep).
void staircase_offsets(const CloudSweep& sweep, int runs) {
  const int along = sweep.steep ? g_screen_pitch : 1;
  const int across = sweep.steep ? (sweep.s ? 1 : -1) : (sweep.s ? g_screen_pitch : -g_screen_pitch);
  int offset = 0;
  size_t k = 0;
  for (int r = 0; r < runs; ++r) {
    for (int i = 0; i < g_runs[size_t(r)] && k < g_offsets.size(); ++i) {
      offset += along;
      g_offsets[k++] = offset;
    }
    offset += across;
  }
}

// The sweep of step 5: the start point slides along one edge and then the next, the end point
// likewise, and each position gives one line. Rows and columns are exchanged in the steep case.
void sweep_lines(const Matrix34& camera, const CloudSweep& sweep, int runs) {
  const int xmax = g_screen_width - 1, ymax = g_clip_window.ymax;
  // Across: the coordinate stepped by rows (shallow) or columns (steep); along: the other.
  const int across_last = sweep.steep ? xmax : ymax;
  int across = 0, far_across = 0, step = 1, turning = across_last;
  if (sweep.s) {
    across = far_across = across_last;
    step = -1;
    turning = 0;
  }
  if (!sweep.steep && !sweep.s) across = g_clip_window.ymin;
  int along_start = 0, along_end = g_runs[0];
  int r0 = 0, r1 = 1;
  do {
    const int count = along_end + 1 - along_start;
    const int* offsets = &g_offsets[size_t(along_start)];
    if (sweep.steep)
      cloud_line_draw(camera, across, along_start, far_across, along_end, count, offsets);
    else
      cloud_line_draw(camera, along_start, across, along_end, far_across, count, offsets);
    if (across != turning) {
      across += step;
    } else {
      along_start += g_runs[size_t(r0)];
      ++r0;
    }
    if (r1 != runs) {
      along_end += g_runs[size_t(r1)];
      ++r1;
    } else {
      far_across += step;
    }
  } while (r0 != r1);
}

}  // namespace

int cloud_staircase(int d, int length, int* runs) {
  std::vector<int>& b = g_boundaries;
  if (b.size() < size_t(d) + 3) b.resize(size_t(d) + 3);
  interpolate_ints(b.data(), 0, length, d + 2);
  for (int i = 0; i <= d; ++i) runs[i] = b[size_t(i) + 1] - b[size_t(i)];
  runs[d + 1] = length - b[size_t(d) + 1];
  runs[d + 2] = 0;
  int n = 0;
  while (runs[n] != 0) ++n;
  return n;
}

int cloud_sweep_choose(const Matrix34& camera, CloudSweep* sweep) {
  const int32_t ux = camera.m[0][2], uy = camera.m[1][2], uz = camera.m[2][2];
  const int width = g_screen_width, ymax = g_clip_window.ymax;
  const int32_t hw = g_view_window.half_width, hh = g_view_window.half_height;
  int64_t d = 0;
  bool shallow = false;
  if (std::abs(int64_t{uy}) > kAxisFlat) {
    const int32_t sum = int32_t((int64_t{ux} + uz) >> 1), difference = int32_t((int64_t{ux} - uz) >> 1);
    d = int64_t{fixed_muldiv(sum, hw, uy >> 1)} + fixed_muldiv(difference, hw, uy >> 1);
    shallow = abs_saturated(d) <= width;
  }
  if (!shallow) {
    if (std::abs(int64_t{ux}) > kAxisFlat) {
      d = 2 * int64_t{fixed_muldiv(uy, hh, ux)};
      if (abs_saturated(d) >= ymax) return 0;
    } else {
      // Looking straight up or down at the layer: it lies nearly parallel to the screen,
      // where plain rows are exact.
      d = 0;
      shallow = true;
    }
  }
  sweep->steep = !shallow;
  sweep->s = d >= 0;
  // A staircase holds at most one run per pixel of its length.
  sweep->d = std::min(abs_saturated(d), (shallow ? width - 1 : ymax) - 2);
  return 1;
}

void cloud_plane_draw(const Matrix34& camera) {
  const Vec3& e = g_eye_point;
  g_cloud_offset.u = int32_t(-int64_t{e.x} >> 8);
  g_cloud_offset.v = int32_t(-int64_t{e.y} >> 8);
  g_cloud_offset.height = (int64_t{g_cloud_height} - e.z) * 256;
  if (!window_fits()) return;
  if (!g_span_tables_built) {
    build_rays(g_screen_width, g_screen_height);
    g_span_tables_built = 1;
  }
  CloudSweep sweep;
  if (!cloud_sweep_choose(camera, &sweep)) return;
  const int length = sweep.steep ? g_clip_window.ymax : g_screen_width - 1;
  if (g_runs.size() < size_t(sweep.d) + 3) g_runs.resize(size_t(sweep.d) + 3);
  if (g_offsets.size() < size_t(length)) g_offsets.resize(size_t(length));
  const int runs = cloud_staircase(sweep.d, length, g_runs.data());
  staircase_offsets(sweep, runs);
  sweep_lines(camera, sweep, runs);
}

int cloud_line_draw(const Matrix34& camera, int x0, int y0, int x1, int y1, int count, const int* offsets) {
  if (count < kShortestLine) return 0;
  const Vec3* start = edge_ray(x0, y0);
  const Vec3* end = edge_ray(x1, y1);
  const Bitmap* texture = g_current_texture;
  if (!start || !end || !texture || texture->width != kCloudWidth || texture->height != kCloudHeight) return 1;
  int32_t a[2], b[2];
  if (!cloud_ray_pair(*start, *end, a, b, camera, g_cloud_offset)) return 1;
  cloud_span(count, a[0], a[1], b[0], b[1], texture->rows[0], g_screen_rows[y0] + x0, offsets);
  return 1;
}

int cloud_ray_pair(const Vec3& start, const Vec3& end, int32_t start_uv[2], int32_t end_uv[2], const Matrix34& camera,
                   const CloudOffset& offset) {
  return ray_point(end, end_uv, camera, offset) && ray_point(start, start_uv, camera, offset);
}

void cloud_span(int count, int32_t u_start, int32_t v_start, int32_t u_end, int32_t v_end, const uint8_t* texels,
                uint8_t* first, const int* offsets) {
  if (count < 2) return;
  const int64_t steps = int64_t{count} * 65536;
  const uint32_t du = uint32_t((int64_t{u_end} - u_start) * 65536 / steps);
  const uint32_t dv = uint32_t((int64_t{v_end} - v_start) * 65536 / steps);
  uint32_t u = uint32_t(u_start), v = uint32_t(v_start);
  uint8_t* const base = first - offsets[0];
  for (int k = 0; k < count - 1; ++k) {
    const uint8_t texel = texels[((v >> 16) & kTexelRowMask) * kTexelColumns + ((u >> 16) & kTexelColumnMask)];
    uint8_t* p = base + offsets[k];
    *p = g_brightness_table[texel & kBrightnessRowMask][*p];
    u += du;
    v += dv;
  }
}

const Vec3* cloud_edge_ray(char edge, int index) {
  switch (edge) {
    case 't': return ray_from(g_rays.top, index);
    case 'b': return ray_from(g_rays.bottom, index);
    case 'l': return ray_from(g_rays.left, index);
    case 'r': return ray_from(g_rays.right, index);
    default: return nullptr;
  }
}

void clouds_reset() {
  g_cloud_height = kCloudHeightInitial;
  g_cloud_offset = CloudOffset{};
  g_rays = EdgeRays{};
  g_span_tables_built = 0;
}
