// Interim: no resource library can be read yet, so every record is missing unless a record
// source is installed (set_idx_record_source).
#include "databases.h"

bool idx_fetch_record(int, const char*, std::vector<uint8_t>*) { return false; }
