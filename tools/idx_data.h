// The data builder's encoders of the eight IDX databases: readable tables (data/idx/*.tsv,
// one row per record, named columns) become the exact record images that go into resource
// library 1 under the names "systems.idx" ... "message.idx".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IdxRecordImage {
  std::string name;             // record name in the library, e.g. "systems.idx"
  std::vector<uint8_t> bytes;   // the record image
};

// Record names in load order.
extern const char* const kIdxRecordNames[8];

// Encodes the table text of one record ("systems.idx", ...). The table must have exactly the
// database's row count (NAVDATA any number of rows) and every value must fit its field;
// otherwise false with "<file>:<line>: <reason>" in *error.
bool idx_encode_table(std::string_view record_name, std::string_view table_text,
                      std::vector<uint8_t>* out, std::string* error);

// Reads <idx_dir>/<table>.tsv for all eight records and encodes them, in load order.
bool idx_build_records(const std::string& idx_dir, std::vector<IdxRecordImage>* out,
                       std::string* error);
