// Start-up loading of the class table, the region graph and the sine table from
// resource library 4; the checking and filling is done by the parsers of objects.h.
#include <cstdlib>

#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "objects.h"
#include "shell/language.h"

namespace {

// A missing class table or region graph ends the program at once, without a shutdown.
[[noreturn]] void missing(const char* name) {
  i_fprintf(stderr, "%s %s\n", translate("ERROR_LOADING"), name);
  std::exit(1);
}

}  // namespace

const uint8_t* world_record(const char* name, size_t* size) {
  MfsSlot* slot = MfsFindEntry(kWorldLibrary, name);
  const uint8_t* data = DerefLink(kWorldLibrary, slot);
  *size = data ? slot->size : 0;
  return data;
}

void objects_load(const char* name) {
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Loading %s\n", name);
  size_t size;
  const uint8_t* data = world_record(name, &size);
  if (!data) missing(name);
  objects_parse(name, data, size);
}

void connect_load(const char* name) {
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Loading %s\n", name);
  size_t size;
  const uint8_t* data = world_record(name, &size);
  if (!data) missing(name);
  connect_parse(name, data, size);
}

int sintab_load() {
  size_t size;
  const uint8_t* data = world_record("sintab", &size);
  if (!data) return 0;
  sintab_parse("sintab", data, size);
  return 1;
}
