// Interim ship screens until the screens are in: every screen is a stand-in over the space
// background with the logo video turning in its corner: its title (also on the console), a
// "RETURN TO FLIGHT" text that goes on to flight when clicked, as any key does, and a status
// line that clears itself. The new commander screen makes a commander with a new career when
// there is none, as the real one does; the options screen keeps the settings as they are and
// hands back to the caller.
#include "gfx/palette.h"
#include "i32/fgemu.h"
#include "i32/console.h"
#include "hotspots.h"
#include "screens.h"
#include "screentext.h"
#include "screenui.h"
#include "shell/datapath.h"
#include "shell/frontend.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"

namespace {

const char* title_of(int screen) {
  switch (screen) {
    case kScreenOptions: return "OPTIONS (NOT BUILT YET)";
    case kScreenNewCommander: return "NEW COMMANDER (NOT BUILT YET)";
    case kScreenLoad: return "LOAD GAME (NOT BUILT YET)";
    case kScreenSave: return "SAVE GAME (NOT BUILT YET)";
    case kScreenCommlink: return "COMMLINK (NOT BUILT YET)";
    default: return "SHIP SCREENS (NOT BUILT YET)";
  }
}

constexpr int kReturnToFlight = 1;
constexpr int kTitleY = 200;
constexpr int kReturnY = 260;
constexpr int kStatusY = 440;
constexpr int kStatusX = 20;
constexpr int kTitleColour = 15;
constexpr int kChoiceColour = 127;
constexpr int kStatusColour = 254;

VideoPlayback g_logo;

// What the front end's idle routine does for a stand-in: the logo turns, the status line goes.
int stand_in_idle() {
  video_step(&g_logo);
  remove_status_text(0, 1);
  return 0;
}

// The background, faded in, with the title, the way back to flight and the logo turning in the
// top-right corner, until the way back is clicked or a key is pressed.
void stand_in_screen(const char* title) {
  i_fprintf(stderr, "%s - press a key\n", title);
  // The game's own palette goes dark first, so that flight fades in again afterwards.
  palette_fade_out();
  if (fg_getmode() != 25) fg_setmode(25);
  set_palette_now(nullptr);
  uint8_t palette[kScreenPaletteBytes];
  ScreenImage background;
  load_image_pcx(g_frontend_library, "locbak0.pcx", &background, palette);
  const bool own_default_font = !g_default_font.data;
  if (own_default_font) load_font("small11.fgf", g_frontend_library, &g_default_font);
  ScreenFont title_font;
  load_font("crystl14.fgf", g_frontend_library, &title_font);
  hide_mouse();
  draw_image(&background, 0, 0, 0);
  select_font(&title_font);
  fg_setcolor(kTitleColour);
  draw_text_centred(kTitleY, 320, title);
  select_font(nullptr);
  fg_setcolor(kChoiceColour);
  text_hotspot_centred(kReturnY, 320, "RETURN TO FLIGHT", 0, kReturnToFlight, nullptr);
  fg_setcolor(kStatusColour);
  show_status_text(kStatusY, kStatusX, "THIS SCREEN IS NOT BUILT YET");
  open_video(data_file_path(kFolderAnim, "gclogo.smk"), &g_logo, 2, 640, 1, 2);
  show_mouse();
  fade_palette(0, kScreenPaletteEntries, 16, palette);
  // The loop drops the keys it reads, keeping the last: the stand-in ends on any of them.
  flush_keys();
  forget_mouse_presses();
  g_screen_key = 0;
  g_idle_callback = stand_in_idle;
  while (run_event_loop(kLoopOnePass | kLoopScreenMenu) != kReturnToFlight && !g_screen_key) {
  }
  g_idle_callback = nullptr;
  fade_palette(0, kScreenPaletteEntries, 8, nullptr);
  close_video(&g_logo);
  clear_hotspots(0, 1);
  remove_status_text(1, 0);
  free_font(&title_font);
  if (own_default_font) free_font(&g_default_font);
  free_image(&background);
}

}  // namespace

void run_frontend_screens(int screen) {
  stand_in_screen(title_of(screen));
  if (screen == kScreenNewCommander && !g_player_ship) {
    g_player_ship = allocate_or_exit("frontend", __LINE__, [] { return new PlayerShip; });
    g_player_ship->NewCareer(static_cast<uint16_t>(g_settings[kSettingProfileSlot]));
  }
  g_active_screen = kScreenFlight;
}

void screens_install() { set_frontend_runner(run_frontend_screens); }
