// The benchmark scene. The objects' sizes are scaled together until their bounding spheres,
// projected, cover half of the view (counted on a grid of 8-pixel cells).
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/mainloop.h"
#include "tools/models_data.h"
#include "tools/pcx_writer.h"
#include "tools/sintab_data.h"
#include "world/regions.h"

namespace {

constexpr int kObjects = 200;
constexpr double kNearest = 2000, kFarthest = 20000;
constexpr int kCell = 8;
constexpr ViewWindow kView = {240, 320, 320, 240};
// Objects 0, 5, 10 and so on up to 195 carry a dish, which makes 40 of the 200.
constexpr int kDishEvery = 5;

struct Placement {
  int model;
  double x, y, z;  // world units, camera space (the camera sits at the origin looking along z)
  double size;     // relative size 1..3
  int angles[3];
};

// The shapes of the starter models, at unit size (half extents in world units).
std::vector<ModelSpec> shapes() {
  // Names and colours follow from how many specs are already in the list, so the first shape is
  // BENCH0 in colour 16 and the eighth BENCH7 in colour 23. Inserting a shape renumbers those
  // after it and changes which model each object gets.
  std::vector<ModelSpec> specs;
  auto add = [&](ModelShape shape, int sides, int x, int y, int z) {
    ModelSpec s;
    s.name = "BENCH" + std::to_string(specs.size());
    s.shape = shape;
    s.sides = sides;
    s.size[0] = x;
    s.size[1] = y;
    s.size[2] = z;
    s.colour = static_cast<int16_t>(16 + specs.size());
    s.distance_limit = 536870911;
    s.texture = "BENCH.PCX";
    s.shaded = shape == ModelShape::kSphere || shape == ModelShape::kPrism;
    specs.push_back(s);
  };
  add(ModelShape::kBox, 0, 300, 150, 100);
  add(ModelShape::kOctahedron, 0, 450, 300, 80);
  add(ModelShape::kPrism, 6, 3000, 600, 500);
  add(ModelShape::kPrism, 3, 600, 200, 200);
  add(ModelShape::kPrism, 8, 2500, 2500, 2500);
  add(ModelShape::kSphere, 5, 3000, 3000, 2000);
  add(ModelShape::kSphere, 3, 60, 60, 60);
  add(ModelShape::kPrism, 5, 3300, 700, 600);
  return specs;
}

// Returns the share of cells whose centre lies inside at least one projected circle. Overlapping
// circles mark a cell once, and a larger scale never uncovers a cell, which is what lets build()
// search for the scale by halving.
double covered(const std::vector<Placement>& placed, const std::vector<double>& radius, double scale) {
  const int columns = 2 * kView.half_width / kCell, rows = 2 * kView.half_height / kCell;
  std::vector<char> cell(static_cast<size_t>(columns * rows), 0);
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placement& p = placed[i];
    // Perspective factor: a point with x equal to z lands half a view width from the centre. The
    // same factor serves y, negated because screen rows count downwards. z must not be zero;
    // build() places nothing nearer than kNearest.
    const double f = kView.half_width / p.z;
    const double cx = kView.centre_x + p.x * f, cy = kView.centre_y - p.y * f;
    const double r = radius[i] * scale * f;
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const double dx = (column + 0.5) * kCell - cx, dy = (row + 0.5) * kCell - cy;
        if (dx * dx + dy * dy <= r * r) cell[static_cast<size_t>(row * columns + column)] = 1;
      }
  }
  int n = 0;
  for (char c : cell) n += c;
  return double(n) / double(cell.size());
}

