// The departure: the commander walks through hangar bay, crew room and ship systems in
// full-screen videos whose halves lead on, and the ship launches.
#include <cstdio>
#include <cstring>

#include "anim.h"
#include "frontend.h"
#include "host/scripted_input.h"
#include "hotspots.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "shell/datapath.h"
#include "shell/frontend.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/screennumbers.h"

int g_walk_area = 0;

namespace {

constexpr int kWalkLaunch = 0;
constexpr int kWalkCrewRoom = 1;
constexpr int kWalkBay = 2;
constexpr int kWalkTransit = 3;
constexpr int kWalkLaunched = 2;

// The overlays of the video playing, by area id, and where they go (x, y).
ScreenImage g_walk_overlays[4];
int g_walk_overlay_at[4][2] = {};

const int kWalkAtStarbase[4][2] = {{68, 74}, {388, 207}, {68, 74}, {388, 207}};
const int kWalkElsewhere[4][2] = {{68, 74}, {388, 207}, {388, 207}, {68, 74}};

// The video playing: its file and pictures, freed however the playing ends.
struct WalkVideoHold {
  AnimFile* anim = nullptr;
  ScreenImage frame, saved;
  WalkVideoHold() = default;
  WalkVideoHold(const WalkVideoHold&) = delete;
  WalkVideoHold& operator=(const WalkVideoHold&) = delete;
  ~WalkVideoHold() {
    free_image(&saved);
    free_image(&frame);
    anim_close(anim);
  }
};

int walk_hover(Hotspot* copy) {
  g_walk_area = copy->id + 1;
  return 0;
}

void walk_black() {
  fade_palette(0, kScreenPaletteEntries, 16, nullptr);
  fg_erase();
}

// One interactive place: its video with the two halves; the area clicked.
int walk_place(const char* video, int place_overlays_bay, int craft_kind, int left_id, int right_id,
               const int (*positions)[2]) {
  char name[32];
  for (int i = 0; i < 4; ++i) {
    if (place_overlays_bay) std::snprintf(name, sizeof name, "dock%d%d.pcx", craft_kind, i);
    else std::snprintf(name, sizeof name, "dockx%d.pcx", i);
    load_image_pcx(g_frontend_library, name, &g_walk_overlays[i], nullptr);
    g_walk_overlay_at[i][0] = positions[i][0];
    g_walk_overlay_at[i][1] = positions[i][1];
  }
  clear_hotspots(1, 1);
  Hotspot* left = rect_hotspot(0, 0, 480, 320, 1, left_id, walk_hover);
  Hotspot* right = rect_hotspot(0, 320, 480, 640, 1, right_id, walk_hover);
  // Without both halves nothing could be chosen: the place is passed over as a video that
  // does not open, and the ship launches.
  int area = kWalkLaunch;
  if (left && right) {
    left->flags |= kHotspotHover;
    right->flags |= kHotspotHover;
    // The press that led here may still be down, and the new place shows at once: only a
    // press made here chooses where to go next.
    forget_mouse_input();
    area = play_video(data_file_path(kFolderAnim, video), 1, 1, 1);
  }
  clear_hotspots(1, 1);
  for (ScreenImage& overlay : g_walk_overlays) free_image(&overlay);
  return area;
}

}  // namespace

int play_video(const char* path, int interactive, int speed, int loop) {
  const int interval = speed > 0 ? 1 : speed == 0 ? 0 : -2;
  WalkVideoHold hold;
  hold.anim = anim_open(path);
  AnimFile* anim = hold.anim;
  if (!anim) {
    if (FILE* log = debug_log(1)) i_fprintf(log, "Video %s not played\n", path);
    return 0;
  }
  const int old_lock = menu_bar_lock(1);
  g_walk_area = 0;
  const int old_paused = pause_video(&g_logo_video, 1);
  ScreenImage& frame = hold.frame;
  create_image(&frame, nullptr, anim->height, anim->width);
  int result = 0;
  if (frame.pixels) {
    anim_to_buffer(anim, frame.pixels);
    int last = tick_count();
    if (interactive) host_scripted_input_mark(kStateScreenWalk);
    for (;;) {
      if (interactive) {
        run_event_loop(kLoopOnePass);
        if ((g_screen_mouse_buttons & 1) && g_walk_area) {
          result = g_walk_area - 1;
          break;
        }
      }
      if (last + interval >= tick_count()) {
        if (!interactive) screen_pass_pause();
        continue;
      }
      anim_do_frame(anim);
      if (anim->palette_changed) fade_palette(0, kScreenPaletteEntries, 8, anim->palette);
      ScreenImage& saved = hold.saved;
      int area = g_walk_area - 1;
      if (area >= 0 && area < 4 && g_walk_overlays[area].pixels) {
        const ScreenImage& overlay = g_walk_overlays[area];
        const int x = g_walk_overlay_at[area][0], y = g_walk_overlay_at[area][1];
        cut_image(&frame, &saved, y, x, overlay.height, overlay.width);
        copy_image_part(&frame, &overlay, 0, 0, overlay.height, overlay.width, y, x, 1);
      } else {
        area = -1;
      }
      hide_mouse();
      draw_image(&frame, 0, 0, 0);
      show_mouse();
      if (area >= 0) {
        host_scripted_input_mark(state_walk_area(area).c_str());
        copy_image_part(&frame, &saved, 0, 0, saved.height, saved.width, g_walk_overlay_at[area][1],
                        g_walk_overlay_at[area][0], 0);
        free_image(&saved);
      }
      g_walk_area = 0;
      if (!loop && anim->current_frame + 1 >= anim->frame_count) break;
      anim_next_frame(anim);
      last = tick_count();
    }
  }
  menu_bar_lock(old_lock);
  pause_video(&g_logo_video, old_paused);
  return result;
}

void walk_release() {
  for (ScreenImage& overlay : g_walk_overlays) free_image(&overlay);
  std::memset(g_walk_overlay_at, 0, sizeof g_walk_overlay_at);
  g_walk_area = 0;
}

int ship_walk() {
  int state = kWalkBay;
  int came_from = kWalkBay;
  int result = kWalkLaunched;
  char name[32];
  while (state != kWalkLaunch) {
    if (state == kWalkBay || state == kWalkCrewRoom) {
      walk_black();
      came_from = state;
      if (state == kWalkBay) {
        const int place = g_location_index == 1 ? 2 : g_location_index;
        std::snprintf(name, sizeof name, "bay%d%d.smk", place, g_player_craft_kind);
        state = walk_place(name, place == 2, g_player_craft_kind, kWalkLaunch,
                           place == 3 ? kWalkTransit : kWalkCrewRoom, place == 3 ? kWalkAtStarbase : kWalkElsewhere);
      } else {
        std::snprintf(name, sizeof name, "room%d.smk", g_location_index);
        state = walk_place(name, 0, 0, kWalkTransit, kWalkBay, kWalkElsewhere);
      }
      continue;
    }
    // Transit to the ship systems, and back where the commander came from.
    std::snprintf(name, sizeof name, "loctran%d.smk", g_location_index);
    play_video(data_file_path(kFolderAnim, name), 0, 0, 0);
    const int16_t departing = g_active_screen;
    // Nor is the press on the crew room's half one on the systems' first screen.
    forget_mouse_input();
    run_frontend(kScreenSystemsHub);
    if (g_active_screen == kScreenFlight) break;
    if (g_loop_exit || g_active_screen == kScreenEndGame || g_active_screen == kScreenQuit) {
      result = g_active_screen;
      break;
    }
    g_active_screen = departing;
    walk_black();
    state = came_from;
  }
  walk_black();
  return result;
}
