// Models and region groups. The readable table data/models.tsv:
//   [models] name, shape, size, colour, texture, flags, parts: one row per model. A name
//     with ".3DC" is a group file; any other name is a part that groups embed.
//   [navigation] type, model: what stands for a navigation item of each type. A ".3DC"
//     model is named as a shared child; a part is embedded, named after the item.
//   [region_items] region, kind, colour, radius, points: items of a region's own group in
//     world units: a face (a flat polygon seen from both sides), a dot (a group item drawn as
//     a distant dot; its group bits are the colour's high byte) or a line (its points joined).
//   [looks] model, shaded, neutral, wreck: how the object renderer draws a model.
//   [billboards] model, at, radius, animation, loops: animated billboards shown in every state.
//   [explosions] model, at, radius, animation, stage, loops: the explosion parts of the models.
//   @saved_state_regions: the regions whose group saves its objects' state (flag 0x10).
//   @distance_limit: the camera distance beyond which every model's faces are culled; it must
//     lie beyond every distance of the regions.
#include "models_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "i32/bytes.h"
#include "render/animate.h"
#include "render/clipper.h"
#include "render/region_draw.h"
#include "render/transform.h"
#include "tsv_table.h"
#include "world/combat.h"
#include "world/groups.h"

namespace {

constexpr int kModelUnitsPerWorldUnit = 32;
constexpr double kFaceNormalUnit = 32767.0;
constexpr double kPointNormalUnit = 127.0;
constexpr int kTextureSpan = 63;   // texels across a face
constexpr int kPartNestingMax = 8;
constexpr double kWreckScale = 0.7;
constexpr int32_t kModelExtentMax = 1 << 22;  // world units: every model unit fits 32 bits

using Point = std::array<double, 3>;

struct Geometry {
  std::vector<Point> points;
  std::vector<std::vector<int>> faces;
};

struct ModelRow {
  ModelSpec spec;
  struct Part {
    std::string model;
    Vec3 position;
  };
  std::vector<Part> parts;
};

Point newell_normal(const Geometry& g, const std::vector<int>& face) {
  Point n{0, 0, 0};
  for (size_t i = 0; i < face.size(); ++i) {
    const Point& a = g.points[static_cast<size_t>(face[i])];
    const Point& b = g.points[static_cast<size_t>(face[(i + 1) % face.size()])];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return n;
}

Point centroid(const Geometry& g, const std::vector<int>& face) {
  Point c{0, 0, 0};
  for (int i : face)
    for (int k = 0; k < 3; ++k) c[k] += g.points[static_cast<size_t>(i)][k] / static_cast<double>(face.size());
  return c;
}

double length(const Point& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

Geometry shape_geometry(const ModelSpec& s) {
  const double x = s.size[0], y = s.size[1], z = s.size[2];
  Geometry g;
  switch (s.shape) {
    case ModelShape::kBox:
      for (int i = 0; i < 8; ++i) g.points.push_back({i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z});
      g.faces = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
      break;
    case ModelShape::kOctahedron:
      g.points = {{x, 0, 0}, {-x, 0, 0}, {0, y, 0}, {0, -y, 0}, {0, 0, z}, {0, 0, -z}};
      for (int i = 0; i < 8; ++i) g.faces.push_back({i & 1, 2 + (i >> 1 & 1), 4 + (i >> 2 & 1)});
      break;
    case ModelShape::kPrism: {
      const int n = s.sides;
      for (int end = 0; end < 2; ++end)
        for (int k = 0; k < n; ++k) {
          const double a = 2 * std::numbers::pi * k / n;
          g.points.push_back({end ? x : -x, y * std::cos(a), z * std::sin(a)});
        }
      std::vector<int> back, front;
      for (int k = 0; k < n; ++k) {
        g.faces.push_back({k, (k + 1) % n, n + (k + 1) % n, n + k});
        back.push_back(n - 1 - k);
        front.push_back(n + k);
      }
      g.faces.push_back(back);
      g.faces.push_back(front);
      break;
    }
    case ModelShape::kSphere: {
      const int rings = s.sides, segments = 2 * s.sides;
      g.points.push_back({0, 0, z});
      for (int r = 1; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
          const double t = std::numbers::pi * r / rings, a = 2 * std::numbers::pi * k / segments;
          g.points.push_back({x * std::sin(t) * std::cos(a), y * std::sin(t) * std::sin(a), z * std::cos(t)});
        }
      g.points.push_back({0, 0, -z});
      const int bottom = static_cast<int>(g.points.size()) - 1;
      auto at = [&](int r, int k) { return 1 + (r - 1) * segments + k % segments; };
      for (int k = 0; k < segments; ++k) {
        g.faces.push_back({0, at(1, k), at(1, k + 1)});
        for (int r = 1; r + 1 < rings; ++r) g.faces.push_back({at(r, k), at(r + 1, k), at(r + 1, k + 1), at(r, k + 1)});
        g.faces.push_back({bottom, at(rings - 1, k + 1), at(rings - 1, k)});
      }
      break;
    }
  }
  // The renderer draws a face whose normal points away from the eye, and its fillers take a
  // face seen from the front as wound with that normal (clockwise seen from outside): wind
  // every face so that its normal points into the shape.
  for (std::vector<int>& face : g.faces) {
    const Point n = newell_normal(g, face), c = centroid(g, face);
    if (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] > 0) std::reverse(face.begin(), face.end());
  }
  return g;
}

int32_t round32(double v) { return static_cast<int32_t>(std::llround(v)); }

// Planar texture coordinates over the face's extent along the two axes its normal lies
// least along.
void map_texture(const std::vector<Point>& model, const std::vector<int>& face, const Point& normal, MeshFace* f) {
  int drop = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(normal[k]) > std::fabs(normal[drop])) drop = k;
  const int a = drop == 0 ? 1 : 0, b = drop == 2 ? 1 : 2;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int i : face)
    for (int k = 0; k < 2; ++k) {
      const double v = model[static_cast<size_t>(i)][k ? b : a];
      lo[k] = std::min(lo[k], v);
      hi[k] = std::max(hi[k], v);
    }
  f->texture = 1;
  for (size_t i = 0; i < face.size(); ++i) {
    const Point& p = model[static_cast<size_t>(face[i])];
    auto texel = [&](int k) {
      const double span = hi[k] - lo[k];
      return static_cast<int16_t>(span > 0 ? std::lround((p[k ? b : a] - lo[k]) / span * kTextureSpan) : 0);
    };
    f->uv[i] = TexCoord{texel(0), texel(1)};
  }
}

