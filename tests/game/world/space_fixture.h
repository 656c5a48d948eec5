// Shared by the tests of the factory, the region update and docking: the starter world's
// classes and one bare region of space with a group of its own. Everything a test links into
// the region is freed with it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "terrain/terrain.h"
#include "world/collision.h"
#include "world/craft.h"
#include "world/mesh.h"
#include "world/transit.h"
#include "world/update.h"
#include "world_test_util.h"

// The globals the factory, the update and docking read or write, as a new game has them.
inline void reset_space_globals() {
  reset_sky();
  terrain_reset_globals();  // a surface region draws the terrain mesh a planet test left
  g_active_regions = nullptr;
  g_current_craft = nullptr;
  g_player_missile = nullptr;
  g_player_ship = nullptr;
  g_radar_count = -1;
  g_radar_region = nullptr;
  g_frame_ms = 100;
  g_game_minutes = 0;
  g_transit_phase = 0;
  g_close_warned = nullptr;
  g_ai_zero_speed = 0;
  g_entry_camera_state = 0;
  g_entry_camera_region = nullptr;
  g_entry_camera_target = 0;
  g_ai_steer_point = Vec3{};
  g_ai_nav_point = Vec3{};
  dynamic_update_set_hook(nullptr);
  collision_sweep_set_hook(nullptr);
  commlink_set_post_hook(nullptr);
}

class StarterSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_space_globals();
    language_clear();  // texts are their tokens
    world_set_exit_hook(throw_world_exit);
    starter_world_load();
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    ASSERT_EQ(sintab_load(), 1);
    region_record_clear(&region_);
    region_.locale_name = "TESTSPACE";
    group_ = mesh_new();
    region_.group = group_;
    g_active_regions = &region_;
    ASSERT_TRUE(radar_contacts_alloc());
    crt_srand(1);
  }
  void TearDown() override {
    g_active_regions = nullptr;
    region_unload(&region_);
    mesh_free(group_);
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    starter_world_free();
    reset_space_globals();
    radar_contacts_free();
    world_set_exit_hook(nullptr);
  }

  static int type_of(const char* name) { return class_find_by_name(name)->concrete_index; }
  static const ClassRecord& class_named(const char* name) { return g_class_records[type_of(name)]; }

  // An object of the class, linked into the region at the position, axis 0 toward `facing`.
  DynamicObject* spawn(const char* cls, const Vec3& at = Vec3{}, const Vec3& facing = Vec3{1000, 0, 0}) {
    DynamicObject* o = dynamic_init(new DynamicObject, &region_, type_of(cls), nullptr);
    region_add_object(&region_, o, nullptr);
    object_place_facing(o, at, vec_add(at, facing));
    return o;
  }
  // Own craft slot of the class, linked into the region as restart makes the capital ship.
  CraftRecord* own_craft(int slot, const char* cls, const Vec3& at = Vec3{}, const Vec3& facing = Vec3{1000, 0, 0}) {
    CraftRecord* c = &g_craft[slot];
    dynamic_init(c, &region_, type_of(cls), nullptr);
    region_add_object(&region_, c, nullptr);
    c->craft_slot = static_cast<int16_t>(slot);
    c->status = kCraftStatusInFlight;
    object_place_facing(c, at, vec_add(at, facing));
    return c;
  }
  std::vector<const Projectile*> projectiles() const {
    std::vector<const Projectile*> list;
    for (const RenderItem* i = region_.projectiles; i; i = i->next) list.push_back(static_cast<const Projectile*>(i));
    return list;
  }
  std::vector<const DynamicObject*> objects() const {
    std::vector<const DynamicObject*> list;
    for (const RenderItem* i = region_.objects; i; i = i->next) list.push_back(static_cast<const DynamicObject*>(i));
    return list;
  }

  RegionRecord region_{};
  Mesh* group_ = nullptr;
  int32_t sines_[kSineTableEntries] = {};  // the table as the test found it
};
