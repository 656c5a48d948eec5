// Shared by the tests of hits and destruction: the starter world's region of space with a new
// commander's player record (the starter databases loaded), the debug log open at level 2, the
// script events and the posts to the message window recorded, and sound on so that voices queue.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/crt.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "script_probe.h"
#include "space_fixture.h"
#include "tests/game/posts_seen.h"
#include "tests/debug_log.h"
#include "tests/ship/idx_fixture.h"
#include "tests/voice_queue.h"
#include "world/alliance.h"
#include "world/combat.h"
#include "world/world.h"

// The voices queued since the last look, by name in alphabetical order; the queue is emptied.
inline std::vector<std::string> queued_voices() {
  std::vector<std::string> names = take_voices();
  std::sort(names.begin(), names.end());
  return names;
}

// Race 1 is ours; race 10 is at war with it whatever the jitter.
constexpr int kOurRace = 1;
constexpr int kHostileRace = 10;

class Combat : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    use_starter_databases();
    alliance_init();  // before the log opens: no dump
    ship_ = std::make_unique<PlayerShip>();
    crt_srand(4);
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    log_level_ = g_log_level;
    g_log_file = std::tmpfile();
    g_log_level = 2;
    script_flags_clear();
    commlink_set_post_hook(record_post_seen);
    flush_posts();
    number_radio_calls();
    g_sound_on = 1;
    reset_view();
  }
  void TearDown() override {
    for (ProbeSlot& slot : g_craft[kCraftCapitalShip].probes) probe_slot_init(&slot);
    g_craft[kCraftCapitalShip].status = kCraftStatusAboard;
    queued_voices();
    g_sound_on = 0;
    script_flags_clear();
    commlink_set_post_hook(nullptr);
    flush_posts();
    std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = log_level_;
    reset_view();
    StarterSpace::TearDown();
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }
  DynamicObject* ours(const char* cls, const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn(cls, at);
    o->race = kOurRace;
    return o;
  }
  DynamicObject* theirs(const char* cls, const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn(cls, at);
    o->race = kHostileRace;
    return o;
  }
  // A copy of the object's class with another class type, kept by the test.
  void retype(DynamicObject* o, int type) {
    classes_.push_back(std::make_unique<ClassRecord>(*o->object_class));
    classes_.back()->type = static_cast<int16_t>(type);
    o->object_class = o->class_record = classes_.back().get();
  }
  static void reset_view() {
    g_view_state = kViewCockpit;
    g_view_object = nullptr;
    g_view_region = nullptr;
    g_flash_step = 0;
    g_test_object = nullptr;
    g_no_own_damage = 0;
    g_pending_hit_mark = nullptr;
    g_tracked_object = nullptr;
    g_external_camera = 0;
  }
  // A probe of the capital ship in flight that watches the region, so that the region's news
  // reaches the message window.
  DynamicObject* watch_region() {
    DynamicObject* probe = spawn("PROBE", Vec3{0, 0, 3000000});
    ProbeSlot& slot = g_craft[kCraftCapitalShip].probes[0];
    slot.object = probe;
    slot.state = 2;
    g_craft[kCraftCapitalShip].status = kCraftStatusInFlight;
    return probe;
  }
  // How many posts of the system (person 0) are exactly the text.
  static int system_posts(const std::string& text) {
    int n = 0;
    for (const SeenPost& p : posts_seen()) n += p.person == 0 && p.text == text;
    return n;
  }
  // How many lines of the debug log are exactly the line.
  static int log_lines(const std::string& line) {
    const std::string log = "\n" + debug_log_text();
    int n = 0;
    for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
      ++n;
    return n;
  }
  // The pilots' radio calls numbered as the English language file numbers them, so that a call
  // reaches the message window (the calls' own texts stay their tokens, PILOT_MSGnnX).
  static void number_radio_calls() {
    static const char kCalls[] =
        "PILOT_MISSED 40,2\nPILOT_RTB1 41,2\nPILOT_DETECT_INCOMING 42,2\nPILOT_MISSILE_LAUNCH 43,2\n"
        "PILOT_TARGET_JUMPING 44,1\nPILOT_JUMPING 45,2\nPILOT_KILL 46,2\nPILOT_BAILOUT 47,1\n"
        "PILOT_CRITICAL_SYSTEMS 48,2\nPILOT_SPACEBOUND 49,1\nPILOT_TARGET_BREAK 50,1\nPILOT_TARGET_FLEE 51,1\n"
        "PILOT_PLANETFALL 56,2\n";
    FILE* f = fmemopen(const_cast<char*>(kCalls), sizeof kCalls - 1, "r");
    language_load_stream(f);
    std::fclose(f);
  }
  // How many of the radio call (its token) wait on interceptor n's (1-4) slot channel, said by a
  // pilot.
  static int radio_calls(int n, const char* call) {
    const std::string prefix = std::string("PILOT_MSG") + std::string(translate(call)).substr(0, 2);
    int count = 0;
    for (const CommsMessage* m = g_comms_queue[kCommsSlotChannelFirst + n - 1]; m; m = m->next)
      count += m->flags == kCommsSlotChannel && m->person >= kFirstPilot && m->person < kFirstPilot + kPilots &&
               std::string(m->text).rfind(prefix, 0) == 0;
    return count;
  }
  // The sum of the conditions of n systems.
  static int condition_sum(const ShipSystem* systems, int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += systems[i].Condition();
    return sum;
  }

  std::unique_ptr<PlayerShip> ship_;
  std::vector<std::unique_ptr<ClassRecord>> classes_;  // the copies retype made
  int log_level_ = 0;
};
