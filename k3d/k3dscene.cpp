// The scene pass: per-point work in float, per-polygon depth in 16.16, instances culled whole
// before their points go to view space, far polygons drawn first (no depth buffer).
#include "k3d/k3dscene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "host/clock.h"
#include "i32/console.h"
#include "i32/video.h"
#include "k3d/k3dd3d.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dobject.h"
#include "k3d/k3draster.h"

// Each pass walks the registered instances, refreshes the animated ones, culls, and gathers the
// surviving polygons as pointers into one draw list. PolyScan then sorts that list by view depth
// and takes each polygon through near clip, projection, fog and screen clip, using two shared work
// polygons, before handing it to the device, the host's callback or the rasteriser. The list, its
// count and the settings are globals, so a pass is neither reentrant nor independent of what the
// host set beforehand. Line drawing has its own path with its own clipping.
extern char** environ;

K3dInstance* g_k3d_viewer_instance = nullptr;
// Must be set before a pass: at 0 the distance tests reject practically everything but the
// viewer's own instance.
float g_k3d_far = 0;
int32_t g_k3d_fog_range = kK3dDefaultFogRange;
int32_t g_k3d_projection_shift = 0;
float g_k3d_specular_exponent = 1.0f;
int32_t g_k3d_no_sort = 0;
K3dPolygon** g_k3d_draw_list = nullptr;
int32_t g_k3d_draw_count = 0;
int32_t g_k3d_timing = 0;
uint32_t g_k3d_transform_ms = 0;
uint32_t g_k3d_draw_ms = 0;
int32_t g_k3d_render_mode = kK3dModeSoftware;
K3dSceneDrawFn g_k3d_scene_draw = nullptr;

