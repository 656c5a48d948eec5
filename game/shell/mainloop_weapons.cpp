// The player's weapon release and the capital ship's automatic launches: what the fire
// requests of a flight frame fire, with the officers' reports and the reload voice.
#include "cockpit/cockpit.h"
#include "language.h"
#include "mainloop.h"
#include "menus/menus.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/update.h"
#include "world/weapons.h"

// Counts shot objects, not salvos: a salvo of six guns adds up to 6, a turret shot adds 1. Special
// weapons return before the count, and mines are not added to the missile count.
int g_shots_fired = 0;
int g_missiles_fired = 0;

namespace {

constexpr int kTacticalOfficer = 8;
constexpr int kWeaponsOfficerShortMs = 500;
constexpr int kWeaponsOfficerMs = 1000;
constexpr int kWeaponsConsumer = 7;
constexpr int kWeaponsUnits = 5;
constexpr int kGunSettingFull = 5;
constexpr int kReloadVoiceMs = 60000;
// Lock states of a mount.
constexpr uint8_t kLockTracking = 1;
constexpr uint8_t kLockLocked = 2;

// The voice is passed on as a list that a null entry ends.
void weapons_officer_say(const char* text, const char* voice, int duration, int type) {
  const char* const voices[2] = {voice, nullptr};
  commlink_post(kTacticalOfficer, text, voices, duration, kColourMessage, type);
}

bool weapons_powered(CraftRecord* craft) { return craft_power_request(craft, kWeaponsConsumer, kWeaponsUnits) != 0; }

// A missile left: the launchers, the count, the sound and, from the capital ship, the report.
void missile_away(CraftRecord* craft, SpaceObject* missile, bool report) {
  // Both callers refresh the launchers before they come here, so the empty test below follows the
  // launch just made.
  ++g_missiles_fired;
  play_preloaded_sound(g_sfx_missile, missile);
  if (!report) return;
  weapons_officer_say(translate("DHV86WTO"), "DHV86WTO.WAV", kWeaponsOfficerShortMs, kMessageNotice);
  if (craft_launchers_empty(craft, 1, 0)) weapons_officer_say(translate("DHV86VTO"), "DHV86VTO.WAV", kWeaponsOfficerShortMs, 0);
}

SpaceObject* fire_turret(CraftRecord* craft) {
  // Turrets are selected from 1, as 0 means the fixed guns; turret 1 is index 0. With a
  // turret_count of 4, a selection of 5 gives t = 4 and is refused below.
  const int t = craft->selected_turret - 1;
  const ClassRecord* cls = craft->object_class;
  if (!weapons_powered(craft) || !craft->target_lock || !craft->turrets || !cls || t >= cls->turret_count)
    return nullptr;
  if (craft->turrets[t].fire_timer > 0) return nullptr;  // still busy with its last shot
  SpaceObject* shot = object_launch(craft->region, kLaunchTurretShot, t, craft->hud_target, craft, 0, nullptr);
  if (shot) {
    play_preloaded_sound(g_sfx_gun, craft);
    ++g_shots_fired;
  }
  return shot;
}

// Returns the last shot made. Null does not mean that nothing happened: a special weapon fires
// without returning an object.
SpaceObject* fire_guns(CraftRecord* craft) {
  if (craft->selected_turret) return fire_turret(craft);
  const int32_t cost = craft_gun_salvo_cost(craft);
  const bool special = craft_special_weapon_selected(craft) && random_weapon_ready(craft);
  if (cost == 0 && !special) return nullptr;
  if (object_is_capital_ship(craft)) {
    if (special) {
      random_weapon_fire(craft, craft->gun_aim);
      return nullptr;
    }
    play_preloaded_sound(g_sfx_capital_gun, craft);
  } else if (debug_log(2)) {
    Matrix34 identity;
    matrix_identity(&identity);
    random_weapon_fire(craft, identity);
    return nullptr;
  } else {
    play_preloaded_sound(g_sfx_gun, craft);
  }
  SpaceObject* last = nullptr;
  const int guns = craft->object_class ? craft->object_class->gun_count : 0;
  for (int i = 0; i < guns; ++i) {
    SpaceObject* shot = object_launch(craft->region, kLaunchGunfire, i, craft->hud_target, craft, 0, nullptr);
    if (!shot) continue;
    auto* projectile = static_cast<Projectile*>(shot);
    // The multiplication comes first, since 3 / 5 alone would be 0 in whole numbers. Damage 40 at
    // setting 3 becomes 120 / 5 = 24.
    projectile->damage = static_cast<int16_t>(projectile->damage * craft->gun_selection / kGunSettingFull);
    ++g_shots_fired;
    last = shot;
  }
  // The salvo is charged once at the cost worked out before firing, even if some guns made no
  // shot.
  craft->weapon_energy -= cost;
  return last;
}

// Launches the item of mount m at the target: the object, or null when the item makes none.
SpaceObject* launch_mount_item(CraftRecord* craft, int m, SpaceObject* target, int* item) {
  *item = craft_mount_item(craft, m);
  // The item is handed back before this test, so a caller that gets null can still tell an item
  // without a class from a launch that failed.
  const int object_class = item_class_index(*item);
  if (!object_class) return nullptr;
  // The reload comes before the launch and so happens even if no object is made. The item had to
  // be read first.
  craft_mount_reload(craft, m);
  return object_launch(craft->region, kLaunchMissile, 0, target, craft, object_class, nullptr);
}

SpaceObject* fire_mount_zero(CraftRecord* craft) {
  if (!craft->mounts || craft->mounts[0].slot == kMountEmpty) return nullptr;
  const WeaponMount& mount = craft->mounts[0];
  const int fire = craft_mount_kind(craft, 0);
  if (fire != kMountFiresMissile && fire != kMountFiresMine) return nullptr;
  if (!weapons_powered(craft)) {
    weapons_officer_say(translate("DHV87NTO"), "DHV87NTO.WAV", kWeaponsOfficerShortMs, kMessageNotice);
    return nullptr;
  }
  // A missile needs a target and a mount that is at least tracking it; a mine needs neither.
  if (fire == kMountFiresMissile &&
      (!craft->hud_target || (mount.lock_state != kLockTracking && mount.lock_state != kLockLocked)))
    return nullptr;
  int item = 0;
  // Only a full lock gives the missile its target. One fired while still tracking leaves with a
  // null target.
  SpaceObject* launched =
      launch_mount_item(craft, 0, mount.lock_state == kLockLocked ? craft->hud_target : nullptr, &item);
  // An item without a class was neither launched nor reloaded, so selection and voices are
  // skipped.
  if (!item_class_index(item)) return nullptr;
  select_launch_item(item);
  if (launched) craft_refresh_launchers(craft);
  if (launched && fire == kMountFiresMissile) missile_away(craft, launched, object_is_capital_ship(craft));
  if (launched && fire == kMountFiresMine) {
    weapons_officer_say(translate("DHV86ZTO"), "DHV86ZTO.WAV", kWeaponsOfficerShortMs, 0);
    if (craft_launchers_empty(craft, 0, 1)) weapons_officer_say(translate("DHV87BTO"), "DHV87BTO.WAV", kWeaponsOfficerShortMs, 0);
  }
  reload_voice_check();
  return launched;
}

}  // namespace

