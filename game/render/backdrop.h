// What the scene frame and the region pass draw around the objects: the star field, the
// horizon and sky, the sun and its glare, planets and their picture, clouds, and the lines
// and boxes of beams.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "render/clipper.h"
#include "render/meshdraw.h"
#include "raster/fixmath.h"

struct Bitmap;
struct Mesh;
struct MeshFace;
struct RegionRecord;
struct ScreenVertex;
struct SpaceObject;

struct NavItem;
struct DynamicObject;

// ---- the sky: stars, the sun, the horizon and the horizon objects ----

constexpr int kStarCount = 768;          // star 0 is the sun
constexpr int kHorizonSlots = 64;
constexpr int kFlareEntries = 32;        // positions 18 down to -13
constexpr int kSunRadius = 8;
constexpr int kSunColour = 5;

// Star directions (2.30 units) and their colours 16..47.
extern Vec3 g_stars[kStarCount];
extern uint8_t g_star_colours[kStarCount];
// The sun direction of the current sky (world space, 2.30): star 0, unless a test points it
// elsewhere.
extern const Vec3* g_sun_direction;
// The sun as this frame's camera sees it; the light of the mesh transforms.
extern Vec3 g_sun_camera;
// The sun disc of this frame: drawn on screen, its screen point, its colour offset and how
// many pixels it covered.
extern int g_sun_visible;
extern int g_sun_screen[2];
extern int g_sun_glare_level;
extern int g_sun_disc_pixels;
// The planet sky's twinkle, swinging between 4 and 16 by one a frame.
extern int g_twinkle;
extern int g_twinkle_step;
// The horizon slots: world points kept around the viewer, the object each carries (null
// none) and the brightness 16..47 of its dust dot.
extern Vec3 g_horizon_points[kHorizonSlots];
extern SpaceObject* g_horizon_objects[kHorizonSlots];
extern uint8_t g_horizon_colours[kHorizonSlots];
// The first of the twelve asteroid classes, -1 until looked up.
extern int g_asteroid_class;

// The dust dot's four pixels (lower left, lower right, upper left, upper right), weights in
// twelfths by the quarter-pixel position (x mod 4) + 4 (y mod 4).
extern const int kDustWeights[4][16];
// A lens flare position: disc radius, ring radius, ring thickness, disc and ring level
// offsets, shading mode (which the shaders take none of).
struct FlareEntry {
  int disc_radius, ring_radius, ring_thickness, disc_offset, ring_offset, mode;
};
extern const FlareEntry g_flare_table[kFlareEntries];

// The view turned into the sky of the region: a surface turns with its planet's day and its
// sun is straight below the ground at midnight; space has one fixed sun. Sets star 0.
void sky_matrix(const RegionRecord* region, int surface, Matrix34* out, const Matrix34& view);
// A star direction turned by the matrix at the precision of its high 16 bits.
Vec3 star_transform(const Vec3& star, const Matrix34& matrix);
// The stars, the sun disc and the dust dots over a background of the colour (0 in space).
void starfield_draw(const Matrix34& view, int background);
// The horizon of a planet surface: the window split into ground and sky colours (the stars
// between them when with_stars), or with band the horizon's glowing band alone.
void horizon_draw(int ground, int sky, const Matrix34& view, int with_stars, int band);
// After the scene: the sun's uncovered disc recoloured, the lens flare and the white-out.
void sun_glare_draw();
// Slot i placed anew around the centre at a random direction (its old object marked for
// removal), with an object spawned for it when a region is given.
void horizon_object_place(RegionRecord* region, const Vec3& centre, int slot, const NavItem* location);
// What a horizon point spawns: an encounter of the location, a ground object on terrain, or
// an asteroid in space; null when nothing.
SpaceObject* horizon_spawn(RegionRecord* region, const Vec3& point, const NavItem* location);

// The cloud texture (256 x 128 densities as colours 32-47), made at start-up.
extern Bitmap* g_cloud_bitmap;
// The planet picture: the planet as its own camera last saw it.
extern Bitmap* g_planet_picture;

// The hand-built polygons put their corners into the stretch's scratch records, at the
// mesh's vertex count: a line between two world points in a palette colour; a bitmap on four
// world corners (in g_screen_vertices); a weapon beam's square tube of the half width (world
// units) around the line between two points; a tow beam's textured eight-sided tube of a radius
// at each end (flat 0: textured with the bitmap, its texture crawling with the game time).
void draw_line_3d(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& a, const Vec3& b,
                  int colour);
