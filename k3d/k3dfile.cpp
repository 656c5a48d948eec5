// The .3D loader and the library's fatal exit.
#include "k3d/k3dfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "i32/bytes.h"
#include "i32/console.h"
#include "i32/input.h"
#include "k3d/k3dformat.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dmfs.h"
#include "k3d/k3dobject.h"
#include "k3d/k3dtexture.h"

// Turns a .3D file, opened through the k3dMFS calls, into a K3dObject. k3dLoad3D checks the header
// and hands the rest to LoadObject, which parses the whole body, then fills in points, extents,
// texture coordinates, polygons and references, and finally loads each named sub-group by calling
// k3dLoad3D again. Those nested loads share g_k3d_load, so it is saved and restored around each
// one. A malformed file gives a logged null, while failed allocations and unsupported content end
// the program through k3dFatalError.
FILE* g_k3d_log = nullptr;
std::string g_k3d_object_dir = ".\\";
K3dLoadState g_k3d_load;

namespace {

// Indexed by the file's unit code, 0 for mm up to 7 for mi, so the order is part of the format.
// k3dLoad3D checks the code against kK3dFileUnits before it indexes.
constexpr const char* kUnitNames[kK3dFileUnits] = {"mm", "cm", "m", "Km", "in", "ft", "yd", "mi"};
constexpr const char* kOutOfMemory = "k3dLoad3D(): out of memory";

// Keys of the loads under way, outermost first: a sub-group naming a file being loaded
// would load it again without end.
std::vector<std::string> g_loading;

// Bounds and sizes of the points; an object without points has a zero extent.
void measure(K3dObject* obj) {
  std::fill(std::begin(obj->extent), std::end(obj->extent), 0);
  if (obj->point_count == 0) return;
  float lo[3] = {1000000.0f, 1000000.0f, 1000000.0f};
  float hi[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
  for (int i = 0; i < obj->point_count; ++i) {
    const K3dPoint& p = obj->points[i];
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < lo[a]) lo[a] = c[a];
      if (c[a] > hi[a]) hi[a] = c[a];
    }
  }
  for (int a = 0; a < 3; ++a) {
    obj->extent[kExtXMin + 2 * a] = k3dFixedOfFloat(lo[a]);
    obj->extent[kExtXMax + 2 * a] = k3dFixedOfFloat(hi[a]);
    obj->extent[kExtXSize + a] = k3dFixedOfFloat(hi[a] - lo[a]);
  }
}

// Load flag 8: the larger of the x and y sizes becomes 1.0. Sizes of 0 leave the scale 1.0.
void scale_to_unit(K3dObject* obj) {
  // Only a top-level object works out a scale; its sub-groups reuse it, so the parts keep their
  // relative sizes. An x size of 2.0 (131072) and a y size of 0.5 give 1.0 / 2.0 = 0.5, which is
  // applied to z as well.
  if (!g_k3d_load.sub_group) {
    const int32_t size = std::max(obj->extent[kExtXSize], obj->extent[kExtYSize]);
    g_k3d_load.scale = size > 0 ? 1.0f / (static_cast<float>(size) / 65536.0f) : 1.0f;
  }
  const float s = g_k3d_load.scale;
  for (int i = 0; i < obj->point_count; ++i) {
    K3dPoint& p = obj->points[i];
    p.x *= s;
    p.y *= s;
    p.z *= s;
  }
  measure(obj);
}

// Relies on LoadObject having made the polygon array, which has a slot per record, and a texture
// coordinate array large enough for all corners, because neither index is checked here.
void add_polygon(K3dObject* obj, const K3dFileRecord& rec, int version) {
  K3dPolygon* poly = new (std::nothrow) K3dPolygon{};
  if (!poly) k3dFatalError("LoadObject: malloc for struct* failed!");
  obj->polygons[obj->polygon_count++] = poly;
  poly->owner = obj;
  const int32_t n = static_cast<int32_t>(rec.vertices.size());
  poly->flags = (n < 3 ? kK3dPolySkipped : kK3dPolyFace) | kK3dPolyUntextured;
  poly->vertex_count = n;
  poly->first_colour = static_cast<int32_t>(rec.first_colour);
  poly->colour = static_cast<int32_t>(rec.colour);
  // At least one word is asked for, since calloc may return null for zero bytes and that would be
  // taken as a failure.
  const size_t words = n ? static_cast<size_t>(n) : 1;
  poly->index = k3dAllocZeroed<int32_t>(words, 0, "LoadObject: malloc for struct.index failed!");
  poly->texture_index =
      k3dAllocZeroed<int32_t>(words, 0, "LoadObject: malloc for struct.tindex failed!");

  const std::string& name = rec.name;
  // Characters in the polygon's name act as switches: '@' adds the skipped flag and '=' the
  // double-sided flag, while '#' only writes a log line.
  if (name.find('@') != std::string::npos) poly->flags |= kK3dPolySkipped;
  if (name.find('=') != std::string::npos) poly->flags |= kK3dPolyDoubleSided;
  if (name.find('#') != std::string::npos)
    i_fprintf(g_k3d_log, "LOAD3D: version 9 TED texture standard not supported\n");
  if (!name.empty()) {
    poly->name = strdup(name.c_str());
    if (!poly->name) k3dFatalError(kOutOfMemory);
  }

  const bool v10 = version >= kK3dFileTexturedVersion;
  if (v10 && !rec.texture.empty()) {
    const std::string texture = rec.texture.substr(0, kK3dTextureNameMax);
    // When GetTexture finds nothing, the polygon simply stays untextured and the load goes on.
    if (K3dTexture* t = GetTexture(texture.c_str())) {
      poly->flags = (poly->flags | kK3dPolyTextured) & ~kK3dPolyUntextured;
      poly->texture = t;
      poly->texture_pixels = t->pixels;
      poly->texture_width_shift = t->width_shift;
      poly->texture_width = t->width;
      poly->texture_height = t->height;
      poly->texture_mask = t->mask;
    }
  }
  for (int32_t v = 0; v < n; ++v) {
    poly->index[v] = static_cast<int32_t>(rec.vertices[v].point);
    // Older versions carry no coordinates, so texture_index stays zero. In the textured layout
    // each corner takes the next entry of the object's shared array, even when the polygon has no
    // texture: after a quad and a triangle, texture_count is 7.
    if (!v10) continue;
    K3dTexCoord& tc = obj->texture_coords[g_k3d_load.texture_count];
    tc.u = rec.vertices[v].u;
    tc.v = rec.vertices[v].v;
    poly->texture_index[v] = g_k3d_load.texture_count++;
  }
}

