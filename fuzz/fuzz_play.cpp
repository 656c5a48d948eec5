// Fuzz target that plays the game: its input is a script of key presses, releases and pointer
// events (play_input.h) that is pushed into SDL's event queue as typed input while the program
// runs in-process and headless on the starter data set, from the main menu through whatever
// screens and flights the keys reach. The target's clock moves only when the game presents a
// frame or sleeps, so every frame has the same length and a finding replays exactly. A play
// ends when the player quits at the menu or when its time is up: a second after its last
// event, at most two minutes of game time. A game in flight then ends as Alt+Q, Y ends it, with
// its save. Every play starts from the state start-up left: the same files in the working
// folder, the same random sequence, no key held, a new commander.
// What a play's games saved is read back at its end: each commander's record, world, career
// log, saved games and their names in the save folder load, and written again give the same
// bytes; the log's length file is the one its set wrote for the log as it stands (checked at
// each save too). A refusal or a difference is a finding, as a crash is: the game must read
// what it writes.
// It works in a folder of its own, so paths given to it must be absolute. Its mutations insert,
// repeat, erase and change whole events and splice plays at event bounds (play_input.h).
// scripts/fuzz runs it with -max_len=384 -use_counters=0 -detect_leaks=0 (see there why).
//   VORK_PLAY_CHECK=1  plays each input twice; the two plays must present the same frames and
//                      show the same screens.
//                      Prints a hash of the frames, to compare with a play in a fresh process
//                      given the same VORK_PLAY_DIR: the start-up console shows paths in it.
//   VORK_PLAY_DIR=path plays in its subfolder "vork_play", made anew and removed at the end
//                      (default: a folder in the temporary folder named after the process).
//   VORK_PLAY_PRINT=1  prints each input as a script for VORK_SCRIPTED_KEYS.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "fuzz/play_input.h"
#include "fuzz/save_read_back.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/clock.h"
#include "host/crt.h"
#include "host/hostdisplay.h"
#include "host/hostwindow.h"
#include "host/joystick.h"
#include "host/sound.h"
#include "i32/console.h"
#include "i32/input.h"
#include "i32/winmain.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/clouds.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "render/scene.h"
#include "render/transform.h"
#include "screens/screens.h"
#include "screens/screenui.h"
#include "shell/commandkeys.h"
#include "world/launchers.h"
#include "world/transit.h"
#include "shell/game_main.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/errorlog.h"
#include "ship/market.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "tools/run_setup.h"
#include "world/alliance.h"
#include "world/collision.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/events.h"
#include "world/fatal.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"
#include "world/weapons.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kClockStart = 1000;
constexpr int64_t kMarketDay = 1'800'000'000;  // seconds of the calendar clock at a play's start
constexpr uint32_t kTailMs = 1000;
constexpr uint32_t kMaxPlayMs = 120000;
// The most a game takes from the end of its play to the main menu, past its save.
constexpr uint32_t kEndingMs = 30000;
// The ship screens draw into the host's display rather than presenting frames: check mode
// looks at it this often.
constexpr uint32_t kDisplayTraceMs = 100;

// Thrown from the clock when the play's time is up; the game unwinds to the target.
struct PlayOver {};

// ---- the play's clock and input ----

bool g_playing = false;
uint32_t g_now = kClockStart;
uint32_t g_end = 0;
std::vector<PlayStep> g_steps;
size_t g_next_step = 0;
uint32_t g_next_due = 0;
std::set<int> g_held_keys;
bool g_button_held = false;
uint32_t g_sound_remainder = 0;
// The play's time is up while a game flies: it ends through the game's own road, its save.
bool g_ending = false;

bool env_on(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

bool g_check = false;
uint64_t g_trace = 0;  // hash of the frames presented (check mode)
uint32_t g_frames = 0;
uint32_t g_next_display_trace = 0;

// Eight bytes a step, and no coverage: every frame passes through here, and the harness's own
// loop would only flood the fuzzer's comparison tables and take most of a play's time.
__attribute__((no_sanitize("coverage"))) void trace(const void* bytes, size_t n) {
  constexpr uint64_t kPrime = 1099511628211ull;
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    g_trace = (g_trace ^ word) * kPrime;
  }
  for (; i < n; ++i) g_trace = (g_trace ^ p[i]) * kPrime;
}

