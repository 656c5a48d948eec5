// The object and mesh renderer as the region pass calls it: one object's model, the fill of
// one clipped face, the corners of a billboard, and a projectile's own texture.
#pragma once
#include <cstdint>

struct Bitmap;
struct DynamicObject;
struct Matrix34;
struct Mesh;
struct MeshFace;
struct Projectile;
struct RegionRecord;
struct ScreenVertex;

// Draws the model of an object (d: the dynamic object, or null) with m (model to camera) and
// l (the lighting orientation); its faces take the draw list from `first` and the vertex
// buffer from `vertices`. texture: replaces every face's texture when not null.
void draw_object(RegionRecord* region, DynamicObject* d, Mesh* model, int first, const Matrix34& m,
                 const Matrix34& l, int flags, ScreenVertex* vertices, const Bitmap* texture);
// Fills one clipped face (the list clip_polygon returned) at the face's shade 0..63.
void face_fill(ScreenVertex** list, int count, int shade, const MeshFace* face, int flags);
// Builds the camera-facing corners of an animated face into the vertex buffer; false when
// there are none to draw.
bool billboard_corners(ScreenVertex* vertices, MeshFace* face, int mode);
// The texture a projectile was given when it was created, or null.
const Bitmap* projectile_texture(const Projectile* projectile);
