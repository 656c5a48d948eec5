// The save game writer: the serial numbers, one writer per block, and the file staged into the
// save's set of files (ship/saveset.h), so that a failed or killed save never costs the
// previous game nor mixes it with another record.
#include "world/savegame.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "shell/mainloop.h"
#include "ship/saveset.h"
#include "ship/visitors.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/events.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/world.h"

// Builds the complete save image in memory and hands it to a SaveSet, whose Commit is called
// separately. save_game_image first numbers the objects of the regions, then writes header,
// regions, routes, contents, events, waypoint plans and globals in that fixed order. Pointers
// cannot go into a file, so SaveWriter keeps maps from object and anomaly to number and writes
// those numbers instead. An object that got no number is written as none, so the numbering must be
// finished before the first block that refers to an object.
int g_save_slot = -1;

namespace {

// The value the file keeps in place of the radar-contact index.
constexpr int16_t kNoRadarContact = -1;

bool is_base_object(const RenderItem* item) { return (item->flags & kObjectFlagBase) != 0; }

// An own craft listed in a region while not out of its carrier (a lost craft's wreck that
// still burns) is no object of the saved world: the loader would refuse it. It gets no serial
// either, so that a reference to it is written as none.
bool left_out(const RenderItem* item) {
  const CraftRecord* own = is_base_object(item) ? craft_record_of(static_cast<const SpaceObject*>(item)) : nullptr;
  return own && !craft_status_listed(own->status);
}

template <class T>
T* entry_or_null(T* array, int i) {
  return array ? &array[i] : nullptr;
}

// The bytes at 520 to 536 of a DynamicObject, in order.
void write_flag_bytes(SaveWriter& out, const DynamicObject& o) {
  for (uint8_t b : {o.disabled, o.halt_switch, o.weapon_hold, o.fighter_hold, o.distress, o.script_events,
                    o.invulnerable, o.hostility, o.accepts_orders})
    out.u8(b);
  for (int8_t b : {o.integrity_drive, o.integrity_530, o.integrity_531, o.integrity_532}) out.i8(b);
  out.u8(o.cloak_flags);
  out.u8(o.pods_left);
  out.i8(o.saved_535);
  out.u8(o.height_offset_on);
}

// Offset of a script pointer from the buffer's start; -1 for null or a pointer outside it.
int32_t script_offset(const char* pointer, const char* buffer, int length) {
  // The end is exclusive: with a buffer of length 50, a pointer to its last byte gives 49 and one
  // just behind it gives -1.
  if (!pointer || !buffer || pointer < buffer || pointer >= buffer + length) return -1;
  return static_cast<int32_t>(pointer - buffer);
}

void write_anomaly(SaveWriter& out, const HyperspaceAnomaly& a) {
  out.i16(a.save_number);
  out.i32(a.elapsed_ms);
  out.i32(a.duration_ms);
  out.i32(a.state);
  out.i16(a.word);
  out.i32(a.radius);
  // The record's length depends on the state: at 0 it ends here, otherwise two positions follow. A
  // missing glow is written as a zero vector so that the length still fits the state.
  if (!a.state) return;
  out.vec(a.entry_glow ? a.entry_glow->position : Vec3{});
  out.vec(a.exit_glow ? a.exit_glow->position : Vec3{});
}

void write_placed_instance(SaveWriter& out, const PlacedInstance& p) {
  out.vec(p.position);
  out.i32(p.id);
  out.i32(p.part);
  out.i32(p.life_ms);
  out.i32(p.flags);
  if (!p.object)
    if (FILE* log = gfx_debug_log(0))
      i_fprintf(log, "PIO NULL instance pointer %d,%d,%02X\n", p.id, p.part, unsigned(p.flags));
  out.object(p.object);
}

void write_mount(SaveWriter& out, const WeaponMount& m) {
  out.i16(m.lock_x);
  out.i16(m.lock_y);
  out.u8(m.lock_state);
  out.i32(m.scan_phase_1);
  out.i32(m.scan_phase_2);
  out.u8(m.slot);
  out.object(m.locked_target);
}

void write_own_craft(SaveWriter& out, const CraftRecord& craft, int slot) {
  out.u8(kSaveRecordCraft);
  out.marker(kSaveMarkCraft);
  out.i16(static_cast<int16_t>(slot));
  // A shot is no object of the saved world: a contact with one is kept as none.
  SaveImageRefs refs(craft.touched && object_is_dynamic(craft.touched) ? out.serial_in(craft.touched, craft.region) : 0);
  // The image keeps no radar-contact index, as the dynamic block keeps none: the loader's
  // record has none until the radar lists it again. Its flag byte is the one the loader keeps.
  CraftRecord image = craft;
  // Both changes are made on a copy, so the craft in the running game keeps its contact and its
  // flags.
  image.radar_contact = kNoRadarContact;
  image.object_flags &= kObjectFlagsLoaded;
  write_craft_record(out.out(), image, refs);
  // From the object type on, the record has the same layout as a plain dynamic one in
  // write_contents; the craft's extras follow at the end.
  out.u16(craft.object_type);
  write_base_block(out, craft);
  write_dynamic_block(out, craft);
  write_craft_extras(out, craft);
}

}  // namespace