void trace_display() {
  trace(&g_now, sizeof g_now);
  trace(host_display_pixels(), size_t(host_display_width()) * size_t(host_display_height()));
  for (int i = 0; i < 256; ++i) {
    const HostRgb c = host_display_palette_entry(i);
    trace(&c, sizeof c);
  }
}

// Mixes the sound device for the time that passed, as the audio thread would have.
void render_sound(uint32_t ms) {
  if (!g_sound_manager || !g_sound_manager->device || !g_sound_manager->ready) return;
  const uint32_t rate = g_primary_format.samples_per_sec, align = g_primary_format.block_align;
  if (!rate || !align) return;
  const uint32_t frames = (ms * rate + g_sound_remainder) / 1000;
  g_sound_remainder = (ms * rate + g_sound_remainder) % 1000;
  static std::vector<uint8_t> out;
  out.resize(size_t(frames) * align);
  host_sound_render(g_sound_manager->device, out);
  if (g_check) trace(out.data(), out.size());
}

void push(const ScriptedEvent& e) {
  host_scripted_input_push(e);
  switch (e.kind) {
    case ScriptedKind::Down: g_held_keys.insert(e.scancode); break;
    case ScriptedKind::Up: g_held_keys.erase(e.scancode); break;
    case ScriptedKind::Press: g_button_held = true; break;
    case ScriptedKind::Release: g_button_held = false; break;
    default: break;
  }
}

// A game in flight at the end of the play's time ends as Alt+Q, Y ends it: the frame loop
// stops, the game saves, and the play is over once the save is done (the save slot let go).
void end_of_time() {
  const bool in_game = g_save_slot != -1 && g_current_craft;
  if (!g_ending && in_game && g_active_screen == kScreenFlight) g_ending = true;
  if (!g_ending || !in_game || g_now >= g_end + kEndingMs) throw PlayOver{};
  g_loop_exit = kLoopEndGame;
}

void advance(uint32_t ms) {
  g_now += ms;
  render_sound(ms);
  if (!g_playing) return;
  if (g_check && g_now >= g_next_display_trace) {
    trace_display();
    g_next_display_trace = g_now + kDisplayTraceMs;
  }
  while (g_next_step < g_steps.size() && g_now >= g_next_due) {
    push(g_steps[g_next_step].event);
    if (++g_next_step < g_steps.size()) g_next_due += g_steps[g_next_step].frames * kPlayFrameMs;
  }
  if (g_now >= g_end) end_of_time();
}

uint32_t play_clock() { return g_now; }
void play_sleep(uint32_t ms) { advance(ms); }

int play_present(const uint8_t* pixels, int width, int height) {
  ++g_frames;
  if (g_check) {
    trace(&g_now, sizeof g_now);
    trace(pixels, size_t(width) * size_t(height));
  }
  advance(kPlayFrameMs);
  return 1;
}

// The palette goes to the trace rather than the display, as the frames do.
void play_dacs(int start, int count, const uint8_t* rgb) {
  if (!g_check) return;
  trace(&start, sizeof start);
  trace(rgb, size_t(std::max(count, 0)) * 3);
}

bool no_joystick(HostJoystickReading*) { return false; }

// ---- findings ----

// The game's fatal exits end a play as a crash, with the stack that reached them.
[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "fuzz_play: fatal exit: %s\n", message ? message : "");
  std::abort();
}
[[noreturn]] void world_exit_seen(int code, const char* message) {
  std::fprintf(stderr, "fuzz_play: world exit %d: %s\n", code, message ? message : "");
  std::abort();
}

// ---- what the play's games saved, read back ----

void read_back_fault(int slot, const std::string& said) {
  if (said.empty()) return;
  std::fprintf(stderr, "fuzz_play: commander slot %d: %s\n", slot, said.c_str());
  std::abort();
}

// Every save as its set stands in place, before its list goes: the log's length file the set
// wrote takes nothing back from the log it was saved with. (A later save of the play would hide
// an earlier one's from the read-back at the play's end.)
SaveStepAction saved_set_check(const SaveStep& step) {
  if (step.kind == SaveStepKind::kRemoveList)
    for (int slot = 0; slot < kSaveSlots; ++slot)
      if (step.path == save_set_list_path(slot)) read_back_fault(slot, career_log_length_read_back(slot));
  return SaveStepAction::kGo;
}

