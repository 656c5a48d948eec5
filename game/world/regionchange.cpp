// Moving objects between regions. object_change_region is the only way an object leaves a region
// and enters another: launches, jumps, the fall into null space, the hyperspace jump, planetfall
// and relocation all end in it. region_transit picks the destination and the arrival point of a
// jump and tells the player where the ship came out; hsd_jump is the player's jump command.
#include "world/regionchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/world.h"

namespace {

constexpr int32_t kJumpTimerExtraMs = 1500;
constexpr uint8_t kHudStyleSpace = 3;
constexpr const char* kNullRegionName = "nulspace";
// The arrival point lies this far beyond the ingress point's rim, and a random part further.
constexpr int32_t kGateArrivalMargin = 500000;
constexpr int32_t kArrivalSpread = 500000;
constexpr Vec3 kOriginFacing{10000000, 0, 0};
constexpr int kProbeVoiceMs = 4000;
constexpr int kArrivalVoiceMs = 2000;
constexpr int kArrivalMessageMs = 1000;
constexpr int kProbeMessageMs = 500;
constexpr int kNullSpaceMessageMs = 750;
// Speakers by roster slot.
constexpr int kFlightOfficer = 2;
constexpr int kTransitNavigator = 4;
constexpr int kResearchEngineerSpeaker = 7;
// The hyperspace jump: the drive is item 331, and the research engineer must reach this level.
constexpr int16_t kHyperspaceDriveItem = 331;
constexpr int kDriveLevelNeeded = 75;
constexpr int kCheckMessageMs = 500;
constexpr int kJumpMessageMs = 2000;
constexpr int kNotSetMessageMs = 1100;
// A jump destination is at most this long in the player record; the jump adds the zone letter.
constexpr size_t kJumpDestinationChars = sizeof(PlayerShip::jump_destination);

bool is_space(const RegionRecord* r) { return r && r->surface_kind == 0; }

void log_line(const char* text) {
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s\n", text);
}

// "has left" or "has entered": composed for the probes' report, and logged.
void compose_region_news(const DynamicObject* o, const char* what, const RegionRecord* r) {
  const ObjectNameCopy name(o);
  std::snprintf(g_text_buffer, sizeof g_text_buffer, "%s %s %s", name.text, what, name_without_z(r->locale_name));
  log_line(g_text_buffer);
}

// Statics of the region being left are nothing to the object once it is elsewhere. An own
// craft's flight to target stays on: it is the autopilot's engage flag, by which the plan takes
// the craft through the next gate, and only F ends it.
void forget_statics_of(DynamicObject* o, const RegionRecord* from) {
  auto of_from = [from](const SpaceObject* s) { return from && s && !object_is_dynamic(s) && s->region == from; };
  if (of_from(o->goal)) o->goal = nullptr;
  if (of_from(o->target)) o->target = nullptr;
  o->nav_object = nullptr;
}

void own_craft_enters(CraftRecord* craft, RegionRecord* to) {
  if (object_is_capital_ship(craft)) store_player_location();
  const bool surface = to && to->surface_kind != 0;
  craft->region = to;
  craft->radar_mode = surface ? 0 : kRadarModeSpace;
  craft->hud_target = nullptr;
  craft_radar_filter_place(craft, surface);
  // A shuttle's mount is not reset: it only tows.
  const int mounts = object_is_capital_ship(craft)                          ? kCapitalShipMounts
                     : object_is_interceptor(craft) || object_is_atv(craft) ? kCraftMounts
                                                                            : 0;
  for (int m = 0; craft->mounts && m < mounts; ++m) weapon_mount_reset(&craft->mounts[m]);
  if (!surface) craft->hud_style_775 = kHudStyleSpace;
}

// The velocity keeps its length and turns toward the facing point.
void turn_velocity(Projectile* o, const Vec3& position, const Vec3& facing) {
  const uint32_t speed = vec_length(o->velocity.x, o->velocity.y, o->velocity.z);
  const Vec3 along = vec_normalize(vec_sub(facing, position));
  o->velocity = vec_scale_fixed(along, static_cast<int32_t>(std::min<uint32_t>(speed, INT32_MAX)));
}

RegionRecord* view_region() {
  if (g_view_region) return g_view_region;
  return g_current_craft ? g_current_craft->region : nullptr;
}

// The first navigation item of the region with the link id, or null.
NavItem* ingress_by_link(RegionRecord* r, int16_t link) {
  for (int i = 0; i < r->nav_count; ++i)
    if (r->nav_items[i].word2 == link) return &r->nav_items[i];
  return nullptr;
}

// The destination of a jump, before it is loaded; null when the name is no region's or the
// item is of no jump type.
RegionRecord* transit_destination(const DynamicObject* o, const NavItem* item, const char* name) {
  if (!item) return region_find(name ? name : kNullRegionName);
  switch (item->type) {
    case kNavJumpFirst:  // a gate
    case kNavJumpLast:   // a wormhole
      return item->destinations[0];
    case kNavJumpRandom:
      if (item->destination_count <= 1) return o->home_region;
      return item->destinations[crt_rand() % item->destination_count];
    default:
      return nullptr;
  }
}

// A probe of the capital ship counts its jumps; at its range it is left derelict.
void probe_jumped(DynamicObject* o, RegionRecord* to) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  for (ProbeSlot& slot : ship.probes) {
    if (slot.object != o) continue;
    queue_voice("DHV17.WAV", kProbeVoiceMs);
    o->region = to;
    const int range = probe_slot_range(&slot);
    if (++slot.jumps >= range) {
      slot.jumps = range;
      o->derelict = 1;
    }
    o->action = kActionHalt;
    transit_message(kTransitNavigator, translate("DHV82KNO"), "DHV82KNO.WAV", kProbeMessageMs);
    return;
  }
}