// ---- the writer's encodings ----

void SaveWriter::vec(const Vec3& v) {
  out_.i32(v.x);
  out_.i32(v.y);
  out_.i32(v.z);
}

void SaveWriter::matrix(const Matrix34& m) {
  for (const auto& row : m.m)
    for (int32_t v : row) out_.i32(v);
}

// Writes a length byte, the text and a closing 0 that the length does not count: "AB" gives 2, A,
// B, 0. Null and empty text both give a single 0 byte. Longer text is cut at kSaveTextMax, which
// has to fit into the length byte.
void SaveWriter::string(const char* text) {
  const size_t n = text ? strnlen(text, kSaveTextMax) : 0;
  out_.u8(static_cast<uint8_t>(n));
  if (n == 0) return;
  out_.bytes(text, n);
  out_.u8(0);
}

// A reference is the serial number and the region's index, because the numbers start again at 1 in
// each region. None is a serial of 0 with no region behind it, so a reference takes 4 or 6 bytes
// and a reader must look at the serial first.
void SaveWriter::object(const SpaceObject* object) {
  const auto it = object ? serials_.find(object) : serials_.end();
  if (it == serials_.end()) {
    out_.i32(0);
    return;
  }
  out_.i32(it->second.serial);
  out_.i16(it->second.region);
}

int32_t SaveWriter::serial_in(const SpaceObject* object, const RegionRecord* region) const {
  const auto it = object && region ? serials_.find(object) : serials_.end();
  return it != serials_.end() && it->second.region == region->index ? it->second.serial : 0;
}

// The index is shifted by one so that 0 can mean no region: region 0 is written as 1. Route blocks
// and object references hold the plain index instead.
void SaveWriter::region(const RegionRecord* region) { out_.i16(region ? static_cast<int16_t>(region->index + 1) : 0); }

void SaveWriter::anomaly(const HyperspaceAnomaly* anomaly) {
  const auto it = anomaly ? anomalies_.find(anomaly) : anomalies_.end();
  if (it == anomalies_.end()) {
    out_.i16(0);
    return;
  }
  out_.i16(it->second);
  out_.i16(0);
}

// Numbers the region's objects from 1 in iteration order, group objects first. Items passed over
// use up no number: an object, a left-out craft and another object get 1, none and 2.
// write_base_block and write_dynamic_block do not store the number, so an object's place in the
// order stands for it, and write_contents must leave out the same craft as this loop. It uses the
// region's one iteration, so it must not run inside another.
void SaveWriter::give_serials(RegionRecord* region) {
  int32_t serial = 0;
  for (RenderItem* item = region_first_object(region); item; item = region_next_object(region)) {
    item_save_region(item) = region->index;
    if (!is_base_object(item) || left_out(item)) continue;
    object_serial(item) = ++serial;
    serials_[static_cast<const SpaceObject*>(item)] = Serial{region->index, serial};
  }
  int16_t number = 0;
  for (HyperspaceAnomaly* a = region->anomalies; a; a = a->next) {
    a->save_number = ++number;
    anomalies_[a] = number;
  }
}