bool parse_shape(const TsvRow& row, const std::string& text, ModelSpec* s) {
  auto sized = [&](const char* prefix, ModelShape shape, int lo, int hi) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (text.compare(0, n, prefix) != 0) return false;
    int64_t v;
    if (!tsv_number(text.substr(n), lo, hi, &v)) return false;
    s->shape = shape;
    s->sides = static_cast<int>(v);
    return true;
  };
  if (text == "box") s->shape = ModelShape::kBox;
  else if (text == "octahedron") s->shape = ModelShape::kOctahedron;
  else if (!sized("prism", ModelShape::kPrism, 3, 32) && !sized("sphere", ModelShape::kSphere, 2, 16))
    return row.fail("shape '" + text + "' is not box, octahedron, prism3-32 or sphere2-16");
  return true;
}

bool parse_vec(const std::string& text, int64_t lo, int64_t hi, int64_t out[3]) {
  std::vector<std::string> parts = tsv_split(text, ',');
  if (parts.size() != 3) return false;
  for (int k = 0; k < 3; ++k)
    if (!tsv_number(parts[static_cast<size_t>(k)], lo, hi, &out[k])) return false;
  return true;
}

bool read_models(const TsvTable& table, int32_t distance_limit, std::map<std::string, ModelRow>* rows,
                 std::string* error) {
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    ModelRow m;
    std::string shape, size, parts;
    int64_t colour, flags, v[3];
    if (!row.text("name", &m.spec.name) || !row.text("shape", &shape) || !row.text("size", &size) ||
        !row.number("colour", 0, 255, &colour) || !row.text("texture", &m.spec.texture) ||
        !row.number("flags", 0, 0xFFFF, &flags) || !row.text("parts", &parts))
      return false;
    if (!parse_shape(row, shape, &m.spec)) return false;
    // Half extents up to 2^22 world units keep every model coordinate within 32 bits.
    if (!parse_vec(size, 1, 1 << 22, v)) return row.fail("size '" + size + "' is not x,y,z from 1 to 4194304");
    for (int k = 0; k < 3; ++k) m.spec.size[k] = static_cast<int32_t>(v[k]);
    m.spec.colour = static_cast<int16_t>(colour);
    m.spec.flags = static_cast<uint16_t>(flags);
    m.spec.distance_limit = distance_limit;
    for (const std::string& part : tsv_split(parts, ';')) {
      const size_t at = part.find('@');
      if (at == std::string::npos || !parse_vec(part.substr(at + 1), -kModelExtentMax, kModelExtentMax, v))
        return row.fail("part '" + part + "' is not NAME@x,y,z within 4194304");
      m.parts.push_back({part.substr(0, at), Vec3{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                                                  static_cast<int32_t>(v[2])}});
    }
    if (!rows->emplace(m.spec.name, m).second) return row.fail("model " + m.spec.name + " is given twice");
  }
  return true;
}

