// The tow to headquarters that the capital ship asks for, and the answers to the questions the
// message window shows: a question waits, from the frame that first shows it, until its answer
// key closes it.
#include <cstdlib>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys.h"
#include "host/clock.h"
#include "host/crt.h"
#include "keys.h"
#include "language.h"
#include "mainloop.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/docking.h"
#include "world/playercraft.h"
#include "world/transit.h"

namespace {

constexpr int kTowPerson = -1;  // the tow service speaks for itself
constexpr int kTowMs = 1000;
constexpr int kTowLongMs = 2000;
constexpr uint16_t kTowDispatched = 1;
constexpr uint16_t kTowUnavailable = 2;
constexpr uint8_t kPageGeneral = 1;
constexpr uint32_t kPausePollMs = 5;

void tow_message(const char* text, int duration) {
  commlink_post(kTowPerson, text, nullptr, duration, kColourMessage, kMessageNotice);
}

bool about_the_target(int question) {
  return question == kQuestionDelivery || question == kQuestionCargo || question == kQuestionRecovery ||
         question == kQuestionCapture;
}

bool target_alive(const CraftRecord* craft) {
  return craft && craft->hud_target && craft->hud_target->state == kObjectAlive;
}

// The question is answered: no longer pending, and its message (if any) closes.
void answered(CommsMessage* message) {
  g_pending_question = 0;
  if (message) --message->display_ms;
}

// The game holds here, sounds silenced and the keys typed before thrown away, until a key.
void pause_until_a_key() {
  sound_mute_all();
  while (next_key()) {
  }
  while (!next_key()) host_sleep_ms(kPausePollMs);
}

}  // namespace

void tow_request() {
  PlayerShip* p = g_player_ship;
  if (!p || !g_current_craft || !object_is_capital_ship(g_current_craft)) return;
  if (p->tow_state == kTowDispatched) {
    tow_message(translate("MAINLOOP_TOW_IN_TRANSIT"), kTowMs);
    return;
  }
  if (p->tow_state == kTowUnavailable) {
    tow_message(translate("MAINLOOP_TOW_BUSY1"), kTowMs);
    tow_message(translate("MAINLOOP_TOW_BUSY2"), kTowLongMs);
    tow_message(translate("MAINLOOP_TOW_BUSY3"), kTowLongMs);
    return;
  }
  tow_message(translate("MAINLOOP_TOW_REQUEST"), kTowMs);
  ++p->tow_requests;
  p->tow_arrival = g_game_minutes + p->tow_requests;
  if (crt_rand() & 1) {
    tow_message(translate("MAINLOOP_TOW_NONE1"), kTowLongMs);
    tow_message(translate("MAINLOOP_TOW_NONE2"), kTowMs);
    p->tow_state = kTowUnavailable;
  } else {
    tow_message(translate("MAINLOOP_TOW_DISPATCH"), kTowMs);
    p->tow_state = kTowDispatched;
  }
}

void answer_pending_question(int key) {
  const int question = g_pending_question;
  if (!question) return;
  CommsMessage* message = commlink_current_message();
  CraftRecord* craft = g_current_craft;
  if (about_the_target(question) && !target_alive(craft)) {
    // Withdrawn: the message closes at once.
    g_pending_question = 0;
    if (message) {
      message->display_ms = 0;
      message->phase = kCommlinkCloseNow;
      message->question = 0;
    }
    if (craft) craft->hud_target = nullptr;
    return;
  }
  // A question that was answered and still closes takes no more answers.
  if (message && message->display_ms != 0) return;
  const bool yes = key == kKeyYes;
  const bool no = key == kKeyNo;
  PlayerShip* p = g_player_ship;
  switch (question) {
    case kQuestionQuit:
      if (yes) {
        g_pending_question = 0;
        g_loop_exit = kLoopEndGame;
      } else if (no) {
        answered(message);
      }
      break;
    case kQuestionPause:
      pause_until_a_key();
      answered(message);
      break;
    case kQuestionTowArrived:
      if (!yes && !no) break;
      answered(message);
      if (yes) return_to_astcomhq();
      else if (p) p->tow_requests = static_cast<uint16_t>(p->tow_requests * 2);
      break;
    case kQuestionNotice:
      g_pending_question = 0;
      break;
    case kQuestionNewShip:
      // Either answer ends the game; the question goes with it.
      if (yes || no) {
        if (yes && p) p->InitNewShip();
        g_loop_exit = kLoopEndGame;
        g_pending_question = 0;
      }
      break;
    case kQuestionDelivery:
      if (!yes && !no) break;
      answered(message);
      dock_after_delivery(yes ? 1 : 0);
      break;
    case kQuestionCargo:
      if (!yes && !no) break;
      answered(message);
      if (yes) {
        object_load_cargo(craft, craft->target);
        craft->left_page = kPageGeneral;
      }
      break;
    case kQuestionEvacuation:
      if (key == kKeyAuto || key == kKeyManual) {
        answered(message);
        g_manual_evacuation = key == kKeyManual ? 1 : 0;
        g_self_destruct_ms = kSelfDestructMs;
        if (p) {
          if (key == kKeyAuto) p->ManCraft();
          p->StartEvacuation();
        }
      }
      break;
    case kQuestionRecovery:
      if (!yes && !no) break;
      answered(message);
      if (yes) recover_towed_craft();
      break;
    case kQuestionToCommlink:
      g_screen_argument[0] = '\0';
      g_active_screen = kScreenCommlink;
      g_return_screen = kScreenFlight;
      answered(message);
      break;
    case kQuestionReturnToSpace:
      if (!yes && !no) break;
      answered(message);
      if (yes) transit_return_to_space();
      break;
    case kQuestionCapture:
      if (!yes && !no) break;
      answered(message);
      dock_after_capture(yes ? 1 : 0);
      break;
    default:
      break;
  }
}