// ---- the blocks ----

void write_save_header(SaveWriter& out) {
  // n is the length of the full text even if the buffer cuts it, so the text has to fit: 31
  // characters are fixed, which leaves at most 32 for kSaveVersionText.
  char text[64];
  const int n = std::snprintf(text, sizeof text, "VORK Save Game, Saved using %s.\n%c", kSaveVersionText,
                              static_cast<char>(kSaveHeaderEnd));
  out.bytes(text, static_cast<size_t>(n));
  // save_image_of_this_version looks for the first end byte, expects these three words behind it
  // (12 bytes) and compares the first one, so the version must stay in front.
  out.i32(kSaveVersion);
  out.i32(g_message_window_flag);
  out.i32(1);
}

// Writes just the objects that are no longer alive and intact, but counts each base object: if the
// second of three is destroyed, the list is 2, its state, its structure, then the closing 0. The
// numbers start again in each group. Child groups follow in order when the group's flag asks for
// them, and a missing child still takes its place as an empty list.
void write_group_states(SaveWriter& out, const Mesh& node) {
  int16_t serial = 0;
  for (const RenderItem* item = node.elements; item; item = item->next) {
    if (!is_base_object(item)) continue;
    ++serial;
    const auto* o = static_cast<const SpaceObject*>(item);
    if (o->state == kObjectAlive && o->structure == kStructureIntact) continue;
    out.i16(serial);
    out.i8(o->state);
    out.u8(o->structure);
  }
  out.i16(0);
  if (!(node.flags & kGroupSavesState)) return;
  for (int c = 0; c < node.child_count; ++c) {
    if (node.children && node.children[c])
      write_group_states(out, *node.children[c]);
    else
      out.i16(0);  // a child group that was not found: an empty list
  }
}

void write_region_block(SaveWriter& out, const RegionRecord& region) {
  out.u8(region.group ? 1 : 0);
  if (region.group) write_group_states(out, *region.group);
  out.u16(static_cast<uint16_t>(region.activity_flags));
  out.i32(region.mission_word);
}

// The block has a fixed size whatever the route's length: 4 words and 32 hops of 3 words make 200
// bytes.
void write_route_block(SaveWriter& out, const Route& route) {
  out.i16(route.references);
  out.i16(route.from_region);
  out.i16(route.to_region);
  out.i16(route.spare);
  for (const RouteHop& hop : route.hops) {
    out.i16(hop.item_id);
    out.i16(hop.region);
    out.i16(hop.leads_to);
  }
}

void write_contents(SaveWriter& out, const RegionRecord& region) {
  int16_t anomalies = 0;
  for (const HyperspaceAnomaly* a = region.anomalies; a; a = a->next) ++anomalies;
  out.i16(anomalies);
  for (const HyperspaceAnomaly* a = region.anomalies; a; a = a->next) write_anomaly(out, *a);

  int16_t instances = 0;
  for (const PlacedInstance* p = region.placed_instances; p; p = p->next)
    if (!(p->flags & kPlacedNotSaved)) ++instances;
  out.i16(instances);
  for (const PlacedInstance* p = region.placed_instances; p; p = p->next)
    if (!(p->flags & kPlacedNotSaved)) write_placed_instance(out, *p);

  // Of the region's object lists, this one alone is written here; projectiles and trail points are
  // not. The records carry no count: a tag byte opens each one, and kSaveContentsEnd closes the
  // list, so a craft can be left out without correcting a number.
  for (const RenderItem* item = region.objects; item; item = item->next) {
    const auto* o = static_cast<const DynamicObject*>(item);
    // Only one of the 29 records has the craft image to write.
    if (const int slot = craft_index_of(o); slot >= 0) {
      if (left_out(o)) {
        if (FILE* log = gfx_debug_log(1))
          i_fprintf(log, "craft slot %d of status %d left out of the save: it is not out of its carrier\n", slot,
                    g_craft[slot].status);
        continue;
      }
      write_own_craft(out, g_craft[slot], slot);
      continue;
    }
    out.u8(kSaveRecordDynamic);
    out.marker(kSaveMarkDynamic);
    out.u16(o->object_type);
    write_base_block(out, *o);
    write_dynamic_block(out, *o);
  }
  out.u8(kSaveContentsEnd);
}

