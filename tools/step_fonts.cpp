// Fonts: every glyph source in data/fonts/ becomes <name>.fgf, a record of library 1, where
// the ship screens load their fonts from, and a file of the data folder pics\.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "build_steps.h"
#include "fgf_writer.h"
#include "i32/font.h"
#include "screens_manifest.h"

bool step_fonts(BuildContext& ctx) {
  namespace fs = std::filesystem;
  const fs::path dir = ctx.source / "fonts";
  std::error_code ec;
  bool ok = true;
  // In name order, so that the library's records come out the same on every machine.
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    FgfFont font;
    std::string error;
    if (!fgf_from_file(source.string(), &font, &error)) {
      ctx.fail(source.filename().string() + ": " + error);
      ok = false;
      continue;
    }
    const std::string name = source.stem().string() + ".fgf";
    std::vector<uint8_t> bytes = write_fgf_font(font);
    ok &= ctx.write_file("pics/" + name, bytes.data(), bytes.size());
    ok &= ctx.add_record(kScreenPictureLibrary, name, std::move(bytes));
  }
  if (ec) {
    ctx.fail("cannot list " + dir.string());
    return false;
  }
  return ok;
}
