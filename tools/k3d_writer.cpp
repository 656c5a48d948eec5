/*
 * Builds 3D object files in memory from coordinates given in model units. Points are scaled to the
 * file's integers, polygons and references become records of a model, and the finished model is
 * serialised by write_k3d_model into a byte image. The sample set joins two such images as library
 * records, and its hull refers to the turret by that record's name.
 */
#include "tools/k3d_writer.h"

#include <cmath>

#include "i32/bytes.h"

namespace {

// Rounding keeps a decimal that binary holds slightly too small from losing a step: at the factor
// 100000, 0.5 becomes 50000. Results must fit 32 bits, so coordinates stay within about 21474
// units either way.
int32_t stored(double v) { return static_cast<int32_t>(std::lround(v * kK3dFileUnitDivisor)); }

}  // namespace

K3dFilePoint k3d_point(double x, double y, double z) { return {stored(x), stored(y), stored(z)}; }

K3dFileRecord k3d_polygon(const std::string& name, const std::vector<uint32_t>& points,
                          uint32_t colour, const std::string& texture,
                          const std::vector<int32_t>& uv) {
  K3dFileRecord r;
  r.name = name;
  r.first_colour = colour;
  r.colour = colour;
  r.texture = texture;
  for (size_t i = 0; i < points.size(); ++i) {
    K3dFileVertex v;
    v.point = points[i];
    // uv is a flat list of u, v pairs, so three points take six values. A vertex without a
    // complete pair keeps its default u and v.
    if (2 * i + 1 < uv.size()) {
      v.u = uv[2 * i];
      v.v = uv[2 * i + 1];
    }
    r.vertices.push_back(v);
  }
  return r;
}

K3dFileRecord k3d_reference(const std::string& file_name, uint32_t point) {
  K3dFileRecord r;
  r.reference = true;
  r.file_name = file_name;
  r.point = point;
  return r;
}

std::vector<uint8_t> k3d_model_image(const K3dModelFile& model) {
  ByteWriter w;
  write_k3d_model(w, model);
  return w.data();
}

std::vector<LibraryRecord> k3d_sample_models() {
  K3dModelFile hull;
  hull.ident.version = kK3dFileTexturedVersion;
  hull.ident.unit = 2;
  hull.model_name = "hull";
  hull.points = {k3d_point(-2, 0, 0), k3d_point(2, 0, 0), k3d_point(2, 1, 0),
                 k3d_point(-2, 1, 0), k3d_point(0, 0.5, 1)};
  hull.records = {
      k3d_polygon("side", {0, 1, 4}, 17, "PLATE.PCX", {0, 0, 64, 0, 32, 64}),
      k3d_polygon("=deck", {0, 1, 2, 3}, 18),
      k3d_polygon("keel", {0, 1}, 19),
      k3d_reference("TURRET.3D", 4),
      k3d_polygon("@cap", {1, 2, 4}, 20),
  };
  hull.sub_groups = {"TURRET.3D"};

  K3dModelFile turret;
  turret.ident.version = kK3dFileFirstVersion;
  turret.ident.unit = 1;
  turret.model_name = "turret";
  turret.points = {k3d_point(0, 0, 0), k3d_point(0.5, 0, 0), k3d_point(0, 0.5, 0)};
  turret.records = {k3d_polygon("top", {0, 1, 2}, 40)};

  return {{"HULL.3D", k3d_model_image(hull)}, {"TURRET.3D", k3d_model_image(turret)}};
}
