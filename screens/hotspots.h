// The clickable areas of the ship screens and the modal loop every screen waits in. A screen
// draws itself, registers its areas as hotspots on eight layers and calls event_loop, which
// shows the highlighted pointer over an area, calls its procedure on hover and on a press
// (repeating while the button is held), hands the keys to the text field that has them, opens
// the corner screen menu, and returns when an area without procedure is pressed, a procedure
// ends it or the screen menu picks another screen. Positions are row first (y, then x).
#pragma once
#include <cstdint>

struct ScreenImage;
struct TextField;
struct Hotspot;

// A hotspot's procedure gets a copy of its record (changes to the copy are lost).
using HotspotProc = int (*)(Hotspot* copy);

// Flag bits of a hotspot.
constexpr int kHotspotHover = 1;      // the procedure is called also while the pointer only hovers
constexpr int kHotspotPassive = 2;    // never hit; its procedure runs on every pass over no hotspot
constexpr int kHotspotTextField = 4;  // a text field
constexpr int kHotspotEnds = 8;       // a nonzero result of the procedure on a press ends the loop

// One clickable rectangle, allocated by add_hotspot and freed by clear_hotspots.
struct Hotspot {
  int top = 0, left = 0, bottom = 0, right = 0;  // all four edges inclusive
  int id = 0;                       // the loop's result for a press when there is no procedure
  HotspotProc callback = nullptr;
  const ScreenImage* image = nullptr;  // the caller's; the pointer must be over a pixel of it
                                       // that is not its key colour
  int over = 0;  // in a procedure's copy: 1 called for the pointer over this hotspot, 0 not
  Hotspot* next = nullptr;          // the next (older) hotspot of the layer
  int flags = 0;                    // kHotspot bits
  TextField* text_field = nullptr;  // owned
};

constexpr int kHotspotLayerCount = 8;
// The layers' lists, each from the newest hotspot to the oldest. Hit tests scan layer 0 first.
extern Hotspot* g_hotspot_layers[kHotspotLayerCount];

// Allocates a cleared hotspot at the head of the list; null when memory is short.
Hotspot* add_hotspot(Hotspot** list, int top, int left, int bottom, int right, int id, const ScreenImage* image,
                     HotspotProc callback);
// Tests: how many more hotspots add_hotspot makes before it fails as when memory is short;
// negative (the default) for no limit.
void hotspot_limit_for_test(int left);
// add_hotspot on layer 0-7 without image (null for another layer).
Hotspot* rect_hotspot(int top, int left, int bottom, int right, int layer, int id, HotspotProc callback);
// Draws the image at (x, y), colour 0 see-through, and adds a hotspot from (y, x) to
// (y + height, x + width) that holds only the image's pixels.
Hotspot* image_hotspot(const ScreenImage* image, int y, int x, int layer, int id, HotspotProc callback);
// Takes one hotspot out of the layer's list and frees it; nothing when the list lacks it.
void remove_hotspot(int layer, Hotspot* hotspot);
// Frees the hotspots of the layer, or with all set of that layer and every higher one. When
// the text field with the keys goes, the first text field left (layers 0-7, list order) gets
// them, or none.
void clear_hotspots(int layer, int all);
// Mode 0: the first hotspot of the first count lists that holds the point (passive hotspots
// never do). Mode 1: calls the procedure of every passive hotspot with the over flag 0 and
// returns null.
Hotspot* hotspot_at(int y, int x, Hotspot* const* layers, int count, int mode);
// 1 when top <= y <= bottom and left <= x <= right.
int in_rect(int y, int x, int top, int left, int bottom, int right);

// ---- The loop ------------------------------------------------------------------------------

constexpr int kLoopOnePass = 1;     // mode bit: one pass only
constexpr int kLoopScreenMenu = 2;  // mode bit: the corner screen menu opens

// The front end's idle routine, called at the start of every pass (null: none).
using IdleFn = int (*)();
extern IdleFn g_idle_callback;
// The pointer and buttons as the current pass read them, for the procedures.
extern int g_screen_mouse_y;
extern int g_screen_mouse_x;
extern int g_screen_mouse_buttons;
// Whether the pass's left button is a press made since the pass before (a new click, not the
// last one still held).
extern bool g_screen_mouse_fresh;
// The last key the loop read and dropped because no text field had the keys, 0 before any.
extern int g_screen_key;