// What draw_line_3d draws of the line, as screen ends (a line gives one at most): up to max
// into lines; returns how many there are.
constexpr int kScreenLinesMax = 4;
int line_3d_screen_ends(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& a, const Vec3& b,
                        ScreenLine* lines, int max);
// All that line_3d_screen_ends reads besides the line's ends, with the view matrix given:
// screen ends kept of it hold while this stays the same, compared byte for byte.
struct LineView {
  Matrix34 camera;
  Vec3 offset;
  ViewWindow window;
  int32_t screen_width, screen_height;
};
static_assert(std::has_unique_object_representations_v<LineView>, "compared byte for byte");
// The line view of now, zeroed before it is filled.
LineView line_view(const Matrix34& view);
void draw_textured_quad(const Mesh* mesh, const Matrix34& view, const Bitmap* bitmap, const Vec3 corners[4]);
void draw_beam_box(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int half_width, int colour);
void draw_tow_beam(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int radius_from, int radius_to, int flat, const Bitmap* bitmap);

// The planet of a planetary location object with the region's view: its textures loaded
// and its ring placed as its navigation item asks, then drawn into the planet picture (or
// straight into the frame while g_planet_direct is set) from the stretch of vertices and
// the draw list's index `first`. True when its ring is to go into the frame round the picture.
bool planet_draw(const Matrix34& view, SpaceObject* location, ScreenVertex* vertices, int first);
// The planet as the region pass puts it into the frame: planet_draw, then, unless it went
// straight into the frame, the picture's square (from square_mesh and the stretch
// square_vertices) between the two halves of its ring: the far half before, hidden behind the
// disc, and the near half after, across it.
void planet_draw_in_frame(const Matrix34& view, SpaceObject* location, ScreenVertex* vertices, int first,
                          const Mesh* square_mesh, ScreenVertex* square_vertices);
// The planet mesh drawn for the planet object: into g_planet_picture unless the eye's
// direction to the planet is still the one it was drawn for, or into the frame with
// g_planet_direct; ring_shown draws the ring's faces too, straight into the frame only.
void planet_sphere_draw(Mesh* mesh, int first, const Matrix34& view, int flags, ScreenVertex* vertices,
                        const SpaceObject* planet, int ring_shown);
// The ring's faces of the half away from the eye (near_half 0) or toward it (1) straight into
// the frame, translucent over what lies there: the far half before the planet's square, the
// near half after it.
void planet_ring_draw(Mesh* mesh, int first, const Matrix34& view, int flags, ScreenVertex* vertices,
                      const SpaceObject* planet, int near_half);
// The planet picture on a square facing the eye at the planet's depth (a picture of its
// own camera's axes), its corners at the mesh's vertex count of the stretch.
void planet_impostor_draw(const SpaceObject* planet, const Mesh* mesh, ScreenVertex* vertices, const Matrix34& view,
                          const Bitmap* picture);
void impostor_corners(ScreenVertex* vertices, const MeshFace& face, const Matrix34& view);
// The surface region's planet texture and palette ("<region>.pcx", "<texture>.pcx" or
// "<texture>.PLT", DEFAULT.PLT when missing), shaded by its space region's sun. A null region:
// DEFAULT.PLT in the colours there are. 1 once loaded.
int planet_texture_load(RegionRecord* surface);
// The cloud texture "<name>.CLD" (DEFAULT.CLD when missing) into g_cloud_bitmap; 0 for a null
// or empty name.
int clouds_load(const char* name);
// What is wrong with a planet surface (.PLT) or a cloud layer (.CLD), "" for nothing: shorter
// than such a file, or a byte that is no planet colour (160-255; the cockpit's lie below) or no
// cloud density (0-15).
std::string plt_fault(const std::vector<uint8_t>& bytes);
std::string clouds_fault(const std::vector<uint8_t>& bytes);
// The nebula band of the region around the camera (none without a nebula name or its
// panorama): radius and heights in mesh units, fixed by the first call.
void nebula_draw(RegionRecord* region, const Matrix34& view, int32_t radius, int32_t height_a, int32_t height_b);