namespace {

// Latched by k3dStop, so that a later k3dStart does not reopen the log and overwrite it;
// k3dResetScene clears it.
bool g_log_stopped = false;
bool g_list_full_logged = false;  // once a pass
std::vector<K3dPolygon*> g_default_list(kK3dDrawListSize);

K3dPolygon** draw_list() { return g_k3d_draw_list ? g_k3d_draw_list : g_default_list.data(); }

// trunc(v) held to 32 bits; not a number gives 0 (screen points of a line).
int32_t trunc32(double v) {
  if (!(v == v)) return 0;
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined; 1e12 becomes 2147483647.
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t far_fixed() { return k3dFixedOfFloat(g_k3d_far); }

// The environment has the name, compared without regard to case.
bool env_has(const char* name) {
  const size_t n = std::strlen(name);
  for (char** e = environ; e && *e; ++e) {
    const char* entry = *e;
    // An entry must be longer than the name and have "=" right after it: for "k3dlog", "K3DLOG=1"
    // matches and "k3dlogs=1" does not.
    if (std::strlen(entry) <= n || entry[n] != '=') continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = std::tolower(static_cast<unsigned char>(entry[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return true;
  }
  return false;
}

// Culled as a whole: too far, or wholly behind the viewer.
bool instance_out_of_range(const K3dInstance& inst, const K3dFrame& viewer) {
  const K3dFixedPoint extent_max{inst.extent[kExtXMax], inst.extent[kExtYMax], inst.extent[kExtZMax], 0};
  const int64_t r = k3dLengthEstimateFixed(extent_max);
  const K3dFixedPoint at{inst.frame.position.x, inst.frame.position.y, inst.frame.position.z, 0};
  K3dFixedPoint view;
  k3dTransformToViewFixed(&at, &view, 1, viewer);
  const int64_t d = k3dLengthEstimateFixed(view);
  // The sums are 64-bit, so adding the radius cannot wrap. With far 100 and radius 10, an instance
  // at distance 111 is dropped (101 > 100) and one at 109 stays.
  return d - r > far_fixed() || view.z + r < 0;
}

// Refreshes one instance and appends its visible polygons to the draw list. World data is
// recomputed for animated instances only; the others rely on what was put in place earlier. The
// viewer's instance skips the range cull, the view transform and the distance test, so its
// view_points are used as they stand.
void gather(K3dInstance& inst, const K3dFrame& viewer) {
  const bool animated = inst.flags & kK3dAnimated;
  const bool is_viewer = &inst == g_k3d_viewer_instance;
  const bool sub = inst.flags & kK3dSubInstanceFlag;
  if (animated) {
    if (!sub) k3dUpdateFrame3D(inst.frame);
    k3dPlaceInstancePoints(&inst, inst.points, inst.world_points, inst.point_count);
  }
  if (!is_viewer) {
    // Leaves before the lighting below as well, so a culled instance keeps its old light and
    // specular values.
    if (instance_out_of_range(inst, viewer)) return;
    k3dTransformPointsToView(inst.world_points, inst.view_points, inst.point_count, viewer);
  }
  K3dPolygon** list = draw_list();
  const K3dFrame& frame = k3dInstanceAxes(&inst);
  for (int i = 0; i < inst.polygon_count; ++i) {
    K3dPolygon& poly = *inst.polygons[i];
    if (poly.flags & kK3dPolySkipped || poly.vertex_count < 1) continue;
    if (!is_viewer && !k3dPolygonVisible(poly, inst.view_points)) continue;
    if (animated) k3dRotateToWorld(&poly.normal, &poly.world_normal, 1, frame);
    // Reads world_normal, so for an animated instance it has to follow the rotation to world
    // above.
    k3dRotateToView(&poly.world_normal, &poly.view_normal, 1, viewer);
    const K3dPoint& v = inst.view_points[poly.index[0]];
    const K3dPoint towards{-v.x, -v.y, -v.z, 0};
    // Kept polygons have a normal pointing away from the viewer. For a first vertex at (0, 0, 10),
    // normal (0, 0, 1) gives -10 and is kept, while (0, 0, -1) gives 10 and is dropped. The -0.1
    // also drops faces seen nearly edge-on.
    if (!(poly.flags & kK3dPolyDoubleSided) && k3dDot(towards, poly.view_normal) >= -0.1f) continue;
    if (animated && !is_viewer) {
      k3dPlaceInstancePoints(&inst, &poly.centre, &poly.world_centre, 1);
      poly.light = k3dPolygonLight(poly.world_normal);
    }
    // The z of view_centre is the key PolyScan sorts by, so it must be fresh before the polygon is
    // listed.
    k3dTransformPointsToView(&poly.world_centre, &poly.view_centre, 1, viewer);
    if (g_k3d_draw_count >= kK3dDrawListSize) {
      if (!g_list_full_logged) {
        i_fprintf(g_k3d_log, "PolyScan(): draw list full, polygons dropped\n");
        g_list_full_logged = true;
      }
      continue;
    }
    list[g_k3d_draw_count++] = &poly;
  }
  const int n = inst.point_count;
  if ((g_k3d_render_flags & kK3dRenderSmooth) && animated) {
    k3dRotateToWorld(inst.vertex_normals, inst.world_vertex_normals, n, frame);
    for (int p = 0; p < n; ++p) {
      inst.light[p] = k3dPointLight(inst.world_vertex_normals[p]);
      inst.specular[p] = g_k3d_render_flags & kK3dRenderSpecular
                             ? k3dSpecular(inst.world_vertex_normals[p], inst.world_points[p], viewer)
                             : 0.0f;
    }
  } else {
    // Clears specular left over from an earlier smooth pass; the light values are left alone.
    for (int p = 0; p < n; ++p) inst.specular[p] = 0.0f;
  }
}

// Per-point fog of the near-clipped polygon: true when any point lies past the fog start.
bool apply_fog(K3dWorkPolygon& work) {
  K3dObject& o = *work.poly.owner;
  const int n = work.poly.vertex_count;
  // Fog begins one fog range short of the far distance: far 100 with the default range of 10
  // starts it at 90.
  const int64_t start = int64_t{far_fixed()} - g_k3d_fog_range;
  int64_t distance[kK3dWorkVertices];
  bool fogged = false;
  for (int i = 0; i < n; ++i) {
    distance[i] = k3dFixedOfFloat(k3dLengthEstimate(o.view_points[work.poly.index[i]]));
    fogged |= distance[i] >= start;
  }
  // Nothing is written to the owner's fog array in this case, so its values may be stale and the
  // caller must heed the false result.
  if (!fogged) return false;
  // Taking 2.0 off the range brings full fog two units before the far distance. With far 100 and
  // range 10 the divisor is 8, so a point at 94 gets 31 * 4 / 8 = 15.5 and one at 98 gets 31.
  const int32_t divisor = k3dSaturate32(int64_t{g_k3d_fog_range} - 2 * kK3dOne);
  for (int i = 0; i < n; ++i) {
    int32_t& fog = o.fog[work.poly.index[i]];
    if (divisor <= 0)  // no band to fade across: past the start is fully fogged
      fog = distance[i] >= start ? 31 * kK3dOne : 0;
    else
      fog = k3dFixedMul(31 * kK3dOne, k3dFixedDiv(k3dSaturate32(distance[i] - start), divisor));
  }
  return true;
}

// Gives the clipped polygon its source's look while leaving its vertex count and indices as
// clipping made them. The texture and owner pointers are borrowed, not duplicated.
void copy_surface(const K3dPolygon& from, K3dPolygon& to) {
  to.colour = from.colour;
  to.light = from.light;
  to.owner = from.owner;
  to.texture = from.texture;
  to.texture_pixels = from.texture_pixels;
  to.texture_width_shift = from.texture_width_shift;
  to.texture_width = from.texture_width;
  to.texture_height = from.texture_height;
  to.texture_mask = from.texture_mask;
  to.flags = from.flags;
}

}  // namespace

void k3dStart(int force_log) {
  if (!g_k3d_log && !g_log_stopped && (force_log == 1 || env_has("k3dlog"))) {
    g_k3d_log = std::fopen("k3dlog.log", "w");
    i_fprintf(g_k3d_log, "Kivra3D v%s\n\n", "3.5");
    if (g_k3d_log) std::fflush(g_k3d_log);
  }
  k3dBuildTrigTables();
}

void k3dStop() {
  if (g_log_stopped) return;
  // Set even when no log is open, so stopping before any start also keeps the log from opening
  // later.
  g_log_stopped = true;
  if (g_k3d_log) {
    std::fflush(g_k3d_log);
    std::fclose(g_k3d_log);
    g_k3d_log = nullptr;
  }
}

int k3dSetRenderMode(int32_t mode) {
  if (mode == kK3dModeSoftware) {
    g_k3d_render_mode = kK3dModeSoftware;
  } else if (mode == kK3dModeDirect3D) {
    // A failed device start leaves the previous mode in force.
    if (!k3dD3DStart()) return 0;
    g_k3d_render_mode = kK3dModeDirect3D;
  }
  return 1;
}

void k3dSetFogRange(float factor) {
  if (g_k3d_render_mode != kK3dModeSoftware) return;
  // Uses the far distance as it is now, so call this again after changing it. Far 200 with factor
  // 0.25 gives a range of 50, and fog from 150 on.
  g_k3d_fog_range = k3dFixedOfFloat(static_cast<double>(g_k3d_far) * factor);
}

bool k3dPolygonVisible(const K3dPolygon& poly, const K3dPoint* view_points) {
  for (int i = 0; i < poly.vertex_count; ++i) {
    const K3dPoint& p = view_points[poly.index[i]];
    // This one vertex settles the answer; later vertices are not looked at, even if they are
    // nearer. A polygon with no vertex at or beyond the near plane falls through to false.
    if (p.z >= kK3dNearZ) return !(k3dLengthEstimate(p) > g_k3d_far);
  }
  return false;
}

// Takes the half vector between the light direction and the direction to the viewer, and raises
// its cosine with the normal to the specular exponent: a cosine of 0.5 with exponent 2 gives 0.25.
// Negative cosines are held at 0, which also keeps pow off a negative base.
float k3dSpecular(const K3dPoint& normal, const K3dPoint& point, const K3dFrame& viewer) {
  const double scale = 1.0 / 65536.0;
  K3dPoint v{static_cast<float>(viewer.position.x * scale) - point.x,
             static_cast<float>(viewer.position.y * scale) - point.y,
             static_cast<float>(viewer.position.z * scale) - point.z, 0};
  k3dNormalize(v);
  K3dPoint h{g_k3d_light_direction.x + v.x, g_k3d_light_direction.y + v.y, g_k3d_light_direction.z + v.z, 0};
  k3dNormalize(h);
  return std::pow(std::max(k3dDot(h, normal), 0.0f), g_k3d_specular_exponent);
}

void PolyScan(const K3dFrame& viewer, const K3dViewport& viewport) {
  g_k3d_draw_count = 0;
  g_list_full_logged = false;
  const uint32_t transform_start = g_k3d_timing ? host_time_ms() : 0;
  for (K3dInstance* inst : g_k3d_instances)
    if (inst) gather(*inst, viewer);
  // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
  if (g_k3d_timing) g_k3d_transform_ms += host_time_ms() - transform_start;

  const uint32_t draw_start = g_k3d_timing ? host_time_ms() : 0;
  K3dPolygon** list = draw_list();
  const bool device = g_k3d_render_mode == kK3dModeDirect3D;
  // Software mode sorts regardless of g_k3d_no_sort, since nearer polygons must be painted over
  // farther ones. The stable sort keeps gathering order for equal depths, so such polygons do not
  // swap places between otherwise equal passes.
  if (!device || !g_k3d_no_sort)
    std::stable_sort(list, list + g_k3d_draw_count,
                     [](const K3dPolygon* a, const K3dPolygon* b) { return a->view_centre.z > b->view_centre.z; });
  if (device && g_k3d_d3d_device) {
    if (const uint32_t code = g_k3d_d3d_device->BeginScene()) v_ddFail("PolyScan(): BeginScene() failed", code);
  }
  // Both work polygons are reused for every list entry, so a drawing callback must finish with its
  // polygon before it returns.
  K3dWorkPolygon& near = g_k3d_work[0];
  K3dWorkPolygon& out = g_k3d_work[1];
  for (int i = 0; i < g_k3d_draw_count; ++i) {
    K3dPolygon& poly = *list[i];
    k3dClipNear(poly, near);
    if (near.poly.vertex_count == 0) continue;
    k3dProject(near, viewport, g_k3d_projection_shift);
    // Works on the corners the near clip left, and comes before the screen clip, which produces
    // the polygon that is drawn.
    const bool fogged = apply_fog(near);
    k3dClipScreen(near, out, viewport);
    if (out.poly.vertex_count == 0) continue;
    copy_surface(poly, out.poly);
    if (device)
      k3dD3DDrawPolygon(out);
    else if (g_k3d_scene_draw)
      g_k3d_scene_draw(out, fogged);
    else
      k3dPolyScan(out, fogged);
  }
  if (device && g_k3d_d3d_device) g_k3d_d3d_device->EndScene();
  if (g_k3d_timing) g_k3d_draw_ms += host_time_ms() - draw_start;
}

void k3dDrawLine3D(const K3dFrame& viewer, const K3dViewport& viewport, const K3dPoint& a,
                   const K3dPoint& b, int colour) {
  if (g_k3d_render_mode == kK3dModeDirect3D) return;
  K3dPoint v[2];
  const K3dPoint world[2] = {a, b};
  k3dTransformPointsToView(world, v, 2, viewer);
  // Cut at the near plane, so that no end projects through z 0.
  if (!(v[0].z >= kK3dNearZ) && !(v[1].z >= kK3dNearZ)) return;
  for (int k = 0; k < 2; ++k) {
    if (v[k].z >= kK3dNearZ) continue;
    const K3dPoint& in = v[1 - k];
    // At most one end is behind here, so the divisor cannot be 0. With ends at z 4.8 and -3.2, t =
    // (0.8 - 4.8) / (-3.2 - 4.8) = 0.5. The new z is assigned as the constant rather than
    // computed, which avoids rounding below the plane.
    const float t = (kK3dNearZ - in.z) / (v[k].z - in.z);
    v[k] = {in.x + t * (v[k].x - in.x), in.y + t * (v[k].y - in.y), kK3dNearZ, 0};
  }
  const double scale = std::ldexp(1.0, g_k3d_projection_shift);
  double x0 = v[0].x / v[0].z * scale + viewport.centre_x, y0 = v[0].y / v[0].z * scale + viewport.centre_y;
  double x1 = v[1].x / v[1].z * scale + viewport.centre_x, y1 = v[1].y / v[1].z * scale + viewport.centre_y;
  // Cut to the viewport, so that a far-off end costs no more than the pixels drawn.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  // Parametric clipping against left, right, top and bottom: negative p means the line enters
  // across that edge, positive that it leaves. For x from -100 to 300 and x_min 0, t = -100 / -400
  // = 0.25, so drawing starts at x 0.
  const double p[4] = {-dx, dx, -dy, dy};
  // The 0.999 keeps the whole last pixel: with x_max 199 the cut falls at 199.999, which truncates
  // to 199.
  const double q[4] = {x0 - viewport.x_min, viewport.x_max + 0.999 - x0, y0 - viewport.y_min,
                       viewport.y_max + 0.999 - y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      // The line runs parallel to this edge, so it is either wholly outside or not limited by it.
      if (q[k] < 0) return;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  v_Line(trunc32(x0 + t0 * dx), trunc32(y0 + t0 * dy), trunc32(x0 + t1 * dx), trunc32(y0 + t1 * dy), colour);
}

// Does not close an open log or free any list; a host's draw list is merely let go and stays the
// host's.
void k3dResetScene() {
  g_k3d_viewer_instance = nullptr;
  g_k3d_far = 0;
  g_k3d_fog_range = kK3dDefaultFogRange;
  g_k3d_projection_shift = 0;
  g_k3d_specular_exponent = 1.0f;
  g_k3d_no_sort = 0;
  g_k3d_draw_list = nullptr;
  g_k3d_draw_count = 0;
  g_k3d_timing = 0;
  g_k3d_transform_ms = 0;
  g_k3d_draw_ms = 0;
  g_k3d_render_mode = kK3dModeSoftware;
  g_k3d_scene_draw = nullptr;
  g_log_stopped = false;
  g_list_full_logged = false;
}