// The capital ship on a route moves on to the next hop.
void route_advance(CraftRecord* ship, RegionRecord* to) {
  if (!object_is_capital_ship(ship) || ship->route_destination < 0) return;
  if (ship->route_destination >= g_region_count || to->index == ship->route_destination) {
    ship->route_destination = -1;
    return;
  }
  ++ship->route_state;
  if (ship->nav_page == 1) ship->nav_row = ship->route_state;
  SpaceObject* next = object_route_jump_point(ship, to, &g_regions[ship->route_destination]);
  ship->nav_object = next;
  if (!next) {
    ship->route_destination = -1;
    return;
  }
  ship->hud_target = next;
  ship->active_display = 1;
  ship->nav_page = 1;
  ship->action = kActionCollide;
}

void tell_arrival(RegionRecord* to, bool through_item) {
  commlink_flush();
  if (through_item) horizon_init();
  queue_voice("DHV8.WAV", kArrivalVoiceMs);
  transit_message(kPersonGeneral, translate("DHV82CNO"), nullptr, kArrivalMessageMs);
  char text[kTextBufferSize];
  std::snprintf(text, sizeof text, "%s/%s...", to->system_name ? to->system_name : "",
                name_without_z(to->locale_name));
  transit_message(kPersonGeneral, text, nullptr, kArrivalMessageMs);
  std::snprintf(text, sizeof text, "%s %s %s", translate("TRANSIT_QUAD_PREFIX"),
                to->quadrant_name ? to->quadrant_name : "", translate("TRANSIT_QUAD_POSTFIX"));
  transit_message(kPersonGeneral, text, nullptr, kArrivalMessageMs);
}

void tell_null_space() {
  queue_voice("DHV15.WAV", kArrivalVoiceMs);
  transit_message(kFlightOfficer, translate("TRANSIT_IN_NULLSPACE1"), "DHV81TFO.WAV", kNullSpaceMessageMs);
  transit_message(kFlightOfficer, translate("TRANSIT_IN_NULLSPACE2"), nullptr, kNullSpaceMessageMs);
}

}  // namespace