// [looks]: each row sets how the renderer draws its model.
bool read_looks(const TsvTable& table, std::map<std::string, ModelRow>* rows, std::string* error) {
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    std::string model, wreck;
    int64_t shaded, neutral = -1, colour = -1;
    if (!row.text("model", &model) || !row.number("shaded", 0, 1, &shaded) || !row.text("wreck", &wreck)) return false;
    std::string neutral_text;
    if (!row.text("neutral", &neutral_text)) return false;
    if (!neutral_text.empty() && !row.number("neutral", 0, 32767, &neutral)) return false;
    if (!wreck.empty() && !row.number("wreck", 1, 255, &colour)) return false;
    auto it = rows->find(model);
    if (it == rows->end()) return row.fail("models.tsv has no model " + model);
    ModelSpec& spec = it->second.spec;
    // Only a textured face takes the neutral level.
    if (neutral >= 0 && spec.texture.empty()) return row.fail("a neutral face on the untextured " + model);
    if (neutral >= static_cast<int64_t>(shape_geometry(spec).faces.size()))
      return row.fail("face " + std::to_string(neutral) + " is not one of " + model + "'s");
    spec.shaded = shaded != 0;
    spec.neutral_face = static_cast<int>(neutral);
    spec.wreck_colour = static_cast<int16_t>(colour);
  }
  return true;
}

// [billboards]: each row adds one to its model.
bool read_billboards(const TsvTable& table, std::map<std::string, ModelRow>* rows, std::string* error) {
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    std::string model, at;
    int64_t radius, animation, loops, v[3];
    if (!row.text("model", &model) || !row.text("at", &at) || !row.number("radius", 1, kModelExtentMax, &radius) ||
        !row.number("animation", 0, kAnimationCount - 1, &animation) || !row.number("loops", -1, 100, &loops))
      return false;
    auto it = rows->find(model);
    if (it == rows->end()) return row.fail("models.tsv has no model " + model);
    if (!parse_vec(at, -kModelExtentMax, kModelExtentMax, v)) return row.fail("at '" + at + "' is not x,y,z within 4194304");
    BillboardPart b;
    for (int k = 0; k < 3; ++k) b.at[k] = static_cast<int32_t>(v[k]);
    b.radius = static_cast<int32_t>(radius);
    b.animation = static_cast<int16_t>(animation);
    b.loops = static_cast<int16_t>(loops);
    it->second.spec.billboards.push_back(b);
  }
  return true;
}

// [explosions]: each row adds an explosion part to its model.
bool read_explosions(const TsvTable& table, std::map<std::string, ModelRow>* rows, std::string* error) {
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    std::string model, at;
    int64_t radius, animation, stage, loops, v[3];
    if (!row.text("model", &model) || !row.text("at", &at) || !row.number("radius", 1, kModelExtentMax, &radius) ||
        !row.number("animation", 0, kAnimationCount - 1, &animation) || !row.number("loops", 1, 100, &loops))
      return false;
    // A wreck's state byte starts at the stage: -128, 126 and 127 mean alive, vanished, docked.
    if (!row.number("stage", kExplosionStageMin, kExplosionStageMax, &stage)) return false;
    auto it = rows->find(model);
    if (it == rows->end()) return row.fail("models.tsv has no model " + model);
    if (!parse_vec(at, -kModelExtentMax, kModelExtentMax, v)) return row.fail("at '" + at + "' is not x,y,z within 4194304");
    ExplosionPart part;
    for (int k = 0; k < 3; ++k) part.at[k] = static_cast<int32_t>(v[k]);
    part.radius = static_cast<int32_t>(radius);
    part.animation = static_cast<int16_t>(animation);
    part.stage = static_cast<int16_t>(stage);
    part.loops = static_cast<int16_t>(loops);
    it->second.spec.explosions.push_back(part);
  }
  return true;
}

