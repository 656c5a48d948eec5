// The world's skeleton in library 4: the class table "objects.dat" and the region graph
// "connect.dat" from their readable tables in data/, and the sine table "sintab".
#include "build_steps.h"
#include "connect_data.h"
#include "objects_data.h"
#include "sintab_data.h"

namespace {
const char kWorldLibrary[] = "DH3LIB4.RES";
}  // namespace

bool step_world_data(BuildContext& ctx) {
  bool ok = true;
  std::string text, error;
  std::vector<uint8_t> bytes;
  if (ctx.read_source("objects.tsv", text)) {
    if (encode_objects(text, &bytes, &error))
      ok = ctx.add_record(kWorldLibrary, "objects.dat", std::move(bytes)) && ok;
    else {
      ctx.fail("objects.tsv: " + error);
      ok = false;
    }
  } else {
    ok = false;
  }
  if (ctx.read_source("connect.tsv", text)) {
    if (encode_connect(text, &bytes, &error))
      ok = ctx.add_record(kWorldLibrary, "connect.dat", std::move(bytes)) && ok;
    else {
      ctx.fail("connect.tsv: " + error);
      ok = false;
    }
  } else {
    ok = false;
  }
  return ctx.add_record(kWorldLibrary, "sintab", encode_sintab()) && ok;
}