BenchScene* build() {
  sintab_compute(g_sine_table);  // the rotations turn through the game's sine table
  auto* scene = new BenchScene;
  // Plates of 16 texels with light seams, so that every span reads texels that differ.
  scene->texture = bitmap_create(64, 64, "BENCH.PCX", kBitmapOpaque);
  // Seams get colour 60 and the plates 20 to 43; the texel at u = 1, v = 1 is 20 + 20 % 24 = 40.
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u)
      scene->texture->rows[v][u] = static_cast<uint8_t>(u % 16 == 0 || v % 16 == 0 ? 60 : 20 + (u * 7 + v * 13) % 24);
  ModelSpec dish;
  dish.name = "DISH";
  dish.shape = ModelShape::kOctahedron;
  dish.size[0] = 320, dish.size[1] = 120, dish.size[2] = 100;
  dish.colour = 23;
  dish.shaded = true;
  dish.distance_limit = 536870911;
  scene->dish.reset(model_build(dish));
  scene->view = kView;
  matrix_identity(&scene->camera);
  const std::vector<ModelSpec> specs = shapes();

  // The seed is fixed so that every run has the same scene. Each object takes seven draws in the
  // order z, x, y, size and three angles; adding or reordering a draw moves everything after it
  // and changes the frame hashes the benchmarks expect.
  std::mt19937 random(1500);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Placement> placed;
  std::vector<double> radius;  // relative: 1..3
  for (int i = 0; i < kObjects; ++i) {
    Placement p;
    p.model = i % static_cast<int>(specs.size());
    p.z = kNearest + (kFarthest - kNearest) * unit(random);
    // Sideways range grows with depth, so projected centres stay within 80% of the half width: at
    // z = 2000, x runs from -1600 to 1600. The y line also multiplies by height over width to get
    // the same 80% of the half height.
    p.x = (unit(random) * 1.6 - 0.8) * p.z;
    p.y = (unit(random) * 1.6 - 0.8) * p.z * kView.half_height / kView.half_width;
    p.size = 1 + 2 * unit(random);
    for (int& a : p.angles) a = static_cast<int>(unit(random) * 0x10000);
    radius.push_back(p.size);
    placed.push_back(p);
  }
  // The scale that makes the spheres cover half of the view.
  double low = 0, high = 1;
  while (covered(placed, radius, high) < 0.5) high *= 2;
  // Throughout, low covers less than half and high at least half. The sizes below use high, so the
  // coverage reported is never under 0.5.
  for (int step = 0; step < 40; ++step) {
    const double mid = (low + high) / 2;
    (covered(placed, radius, mid) < 0.5 ? low : high) = mid;
  }
  scene->coverage = covered(placed, radius, high);

  // One model per object: the generator's shapes at the object's radius.
  scene->objects.resize(kObjects);
  // The objects vector already has its full length here, because the next links and the start list
  // keep pointers to its elements, which a later growth would leave dangling.
  for (int i = 0; i < kObjects; ++i) {
    const Placement& p = placed[static_cast<size_t>(i)];
    ModelSpec spec = specs[static_cast<size_t>(p.model)];
    // Half the diagonal of the shape's box, used to bring every shape to the same bounding size.
    // The box of 300, 150, 100 has 350; with p.size 2 and high 100 its half extents become 171, 86
    // and 57. The minimum of 1 keeps a thin side from vanishing.
    const double extent = std::sqrt(double(spec.size[0]) * spec.size[0] + double(spec.size[1]) * spec.size[1] +
                                    double(spec.size[2]) * spec.size[2]);
    for (int32_t& s : spec.size) s = std::max(1, static_cast<int32_t>(std::lround(s * p.size * high / extent)));
    scene->models.emplace_back(model_build(spec));
    Mesh* model = scene->models.back().get();
    model->texture_bitmaps[0] = scene->texture;
    if (i % kDishEvery == 0) {
      // On top of the model, in model units.
      SpaceObject* d = mesh_add_object(model);
      d->flags = kObjectFlagBase;
      d->model = scene->dish.get();
      d->state = kObjectAlive;
      // Model units are 32 to a world unit. The division rounds up, so 33 gives 2 and the sphere
      // is never smaller than the model.
      d->radius = (scene->dish->radius + 31) / 32;
      matrix_identity(&d->placement);
      // The top of the model in model units, plus half the dish's radius. The offset is along the
      // model's own z, so the dish follows the object's rotation.
      d->placement.m[2][3] = spec.size[2] * 32 + scene->dish->radius / 2;
      d->position = Vec3{0, 0, d->placement.m[2][3]};
    }

    SpaceObject& o = scene->objects[static_cast<size_t>(i)];
    o.flags = kObjectFlagBase;
    o.model = model;
    o.position = Vec3{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), static_cast<int32_t>(p.z)};
    o.radius = (model->radius + 31) / 32;
    matrix_identity(&o.placement);
    matrix_rotate_x(&o.placement, p.angles[0]);
    matrix_rotate_y(&o.placement, p.angles[1]);
    matrix_rotate_z(&o.placement, p.angles[2]);
    // The position is written after the three rotations, so column 3 holds it whatever they did
    // there.
    o.placement.m[0][3] = o.position.x;
    o.placement.m[1][3] = o.position.y;
    o.placement.m[2][3] = o.position.z;
    o.state = kObjectAlive;
    if (i > 0) scene->objects[static_cast<size_t>(i - 1)].next = &o;
  }
  // Records the placement and flags of each object and of the dishes among its model's elements,
  // as drawing changes them. bench_renderer_start puts them back.
  for (SpaceObject& o : scene->objects) {
    scene->start.push_back({&o, o.placement, o.flags});
    for (RenderItem* f = o.model->elements; f; f = f->next)
      if (f->flags & kFaceSubObject) {
        // A model's elements mix faces and sub-objects; the flag tested above is what makes this
        // cast valid.
        auto* d = static_cast<SpaceObject*>(f);
        scene->start.push_back({d, d->placement, d->flags});
      }
  }
  scene->root.reset(mesh_new());
  scene->root->distance_limit = 0x1FFFFFFF;
  return scene;
}

}  // namespace

