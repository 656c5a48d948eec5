// Fuzz target for the planets' object files: the input is a .pof file, read as a header image,
// then opened as the scripts open it, each stored chain walked through the record reader, an
// object appended to a stored and to an unstored map, and the file closed. A file the engine
// refuses as fatal (a wrong version) ends through the fatal exit, which throws here.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/hostfile.h"
#include "i32/bytes.h"
#include "i32/console.h"
#include "zve/zve.h"
#include "zve/zvemap.h"
#include "zve/zvepof.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }

// A scratch folder with its pof folder, made once for the run.
std::string pof_fuzz_folder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vork_fuzz_pof_XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  host_make_directory(pattern + "/pof");
  return pattern + "/";
}

volatile unsigned g_pof_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = pof_fuzz_folder();
  if (folder.empty()) return 0;
  {
    FILE* f = std::fopen((folder + "pof/fz.pof").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ByteReader r(data, size);
  ZvePofHeader image;
  read_zve_pof_header(r, image);
  unsigned sum = image.next_id;
  g_zve_primary_path = folder;
  i_SetFatalExit(refuse);
  try {
    ZvePofHeader h;
    if (FILE* f = zvePofOpenFile("fz", &h)) {
      for (int m = 0; m < kZvePofStoredMaps; ++m) {
        uint64_t at = h.first[m];
        for (int steps = 0; at && steps < 64; ++steps) {
          ZvePofRecord rec;
          if (host_fseek64(f, int64_t(at), SEEK_SET) != 0 || !zvePofReadRecord(&rec, f)) break;
          sum += uint32_t(rec.id) + uint32_t(rec.type_id);
          at = rec.next;
        }
      }
      PlacedObject o{};
      o.id = int32_t(h.next_id);
      zvePofAppendObject(o, 0, f, &h);
      zvePofAppendObject(o, 9, f, &h);
      zvePofClose(f, &h);
    }
  } catch (const Refused&) {
  }
  g_pof_sink = sum;
  i_SetFatalExit(nullptr);
  zveResetGlobals();
  return 0;
}
