// Interim palette lookup until the data paths and resource libraries are wired: the file name
// is tried as it is, through the case-insensitive resolver. Reads at most one palette image.
#include <memory>

#include "hostfile.h"
#include "palette.h"

bool palette_fetch(const std::string& file_name, PaletteBytes* out) {
  out->path = file_name;
  out->origin = PaletteOrigin::File;
  out->bytes.clear();
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(file_name, "rb"));
  if (!f) return false;
  out->bytes.resize(kPaletteBytes);
  size_t got = std::fread(out->bytes.data(), 1, kPaletteBytes, f.get());
  out->bytes.resize(got);
  return true;
}
