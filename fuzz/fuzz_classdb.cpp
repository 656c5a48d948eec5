// Fuzz target for the class database reader: any input is loaded or refused through the
// data-error exit or the bad-tag exit, never read outside its bounds. What loads is
// queried, then written, read and written again, which must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "i32/bytes.h"
#include "world/classdb.h"
#include "world/fatal.h"
#include "world/objects.h"

namespace {

struct Refused {};
[[noreturn]] void refuse_data(const char*, const char*) { throw Refused{}; }
[[noreturn]] void refuse_exit(int, const char*) { throw Refused{}; }

std::vector<uint8_t> image_of(const ClassDatabase& db) {
  ByteWriter w;
  std::string error;
  // Everything the reader takes can be stored again.
  if (!class_database_write(w, db.defs.data(), static_cast<int>(db.defs.size()), &error)) __builtin_trap();
  return w.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  objects_set_data_error(refuse_data);
  world_set_exit_hook(refuse_exit);
  try {
    ClassDatabase db;
    class_database_read("objclass.dat", data, size, &db);
    const std::vector<uint8_t> first = image_of(db);
    ClassDatabase again;
    class_database_read("objclass.dat", first.data(), first.size(), &again);
    if (image_of(again) != first) __builtin_trap();

    class_database_install(std::move(db));
    for (int i = 0; i < g_class_count; ++i) {
      const ClassDefinition* cls = &g_class_defs[i];
      class_find_variable(cls, i & 0xF);
      class_derives_from(cls, &g_class_defs[g_class_count - 1 - i]);
      class_random_concrete(i);
    }
  } catch (const Refused&) {
  }
  class_list_free();
  return 0;
}
