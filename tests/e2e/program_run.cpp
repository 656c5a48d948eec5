// The fixture of the runs of the real program and the pieces of script they share.
#include "tests/e2e/program_run.h"

#include <stdlib.h>
#include <strings.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fuzz/save_read_back.h"
#include "i32/state_marks.h"
#include "ship/inifile.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "tests/game/world/world_test_util.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "tools/run_setup.h"

namespace fs = std::filesystem;

void ProgramRun::SetUp() {
  dir_ = make_scratch_dir("vork_e2e");
  ASSERT_FALSE(dir_.empty());
  data_ = fs::path(VORK_BINARY_DIR) / "data";
  std::string error;
  ASSERT_TRUE(setup_run_dir(dir_, data_, &error)) << error;
}

// Errors go into ec, so a failed copy neither throws nor keeps the run's folder from being
// removed.
void ProgramRun::TearDown() {
  std::error_code ec;
  // VORK_E2E_KEEP=<folder> keeps each run's folder (its log, shots and saves) there.
  if (const char* keep = std::getenv("VORK_E2E_KEEP")) {
    // The folder is named after the test alone, so a later run of the same test overwrites the
    // files it left before.
    const fs::path to = fs::path(keep) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(to, ec);
    fs::copy(dir_, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  }
  fs::remove_all(dir_, ec);
}

RunResult ProgramRun::run(const std::string& args, const std::string& script, int limit_seconds,
                          const std::string& killed_at) {
  RunningProgram program = start(args, script, limit_seconds);
  return finish(program, killed_at);
}

// Starts the program without waiting for it. The caller passes the result to finish, or lets its
// destructor kill the run. An empty script writes no file and sets neither script variable.
RunningProgram ProgramRun::start(const std::string& args, const std::string& script, int limit_seconds,
                                 const std::string& script_file) {
  std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORK_CONSOLE_ECHO=1 ";
  if (!script.empty()) {
    std::ofstream(dir_ / script_file) << script;
    env += "VORK_SCRIPTED_KEYS=" + script_file + " VORK_SCRIPTED_MARKS=1 ";
  }
  const std::string program = (fs::path(VORK_BINARY_DIR) / "game" / "vorkwin").string();
  // In the foreground the time limit stays in this run's process group, which a kill ends whole.
  std::string command = "cd '" + dir_.string() + "' && " + env + "timeout --foreground " +
                        std::to_string(limit_seconds) + " '" + program + "' " + args + " 2>&1";
  // The whole command is nested in double quotes here, so args must hold none of its own. The
  // mounts live in a namespace of their own and go when the run ends.
  if (!mount_read_only_.empty()) command = "unshare -rm sh -c \"" + mount_read_only_ + " && " + command + "\" 2>&1";
  RunningProgram r;
  r.script = script;
  r.began = std::chrono::steady_clock::now();
  int out[2];
  if (pipe(out) != 0) return r;
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  if (child == 0) {
    setpgid(0, 0);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when the shell could not be started. _exit skips the exit handlers and buffers
    // copied from the test process.
    _exit(127);
  }
  // Parent and child both set the group, so it exists whichever of them runs first and a kill of
  // -group cannot come too early.
  setpgid(child, child);
  // While the parent held this end open, read would never report the end of the output.
  close(out[1]);
  r.group = child;
  r.output = out[0];
  return r;
}

// Cleans up after a run that never reached finish, for instance when an assertion left the test
// early. finish sets both fields to -1, so nothing is killed or closed twice.
RunningProgram::~RunningProgram() {
  if (group > 0) {
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
  }
  if (output >= 0) close(output);
}

// Reads until the output holds the text, or to its end if the text is empty or never comes. The
// whole output is searched each time, so a text split over two reads is still found.
bool ProgramRun::read_until(RunningProgram& program, const std::string& text) {
  RunResult& r = program.result;
  auto holds = [&] { return !text.empty() && r.output.find(text) != std::string::npos; };
  char buffer[4096];
  ssize_t n = 0;
  while (!holds() && program.output >= 0 && (n = read(program.output, buffer, sizeof buffer)) > 0) {
    r.output.append(buffer, size_t(n));
    // Pairs the time since the start with the output's length after this piece; seconds_after
    // looks up positions in it.
    r.arrivals.emplace_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - program.began).count(), r.output.size());
  }
  return holds();
}

