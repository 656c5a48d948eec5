// Helpers of the 3D library's drawing tests: a video mode on the headless window, polygons
// built straight in view space, the clipping and drawing steps a scene pass takes for one
// polygon, and the back buffer read back (and saved as a picture for a person to look at).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "i32/video.h"
#include "i32/winmain.h"
#include "k3d/k3dclip.h"
#include "k3d/k3dd3d.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3draster.h"
#include "k3d/k3dtexture.h"
#include "tests/k3d/k3d_fixture.h"
#include "tools/k3d_writer.h"
#include "tools/pcx_writer.h"

// Switches the headless window to the video mode (6: the windowed bitmap mode, 20: the
// exclusive full-screen one, 1: 320 x 200).
inline void set_video_mode(int mode) {
  if (!g_main_window) {
    i_InitApplication();
    i_InitInstance(1);
  }
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(mode);
}

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The back buffer, rows of its width.
inline Frame read_back() {
  Frame f;
  v_SurfaceDesc d{};
  d.flags = VFLG_BACKBUFFER | VFLG_READACCESS;
  if (!v_SurfaceLock(&d)) return f;
  f.width = d.width;
  f.height = d.height;
  f.pixels.resize(size_t(d.width) * size_t(d.height));
  for (int y = 0; y < d.height; ++y)
    std::memcpy(&f.pixels[size_t(y) * size_t(d.width)], d.pixels + size_t(y) * size_t(d.stride), size_t(d.width));
  v_ReleaseSurfaceLock(&d);
  return f;
}

// Fills the whole back buffer, the padding of its rows included.
inline void clear_back(uint8_t colour) {
  v_SurfaceDesc d{};
  d.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
  if (!v_SurfaceLock(&d)) return;
  std::memset(d.pixels, colour, size_t(d.stride) * size_t(d.height));
  v_ReleaseSurfaceLock(&d);
}

// 64-bit FNV-1a of the frame: the golden value a frame is compared with.
inline uint64_t frame_hash(const Frame& f) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : f.pixels) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// Leaves the frame as a PCX picture in the build tree, with a palette that tells the colour
// bands of the test textures apart.
inline void save_frame(const Frame& f, const std::string& name) {
  PcxPicture p;
  p.width = f.width;
  p.height = f.height;
  p.pixels = f.pixels;
  // Greys, with the bands at 160 and 192 in warm colours.
  for (int c = 0; c < 256; ++c) {
    const int warm = c >= 160 && c < 224 ? (c & 31) * 2 : -1;
    p.palette[size_t(3 * c)] = uint8_t(warm >= 0 ? 63 : c / 4);
    p.palette[size_t(3 * c + 1)] = uint8_t(warm >= 0 ? warm : c / 4);
    p.palette[size_t(3 * c + 2)] = uint8_t(warm >= 0 ? 0 : c / 4);
  }
  const std::vector<uint8_t> bytes = pcx_encode(p);
  std::ofstream(std::string(VORK_BINARY_DIR) + "/tests/k3d/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 64 x 64 texture of squares: colours of the band at 160 across, of the band at 32 down.
inline std::vector<uint8_t> squares_texture() {
  std::vector<uint8_t> t(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) t[size_t(y * 64 + x)] = uint8_t(((x / 8 + y / 8) & 1) ? 160 + x / 2 : 32 + y / 2);
  return t;
}

// A library of the square model "QUAD.3D" (corners at +-1 in x and y, one face textured across
// with "SQUARES.PCX", the squares texture, once).
inline std::vector<LibraryRecord> squares_quad_records() {
  PcxPicture squares;
  squares.width = squares.height = 64;
  squares.pixels = squares_texture();
  K3dModelFile quad;
  quad.points = {k3d_point(-1, -1, 0), k3d_point(1, -1, 0), k3d_point(1, 1, 0), k3d_point(-1, 1, 0)};
  quad.records = {k3d_polygon("face", {0, 1, 2, 3}, 7, "SQUARES.PCX", {0, 0, 64, 0, 64, 64, 0, 64})};
  return {{"SQUARES.PCX", pcx_encode(squares)}, {"QUAD.3D", k3d_model_image(quad)}};
}

// A texture entry over pixels the caller keeps.
inline K3dTexture texture_of(std::vector<uint8_t>& pixels, int width, int height, const char* name = "TEST") {
  K3dTexture t;
  std::strncpy(t.name, name, kK3dTextureNameMax);
  t.pixels = pixels.data();
  t.width = width;
  t.height = height;
  t.width_shift = 1;
  while ((1 << t.width_shift) < width) ++t.width_shift;
  t.mask = width * height - 1;
  return t;
}

inline void apply_texture(K3dPolygon* p, const K3dTexture& t) {
  p->flags = (p->flags | kK3dPolyTextured) & ~kK3dPolyUntextured;
  p->texture = const_cast<K3dTexture*>(&t);
  p->texture_pixels = t.pixels;
  p->texture_width_shift = t.width_shift;
  p->texture_width = t.width;
  p->texture_height = t.height;
  p->texture_mask = t.mask;
}

// A view-space corner: position, texture coordinates in texels, light (16.16).
struct ViewVertex {
  float x, y, z;
  int32_t u = 0, v = 0;
  int32_t light = 0;
};

// A registered object of one polygon whose view points are the corners given (its texture
// coordinates are the polygon's first eight records).
inline K3dObject* view_object(const std::vector<ViewVertex>& corners, int32_t colour = 0) {
  K3dObject* o = k3dAllocObject("VIEW", kK3dPlaceOnce);
  const int n = int(corners.size());
  o->point_count = n;
  o->polygon_count = 1;
  k3dInitializeObject3D(o);
  K3dPolygon* p = o->polygons[0];
  p->vertex_count = n;
  k3dInitializePoly3D(p);
  p->colour = colour;
  for (int i = 0; i < n; ++i) {
    const ViewVertex& c = corners[size_t(i)];
    o->view_points[i] = {c.x, c.y, c.z, 0};
    o->light[i] = c.light;
    p->index[i] = i;
    p->texture_index[i] = i < 8 ? i : 0;
    if (i < 8) {
      o->texture_coords[i].u = c.u;
      o->texture_coords[i].v = c.v;
    }
  }
  k3dRegisterObjects(o);
  return o;
}

constexpr K3dViewport kScreen640{0, 639, 0, 479, 320, 240};

// The steps of a scene pass for one polygon, without fog: near clip, projection, viewport
// clip, then the rasteriser (or the device). The vertices drawn.
inline int draw_polygon(K3dPolygon& poly, const K3dViewport& viewport, int32_t shift, bool device = false,
                        int fogged = 0) {
  K3dWorkPolygon& near = g_k3d_work[0];
  K3dWorkPolygon& out = g_k3d_work[1];
  k3dClipNear(poly, near);
  k3dProject(near, viewport, shift);
  k3dClipScreen(near, out, viewport);
  K3dPolygon& w = out.poly;
  if (w.vertex_count == 0) return 0;
  w.colour = poly.colour;
  w.light = poly.light;
  w.texture = poly.texture;
  w.texture_pixels = poly.texture_pixels;
  w.texture_width_shift = poly.texture_width_shift;
  w.texture_width = poly.texture_width;
  w.texture_height = poly.texture_height;
  w.texture_mask = poly.texture_mask;
  if (device)
    k3dD3DDrawPolygon(out);
  else
    k3dPolyScan(out, fogged);
  return w.vertex_count;
}
