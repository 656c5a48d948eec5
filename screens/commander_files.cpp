// The commander roster's files: deleting a commander's, and saving and loading the bundles.
// A bundle is read and checked whole before anything changes; LOAD puts its world, record and
// log in place as one set (ship/saveset.h), so that a kill at any moment leaves the commander's
// files as they were or the saved game's. Faults go to the debug log and a status line: console
// text would scroll the screen the roster shows. A bundle that cannot be saved ends the
// program, after its reason is shown in the window.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "commander_roster.h"
#include "host/hostfile.h"
#include "i32/state_marks.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "shell/startup.h"
#include "ship/errorlog.h"
#include "ship/inifile.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "world/savegame.h"
#include "world/world.h"

namespace {

constexpr const char* kSaveProfileError = "Error saving profile";

int current_slot() { return g_settings[kSettingProfileSlot]; }

void cmf_log(const std::string& text) {
  if (FILE* log = debug_log(0)) i_fprintf(log, "%s\n", text.c_str());
}

// A refusal on the status line.
__attribute__((format(printf, 1, 2))) void cmf_status(const char* format, ...) {
  char status[64];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(status, sizeof status, format, ap);
  va_end(ap);
  roster_status(status);
}

std::string capitals(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Whether the file's name cannot be looked up for another reason than its absence.
bool cannot_be_read(const std::string& name) {
  std::error_code ec;
  static_cast<void>(std::filesystem::status(host_resolve_path(name), ec));
  return ec && ec != std::errc::no_such_file_or_directory;
}

}  // namespace

void roster_status(const char* text) {
  fg_setcolor(kRosterStatusColour);
  show_status_text(kRosterStatusY, kRosterStatusX, text);
  // What the roster refuses stays refused while it shows: its word stays too.
  keep_status_text();
}

void roster_status_fitted(std::string text, const std::string& shorter) {
  select_font(&g_commander_roster.font);
  if (text_width(capitals(text).c_str()) > kRosterStatusRight - kRosterStatusX) text = shorter;
  roster_status(capitals(text).c_str());
}

std::string save_game_path(int slot) { return save_set_file_path(slot, SetFile::kWorld); }

std::string missing_home() {
  if (!g_home_dir || !*g_home_dir) return {};
  std::error_code ec;
  static_cast<void>(std::filesystem::status(host_resolve_path(home_file_path(".")), ec));
  return ec == std::errc::no_such_file_or_directory ? std::string(g_home_dir) : std::string();
}

std::string save_folder_fault() {
  for (const std::string& folder : save_folders()) {
    std::error_code ec;
    const auto state = std::filesystem::status(host_resolve_path(folder), ec);
    if (ec == std::errc::no_such_file_or_directory) continue;
    int error = ec ? ec.value() : 0;
    if (!error && !std::filesystem::is_directory(state)) error = ENOTDIR;
    if (!error) std::filesystem::directory_iterator(host_resolve_path(folder), ec);
    if (!error && ec) error = ec.value();
    if (error) return host_run_failure_text(folder, error);
  }
  return {};
}

bool commander_files_readable(int slot) {
  return missing_home().empty() && !cannot_be_read(commander_file_path(slot, ".CMD")) &&
         !cannot_be_read(commander_file_path(slot, ".CML"));
}

int delete_commander_files(int slot) {
  if (!commander_slot_ok(slot)) return 0;
  namespace fs = std::filesystem;
  const fs::path folder = host_resolve_path(save_folder_path());
  // Listed once: a file that cannot be deleted is reported, never tried forever.
  std::vector<fs::path> matches;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (commander_slot_file(it->path().filename().string(), slot)) matches.push_back(it->path());
  int kept = 0;
  for (const fs::path& file : matches) {
    std::error_code removed;
    if (!fs::remove(file, removed) || removed) {
      ++kept;
      cmf_log("The commander's file " + file.string() + " could not be deleted: " +
              (removed ? removed.message() : std::string("it is gone")));
    }
  }
  save_game_remove(slot);
  if (host_file_exists(save_game_path(slot))) ++kept;
  return kept;
}

bool commander_files_kept(int slot) {
  if (!commander_slot_ok(slot)) return false;
  if (host_file_exists(commander_file_path(slot, ".CMD")) || host_file_exists(commander_file_path(slot, ".CML")))
    return true;
  for (int n = 0; n < kBundleSlots; ++n)
    if (host_file_exists(bundle_path(slot, n))) return true;
  return false;
}

namespace {

// A named save that cannot be written ends the program; the refusal above its line says which
// file was not written and why.
[[noreturn]] void bundle_not_saved(const std::string& said, const SaveFailure& f) {
  cmf_log("The saved game was not written: " + f.file + ": " + f.reason);
  i_report("%s", said.c_str());
  log_internal_error(kSaveProfileError);
}

// The game's own set, which the saved game carries, was not saved.
[[noreturn]] void game_not_saved(const SaveFailure& f) {
  bundle_not_saved(f.waiting ? "THE GAME IS SAVED, BUT " + f.file + " IS NOT IN PLACE YET: " + f.reason +
                                   ".\nThe saved game was not written.\n"
                             : "THE GAME WAS NOT SAVED: " + f.file + " cannot be written: " + f.reason + ".\n",
                   f);
}

// A file of the saved game replaced, or the program ended with what was written before it: the
// head says which part of the saved game is missing, the tail what of the game is saved.
void replace_or_end(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& head,
                    const std::string& tail) {
  const int error = replace_file(path, bytes);
  if (error == 0) return;
  const SaveFailure f{host_run_name(path), std::strerror(error)};
  bundle_not_saved(head + ": " + f.file + " cannot be written: " + f.reason + ".\n" + tail + "\n", f);
}

// Commits the set, and a set left waiting is put in place at once: false with the failure when
// it is not in place.
bool commit_now(SaveSet& set, SaveFailure* failure) {
  return set.Commit(failure) || (failure->waiting && save_set_complete(set.Slot(), failure));
}

}  // namespace

void save_bundle(int n, const char* name) {
  PlayerShip* ship = g_player_ship;
  const int slot = current_slot();
  if (!ship || !commander_slot_ok(slot) || n < 0 || n >= kBundleSlots) return;
  ship->saved_screen = static_cast<uint16_t>(g_return_screen);
  // In a game the world and the record are saved first, as one set, and the bundle carries
  // them; outside one this writes nothing, and the bundle carries the slot's last save game.
  SaveSet set(slot);
  bool saved = false;
  if (g_save_slot != slot) {
    save_game();
  } else if (save_game_stage(set)) {
    ship->StageSave(set);
    if (SaveFailure failure; !commit_now(set, &failure)) game_not_saved(failure);
    saved = true;
  }
  const std::string game_kept = saved ? "The game itself is saved." : "The game is as it was last saved.";
  const std::string game_number = "SAVED GAME " + std::to_string(n + 1);

  Bundle bundle = bundle_of_record(*ship);
  // The log and the world the saved game carries: one that is there but cannot be read is not
  // left out of it as if it were not there.
  auto carried = [&](const std::string& path, std::vector<uint8_t>* bytes) {
    const int error = host_read_file(path, bytes);
    if (error == 0 || error == ENOENT) return error == 0;
    const SaveFailure f{host_run_name(path), std::strerror(error)};
    bundle_not_saved(game_number + " WAS NOT WRITTEN: " + f.file + " cannot be read: " + f.reason + ".\n" +
                         game_kept + "\n",
                     f);
  };
  std::vector<uint8_t> bytes;
  if (carried(career_log_path(slot), &bytes)) bundle.log = read_log_records(bytes);
  carried(save_game_path(slot), &bundle.save_game);
  ByteWriter out;
  write_bundle(out, bundle);

  host_make_directory(save_folder_path());
  const bool kept = host_file_exists(bundle_path(slot, n));
  replace_or_end(bundle_path(slot, n), out.data(), game_number + " WAS NOT WRITTEN",
                 game_kept + (kept ? " The saved game there before is kept." : ""));
  ProfileNames& names = g_commander_roster.bundle_names;
  const std::string stored = stored_bundle_name(name ? name : "");
  std::snprintf(names.names[n], sizeof names.names[n], "%s", stored.c_str());
  ByteWriter pro;
  write_profile_names(pro, names);
  replace_or_end(profile_names_path(slot), pro.data(), game_number + " IS WRITTEN, BUT NOT ITS NAME", game_kept);
  if (FILE* log = debug_log(1)) i_fprintf(log, "Saved game %d of commander %d\n", n, slot);
}

bool check_bundle(int slot, int n, CheckedBundle* out) {
  if (!commander_slot_ok(slot) || n < 0 || n >= kBundleSlots) return false;
  out->number = n;
  const std::string path = bundle_path(slot, n);
  std::vector<uint8_t> bytes;
  std::string fault;
  // One that cannot be read is no damaged one: told by its reason.
  if (const int error = host_read_file(path, &bytes)) {
    const std::string status = "SAVED GAME " + std::to_string(n + 1) + " CANNOT BE READ";
    roster_status_fitted(status + ": " + std::strerror(error), status);
    cmf_log("The saved game " + host_full_path(path) + " cannot be read: " + std::strerror(error));
    return false;
  }
  if (read_bundle(bytes, &out->parts, &out->ship, &fault)) return true;
  cmf_status("SAVED GAME %d IS DAMAGED, NOT LOADED", n + 1);
  cmf_log("The saved game " + host_full_path(path) + " cannot be loaded: " + fault);
  return false;
}

namespace {

// A LOAD refused: on the status line with its reason where the line holds both, in full on the
// terminal and in the debug log.
bool load_refused(int slot, const CheckedBundle& checked, const std::string& head, const SaveFailure& f,
                  const std::string& why) {
  const std::string status = "SAVED GAME " + std::to_string(checked.number + 1) + " " + head;
  roster_status_fitted(status + ": " + f.reason, status);
  const std::string said = "The saved game " + host_run_name(bundle_path(slot, checked.number)) +
                           " was not loaded: " + why + ": " + f.file + ": " + f.reason;
  std::fprintf(stderr, "%s\n", said.c_str());
  cmf_log(said);
  return false;
}

// The first file of the slot's set that is there but cannot be read, and why. (Anything else in
// a file's place stops the set's writing.)
bool set_file_unreadable(int slot, SaveFailure* failure) {
  for (SetFile file : {SetFile::kRecord, SetFile::kCrewLists, SetFile::kWorld, SetFile::kLog}) {
    const std::string path = save_set_file_path(slot, file);
    if (!host_file_exists(path)) continue;
    std::vector<uint8_t> bytes;
    if (const int error = host_read_file(path, &bytes); error && error != ENOENT) {
      *failure = SaveFailure{host_run_name(path), std::strerror(error)};
      return true;
    }
  }
  return false;
}

}  // namespace

bool write_bundle_files(int slot, CheckedBundle& checked) {
  if (!commander_slot_ok(slot) || !checked.ship) return false;
  // A save of the commander's own that waits goes in place first: while it cannot, it is his.
  if (SaveFailure earlier; !save_set_complete(slot, &earlier) && earlier.waiting)
    return load_refused(slot, checked, "NOT LOADED, SAVE NOT IN PLACE YET", earlier,
                        "the commander's last save is not in place yet");
  // Nor does it replace a file of his that cannot be read: that may be the later game.
  if (SaveFailure unread; set_file_unreadable(slot, &unread))
    return load_refused(slot, checked, "NOT LOADED, " + unread.file + " CANNOT BE READ", unread,
                        "a file it would replace cannot be read");
  // The world, the record and the log of the saved game, as one set: what a game's end writes. A
  // file goes with it only when it is there, so that the set's take-back knows one that went by
  // its absence.
  SaveSet set(slot);
  auto goes = [&set, slot](SetFile file) {
    if (host_file_exists(save_set_file_path(slot, file))) set.Remove(file);
  };
  if (checked.parts.save_game.size() >= 2) set.Add(SetFile::kWorld, checked.parts.save_game);
  else goes(SetFile::kWorld);
  checked.ship->StageRecord(set);
  if (checked.parts.log.empty()) {
    goes(SetFile::kLog);
  } else {
    ByteWriter log;
    write_log_records(log, checked.parts.log);
    set.Add(SetFile::kLog, log.data());
  }
  SaveFailure failure;
  if (set.Commit(&failure)) return true;
  if (!failure.waiting)
    return load_refused(slot, checked, "NOT LOADED, FILES NOT WRITTEN", failure, "its files cannot be written");
  // Past its list a rename was refused. While no file was put in place the list goes back, and
  // the commander's files stand as the screen says; once one was, the set ends now or later.
  if (save_set_take_back(slot))
    return load_refused(slot, checked, "NOT LOADED, FILES NOT IN PLACE", failure, "its files cannot be put in place");
  if (save_set_complete(slot, &failure)) return true;
  return load_refused(slot, checked, "NOT IN PLACE YET", failure,
                      "its files are written, the next start or the commander's next load puts them in place");
}

void take_bundle_record(CheckedBundle& checked) {
  if (g_player_ship) g_player_ship->Destroy(1);
  g_player_ship = checked.ship.release();
  g_commander_roster.bundle_taken = 1;
  g_return_screen = static_cast<int16_t>(g_player_ship->saved_screen);
}

