// Library reader: any bytes as a library file, then searches and reads of its records.
// A fatal exit of the reader is a refusal, not a finding: the hook turns it into an
// exception so that the run goes on; anything else the sanitizers see is a finding.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "i32/mfs.h"

namespace {
struct Refused {};
void refuse(const char*) { throw Refused{}; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);  // "File %d is %s" for every input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MfsCloseAll();
  MfsSetHooks(nullptr, refuse);
  MfsSetLimits(256, 0);
  std::vector<uint8_t> image(data, data + size);
  try {
    FILE* f = image.empty() ? nullptr : fmemopen(image.data(), image.size(), "rb");
    const int id = MfsOpenLibraryStream(0, f, "fuzz.res");
    if (id) {
      const MfsLibrary* lib = Get_Mfs_Lib(id);
      // Every record by its own key, then a few names that are not there.
      std::vector<std::string> names;
      for (const MfsEntry& e : lib->entries) {
        std::string name(reinterpret_cast<const char*>(e.key), 8);
        name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
        std::string ext(reinterpret_cast<const char*>(e.key + 8), 3);
        ext.resize(ext.find('\0') == std::string::npos ? 3 : ext.find('\0'));
        names.push_back(ext.empty() ? name : name + "." + ext);
      }
      names.insert(names.end(), {"sintab", "X.DAT", "pics\\FOO.PCX", ""});
      for (const std::string& n : names) {
        MfsSlot* slot = MfsFindEntry(id, n.c_str());
        if (const uint8_t* p = DerefLink(id, slot)) {
          // Touch every byte the slot claims: a size past the cache shows here.
          uint32_t sum = 0;
          for (uint32_t i = 0; i < slot->size; ++i) sum += p[i];
          if (sum == 0xffffffffu) __builtin_trap();
        }
      }
    }
  } catch (const Refused&) {
  }
  MfsCloseAll();
  return 0;
}
