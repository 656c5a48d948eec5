// The utilities of the meshes made in code.
#include "render/mesh_utils.h"

#include <cstdlib>

#include "raster/fixmath.h"
#include "world/mesh.h"

namespace {

// Computes centres, normals and packed points for meshes whose vertices are held as 32-bit
// WideVertex records beside the mesh. After wide_mesh_new the caller fills in vertices and faces;
// mesh_face_normals must run before mesh_vertex_normals, which sums its results. mesh_pack then
// scales the vertices down into the mesh's 16-bit points and empties the wide list, so the centre
// and normal steps have no vertices to work on until mesh_unpack rebuilds it.
int64_t magnitude(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

Vec3 position_of(const WideVertex& v) { return Vec3{v.x, v.y, v.z}; }

// The vertex an index of a face names, or null past the mesh's vertices.
const WideVertex* vertex_of(const WideMesh& m, int16_t index) {
  // Read as unsigned, so indices above 32767 work and -1 becomes 65535, which fails the size test
  // in smaller meshes.
  const auto i = static_cast<uint16_t>(index);
  return i < m.wide.size() ? &m.wide[i] : nullptr;
}

// Every face of the node's element list (placed objects are not faces).
template <class F>
void for_each_face(const WideMesh& m, F f) {
  // The next pointer is read after f returns, so f must not free or unlink the item.
  for (RenderItem* item = m.mesh->elements; item; item = item->next)
    if (!(item->flags & kFaceSubObject)) f(*static_cast<MeshFace*>(item));
}

}  // namespace

WideMesh wide_mesh_new(int vertices) {
  WideMesh m;
  m.mesh = mesh_new();
  m.wide.assign(static_cast<size_t>(vertices), WideVertex{});
  mesh_alloc_points(m.mesh, vertices);
  return m;
}

void wide_mesh_free(WideMesh* m) {
  mesh_free(m->mesh);
  m->mesh = nullptr;
  m->wide.clear();
}

void mesh_face_centres(WideMesh& m) {
  for_each_face(m, [&m](MeshFace& face) {
    if (face.count < 1 || !face.indices) return;
    const WideVertex* p[3];
    for (int k = 0; k < 3; ++k) {
      // Short faces repeat their last index. A two-point line with x = 0 and x = 30 gets (0 + 30 +
      // 30) / 3 = 20.
      p[k] = vertex_of(m, face.indices[k < face.count ? k : face.count - 1]);
      if (!p[k]) return;
    }
    const Vec3 c{static_cast<int32_t>((int64_t{p[0]->x} + p[1]->x + p[2]->x) / 3),
                 static_cast<int32_t>((int64_t{p[0]->y} + p[1]->y + p[2]->y) / 3),
                 static_cast<int32_t>((int64_t{p[0]->z} + p[1]->z + p[2]->z) / 3)};
    face.position = c;
    const Vec3 d = vec_sub(position_of(*p[0]), c);
    // Stored in units of 32: a distance of 320 from the centre to the first vertex gives 10.
    face.radius = static_cast<int32_t>(vec_length(d.x, d.y, d.z) >> 5);
  });
}

void mesh_face_normals(WideMesh& m) {
  for_each_face(m, [&m](MeshFace& face) {
    if (face.count < 1 || !face.indices) return;
    const bool closed = face.indices[0] == face.indices[face.count - 1];
    // The flags are only ever added, so a face whose indices change keeps the old ones unless the
    // caller clears them.
    if (closed) face.flags |= kFaceClosed;
    if (face.count < 3 || !closed) face.flags |= kFaceLine;
    if (face.count < 3) return;
    const WideVertex* p0 = vertex_of(m, face.indices[0]);
    const WideVertex* p1 = vertex_of(m, face.indices[1]);
    const WideVertex* p2 = vertex_of(m, face.indices[2]);
    if (!p0 || !p1 || !p2) return;
    // Unit edges keep the size of the face out of the cross product. Its length still depends on
    // the angle between them, hence the last normalize. The order of the vertices decides which
    // side the normal points to.
    const Vec3 e = vec_normalize(vec_sub(position_of(*p1), position_of(*p0)));
    const Vec3 f = vec_normalize(vec_sub(position_of(*p2), position_of(*p1)));
    const Vec3 n = vec_normalize(vec_cross(e, f));
    face.normal[0] = static_cast<int16_t>(n.x / 32768);
    face.normal[1] = static_cast<int16_t>(n.y / 32768);
    face.normal[2] = static_cast<int16_t>(n.z / 32768);
  });
}

void mesh_vertex_normals(WideMesh& m) {
  // The sums face by face: the same as vertex by vertex, in one pass.
  std::vector<Vec3> sum(m.wide.size());
  std::vector<uint8_t> used(m.wide.size(), 0);
  for_each_face(m, [&](const MeshFace& face) {
    if (!(face.flags & kFaceShaded) || !face.indices) return;
    for (int k = 0; k < face.count; ++k) {
      const auto i = static_cast<uint16_t>(face.indices[k]);
      if (i >= m.wide.size()) continue;
      // A vertex counts a face once, however often the face names it (a closed face names
      // its first vertex twice).
      bool again = false;
      for (int j = 0; j < k && !again; ++j) again = face.indices[j] == face.indices[k];
      if (again) continue;
      sum[i] = vec_add(sum[i], Vec3{face.normal[0], face.normal[1], face.normal[2]});
      used[i] = 1;
    }
  });
  for (size_t i = 0; i < m.wide.size(); ++i) {
    WideVertex& v = m.wide[i];
    v.normal[0] = v.normal[1] = v.normal[2] = 0;
    v.flag = 0;
    // Normals that cancel leave no direction: (0, 0, 20000) and (0, 0, -20000) sum to zero, and
    // the vertex keeps a zero normal.
    if (!used[i] || vec_length(sum[i].x, sum[i].y, sum[i].z) < 10) continue;
    const Vec3 n = vec_normalize(sum[i]);
    constexpr int32_t kByteUnit = 1 << 23;
    v.normal[0] = static_cast<int8_t>(n.x / kByteUnit);
    v.normal[1] = static_cast<int8_t>(n.y / kByteUnit);
    v.normal[2] = static_cast<int8_t>(n.z / kByteUnit);
  }
}

void mesh_pack(WideMesh& m) {
  uint64_t all = 0;
  // The combined bits are at least as large as each magnitude, so a shift that fits them fits
  // every coordinate. One shift serves all three axes, which keeps the proportions.
  for (const WideVertex& v : m.wide)
    all |= static_cast<uint64_t>(magnitude(v.x) | magnitude(v.y) | magnitude(v.z));
  int shift = 0;
  while ((all >> shift) > kPackedCoordinateMax) ++shift;
  MeshPoint* points = mesh_alloc_points(m.mesh, static_cast<int>(m.wide.size()));
  for (size_t i = 0; i < m.wide.size(); ++i) {
    const WideVertex& v = m.wide[i];
    MeshPoint& p = points[i];
    // The shift rounds down and loses the low bits: with a shift of 3, 1003 is stored as 125 and
    // unpacks to 1000, while -1003 becomes -126 and unpacks to -1008.
    p.x = static_cast<int16_t>(v.x >> shift);
    p.y = static_cast<int16_t>(v.y >> shift);
    p.z = static_cast<int16_t>(v.z >> shift);
    for (int k = 0; k < 3; ++k) p.normal[k] = v.normal[k];
    p.render_bytes[0] = v.flag;
  }
  m.mesh->vertex_shift = static_cast<int16_t>(shift);
  // A second pack without an unpack between would start from this empty list and lose the points.
  m.wide.clear();
}

void mesh_unpack(WideMesh& m) {
  const int shift = m.mesh->vertex_shift;
  const int n = static_cast<uint16_t>(m.mesh->point_count);
  m.wide.assign(static_cast<size_t>(n), WideVertex{});
  for (int i = 0; i < n; ++i) {
    const MeshPoint& p = m.mesh->points[i];
    WideVertex& v = m.wide[static_cast<size_t>(i)];
    // Shifted as unsigned so that negative coordinates keep their bit pattern.
    v.x = static_cast<int32_t>(static_cast<uint32_t>(p.x) << shift);
    v.y = static_cast<int32_t>(static_cast<uint32_t>(p.y) << shift);
    v.z = static_cast<int32_t>(static_cast<uint32_t>(p.z) << shift);
    for (int k = 0; k < 3; ++k) v.normal[k] = p.normal[k];
    v.flag = p.render_bytes[0];
  }
  // The scale is now in the wide vertices while the points stay shifted down, so pack again before
  // unpacking or reading the points.
  m.mesh->vertex_shift = 0;
}