RunResult ProgramRun::finish(RunningProgram& program, const std::string& killed_at) {
  RunResult& r = program.result;
  if (program.group < 0) return r;
  // If the text never appears, no kill is sent and the run ends by itself or by its time limit.
  if (!killed_at.empty() && read_until(program, killed_at)) kill(-program.group, SIGKILL);
  // The pipe is drained before waitpid, because a program blocked on a full pipe would never exit.
  read_until(program, "");
  close(program.output);
  program.output = -1;
  int status = 0;
  waitpid(program.group, &status, 0);
  program.group = -1;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - program.began).count();
  // A shell ended by a signal, as by the kill above, gives -1.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A script line that did not read, a wait that gave up or events the program ended before:
  // the run did not go as written.
  const size_t complaint = scripted_complaints_ ? std::string::npos : r.output.find("VORK_SCRIPTED_KEYS:");
  // The message is built only on failure, so substr never gets npos as its start.
  EXPECT_EQ(complaint, std::string::npos) << r.output.substr(complaint, r.output.find('\n', complaint) - complaint)
                                          << "\n" << program.script;
  return r;
}

// Tries whether the run folder can be mounted read-only. On true, start wraps each later run in
// the mount; on false the prefix is cleared and runs stay as they were.
bool ProgramRun::read_only_runs() {
  const std::string folder = "'" + dir_.string() + "'";
  // Binding the folder onto itself makes it a mount of its own, so the read-only remount touches
  // nothing outside it.
  mount_read_only_ = "mount --bind " + folder + " " + folder + " && mount -o remount,ro,bind " + folder + " " + folder;
  // A file that cannot be made there shows that the mount holds.
  const std::string probe =
      "unshare -rm sh -c \"" + mount_read_only_ + " && ! touch " + folder + "/probe\" 2>/dev/null";
  if (std::system(probe.c_str()) == 0 && !fs::exists(dir_ / "probe")) return true;
  mount_read_only_.clear();
  return false;
}

// Time from the arrival of the text's first character to the end of the run, or -1 if it never
// came. With arrivals (1.0, 100) and (2.5, 180), a text at 120 in a run of 4.0 seconds gives 1.5.
double RunResult::seconds_after(const std::string& text) const {
  const size_t at = output.find(text);
  if (at == std::string::npos) return -1;
  for (const auto& [when, size] : arrivals)
    if (size > at) return seconds - when;
  return -1;
}

std::string RunResult::first_state() const {
  const std::string shown = "VORK_SCRIPTED_MARKS: ";
  const size_t at = output.find(shown);
  if (at == std::string::npos) return "";
  const size_t begin = at + shown.size();
  return output.substr(begin, output.find('\n', begin) - begin);
}

