// The eight databases: data/idx/<table>.tsv become the records "systems.idx" ...
// "message.idx" of resource library 1.
#include "build_steps.h"
#include "idx_data.h"

bool step_idx_databases(BuildContext& ctx) {
  std::vector<IdxRecordImage> images;
  std::string error;
  if (!idx_build_records((ctx.source / "idx").string(), &images, &error)) {
    ctx.fail(error);
    return false;
  }
  bool ok = true;
  for (IdxRecordImage& image : images)
    ok &= ctx.add_record("DH3LIB1A.RES", image.name, std::move(image.bytes));
  return ok;
}