// Every commander's files in the save folder read back (save_read_back.h): his record and world,
// his career log, its length file unless his game still runs (the play's time ran out in
// the screens: its lines since its last save are the game's own), his saved games and their
// names. A world refused ends in the world exit, itself a finding.
void read_back_saves(int running_slot) {
  PlayerShip* const player = g_player_ship;
  for (int slot = 0; slot < kSaveSlots; ++slot) {
    std::string said;
    if (host_file_exists(save_set_file_path(slot, SetFile::kRecord))) {
      PlayerShip record;
      said = commander_read_back(slot, &record);
      const std::vector<uint8_t> world = read_back_file(save_set_file_path(slot, SetFile::kWorld));
      if (said.empty() && !world.empty()) {
        g_player_ship = &record;
        said = world_read_back(world);
        g_player_ship = player;
      }
    }
    if (said.empty()) said = career_log_read_back(slot);
    if (said.empty() && slot != running_slot) said = career_log_length_read_back(slot);
    for (int n = 0; n < kBundleSlots && said.empty(); ++n)
      if (host_file_exists(bundle_path(slot, n)))
        said = bundle_read_back("saved game " + std::to_string(n), read_back_file(bundle_path(slot, n)));
    if (said.empty()) said = profile_names_read_back(slot);
    read_back_fault(slot, said);
    if (g_check && host_file_exists(save_set_file_path(slot, SetFile::kRecord)))
      std::fprintf(stderr, "fuzz_play: commander slot %d read back\n", slot);
  }
}

// ---- the state start-up left ----

// Globals the play changes that hold plain values; start-up's values are put back.
class KeptGlobals {
 public:
  template <typename T>
  void keep(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    items_.push_back({&value, std::vector<uint8_t>(p, p + sizeof(T))});
  }
  void restore() const {
    for (const Item& item : items_) std::memcpy(item.at, item.bytes.data(), item.bytes.size());
  }

 private:
  struct Item {
    void* at;
    std::vector<uint8_t> bytes;
  };
  std::vector<Item> items_;
};
KeptGlobals g_kept;
uint32_t g_rand_start = 0;

