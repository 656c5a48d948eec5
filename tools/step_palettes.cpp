// Palettes: every description in data/palettes/ becomes <NAME>.PAL in the data folder ste\.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "build_steps.h"
#include "palette_data.h"

// Turns each palette description into an upper-cased .PAL file, checking its colour roles in
// between. A bad description is reported and skipped, so one run shows the faults of all of them,
// and the step still returns false.
bool step_palettes(BuildContext& ctx) {
  namespace fs = std::filesystem;
  const fs::path dir = ctx.source / "palettes";
  std::error_code ec;
  bool ok = true;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".txt") continue;
    // The screens' colours travel inside their pictures and videos (the screen-art step).
    if (entry.path().filename() == "screens.txt") continue;
    PaletteImage image;
    std::string error;
    if (!palette_image_from_file(entry.path().string(), &image, &error)) {
      ctx.fail(entry.path().filename().string() + ": " + error);
      ok = false;
      continue;
    }
    std::string name = entry.path().stem().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    // The name is already upper-cased here, which the comparison with kGamePaletteName relies on.
    if (!palette_check_roles(image, name == kGamePaletteName, &error)) {
      ctx.fail("palettes/" + entry.path().filename().string() + ": " + error);
      ok = false;
      continue;
    }
    ok &= ctx.write_file("ste/" + name + ".PAL", image.data(), image.size());
  }
  // ec is set when the folder cannot be opened; the loop above then runs over nothing.
  if (ec) {
    ctx.fail("cannot list " + dir.string());
    return false;
  }
  return ok;
}