void transit_message(int person, const char* text, const char* voice, int ms) {
  const char* const voices[2] = {voice, nullptr};
  commlink_post(person, text, voices, ms, kColourMessage, 0);
}

void object_change_region(DynamicObject* o, const Vec3& position, const Vec3& facing, RegionRecord* from,
                          RegionRecord* to) {
  // 1
  if (to) region_load(to, 1, 1);
  // 2: a map that follows the object follows it into the new region.
  if (g_view_state == kViewTacticalMap && g_view_region == from &&
      (g_tacops_follow == o || (!g_tacops_follow && o == g_current_craft))) {
    g_view_region = to;
    tacops_enter(g_tacops_follow != o ? 1 : 0);
  }
  // 3, 4
  patrol_route_free(o);
  forget_statics_of(o, from);
  // 5: an object in tow of itself is moved once.
  DynamicObject* towed =
      o->tow && o->tow != o && object_is_dynamic(o->tow) && static_cast<DynamicObject*>(o->tow)->towed_by == o
          ? static_cast<DynamicObject*>(o->tow)
          : nullptr;
  // 6
  if (from) {
    o->jump_timer = (o->object_class ? o->object_class->jump_time_ms : 0) + kJumpTimerExtraMs;
    compose_region_news(o, "has left", from);
    if (is_space(from) && is_space(to)) probe_report(kReportLeft, from);
    from->coverage_cache = 0;
  }
  // 7
  if (to) {
    script_on_region_entered(o, to->index);
    compose_region_news(o, "has entered", to);
    if (is_space(from) && is_space(to)) probe_report(kReportEntered, to);
    to->coverage_cache = 0;
    o->hostile_hits = 0;
  }
  // 8
  o->ai_reference = nullptr;
  // 9
  if (CraftRecord* craft = craft_record_of(o)) own_craft_enters(craft, to);
  // 10
  if (from) region_remove_object(from, o, 0);
  if (to) region_add_object(to, o, nullptr);
  if (o->former_leader && o->former_leader->region != to) o->former_leader = nullptr;
  // 11
  object_place_facing(o, position, facing);
  g_ai_position = position;
  turn_velocity(o, position, facing);
  // 12
  if (towed) {
    object_change_region(towed, object_tow_position(o), facing, from, to);
    o->tow = towed;
    towed->towed_by = o;
    CraftRecord* tower = craft_record_of(o);
    if (CraftRecord* craft = craft_record_of(towed); craft && tower) {
      craft->planet_nav_item = tower->planet_nav_item;
      craft->destination_point = tower->destination_point;
      craft->approach_point = tower->approach_point;
    }
  }
  // 13
  if (object_is_interceptor(o) && from && !is_space(from) && is_space(to))
    pilot_radio_message(o->craft_slot, translate("PILOT_SPACEBOUND"));
  // 14
  object_search_targets(o);
  g_radar_count = -1;
  g_daylight_level = -1;
  cycle_target(0);
}

