// The scenario sequencer: a mission's steps, each announced and logged as it starts, waiting
// for the commander to reach its theatre, then running its phases on the game clock and
// signalling the scripts as each ends; the end of the last step completes the scenario.
#include <cstdio>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "cockpit/cockpit.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"

AcmStep* g_acm_steps = nullptr;
int g_acm_step_count = 0;
AcmStep* g_acm_step = nullptr;
int g_acm_state = kAcmNone;
uint8_t g_acm_skip_enabled = 0;
int32_t g_acm_deadline = 0;
int32_t g_acm_reminder_ms = 0;

namespace {

constexpr int32_t kAcmReminderMs = 5000;
constexpr uint16_t kArenaAssignment = 21;
constexpr int kAnnounceColour = 15;
constexpr int kAnnounceMs = 1000;
constexpr int kAnnounceArenaType = 10;

int32_t acm_now() { return g_player_ship ? g_player_ship->Clock() : 0; }

void acm_signal(int32_t event) { script_signal(event & 0xffff); }

bool acm_commander_in_theatre(const AcmStep* step) {
  const CraftRecord* c = g_current_craft;
  return c && c->region && c->region->index == step->theatre_region;
}

// The current step begins: phase 1, the skip permission withdrawn, the career-log entry, the
// new-orders announcement, then the step's start signal.
void acm_start_step(int32_t now) {
  AcmStep* step = g_acm_step;
  g_acm_state = kAcmArriving;
  g_acm_skip_enabled = 0;
  g_acm_deadline = now + step->minutes[0];
  career_log_write(step->texts, step->text_count);
  static const char* const kVoices[2] = {"DHV24.WAV", nullptr};
  const bool arena = g_player_ship && g_player_ship->assignment == kArenaAssignment && !g_log_file;
  commlink_post(0, translate("DHV24"), kVoices, arena ? 0 : kAnnounceMs, kAnnounceColour,
                arena ? kAnnounceArenaType : kMessageNotice);
  acm_signal(step->start_event);
}

// The last step's third phase has ended: the scenario is complete. The commander's record keeps
// it as the result mark of the scenario and mission, and the career log and the message strip
// tell it, once. A scenario the record keeps no mark for (the arena's) ends untold.
void acm_scenario_complete() {
  PlayerShip* p = g_player_ship;
  if (!p || !p->ScenarioHasMarkSlot() || p->ScenarioMark() == kScenarioComplete) return;
  p->SetScenarioMark(kScenarioComplete);
  const char* told = translate("SCRIPT_SCENARIO_DONE");
  p->LogEntry(translate("SCRIPT_LOG_HQ"), &told, 1);
  commlink_post(0, told, nullptr, kAnnounceMs, kAnnounceColour, kMessageNotice);
}

}  // namespace

void acm_free() {
  for (int i = 0; i < g_acm_step_count; ++i) delete[] g_acm_steps[i].texts;
  delete[] g_acm_steps;
  g_acm_steps = nullptr;
  g_acm_step_count = 0;
  g_acm_step = nullptr;
  g_acm_state = kAcmNone;
  g_acm_deadline = 0;
  g_acm_reminder_ms = 0;
}

void acm_load() {
  // A second load in one run would leak the first one's steps.
  acm_free();
  g_acm_step_count = mission_steps_read(&g_acm_steps);
}

void acm_update() {
  if (!g_acm_steps || g_acm_step_count <= 0) return;
  const int32_t now = acm_now();
  if (g_acm_state == kAcmNone) {
    g_acm_step = g_acm_steps;
    if (g_acm_deadline == 0) g_acm_deadline = now + 1;
  }
  AcmStep* step = g_acm_step;
  if (!step) return;
  if (now < g_acm_deadline) {
    if (g_acm_state == kAcmArriving && acm_commander_in_theatre(step)) g_acm_deadline = 0;
    g_acm_reminder_ms -= g_frame_ms;
    if (g_acm_reminder_ms < 0 || g_acm_reminder_ms > kAcmReminderMs) {
      acm_signal(step->reminder_event);
      g_acm_reminder_ms = kAcmReminderMs;
    }
    return;
  }
  switch (g_acm_state) {
    case kAcmArriving:
      g_acm_state = kAcmRunning;
      g_acm_deadline = now + step->minutes[1];
      acm_signal(step->phase1_event);
      break;
    case kAcmRunning:
      g_acm_state = kAcmResolved;
      g_acm_deadline = now + step->minutes[2];
      acm_signal(step->phase2_event);
      break;
    case kAcmResolved:
      if (step == g_acm_steps + g_acm_step_count - 1) {
        acm_scenario_complete();
        break;
      }
      if (g_player_ship) ++g_player_ship->scenario_steps;
      g_acm_step = step + 1;
      acm_start_step(now);
      break;
    default:
      acm_start_step(now);
      break;
  }
}

int acm_step_count() { return g_acm_step_count; }

int acm_step_index() { return g_acm_step ? static_cast<int>(g_acm_step - g_acm_steps) : -1; }

bool acm_set_step(int index) {
  if (index == -1) {
    g_acm_step = nullptr;
    return true;
  }
  if (index < 0 || index >= g_acm_step_count) return false;
  g_acm_step = g_acm_steps + index;
  return true;
}

int acm_current_step_id() { return g_acm_step ? g_acm_step->id : -1; }

void career_log_write(const uint16_t* ids, int count) {
  if (!g_player_ship) return;
  std::vector<const char*> lines;
  for (int k = 0; k < count; ++k) lines.push_back(mission_text(ids[k]));
  g_player_ship->LogEntry(translate("SCRIPT_LOG_HQ"), lines.data(), count);
}
