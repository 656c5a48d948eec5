// Runs of the real program, headless, in a fresh working directory on the starter data set,
// driven by scripted input through the window's own message path (host/scripted_input.h), and
// the pieces of script that walk the usual roads. A script waits on the game (its marks and its
// frames), never only on the clock, so that a run passes on a busy, slow or 2-processor machine
// alike; plain milliseconds stand only where a rule is about real time, and even there the next
// line waits for the state that follows.
#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "i32/pcx.h"
#include "i32/state_marks.h"
#include "ship/playership.h"
#include "tools/library_writer.h"

struct RunResult {
  int exit_code = -1;
  std::string output;  // standard output and error together
  // When each piece of the output came, in seconds from the start, by the output's size then,
  // and when the program ended.
  std::vector<std::pair<double, size_t>> arrivals;
  double seconds = 0;
  // The seconds from the output's first text holding the text to the end (-1 without it).
  double seconds_after(const std::string& text) const;
  // The first state the game marked while its script ran ("" for none).
  std::string first_state() const;
};

// A run that goes on while the test does something else, such as another run in its folder:
// ProgramRun::start begins it, read_until reads its output up to a text, finish ends it. Left
// unfinished, it is killed.
struct RunningProgram {
  RunningProgram() = default;
  RunningProgram(RunningProgram&& other) noexcept { *this = std::move(other); }
  RunningProgram& operator=(RunningProgram&& other) noexcept {
    std::swap(group, other.group);
    std::swap(output, other.output);
    began = other.began;
    result = std::move(other.result);
    script = std::move(other.script);
    return *this;
  }
  ~RunningProgram();
  pid_t group = -1;  // the run's process group, -1 once it ended
  int output = -1;   // the read end of its output
  std::chrono::steady_clock::time_point began;
  RunResult result;  // its output so far
  std::string script;
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs vorkwin with the arguments and, when given, a script of input events; a run that
  // takes longer than the limit is ended. A complaint of the scripted input (a line that does
  // not read, a wait that gave up, events left unplayed when the program ended) fails the test,
  // unless the test looks at those itself (scripted_complaints_). With a text to be killed at,
  // the program is killed (SIGKILL, as a crash or a power cut ends it) once its output holds the
  // text. The states the script's waits see are written to the output as they come while the
  // script runs ("VORK_SCRIPTED_MARKS: state flight").
  RunResult run(const std::string& args, const std::string& script = "", int limit_seconds = 240,
                const std::string& killed_at = "");
  // The steps of a run, for one that goes on beside others: begun with its script in a file of
  // its own name; its output read until it holds the text (to its end for none), whether it
  // does; then read to its end, killed once its output holds killed_at, and its result.
  RunningProgram start(const std::string& args, const std::string& script, int limit_seconds = 240,
                       const std::string& script_file = "input.txt");
  bool read_until(RunningProgram& program, const std::string& text);
  RunResult finish(RunningProgram& program, const std::string& killed_at = "");

  std::string file_text(const std::string& name);

  // A copy of the data set of this run's own, which a test may break; the working directory
  // is pointed at it once the test calls use_data.
  std::filesystem::path own_data();
  void use_data(const std::filesystem::path& data);
  // A SETUP.CFG of these words in the working directory, as the game writes it.
  void write_setup_cfg_words(const std::vector<int16_t>& words);

  // The commander's record files of the slot in this run's folder, read (and written back
  // when the edit says so) by the game's own record code; false when they do not load.
  bool with_commander(int slot, const std::function<bool(PlayerShip&)>& edit);
  // What the game saved for the commander of the slot (his record, his career log and its
  // length, his world), read back by the game's own readers in this process, on the run's data
  // set, and written again: "" when every byte comes back (the length that of the log as it
  // stands), else what differs or why it was refused.
  std::string read_back(int slot);

  // Makes the runs from here on see their folder read-only (a read-only bind mount over it, in a
  // mount namespace of their own): false where such a mount cannot be made.
  bool read_only_runs();

  std::filesystem::path dir_;
  std::filesystem::path data_;
  bool scripted_complaints_ = false;  // the test checks the scripted input's complaints itself
  std::string mount_read_only_;       // the commands that make the folder read-only, or none
};

// Record names are compared as the library compares them, without regard to case.
bool same_name(const LibraryRecord& r, const char* name);

// A shot of the run as the program wrote it.
struct Shot {
  v_Pcx pcx{};
  int width = 0, height = 0;
  int at(int x, int y) const { return pcx.image[size_t(y) * pcx.header.bytes_per_line + size_t(x)]; }
  ~Shot() { v_PcxFree(&pcx); }
};

// A picture of the screens' library.
bool load_picture(const std::filesystem::path& data, const char* name, Shot* shot);
// The pixels of a shot in a colour within the rectangle [x0, x1) x [y0, y1).
int shot_pixels(const Shot& shot, int colour, int x0, int y0, int x1, int y1);
// The pixels of the text on a commander slot of the roster's shot.
inline int text_in_slot(const Shot& roster, int slot) {
  return shot_pixels(roster, 127, 27, 80 + 30 * slot, 303, 106 + 30 * slot);
}

