// The databases' records from a resource library. The library reader's data lives only
// until its next read, so the record is copied out at once.
#include <cstdint>
#include <vector>

#include "databases.h"
#include "i32/mfs.h"

bool idx_fetch_record(int library, const char* record_name, std::vector<uint8_t>* out) {
  MfsSlot* slot = MfsFindEntry(library, record_name);
  if (!slot) return false;
  const uint8_t* data = DerefLink(library, slot);
  if (!data) return false;
  out->assign(data, data + slot->size);
  return true;
}