void add_reference(K3dObject* obj, const K3dFileRecord& rec) {
  // read_k3d_body has already checked rec.point against the point count. The points are scaled by
  // now, so the reference is placed in the object's final coordinates.
  const K3dPoint& p = obj->points[rec.point];
  k3dAddSubObjectRef(obj, rec.file_name.c_str(), k3dFixedOfFloat(p.x), k3dFixedOfFloat(p.y), k3dFixedOfFloat(p.z));
}

void load_sub_groups(K3dObject* obj, const std::vector<std::string>& names) {
  obj->sub_group_count = static_cast<int32_t>(names.size());
  for (const std::string& name : names) {
    const size_t dot = name.find(".3D");
    if (dot == std::string::npos) k3dFatalError("k3dLoad3D(): non-file subgroups not supported");
    // The nested load overwrites the version, texture count, names and object pointer, so the
    // outer state is copied and put back afterwards. The scale is left in place for the sub-group
    // to use.
    const K3dLoadState outer = g_k3d_load;
    g_k3d_load.sub_group = true;
    K3dObject* sub = k3dLoad3D(name.substr(0, dot).c_str(), obj->flags);
    g_k3d_load = outer;
    // Null also comes back when a sub-group names a file still being loaded, so a circular
    // reference ends the program here.
    if (!sub) k3dFatalError("k3dLoad3D():  error while reading sub object");
  }
}

// Owns what a load has made until it is handed over.
struct LoadGuard {
  K3dObject* object = nullptr;
  K3dMemFile* file = nullptr;
  ~LoadGuard() {
    if (file) k3dMFSfclose(file);
    if (object && g_k3d_load.object == object) g_k3d_load.object = nullptr;
    k3dFreeObject(object);
    g_loading.pop_back();
  }
};

K3dObject* refuse(const std::string& path, const char* reason) {
  i_fprintf(g_k3d_log, "k3dLoad3D(): %s refused: %s\n", path.c_str(), reason);
  return nullptr;
}

}  // namespace

// The whole body is parsed and checked before the object is touched, so a refusal leaves obj as it
// was.
const char* LoadObject(K3dObject* obj, ByteReader& in, int version, double divisor) {
  K3dModelFile file;
  file.ident.version = static_cast<int16_t>(version);
  if (const char* fault = read_k3d_body(in, &file)) return fault;

  obj->point_count = static_cast<int32_t>(file.points.size());
  obj->polygon_count = 0;
  k3dInitializeObject3D(obj);
  for (size_t i = 0; i < file.points.size(); ++i) {
    const K3dFilePoint& fp = file.points[i];
    K3dPoint& p = obj->points[i];
    p.x = static_cast<float>(fp.x / divisor);
    p.y = static_cast<float>(fp.y / divisor);
    p.z = static_cast<float>(fp.z / divisor);
  }
  // The sizes must be known before scale_to_unit, which derives its factor from them.
  measure(obj);
  if (obj->flags & kK3dScaleToUnit) scale_to_unit(obj);

  // Texture coordinates: eight per record, or as many as the records really hold.
  const size_t records = file.records.size();
  // The larger count wins: three records of four corners need 12 but get 24, while three of ten
  // corners get 30.
  size_t coords = 0;
  if (version >= kK3dFileTexturedVersion)
    for (const K3dFileRecord& rec : file.records) coords += rec.vertices.size();
  constexpr size_t kPerRecord = kK3dTexCoordBytesPerPolygon / sizeof(K3dTexCoord);
  coords = std::max(coords, records * kPerRecord);
  std::free(obj->texture_coords);
  obj->texture_coords = nullptr;
  obj->texture_coords = k3dAllocZeroed<K3dTexCoord>(coords, kK3dSlackBytes, kOutOfMemory);
  obj->texture_coord_count = static_cast<int32_t>(coords);
  i_fprintf(g_k3d_log, "Load3D()  number of texture coords allocated:%d\n",
            static_cast<int>(coords));
  // Sized for all records, though references take no slot; polygon_count tells how many entries
  // are in use.
  if (records) obj->polygons = k3dAllocZeroed<K3dPolygon*>(records, 0, kOutOfMemory);

  for (const K3dFileRecord& rec : file.records) {
    if (rec.reference)
      add_reference(obj, rec);
    else
      add_polygon(obj, rec, version);
  }
  if (obj->polygon_count == 0) {
    std::free(obj->polygons);
    obj->polygons = nullptr;
  }
  load_sub_groups(obj, file.sub_groups);
  return nullptr;
}