// Built on the first call and never freed, so pointers into it stay good for the whole run. All
// benchmarks share the one scene and see each other's changes until bench_renderer_start.
BenchScene& bench_scene() {
  static BenchScene* scene = build();
  return *scene;
}

namespace {

// As a new process has them (both are constant-initialised).
const Vec3* const kStartLight = g_light_direction;
const Vec3* const kStartSun = g_sun_direction;

}  // namespace

// Brings scene and renderer back to one starting state, so that the first frames hash alike
// whichever benchmark ran before. The frame buffer must be open, since it is cleared here. A
// benchmark sets its own sun, shield mesh and shockwave frames after this call, which would
// otherwise wipe them.
void bench_renderer_start(int frame_ms) {
  for (const BenchScene::Start& s : bench_scene().start) {
    s.object->placement = s.placement;
    s.object->flags = s.flags;
  }
  clipper_reset();
  region_draw_reset();
  meshdraw_reset();
  scene_reset();
  tmap_reset();
  g_light_direction = kStartLight;
  g_sun_direction = kStartSun;
  g_shield_mesh = nullptr;
  for (Bitmap*& b : g_shockwave_frames) b = nullptr;
  g_frame_ms = frame_ms;
  g_tick_count = g_ageing_ticks_done = 0;
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);  // what a pass does not cover, or glows over
}

// On false the benchmark is already marked as failed and the caller must return without entering
// its timing loop.
bool bench_frames_match(benchmark::State& state, uint32_t hash, uint32_t expected) {
  state.counters["frame hash"] = static_cast<double>(hash);
  if (hash == expected) return true;
  state.SkipWithError(("the first frames' hash " + std::to_string(hash) + " is not " + std::to_string(expected)).c_str());
  return false;
}

Vec3 bench_view_vector() {
  Vec3 v;
  vec_normalize_to(&v, 1 << 20, 1 << 20, 1 << 21);
  return v;
}

