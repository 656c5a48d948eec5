// The databases' records from a resource library. The library reader's data lives only
// until its next read, so the record is copied out at once.
#include <cstdint>
#include <string>
#include <vector>

#include "databases.h"
#include "host/hostfile.h"
#include "i32/mfs.h"

bool idx_fetch_record(int library, const char* record_name, std::vector<uint8_t>* out) {
  MfsSlot* slot = MfsFindEntry(library, record_name);
  if (!slot) return false;
  const uint8_t* data = DerefLink(library, slot);
  if (!data) return false;
  out->assign(data, data + slot->size);
  return true;
}

std::string idx_library_name(int library) {
  const MfsLibrary* open = Get_Mfs_Lib(library);
  if (!open || !open->file) return "library " + std::to_string(library) + " (not open)";
  return host_run_name(MfsLibraryName(open));
}
