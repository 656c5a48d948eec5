// The starter space with ship-to-ship collisions switched on, and the hit marks cleared.
#pragma once

#include "ship/setupcfg.h"
#include "space_fixture.h"
#include "world/collision.h"

class ShipCollisionSpace : public StarterSpace {
 protected:
  static constexpr int kShipCollisions = 32;  // the setting that switches them on

  void SetUp() override {
    StarterSpace::SetUp();
    saved_setting_ = g_settings[kShipCollisions];
    g_settings[kShipCollisions] = 1;
    g_last_hit_point = Vec3{};
    g_pending_hit_mark = nullptr;
  }
  void TearDown() override {
    g_settings[kShipCollisions] = saved_setting_;
    g_pending_hit_mark = nullptr;
    StarterSpace::TearDown();
  }

 private:
  int16_t saved_setting_ = 0;
};