namespace {

// Every table row a different permutation of the colours.
void fill_table(ColourTable& table, int salt) {
  // 7 is odd, so c * 7 modulo 256 hits each value once and a row repeats no colour. With salt 1,
  // level 2 and colour 3 the entry is 21 + 106 + 1 = 128.
  for (int level = 0; level < 64; ++level)
    for (int c = 0; c < 256; ++c) table[level][c] = static_cast<uint8_t>((c * 7 + level * 53 + salt) & 255);
}

// Empty means no pictures are written.
std::string g_shots_folder;

// The frame buffer as a PCX file named by its hash, with a palette of well-spread hues.
void write_shot(uint32_t hash) {
  if (g_shots_folder.empty()) return;
  PcxPicture picture;
  picture.width = g_screen_width;
  picture.height = g_screen_height;
  for (int y = 0; y < g_screen_height; ++y)
    picture.pixels.insert(picture.pixels.end(), g_screen_rows[y], g_screen_rows[y] + g_screen_width);
  for (int c = 1; c < 256; ++c) {
    // Steps of the golden ratio put neighbouring colours far apart in hue. Colour 1 has hue 3.71
    // and light 0.65, which gives red 14, green 22 and blue 41 on the scale of 0 to 63. Colour 0
    // is not set here.
    const double hue = std::fmod(c * 0.618034, 1.0) * 6, light = 0.45 + 0.55 * ((c * 37) % 100) / 100.0;
    const double rgb[3] = {std::fabs(hue - 3) - 1, 2 - std::fabs(hue - 2), 2 - std::fabs(hue - 4)};
    for (int k = 0; k < 3; ++k)
      picture.palette[size_t(c * 3 + k)] = static_cast<uint8_t>(63 * light * (0.35 + 0.65 * std::clamp(rgb[k], 0.0, 1.0)));
  }
  const std::vector<uint8_t> file = pcx_encode(picture);
  const std::string path = g_shots_folder + "/" + std::to_string(hash) + ".pcx";
  // A file that cannot be opened is passed over silently, and the folder is not created.
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
}

}  // namespace

struct BenchColourPattern::Saved {
  ColourTable a, b, brightness;
  uint8_t colour_level[256];
};

// The real tables must be saved before they are filled over; the destructor copies them back.
BenchColourPattern::BenchColourPattern() : saved_(std::make_unique<Saved>()) {
  std::memcpy(saved_->a, g_shade_table_a, sizeof saved_->a);
  std::memcpy(saved_->b, g_shade_table_b, sizeof saved_->b);
  std::memcpy(saved_->brightness, g_brightness_table, sizeof saved_->brightness);
  std::memcpy(saved_->colour_level, g_colour_level, sizeof saved_->colour_level);
  fill_table(g_shade_table_a, 1);
  fill_table(g_shade_table_b, 100);
  fill_table(g_brightness_table, 200);
  // Levels stay within 0 to 63, each shared by four colours.
  for (int c = 0; c < 256; ++c) g_colour_level[c] = static_cast<uint8_t>((c * 5) & 63);
}

BenchColourPattern::~BenchColourPattern() {
  std::memcpy(g_shade_table_a, saved_->a, sizeof saved_->a);
  std::memcpy(g_shade_table_b, saved_->b, sizeof saved_->b);
  std::memcpy(g_brightness_table, saved_->brightness, sizeof saved_->brightness);
  std::memcpy(g_colour_level, saved_->colour_level, sizeof saved_->colour_level);
}

// FNV-1a over the visible pixels, row by row. Passing the previous result as h chains several
// frames into one hash, so their order counts too.
uint32_t bench_frame_hash(uint32_t h) {
  for (int y = 0; y < g_screen_height; ++y)
    for (int x = 0; x < g_screen_width; ++x) h = (h ^ g_screen_rows[y][x]) * 16777619u;
  return h;
}

void bench_set_shots_folder(const char* folder) { g_shots_folder = folder ? folder : ""; }

// Runs three frames from the current state, so call bench_renderer_start first if the hash is to
// repeat. The pattern tables last only until the return, leaving timed frames with the real ones.
// The picture written shows the third frame, though its name is the hash of all three.
uint32_t bench_first_frames_hash(void (*frame)(void*), void* context) {
  const BenchColourPattern pattern;
  uint32_t h = 2166136261u;
  for (int i = 0; i < 3; ++i) {
    frame(context);
    h = bench_frame_hash(h);
  }
  write_shot(h);
  return h;
}
