// Shared by the tests of region changes and of launch and recovery: the starter world's regions
// of space EARTHZ and MARSZ loaded, a new commander's player record, and the capital ship in
// flight in EARTHZ with the player aboard, moving. Messages, voices and the debug log (level 2)
// are read back; the tactical map and the flash start off.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat_fixture.h"
#include "gfx/palette.h"
#include "menus/menus.h"
#include "ship/crew.h"
#include "tests/game/crew_person.h"
#include "world/events.h"
#include "world/names.h"
#include "world/regionchange.h"

// A message as it was posted, for comparing whole lists.
struct Said {
  int person;
  std::string text;
  std::string voice;
  int ms;
  bool operator==(const Said&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Said& s) {
  return out << "(" << s.person << ", \"" << s.text << "\", \"" << s.voice << "\", " << s.ms << ")";
}

class StarterRegions : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    reset_transit_view();
    g_daylight_level = 0;  // a region change asks for it again (-1)
    earth_ = region_load(region_find("EARTHZ"), 1, 1);
    mars_ = region_load(region_find("MARSZ"), 1, 1);
    ship_craft_ = &g_craft[kCraftCapitalShip];
    dynamic_init(ship_craft_, earth_, type_of("DREADHULL"), nullptr);
    region_add_object(earth_, ship_craft_, nullptr);
    ship_craft_->craft_slot = kCraftCapitalShip;
    ship_craft_->status = kCraftStatusInFlight;
    ship_craft_->drive_available = 1;
    object_place_facing(ship_craft_, Vec3{100000, 200000, 0}, Vec3{100000, 300000, 0});
    ship_craft_->velocity = Vec3{0, 30000, 40000};
    g_current_craft = ship_craft_;
    g_player_ship->power[kLaunchControlConsumer] = kLaunchControlReady;
    flush_posts();
    queued_voices();
  }
  void TearDown() override {
    reset_transit_view();
    flush_posts();
    event_queue_free(&g_event_queue);  // what the regions' scripts queued as they came in
    Combat::TearDown();
  }
  static void reset_transit_view() {
    g_tacops_follow = nullptr;
    g_flash_step = 0;
    g_daylight_level = -1;
    g_frame_ms = 100;
  }

  static constexpr int kLaunchControlConsumer = 14;
  static constexpr uint16_t kLaunchControlReady = 5;

  static NavItem* item(RegionRecord* r, const char* name) {
    for (int i = 0; i < r->nav_count; ++i)
      if (std::string(r->nav_items[i].name1) == name) return &r->nav_items[i];
    ADD_FAILURE() << "no item " << name << " in " << r->locale_name;
    return nullptr;
  }
  static bool linked(const RegionRecord* r, const DynamicObject* o) {
    for (const RenderItem* i = r->objects; i; i = i->next)
      if (i == o) return true;
    return false;
  }
  // The messages posted since the last flush.
  static std::vector<Said> said() {
    std::vector<Said> list;
    for (const SeenPost& r : posts_seen()) list.push_back({r.person, r.text, r.voices[0], r.duration});
    return list;
  }
  // The texts waiting on the window's general channel, head first.
  static std::vector<std::string> general_channel() {
    std::vector<std::string> texts;
    for (const CommsMessage* m = g_comms_queue[0]; m; m = m->next) texts.push_back(m->text);
    return texts;
  }
  // Forgets the messages, voices and log lines so far.
  void quiet() {
    flush_posts();
    queued_voices();
    std::fflush(g_log_file);
    log_mark_ = debug_log_text().size();
  }
  // The debug log written since the last quiet().
  std::string new_log() const { return debug_log_text().substr(log_mark_); }

  // The capital ship moved to the region (anywhere), everything said on the way forgotten.
  void move_ship_to(RegionRecord* r) {
    object_change_region(ship_craft_, Vec3{}, Vec3{1000, 0, 0}, ship_craft_->region, r);
    quiet();
  }

  // An object of the class flying in the region, its own (none: a new DynamicObject the region
  // frees) or own craft slot n.
  DynamicObject* flying(RegionRecord* r, const char* cls, const Vec3& at, int slot = -1) {
    DynamicObject* o = slot >= 0 ? &g_craft[slot] : new DynamicObject;
    dynamic_init(o, r, type_of(cls), nullptr);
    region_add_object(r, o, nullptr);
    if (slot >= 0) {
      o->craft_slot = static_cast<int16_t>(slot);
      g_craft[slot].status = kCraftStatusInFlight;
    }
    object_place_facing(o, at, vec_add(at, Vec3{1000, 0, 0}));
    return o;
  }

  // Replaces the person in the roster slot with one of class P in the same compartment, on the
  // post.
  template <class P>
  P* replace_person(int16_t slot, int16_t post) {
    return replace_crew_person<P>(*g_player_ship, slot, post);
  }

  RegionRecord* earth_ = nullptr;
  RegionRecord* mars_ = nullptr;
  CraftRecord* ship_craft_ = nullptr;
  size_t log_mark_ = 0;
};