void write_base_block(SaveWriter& out, const SpaceObject& o) {
  out.string(o.model ? o.model->name : nullptr);
  out.u16(o.object_type);
  out.i8(o.state);
  out.u8(o.structure);
  out.matrix(o.placement);
  out.vec(o.position);
  out.vec(o.view_position);
  out.i32(o.radius);
  out.u8(o.race);
  out.u8(o.caste);
  out.u8(o.derelict);
}

// The fields have no names in the file, so the order of these calls is the format. Where an array
// has a count of its own, a null array is written as count 0. Bays, tubes and turrets have no
// count in the file: their number comes from the class, so reading needs the same class, and a
// null array is filled up with default entries.
void write_dynamic_block(SaveWriter& out, const DynamicObject& o) {
  const ClassRecord* cls = o.object_class;
  // 1-4
  out.i16(o.craft_slot);
  out.i16(o.roster_slot);
  out.u8(o.order);
  out.u8(o.action);
  out.u8(o.maneuver);
  out.u8(o.jink_steps);
  out.i32(o.jink_timer);
  out.i32(o.condition_freeze_ms);
  // The count is written here but the entries follow much later, behind the turrets. Both places
  // use this value, so they agree even when the cargo pointer is null.
  const uint8_t cargo = o.cargo ? o.cargo_count : 0;
  out.u8(cargo);
  // 5-7
  out.object(o.target);
  out.object(o.leader);
  out.object(o.goal);
  out.object(o.former_leader);
  const uint8_t proximity = o.proximity ? o.proximity_length : 0;
  out.u8(proximity);
  for (int k = 0; k < proximity; ++k) out.object(o.proximity[k]);
  out.object(o.owner);
  out.object(o.ai_reference);
  out.object(o.nav_object);
  out.object(o.speed_match);
  out.object(o.tow);
  out.object(o.towed_by);
  out.object(o.tow_next);
  // 8-13
  out.i32(o.order_param);
  out.i16(o.ai_counter_260);
  out.i16(o.ai_counter_262);
  out.i32(o.think_ms);
  out.i32(o.out_of_play_ms);
  out.i32(o.steer_distance);
  out.i32(o.ai_timer_276);
  out.i32(o.ai_timer_280);
  out.i16(o.maneuver_counter);
  out.i16(kNoRadarContact);
  out.vec(o.maneuver_point);
  out.i32(o.maneuver_value);
  // 14-20
  out.vec(o.velocity);
  for (int16_t s : o.maneuver_state) out.i16(s);
  out.vec(o.spin_axis);
  out.i32(o.spin_rate);
  out.u16(o.object_type);
  out.i32(o.speed);
  out.i32(o.launch_speed);
  out.i32(o.life_ms);
  out.i32(o.immunity_ms);
  out.i32(o.jump_timer);
  out.i32(o.gun_timer);
  out.i16(o.shield);
  out.i16(o.shield_max);
  out.i16(o.armour);
  out.i16(o.armour_max);
  // 21-27: the entries of the arrays, as many as the class has mounts where the class says
  for (int k = 0; cls && k < cls->bay_count; ++k) out.i16(o.bay_occupancy ? o.bay_occupancy[k] : -1);
  const int16_t fighters = o.fighters && o.fighter_total > 0 ? o.fighter_total : 0;
  out.i16(fighters);
  for (int k = 0; k < fighters; ++k) {
    const FighterEntry& f = o.fighters[k];
    out.i16(f.state);
    out.object(f.launched);
    out.u8(f.spare);
    out.i32(f.ready_minute);
  }
  for (int k = 0; cls && k < cls->tube_count; ++k) {
    const TubeEntry* t = entry_or_null(o.tubes, k);
    out.i32(t ? t->reload_ms : 0);
    out.i32(t ? t->lock_counter : 0);
    out.object(t ? t->locked_target : nullptr);
  }
  const int16_t magazines = o.magazines && o.magazine_count > 0 ? o.magazine_count : 0;
  out.i16(magazines);
  out.i16(o.missile_total);
  for (int k = 0; k < magazines; ++k) {
    out.i16(o.magazines[k].missiles_left);
    out.i16(o.magazines[k].missile_type);
  }
  for (int k = 0; cls && k < cls->turret_count; ++k) {
    const TurretEntry* t = entry_or_null(o.turrets, k);
    out.matrix(t ? t->orientation : Matrix34{});
    out.i32(t ? t->fire_timer : 0);
    out.object(t ? t->target : nullptr);
  }
  for (int k = 0; k < cargo; ++k) {
    out.i16(o.cargo[k].item);
    out.i16(o.cargo[k].count);
  }
  // 28-32
  uint16_t attackers = 0;
  for (const AttackerNode* n = o.attackers; n && attackers < UINT16_MAX; n = n->next) ++attackers;
  out.u16(attackers);
  const AttackerNode* node = o.attackers;
  for (int k = 0; k < attackers; ++k, node = node->next) out.object(node->object);
  out.i16(o.damage);
  out.i8(o.alliance_override);
  for (int k = 0; k < kScriptBuffer; ++k) out.string(o.script_text[k]);
  const char* buffer = o.script_text[kScriptBuffer];
  // The buffer is written raw with its length, so it is neither cut at kSaveTextMax nor ended by a
  // zero byte inside it. A positive length without a buffer becomes 0; a length of 0 or less is
  // written as it stands, with no bytes after it.
  const int16_t length = !buffer && o.script_length > 0 ? 0 : o.script_length;
  out.i16(length);
  if (length > 0) {
    out.bytes(buffer, static_cast<size_t>(length));
    // These pointers lead into the buffer, whose address will differ after loading, so their
    // offsets are saved. They are present only when the buffer itself was written.
    for (const char* p : {o.script_start_order, o.script_handlers, o.script_field_406})
      out.i32(script_offset(p, buffer, length));
  }
  // 33-40
  out.i16(o.mission_id);
  out.i16(o.dynamic_id);
  out.i16(o.owner_mission_id);
  out.i16(o.hull);
  out.i16(o.lowest_condition);
  out.i16(o.hostile_hits);
  out.vec(o.formation_offset);
  out.anomaly(o.anomaly);
  out.vec(o.ai_aim_point);
  out.vec(o.ai_target_point);
  out.region(o.nav_region);
  out.region(o.home_region);
  out.i32(o.scan_progress);
  out.i8(o.cloak_level);
  out.u8(o.radar_display);
  out.u8(o.shield_glow);
  out.u8(o.landed);
  out.i16(o.route_hop);
  out.u8(o.route_state);
  // 41-43
  const int16_t patrol_regions = o.patrol_regions && o.patrol_region_count > 0 ? o.patrol_region_count : 0;
  out.i16(patrol_regions);
  out.i16(o.patrol_region_index);
  for (int k = 0; k < patrol_regions; ++k) out.i16(o.patrol_regions[k]);
  const int16_t patrol_route = o.patrol_route && o.patrol_route_count > 0 ? o.patrol_route_count : 0;
  out.i16(patrol_route);
  out.i16(o.patrol_route_index);
  for (int k = 0; k < patrol_route; ++k) out.object(o.patrol_route[k]);
  out.i32(o.patrol_timer);
  // 44-52
  write_flag_bytes(out, o);
  out.i32(o.height_offset);
  out.i16(o.route_destination);
  out.object(o.home_base);
  out.i32(o.dock_stay_ms);
  out.vec(o.frame_start_position);
  out.vec(o.previous_position);
  out.i32(o.ground_motion);
  out.i32(o.waypoint_value);
  out.i32(o.last_waypoint_id);
  // The player-launch flag is folded into bit 0, while the kept flags stay at their own positions.
  // For a reader to tell them apart, kObjectFlagsKept has to leave bit 0 free and stay within one
  // byte.
  out.u8(static_cast<uint8_t>(((o.object_flags & kObjectPlayerLaunch) ? 1 : 0) | (o.object_flags & kObjectFlagsKept)));
}

