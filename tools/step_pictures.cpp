// The start-up pictures: the logo and the main menu go into library 1 as PCX records.
#include "build_steps.h"
#include "fgf_writer.h"
#include "pictures_data.h"

bool step_pictures(BuildContext& ctx) {
  FgfFont font;
  std::string error;
  if (!fgf_from_file((ctx.source / "fonts" / "cognac10.txt").string(), &font, &error)) {
    ctx.fail("fonts/cognac10.txt: " + error);
    return false;
  }
  bool ok = ctx.add_record("DH3LIB1A.RES", "zqlogo.pcx", pcx_encode(draw_logo_picture(font)));
  ok &= ctx.add_record("DH3LIB1A.RES", "mmenu.pcx", pcx_encode(draw_main_menu_picture(font)));
  return ok;
}