void keep_globals() {
  KeptGlobals& k = g_kept;
  // The frame loop and the screens it switches.
  k.keep(g_frame_ms), k.keep(g_last_timer), k.keep(g_time_compression), k.keep(g_minute_ms);
  k.keep(g_game_minutes), k.keep(g_tick_ms), k.keep(g_tick_count), k.keep(g_twelve_second_ms);
  k.keep(g_tick_gates), k.keep(g_slow_blink), k.keep(g_blink), k.keep(g_rotating_bit);
  k.keep(g_self_destruct_ms), k.keep(g_proximity_quiet_ms), k.keep(g_planet_strike_pending), k.keep(g_hold);
  k.keep(g_fire_requests), k.keep(g_lamp_bits), k.keep(g_lamp_timers), k.keep(g_battle_distance);
  k.keep(g_battle_position), k.keep(g_battle_sound_ms), k.keep(g_alarm_ms), k.keep(g_alarm_repeats);
  k.keep(g_film_mode), k.keep(g_film_frame), k.keep(g_screen_argument), k.keep(g_loop_exit), k.keep(g_mouse_pos);
  k.keep(g_pilot_life_reported), k.keep(g_copilot_life_reported), k.keep(g_shots_fired), k.keep(g_missiles_fired);
  k.keep(g_prev_screen), k.keep(g_frontend_entered), k.keep(g_nav_screen_visited), k.keep(g_player_side);
  k.keep(g_player_model), k.keep(g_active_screen), k.keep(g_return_screen), k.keep(g_screen_argument);
  k.keep(g_settings), k.keep(g_new_game), k.keep(g_skip_main_menu), k.keep(g_save_slot), k.keep(g_swap_model);
  k.keep(g_tick_phase);
  // The world's and the AI's loose ends: pointers into the freed world go back to null.
  k.keep(g_transit_phase), k.keep(g_transit_timer), k.keep(g_manual_evacuation), k.keep(g_view_region);
  k.keep(g_selected_object), k.keep(g_dock_target), k.keep(g_player_missile), k.keep(g_entry_camera_state);
  k.keep(g_entry_camera_region), k.keep(g_entry_camera_target), k.keep(g_race_relations), k.keep(g_player_caste);
  k.keep(g_bases_captured), k.keep(g_last_hit_point), k.keep(g_hit_mark), k.keep(g_autogen), k.keep(g_fleet_link);
  k.keep(g_beam_cooldown), k.keep(g_beam_damage_rest), k.keep(g_text_buffer), k.keep(g_ageing_ticks_done);
  k.keep(g_clunk_timer);
  k.keep(g_ai_steer_angle), k.keep(g_ai_position), k.keep(g_ai_steer_point), k.keep(g_ai_nav_point);
  k.keep(g_ai_zero_speed), k.keep(g_world_up), k.keep(g_team_plan_map), k.keep(g_script_special);
  k.keep(g_acm_state), k.keep(g_acm_skip_enabled), k.keep(g_acm_deadline);
  // The cockpit, the menus and the view. The game's start puts back the flight controls, the
  // tactical map, the camera, the instruments and the perspective mode itself, which the replay
  // of a play after others checks.
  k.keep(g_pending_question), k.keep(g_view_state), k.keep(g_hud_hidden);
  k.keep(g_fps_display), k.keep(g_version_line_ms), k.keep(g_target_label_mode), k.keep(g_message_window_flag);
  k.keep(g_message_duration), k.keep(g_tracked_object), k.keep(g_radar_count);
  k.keep(g_category_objects), k.keep(g_tacops_daylight);
  // The renderer, the palette and the sound's listener.
  k.keep(g_cockpit_art), k.keep(g_specular_highlights), k.keep(g_light_direction);
  k.keep(g_view_window), k.keep(g_fog_enable), k.keep(g_fog_override), k.keep(g_fog_start), k.keep(g_fog_end);
  k.keep(g_shield_mesh), k.keep(g_shield_level), k.keep(g_palette);
  k.keep(g_colour_level), k.keep(g_grey_map), k.keep(g_palette_faded), k.keep(g_daylight_level);
  k.keep(g_daylight_changed), k.keep(g_time_of_day), k.keep(g_daylight);
  k.keep(g_palette_changed), k.keep(g_listener_matrix), k.keep(g_engine_loop_mode), k.keep(g_engine_drive_state);
  k.keep(g_engine_loop_slot), k.keep(g_engine_loop_surface);
  // Input as the window procedure keeps it.
  k.keep(g_char_queue), k.keep(g_keycode_queue), k.keep(g_shift_held), k.keep(g_ctrl_held);
  k.keep(g_alt_held), k.keep(g_keypad_char), k.keep(g_mouse_x), k.keep(g_mouse_y), k.keep(g_mouse_buttons);
  k.keep(g_mouse_press_x), k.keep(g_mouse_press_y), k.keep(g_mouse_presses);
  k.keep(g_joystick), k.keep(g_joystick_held), k.keep(g_joystick_previous), k.keep(g_wormhole_pull);
  // The message window's flash, the sky and the transit camera.
  k.keep(g_comms_flash), k.keep(g_twinkle), k.keep(g_twinkle_step), k.keep(g_sun_visible), k.keep(g_sun_screen);
  k.keep(g_sun_glare_level), k.keep(g_sun_disc_pixels), k.keep(g_stars), k.keep(g_star_colours);
  k.keep(g_horizon_points), k.keep(g_horizon_objects), k.keep(g_horizon_colours), k.keep(g_cloud_height);
  k.keep(g_transit_points), k.keep(g_camera_step), k.keep(g_craft_crew_counts);
  // The cockpit's art and windows, the radar list's region and the docked station.
  k.keep(g_cockpit_art_image), k.keep(g_cockpit_redraw), k.keep(g_view_rect), k.keep(g_hud_shift_x);
  k.keep(g_hud_shift_y), k.keep(g_radar_region), k.keep(g_menu_chain), k.keep(g_station_index);
}

