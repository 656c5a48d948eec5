// Menu item texts: any bytes as one item text, built into a menu at a point, laid out, drawn,
// scrolled and picked from, then closed. The first three bytes are the point (x, y in steps of
// 3 pixels) and the remembered choice; the rest is the text.
#include <cstdint>
#include <string>

#include "gfx/framebuffer.h"
#include "menus/popup_menu.h"
#include "shell/mainloop.h"

namespace {

int g_fuzz_result = 0;
PopupMenu* fuzz_proc(PopupMenu* menu, int item) {
  if (item == 2) close_all_menus();  // a pick that closes the chain it came from
  return menu;
}

// Every row's centre pressed and released, then a press and drag on the scroll bar.
void press_everything(PopupMenu* menu) {
  int previous = 0;
  auto event = [&](int x, int y, int buttons) {
    if (g_menu_chain && !g_menu_chain->Mouse(x, y, buttons, previous)) close_all_menus();
    previous = buttons;
    if (g_menu_current) g_menu_current->HandleMouse(buttons);
  };
  const int rows = menu->count;
  const int x = (menu->x0 + menu->x1) / 2;
  for (int i = 0; i < rows && g_menu_chain == menu; ++i) {
    const MenuItem& item = menu->items[static_cast<size_t>(i)];
    const int y = (item.y0 + item.y1) / 2;
    event(x, y, 0);
    event(x, y, 1);
    if (g_menu_chain == menu) menu->ToggleTick();
  }
  if (g_menu_chain != menu || !menu->scrolling) return;
  menu->Draw();
  const int bar = (menu->bar_x0 + menu->bar_x1) / 2;
  event(bar, menu->down_top + 2, 0);
  for (int i = 0; i < 30; ++i) event(bar, menu->down_top + 2, 1);
  event(bar, menu->thumb_top + 1, 0);
  event(bar, menu->thumb_top + 1, 1);
  for (int y = menu->y0; y <= menu->y1; y += 7) event(bar, y, 1);
  if (g_menu_chain == menu) menu->Draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = [] {
    gl_open();
    return true;
  }();
  (void)opened;
  if (size < 3) return 0;
  const int x = data[0] * 3 - 60, y = data[1] * 2 - 20;
  g_fuzz_result = data[2] % 40;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  g_frame_ms = 100;
  // A display-only menu, as the status panel builds it.
  PopupMenu* panel = menu_build(nullptr, new PopupMenu(PopupMenu::Detached{}), text.c_str(), x, y, 1);
  panel->Draw();
  delete panel;
  // A bar layout, and an open menu of the chain.
  PopupMenu* bar = menu_build(nullptr, new PopupMenu(PopupMenu::Detached{}), text.c_str(), x, y, 0);
  delete bar;
  g_menu_x = x;
  g_menu_y = y;
  PopupMenu* menu = menu_open(fuzz_proc, &g_fuzz_result, text);
  menu->Draw();
  press_everything(menu);
  close_all_menus();
  if (g_hold != 0 || g_menu_chain || g_menu_current) __builtin_trap();
  return 0;
}