int region_transit(DynamicObject* o, NavItem* item, const char* name) {
  // 1
  if (item && !item->destinations) return 0;
  // 2, 3: a name no region bears is refused here rather than ending the game in region_load.
  RegionRecord* to = transit_destination(o, item, name);
  if (!to) {
    if (FILE* log = gfx_debug_log(0))
      i_fprintf(log, "no region %s to jump to\n", item ? "for the jump item" : name ? name : kNullRegionName);
    return 0;
  }
  to = region_load(to, 1, 1);
  // 4
  NavItem* ingress = item ? ingress_by_link(to, item->word2) : nullptr;
  if (!ingress) {
    if (FILE* log = gfx_debug_log(0)) {
      if (item)
        i_fprintf(log, "could not find ingress point %s:%d\n", to->locale_name, item->word2);
      else
        i_fprintf(log, "could not find ingress point %s:NULL sd\n", to->locale_name);
    }
    if (to->nav_count > 0) ingress = &to->nav_items[crt_rand() % to->nav_count];
  }
  // 5: beyond the ingress point, facing away from it.
  Vec3 position{}, facing = kOriginFacing;
  if (ingress && ingress->static_object) {
    const SpaceObject* gate = ingress->static_object;
    const int32_t r = gate->radius + o->radius + kGateArrivalMargin + crt_rand() % kArrivalSpread;
    const int32_t y = (crt_rand() % r) / 2;
    const int32_t z = (crt_rand() % r) / 2;
    const Vec3 offset = vec_rotate(Vec3{r, y, z}, gate->placement);
    position = vec_add(gate->position, offset);
    facing = vec_add(position, offset);
  }
  // 6
  RegionRecord* from = o->region;
  object_change_region(o, position, facing, from, to);
  // 7
  if (g_craft[kCraftCapitalShip].status != kCraftStatusAboard) probe_jumped(o, to);
  // 8
  const RegionRecord* viewed = view_region();
  if (item && (from == viewed || to == viewed)) screen_flash(item->type - kNavJumpFirst + 1);
  // 9
  if (o != g_current_craft) return 1;
  route_advance(g_current_craft, to);
  if (item || name) {
    if (to == from)
      transit_message(kPersonGeneral, translate("TRANSIT_STILL_IN_OLD_REGION"), "ALARM.WAV", kArrivalMessageMs);
    else
      tell_arrival(to, item != nullptr);
  } else {
    tell_null_space();
  }
  return 1;
}

void hsd_jump() {
  PlayerShip* p = g_player_ship;
  CraftRecord* craft = g_current_craft;
  if (!p || !craft) return;
  const bool in_ship = object_is_capital_ship(craft);
  if (in_ship && p->PersonPost(kNavigationOfficer) != kPostOnStation) {
    transit_message(kPersonGeneral, translate("TRANSIT_NO_OFFSTATION"), nullptr, kCheckMessageMs);
    return;
  }
  if (in_ship && p->PersonPost(kResearchEngineer) != kPostOnStation) {
    transit_message(kPersonGeneral, translate("TRANSIT_RE_OFFSTATION"), nullptr, kCheckMessageMs);
    return;
  }
  if (!in_ship || p->ItemCount(kHyperspaceDriveItem) == 0) {
    transit_message(kPersonGeneral, translate("TRANSIT_MISSING_HSD"), nullptr, kCheckMessageMs);
    return;
  }
  const CrewMember* engineer = p->Person(kResearchEngineer);
  if (!engineer || engineer->Level() < kDriveLevelNeeded) {
    transit_message(kResearchEngineerSpeaker, translate("DHV98XRE"), "DHV98XRE.WAV", kCheckMessageMs);
    return;
  }
  // The engineer's report that the drive is ready opens the jump.
  transit_message(kResearchEngineerSpeaker, translate("DHV98YRE"), "DHV98YRE.WAV", kCheckMessageMs);
  const char* destination = p->JumpDestination();
  const size_t length = strnlen(destination, kJumpDestinationChars);
  if (length == 0) {
    transit_message(kTransitNavigator, translate("TRANSIT_HSD_NOT_SET"), "ALARM.WAV", kNotSetMessageMs);
    return;
  }
  char name[kJumpDestinationChars + 2];
  std::snprintf(name, sizeof name, "%.*sZ", static_cast<int>(length), destination);
  craft_cloak_off(craft);
  if (!region_transit(craft, nullptr, name)) return;
  p->ToggleJumpDestination("");
  craft_shields_down(craft);
  transit_message(kTransitNavigator, translate("DHV82PNO"), "DHV82PNO.WAV", kJumpMessageMs);
}

void jump_via_target_debug() {
  CraftRecord* craft = g_current_craft;
  if (!gfx_debug_log(0) || !craft || !craft->hud_target) return;
  NavItem* item = object_location(craft->hud_target);
  if (item && item->type >= kNavJumpFirst && item->type <= kNavJumpLast) region_transit(craft, item, nullptr);
}
