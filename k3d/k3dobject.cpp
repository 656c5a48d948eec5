// The object and instance databases: allocation, registration, instancing, kill, the
// instance transform and extents.
#include "k3d/k3dobject.h"
#include "k3d/k3dscene.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "i32/console.h"
#include "k3d/k3dclip.h"
#include "k3d/k3dd3d.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3draster.h"
#include "k3d/k3dtexture.h"
#include "raster/fixmath.h"

// Keeps loaded models and their placed copies in two fixed tables, where a record's id is its slot
// number. An object owns the geometry; an instance borrows its points, texture coordinates and
// index lists, but has its own polygon records and its own world, view, screen and light arrays.
// Creation finds or loads the object, instances it, transforms the copy and registers it, then
// calls itself for sub-objects, with the mode and the compound root passed through globals. Each
// object counts its instances, and killing the last one kills the object too, so borrowed arrays
// outlive their borrowers.
K3dObject* g_k3d_objects[kK3dObjectDbSize];
K3dInstance* g_k3d_instances[kK3dInstanceDbSize];
// Acts as a hidden argument of k3dInstanceObject3D: set to the sub-instance mode just before each
// nested call, put back by that call before it returns, and merged into the new instance's flags.
int32_t g_k3d_instance_mode = kK3dModeInstance;
K3dInstance* g_k3d_compound_root = nullptr;

namespace {

// False until the first registration, which zeroes the table once; k3dResetGlobals sets both flags
// back to false.
bool g_objects_cleared = false;
bool g_instances_cleared = false;

// Longer messages are cut to 511 characters and a terminator.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fatalf(const char* format, ...) {
  char message[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  k3dFatalError(message);
}

// Names are kept as their key cut to the field: a lookup compares as much as was kept.
bool same_name(const char* stored, const char* name) {
  // Names that agree in their first eight key characters are one object: "spaceship.3d" and
  // "spaceshine" both compare as "SPACESHI".
  return std::strncmp(stored, k3dObjectKey(name).c_str(), kK3dNameMax) == 0;
}

void copy_name(char (&dst)[kK3dNameMax + 1], const char* src) {
  std::strncpy(dst, k3dObjectKey(src).c_str(), kK3dNameMax);
  // strncpy writes no terminator when the key fills the field, so the extra byte is set here.
  dst[kK3dNameMax] = 0;
}

constexpr const char* kInitOom = "k3dInitializeObject3D(): out off memory";
constexpr const char* kInstanceOom = "k3dInstanceObject3D(): out off memory";

// The per-point arrays an instance owns. The specular and fog arrays have always reported
// the instancing message, from either caller.
void alloc_own_arrays(K3dObject* o, const char* failure) {
  // The count must not be negative, as the cast would turn it into a huge size. The arrays run in
  // parallel: one vertex number indexes them all.
  const size_t p = static_cast<size_t>(o->point_count);
  o->world_points = k3dAllocZeroed<K3dPoint>(p, 0, failure);
  o->view_points = k3dAllocZeroed<K3dPoint>(p, kK3dSlackBytes, failure);
  o->screen_points = k3dAllocZeroed<K3dScreenPoint>(p, kK3dSlackBytes, failure);
  o->world_vertex_normals = k3dAllocZeroed<K3dPoint>(p, 0, failure);
  o->light = k3dAllocZeroed<int32_t>(p, kK3dSlackBytes, failure);
  o->specular = k3dAllocZeroed<float>(p, kK3dSlackBytes, kInstanceOom);
  o->fog = k3dAllocZeroed<int32_t>(p, kK3dSlackBytes, kInstanceOom);
}

void free_own_arrays(K3dObject* o) {
  // Freeing null is harmless, so a partly built record can pass through here. The pointers are
  // left as they were; callers delete the record or clear them.
  std::free(o->world_points);
  std::free(o->view_points);
  std::free(o->screen_points);
  std::free(o->world_vertex_normals);
  std::free(o->light);
  std::free(o->specular);
  std::free(o->fog);
}

}  // namespace

