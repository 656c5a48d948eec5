// The logo, the main menu with its keys and mouse bands, the language switch and the visit
// to the options screen.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "host/clock.h"
#include "host/hostfile.h"
#include "host/scripted_input.h"
#include "i32/console.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "i32/state_marks.h"
#include "keys.h"
#include "language.h"
#include "out_of_memory.h"
#include "raster/fixmath.h"
#include "render/bitmap.h"
#include "render/renderer.h"
#include "ship/bundles.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "shutdown.h"
#include "startup.h"
#include "startup_links.h"
#include "world/objects.h"
#include "world/world.h"
#include "terrain/terrain.h"

namespace {

// Career states that end a commander's career: Continue starts a new game for them.
constexpr uint16_t kKilledInAction = 2;
constexpr uint16_t kIncarcerated = 5;

// Says which picture was not shown and why; the screen stays black, which alone tells the
// player nothing.
void report_unshown_picture(const char* name) {
  MfsLibrary* library = Get_Mfs_Lib(g_frontend_library);
  if (!library || !library->file) {
    i_report("Cannot show the picture %s: the picture library is not open\n", name);
    return;
  }
  const std::string library_name = MfsLibraryName(library);
  const MfsSlot* slot = MfsFindEntry(g_frontend_library, name);
  if (!slot)
    i_report("Cannot show the picture %s: %s has no record of that name, and no local data "
             "folder holds the file\n",
             name, library_name.c_str());
  else
    i_report("Cannot show the picture %s: the %u bytes found in %s are not a usable PCX image\n",
             name, unsigned(slot->size), slot->source ? slot->path.c_str() : library_name.c_str());
}

// Loads a full-screen picture with its own palette and puts it on the screen.
void show_picture(const char* name) {
  Bitmap* picture = texture_load(name, 2);
  if (!picture) {
    report_unshown_picture(name);
    return;
  }
  link_realize_palette(&g_palette.entry[0].r);
  Bitmap* screen = gl_resample_image(g_screen_width, g_screen_height, picture);
  if (!screen) {
    i_report("Cannot show the picture %s: it could not be scaled to the screen\n", name);
    bitmap_free(picture);  // a failed resample leaves the source with us
    return;
  }
  gl_put_image(screen);
  bitmap_free(screen);
  gl_present();
}

// Polls wait without burning a whole core; the pumps run inside the polls. A still picture
// presents no frames: its passes are the frames a scripted run counts.
void idle() {
  host_scripted_input_frame();
  host_sleep_ms(5);
}

struct MenuBand {
  int from, to, scan;
};
constexpr MenuBand kMenuBands[] = {
    {262, 289, kScanC}, {289, 316, kScanN}, {316, 343, kScanS}, {343, 370, kScanR},
    {370, 397, kScanX}, {397, 424, kScanG}, {424, 451, kScanQ},
};
constexpr int kMenuBandLeft = 430;

void start_arena_commander() {
  if (g_player_ship) g_player_ship->Destroy(1);
  g_player_ship = allocate_or_exit("mainmenu", __LINE__, [] { return new PlayerShip; });
  g_player_ship->NewCareer(33);
  // In the arena the commander flies interceptor 1 as its pilot (the arena's end counts that
  // pilot's kills): he goes by the pilot's call sign, where a new career leaves the free
  // slot's mark as his name.
  if (const auto* pilot = dynamic_cast<const Officer*>(g_player_ship->Person(kFirstPilot)); pilot && pilot->Name())
    std::snprintf(g_player_ship->name, sizeof g_player_ship->name, "%s", pilot->Name());
  g_player_ship->assignment = 21;
  g_player_ship->scenario = 99;
  g_player_ship->mission = 0;
  g_player_ship->command_craft = 0;
  g_player_ship->docked_station[0] = '\0';
  std::strncpy(g_player_ship->region, "XC1Z", sizeof g_player_ship->region - 1);
  g_player_ship->LaunchInterceptor(0);
}

}  // namespace

void show_logo() {
  palette_fade_out();
  show_picture("zqlogo.pcx");
  while (c_KeyReady()) c_PopKey();
  while (next_key()) {
  }
  host_scripted_input_mark(kStateLogo);
  const uint32_t start = host_time_ms();
  while ((host_time_ms() - start) / 1000 < 3) {
    if (next_key()) break;
    if (c_KeyReady()) {
      c_PopKey();
      break;
    }
    idle();
  }
  palette_fade_out();
}

