// A frame of the in-flight menus: the cockpit click and the menu pump over an open menu of 27
// records (its title, a rule and 25 objects) in ten columns, a scrolling object list, the
// pointer moving over it, beside a memset of one frame.
#include <benchmark/benchmark.h>

#include <string>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "i32/input.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "reference.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "world/craft.h"

namespace {

constexpr int kMenuObjects = 25;
constexpr int kRecords = kMenuObjects + 2;
constexpr int kColumns = 10;

int g_bench_result = 0;
PopupMenu* bench_proc(PopupMenu* menu, int) { return menu; }

void BM_MenuFrame(benchmark::State& state) {
  gl_open();
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  const uint8_t kind = ship->kind_capital_ship;
  ship->kind_capital_ship = 1;
  g_current_craft = ship;
  g_view_state = kViewBridge;
  std::string text = "Objects|-";
  for (int i = 1; i <= kMenuObjects; ++i)
    text += "|\x1b" "c\x40" "EARTH\tTER\tMIL\tSCORPION " + std::to_string(i) + "\tSAD\tCOMMAND SHIP\t\tSHE:100\tHUL:100\tINT:100";
  g_menu_x = 200;
  g_menu_y = 240;
  menu_open(bench_proc, &g_bench_result, text);
  if (!g_menu_chain || g_menu_chain->count != kRecords || g_menu_chain->column_count != kColumns)
    state.SkipWithError("the menu is not the object list of 27 records in ten columns");
  int n = 0;
  for (auto _ : state) {
    g_mouse_pos[0] = 150 + n % 200;
    g_mouse_pos[1] = 60 + (n * 7) % 360;
    g_mouse_buttons = 0;
    ++n;
    cockpit_click();
    update_menus();
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  close_all_menus();
  g_hold = 0;
  g_cockpit_redraw = 0;
  ship->kind_capital_ship = kind;
  g_current_craft = nullptr;
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_MenuFrame, BM_MemsetFrame);

}  // namespace
