// Fuzz target for the group reader: the input (after its first byte) is the record
// "FUZZ.3DC" of library 4, next to a good group "SHARED.3DC" it may name. It is loaded
// plain, or as the group of a region with three navigation items when the first byte is
// odd. Any input is loaded, refused or ends in a world exit, never read outside its bounds
// and never leaking; what loads is written, read and written again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "i32/mfs.h"
#include "tools/connect_data.h"
#include "tools/library_writer.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/objects.h"

namespace {

struct Refused {};
[[noreturn]] void refuse_data(const char*, const char*) { throw Refused{}; }
[[noreturn]] void refuse_exit(int, const char*) { throw Refused{}; }
int any_key() { return 'x'; }

std::vector<uint8_t> shared_group() {
  MeshPtr root(mesh_new());
  MeshFace* f = mesh_add_face(root.get(), 4, true, 0);
  f->flags |= kFaceClosed;
  mesh_alloc_points(root.get(), 3);
  mesh_add_texture(root.get(), "T.PCX");
  ByteWriter w;
  std::string error;
  group_write(w, *root, "SHARED.3DC", &error);
  return w.data();
}

std::vector<uint8_t> region_graph() {
  std::vector<uint8_t> bytes;
  std::string error;
  encode_connect(
      "[regions]\n"
      "locale\tsystem\tnebula\tfourth\tquadrant\tsurface\tclosed\tparent\tplanet_tex\tcloud_tex\tpalette\tfirst_id\n"
      "NULSPACE\tN\t-\t-\t-\t0\t1\t-\t-\t-\t-\t0\n"
      "R\tS\t-\t-\t-\t0\t0\t-\t-\t-\t-\t10\n"
      "[navigation]\n"
      "region\tid\ttype\tword2\tx\ty\tz\tleads_to\tname1\tname2\tint\tbyte\tinner\touter\tfurther\tname3\n"
      "R\t10\t7\t0\t0\t0\t0\t-\tA\tA\t-\t-\t-\t-\t-\t-\n"
      "R\t11\t4\t0\t0\t0\t0\tNULSPACE\tB\tB\t-\t-\t-\t-\t-\t-\n"
      "R\t12\t7\t0\t0\t0\t0\t-\tC\tC\t-\t-\t-\t-\t-\t-\n",
      &bytes, &error);
  return bytes;
}

std::vector<uint8_t> image_of(const Mesh& root, bool* ok) {
  ByteWriter w;
  std::string error;
  *ok = group_write(w, root, "FUZZ.3DC", &error);
  return w.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);  // "File %d is %s" for every library opened
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::vector<uint8_t> shared = shared_group();
  static const std::vector<uint8_t> graph = region_graph();
  objects_set_data_error(refuse_data);
  world_set_exit_hook(refuse_exit);
  group_set_key_reader(any_key);

  std::string error;
  std::vector<uint8_t> image =
      library_image({{"FUZZ.3DC", std::vector<uint8_t>(data + 1, data + size)}, {"SHARED.3DC", shared}},
                    LibraryFormat::kNew, &error);
  MfsCloseAll();
  MfsSetLimits(256, 0);
  for (int id = 1; id <= 4; ++id) MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "fuzz.res");
  RegionRecord* region = nullptr;
  if (data[0] & 1) {
    connect_parse("connect.dat", graph.data(), graph.size());
    region = &g_regions[1];
  }
  try {
    if (Mesh* g = group_load("FUZZ.3DC", region)) {
      bool ok;
      const std::vector<uint8_t> first = image_of(*g, &ok);
      if (ok) {
        std::string fault;
        MeshPtr back = group_parse(first.data(), first.size(), &fault);
        if (!back) __builtin_trap();
        const std::vector<uint8_t> second = image_of(*back, &ok);
        if (!ok || second != first) __builtin_trap();
      }
    }
  } catch (const Refused&) {
  }
  for (Mesh* g = g_groups; g; g = g->next) g->flags = 0;
  while (group_flush_one()) {
  }
  connect_free();
  MfsCloseAll();
  return 0;
}