// Runs the loop. Returns a pressed hotspot's id, a procedure's result (flag 8), the screen the
// corner menu chose, or -1: after one pass that found nothing (mode bit 0) and when Esc
// cancels a text field. The loop notes the mark (host/scripted_input.h), when given, as it
// takes input and after each press whose answer leaves it running; a caller that polls in single
// passes gives it on its first pass.
int run_event_loop(int mode, const char* mark = nullptr);
// The usual modal wait of a screen: the loop with the corner menu.
int event_loop(const char* mark = nullptr);

// The pointer and buttons as the loop reads them, one press at a time: a click let go since the
// last reading, or followed by another, shows as the left button held where it was pressed.
// Fresh: the reading took a new press.
void read_screen_mouse(int* x, int* y, int* buttons, bool* fresh = nullptr);
// Takes the oldest press not taken yet, for a reader that only passes it over; false when none.
bool take_screen_press();
// The presses made and not taken yet.
unsigned presses_waiting();
// Whether the left button is held by the press last taken (not by a newer one).
bool press_still_held();
// Waits, idling, while the press last taken is held: a procedure that redraws under it must not
// have the new buttons take it. A newer press ends the wait and stays for the reader.
void wait_for_press_release();
// The short sleep of a waiting pass, for screens that poll.
void screen_pass_pause();

// The corner screen menu of the front-end shell: the screen id chosen, or -1.
int screen_menu();

// ---- Text fields ---------------------------------------------------------------------------

// Key codes of the screens: scan code x 256 + character, modifiers dropped.
constexpr int kKeyEsc = 283;
constexpr int kKeyEnter = 7181;
constexpr int kKeyBackspace = 3592;
constexpr int kKeySpace = 14624;
constexpr int kKeyCtrlG = 8711;

// The editing state of a text-field hotspot.
struct TextField {
  char* buffer = nullptr;      // the caller's: at least the mask's length + 1 bytes
  const char* mask = nullptr;  // the caller's: per position '9' a digit, 'A' a letter, 'X' any
                               // printable character; its length is the field's
  int cursor_x = 0;            // where the next character goes
  int text_y = 0;              // the row the text and cursor are printed on: the field's y + 10
  int text_colour = 0;
  int erase_colour = 0;        // the screen's colour at the field's top-left corner
  int length = 0;              // characters in the buffer
  Hotspot* owner = nullptr;
};

// The text field that has the keys, or null.
extern Hotspot* g_active_text_field;

// Adds a text field at (y, x) over the caller's buffer, whose text it shows (cut to the mask's
// length), and gives it the keys; the hotspot, or null.
Hotspot* add_text_field(int y, int x, const char* mask, char* buffer, int layer, int id, HotspotProc callback);
// A key for the field: -1 Esc (the text is emptied), 1 Enter, else 0. The buffer always holds
// the text shown.
int text_field_key(TextField* field, int key);
// With a field: a queued key for it (text_field_key's result), else 0. Without: a queued key is
// read and dropped, Ctrl+G saving the screen as a picture; 0.
int poll_text_keys(Hotspot* active);
// Reads and drops every queued key.
void flush_keys();
// No field has the keys and the pictures saved so far count from 0 again.
void text_fields_reset();
// The cursor "_" of a field at its place, in colour 254, or in the erase colour to take it away.
void draw_text_cursor(const TextField* field);
void erase_text_cursor(const TextField* field);

// ---- Input without the loop ----------------------------------------------------------------

// A new press of the left button gives Enter, of the right one Space; one key per press; else 0.
int mouse_key();
// A queued key, else mouse_key.
int next_input_key();
// Waits until no button is held, then for a key (all queued ones are read, the last
// returned), a click (0) or, when limit_ms is nonzero, until more than limit_ms have passed (0).
int wait_for_input(int limit_ms);
// Forgets the presses made so far: the loop and mouse_key see only those that follow.
void forget_mouse_presses();
// Forgets the presses made so far and the buttons held now, for the screens and for flight
// alike: a button still down from a press meant for what came before counts as let go, and only
// a new press is seen.
void forget_mouse_input();
// The loop's and the text fields' readings as a new run has them, no idle routine installed.
void screen_input_reset();