// The object is registered only as the last step, so k3dFindObject serves finished loads and
// g_loading catches those still under way.
K3dObject* k3dLoad3D(const char* name, int32_t flags) {
  if (!name) return nullptr;
  if (K3dObject* loaded = k3dFindObject(name)) return loaded;
  if (g_k3d_object_dir.empty()) {
    const char* dir = std::getenv("objects");
    if (!dir) k3dFatalError("k3dLoad3D(): environment variable for objects not set");
    g_k3d_object_dir = dir;
    if (g_k3d_object_dir.empty() || g_k3d_object_dir.back() != '\\') g_k3d_object_dir += '\\';
  }
  std::string path = g_k3d_object_dir + k3dUpperName(name);
  // The search starts after the directory, so a ".3D" in a folder name does not stop the extension
  // from being added.
  if (path.find(".3D", g_k3d_object_dir.size()) == std::string::npos) path += ".3D";

  const std::string key = k3dObjectKey(name);
  if (std::find(g_loading.begin(), g_loading.end(), key) != g_loading.end())
    return refuse(path, "it is being loaded already");
  g_loading.push_back(key);
  LoadGuard guard;
  guard.object = k3dAllocObject(name, flags);
  g_k3d_load.object = guard.object;

  guard.file = k3dMFSfopen(path.c_str(), "r+b");
  if (!guard.file) return nullptr;
  // The reader works directly on the memory file's buffer, so the file must stay open until
  // LoadObject has returned.
  ByteReader in(guard.file->_base, guard.file->_bufsize);
  K3dFileIdent ident;
  if (!read_k3d_ident(in, &ident)) return refuse(path, "the file ends early");
  if (ident.magic != kK3dFileMagic) return refuse(path, "not a .3D file");
  g_k3d_load.version = ident.version;
  if (ident.version < kK3dFileFirstVersion) k3dFatalError("k3dLoad3D: cannot read 16Bit files!");
  g_k3d_load.texture_count = 0;
  if (ident.unit >= kK3dFileUnits) k3dFatalError("Unit values greater than miles unsupported");
  // The unit is only recorded; coordinates are divided by kK3dFileUnitDivisor whatever it is.
  g_k3d_load.unit = ident.unit;
  g_k3d_load.unit_name = kUnitNames[ident.unit];
  std::string model_name, dropped;
  // The second string is not kept, but it must be read to bring the reader to the start of the
  // points.
  if (!GetString(in, &model_name) || !GetString(in, &dropped))
    return refuse(path, "a string runs past the end of the file");
  g_k3d_load.model_name = model_name;
  if (const char* fault = LoadObject(guard.object, in, ident.version, kK3dFileUnitDivisor))
    return refuse(path, fault);

  k3dMFSfclose(guard.file);
  // Cleared so that the guard does not close the file a second time.
  guard.file = nullptr;
  K3dObject* obj = guard.object;
  obj->instance_count = 0;
  k3dRegisterObjects(obj);
  // From here the guard no longer owns the object and its destructor leaves g_k3d_load.object
  // alone.
  guard.object = nullptr;
  return obj;
}

// The display goes back to text mode in the shutdown that the program-wide exit runs, which
// knows the mode the display is in.
void k3dFatalError(const char* message) {
  t_RestoreTimer();
  c_MouseClose();
  if (g_k3d_log) {
    std::fflush(g_k3d_log);
    std::fclose(g_k3d_log);
    // Cleared before i_FatalExit, so that code run during the exit does not find a closed log.
    g_k3d_log = nullptr;
  }
  i_FatalExit(message);
}

void k3dFatalErrorCode(const char* message, int number) {
  // The buffer can live on the stack because k3dFatalError does not return. Longer text is cut to
  // 511 characters, and a null message leaves a space and the number.
  char text[512];
  std::snprintf(text, sizeof text, "%s %d", message ? message : "", number);
  k3dFatalError(text);
}

void k3dResetFileGlobals() {
  k3dResetMemFiles();
  g_k3d_object_dir = ".\\";
  g_k3d_load = K3dLoadState{};
  g_loading.clear();
  if (g_k3d_log) std::fclose(g_k3d_log);
  g_k3d_log = nullptr;
}