void write_craft_extras(SaveWriter& out, const CraftRecord& c) {
  out.region(c.region);
  // The pointer to the planet's navigation item is saved as its index in the parent region's
  // array, with the parent's index. Both stay -1 when there is no parent or the item is not in its
  // array.
  int16_t item = -1, parent = -1;
  if (const RegionRecord* p = c.region ? c.region->parent : nullptr; p && p->nav_items && c.planet_nav_item) {
    for (int i = 0; i < p->nav_count; ++i)
      if (&p->nav_items[i] == c.planet_nav_item) {
        item = static_cast<int16_t>(i);
        parent = p->index;
        break;
      }
  }
  out.i16(item);
  out.i16(parent);
  out.object(c.hud_target);
  if (craft_index_of(&c) == kCraftCapitalShip) {
    for (const DynamicObject* d : c.drones) out.object(d);
    for (const ProbeSlot& p : c.probes) out.object(p.object);
  }
  // A craft without mounts ends its record here, and no count in the file says so.
  if (!c.mounts) return;
  const int mounts = craft_index_of(&c) == kCraftCapitalShip ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m) write_mount(out, c.mounts[m]);
}

void write_plan_block(SaveWriter& out, const WaypointPlan& plan) {
  for (int k = 0; k < kWaypoints; ++k) {
    out.u8(plan.kind[k]);
    // The kind byte decides what follows: a position with its region, an object reference, or
    // nothing for other kinds.
    if (plan.kind[k] == kWaypointPosition) {
      out.vec(plan.position[k]);
      out.region(plan.region[k]);
    } else if (plan.kind[k] == kWaypointObject) {
      out.object(plan.object[k]);
    }
    out.u8(plan.terrain[k]);
    out.u8(plan.action[k]);
  }
  out.i8(plan.selected);
  out.i8(plan.progress);
  out.i32(plan.reminder_minute);
  // The map is global and not part of the plan, so its full contents are repeated behind each
  // plan. Moving it out of this function would change the format.
  out.bytes(g_team_plan_map.data(), g_team_plan_map.size());
}

