// Interim player-record services until the record files are in: no commander's files are
// written or read. A record saved stays in memory as it was and loads as itself for its
// profile slot within the run (so a game ended with a save can go on); any other load fails,
// as for a commander without files.
#include "playership.h"
#include "setupcfg.h"

namespace {

constexpr int kProfileSlots = 10;

// The record saved last, its slot and its commander.
const PlayerShip* g_saved_record = nullptr;
int g_saved_slot = -1;
int32_t g_saved_commander = 0;

int current_profile_slot() {
  const int slot = g_settings[kSettingProfileSlot];
  return slot >= 0 && slot < kProfileSlots ? slot : 0;
}

}  // namespace

int PlayerShip::LoadCurrent() {
  const bool saved = this == g_saved_record && commander_id != 0 && commander_id == g_saved_commander &&
                     current_profile_slot() == g_saved_slot;
  return saved ? 0 : 1;
}

int PlayerShip::SaveCurrent() {
  g_saved_record = this;
  g_saved_slot = g_settings[kSettingProfileSlot];
  g_saved_commander = commander_id;
  return 1;
}

void PlayerShip::ForgetSaved() {
  g_saved_record = nullptr;
  g_saved_slot = -1;
  g_saved_commander = 0;
}