// A closed textured face over the four points from first_point, which the renderer turns to
// the camera, showing the animation's whole frame.
MeshFace* add_billboard_face(Mesh* node, const Point& centre, int32_t radius, int animation, int loops,
                             int first_point) {
  MeshFace* f = mesh_add_face(node, 5, true, 0);
  f->flags |= kFaceClosed | kFaceAnimated;
  f->colour = static_cast<int16_t>(animation);
  f->position = Vec3{round32(centre[0]), round32(centre[1]), round32(centre[2])};
  f->radius = radius;
  for (int i = 0; i < 4; ++i) f->indices[i] = static_cast<int16_t>(first_point + i);
  f->indices[4] = static_cast<int16_t>(first_point);
  const auto w = static_cast<int16_t>(g_anim_table[animation].frame_width - 1);
  const auto h = static_cast<int16_t>(g_anim_table[animation].frame_height - 1);
  f->uv[0] = TexCoord{0, 0};
  f->uv[1] = TexCoord{w, 0};
  f->uv[2] = TexCoord{w, h};
  f->uv[3] = TexCoord{0, h};
  f->loop_count = static_cast<int16_t>(loops);
  return f;
}

// The faces of a shape over the points from `first` of the node's points (model units), closed
// and carrying their normals, centres and radii.
void add_shape_faces(Mesh* node, const std::vector<Point>& model, const std::vector<std::vector<int>>& faces, int first,
                     int16_t colour, bool textured, uint32_t flags) {
  Geometry shape{std::vector<Point>(model.begin() + first, model.end()), faces};
  for (const std::vector<int>& face : faces) {
    MeshFace* f = mesh_add_face(node, static_cast<int>(face.size()) + 1, textured, 0);
    f->flags |= kFaceClosed | flags;
    f->colour = colour;
    const Point n = newell_normal(shape, face), c = centroid(shape, face);
    const double len = length(n);
    for (int k = 0; k < 3; ++k) f->normal[k] = static_cast<int16_t>(std::lround(n[k] / len * kFaceNormalUnit));
    f->position = Vec3{round32(c[0]), round32(c[1]), round32(c[2])};
    double reach = 0;
    for (size_t i = 0; i < face.size(); ++i) {
      f->indices[i] = static_cast<int16_t>(first + face[i]);
      const Point& p = shape.points[static_cast<size_t>(face[i])];
      reach = std::max(reach, length(Point{p[0] - c[0], p[1] - c[1], p[2] - c[2]}));
    }
    f->indices[face.size()] = static_cast<int16_t>(first + face[0]);
    f->radius = static_cast<int32_t>(std::ceil(reach / kModelUnitsPerWorldUnit));
    if (textured) map_texture(shape.points, face, n, f);
  }
}

// A placed object of a group: alive, unharmed, facing along x at its position.
SpaceObject* place(Mesh* node, Mesh* model, const Vec3& position, uint16_t id) {
  SpaceObject* o = mesh_add_object(node);
  o->flags = kObjectFlagBase;
  o->position = position;
  o->radius = (model->radius + kModelUnitsPerWorldUnit - 1) / kModelUnitsPerWorldUnit;
  o->model = model;
  o->placement.m[0][0] = o->placement.m[1][1] = o->placement.m[2][2] = kFixedOne30;
  o->placement.m[0][3] = position.x;
  o->placement.m[1][3] = position.y;
  o->placement.m[2][3] = position.z;
  o->object_type = id;
  o->state = kObjectAlive;
  o->structure = kStructureIntact;
  return o;
}

// A model with its parts embedded, named `name`.
MeshPtr build_model(const std::map<std::string, ModelRow>& rows, const std::string& model, const std::string& name,
                    int depth, std::string* error) {
  auto it = rows.find(model);
  if (it == rows.end()) {
    *error = "models.tsv has no model " + model;
    return nullptr;
  }
  if (depth > kPartNestingMax) {
    *error = "parts of " + model + " nested deeper than " + std::to_string(kPartNestingMax);
    return nullptr;
  }
  ModelSpec spec = it->second.spec;
  spec.name = name;
  MeshPtr node(model_build(spec));
  const auto& parts = it->second.parts;
  Mesh** children = mesh_alloc_children(node.get(), static_cast<int>(parts.size()));
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].model.find(".3DC") != std::string::npos) {
      *error = model + ": part " + parts[i].model + " is a group file, not a part";
      return nullptr;
    }
    MeshPtr part = build_model(rows, parts[i].model, parts[i].model, depth + 1, error);
    if (!part) return nullptr;
    children[i] = part.get();
    // A part's placement is in model units (the renderer takes its translation back to world
    // units), as its centre is.
    const Vec3& at = parts[i].position;
    const Vec3 model_units{at.x * kModelUnitsPerWorldUnit, at.y * kModelUnitsPerWorldUnit, at.z * kModelUnitsPerWorldUnit};
    place(node.get(), part.get(), model_units, 0);
    mesh_adopt_child(node.get(), part.release());
  }
  return node;
}