void write_globals(SaveWriter& out) {
  out.u8(g_player_side);
  out.u8(g_player_caste);
  out.i16(static_cast<int16_t>(craft_index_of(craft_flown_after_loss(g_current_craft))));
  out.i16(static_cast<int16_t>(g_autogen));
  out.i16(static_cast<int16_t>(g_view_state));
  out.i16(static_cast<int16_t>(g_hud_hidden));
  out.i16(static_cast<int16_t>(g_external_camera));
  out.i32(g_camera_yaw);
  out.i32(g_camera_pitch);
  out.i32(g_camera_distance);
  out.object(g_view_object);
  out.u8(g_acm_skip_enabled);
  out.u8(static_cast<uint8_t>(g_bases_captured));
  out.u8(0);
  out.u8(0);
  out.i32(g_acm_deadline);
  out.i32(g_acm_state);
  out.i32(acm_step_index());
  for (const SpaceObject* o : g_recent_ordered) out.object(o);
  for (const SpaceObject* o : g_recent_observed) out.object(o);
  for (const SpaceObject* o : g_priority_list) out.object(o);
  // The table goes out as it lies in memory, so a change to its element type or dimensions changes
  // the file format.
  out.bytes(g_race_relations, sizeof g_race_relations);
  visitor_save(out.out());
  for (uint16_t w : g_script_flags) out.u16(w);
  out.i32(g_message_duration);
  int32_t history = 0;
  for (const char* text : g_message_history) history += text ? 1 : 0;
  out.i32(history);
  for (const char* text : g_message_history)
    if (text) out.string(text);
  out.u32(g_tacops_flags);
  out.u32(g_tacops_contact_filter);
}

