// The data builder's group files: the models of data/models.tsv (generated closed
// polyhedra) and the contents of every region of connect.tsv, written through the game's
// own group writer. One group per model file that objects.tsv names (and per model the
// regions place), one per region of space ("<LOCALE>.3DC") and "NULL.3DC" for the surfaces.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library_writer.h"

struct Mesh;

// The shapes a model row may give.
enum class ModelShape { kBox, kOctahedron, kPrism, kSphere };

// A billboard of one of the game's animations, shown in every state of the object: free-running
// with the game time while its loop count is negative.
struct BillboardPart {
  int32_t at[3] = {};     // centre, world units in the model's frame
  int32_t radius = 0;     // world units
  int16_t animation = 0;  // index of the game's animation table
  int16_t loops = -1;
};

// An explosion part: a billboard of an explosion animation that shows from its stage of the
// wreck's destruction on.
struct ExplosionPart {
  int32_t at[3] = {};        // centre, world units in the model's frame
  int32_t radius = 0;        // world units
  int16_t animation = 0;     // index of the game's animation table
  int16_t stage = 0;         // -127..125: a wreck starts at its model's smallest stage
  int16_t loops = 1;
};

struct ModelSpec {
  std::string name;
  ModelShape shape = ModelShape::kBox;
  int sides = 0;             // prism sides, sphere rings
  int32_t size[3] = {};      // half extents, world units
  int16_t colour = 0;
  std::string texture;       // "" untextured
  uint16_t flags = 0;        // node flags stored in the file
  int32_t distance_limit = 0;  // camera distance beyond which the faces are culled
  // How the object renderer draws it:
  bool shaded = false;         // every face's vertex shades interpolated (rounded hulls)
  int neutral_face = -1;       // a textured face drawn at the neutral level, unshaded
  int16_t wreck_colour = -1;   // destroyed-state faces in this colour: the shape at 70 % (-1 none)
  std::vector<BillboardPart> billboards;
  std::vector<ExplosionPart> explosions;  // shown only in destroyed states
};

// Builds the node of one model: points, closed index lists wound clockwise seen from outside
// with their normals and the points' normals pointing into the shape (as the renderer's
// facing test and shading take them), face centres and radii, the radius, the distance limit
// and the vertex shift; then the wreck's faces over points of their own, the billboards and the
// explosion parts, each a closed textured face over four points at its centre. The caller
// frees it with mesh_free.
Mesh* model_build(const ModelSpec& spec);

// Every group record of the data set; false with a message when a table is malformed or a
// region could not be loaded by the game (a navigation item without its model, an id it
// cannot link, a surface region with items).
bool build_groups(std::string_view models_text, std::string_view objects_text, std::string_view connect_text,
                  std::vector<LibraryRecord>* out, std::string* error);

// A model row's shape: its points (world units, the model's axes) and its faces, wound as the
// groups have them (normals into the shape), with its colour.
struct ModelShapeData {
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> faces;
  int colour = 0;
};
// Every model row's shape by its name; false with a message when the table is malformed.
bool model_shapes(std::string_view models_text, std::map<std::string, ModelShapeData>* out, std::string* error);
