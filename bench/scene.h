// The renderer benchmarks' scene: 200 models from the data builder's generator, placed 2,000
// to 20,000 world units ahead of one camera in a 640x480 view, overlapping and covering
// about half of it, as the objects of one region. The models are textured, the rounded ones
// shaded, and every fifth carries a turning dish. Built once, the same in every run.
#pragma once
#include <benchmark/benchmark.h>

#include <memory>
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
  // The objects and the dishes as built: drawing turns the dishes and marks them all.
  struct Start {
    SpaceObject* object;
    Matrix34 placement;
    uint32_t flags;
  };
  std::vector<Start> start;
};

BenchScene& bench_scene();

// What drawing changes and the renderer reads, put back as a new process has it: the scene's
// objects and dishes as built, the clipper, region pass, object renderer and scene frame
// state, the light from the viewer, the sun of the scene frame, no shield mesh or shockwave
// frames, frame_ms of frame time (which turns the dishes) and a cleared frame buffer (after
// gl_open). Each drawing benchmark starts with it and then sets what it draws, so that its
// pictures do not depend on what ran before.
void bench_renderer_start(int frame_ms);

// The colour tables (shade, brightness, colour levels) filled with a pattern that tells levels
// and colours apart while it lives: the benchmarks load no palette, and zero tables would hide
// nearly every pixel. The tables are put back as they were when it goes.
class BenchColourPattern {
 public:
  BenchColourPattern();
  ~BenchColourPattern();
  BenchColourPattern(const BenchColourPattern&) = delete;
  BenchColourPattern& operator=(const BenchColourPattern&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// The hash of the frame buffer's picture, each pixel folded into h.
uint32_t bench_frame_hash(uint32_t h = 2166136261u);

// The hash of the first frames a benchmark draws, before its timed loop: the benchmarks report
// it so that a faster renderer can be checked to draw the same pictures. They are drawn with
// the colour pattern, which is put back as it was before the timed loop. With --shots=DIR the
// last of them is written to DIR/<hash>.pcx, its colours told apart by a made-up palette.
uint32_t bench_first_frames_hash(void (*frame)(void*), void* context);
template <class Frame>
uint32_t bench_first_frames_hash(Frame& frame) {
  return bench_first_frames_hash([](void* f) { (*static_cast<Frame*>(f))(); }, &frame);
}

// False (and the benchmark failed) when the first frames' hash is not the one of the pictures
// the renderer is known to draw.
bool bench_frames_match(benchmark::State& state, uint32_t hash, uint32_t expected);

// Where --shots=DIR writes the first frames' pictures (empty: nowhere).
void bench_set_shots_folder(const char* folder);

// The view vector of the specular term for a light from over the camera's shoulder.
Vec3 bench_view_vector();