// ---- the file ----

std::vector<uint8_t> save_game_image() {
  // An empty image is the sign that there is nothing to save, and save_game_stage relies on it.
  // The test comes before the numbering, so the objects are not touched in that case.
  if (craft_index_of(g_current_craft) < 0) return {};
  SaveWriter out;
  // All regions are numbered before anything is written, because an object in the first region may
  // refer to one in the last; numbering region by region while writing would lose such references.
  for (int i = 0; i < g_region_count; ++i) out.give_serials(&g_regions[i]);
  write_save_header(out);
  out.marker(kSaveMarkRegions);
  for (int i = 0; i < g_region_count; ++i) write_region_block(out, g_regions[i]);
  out.marker(kSaveMarkRoutes);
  route_cache_save(out);
  out.marker(kSaveMarkContents);
  for (int i = 0; i < g_region_count; ++i) write_contents(out, g_regions[i]);
  out.marker(kSaveMarkEvents);
  event_queue_save(out);
  out.marker(kSaveMarkWaypoints);
  const WaypointPlan* plans = waypoint_plans_data();
  for (int n = 0; n < kWaypointPlans; ++n) write_plan_block(out, plans[n]);
  write_globals(out);
  return out.data();
}

bool save_game_stage(SaveSet& set) {
  g_external_view = kExternalLocked;
  horizon_init();
  // The initial slot of -1 ends up here as well. Besides refusing the save, this drops the current
  // craft, while a set made for another slot is refused below with the craft kept.
  if (g_save_slot < 0 || g_save_slot >= kSaveSlots) {
    g_current_craft = nullptr;
    return false;
  }
  const std::string name = save_set_file_path(g_save_slot, SetFile::kWorld);
  if (set.Slot() != g_save_slot) return false;
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "saving %s\n", name.c_str());
  std::vector<uint8_t> bytes = save_game_image();
  if (bytes.empty()) {
    if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Save game not written, %s kept: no current craft\n", name.c_str());
    return false;
  }
  set.Add(SetFile::kWorld, std::move(bytes));
  return true;
}

void save_game_failed(const SaveFailure& failure) {
  if (FILE* log = gfx_debug_log(0))
    i_fprintf(log, failure.waiting ? "Save game written, not yet in place: %s: %s\n"
                                   : "Save game not written, the old one kept: %s: %s\n",
              failure.file.c_str(), failure.reason.c_str());
}

// False means that the Commit failed, and just then is failure filled in, if the caller passed
// one. When nothing could be staged, for lack of a valid slot or a current craft, the result is
// true, so true does not prove that a file was written.
bool save_game(SaveFailure* failure) {
  SaveSet set(g_save_slot);
  SaveFailure said;
  if (!save_game_stage(set) || set.Commit(&said)) return true;
  save_game_failed(said);
  if (failure) *failure = said;
  return false;
}

void save_game_remove(int slot) {
  if (slot < 0 || slot >= kSaveSlots) return;
  const std::string name = save_set_file_path(slot, SetFile::kWorld);
  if (host_remove(name) == 0)
    if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Deleted %s of the commander before\n", name.c_str());
  // The temporary file is removed even if the save itself was absent, so a leftover from an
  // interrupted write does not stay behind.
  host_remove(save_temporary_path(name));
}