// A file that is missing gives an empty string, the same as an empty one.
std::string ProgramRun::file_text(const std::string& name) {
  std::ifstream f(dir_ / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

fs::path ProgramRun::own_data() {
  const fs::path data = dir_ / "data";
  fs::copy(data_, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return data;
}

void ProgramRun::use_data(const fs::path& data) {
  std::string error;
  ASSERT_TRUE(setup_run_dir(dir_, data, &error)) << error;
}

// Writes each word low byte first whatever the host's order: 640 (0x0280) becomes 80 02.
void ProgramRun::write_setup_cfg_words(const std::vector<int16_t>& words) {
  std::ofstream f(dir_ / "SETUP.CFG", std::ios::binary | std::ios::trunc);
  for (int16_t w : words) f.put(char(w & 0xff)).put(char((w >> 8) & 0xff));
}

// Saves only if edit returns true. An edit that returns false leaves the file alone and still
// counts as success; false means that the load or the save failed.
bool ProgramRun::with_commander(int slot, const std::function<bool(PlayerShip&)>& edit) {
  struct Restore {
    char* home;
    int phase;
    int16_t screen;
    ~Restore() {
      PlayerShip::FreeDatabases();
      set_idx_record_source(nullptr);
      free(g_home_dir);
      g_home_dir = home;
      g_tick_phase = phase;
      g_return_screen = screen;
    }
  } restore{g_home_dir, g_tick_phase, g_return_screen};
  g_home_dir = strdup(dir_.c_str());
  // The databases the record refers to, as the builder made them for the run.
  use_starter_databases();
  // No minute of the ship's cycle is left to run: the record is saved as it was edited.
  g_tick_phase = 0;
  // Declared after restore, so it is destroyed before the databases are freed.
  PlayerShip commander;
  if (commander.Load(slot) != 0) return false;
  return !edit(commander) || commander.Save(slot) == 1;
}

// Returns the first complaint, or an empty string if there is none. The callback always returns
// false, so the commander is never written back.
std::string ProgramRun::read_back(int slot) {
  const std::string world = file_text("save/player" + std::to_string(slot) + ".sav");
  std::string said;
  world_set_exit_hook(throw_world_exit);
  starter_world_load();
  EXPECT_TRUE(with_commander(slot, [&](PlayerShip&) {
    PlayerShip record;
    said = commander_read_back(slot, &record);
    if (said.empty()) said = career_log_read_back(slot);
    if (said.empty()) said = career_log_length_read_back(slot);
    if (!said.empty() || world.empty()) return false;
    // Points at a local of this callback, so it is cleared again before the record goes.
    g_player_ship = &record;
    const WorldExit refused =
        world_exit_of([&] { said = world_read_back(std::vector<uint8_t>(world.begin(), world.end())); });
    if (!refused.message.empty()) said = "the world is refused: " + refused.message;
    g_player_ship = nullptr;
    return false;
  }));
  g_current_craft = nullptr;
  acm_free();
  starter_world_free();
  world_set_exit_hook(nullptr);
  return said;
}

bool same_name(const LibraryRecord& r, const char* name) { return strcasecmp(r.name.c_str(), name) == 0; }

bool load_picture(const fs::path& data, const char* name, Shot* shot) {
  std::vector<LibraryRecord> pictures = read_library((data / "DH3LIB1A.RES").string());
  auto it = std::find_if(pictures.begin(), pictures.end(), [&](auto& p) { return same_name(p, name); });
  return it != pictures.end() && v_PcxLoadFromMemory(it->data.data(), it->data.size(), &shot->pcx) == 1;
}

// The right and bottom edges are excluded, so 640 and 480 reach the last column and row.
int shot_pixels(const Shot& shot, int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) == colour;
  return n;
}

// ---- Pieces of script ------------------------------------------------------------------------

std::string wait_for(const std::string& text, int limit_ms) {
  return "0 wait " + std::to_string(limit_ms) + " " + text + "\n";
}

std::string click(int x, int y, int frames_before) {
  const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
  return std::to_string(frames_before) + "f press " + at + "2f release " + at;
}

// Replaces the delay of the piece's first line only: 20 and "0 key Q" give "20f key Q". The piece
// must contain a space.
std::string after_frames(int frames, const std::string& piece) {
  return std::to_string(frames) + "f" + piece.substr(piece.find(' '));
}

// Modifiers go down in order and up in reverse, a frame apart. Left Alt with Q gives "0 down Left
// Alt", "1f key Q", "1f up Left Alt".
std::string with_keys(const std::vector<std::string>& modifiers, const std::string& key) {
  std::string keys;
  for (const std::string& m : modifiers) keys += (keys.empty() ? "0 down " : "1f down ") + m + "\n";
  keys += (keys.empty() ? "0 key " : "1f key ") + key + "\n";
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) keys += "1f up " + *m + "\n";
  return keys;
}

std::string typed_in_capitals(const std::string& text) {
  std::string keys = "0 down Left Shift\n";
  for (char c : text) keys += c == ' ' ? "1f key Space\n" : std::string("1f key ") + c + "\n";
  return keys + "1f up Left Shift\n";
}

// The roster's rows lie 30 pixels apart: slot 0 is pressed at y 92, slot 3 at 182.
std::string commission_only(int slot) {
  return wait_for(kStateScreenCommanders) + click(165, 92 + 30 * slot) + wait_for(kStateNaming) +
         "0 key Return\n" + typed_in_capitals("COMMAND SHIP") + "1f key Return\n";
}

std::string commission_slot(int slot) { return commission_only(slot) + kChooseTheFirstScenario + kContinueToTheCrew; }

std::string new_game_to_flight(int slot) { return "0 key N\n" + commission_slot(slot) + kScreensToFlight; }
