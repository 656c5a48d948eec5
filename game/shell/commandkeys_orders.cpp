// The larger command keys: fly to the target, the designations, clearing the target, drive or
// landing, the crew's mute toggles, evacuation and self-destruct, the screenshot, the scenario
// keys, the pause, and the developer keys that work on the world.
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys.h"
#include "commandkeys_internal.h"
#include "gfx/effects.h"
#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "keys.h"
#include "language.h"
#include "mainloop.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "startup.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/transit.h"

namespace command_keys {

namespace {

constexpr int kColourQuestion = 271;
constexpr int kMessageMs = 1000;
constexpr int kShortMs = 250;
constexpr int kNoticeMs = 500;

constexpr int kMounts = kCapitalShipMounts;
constexpr int kPageWeapons = 3;
constexpr int kPageCrew = 4;
constexpr int kPageFilter = 8;
constexpr int kNavWaypoints = 1;
constexpr uint8_t kAutopilot = 0x01;
constexpr uint8_t kControlBits = 0x03;  // the autopilot's and the AI's

// Fly to a planet: the point that far out from it, off the craft's heading.
constexpr int32_t kOrbitApproach = 8000000;
constexpr int kMaxCancelMs = 5000;  // the last seconds of a self-destruct cannot be stopped
constexpr int kViolationsForNothing = 10;
constexpr int kInjury = 10;
constexpr int kHostileRace = 10;
constexpr int16_t kClassTypeEscapePod = 20;
constexpr int kCloakFlagsHidden = 6;
constexpr int8_t kCloakFull = 127;
constexpr int kLastPhoto = 998;
constexpr int kOfficers = 9;
constexpr int kPilotRows = 8;
constexpr int kFirstPilot = 9;
// The row of each officer (roster slots 0-8) on the crew page.
constexpr int kOfficerRow[kOfficers] = {0, 8, 1, 3, 2, 4, 6, 7, 5};

int g_photo_counter = 0;

bool live_dynamic(const SpaceObject* o) { return o && object_is_dynamic(o) && o->state == kObjectAlive; }

void toggle_muted(int16_t slot) {
  CrewMember* person = g_player_ship ? g_player_ship->Person(slot) : nullptr;
  if (person) person->SetRadioSilent(person->RadioSilent() ? 0 : 1);
}

// The pilot has the helm again (the control-mode bits clear), unless the autopilot flies its
// waypoint plan on.
void helm_back(CraftRecord* c) {
  if ((c->control_mode & kAutopilot) && object_waypoint_plan(c)) return;
  c->control_mode &= static_cast<uint8_t>(~kControlBits);
  c->action = kActionTargetSearch;
}

void scenario_message(const char* text, int duration) {
  post(-15, text, "BEEP1.WAV", nullptr, duration, kColourMessage, kMessagePlain);
}

}  // namespace

// F flies to the target under the autopilot, which it engages as A does: the AI's flight runs
// only while the autopilot or the AI has the helm, and in DIRECT flight the target drew away
// while the heading stayed. Its end gives the pilot the helm back.
void fly_to_target(CraftRecord* c) {
  if (c->fly_to_target) {
    c->fly_to_target = 0;
    object_set_target(c, nullptr);
    helm_back(c);
    return;
  }
  if (!c->target) object_set_target(c, c->hud_target);
  if (!c->target) return;
  c->fly_to_target = 1;
  if (!(c->control_mode & kAutopilot) && !c->orbit_request) {
    craft_engines_on(c);
    if (c->drive_engaged) c->control_mode |= kAutopilot;
  }
  if (c->maneuver == kManeuverNone) c->maneuver = kManeuverFollow;
  if (object_at_planetary_location(c->target)) {
    const Vec3 nav = object_nav_position(c);
    const Vec3 heading = vec_normalize(matrix_column(c->placement, 0));
    const Vec3 toward = vec_normalize(vec_sub(nav, c->position));
    c->maneuver_point = vec_add(nav, vec_scale_fixed(vec_normalize(vec_sub(heading, toward)), kOrbitApproach));
    c->action = kActionEnterOrbit;
  } else if (object_at_jump_location(c->target)) {
    c->action = kActionCollide;
  } else {
    c->action = kActionPursue;
  }
}

void designation(CraftRecord* c) {
  WeaponMount* found = nullptr;
  for (int m = 1; m < kMounts && c->mounts && !found; ++m)
    if (c->mounts[m].locked_target == c->hud_target && c->mounts[m].slot == kMountEmpty) found = &c->mounts[m];
  for (int m = 1; m < kMounts && c->mounts && !found; ++m) {
    if (c->mounts[m].locked_target) continue;
    found = &c->mounts[m];
    found->locked_target = c->hud_target;
    found->slot = kMountEmpty;
  }
  if (found) {
    c->saved_left_page = c->left_page;
    c->left_page = kPageWeapons;
    c->saved_active_display = c->active_display;
    c->active_display = kActiveDisplayLeft;
    end_pass();
    return;
  }
  c->target_lock = 0;
  g_radar_count = -1;
  cycle_target(0);
}

void clear_target(CraftRecord* c) {
  object_set_target(c, nullptr);
  c->route_destination = -1;
  if (c->mounts) {
    c->mounts[0].locked_target = nullptr;
    if (object_is_capital_ship(c))
      for (int m = 0; m < kMounts; ++m)
        if (c->hud_target && c->mounts[m].locked_target == c->hud_target) weapon_mount_reset(&c->mounts[m]);
  }
  if (c->target_lock) c->target_lock = 0;
  else c->hud_target = nullptr;
}

void clear_designations(CraftRecord* c) {
  reset_mounts(c);
  if (weapons_page_shown(c)) {
    restore_display_pages();
  } else if (c->active_display == kActiveDisplayNav && c->nav_page == kNavWaypoints) {
    if (g_player_ship) g_player_ship->ClearDestination();
    if (c->route_destination != -1) {
      SpaceObject* nav = c->nav_object;
      if (c->target == nav) object_set_target(c, nullptr);
      if (c->hud_target == nav) c->hud_target = nullptr;
      c->nav_page = 0;
      c->control_mode &= static_cast<uint8_t>(~3u);
      c->nav_object = nullptr;
      c->route_destination = -1;
    }
  } else {
    if (c->mounts) weapon_mount_reset(&c->mounts[0]);
    g_radar_count = -1;
    cycle_target(0);
  }
}

void drive_or_landing(CraftRecord* c) {
  if (object_in_surface_region(c) && (object_is_interceptor(c) || object_is_shuttle(c))) {
    if (!c->landed && c->action != kActionLand) {
      c->order = kOrderHold;
      c->action = kActionLand;
      if (FILE* log = debug_log(1)) {
        const Vec3 p = c->position;
        i_fprintf(log, "%s ordered to land, %d over the ground, its nose at %d\n", object_name(c),
                  static_cast<int>(int64_t{p.z} - ground_height(p.x, p.y, p.z)), c->placement.m[2][0] >> 16);
      }
    } else {
      if (!c->drive_engaged) craft_engines_on(c);
      if (c->action != kActionLand) object_take_off(c);
      c->action = kActionWayfollow;
    }
    c->control_mode = 3;
    return;
  }
  if (c->drive_engaged) craft_engines_off(c);
  else craft_engines_on(c);
}

void crew_mute(CraftRecord* c) {
  if (object_is_capital_ship(c) && c->active_display == kActiveDisplayLeft && c->left_page == kPageCrew) {
    c->left_display_on = 1;
    const int row = c->left_row;
    if (row >= kOfficers) return;
    if (c->left_column == 0) {
      for (int16_t slot = 0; slot < kOfficers; ++slot)
        if (kOfficerRow[slot] == row) toggle_muted(slot);
    } else if (c->left_column == 1 && row < kPilotRows) {
      toggle_muted(static_cast<int16_t>(kFirstPilot + row));
    }
    return;
  }
  if (c->left_page == kPageFilter) {
    restore_display_pages();
    return;
  }
  c->left_display_on = 1;
  c->saved_active_display = c->active_display;
  c->active_display = kActiveDisplayLeft;
  c->left_page = kPageFilter;
}

void evacuation(CraftRecord* c) {
  if (c->anomaly) return;
  if (object_is_capital_ship(c) && !g_transit_phase && !c->transit_scene) {
    if (g_self_destruct_ms > kMaxCancelMs) {
      if (g_player_ship) g_player_ship->EndEvacuation();
      g_self_destruct_ms = 0;
    } else if (g_self_destruct_ms == 0) {
      if (g_view_state != kViewBridge) select_cockpit_view(1);
      post(0, translate("MAINLOOP_AUTO_OR_MAN?"), "BEEP1.WAV", "BEEP2.WAV", 0, kColourQuestion, kQuestionEvacuation);
    }
    return;
  }
  object_destroy(c, nullptr, arena() ? 0 : 1);
}

void screenshot(CraftRecord*) {
  for (int n = g_photo_counter; n <= kLastPhoto; ++n) {
    char name[48];
    std::snprintf(name, sizeof name, ".\\PICS\\PHOTO%03d.%s", n, "BMP");
    if (host_file_exists(name)) continue;
    g_photo_counter = n;
    gl_screenshot();
    break;
  }
  while (next_key()) {
  }
  close_all_menus();
}

void screenshot_reset() { g_photo_counter = 0; }

void scenario_skip(CraftRecord*) {
  switch (g_acm_state) {
    case 0: scenario_message("NO ACM SCENARIO IS ACTIVE", kShortMs); break;
    case 1: scenario_message("YOU HAVE NOT ARRIVED AT THE THEATRE", kShortMs); break;
    case 2:
      if (g_acm_skip_enabled) {
        g_acm_skip_enabled = 0;
        g_acm_deadline = 0;
        acm_update();
      } else {
        scenario_message("YOU ARE NOT YET AUTHORISED TO SKIP THIS SCENARIO", kMessageMs);
      }
      break;
    case 3: scenario_message("THE SCENARIO IS ALREADY RESOLVED", kShortMs); break;
    default: break;
  }
}

void scenario_continue(CraftRecord*) {
  switch (g_acm_state) {
    case 0: scenario_message(translate("MAINLOOP_NO_ACM"), kShortMs); break;
    case 1:
    case 2: scenario_message(translate("MAINLOOP_ACM_UNRESOLVED"), kShortMs); break;
    case 3:
      g_acm_deadline = 0;
      acm_update();
      break;
    default: break;
  }
}

void pause(CraftRecord*) {
  g_cockpit_art = -1;
  post(0, translate("MAINLOOP_PAUSED"), nullptr, nullptr, 0, kColourMessage, kQuestionPause);
}

// ---- developer keys ----

void swap_with_target(CraftRecord* c) {
  if (!live_dynamic(c->hud_target)) return;
  dynamic_swap(static_cast<DynamicObject*>(c->hud_target), c);
  c->hud_target = nullptr;
  g_radar_count = -1;
}

void destroy_viewed(CraftRecord* c) {
  if (g_view_object) object_destroy(g_view_object, c, 1);
  else if (g_player_ship) g_player_ship->AddViolations(kViolationsForNothing);
}

void target_turns_on_player(CraftRecord* c) {
  if (!live_dynamic(c->hud_target)) return;
  auto* t = static_cast<DynamicObject*>(c->hud_target);
  t->race = kHostileRace;
  t->leader = t->former_leader = nullptr;
  t->goal = c;
  object_set_target(t, c);
  g_radar_count = -1;
}

void injure_copilot(CraftRecord* c) {
  if (!object_is_interceptor(c) || !g_player_ship) return;
  if (CrewMember* p = g_player_ship->PilotPerson(g_player_ship->InterceptorCopilot(static_cast<int16_t>(c->craft_slot - 1))))
    p->Injure(kInjury);
}

void injure_pilot(CraftRecord* c) {
  if (!object_is_interceptor(c) || !g_player_ship) return;
  if (CrewMember* p = g_player_ship->PilotPerson(g_player_ship->InterceptorPilot(static_cast<int16_t>(c->craft_slot - 1))))
    p->Injure(kInjury);
}

void destroy_missiles_and_pods(CraftRecord* c) {
  if (!c->region) return;
  for (DynamicObject* o = c->region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
    if (o->state != kObjectAlive || !o->object_class) continue;
    const bool pod = o->object_class->type == kClassTypeEscapePod;
    const bool guided = (o->object_class->flags & kClassFlagGuided) && o->owner != c;
    if (pod || guided) object_destroy(o, c, 0);
  }
  g_radar_count = -1;
}

namespace {

// A wing of the count near the viewed object (or the player's craft), facing the player.
DynamicObject* spawn_near(CraftRecord* c, int race, int count, int type) {
  const SpaceObject* near = g_view_object ? g_view_object : c;
  const int32_t r = near->radius;
  const Vec3 at = vec_add(object_world_position(near), random_offset(wrap_mul32(r, 50), wrap_mul32(r, 500), 100));
  return spawn_group(c->region, race, 0, count, at, c->position, type, c->hud_target, nullptr, 1, 0);
}

}  // namespace

void spawn_attackers(CraftRecord* c) {
  if (!c->region) return;
  const int count = crt_rand() % 3 + 1;
  const DynamicObject* leader = spawn_near(c, 1, count, random_craft_class(11));
  // The developer sees in the debug log what came: the random class and the wing's size.
  if (FILE* log = debug_log(2); log && leader) i_fprintf(log, "%s spawned, a wing of %d\n", object_name(leader), count);
}

void spawn_cloaked(CraftRecord* c) {
  if (!c->region) return;
  // A class that cloaks on the radar as well, when the data has one.
  int type = 0;
  for (int i = 1; i < g_class_record_count && !type; ++i)
    if ((g_class_records[i].flags & kClassFlagRadar) && class_is_type_12_to_15(g_class_records[i].type)) type = i;
  DynamicObject* o = spawn_near(c, kHostileRace, 1, type ? type : random_craft_class(11));
  if (!o) return;
  o->cloak_flags = kCloakFlagsHidden;
  o->cloak_level = kCloakFull;
  c->hud_target = o;
}

void target_flees(CraftRecord* c) {
  if (!live_dynamic(c->hud_target)) return;
  auto* t = static_cast<DynamicObject*>(c->hud_target);
  if (!object_is_own_craft(t)) object_flee(t, kOrderLeave);
}

void perspective_step(CraftRecord*) {
  g_perspective_mode = (g_perspective_mode + 1) % 3;
  const char* text = g_perspective_mode == 1   ? translate("MAINLOOP_PERSPECT_ON")
                     : g_perspective_mode == 2 ? translate("MAINLOOP_PERSPECT_BLEND")
                                               : translate("MAINLOOP_PERSPECT_OFF");
  post(0, text, nullptr, nullptr, kNoticeMs, kColourMessage, kMessageNotice);
}

void surface_purge(CraftRecord* c) {
  RegionRecord* region = c->region;
  FILE* log = debug_log(0);
  if (!log || !region || region->surface_kind == 0) return;
  int dynamics = 0;
  for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
    if (object_is_own_craft(o)) continue;
    object_vanish(o);
    ++dynamics;
  }
  int placements = 0;
  for (PlacedInstance* p = region->placed_instances; p;) {
    PlacedInstance* next = p->next;
    i_fprintf(log, "PIO: flags %02X ", static_cast<unsigned>(p->flags));
    if (p->object) i_fprintf(log, "%08X '%s' ", p->object->flags, object_name(p->object));
    else i_fprintf(log, "'<NULL>' ");
    i_fprintf(log, "key: %d,%d\n", p->id, p->part);
    if (p->object && object_is_dynamic(p->object)) {
      p->object->surface_object = nullptr;
      object_vanish(p->object);
    }
    delete p;
    ++placements;
    p = next;
  }
  region->placed_instances = nullptr;
  char text[48];
  std::snprintf(text, sizeof text, "DPIOS: %d, DYNS:%d", placements, dynamics);
  post(0, text, nullptr, nullptr, kNoticeMs, kColourMessage, kMessageNotice);
  region_purge(region, 0);
}

}  // namespace command_keys

// A flight whose target has gone flies to nothing: the autopilot would hold the ship still every
// frame (COLLIDE without a goal stops it) with the keys locked out after a gate, or chase a raider
// hidden for good at the raid's end, and the next F would only switch the dead flight off. A
// target left behind (a gate passed, a jump) hands the helm back; one destroyed or put out of play
// leaves the autopilot holding the ship where it is, rather than running on at the chase's speed
// (into the planet a fleeing raider led it to). The autopilot flying a waypoint plan keeps the
// flight, which passes the plan's gates.
void fly_to_target_update(CraftRecord* c) {
  if (!c || !c->fly_to_target || c->nav_object || c->route_destination >= 0) return;
  const SpaceObject* t = c->target;
  if (t && !object_is_dynamic(t)) return;
  const auto* ship = static_cast<const DynamicObject*>(t);
  if (ship && ship->state == kObjectAlive && ship->out_of_play_ms == 0) return;
  if (t) object_set_target(c, nullptr);
  if ((c->control_mode & command_keys::kAutopilot) && object_waypoint_plan(c)) return;
  c->fly_to_target = 0;
  if (t)
    c->action = kActionCollide;
  else
    command_keys::helm_back(c);
}
