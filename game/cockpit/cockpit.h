// What the game shell and the world use of the cockpit and HUD: the message window's
// start-up, the pending question, target selection and the radar contact list.
#pragma once

struct SpaceObject;
struct Vec3;

// Set while the message window waits for the answer to a question.
extern int g_pending_question;

// Start-up of the message window (history, officer portraits, channel queues).
void commlink_init(int library);
void target_in_view();
void target_nearest_hostile(int bits);

// The HUD's tracked object, or null.
extern SpaceObject* g_tracked_object;

// The number of radar contacts; -1 makes the HUD rebuild the list on its next pass.
extern int g_radar_count;
// Moves radar contact n (an object's index at 286) to a new position.
void radar_contact_move(int n, const Vec3& position);