int main_menu_band_key(int x, int y) {
  if (x <= fixed_muldiv(kMenuBandLeft, g_screen_width, kScreenWidth)) return 0;
  for (const MenuBand& b : kMenuBands) {
    const int from = fixed_muldiv(b.from, g_screen_height, kScreenHeight);
    const int to = fixed_muldiv(b.to, g_screen_height, kScreenHeight);
    if (y > from && y < to) return b.scan;
  }
  return 0;
}

int MenuPointer::poll(int buttons, unsigned presses, int press_x, int press_y) {
  if (presses != presses_seen) {
    presses_seen = presses;
    armed = main_menu_band_key(press_x, press_y);
    pressed = 1;
  }
  if ((buttons & 1) || !pressed) return 0;
  const int key = armed;
  pressed = armed = 0;
  return key;
}

int main_menu_key(int scan) {
  switch (scan) {
    case kScanQ:
      return kMenuQuit;
    case kScanR:
    case kScanL:
      g_return_screen = kScreenLoad;
      return kMenuContinue;
    case kScanS:
      g_return_screen = kScreenSave;
      return kMenuContinue;
    case kScanG:
      palette_fade_out();
      options_and_reinit();
      return -1;
    case kScanX:
      start_arena_commander();
      g_new_game = 0;
      g_active_screen = g_return_screen = kScreenFlight;
      return kMenuContinue;
    case kScanC:
      if (g_player_ship && g_player_ship->status >= kKilledInAction &&
          g_player_ship->status <= kIncarcerated)
        return kMenuNewGame;
      g_return_screen = kScreenFlight;
      return kMenuContinue;
    case kScanN:
      return kMenuNewGame;
    default:
      return 0;
  }
}

void remove_arena_log() {
  if (g_folders_held) host_remove(career_log_path(kNoCommanderSlot));
}

int main_menu_run() {
  g_return_screen = kScreenFlight;
  for (;;) {
    remove_arena_log();
    palette_fade_out();
    show_picture("mmenu.pcx");
    MenuPointer pointer;
    pointer.presses_seen = link_mouse_press(nullptr, nullptr);
    host_scripted_input_mark(kStateMenu);
    int result = 0;
    while (!result) {
      int x = 0, y = 0, buttons = 0, press_x = 0, press_y = 0;
      link_mousepos(&x, &y, &buttons);
      const unsigned presses = link_mouse_press(&press_x, &press_y);
      int scan = pointer.poll(buttons, presses, press_x, press_y);
      if (!scan) scan = next_key() % 100;
      if (!scan) {
        idle();
        continue;
      }
      result = main_menu_key(scan);
    }
    if (result > 0) return result;
  }
}

int main_menu() {
  CraftRecord* saved = g_current_craft;
  g_current_craft = nullptr;
  const int result = main_menu_run();
  if (!g_current_craft) g_current_craft = saved;
  static const uint8_t kBlack[768] = {};
  link_setdacs(0, 256, kBlack);
  g_cockpit_art = -1;
  return result;
}

short set_language(int n) {
  if (n < 1 || n > 10) return 0;
  read_setup_cfg();
  // The choice is saved only once its file has loaded: a language without a file must not
  // lock every later start out.
  load_language(n - 1);
  g_settings[0] = static_cast<int16_t>(n - 1);
  write_setup_cfg();
  i_fprintf(stderr, "%s\n", translate("DHFLIGHT_LANG_SET"));
  return static_cast<short>(n - 1);
}

void options_and_reinit() {
  RegionRecord* region = g_current_craft ? craft_region(g_current_craft) : nullptr;
  if (g_view_region) region = g_view_region;
  write_setup_cfg();
  keyboard_close();
  sound_shutdown();
  g_active_screen = kScreenOptions;
  run_frontend(kScreenOptions);
  planet_textures_invalidate();
  palette_load(nullptr, 0);
  if (region) palette_load(region->palette_name, region->surface_kind);
  keyboard_open();
  palette_fade_out();
  read_setup_cfg();
  sound_init();
  control_open();
  if (g_current_craft) {
    engine_sounds_update(g_current_craft);
    palette_region_fog();
    if (region) palette_load(region->palette_name, region->surface_kind);
    g_cockpit_art = -1;
  }
  set_visibility_range();
}
