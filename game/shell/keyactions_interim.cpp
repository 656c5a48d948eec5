// Interim key actions until they are in: each changes the craft's state as the action does,
// without the officers' messages, the sounds and the radar's recolouring; the shields' voice
// cues are there.
#include "commandkeys.h"

#include "ship/playership.h"
#include "sound/dhsound.h"
#include "world/craft.h"

namespace {
constexpr int kShieldVoiceMs = 1000;
}

void craft_shields_down(CraftRecord* craft) {
  if (craft->shield_energy == 0 && craft->shield_setting == 0) return;
  craft->shield_energy = 0;
  craft->shield_setting = 0;
  queue_voice("DHV15.WAV", kShieldVoiceMs);
  queue_voice("DHV29.WAV", kShieldVoiceMs);
}

void craft_cloak_off(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || craft->cloak_level <= 0) return;
  craft->cloak_level = static_cast<int8_t>(-craft->cloak_level);
}

void tractor_release(CraftRecord* craft) {
  if (!(object_is_capital_ship(craft) || object_is_shuttle(craft)) || !craft->tow) return;
  if (object_is_dynamic(craft->tow)) static_cast<DynamicObject*>(craft->tow)->towed_by = nullptr;
  craft->tow = nullptr;
}

void craft_engines_off(CraftRecord* craft) {
  if (!craft->drive_engaged) return;
  craft->drive_engaged = 0;
  craft->throttle = 0;
}

void drive_shutdown(CraftRecord* craft) {
  if (!object_is_capital_ship(craft) || !craft->drive_available) return;
  craft->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  craft_shields_down(craft);
  craft_engines_off(craft);
  tractor_release(craft);
  craft_cloak_off(craft);
  craft->drive_available = 0;
  if (g_player_ship) g_player_ship->reactor_rating = 0;
}
