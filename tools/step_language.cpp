// Language files from data/lang: each folder is one language, its tables merged in
// file-name order, so that every area of the game keeps its texts in a file of its own.
#include <cctype>

#include "build_steps.h"
#include "lng_writer.h"

namespace fs = std::filesystem;

bool step_language_files(BuildContext& ctx) {
  const fs::path root = ctx.source / "lang";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    ctx.fail("missing source folder " + root.string());
    return false;
  }
  bool ok = true;
  for (const fs::directory_entry& language : fs::directory_iterator(root)) {
    if (!language.is_directory()) continue;
    std::vector<LanguageText> entries;
    std::string error, out;
    if (lng_read_folder(language.path(), &entries, &error)) out = lng_encode(entries, &error);
    std::string name = language.path().filename().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!error.empty()) {
      ctx.fail(name + ".LNG: " + error);
      ok = false;
      continue;
    }
    ok = ctx.write_text(name + ".LNG", out) && ok;
  }
  return ok;
}
