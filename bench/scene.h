// The renderer benchmarks' scene: 200 models from the data builder's generator, placed 2,000
// to 20,000 world units ahead of one camera in a 640x480 view, overlapping and covering
// about half of it, as the objects of one region. The models are textured, the rounded ones
// shaded, and every fifth carries a turning dish. Built once, the same in every run.
#pragma once
#include <vector>

#include "raster/fixmath.h"
#include "render/clipper.h"
#include "world/groups.h"
#include "world/spaceobject.h"

struct Bitmap;

struct BenchScene {
  std::vector<MeshPtr> models;       // the distinct models the objects share
  MeshPtr dish;                      // the dishes' model
  Bitmap* texture = nullptr;         // every model's texture
  std::vector<SpaceObject> objects;  // linked in order through next, as a region's list
  MeshPtr root;                      // the region's own mesh: no points, no faces
  Matrix34 camera;                   // world to camera
  ViewWindow view;
  double coverage = 0;               // the part of the view the objects' spheres cover
};

BenchScene& bench_scene();

// The hash of the first frames a benchmark draws, before its timed loop: the benchmarks report
// it so that a faster renderer can be checked to draw the same pictures. The colour tables
// are filled with a pattern that tells levels and colours apart while these frames are
// drawn (the benchmarks load no palette, and zero tables would hide nearly every pixel);
// they are put back before the timed loop. Objects turn from frame to frame, and the
// benchmarks share them: each reports the hash of its first run in the process, and only a
// process that runs one of them reproduces it.
uint32_t bench_first_frames_hash(void (*frame)(void*), void* context);
template <class Frame>
uint32_t bench_first_frames_hash(Frame& frame) {
  return bench_first_frames_hash([](void* f) { (*static_cast<Frame*>(f))(); }, &frame);
}

// The view vector of the specular term for a light from over the camera's shoulder.
Vec3 bench_view_vector();
