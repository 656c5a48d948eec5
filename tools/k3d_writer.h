// Writer of .3D object files for the data tools, the tests and the fuzz seeds, through the 3D
// library's own record functions, and a small set of sample models.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "k3d/k3dformat.h"
#include "tools/library_writer.h"

// A point in units, stored as the file does (times 100000, rounded).
K3dFilePoint k3d_point(double x, double y, double z);
// A polygon of the points (version 10: with u, v per vertex), named with its marks.
K3dFileRecord k3d_polygon(const std::string& name, const std::vector<uint32_t>& points,
                          uint32_t colour = 0, const std::string& texture = {},
                          const std::vector<int32_t>& uv = {});
// A sub-object reference placing the file's object at the point.
K3dFileRecord k3d_reference(const std::string& file_name, uint32_t point);

std::vector<uint8_t> k3d_model_image(const K3dModelFile& model);

// Two sample models as library records: "HULL.3D" (version 10: a textured face, a
// double-sided face, a two-vertex record, a skipped face, a reference to the turret at its
// last point and the turret as a sub-group) and "TURRET.3D" (version 9, one face).
std::vector<LibraryRecord> k3d_sample_models();
