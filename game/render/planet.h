// The backdrop meshes and textures of space: the planet sphere with its ring and its surface
// texture shaded by day and night (PSHADE.$$$ caches the shading of one region), the picture
// the planet is drawn into, the nebula band around the camera, the shield flash mesh and the
// cloud texture. Set up once at start-up, freed at shutdown; the region pass draws the planet
// (render/backdrop.h), the object renderer the shield mesh.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct Bitmap;
struct Mesh;
struct RegionRecord;

// Settings words: planet shading (day and night) and planet textures on or off.
constexpr int kSettingPlanetShading = 20;
constexpr int kSettingPlanetTextures = 22;

// The planet's radius in mesh units (start-up builds the mesh with it): 2^22 world units.
constexpr int32_t kPlanetRadius = 134217728;
// The surface texture: equirectangular, column = longitude, row = latitude.
constexpr int kPlanetTextureWidth = 1024;
constexpr int kPlanetTextureHeight = 512;
// A .PLT file: 256 rows of 512 texels and one more byte, the right neighbour of the last.
constexpr int kPltRows = 256;
constexpr int kPltTexels = 512;
constexpr int kPltRowBytes = kPltTexels + 1;
constexpr int kPltBytes = kPltRows * kPltRowBytes;
// A .CLD file: 128 rows of 256 densities in the low four bits; loaded as 0x20 + density.
constexpr int kCloudWidth = 256;
constexpr int kCloudHeight = 128;
constexpr int kCloudBytes = kCloudWidth * kCloudHeight;
constexpr uint8_t kCloudDensityMask = 0x0F;
constexpr uint8_t kCloudColourBase = 0x20;
// Light levels of the shading: 32 full light (brightness row 32 keeps a colour), 2 the darkest.
constexpr uint8_t kLightFull = 32;
constexpr uint8_t kLightDarkest = 2;
// The shading cache in the working directory: the 512 rows of light levels of one region.
constexpr const char* kShadeCacheFile = "PSHADE.$$$";
// The planet picture: its size, and the depth its camera sees the planet centre at.
constexpr int kPlanetPictureSize = 256;
constexpr int32_t kPlanetPictureDepth = 0x5c0000;
// The picture is kept while the cosine between the eye's direction to the planet now and when
// it was drawn stays at this or above (0.63 degrees).
constexpr int32_t kPlanetPictureKeep = 0x3fff0000;
// The ring texture.
constexpr int kRingTextureSize = 128;
// The nebula panorama, and the eight textures it is cut into.
constexpr int kNebulaWidth = 1024;
constexpr int kNebulaHeight = 64;
constexpr int kNebulaTextures = 8;
constexpr int kNebulaTextureWidth = kNebulaWidth / kNebulaTextures;

extern Bitmap* g_planet_texture;   // "GBM0": light levels, then the shaded surface
// Counts the loads of the planet texture: a picture made from it is stale once this moved.
extern int g_planet_texture_serial;
extern Bitmap* g_planet_picture;   // "Planet": the planet as its camera last saw it
extern Vec3 g_planet_picture_direction;  // the eye's direction to the planet then (zero: none)
extern Bitmap* g_ring_texture;     // "RING"
extern Mesh* g_planet_mesh;        // the sphere (349 points, 648 triangles) and 48 ring quads
extern Mesh* g_nebula_mesh;        // built on the first nebula draw
extern Bitmap* g_nebula_textures[kNebulaTextures];  // "NEBULA00" .. "NEBULA07"

extern RegionRecord* g_loaded_planet_region;  // the surface region whose texture is loaded
extern const char* g_loaded_cloud_name;       // the cloud texture loaded for the cloud layer
extern int g_shade_region;        // the space region PSHADE.$$$ holds (-1 none)
extern int g_planet_shaded;       // 1 when the loaded texture was shaded
extern int g_ring_inner;          // the ring radii (percent of the planet radius) and the planet
extern int g_ring_outer;          // radius the ring vertices were last placed for
extern int g_ring_radius;
extern const char* g_loaded_nebula_name;
extern int g_nebula_loaded;

// The light levels of the space region's sun into g_planet_texture: from PSHADE.$$$ when it
// holds this region's (and reads back whole, each level 2..32), else computed and written
// there. Without a region, or with planet shading off (settings word 20), full light.
void planet_shade_build(const RegionRecord* space_region);
// The light levels of a sun (world space, 2.30) into the 1024 x 512 levels: texel (row m,
// column l) faces latitude -90 degrees + m x 64 and longitude l x 64 (16-bit angles), at 32
// where the sun's product with that direction is not negative, else darker by it, down to 2.
void planet_shade_compute(const Vec3& sun, uint8_t* levels);
// "<name>.pcx" of ste\ (1024 x 512) through the light levels into g_planet_texture; a version-5
// picture brings palette entries 160-254. 0 when it is not there or not such a picture.
int planet_pcx_load(const char* name);
// The ring's 96 vertices of the unpacked planet mesh for the planet radius and the ring radii
// in percent (each kept within 0..kRingPercentMax).
constexpr int kRingPercentMax = 799;
void planet_ring_place(int32_t radius, int inner, int outer);
// Moves the ring of the planet mesh to the radii when they differ from those it has.
void planet_ring_update(int inner, int outer);
// The nebula band of the radius between the two heights (mesh units), with its eight
// textures; built by the first call, returned as it is by the others.
Mesh* nebula_mesh_build(int32_t radius, int32_t height_a, int32_t height_b);
// Forgets the planet picture: the next planet draw draws it again.
void planet_picture_forget();
// Back to the state before start-up: every mesh and bitmap of this module freed, the cache
// file's region forgotten (tests).
void planet_reset();
