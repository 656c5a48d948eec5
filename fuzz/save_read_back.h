// Shared by the play fuzz target and the careers' end-to-end run: what the game saved for a
// commander is read back by the game's own readers and written again, which must give the
// same bytes. A difference is told by its file and the first byte that differs; a world that
// the loader refuses ends in the world exit, which the caller hooks.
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