// Missile and mine requests both go to mount zero, where the mount's own kind decides what leaves.
// An anomaly blocks every kind, the escape pod included.
SpaceObject* craft_fire_weapon(CraftRecord* craft, int kind) {
  if (craft->anomaly) return nullptr;
  switch (kind) {
    case kFireKindGuns: return fire_guns(craft);
    case kFireKindMissile:
    case kFireKindMine: return fire_mount_zero(craft);
    case kFireKindEscapePod:
      return object_launch(craft->region, kLaunchEscapePod, 0, craft->hud_target, craft, 0, nullptr);
    default: return nullptr;
  }
}

void reload_voice_check() {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  if (g_current_craft == ship && craft_launchers_empty(ship, 1, 1)) queue_voice("DHV28.WAV", kReloadVoiceMs);
}

void auto_mount_launch() {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  // The power request comes last, so an unarmed ship makes none. One request covers all the mounts
  // of this pass.
  if (!ship->armed || !ship->mounts || !weapons_powered(ship)) return;
  const bool aboard = g_current_craft == ship;
  // Mount 0 is left out because it fires on the player's request.
  for (int m = 1; m < kCapitalShipMounts; ++m) {
    WeaponMount& mount = ship->mounts[m];
    if (mount.slot == kMountEmpty || mount.lock_state != kLockLocked || !mount.locked_target) continue;
    int item = 0;
    SpaceObject* missile = launch_mount_item(ship, m, mount.locked_target, &item);
    if (missile) {
      craft_refresh_launchers(ship);
      missile_away(ship, missile, aboard);
      if (aboard) reload_voice_check();
    } else if (aboard) {
      // Reached both when the item has no class and when the launch itself failed.
      weapons_officer_say(translate("DHV87STO"), "DHV87STO.WAV", kWeaponsOfficerMs, kMessageNotice);
    }
    // Done after a failed launch too; mounts skipped above keep their state.
    weapon_mount_reset(&mount);
  }
}
