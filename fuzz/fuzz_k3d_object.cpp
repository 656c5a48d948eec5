// Fuzz target for the 3D library's .3D loader: after a selector byte, the input is the record
// "FUZZ.3D" of a library that also holds the writer's sample models (so sub-groups resolve).
// It is loaded with load flag 1, and 8 too when selector bit 0 is set; bit 1 also instances
// it. A fatal exit is a refusal, not a finding: the hook turns it into an exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmfs.h"
#include "k3d/k3dobject.h"
#include "tools/k3d_writer.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }
void refuse_mfs(const char*) { throw Refused{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::vector<LibraryRecord> samples = k3d_sample_models();
  const uint8_t selector = data[0];
  std::vector<LibraryRecord> records = samples;
  records.push_back({"FUZZ.3D", std::vector<uint8_t>(data + 1, data + size)});
  std::string error;
  std::vector<uint8_t> image = library_image(records, LibraryFormat::kNew, &error);
  if (image.empty()) return 0;

  MfsCloseAll();
  MfsSetLimits(256, 0);
  MfsSetHooks(nullptr, refuse_mfs);
  i_SetFatalExit(refuse);
  try {
    const int id = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "fuzz.res");
    k3dSetMfsHandles(id, 0);
    const int32_t flags = kK3dPlaceOnce | ((selector & 1) ? kK3dScaleToUnit : 0);
    if (k3dLoad3D("fuzz.3d", flags) && (selector & 2)) {
      K3dFrame frame;
      k3dInitializeFrame3D(frame, 0, 0, 0);
      k3dCreateObject("FUZZ", frame, flags);
    }
  } catch (const Refused&) {
  }
  k3dResetGlobals();
  MfsCloseAll();
  return 0;
}