int32_t k3dPolygonLight(const K3dPoint& normal) {
  // In 16.16 a dot product of 0.5 becomes 32768. A face turned away gives a negative product and
  // gets 0, as does a NaN, because the test is written as not greater than zero. A product of
  // 32768 or more would overflow the cast and is held at INT32_MAX.
  const double l = static_cast<double>(k3dDot(normal, g_k3d_light_direction)) * 65536.0;
  if (!(l > 0)) return 0;
  if (l >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(l);
}

int32_t k3dPointLight(const K3dPoint& vertex_normal) { return k3dPolygonLight(vertex_normal); }

namespace {

K3dPoint mean_of(const K3dPolygon& poly, const K3dPoint* points) {
  K3dPoint c;
  for (int v = 0; v < poly.vertex_count; ++v) {
    const K3dPoint& p = points[poly.index[v]];
    c.x += p.x;
    c.y += p.y;
    c.z += p.z;
  }
  // A polygon without vertices skips the division by zero. Otherwise this is the plain average: x
  // values 0, 3 and 6 give 3.
  if (poly.vertex_count > 0) {
    c.x /= static_cast<float>(poly.vertex_count);
    c.y /= static_cast<float>(poly.vertex_count);
    c.z /= static_cast<float>(poly.vertex_count);
  }
  return c;
}

void free_instance(K3dInstance* inst) {
  // Only the records are deleted: their index lists, texture indices and names still belong to the
  // source object.
  for (int i = 0; i < inst->polygon_count; ++i) delete inst->polygons[i];
  std::free(inst->polygons);
  free_own_arrays(inst);
  K3dObject* source = inst->source;
  if (!source) k3dFatalError("k3dKillInstance(): Instance has no original");
  // The last instance takes its object with it. The log line comes first because k3dKillObject
  // frees the record that holds the name.
  if (--source->instance_count == 0) {
    i_fprintf(g_k3d_log, "$OBJ$  object \"%s\" instance counter zeroed, removing object\n",
              source->name);
    k3dKillObject(source);
  }
  // The slot is emptied while the id can still be read from the record.
  g_k3d_instances[inst->id] = nullptr;
  delete inst;
}

void free_object_arrays(K3dObject* obj) {
  if (obj->polygon_count > 0 && obj->polygons) {
    for (int i = 0; i < obj->polygon_count; ++i) {
      K3dPolygon* poly = obj->polygons[i];
      if (!poly) continue;
      // The lists and the name come from the C heap and the record from new, so each is released
      // by its own counterpart.
      std::free(poly->index);
      std::free(poly->texture_index);
      std::free(poly->name);
      delete poly;
    }
  }
  std::free(obj->polygons);
  std::free(obj->points);
  std::free(obj->texture_coords);
  std::free(obj->vertex_normals);
  free_own_arrays(obj);
  // Cleared pointers and zero counts let the record be freed again or rebuilt without touching the
  // old arrays.
  obj->polygons = nullptr;
  obj->points = obj->world_points = obj->view_points = nullptr;
  obj->screen_points = nullptr;
  obj->texture_coords = nullptr;
  obj->vertex_normals = obj->world_vertex_normals = nullptr;
  obj->specular = nullptr;
  obj->light = obj->fog = nullptr;
  obj->polygon_count = obj->point_count = obj->texture_coord_count = 0;
}

void free_object(K3dObject* obj) {
  free_object_arrays(obj);
  // Instances only borrow this list, so it is freed here and not with them.
  for (K3dSubObjectRef* r = obj->sub_objects; r;) {
    K3dSubObjectRef* next = r->next;
    delete r;
    r = next;
  }
  delete obj;
}

bool in_slot(K3dObject* const* table, int size, const K3dObject* rec) {
  // Refuses a null record, an id outside the table and an empty slot, so the kill functions can
  // then use the id as an index.
  return rec && rec->id >= 0 && rec->id < size && table[rec->id];
}

}  // namespace

void k3dPlaceInstancePoints(const K3dInstance* inst, const K3dPoint* in, K3dPoint* out, int n) {
  // A sub-instance needs both frames, its own for the offset and its parent's for the turn.
  // Without a parent it is placed like a plain instance.
  if ((inst->flags & kK3dSubInstanceFlag) && inst->parent)
    k3dTransformSubToWorld(in, out, n, inst->frame, inst->parent->frame);
  else
    k3dTransformToWorld(in, out, n, inst->frame);
}

const K3dFrame& k3dInstanceAxes(const K3dInstance* inst) {
  // This must stay the same test as in k3dPlaceInstancePoints, or normals would turn by other axes
  // than the points they belong to.
  return (inst->flags & kK3dSubInstanceFlag) && inst->parent ? inst->parent->frame : inst->frame;
}

std::string k3dUpperName(const char* name) {
  std::string out = name ? name : "";
  // Only a to z change, whatever the locale; a null name has become an empty string.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string k3dObjectKey(const char* name) {
  std::string key = k3dUpperName(name);
  // Upper-casing comes first so that one search finds either case: "ship.3d" becomes "SHIP.3D" and
  // then "SHIP". Other endings stay in the key.
  if (const size_t dot = key.find(".3D"); dot != std::string::npos) key.resize(dot);
  return key;
}

K3dObject* k3dAllocObject(const char* name, int32_t flags) {
  // The nothrow form returns null instead of throwing, which lets the next line report the
  // failure. The record is in no table until k3dRegisterObjects is called.
  K3dObject* obj = new (std::nothrow) K3dObject{};
  if (!obj) k3dFatalError("k3dLoad3D(): out of memory");
  obj->flags = flags;
  copy_name(obj->name, name);
  return obj;
}

void k3dAddSubObjectRef(K3dObject* obj, const char* name, int32_t x, int32_t y, int32_t z) {
  K3dSubObjectRef* ref = new (std::nothrow) K3dSubObjectRef{};
  if (!ref) k3dFatalError("k3dLoad3D(): out of memory");
  // "wing.3d" gives length 4 and is kept as "wing". memcpy adds no terminator; the zeros the
  // record starts with end the string. Case is kept, since k3dFindObject upper-cases what it is
  // given.
  const size_t len = std::min(std::strcspn(name, "."), static_cast<size_t>(kK3dSubObjectNameMax));
  std::memcpy(ref->name, name, len);
  ref->x = x;
  ref->y = y;
  ref->z = z;
  // Walks to the last link so that references keep the order they were added in, which is also the
  // order they are instanced in.
  K3dSubObjectRef** tail = &obj->sub_objects;
  while (*tail) tail = &(*tail)->next;
  *tail = ref;
}

void k3dFreeObject(K3dObject* obj) {
  if (obj) free_object(obj);
}

void k3dFreeObjectArrays(K3dObject* obj) {
  if (obj) free_object_arrays(obj);
}

void k3dInitializeObject3D(K3dObject* obj) {
  // Both counts must be set before this call, and sub-object references added after it, because
  // the list is emptied here.
  obj->sub_objects = nullptr;
  if (obj->point_count < 0 || obj->polygon_count < 0) k3dFatalError(kInitOom);
  const size_t p = static_cast<size_t>(obj->point_count);
  const size_t q = static_cast<size_t>(obj->polygon_count);
  obj->points = k3dAllocZeroed<K3dPoint>(p, 0, kInitOom);
  obj->vertex_normals = k3dAllocZeroed<K3dPoint>(p, 0, kInitOom);
  // 160 bytes per polygon: eight 20-byte records.
  constexpr size_t kPerPolygon = kK3dTexCoordBytesPerPolygon / sizeof(K3dTexCoord);
  obj->texture_coords = k3dAllocZeroed<K3dTexCoord>(q * kPerPolygon, kK3dSlackBytes, kInitOom);
  // The count covers the room allocated, not the coordinates filled in: 10 polygons give 80.
  obj->texture_coord_count = static_cast<int32_t>(q * kPerPolygon);
  alloc_own_arrays(obj, kInitOom);
  obj->polygons = nullptr;
  if (q > 0) {
    constexpr const char* kListFailed = "k3dInitializeObject3D(): malloc for struct* failed!";
    obj->polygons = k3dAllocZeroed<K3dPolygon*>(q, 0, kListFailed);
    for (size_t i = 0; i < q; ++i) {
      obj->polygons[i] = new (std::nothrow) K3dPolygon{};
      if (!obj->polygons[i]) k3dFatalError(kListFailed);
      // The records start out zeroed with only their owner set. Each needs its vertex count before
      // k3dInitializePoly3D can size its lists.
      obj->polygons[i]->owner = obj;
    }
  }
}

void k3dInitializePoly3D(K3dPolygon* poly) {
  poly->flags = kK3dPolyFace;
  const size_t n = poly->vertex_count > 0 ? static_cast<size_t>(poly->vertex_count) : 0;
  // At least one word is requested, since calloc may return null for zero bytes and that would be
  // taken for a failure.
  poly->index = static_cast<int32_t*>(std::calloc(n ? n : 1, sizeof(int32_t)));
  if (!poly->index) k3dFatalError("k3dInitializePoly3D(): malloc for struct->index failed ");
  poly->texture_index = static_cast<int32_t*>(std::calloc(n ? n : 1, sizeof(int32_t)));
  if (!poly->texture_index)
    k3dFatalError("k3dInitializePoly3D(): malloc for struct->tindex failed ");
  poly->name = nullptr;
}

int k3dRegisterObjects(K3dObject* obj) {
  if (!g_objects_cleared) {
    std::memset(g_k3d_objects, 0, sizeof g_k3d_objects);
    g_objects_cleared = true;
  }
  // The lowest empty slot is taken, so the id of a killed object is handed out again and names an
  // object only while it lives.
  for (int i = 0; i < kK3dObjectDbSize; ++i) {
    if (g_k3d_objects[i]) continue;
    g_k3d_objects[i] = obj;
    obj->id = i;
    i_fprintf(g_k3d_log, "$OBJ$  registering object \"%s\" as id:%d\n", obj->name, i);
    return i;
  }
  k3dFatalError("k3dRegisterObjects(): Object Db full");
}

int k3dRegisterInstance(K3dInstance* inst) {
  if (!g_instances_cleared) {
    std::memset(g_k3d_instances, 0, sizeof g_k3d_instances);
    g_instances_cleared = true;
  }
  // Ids are reused here as well, so a new instance may land in a slot below its parent's.
  for (int i = 0; i < kK3dInstanceDbSize; ++i) {
    if (g_k3d_instances[i]) continue;
    g_k3d_instances[i] = inst;
    inst->id = i;
    i_fprintf(g_k3d_log, "$OBJ$  registering instance \"%s\" as id:%d\n", inst->name, i);
    return i;
  }
  k3dFatalError("k3dRegisterInstance(): Instance Db full");
}

K3dObject* k3dFindObject(const char* name) {
  // Slots emptied by a kill are skipped; when several names match, the lowest id wins.
  for (K3dObject* obj : g_k3d_objects)
    if (obj && same_name(obj->name, name)) return obj;
  return nullptr;
}

K3dInstance* k3dInstanceObject3D(K3dObject* obj, const K3dFrame& frame) {
  // Counted per instance, sub-instances included; free_instance counts down again and kills the
  // object at zero.
  ++obj->instance_count;
  K3dInstance* inst = new (std::nothrow) K3dObject{};
  if (!inst) k3dFatalError(kInstanceOom);
  inst->source = obj;
  // The outermost call finds no root and becomes it. Nested calls find it set and take it as their
  // parent.
  if (!g_k3d_compound_root) g_k3d_compound_root = inst;
  inst->parent = g_k3d_instance_mode == kK3dModeSubInstance ? g_k3d_compound_root : nullptr;

  std::memcpy(inst->name, obj->name, sizeof inst->name);
  inst->point_count = obj->point_count;
  inst->polygon_count = obj->polygon_count;
  std::memcpy(inst->extent, obj->extent, sizeof inst->extent);
  inst->sub_objects = obj->sub_objects;
  inst->frame = frame;
  inst->flags = obj->flags | g_k3d_instance_mode;

  alloc_own_arrays(inst, kInstanceOom);
  // These pointers are shared with the object, not copied, so they must never be freed through the
  // instance.
  inst->points = obj->points;
  inst->texture_coords = obj->texture_coords;
  inst->texture_coord_count = obj->texture_coord_count;
  inst->vertex_normals = obj->vertex_normals;

  const int q = obj->polygon_count;
  if (q > 0) {
    inst->polygons =
        static_cast<K3dPolygon**>(std::calloc(static_cast<size_t>(q), sizeof(K3dPolygon*)));
    if (!inst->polygons)
      fatalf("k3dInstanceObject3D(): \"%s\": malloc for %d structs (list) failed", obj->name, q);
    for (int i = 0; i < q; ++i) {
      // Appearance and model data are copied and the lists shared, while the world normal, world
      // centre and light are left for k3dTransformInstance to fill. A field later changed in the
      // object's polygon does not reach this copy.
      const K3dPolygon& src = *obj->polygons[i];
      K3dPolygon* poly = new (std::nothrow) K3dPolygon{};
      if (!poly) k3dFatalError("k3dInstanceObject3D(): malloc for struct* failed!");
      poly->owner = inst;
      poly->flags = src.flags;
      poly->normal = src.normal;
      poly->centre = src.centre;
      poly->texture = src.texture;
      poly->texture_pixels = src.texture_pixels;
      poly->texture_index = src.texture_index;
      poly->texture_width_shift = src.texture_width_shift;
      poly->texture_width = src.texture_width;
      poly->texture_height = src.texture_height;
      poly->texture_mask = src.texture_mask;
      poly->name = src.name;
      poly->first_colour = src.first_colour;
      poly->colour = src.colour;
      poly->vertex_count = src.vertex_count;
      poly->index = src.index;
      inst->polygons[i] = poly;
    }
  }

  // Needs the parent, the frame, the flags and the polygons, so it follows all of them.
  k3dTransformInstance(inst);
  k3dRegisterInstance(inst);

  // A sub-object's own sub-objects are not instanced: compounds are one level deep.
  if (g_k3d_instance_mode == kK3dModeSubInstance) {
    g_k3d_instance_mode = kK3dModeInstance;
    return inst;
  }
  for (const K3dSubObjectRef* ref = obj->sub_objects; ref; ref = ref->next) {
    // This looks only among loaded objects and never calls the loader, so every sub-object must
    // already be registered.
    K3dObject* sub = k3dFindObject(ref->name);
    if (!sub) fatalf("k3dInstanceObject3D(): could not find sub object \"%s\" ", ref->name);
    K3dFrame sub_frame;
    // The offset is added unrotated: a parent at x 1000 and a reference at 200 give 1200. The
    // parent's turn is applied when the points are placed.
    k3dInitializeFrame3D(sub_frame, wrap_add32(frame.position.x, ref->x),
                         wrap_add32(frame.position.y, ref->y),
                         wrap_add32(frame.position.z, ref->z));
    // Set anew on each pass, because the nested call puts the mode back to normal.
    g_k3d_instance_mode = kK3dModeSubInstance;
    k3dInstanceObject3D(sub, sub_frame);
  }
  g_k3d_instance_mode = kK3dModeInstance;
  // The root is saved before the global is cleared; left set, it would make the next compound's
  // parts children of this one.
  K3dInstance* root = g_k3d_compound_root;
  g_k3d_compound_root = nullptr;
  return root;
}

K3dInstance* k3dCreateObject(const char* name, const K3dFrame& frame, int32_t flags) {
  K3dObject* obj = k3dFindObject(name);
  // The flags matter only for a load. An object already in the database keeps those it was loaded
  // with.
  if (!obj) obj = k3dLoad3D(name, flags);
  if (!obj) return nullptr;
  return k3dInstanceObject3D(obj, frame);
}

void k3dKillInstance(K3dInstance* inst, int with_subs) {
  if (!in_slot(g_k3d_instances, kK3dInstanceDbSize, inst))
    k3dFatalError("k3dKillInstance(): trying to remove NULL instance");
  i_fprintf(g_k3d_log, "$OBJ$  killing instance \"%s\", id:%d\n", inst->name, inst->id);
  if (with_subs) {
    // Sub-instances go first, while the parent pointer they are matched by is still a live record.
    for (K3dInstance* sub : g_k3d_instances) {
      if (!sub || sub->parent != inst) continue;
      i_fprintf(g_k3d_log, "$OBJ$  killing sub instance \"%s\", id:%d\n", sub->name, sub->id);
      free_instance(sub);
    }
  }
  free_instance(inst);
}

void k3dKillObject(K3dObject* obj) {
  if (!in_slot(g_k3d_objects, kK3dObjectDbSize, obj))
    k3dFatalError("k3dKillObject(): trying to remove NULL object");
  i_fprintf(g_k3d_log, "$OBJ$  killing object \"%s\", id:%d\n", obj->name, obj->id);
  // The slot is cleared before the record holding its id is freed.
  g_k3d_objects[obj->id] = nullptr;
  free_object(obj);
}

void k3dTransformInstance(K3dInstance* inst) {
  const int p = inst->point_count;
  // Three cases follow. With supplied world points, normals and centres are measured from them;
  // with either placing flag, they are worked out in model space and then moved; with neither,
  // only the light is computed anew from the world normals already there.
  const bool supplied = inst->flags & kK3dWorldSupplied;
  const bool placed = !supplied && (inst->flags & (kK3dPlaceOnce | kK3dAnimated));

  if (placed) k3dPlaceInstancePoints(inst, inst->points, inst->world_points, p);

  for (int i = 0; i < inst->polygon_count; ++i) {
    K3dPolygon& poly = *inst->polygons[i];
    // A skipped polygon keeps its old normal, centre and light, and adds nothing to the vertex
    // normals below.
    if (poly.flags & kK3dPolySkipped) continue;
    if (supplied) {
      k3dPolygonNormal(poly, inst->world_points, poly.world_normal);
      const K3dPoint c = mean_of(poly, inst->world_points);
      poly.world_centre.x = c.x;
      poly.world_centre.y = c.y;
      poly.world_centre.z = c.z;
    } else if (placed) {
      k3dPolygonNormal(poly, inst->points, poly.normal);
      // A normal is a direction and is only rotated, while the centre below is a position and goes
      // through the full placement.
      k3dRotateToWorld(&poly.normal, &poly.world_normal, 1, k3dInstanceAxes(inst));
      const K3dPoint c = mean_of(poly, inst->points);
      poly.centre.x = c.x;
      poly.centre.y = c.y;
      poly.centre.z = c.z;
      k3dPlaceInstancePoints(inst, &poly.centre, &poly.world_centre, 1);
    }
  }

  if (supplied || placed) {
    // The model normals live in the source object's array, shared by its instances; supplied world
    // points differ per instance, so their sums go to the instance's own array.
    K3dPoint* sums = supplied ? inst->world_vertex_normals : inst->vertex_normals;
    for (int v = 0; v < p; ++v) sums[v].x = sums[v].y = sums[v].z = 0;
    for (int i = 0; i < inst->polygon_count; ++i) {
      const K3dPolygon& poly = *inst->polygons[i];
      if (poly.flags & kK3dPolySkipped) continue;
      const K3dPoint& n = supplied ? poly.world_normal : poly.normal;
      for (int v = 0; v < poly.vertex_count; ++v) {
        // Each polygon adds its normal to every vertex it uses: faces along x, y and z meeting at
        // one vertex sum to (1, 1, 1), which is then scaled to about 0.58 in each component.
        K3dPoint& s = sums[poly.index[v]];
        s.x += n.x;
        s.y += n.y;
        s.z += n.z;
      }
    }
    for (int v = 0; v < p; ++v) k3dNormalizeEstimate(sums[v]);
  }

  // Supplied points already gave normals in world space; rotating those would apply the frame a
  // second time.
  if (inst->flags & kK3dPlaceOnce && !supplied)
    k3dRotateToWorld(inst->vertex_normals, inst->world_vertex_normals, p, k3dInstanceAxes(inst));

  for (int i = 0; i < inst->polygon_count; ++i) {
    K3dPolygon& poly = *inst->polygons[i];
    // Light comes last because it reads the world normals set above.
    if (!(poly.flags & kK3dPolySkipped)) poly.light = k3dPolygonLight(poly.world_normal);
  }
  for (int v = 0; v < p; ++v) inst->light[v] = k3dPointLight(inst->world_vertex_normals[v]);
}

const int32_t* k3dGetExtent3D(const char* name) {
  static int32_t extent[kExtWords];
  K3dFrame f;
  k3dInitializeFrame3D(f, kK3dOne, kK3dOne, kK3dOne);
  K3dInstance* inst = k3dCreateObject(name, f, kK3dPlaceOnce);
  if (!inst) fatalf("k3dGetExtent3D(): couldn't create 3D object: %s", name);
  // Copied out before the kill, which frees the instance and, if this was its only one, the object
  // loaded for the query.
  std::memcpy(extent, inst->extent, sizeof extent);
  k3dKillInstance(inst, 1);
  return extent;
}

void k3dResetGlobals() {
  // Instances first: they share their objects' arrays.
  for (K3dInstance*& inst : g_k3d_instances) {
    if (!inst) continue;
    // Freed directly rather than through free_instance, so no counter reaches zero and the objects
    // stay for the next loop.
    for (int i = 0; i < inst->polygon_count; ++i) delete inst->polygons[i];
    std::free(inst->polygons);
    free_own_arrays(inst);
    delete inst;
    inst = nullptr;
  }
  for (K3dObject*& obj : g_k3d_objects) {
    if (!obj) continue;
    free_object(obj);
    obj = nullptr;
  }
  g_objects_cleared = false;
  g_instances_cleared = false;
  g_k3d_instance_mode = kK3dModeInstance;
  g_k3d_compound_root = nullptr;
  g_k3d_view_tilt = kK3dDefaultViewTilt;
  g_k3d_frame_angle_scale = kK3dOne;
  g_k3d_frame_angle_scale_left = kK3dOne;
  g_k3d_light_direction = K3dPoint{};
  k3dClearTrigTables();
  k3dResetScene();
  k3dResetDevice();
  k3dResetClip();
  k3dResetRaster();
  k3dResetTextureCache();
  k3dResetPaletteTables();
  k3dResetFileGlobals();
}
