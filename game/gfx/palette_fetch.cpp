// Palette files live in the data folder ste\: the working directory's copy first, then the
// data path. At most one palette image is read.
#include <cerrno>
#include <memory>

#include "host/hostfile.h"
#include "palette.h"
#include "shell/datapath.h"

bool palette_fetch(const std::string& file_name, PaletteBytes* out) {
  out->path = data_file_path(kFolderSte, file_name.c_str());
  out->origin = PaletteOrigin::File;
  out->bytes.clear();
  if (out->path.empty()) return false;
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(out->path, "rb"));
  if (!f) {
    out->open_error = errno;
    return false;
  }
  out->bytes.resize(kPaletteBytes);
  size_t got = std::fread(out->bytes.data(), 1, kPaletteBytes, f.get());
  out->bytes.resize(got);
  return true;
}
