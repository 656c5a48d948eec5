// The left multi-function display: its frame and the nine pages it shows of the current craft
// (status lamps, target view, cargo manifest, launch list, officers and pilots, craft status,
// craft list, career and time, radar filter), the interceptor's gauge page, the 20-step bar
// gauge, the carried craft's status helpers and the launch list that the command keys and the
// fire code work through. Rectangles are inclusive screen pixels.
#pragma once
#include <cstdint>

// Pages (the craft record's left_page byte).
constexpr int kLeftPageStatus = 0;
constexpr int kLeftPageTarget = 1;
constexpr int kLeftPageCargo = 2;
constexpr int kLeftPageLaunch = 3;
constexpr int kLeftPageCrew = 4;
constexpr int kLeftPageCraft = 5;
constexpr int kLeftPageCraftList = 6;
constexpr int kLeftPageCareer = 7;
constexpr int kLeftPageFilter = 8;

void left_mfd_draw(int x0, int x1, int y0, int y1);
// The interceptor cockpit's gauge page (view 1 only).
void interceptor_status_page(int x0, int x1, int y0, int y1);
// Twenty one-pixel segments from x + step on, each `step` apart and `height` tall: lit in the
// ramp's colour from segment 0 up to percent. Ramps 0 red-yellow-green, 1 green to red (strain),
// 2 red-yellow-green with a short red. With jitter the interceptor's display damage shakes it.
void bar_gauge(int x, int y, int height, int percent, int no_jitter, int step, int ramp);
// The segment colours of a ramp (0-2).
constexpr int kBarSegments = 20;
extern const uint8_t g_bar_ramps[3][kBarSegments];

// Status code of own craft slot n (0 the capital ship, 1-12 the carried craft), its palette
// colour and its translated text; 17 a ready craft without crew.
constexpr int16_t kCraftUnmanned = 17;
int16_t craft_status(int slot);
int craft_status_colour(int slot);
const char* craft_status_text(int slot);
// The text of all-terrain vehicle n (0-3) for the shuttle's carried-vehicle line.
const char* atv_status_text(int n);
// "ddd:hh:mm" of game minutes into a buffer of at least kGameTimeText characters.
constexpr int kGameTimeText = 24;
void format_game_time(char* buffer, int minutes);

// The pages, each into the inset rectangle.
void left_mfd_status_page(int x0, int x1, int y0, int y1);
void left_mfd_crew_page(int x0, int x1, int y0, int y1);
void left_mfd_craft_page(int x0, int x1, int y0, int y1);
void left_mfd_craft_list_page(int x0, int x1, int y0, int y1);
void left_mfd_career_page(int x0, int x1, int y0, int y1);
void left_mfd_filter_page(int x, int y);
// One person's line: caption, life and what the person is doing (person: roster place, pilots
// 9-16). Integrity 0 draws nothing; below 90 the values are disturbed at random.
void crew_state_line(int person, const char* caption, int x, int y, int pilot, int integrity);
// The 17 x 9 boxed label bitmap of a lamp (gl_bitmap32 form), built from the small font; the
// same pointer for the same text.
const uint32_t* lamp_label(const char* text);

// ---- target view, cargo manifest and launch list ----

void left_mfd_target_page(int x0, int x1, int y0, int y1, int cargo);
void left_mfd_launch_page(int x0, int x1, int y0, int y1);

// The launch list of the current craft, rebuilt by each user: per entry the units of its item
// (0 ends), the first launcher slot holding it and the item (kLaunchListEnd ends).
constexpr int kLaunchEntries = 30;
constexpr int kLaunchListEnd = 9999;
extern int g_launch_counts[kLaunchEntries + 1];
extern int g_launch_first_slot[kLaunchEntries + 1];
extern int g_launch_items[kLaunchEntries + 1];
// Entries in the list.
int launch_list_size();
// Fills the list; locked_only keeps the two items a locked bay can fire (273 and 277).
void launch_list_build(int locked_only);
// 1 when the list must keep to those items: the capital ship has a HUD target and one of its
// bays holds a locked target without a loaded slot.
int launch_list_lock_filter();
// 1 when one of the capital ship's bay mounts (1-8) holds the slot.
int launch_slot_in_use(int slot);
// The capital ship's bay mounts that hold a slot, in mount order: the launch page numbers them
// after the entries, and the number keys pick them the same way. Returns how many.
int launch_bay_mounts(int (&mounts)[8]);