bool add_group(const Mesh& root, const std::string& name, std::vector<LibraryRecord>* out, std::string* error) {
  ByteWriter w;
  if (!group_write(w, root, name, error)) {
    *error = name + ": " + *error;
    return false;
  }
  out->push_back({name, w.data()});
  return true;
}

struct NavRow {
  int64_t id, type;
  Vec3 position;
  std::string name;
};

// An item of a region's own group: its kind, colour word, dot radius and points (world units).
struct RegionItemRow {
  std::string kind;
  int16_t colour = 0;
  int32_t radius = 0;
  std::vector<Point> points;
};

bool read_region_items(const TsvTable& table, std::map<std::string, std::vector<RegionItemRow>>* out,
                       std::string* error) {
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    std::string region, points;
    RegionItemRow item;
    int64_t colour, radius, v[3];
    if (!row.text("region", &region) || !row.text("kind", &item.kind) || !row.number("colour", 0, 0xFFFF, &colour) ||
        !row.number("radius", 0, INT32_MAX, &radius) || !row.text("points", &points))
      return false;
    for (const std::string& p : tsv_split(points, ';')) {
      if (!parse_vec(p, INT32_MIN, INT32_MAX, v)) return row.fail("point '" + p + "' is not x,y,z");
      item.points.push_back({double(v[0]), double(v[1]), double(v[2])});
    }
    item.colour = static_cast<int16_t>(colour);
    item.radius = static_cast<int32_t>(radius);
    const size_t n = item.points.size();
    if (item.kind == "face") {
      if (n < 3 || n + 1 > static_cast<size_t>(kFaceIndicesMax)) return row.fail("a face needs 3 to 63 points");
    } else if (item.kind == "line") {
      if (n < 2 || n > static_cast<size_t>(kFaceIndicesMax)) return row.fail("a line needs 2 to 64 points");
    } else if (item.kind == "dot") {
      // A dot without group bits would never be shown.
      if (n != 1 || (colour >> 8) == 0) return row.fail("a dot needs one point and group bits above its colour");
    } else {
      return row.fail("kind '" + item.kind + "' is not face, dot or line");
    }
    if ((colour & 0xFF) == 0) return row.fail("colour 0 would not show");
    (*out)[region].push_back(item);
  }
  return true;
}

// The region's items as faces of its root: face and line points become the root's points,
// shifted to fit 16 bits; the centres and radii are in world units.
void add_region_items(Mesh* root, const std::vector<RegionItemRow>& items) {
  double extent = 0;
  for (const RegionItemRow& item : items)
    if (item.kind != "dot")
      for (const Point& p : item.points)
        for (double c : p) extent = std::max(extent, std::fabs(c));
  int shift = 0;
  while (extent / (1 << shift) > 32767) ++shift;
  std::vector<Point> stored;  // the points as the game will read them back
  for (const RegionItemRow& item : items)
    if (item.kind != "dot")
      for (const Point& p : item.points) stored.push_back(p);
  MeshPoint* points = mesh_alloc_points(root, static_cast<int>(stored.size()));
  root->vertex_shift = static_cast<int16_t>(shift);
  for (size_t i = 0; i < stored.size(); ++i) {
    int16_t* const axes[3] = {&points[i].x, &points[i].y, &points[i].z};
    for (int k = 0; k < 3; ++k) {
      *axes[k] = static_cast<int16_t>(round32(stored[i][k]) >> shift);
      stored[i][k] = double(int64_t{*axes[k]} << shift);
    }
  }
  int next = 0;
  for (const RegionItemRow& item : items) {
    const bool face = item.kind == "face", dot = item.kind == "dot";
    const int n = static_cast<int>(item.points.size());
    MeshFace* f = mesh_add_face(root, dot ? 0 : face ? n + 1 : n, false, 0);
    f->colour = item.colour;
    if (dot) {
      f->flags = kFaceGroup;
      const Point& p = item.points[0];
      f->position = Vec3{round32(p[0]), round32(p[1]), round32(p[2])};
      f->radius = item.radius;
      continue;
    }
    Geometry g{std::vector<Point>(stored.begin() + next, stored.begin() + next + n), {}};
    std::vector<int> corners(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      corners[static_cast<size_t>(k)] = k;
      f->indices[k] = static_cast<int16_t>(next + k);
    }
    const Point c = centroid(g, corners);
    double reach = 0;
    for (const Point& p : g.points) reach = std::max(reach, length(Point{p[0] - c[0], p[1] - c[1], p[2] - c[2]}));
    f->position = Vec3{round32(c[0]), round32(c[1]), round32(c[2])};
    f->radius = static_cast<int32_t>(std::ceil(reach));
    if (face) {
      f->flags = kFaceClosed | kFaceDoubleSided;
      f->indices[n] = f->indices[0];
      const Point nn = newell_normal(g, corners);
      const double len = length(nn);
      for (int k = 0; k < 3; ++k) f->normal[k] = static_cast<int16_t>(len > 0 ? std::lround(nn[k] / len * kFaceNormalUnit) : 0);
    } else {
      f->flags = kFaceLine;
    }
    next += n;
  }
}