// The state of the modules that keep their own, as a new run has it.
void reset_modules() {
  region_draw_reset();
  clipper_reset();
  command_keys_reset();
  transform_faults_reset();
  cargo_tally_clear();
}

// The working folder as start-up left it: its folders, and its files with their bytes.
struct FileState {
  std::string bytes;
  fs::file_time_type written;
};
std::map<fs::path, FileState> g_files;
std::set<fs::path> g_folders;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void keep_files() {
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::current_path())) {
    if (e.is_directory()) g_folders.insert(e.path());
    else if (e.is_regular_file()) g_files[e.path()] = {file_bytes(e.path()), e.last_write_time()};
  }
}

void restore_files() {
  std::vector<fs::path> extra;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::current_path()))
    if (!g_files.count(e.path()) && !g_folders.count(e.path())) extra.push_back(e.path());
  std::error_code ec;
  for (const fs::path& p : extra) fs::remove_all(p, ec);
  for (const fs::path& p : g_folders) fs::create_directories(p, ec);
  for (const auto& [path, state] : g_files) {
    if (fs::is_regular_file(path, ec) && fs::last_write_time(path, ec) == state.written) continue;
    fs::remove_all(path, ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << state.bytes;
    fs::last_write_time(path, state.written, ec);
  }
}

// The host's display, which the ship screens draw into, as start-up left it.
struct DisplayState {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<HostRgb> palette;
};
DisplayState g_display;

void keep_display() {
  g_display.width = host_display_width();
  g_display.height = host_display_height();
  const uint8_t* p = host_display_pixels();
  g_display.pixels.assign(p, p + size_t(g_display.width) * size_t(g_display.height));
  g_display.palette.clear();
  for (int i = 0; i < 256; ++i) g_display.palette.push_back(host_display_palette_entry(i));
}

void restore_display() {
  if (host_display_width() != g_display.width || host_display_height() != g_display.height)
    host_display_set_size(g_display.width, g_display.height);
  std::copy(g_display.pixels.begin(), g_display.pixels.end(), host_display_pixels());
  host_display_set_palette(0, 256, g_display.palette.data());
}

// Lets go of every key and the button the play left held, so that the scripted input holds no
// modifier, and drops the events and messages still waiting.
void release_input() {
  ScriptedEvent up;
  up.kind = ScriptedKind::Up;
  for (const int sc : std::set<int>(g_held_keys)) {
    up.scancode = sc;
    push(up);
  }
  ScriptedEvent release;
  release.kind = ScriptedKind::Release;
  if (g_button_held) push(release);
  host_reset_input();
  keyboard_open();
}

// Frees the play's game and puts back the state start-up left.
void end_play() {
  g_playing = false;
  release_input();
  // A play stopped inside a screen leaves its resources, the display it set up and its state;
  // one stopped in flight may leave its menus open.
  screens_release();
  menus_release();
  sound_shutdown();
  flush_game();
  waypoint_plans_reset();
  g_current_craft = nullptr;
  delete g_player_ship;
  g_player_ship = new PlayerShip;
  reset_modules();
  // The art the play loaded: the kept pointer going back would lose it.
  cockpit_art_free();
  g_kept.restore();
  crt_srand(g_rand_start);
  restore_files();
  sound_init();
  t_ResetTimerCheck();
  std::srand(1);  // anything drawing from the C library's generator starts alike too
  g_now = kClockStart;
  tick_count_reset();  // its clock goes back to the start with the play's
  g_sound_remainder = 0;
  // The frame buffer and the art's see-through spans as start-up left them: a frame may be
  // presented through them before the next play draws one.
  gl_clear(0);
  gl_free_see_through_spans();
  restore_display();
}

fs::path g_run_dir;
void remove_run_dir() {
  std::error_code ec;
  if (!g_run_dir.empty()) fs::remove_all(g_run_dir, ec);
}

