// The resource libraries of the starter data set.
#include "build_steps.h"

namespace {
// Libraries 1 to 6 of language 0, in the order start-up opens them.
const char* const kStarterLibraries[] = {"DH3LIB1A.RES", "DH3LIB2.RES",  "DH3LIB3.RES",
                                         "DH3LIB4.RES",  "DH3LIB5A.RES", "DH3LIB6.RES"};
}  // namespace

bool step_declare_libraries(BuildContext& ctx) {
  for (const char* name : kStarterLibraries) ctx.libraries[name];
  return true;
}

bool step_write_libraries(BuildContext& ctx) {
  bool ok = true;
  for (const auto& [name, records] : ctx.libraries) {
    std::string error;
    if (!write_library((ctx.out / name).string(), records, LibraryFormat::kNew, &error)) {
      ctx.fail(name + ": " + error);
      ok = false;
    }
  }
  return ok;
}
