// What the game shell and the world use of the cockpit and HUD: the message window (posting,
// its per-frame step and flush), the pending question, the view state, target selection,
// the launch list and the radar contact list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster/fixmath.h"

struct Bitmap;
struct SpaceObject;

// Set while the message window waits for the answer to a question.
extern int g_pending_question;

// The current view. The command keys, the tactical map and the transit code set it.
extern int g_view_state;
constexpr int kViewCockpit = 0;       // 0 and 1: the forward cockpit displays
constexpr int kViewCopilot = 1;
constexpr int kViewBridge = 4;        // the capital ship's bridge
constexpr int kViewExternal = 5;      // the external camera
constexpr int kViewTacticalMap = 10;
constexpr int kViewShuttle = 12;
constexpr int kViewAtv = 16;

// ---- the message window ----

// A queued message. Its texts and voice names are its own copies (new[]), freed with it.
struct CommsMessage {
  CommsMessage* next = nullptr;  // the next of the same channel
  char* voice1 = nullptr;        // "<name>.WAV", or null
  char* voice2 = nullptr;        // played after voice1, or null
  int32_t display_ms = 0;        // time left to show; 0 a question that waits, below 0 time is up
  int32_t person = 0;            // the speaker
  char* sender = nullptr;        // the speaker's name
  char* text = nullptr;          // printable characters only
  int16_t phase = 0;             // 4..1 announcing, 0 showing, -1..-6 closing
  int16_t colour = 0;            // low byte the palette colour; kCommsBlink blinks it
  int16_t question = 0;          // question type 1-12, 0 none
  int16_t flags = 0;             // kCommsOfficerChannel or kCommsSlotChannel
};
constexpr int16_t kCommlinkCloseNow = -127;
constexpr int kCommsBlink = 0x100;
constexpr int16_t kCommsOfficerChannel = 2;
constexpr int16_t kCommsSlotChannel = 4;

// Channel 0 general, 1-8 the officers' (channel = officer), 9-12 the interceptors' flight slots.
constexpr int kCommsChannels = 13;
constexpr int kCommsSlotChannelFirst = 9;
extern CommsMessage* g_comms_queue[kCommsChannels];
// The message being handled per channel: its queue's head once it has started.
extern CommsMessage* g_comms_current[kCommsChannels];

// Start-up of the message window: history, officer portraits, channel queues.
void commlink_init();
// Queues a message from a person (0 the commander and the system, 1-8 the officers by roster
// slot, 9-16 the pilots, -1..-19 the named crew): the text (copied without control and
// non-ASCII bytes), voices (two sample names, either may be null; null for none), the duration
// in ms (0 a question that waits for its answer), a palette colour (kCommsBlink to blink) and
// the question type (0 none).
void commlink_post(int person, const char* text, const char* const* voices, int duration, int colour,
                   int type);
// Whether an officer's message (1-8) would reach the window now: the officer is on station, not
// gagged, and the player aboard the capital ship. Otherwise it is dropped or only logged.
bool commlink_officer_heard(int person);
// The usual text colour of a message, and the plain and short-notice types.
inline constexpr int kColourMessage = 15;
inline constexpr int kMessagePlain = 0;
inline constexpr int kMessageNotice = 4;
// One step of every channel the window serves, drawing into the rectangle x0..x1, y0..y1 of the
// frame buffer: 1 when it shows something.
int commlink_draw(int x0, int x1, int y0, int y1);
// Drops every queued message, the one on show among them; no question is pending afterwards.
// The history stays.
void commlink_drop_queued();
// The same, and the history goes too.
void commlink_flush();
// The window as a game starts it, whatever the game before left: no message queued, no
// question pending, the officers' turns from the first, no face on show. The history is the
// world's, which the game's restart reads with it.
void commlink_game_start();
// The general channel's current message, as the answers to questions see and close it; null
// when there is none.
CommsMessage* commlink_current_message();
// How many questions have been queued so far: a key whose action asks one ends its pass.
unsigned commlink_questions_asked();
// Who sees each post as it was made, before it is routed (tests watch them); null for nobody.
using CommlinkPostHook = void (*)(int person, const char* text, const char* const* voices, int duration,
                                  int colour, int type);
void commlink_set_post_hook(CommlinkPostHook hook);

// The text (new[], taken over) joins the history of shown messages; a full history frees its
// oldest.
void commlink_history_add(char* text);
// The face panel: a portrait (null leaves it alone) with fatigue and life bars (-1: none),
// drawn by the next commlink_face_draw into its rectangle (bars when asked); 1 when drawn.
void commlink_face_set(const char* portrait, int fatigue, int life);
int commlink_face_draw(int x0, int x1, int y0, int y1, int with_bars);
// The portrait file of a person, null for none.
const char* person_portrait(int person);

// The face panel's state.
struct FacePanel {
  Bitmap* portrait = nullptr;
  int fatigue = -1;
  int life = -1;
  int pending = 0;  // set by commlink_face_set, cleared by commlink_face_draw
};
extern FacePanel g_face_panel;
// A mouse press on the cockpit: the next window fill is grey.
extern int g_comms_flash;

