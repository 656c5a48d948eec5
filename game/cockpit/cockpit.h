// What the game shell uses of the cockpit and HUD: the message window's start-up, the
// pending question and target selection.
#pragma once

// Set while the message window waits for the answer to a question.
extern int g_pending_question;

// Start-up of the message window (history, officer portraits, channel queues).
void commlink_init(int library);
void target_in_view();
void target_nearest_hostile(int bits);