// The corner where the logo turns: x 530-639, y 0-50.
inline bool in_logo_corner(int x, int y) { return x >= 530 && y <= 50; }
// The crew roster's frame around its pages, the tab button by the title, and the colour of
// its texts.
inline bool in_roster_frame(int x, int y) { return x >= 17 && x <= 622 && y >= 57 && y <= 462; }
inline bool in_roster_tab(int x, int y) { return x >= 183 && x < 333 && y >= 26 && y < 46; }
constexpr int kRosterTextColour = 250;

// ---- Pieces of script ------------------------------------------------------------------------

// The time a wait gives the game: far more than any state takes on a quiet machine, so that a
// sanitizer build on a busy one gets there too.
constexpr int kWaitMs = 90000;

// A wait for the first mark holding the text after the last action (see scripted_input.h).
std::string wait_for(const std::string& text, int limit_ms = kWaitMs);
// A left click at a client position, as a player makes it: the press some frames after the
// event before (two by default, so that the game sees the button up between two clicks), the
// release two frames after it.
std::string click(int x, int y, int frames_before = 2);
// The piece of script with its first event that many frames after the event before.
std::string after_frames(int frames, const std::string& piece);
// A key with modifiers held ("Left Alt", "Left Ctrl", "Left Shift"), pressed and released in
// the order a player's fingers take them, a frame apart.
std::string with_keys(const std::vector<std::string>& modifiers, const std::string& key);
inline std::string with_alt(const std::string& key) { return with_keys({"Left Alt"}, key); }
inline std::string with_ctrl(const std::string& key) { return with_keys({"Left Ctrl"}, key); }
inline std::string with_shift(const std::string& key) { return with_keys({"Left Shift"}, key); }

// (The pieces are inline, so that a constant of a test file made of them is made after them.)

// A space ends the logo once it shows; the main menu follows and takes keys.
inline const std::string kSpacesPastTheLogo = wait_for(kStateLogo) + "0 key Space\n" + wait_for(kStateMenu);
// Q ends the logo, and Q again quits at the main menu.
inline const std::string kQuitAtTheMenu =
    wait_for(kStateLogo) + "0 key Q\n" + wait_for(kStateMenu) + "0 key Q\n";
// Alt+Q in flight asks whether to end the game; Y, once the message window shows the question
// (after the mission's messages on show), ends it with its save, and the main menu comes back.
inline const std::string kAltQAndY =
    with_alt("Q") + wait_for(state_message("End this game")) + wait_for(kStateQuestion) + "0 key Y\n";
inline const std::string kAltQ = kAltQAndY + wait_for(kStateMenu);
// Alt+Q, Y with a save that cannot be written: the refusal shows until a key, then the menu.
inline const std::string kAltQUnsaved =
    kAltQAndY + wait_for(kStateSaveFailed) + "0 key Space\n" + wait_for(kStateMenu);

// The ship screens into flight: the pointer into the top-right corner unrolls the screen menu,
// a press on its first entry (FLIGHT) goes on to the departure, and a press on the hangar bay's
// left half launches; the launch's outside view takes no command keys, and the run waits for
// flight to take them.
// The screen menu's FLIGHT entry pressed: the departure's walk shows, or flight comes back.
inline const std::string kFlightFromTheStrip = "0 move 600 20\n" + wait_for(kStateStrip) + click(600, 70);
inline const std::string kWalkToLaunch = wait_for(kStateScreenWalk) + click(100, 240) + wait_for(kStateFlight);
inline const std::string kScreensToFlight = kFlightFromTheStrip + kWalkToLaunch;
// From a ship screen that flight opened (Alt+T, Alt+E, ...), FLIGHT goes back to flight, which
// then takes keys.
inline const std::string kBackToFlight = kFlightFromTheStrip + wait_for(kStateFlight);
// Keys typing the text in capitals (letters and blanks), Shift held.
std::string typed_in_capitals(const std::string& text);
// The commander roster after N: a press on a free commander slot (0-9, 30 rows apart from
// y 80 at x 25-305) opens the naming dialog; Enter leaves the commander's name to its default,
// the ship is named as the game calls a ship without a name, and Enter commissions the
// commander. The mission selection follows: a press on the first scenario of the list shows its
// description, and CONTINUE under it leads on to the crew roster.
inline const std::string kChooseTheFirstScenario = wait_for(kStateScreenMissions) + click(100, 86);
inline const std::string kContinueToTheCrew =
    wait_for(kStateScreenMissions) + click(84, 452) + wait_for(kStateScreenRoster);
std::string commission_only(int slot);
std::string commission_slot(int slot);
// Past the logo, N starts a new commander in the slot, who goes through the screens into flight.
std::string new_game_to_flight(int slot);
inline const std::string kNewGameToFlight = new_game_to_flight(0);
