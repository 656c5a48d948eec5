// Shared by the play fuzz target and the careers' end-to-end run: what the game saved for a
// commander (his record, world, career log and its length, saved games and their names) is
// read back by the game's own readers and written again, which must give the same bytes. A
// difference is told by its file and the first byte that differs; a world that the loader
// refuses ends in the world exit, which the caller hooks.
#pragma once
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "host/hostfile.h"
#include "i32/bytes.h"
#include "shell/mainloop.h"
#include "ship/bundles.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/savegame.h"

// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> read_back_file(const std::string& name) {
  std::vector<uint8_t> bytes;
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(name, "rb"));
  if (!f) return bytes;
  uint8_t block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f.get())) > 0;) bytes.insert(bytes.end(), block, block + n);
  return bytes;
}

// "" when the bytes written again are those of the file.
inline std::string read_back_difference(const std::string& what, const std::vector<uint8_t>& written,
                                        const std::vector<uint8_t>& again) {
  if (written == again) return "";
  const auto at = std::mismatch(written.begin(), written.end(), again.begin(), again.end()).first - written.begin();
  return what + " read back and written again differs at byte " + std::to_string(at) + " (" +
         std::to_string(written.size()) + " bytes, then " + std::to_string(again.size()) + ")";
}

// The commander record of the slot, loaded into *record and written again; "" when its two
// files come back byte for byte.
inline std::string commander_read_back(int slot, PlayerShip* record) {
  if (record->Load(slot) != 0) return "the commander record is refused";
  ByteWriter image, lists;
  record->WriteImage(image);
  record->WriteCrewLists(lists);
  std::string said = read_back_difference("the commander record", read_back_file(save_set_file_path(slot, SetFile::kRecord)),
                                          image.data());
  if (said.empty())
    said = read_back_difference("the crew lists", read_back_file(save_set_file_path(slot, SetFile::kCrewLists)),
                                lists.data());
  return said;
}

// The slot's career log read as a saved game takes it and written again, as LOAD writes a saved
// game's log back: "" when it comes back byte for byte (or there is none).
inline std::string career_log_read_back(int slot) {
  const std::vector<uint8_t> log = read_back_file(save_set_file_path(slot, SetFile::kLog));
  ByteWriter again;
  write_log_records(again, read_log_records(log));
  return read_back_difference("the career log", log, again.data());
}

// The slot's log length file as the set that saved the log as it stands wrote it: "" when it is,
// so that it takes nothing back from that log. Only true past the slot's last save: a game still
// running keeps lines of its own beyond it.
inline std::string career_log_length_read_back(int slot) {
  const std::string log = save_set_file_path(slot, SetFile::kLog);
  const std::string length = save_set_file_path(slot, SetFile::kLogLength);
  if (!host_file_exists(log) && !host_file_exists(length)) return "";
  if (!host_file_exists(length)) return "the career log has no length file";
  return read_back_difference("the career log's length file", read_back_file(length),
                              career_log_length_text(read_back_file(log)));
}

// The slot's names of its saved games read and written again: "" when they come back.
inline std::string profile_names_read_back(int slot) {
  const std::string path = profile_names_path(slot);
  if (!host_file_exists(path)) return "";
  const std::vector<uint8_t> bytes = read_back_file(path);
  ByteReader in(bytes);
  ByteWriter again;
  write_profile_names(again, read_profile_names(in));
  return read_back_difference("the names of the saved games", bytes, again.data());
}

// The one order a load changes on purpose, undone before the loaded world is written again:
// the loader pushes each node of an object's attacker list at the list's head, so every list
// comes back reversed. Everything else a load gives back is written as it was.
inline void attacker_lists_as_saved() {
  for (int i = 0; i < g_region_count; ++i)
    for (DynamicObject* o = g_regions[i].objects; o; o = static_cast<DynamicObject*>(o->next)) {
      AttackerNode* reversed = nullptr;
      while (AttackerNode* node = o->attackers) {
        o->attackers = node->next;
        node->next = reversed;
        reversed = node;
      }
      o->attackers = reversed;
    }
}

// The world saved with the commander (g_player_ship), loaded as a restart loads it (the world
// freed, the mission's steps and zones read for him) and written again; "" when it comes back
// byte for byte. The world is freed after.
inline std::string world_read_back(const std::vector<uint8_t>& world) {
  flush_game();
  acm_load();
  mission_zones_load();
  std::string said = "the world is no save game of this version";
  if (load_game_image(world.data(), world.size())) {
    attacker_lists_as_saved();
    said = read_back_difference("the world", world, save_game_image());
  }
  flush_game();
  return said;
}

// A saved game as LOAD takes it: read and checked whole, its commander's record and log written
// again into the same bytes, then its world read back (above) with that commander; "" when
// everything comes back. A world the loader refuses ends in the world exit, which the caller
// hooks.
inline std::string bundle_read_back(const std::string& what, const std::vector<uint8_t>& bytes) {
  Bundle bundle;
  std::unique_ptr<PlayerShip> ship;
  std::string fault;
  if (!read_bundle(bytes, &bundle, &ship, &fault)) return what + " is refused: " + fault;
  // Its record first: the world's load gives the commander what the world keeps of him.
  Bundle again = bundle_of_record(*ship);
  again.log = bundle.log;
  again.save_game = bundle.save_game;
  ByteWriter out;
  write_bundle(out, again);
  std::string said = read_back_difference(what, bytes, out.data());
  // LOAD takes a world of two bytes or more.
  if (said.empty() && bundle.save_game.size() >= 2) {
    PlayerShip* const player = g_player_ship;
    g_player_ship = ship.get();
    said = world_read_back(bundle.save_game);
    g_player_ship = player;
    if (!said.empty()) said = what + ": " + said;
  }
  return said;
}
