// The commander roster's files: deleting a commander's, and saving and loading the bundles.
// A bundle is read and checked whole before anything changes, and every file it writes
// replaces the old one only once the new one is wholly on disk. Faults go to the debug log and
// a status line: console text would scroll the screen the roster shows. A bundle that cannot
// be saved ends the program, after its reason is shown in the window.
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

bool cmf_slot_ok(int slot) { return slot >= 0 && slot < kCommanderSlots; }

// "player<slot>." in any letter case.
bool names_slot_file(const std::string& name, int slot) {
  const std::string prefix = "player" + std::to_string(slot) + ".";
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  return true;
}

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

// Puts the fresh file in the old one's place, or with no fresh file takes the old one away;
// false when that could not be done.
bool put_in_place(const std::string& fresh, const std::string& path, bool has_fresh) {
  if (has_fresh) return host_rename(fresh, path) == 0;
  return !host_file_exists(path) || host_remove(path) == 0;
}

}  // namespace

void roster_status(const char* text) {
  fg_setcolor(kRosterStatusColour);
  show_status_text(kRosterStatusY, kRosterStatusX, text);
}

std::string save_game_path(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, kSaveFileFormat, slot);
  return name;
}

int delete_commander_files(int slot) {
  if (!cmf_slot_ok(slot)) return 0;
  namespace fs = std::filesystem;
  const fs::path folder = host_resolve_path(home_file_path("SAVE"));
  // Listed once: a file that cannot be deleted is reported, never tried forever.
  std::vector<fs::path> matches;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (names_slot_file(it->path().filename().string(), slot)) matches.push_back(it->path());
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
  if (!cmf_slot_ok(slot)) return false;
  if (host_file_exists(commander_file_path(slot, ".CMD")) || host_file_exists(commander_file_path(slot, ".CML")))
    return true;
  for (int n = 0; n < kBundleSlots; ++n)
    if (host_file_exists(bundle_path(slot, n))) return true;
  return false;
}

namespace {

// A named save that cannot be written ends the program; the refusal shows why above its line.
[[noreturn]] void bundle_not_saved(const SaveFailure& f) {
  cmf_log("The saved game was not written, the old one is kept: " + f.file + ": " + f.reason);
  i_report("THE GAME WAS NOT SAVED: %s cannot be written: %s.\n", f.file.c_str(), f.reason.c_str());
  log_internal_error(kSaveProfileError);
}

void replace_or_end(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (const int error = replace_file(path, bytes); error != 0)
    bundle_not_saved(SaveFailure{host_run_name(path), std::strerror(error)});
}

}  // namespace

void save_bundle(int n, const char* name) {
  PlayerShip* ship = g_player_ship;
  const int slot = current_slot();
  if (!ship || !cmf_slot_ok(slot) || n < 0 || n >= kBundleSlots) return;
  ship->saved_screen = static_cast<uint16_t>(g_return_screen);
  // In a game the world and the record are saved first, as one set, and the bundle carries
  // them; outside one this writes nothing, and the bundle carries the slot's last save game.
  SaveSet set(slot);
  if (g_save_slot != slot) {
    save_game();
  } else if (save_game_stage(set)) {
    ship->StageSave(set, slot);
    if (SaveFailure failure; !set.Commit(&failure)) bundle_not_saved(failure);
    career_log_mark(slot);
  }

  Bundle bundle = bundle_of_record(*ship);
  std::vector<uint8_t> bytes;
  if (read_file_bytes(career_log_path(slot), &bytes)) bundle.log = read_log_records(bytes);
  if (!read_file_bytes(save_game_path(slot), &bundle.save_game)) bundle.save_game.clear();
  ByteWriter out;
  write_bundle(out, bundle);

  host_make_directory(home_file_path("SAVE"));
  replace_or_end(bundle_path(slot, n), out.data());
  ProfileNames& names = g_commander_roster.bundle_names;
  const std::string stored = stored_bundle_name(name ? name : "");
  std::snprintf(names.names[n], sizeof names.names[n], "%s", stored.c_str());
  ByteWriter pro;
  write_profile_names(pro, names);
  replace_or_end(profile_names_path(slot), pro.data());
  if (FILE* log = debug_log(1)) i_fprintf(log, "Saved game %d of commander %d\n", n, slot);
}

bool check_bundle(int slot, int n, CheckedBundle* out) {
  if (!cmf_slot_ok(slot) || n < 0 || n >= kBundleSlots) return false;
  out->number = n;
  const std::string path = bundle_path(slot, n);
  std::vector<uint8_t> bytes;
  std::string fault;
  if (!read_file_bytes(path, &bytes)) {
    fault = "it cannot be read";
  } else if (read_bundle(bytes, &out->parts, &out->ship, &fault)) {
    return true;
  }
  cmf_status("SAVED GAME %d IS DAMAGED, NOT LOADED", n + 1);
  cmf_log("The saved game " + host_full_path(path) + " cannot be loaded: " + fault);
  return false;
}

bool write_bundle_files(int slot, const CheckedBundle& checked) {
  if (!cmf_slot_ok(slot)) return false;
  ByteWriter log;
  write_log_records(log, checked.parts.log);
  const bool has_log = !checked.parts.log.empty();
  const bool has_save = checked.parts.save_game.size() >= 2;
  const std::string log_path = career_log_path(slot);
  const std::string save_path = save_game_path(slot);
  host_make_directory(home_file_path("SAVE"));
  host_make_directory(kSaveFolder);
  // Both files are written before either replaces its old one.
  int error = has_log ? replace_file(log_path + ".NEW", log.data()) : 0;
  if (error == 0 && has_save) error = replace_file(save_path + ".new", checked.parts.save_game);
  std::string fault = error ? std::strerror(error) : "";
  if (fault.empty()) {
    // The old log comes back when the save game cannot follow it.
    std::vector<uint8_t> old_log;
    const bool had_log = read_file_bytes(log_path, &old_log);
    if (!put_in_place(log_path + ".NEW", log_path, has_log)) {
      fault = log_path + ": " + std::strerror(errno);
    } else if (!put_in_place(save_path + ".new", save_path, has_save)) {
      fault = save_path + ": " + std::strerror(errno);
      if (had_log) replace_file(log_path, old_log);
      else host_remove(log_path);
    }
  }
  if (fault.empty()) {
    if (!has_save) save_game_remove(slot);
    return true;
  }
  host_remove(log_path + ".NEW");
  host_remove(save_path + ".new");
  cmf_status("SAVED GAME %d NOT LOADED, FILES NOT WRITTEN", checked.number + 1);
  cmf_log("The saved game was not loaded: its files cannot be written: " + fault);
  return false;
}

void take_bundle_record(CheckedBundle& checked) {
  if (g_player_ship) g_player_ship->Destroy(1);
  g_player_ship = checked.ship.release();
  g_commander_roster.bundle_taken = 1;
  g_return_screen = static_cast<int16_t>(g_player_ship->saved_screen);
}