// Target selection over the radar contacts: the one nearest the craft's heading; the nearest
// live hostile (bit 1 measured from the current target, bit 2 only those whose target that
// is); and stepping through them by mode (0 keep, 1 previous, 2 next, 3 and 4 the previous and
// next of another class). Each sets the player's craft's current target.
void target_in_view();
void target_nearest_hostile(int bits);
void cycle_target(int mode);
// The next item type of the craft's launch list and its launcher slot.
void cycle_launch_item();
// The name (cut at 31 characters) without a trailing "z" or "Z", in one buffer of 32 bytes
// that the next call overwrites; a null name gives "".
const char* name_without_z(const char* name);
// The launcher slot of launch-list entry n (0-based; the carried craft follow the items), -1
// when there is none.
int launch_slot_by_number(int n);
// The HUD forgets its waypoint marker.
void clear_waypoint_marker();
// Gives mount 0 of the current craft a launcher slot that holds the item, else the next one.
void select_launch_item(int item);

// 1 while the full-view layout is on (cockpit art hidden); a command key toggles it.
extern int g_hud_hidden;
// HUD settings the command keys change: the frame-rate line, the ms left to show the version
// line, the target label style 0-3 and the message window's flag that the save game keeps
// (the frame-rate line shows it as T, D or H).
extern int g_fps_display;
extern int g_version_line_ms;
extern int g_target_label_mode;
extern int g_message_window_flag;

// The player's message-time factor 0-9 (a message shows its time x (value + 1)), and the last
// shown message texts, oldest first, null for a free place; the history owns its texts
// (allocated with new[]) and the flush frees them.
extern int g_message_duration;
constexpr int kMessageHistory = 15;
extern char* g_message_history[kMessageHistory];

struct Matrix34;
struct RegionRecord;
// Draws the cockpit and HUD of the view over the scene (scene 0: no scene was drawn).
void draw_cockpit(RegionRecord* region, const Matrix34& view, int scene);
// Presents the finished frame.
void cockpit_present();

// The HUD's tracked object, or null.
extern SpaceObject* g_tracked_object;

// The terrain look-ahead's predicted depth below the safe clearance (0 none); the next drawn
// pitch ladder shows it once.
extern int32_t g_ground_warning;
void hud_set_ground_warning(int32_t depth);

// ---- the radar contact list ----

struct Mesh;

// One object the radar shows, with its colour and world position.
struct RadarContact {
  SpaceObject* object = nullptr;  // never null in a built list
  Mesh* group = nullptr;          // the contents group of the region the list was built for
  uint16_t colour = 0;            // palette index
  Vec3 position;
};
constexpr int kRadarContacts = 250;
// The list, allocated at start-up (kRadarContacts entries).
extern RadarContact* g_radar_contacts;
// Allocates the list empty (false when out of memory); frees it (nothing when none).
bool radar_contacts_alloc();
void radar_contacts_free();
// The valid entries; -1 makes the next reader rebuild the list (the program starts so).
extern int g_radar_count;
// The region the list was last built for, or null.
extern RegionRecord* g_radar_region;

// Makes the list current for the region (g_view_region takes its place when set): 1 after a
// rebuild, 0 when it was current or filled up. A new region drops a target left elsewhere.
int radar_build_contacts(RegionRecord* region);
// Appends the object placed by the matrix (translation plus rotated position): its index, or
// -1 when it is refused. Unfiltered: no test and no colour; the caller sees to room and colour.
int radar_add_contact(SpaceObject* object, Mesh* group, const Matrix34& matrix, int unfiltered);
// The same with the region's group; 0 when the list is full. A dynamic object keeps the index.
int radar_add_region_object(SpaceObject* object, RegionRecord* region, const Matrix34& matrix, int unfiltered);
// The palette index the object is drawn in, given its object_type_flags.
uint16_t radar_contact_colour(SpaceObject* object, int type_flags);
// Recomputes the colour of the object's entry; nothing when it is not listed.
void radar_recolour_contact(SpaceObject* object);
// Moves entry n (an object's contact index) to a new position; nothing out of range.
void radar_contact_move(int n, const Vec3& position);
// The colour of entry n, 0 out of range (a trail point takes it).
int radar_contact_colour_at(int n);

// ---- HUD helpers ----

// The eight HUD colours, by the craft's HUD colour index.
constexpr int kHudColours = 8;
extern const int g_hud_colours[kHudColours];
// The HUD colour of the current craft.
int hud_colour();
// The region the HUD and the radar show: the tactical map's remote region, else the current
// craft's (null without a craft). On the capital ship's probe page the probe slot wraps first.
RegionRecord* hud_region();
// Writes prefix (null for none) and the distance in kilometres: three decimals below 10 km,
// one from there on. out holds kDistanceText characters.
constexpr int kDistanceText = 48;
void format_distance(char* out, const char* prefix, int32_t units);
// Clamps value into low..high in place.
void clamp_int(int* value, int low, int high);

// Radio chatter of interceptor 1-4 (a craft slot) while it flies: the text is "n,v", call n in
// one of v variants (PILOT_MSGnnA ...), said by its pilot or copilot aboard; anything else says
// nothing.
void pilot_radio_message(int craft_slot, const char* text);
