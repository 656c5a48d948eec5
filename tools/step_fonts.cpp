// Fonts: every glyph source in data/fonts/ becomes <name>.fgf in the data folder pics\,
// where the ship screens look for their pictures and fonts.
#include <filesystem>

#include "build_steps.h"
#include "fgf_writer.h"
#include "i32/font.h"

bool step_fonts(BuildContext& ctx) {
  namespace fs = std::filesystem;
  const fs::path dir = ctx.source / "fonts";
  std::error_code ec;
  bool ok = true;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".txt") continue;
    FgfFont font;
    std::string error;
    if (!fgf_from_file(entry.path().string(), &font, &error)) {
      ctx.fail(entry.path().filename().string() + ": " + error);
      ok = false;
      continue;
    }
    std::vector<uint8_t> bytes = write_fgf_font(font);
    ok &= ctx.write_file("pics/" + entry.path().stem().string() + ".fgf", bytes.data(), bytes.size());
  }
  if (ec) {
    ctx.fail("cannot list " + dir.string());
    return false;
  }
  return ok;
}
