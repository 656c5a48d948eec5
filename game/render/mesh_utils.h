// The meshes the renderer makes in code (the planet and its ring, the nebula band, the shield
// flash) and the utilities every one of them passes through: face centres, face normals,
// vertex normals, and the packing of 32-bit coordinates into the node's 16-bit points.
#pragma once
#include <cstdint>
#include <vector>

struct Mesh;

// A vertex at full precision: coordinates in mesh units and the four bytes packing keeps (the
// normal in 1/127 and a flag byte).
struct WideVertex {
  int32_t x = 0, y = 0, z = 0;
  int8_t normal[3] = {};
  uint8_t flag = 0;
};

// A mesh made in code: its node and, while it is unpacked, its vertices at full precision
// (the node's points are stale then and its vertex shift 0: it is not drawn).
struct WideMesh {
  Mesh* mesh = nullptr;
  std::vector<WideVertex> wide;
};

// Largest packed coordinate magnitude.
constexpr uint32_t kPackedCoordinateMax = 0x7FFF;

// The node with n vertices, all at the origin, unpacked, no faces.
WideMesh wide_mesh_new(int vertices);
void wide_mesh_free(WideMesh* m);

// For every face: its position := the mean of its first three vertices (each component
// truncated), its radius := |first vertex - centre| >> 5.
void mesh_face_centres(WideMesh& m);
// For every face (not a placed object): closed (first index = last) gets kFaceClosed; fewer
// than three indices or not closed gets kFaceLine; with three or more its normal is
// unit(unit(P1 - P0) x unit(P2 - P1)) in 1/32768 units.
void mesh_face_normals(WideMesh& m);
// For every vertex: the normalised sum of the normals of the shaded faces that use it (the
// closing index not counted twice), in 1/128 units; zero when none does or the sum is
// shorter than 10.
void mesh_vertex_normals(WideMesh& m);
// The vertices into the node's 16-bit points: shift := the halvings that bring the OR of every
// coordinate's magnitude to kPackedCoordinateMax or less; the node's vertex shift := shift.
void mesh_pack(WideMesh& m);
// The node's points back at full precision (each coordinate << shift); vertex shift 0.
void mesh_unpack(WideMesh& m);