// The largest distance between two navigation items of a region, or an item and its origin.
double region_extent(const std::map<int64_t, NavRow>& items) {
  std::vector<Point> points{{0, 0, 0}};
  for (const auto& [id, n] : items) points.push_back({double(n.position.x), double(n.position.y), double(n.position.z)});
  double reach = 0;
  for (const Point& a : points)
    for (const Point& b : points) reach = std::max(reach, length(Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}));
  return reach;
}

}  // namespace

Mesh* model_build(const ModelSpec& spec) {
  const Geometry g = shape_geometry(spec);
  std::vector<Point> model;  // model units
  double extent = 0, radius = 0;
  for (const Point& p : g.points) {
    Point m{p[0] * kModelUnitsPerWorldUnit, p[1] * kModelUnitsPerWorldUnit, p[2] * kModelUnitsPerWorldUnit};
    for (double c : m) extent = std::max(extent, std::fabs(std::round(c)));
    radius = std::max(radius, length(m));
    model.push_back(m);
  }
  const int hull_points = static_cast<int>(model.size());
  if (spec.wreck_colour >= 0)
    for (int i = 0; i < hull_points; ++i) {
      const Point& p = model[static_cast<size_t>(i)];
      model.push_back({p[0] * kWreckScale, p[1] * kWreckScale, p[2] * kWreckScale});
    }
  // Each billboard's four points lie at its centre; they do not widen the model.
  const int billboard_points = static_cast<int>(model.size());
  for (const BillboardPart& b : spec.billboards) {
    const Point c{double(b.at[0]) * kModelUnitsPerWorldUnit, double(b.at[1]) * kModelUnitsPerWorldUnit,
                  double(b.at[2]) * kModelUnitsPerWorldUnit};
    for (double v : c) extent = std::max(extent, std::fabs(std::round(v)));
    model.insert(model.end(), 4, c);
  }
  // So do the explosion parts'.
  const int explosion_points = static_cast<int>(model.size());
  for (const ExplosionPart& part : spec.explosions) {
    const Point c{double(part.at[0]) * kModelUnitsPerWorldUnit, double(part.at[1]) * kModelUnitsPerWorldUnit,
                  double(part.at[2]) * kModelUnitsPerWorldUnit};
    for (double v : c) extent = std::max(extent, std::fabs(std::round(v)));
    model.insert(model.end(), 4, c);
  }
  int shift = 0;
  while (extent / (1 << shift) > 32767) ++shift;

  Mesh* node = mesh_new();
  mesh_set_name(node, spec.name);
  node->radius = static_cast<int32_t>(std::ceil(radius));
  node->vertex_shift = static_cast<int16_t>(shift);
  node->flags = spec.flags;
  node->distance_limit = spec.distance_limit;
  MeshPoint* points = mesh_alloc_points(node, static_cast<int>(model.size()));
  for (size_t i = 0; i < model.size(); ++i) {
    const double len = length(model[i]);
    points[i].x = static_cast<int16_t>(round32(model[i][0]) >> shift);
    points[i].y = static_cast<int16_t>(round32(model[i][1]) >> shift);
    points[i].z = static_cast<int16_t>(round32(model[i][2]) >> shift);
    for (int k = 0; k < 3; ++k)
      points[i].normal[k] = static_cast<int8_t>(len > 0 ? -std::lround(model[i][k] / len * kPointNormalUnit) : 0);
  }
  const bool textured = !spec.texture.empty();
  if (textured) mesh_add_texture(node, spec.texture);
  const std::vector<Point> hull(model.begin(), model.begin() + hull_points);
  add_shape_faces(node, hull, g.faces, 0, spec.colour, textured, spec.shaded ? kFaceShaded : 0);
  if (spec.neutral_face >= 0 && textured) {
    int k = 0;
    for (RenderItem* f = node->elements; f; f = f->next, ++k)
      if (k == spec.neutral_face) f->flags |= kFaceNeutral;
  }
  if (spec.wreck_colour >= 0) {
    const std::vector<Point> wreck(model.begin(), model.begin() + billboard_points);
    add_shape_faces(node, wreck, g.faces, hull_points, spec.wreck_colour, false, kFaceDestroyedStates);
  }
  for (size_t i = 0; i < spec.billboards.size(); ++i) {
    const BillboardPart& b = spec.billboards[i];
    add_billboard_face(node, model[static_cast<size_t>(billboard_points) + 4 * i], b.radius, b.animation, b.loops,
                       billboard_points + 4 * static_cast<int>(i));
  }
  // An explosion part shows only in destroyed states, from its stage on.
  for (size_t i = 0; i < spec.explosions.size(); ++i) {
    const ExplosionPart& part = spec.explosions[i];
    const int first = explosion_points + 4 * static_cast<int>(i);
    MeshFace* f = add_billboard_face(node, model[static_cast<size_t>(first)], part.radius, part.animation, part.loops, first);
    f->flags |= kFaceDestroyedStates;
    face_set_explosion_stage(f, part.stage);
    f->start_state = part.stage;
  }
  return node;
}