// One play of the steps: the hash of its frames (check mode) and the frames presented.
uint64_t play(const std::vector<PlayStep>& steps) {
  g_steps = steps;
  g_next_step = 0;
  g_next_due = g_now + (steps.empty() ? 0 : steps[0].frames * kPlayFrameMs);
  uint32_t length = 0;
  for (const PlayStep& s : steps) length += s.frames * kPlayFrameMs;
  g_end = g_now + std::min(length + kTailMs, kMaxPlayMs);
  g_trace = 14695981039346656037ull;
  g_frames = 0;
  g_next_display_trace = g_now;
  g_held_keys.clear();
  g_button_held = false;
  gl_set_present_hook(play_present);  // every play's screen starts black
  g_playing = true;
  g_ending = false;
  try {
    game_outer_loop();
  } catch (const PlayOver&) {
  }
  g_playing = false;
  read_back_saves(g_save_slot);
  const uint32_t rand_state = crt_rand_state();
  trace(&rand_state, sizeof rand_state);
  trace(&g_frames, sizeof g_frames);
  const uint64_t hash = g_trace;
  end_play();
  return hash;
}

void print_script(const std::vector<PlayStep>& steps) {
  for (const PlayStep& s : steps) std::fprintf(stderr, "%s\n", host_scripted_input_format(s.event).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  g_check = env_on("VORK_PLAY_CHECK");

  const char* dir = std::getenv("VORK_PLAY_DIR");
  g_run_dir = dir && *dir ? fs::absolute(dir) / "vork_play" : fs::temp_directory_path() / ("vork_play." + std::to_string(getpid()));
  std::string error;
  fs::remove_all(g_run_dir);
  if (!fs::create_directories(g_run_dir) || !setup_run_dir(g_run_dir, VORK_DATA_DIR, &error)) {
    std::fprintf(stderr, "fuzz_play: cannot prepare %s: %s\n", g_run_dir.c_str(), error.c_str());
    std::abort();
  }
  std::atexit(remove_run_dir);
  fs::current_path(g_run_dir);

  host_set_clock(play_clock, play_sleep);
  host_joystick_set_source(no_joystick);
  sound_set_device_factory(host_sound_create_manual);
  gl_set_present_hook(play_present);
  palette_set_dacs_hook(play_dacs);
  screens_install();
  if (!i_InitApplication() || !i_InitInstance(1)) {
    std::fprintf(stderr, "fuzz_play: no window\n");
    std::abort();
  }
  win_GetWinEvents();
  static char program[] = "iowin32";
  static char* argv[] = {program, nullptr};
  if (!game_start(argv)) std::abort();
  i_SetFatalExit(fatal);
  set_frontend_fatal_hook(fatal);
  // A word shown until a key (a save set aside or not written) waits for no key: the play's
  // input comes with its frames, which a wait does not draw.
  i_SetReportWait([] {});
  // A market's drift reseeds the game's generator from the time of day: the play's clock
  // stands in for it, so that a play's draws do not depend on when it runs.
  market_set_time([] { return kMarketDay + int64_t{g_now / 1000}; });
  world_set_exit_hook(world_exit_seen);
  save_step_hook(saved_set_check);

  keep_globals();
  g_rand_start = crt_rand_state();
  keep_files();
  keep_display();
  end_play();
  return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Mutations of whole events (play_input.h) most of the time; a quarter of the time libFuzzer's
// own, which bring in the values that comparisons and the dictionary suggest.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  if (seed % 4 == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::vector<uint8_t> bytes(data, data + size);
  play_mutate(bytes, max_size, seed);
  std::copy(bytes.begin(), bytes.end(), data);
  return bytes.size();
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t max_out_size, unsigned int seed) {
  const std::vector<uint8_t> bytes = play_cross({data1, data1 + size1}, {data2, data2 + size2}, max_out_size, seed);
  std::copy(bytes.begin(), bytes.end(), out);
  return bytes.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<PlayStep> steps = play_decode(data, size);
  static const bool print = env_on("VORK_PLAY_PRINT");
  if (print) print_script(steps);
  const uint64_t first = play(steps);
  if (g_check) {
    const uint32_t frames = g_frames;
    const uint64_t second = play(steps);
    std::fprintf(stderr, "fuzz_play: played %016llx in %u frames\n", static_cast<unsigned long long>(first), frames);
    if (second != first) {
      std::fprintf(stderr, "fuzz_play: the same input played differently (%u frames, then %u)\n", frames, g_frames);
      print_script(steps);
      std::abort();
    }
  }
  return 0;
}
