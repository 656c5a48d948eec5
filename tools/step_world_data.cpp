// The world's data in library 4: the class table "objects.dat" and the region graph
// "connect.dat" from their readable tables in data/, the sine table "sintab", the class
// database "objclass.dat" (data/classes.tsv) and the group files of the models and regions
// (data/models.tsv).
#include "build_steps.h"
#include "classes_data.h"
#include "connect_data.h"
#include "models_data.h"
#include "objects_data.h"
#include "sintab_data.h"

namespace {

const char kWorldLibrary[] = "DH3LIB4.RES";

using Encoder = bool (*)(std::string_view text, std::vector<uint8_t>* out, std::string* error);

// Encodes one readable table into one record.
bool add_table(BuildContext& ctx, const char* source, const char* record, Encoder encode) {
  std::string text, error;
  std::vector<uint8_t> bytes;
  if (!ctx.read_source(source, text)) return false;
  if (!encode(text, &bytes, &error)) {
    ctx.fail(std::string(source) + ": " + error);
    return false;
  }
  return ctx.add_record(kWorldLibrary, record, std::move(bytes));
}

}  // namespace

bool step_world_data(BuildContext& ctx) {
  bool ok = add_table(ctx, "objects.tsv", "objects.dat", encode_objects);
  ok = add_table(ctx, "connect.tsv", "connect.dat", encode_connect) && ok;
  ok = ctx.add_record(kWorldLibrary, "sintab", encode_sintab()) && ok;

  std::string objects, connect, classes, models, error;
  if (!ctx.read_source("objects.tsv", objects) || !ctx.read_source("connect.tsv", connect) ||
      !ctx.read_source("classes.tsv", classes) || !ctx.read_source("models.tsv", models))
    return false;
  std::vector<uint8_t> bytes;
  if (encode_classes(classes, objects, &bytes, &error))
    ok = ctx.add_record(kWorldLibrary, "objclass.dat", std::move(bytes)) && ok;
  else {
    ctx.fail("classes.tsv: " + error);
    ok = false;
  }
  std::vector<LibraryRecord> groups;
  if (!build_groups(models, objects, connect, &groups, &error)) {
    ctx.fail("models.tsv: " + error);
    return false;
  }
  for (LibraryRecord& g : groups) ok = ctx.add_record(kWorldLibrary, g.name, std::move(g.data)) && ok;
  return ok;
}
