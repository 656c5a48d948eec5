// What the command keys' files share: the helpers of their handlers and the larger handlers
// that live in commandkeys_orders.cpp.
#pragma once

struct CraftRecord;

namespace command_keys {

// The pass over the queued keys ends after the current key.
void end_pass();
// The arena mode: the screen keys do nothing in it.
bool arena();
// An officer's report: the text of its token and the voice named after the token.
void officer(const char* text, const char* voice, int person, int duration);
// A message of a text, with up to two voices (null for none).
void post(int person, const char* text, const char* voice1, const char* voice2, int duration, int colour, int type);
// The weapons page is shown on the left display.
bool weapons_page_shown(const CraftRecord* c);
// Every weapon mount of the craft empty.
void reset_mounts(CraftRecord* c);

void fly_to_target(CraftRecord* c);
void designation(CraftRecord* c);
void clear_target(CraftRecord* c);
void clear_designations(CraftRecord* c);
void drive_or_landing(CraftRecord* c);
void crew_mute(CraftRecord* c);
void evacuation(CraftRecord* c);
void screenshot(CraftRecord* c);
void scenario_skip(CraftRecord* c);
void scenario_continue(CraftRecord* c);
void pause(CraftRecord* c);

// Developer keys.
void swap_with_target(CraftRecord* c);
void destroy_viewed(CraftRecord* c);
void target_turns_on_player(CraftRecord* c);
void injure_copilot(CraftRecord* c);
void injure_pilot(CraftRecord* c);
void destroy_missiles_and_pods(CraftRecord* c);
void spawn_attackers(CraftRecord* c);
void spawn_cloaked(CraftRecord* c);
void target_flees(CraftRecord* c);
void perspective_step(CraftRecord* c);
void surface_purge(CraftRecord* c);

// The screenshot counter back to 0 (tests).
void screenshot_reset();

}  // namespace command_keys
