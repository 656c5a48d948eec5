// The object and instance databases of the 3D object library: loaded objects by name, placed
// instances with their frames (one-level compounds of sub-objects), the transform that puts an
// instance's model into place, and the frame settings. Records are made with new and their
// arrays with calloc; the kill operations free both. Every failure ends the program through
// k3dFatalError.
#pragma once
#include <cstdint>
#include <string>

#include "k3d/k3drecords.h"

constexpr int kK3dObjectDbSize = 512;
constexpr int kK3dInstanceDbSize = 2048;
extern K3dObject* g_k3d_objects[kK3dObjectDbSize];
extern K3dInstance* g_k3d_instances[kK3dInstanceDbSize];

// The instancing mode: a normal instance, or a sub-instance of the compound being made.
constexpr int32_t kK3dModeInstance = 512;
constexpr int32_t kK3dModeSubInstance = 1024;
extern int32_t g_k3d_instance_mode;
extern K3dInstance* g_k3d_compound_root;  // set by the first instance of a compound

// Frame settings that the rebuild reads.
constexpr float kK3dDefaultViewTilt = 20.0f;
extern float g_k3d_view_tilt;               // degrees the view axes dip about right
extern int32_t g_k3d_frame_angle_scale;     // 16.16, k3dUpdateFrame3D's
extern int32_t g_k3d_frame_angle_scale_left;  // 16.16, k3dUpdateFrame3DLeft's
// The light direction, a setting of the host (x, y, z; w unused): zero until the host sets it.
extern K3dPoint g_k3d_light_direction;
// The light a polygon's world normal, or a point's world vertex normal, gets: their dot
// product with the light direction in 16.16, at least 0 (saturated).
int32_t k3dPolygonLight(const K3dPoint& world_normal);
int32_t k3dPointLight(const K3dPoint& world_vertex_normal);

// The key objects are known by: the name upper-cased and cut at ".3D". An object keeps its
// key cut to 8 characters, and every lookup compares that much of the key.
std::string k3dObjectKey(const char* name);
// The name with its letters a-z in upper case.
std::string k3dUpperName(const char* name);

// A new object record for a loader: the flags, and the name's key cut to 8 characters.
K3dObject* k3dAllocObject(const char* name, int32_t flags);
// Frees an object that no database holds, with its arrays (a load that is refused).
void k3dFreeObject(K3dObject* obj);
// Frees only its arrays and polygons (a host's own object before it is built anew); counts 0.
void k3dFreeObjectArrays(K3dObject* obj);
// Appends a sub-object reference: the name is cut at its first "." and to 120 characters.
void k3dAddSubObjectRef(K3dObject* obj, const char* name, int32_t x, int32_t y, int32_t z);
// Allocates the object's arrays and polygon records from its point and polygon counts.
void k3dInitializeObject3D(K3dObject* obj);
// Flags 1, index lists of vertex-count words, no name.
void k3dInitializePoly3D(K3dPolygon* poly);

int k3dRegisterObjects(K3dObject* obj);
int k3dRegisterInstance(K3dInstance* inst);
// A loaded object of the name's key, or null.
K3dObject* k3dFindObject(const char* name);

// Makes an instance of the object at the frame, with instances of its sub-objects parented to
// it; returns the compound's root.
K3dInstance* k3dInstanceObject3D(K3dObject* obj, const K3dFrame& frame);
// By the object database, else by the loader, both by the name's key; null when neither has it.
K3dInstance* k3dCreateObject(const char* name, const K3dFrame& frame, int32_t flags);
// Frees the instance (and with_subs: its sub-instances), and each object left without one.
void k3dKillInstance(K3dInstance* inst, int with_subs);
void k3dKillObject(K3dObject* obj);
// The frame transform of the instance: its own, or for a sub-instance its parent's after the
// offset between the two positions; and the frame whose axes turn its normals.
void k3dPlaceInstancePoints(const K3dInstance* inst, const K3dPoint* in, K3dPoint* out, int n);
const K3dFrame& k3dInstanceAxes(const K3dInstance* inst);
// World points, normals, centres, vertex normals and light, by the instance's flags.
void k3dTransformInstance(K3dInstance* inst);

// A new frame at the position, then rebuilt.
void k3dInitializeFrame3D(K3dFrame& f, int32_t x, int32_t y, int32_t z);
// Moves by the speed, turns by the angles, orthonormalises and tilts the view axes.
void k3dUpdateFrame3D(K3dFrame& f);
void k3dUpdateFrame3DLeft(K3dFrame& f);
void k3dMoveFrame(K3dFrame& f, int32_t distance);

// The nine extent words of a named object, in a buffer that the next call overwrites.
const int32_t* k3dGetExtent3D(const char* name);

// Frees every object and instance and puts every library global back to its start value
// (tests run many cases in one process).
void k3dResetGlobals();
