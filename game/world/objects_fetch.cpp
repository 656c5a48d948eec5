// Start-up loading of the class table, the region graph and the sine table from
// resource library 4; the checking and filling is done by the parsers of objects.h.
#include <string>

#include "gfx/gfx_links.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "objects.h"
#include "shell/language.h"
#include "shell/shutdown.h"
#include "ship/databases.h"
#include "world/fatal.h"

namespace {

// A missing class table or region graph ends the program.
[[noreturn]] void missing(const char* name) {
  game_refuse(1, std::string(translate("ERROR_LOADING")) + " " + name + "\n" + world_record_missing(name));
}

}  // namespace

std::string world_record_missing(const char* name) {
  return std::string(name) + " is not a record of " + idx_library_name(kWorldLibrary);
}

std::string world_record_where(const char* name) {
  const MfsLibrary* library = Get_Mfs_Lib(kWorldLibrary);
  if (!library || !library->file) return name;
  const MfsSlot* slot = MfsFindEntry(kWorldLibrary, name);
  if (slot && slot->source < 0) return host_run_name(slot->path);
  return std::string(name) + " in " + idx_library_name(kWorldLibrary);
}

void world_record_refused(const char* missing_text, const char* name, const char* fault) {
  if (!fault) world_fatalf(1, "%s %s\n%s\n", missing_text, name, world_record_missing(name).c_str());
  world_fatalf(1, "%s: %s\n", world_record_where(name).c_str(), fault);
}

const uint8_t* world_record(const char* name, size_t* size) {
  MfsSlot* slot = MfsFindEntry(kWorldLibrary, name);
  const uint8_t* data = DerefLink(kWorldLibrary, slot);
  *size = data ? slot->size : 0;
  return data;
}

// The refusals of the parsers name the record where the player finds it; the name is made
// before the data is read, which the next library read replaces.
void objects_load(const char* name) {
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Loading %s\n", name);
  const std::string where = world_record_where(name);
  size_t size;
  const uint8_t* data = world_record(name, &size);
  if (!data) missing(name);
  objects_parse(where.c_str(), data, size);
}

void connect_load(const char* name) {
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Loading %s\n", name);
  const std::string where = world_record_where(name);
  size_t size;
  const uint8_t* data = world_record(name, &size);
  if (!data) missing(name);
  connect_parse(where.c_str(), data, size);
}

int sintab_load() {
  const std::string where = world_record_where("sintab");
  size_t size;
  const uint8_t* data = world_record("sintab", &size);
  if (!data) return 0;
  sintab_parse(where.c_str(), data, size);
  return 1;
}