bool build_groups(std::string_view models_text, std::string_view objects_text, std::string_view connect_text,
                  std::vector<LibraryRecord>* out, std::string* error) {
  TsvDocument models_doc, objects_doc, connect_doc;
  if (!tsv_parse(models_text, &models_doc, error)) return false;
  if (!tsv_parse(objects_text, &objects_doc, error) || !tsv_parse(connect_text, &connect_doc, error)) return false;
  // The distance limit: 0 would cull every face, and a limit within a region would hide
  // models that the player can see.
  int64_t distance_limit;
  if (!tsv_number(models_doc.settings["distance_limit"], 1, INT32_MAX, &distance_limit)) {
    *error = "models.tsv: @distance_limit is not a distance from 1 to 2147483647";
    return false;
  }
  std::map<std::string, ModelRow> rows;
  if (!read_models(models_doc.sections["models"], static_cast<int32_t>(distance_limit), &rows, error)) return false;
  if (!read_looks(models_doc.sections["looks"], &rows, error) ||
      !read_billboards(models_doc.sections["billboards"], &rows, error) ||
      !read_explosions(models_doc.sections["explosions"], &rows, error))
    return false;

  // The group files: every model row named as one (the game also looks some up by name),
  // every model objects.tsv names, and those the regions name.
  std::set<std::string> files;
  for (const auto& [name, row] : rows)
    if (name.find(".3DC") != std::string::npos) files.insert(name);
  const TsvTable& classes = objects_doc.sections[""];
  for (size_t i = 0; i < classes.rows.size(); ++i) {
    std::string model;
    if (!TsvRow(classes, i, error).text("model", &model)) return false;
    if (!model.empty()) files.insert(model);
  }
  std::map<int64_t, std::string> nav_models;
  const TsvTable& nav_table = models_doc.sections["navigation"];
  for (size_t i = 0; i < nav_table.rows.size(); ++i) {
    TsvRow row(nav_table, i, error);
    int64_t type;
    std::string model;
    if (!row.number("type", -32768, 32767, &type) || !row.text("model", &model)) return false;
    if (!rows.count(model)) return row.fail("models.tsv has no model " + model);
    nav_models[type] = model;
    if (model.find(".3DC") != std::string::npos) files.insert(model);
  }
  std::set<std::string> saved;
  for (const std::string& r : tsv_split(models_doc.settings["saved_state_regions"], ',')) saved.insert(r);
  std::map<std::string, std::vector<RegionItemRow>> region_items;
  if (!read_region_items(models_doc.sections["region_items"], &region_items, error)) return false;

  for (const std::string& file : files) {
    if (file.find(".3DC") == std::string::npos) {
      *error = "model file " + file + " does not name a group (\".3DC\")";
      return false;
    }
    MeshPtr model = build_model(rows, file, file, 0, error);
    if (!model || !add_group(*model, file, out, error)) return false;
  }

  // Navigation items by region, in id order.
  std::map<std::string, std::map<int64_t, NavRow>> navs;
  const TsvTable& nav_items = connect_doc.sections["navigation"];
  for (size_t i = 0; i < nav_items.rows.size(); ++i) {
    TsvRow row(nav_items, i, error);
    std::string region;
    NavRow n;
    int64_t x, y, z;
    if (!row.text("region", &region) || !row.number("id", -32768, 32767, &n.id) ||
        !row.number("type", -32768, 32767, &n.type) || !row.number("x", INT32_MIN, INT32_MAX, &x) ||
        !row.number("y", INT32_MIN, INT32_MAX, &y) || !row.number("z", INT32_MIN, INT32_MAX, &z) ||
        !row.text("name1", &n.name))
      return false;
    n.position = Vec3{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
    if (n.id < 0 || n.id > kGroupNavIdMax)
      return row.fail("navigation id " + std::to_string(n.id) + " cannot stand for a static object (0-2047)");
    if (!nav_models.count(n.type)) return row.fail("models.tsv gives no model for navigation type " + std::to_string(n.type));
    navs[region][n.id] = n;
  }
  for (const auto& [region, items] : navs) {
    const double reach = region_extent(items);
    if (reach >= static_cast<double>(distance_limit)) {
      *error = "models.tsv: @distance_limit " + std::to_string(distance_limit) + " is not beyond region " + region +
               ", whose navigation items lie up to " + std::to_string(std::llround(reach)) + " apart";
      return false;
    }
  }

  const TsvTable& regions = connect_doc.sections["regions"];
  for (size_t i = 0; i < regions.rows.size(); ++i) {
    TsvRow row(regions, i, error);
    std::string locale;
    int64_t surface;
    if (!row.text("locale", &locale) || !row.number("surface", 0, 255, &surface)) return false;
    const auto& items = navs[locale];
    if (surface != 0) {
      // Surface regions load "NULL.3DC", which has no static objects for items.
      if (!items.empty()) return row.fail("surface region " + locale + " has navigation items");
      if (region_items.count(locale)) return row.fail("surface region " + locale + " has region items");
      continue;
    }
    MeshPtr root(mesh_new());
    mesh_set_name(root.get(), locale + ".3DC");
    root->distance_limit = static_cast<int32_t>(distance_limit);
    if (saved.count(locale)) root->flags |= kGroupSavesState;
    // One child per shared model and per embedded model, in the order the items need them.
    std::vector<MeshPtr> children;
    std::map<std::string, Mesh*> shared;
    std::vector<std::pair<const NavRow*, Mesh*>> placed;
    for (const auto& [id, n] : items) {
      const std::string& model = nav_models[n.type];
      Mesh* child;
      if (model.find(".3DC") != std::string::npos) {
        // Written as its name only; built here for its radius.
        Mesh*& slot = shared[model];
        if (!slot) {
          children.push_back(build_model(rows, model, model, 0, error));
          if (!children.back()) return false;
          slot = children.back().get();
        }
        child = slot;
      } else {
        if (n.name.empty() || n.name.find(".3DC") != std::string::npos)
          return row.fail("item " + std::to_string(id) + " needs a name for its embedded " + model);
        MeshPtr embedded = build_model(rows, model, n.name, 0, error);
        if (!embedded) return false;
        children.push_back(std::move(embedded));
        child = children.back().get();
      }
      placed.emplace_back(&n, child);
    }
    Mesh** slots = mesh_alloc_children(root.get(), static_cast<int>(children.size()));
    for (size_t c = 0; c < children.size(); ++c) slots[c] = children[c].get();
    // A navigation item's static is a location: the renderer places it by translation only.
    for (auto& [n, child] : placed)
      place(root.get(), child, n->position, static_cast<uint16_t>(n->id))->flags |= kItemLocation;
    for (MeshPtr& c : children) mesh_adopt_child(root.get(), c.release());
    if (auto it = region_items.find(locale); it != region_items.end()) {
      add_region_items(root.get(), it->second);
      region_items.erase(it);
    }
    if (!add_group(*root, locale + ".3DC", out, error)) return false;
  }
  if (!region_items.empty()) {
    *error = "models.tsv: region items for " + region_items.begin()->first + ", which is no region of connect.tsv";
    return false;
  }
  MeshPtr empty(mesh_new());
  mesh_set_name(empty.get(), "NULL.3DC");
  empty->distance_limit = static_cast<int32_t>(distance_limit);
  return add_group(*empty, "NULL.3DC", out, error);
}

bool model_shapes(std::string_view models_text, std::map<std::string, ModelShapeData>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(models_text, &doc, error)) return false;
  std::map<std::string, ModelRow> rows;
  if (!read_models(doc.sections["models"], 1, &rows, error)) return false;
  for (const auto& [name, row] : rows) {
    Geometry g = shape_geometry(row.spec);
    (*out)[name] = ModelShapeData{std::move(g.points), std::move(g.faces), row.spec.colour};
  }
  return true;
}
