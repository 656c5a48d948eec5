// The message window: every message the crew, the pilots, the ship and the game say in flight
// waits in one of 13 channel queues, announces itself with its voice, shows its text (in the
// window, at the speaking officer's bridge station or on an interceptor's slot line) and the
// speaker's face, and when its time is up goes to the career log and the history. A message of
// no time is a question that holds its channel until it is answered.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/hudfont.h"
#include "host/crt.h"
#include "host/scripted_input.h"
#include "i32/console.h"
#include "i32/state_marks.h"
#include "raster/fixmath.h"
#include "render/bitmap.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/transit.h"

CommsMessage* g_comms_queue[kCommsChannels] = {};
CommsMessage* g_comms_current[kCommsChannels] = {};
char* g_message_history[kMessageHistory] = {};
int g_pending_question = 0;
int g_message_duration = 2;
int g_fps_display = 0;
int g_version_line_ms = 0;
int g_message_window_flag = 0;
int g_comms_flash = 0;
FacePanel g_face_panel;

namespace {

constexpr int kGeneralSpeaker = 0;  // the commander and the anonymous notices
constexpr int kOfficerFirst = 1;
constexpr int kOfficerLast = 8;
constexpr int kPilotFirst = 9;
constexpr int kPilotLast = 16;
constexpr int kNamedCrewLast = -19;
constexpr int kSlotChannelLast = 12;
constexpr int kInterceptors = 4;

constexpr int16_t kPhaseAnnounce = 4;
constexpr int16_t kPhaseLastClosing = -5;  // the step after this one finishes the message
constexpr int kDurationPad = 125;

constexpr int kCommsConsumer = 5;
constexpr int kCommsUnits = 2;

constexpr int kFontText = 0;
constexpr int kFontWarning = 1;
constexpr int kAlignCentre = kDrawFontCentreX | kDrawFontCentreY;
constexpr int kAlignBottomRight = kDrawFontRight | kDrawFontBottom;
constexpr int kAlignTopRight = kDrawFontRight;
constexpr int kColourWindow = 0;
constexpr int kColourFlash = 8;
constexpr int kColourText = 15;
constexpr int kColourMalfunction = 4;
constexpr int kColourCancelRamp = 64;
constexpr int kColourAbandon = 79;
constexpr int kColourBar = 7;
constexpr int kAbandonHintMs = 5000;

constexpr const char* kVersion = "2.09";
constexpr const char* kPlatform = "WIN";

// Voice names are cut to this many characters before their ".WAV".
constexpr size_t kVoiceBaseMax = 32;
constexpr int kVariantsMax = 26;
constexpr int kRadioDuration = 500;

// The bridge stations (entries 1-8, officer = entry) and the slot lines (9-12, and 13-16 in the
// tactical view), in 640 x 480 design units.
struct StationLayout {
  int box_x, box_y, text_x, text_y, align, officer;
};
constexpr StationLayout g_comms_layout[17] = {
    {0, 0, 0, 0, 0, 0},
    {544, 211, 543, 211, 4, 1},
    {48, 259, 97, 314, 2, 2},
    {448, 229, 447, 229, 4, 3},
    {96, 250, 144, 305, 2, 4},
    {144, 241, 191, 296, 2, 5},
    {592, 202, 591, 202, 4, 6},
    {0, 268, 49, 323, 2, 7},
    {496, 220, 495, 220, 4, 8},
    {0, 0, 620, 151, 6, 0},
    {0, 0, 620, 164, 6, 0},
    {0, 0, 620, 177, 6, 0},
    {0, 0, 620, 190, 6, 0},
    {0, 0, 598, 140, 6, 0},
    {0, 0, 598, 152, 6, 0},
    {0, 0, 598, 164, 6, 0},
    {0, 0, 598, 176, 6, 0},
};
constexpr int kStationRaise = 202;  // the stations' design rows sit this far below the screen's
constexpr int kStationBoxWidth = 47;
constexpr int kStationBoxHeight = 55;
constexpr int kTacticalLineOffset = 4;

// Each officer's voice comes from the side of the bridge the station is on: the left level in
// the high half, the right in the low. The slot channels' voices follow their craft.
constexpr uint32_t g_comms_channel_volume[kCommsChannels] = {
    0x7FFF7FFF, 0x7FFF2000, 0x30007FFF, 0x7FFF4000, 0x20007FFF, 0x10007FFF, 0x7FFF1000,
    0x40007FFF, 0x7FFF3000, 0xFFFFFFF1, 0xFFFFFFF2, 0xFFFFFFF3, 0xFFFFFFF4};

Bitmap* g_officer_portraits[kOfficerLast + 1] = {};
int g_comms_rr = 1;
constexpr int kFrameHistory = 16;
constexpr int32_t kFrameMsFirst = 100;
int32_t g_frame_ms_history[kFrameHistory];
CommlinkPostHook g_post_hook = nullptr;

// The portrait the face panel asked for last, so that a name is looked for once while it
// keeps speaking (a missing one would otherwise be searched for every frame).
char g_face_name[kNameLength] = {};
Bitmap* g_face_bitmap = nullptr;

// A bitmap the face panel kept is still the cache's (null, for a name found nowhere, counts as
// kept): the cache may have been freed since.
bool in_texture_cache(const Bitmap* bitmap) {
  if (!bitmap) return true;
  for (const Bitmap* b = g_bitmap_list; b; b = b->next)
    if (b == bitmap) return true;
  return false;
}

void reset_frame_history() { std::fill(std::begin(g_frame_ms_history), std::end(g_frame_ms_history), kFrameMsFirst); }

char* new_text(size_t length) {
  return allocate_or_exit("commlink.cpp", __LINE__, [length] { return new char[length + 1]; });
}

// The text without control characters and bytes above 127.
char* printable_copy(const char* text) {
  if (!text) text = "";
  char* out = new_text(std::strlen(text));
  char* o = out;
  for (const char* c = text; *c; ++c) {
    const auto b = static_cast<unsigned char>(*c);
    if (b >= 32 && b <= 127) *o++ = *c;
  }
  *o = '\0';
  return out;
}

char* plain_copy(const char* text) {
  const size_t n = std::strlen(text);
  char* out = new_text(n);
  std::memcpy(out, text, n + 1);
  return out;
}

// The name up to its first "." (at most kVoiceBaseMax characters) with ".WAV"; null for none.
char* voice_copy(const char* name) {
  if (!name) return nullptr;
  const size_t base = std::min(std::strcspn(name, "."), kVoiceBaseMax);
  char* out = new_text(base + 4);
  std::memcpy(out, name, base);
  std::memcpy(out + base, ".WAV", 5);
  return out;
}

void free_message(CommsMessage* m) {
  delete[] m->voice1;
  delete[] m->voice2;
  delete[] m->sender;
  delete[] m->text;
  delete m;
}

bool is_officer(int person) { return person >= kOfficerFirst && person <= kOfficerLast; }
bool is_pilot(int person) { return person >= kPilotFirst && person <= kPilotLast; }

CrewMember* person_of(int slot) { return g_player_ship ? g_player_ship->Person(static_cast<int16_t>(slot)) : nullptr; }

// An empty roster slot is nobody on station.
bool officer_on_station(int person) {
  const CrewMember* officer = person_of(person);
  return officer && officer->Post() == kPostOnStation;
}

bool aboard_capital_ship() { return g_current_craft && g_current_craft->kind_capital_ship; }
bool aboard_launched_capital_ship() {
  return aboard_capital_ship() && g_craft[kCraftCapitalShip].status == kCraftStatusInFlight;
}
bool in_flight() { return g_active_screen == kScreenFlight; }

// The flight slot whose pilot or copilot aboard is pilot index i; -1 for none.
int interceptor_of_pilot(int i) {
  const PlayerShip* p = g_player_ship;
  if (!p) return -1;
  for (int16_t j = 0; j < kInterceptors; ++j)
    if (p->InterceptorPilot(j) == i || p->InterceptorCopilot(j) == i) return j;
  return -1;
}

// A question goes after the head and the run of the head's speaker that follows it, ahead of
// everything else; the rest goes last.
void enqueue(int channel, CommsMessage* m) {
  CommsMessage** at = &g_comms_queue[channel];
  const bool question = m->display_ms == 0 && m->question != 0;
  if (channel == 0 && question && *at) {
    CommsMessage* head = *at;
    CommsMessage* after = head;
    while (after->next && after->next->person == head->person) after = after->next;
    m->next = after->next;
    after->next = m;
  } else {
    while (*at) at = &(*at)->next;
    *at = m;
  }
  if (!g_comms_current[channel]) g_comms_current[channel] = g_comms_queue[channel];
}

int comms_scale_x(int x) { return fixed_muldiv(x, g_screen_width, kScreenWidth); }
int comms_scale_y(int y) { return fixed_muldiv(y, g_screen_height, kScreenHeight); }

// The stations and slot lines lie outside the window: drawn on the whole screen, whatever clip
// an earlier channel left.
class WholeScreen {
 public:
  WholeScreen() {
    clip_save(&saved_);
    clip_reset();
  }
  ~WholeScreen() { clip_restore(&saved_); }
  WholeScreen(const WholeScreen&) = delete;
  WholeScreen& operator=(const WholeScreen&) = delete;

 private:
  ClipWindow saved_;
};

void draw_officer_station(int officer, const char* text) {
  const WholeScreen screen;
  const StationLayout& e = g_comms_layout[officer];
  const int top = e.box_y - kStationRaise;
  const int x0 = comms_scale_x(e.box_x), x1 = comms_scale_x(e.box_x + kStationBoxWidth - 1);
  const int y0 = comms_scale_y(top), y1 = comms_scale_y(top + kStationBoxHeight - 1);
  gl_fill_rect(x0, y0, x1, y1, kColourWindow, 1);
  drawfont_text(text, comms_scale_x(e.text_x), comms_scale_y(e.text_y - kStationRaise), e.align, kFontText, kColourText);
  // The cache may have freed the portrait since start-up (a region change empties it).
  Bitmap*& portrait = g_officer_portraits[officer];
  if (!in_texture_cache(portrait)) portrait = texture_load(person_portrait(officer), 0);
  if (const Bitmap* b = portrait)
    gl_stretch_image(y0, y1, x0, x1, 0, b->height - 1, 0, b->width - 1, b);
}

void draw_slot_line(int channel, const char* text) {
  const WholeScreen screen;
  const StationLayout& at = g_view_state == kViewTacticalMap ? g_comms_layout[channel + kTacticalLineOffset]
                                                              : g_comms_layout[channel];
  // The lines sit beside the craft list, which moves down with the layout's shift.
  const int offset = g_view_state == kViewTacticalMap ? 0 : g_hud_shift_y;
  drawfont_text(text, at.text_x, at.text_y + offset, g_comms_layout[channel].align, kFontText, kColourText);
}

// The speaker's face: at the station or slot line aboard the flying capital ship, else in the
// face panel (only while the crew display is on, unless a named crew member speaks).
void face_step(int channel, const CommsMessage* m) {
  if (aboard_launched_capital_ship()) {
    if (m->flags & kCommsOfficerChannel) {
      draw_officer_station(channel, m->text);
      return;
    }
    if (m->flags & kCommsSlotChannel) {
      draw_slot_line(channel, m->text);
      return;
    }
  }
  if (g_current_craft && !g_current_craft->crew_display && m->person >= 0) return;
  commlink_face_set(person_portrait(m->person), -1, -1);
}

// The message has run its time: into the career log and the history, out of its queue. The
// career log keeps what someone said to the commander: the general channel's own notices
// (proximity warnings, region names, refusals) are nobody's words, would stand under the
// commander's own name as their sender, and repeat while their condition holds.
void finish(int channel, CommsMessage* m) {
  if (g_player_ship && m->person != kGeneralSpeaker) g_player_ship->LogEvent(m->sender, m->text);
  g_comms_queue[channel] = m->next;
  g_comms_current[channel] = m->next;
  commlink_history_add(m->text);
  m->text = nullptr;
  free_message(m);
}

int commlink_channel_step(int x0, int x1, int y0, int y1, int channel) {
  CommsMessage* m = g_comms_current[channel];
  const bool flight = in_flight();
  const bool powered = flight && g_current_craft && craft_power_request(g_current_craft, kCommsConsumer, kCommsUnits);
  if (flight && m && (m->display_ms != 0 || powered || g_pending_question) &&
      (g_view_state == kViewCockpit || g_view_state == kViewCopilot || aboard_launched_capital_ship()))
    face_step(channel, m);
  if (flight && !powered && !g_pending_question)
    drawfont_text(translate("MALFUNCTION"), (x0 + x1) / 2, (y0 + y1) / 2, kAlignCentre, kFontWarning,
                  kColourMalfunction);
  if (!m) return 0;
  if (m->phase != 0) {
    if (m->phase == kPhaseAnnounce && m->voice1)
      play_sound(m->voice1, m->voice2, nullptr, g_comms_channel_volume[channel]);
    if (m->phase < kPhaseLastClosing) {
      finish(channel, m);
      m = nullptr;
    } else {
      --m->phase;
      if (m->phase == 0) host_scripted_input_mark(state_message(m->text ? m->text : "").c_str());
    }
  } else if (m->display_ms != 0) {
    if (m->display_ms < 0) {
      m->phase = -1;
    } else {
      m->display_ms -= g_frame_ms;
      if (m->display_ms == 0) m->display_ms = -1;
    }
  } else {
    if (m->question && g_pending_question != m->question) host_scripted_input_mark(kStateQuestion);
    g_pending_question = m->question;
  }
  if (!flight || !m) return 0;
  clip_set(x0, y0, x1, y1);
  if (m->display_ms == 0 && !powered && !g_pending_question) return 0;
  if ((m->colour & kCommsBlink) && m->phase == 0 && !g_blink) return 1;
  if (aboard_launched_capital_ship() && (m->flags & (kCommsOfficerChannel | kCommsSlotChannel))) return 1;
  if (channel >= kCommsSlotChannelFirst) return 1;
  drawfont_text(m->text, (x0 + x1) / 2, (y0 + y1) / 2, kAlignCentre, kFontText, m->colour & 0xFF);
  return 1;
}

// The version and gamma line, or the frame-rate line, at (x, y) in the alignment.
void status_line(int x, int y, int align) {
  char line[96];
  if (g_version_line_ms > 0) {
    const int gamma = g_settings[1];
    std::snprintf(line, sizeof line, "V%s, GAMMA=%d.%02d", kVersion, gamma / 100, gamma % 100);
    drawfont_text(line, x, y, align, kFontText, kColourText);
    g_version_line_ms = std::max(0, g_version_line_ms - g_frame_ms);
    return;
  }
  if (!g_fps_display || g_frame_ms == 0) return;
  std::copy(std::begin(g_frame_ms_history) + 1, std::end(g_frame_ms_history), std::begin(g_frame_ms_history));
  g_frame_ms_history[kFrameHistory - 1] = g_frame_ms;
  long sum = 0;
  for (int32_t ms : g_frame_ms_history) sum += ms;
  const long average = sum >> 4;
  static constexpr char kModes[] = {'T', 'D', 'H'};
  const char mode = g_message_window_flag >= 0 && g_message_window_flag <= 2 ? kModes[g_message_window_flag] : '?';
  std::snprintf(line, sizeof line, "V%s/%s, %ld mS,%2ld FPS (%c)", kVersion, kPlatform, average,
                average ? 1000 / average : 0, mode);
  drawfont_text(line, x, y, align, kFontText, kColourText);
}

bool fills_window() {
  switch (g_view_state) {
    case 0: case 1: case 2: case 3: case 11: case 12: case 16: return true;
    default: return g_hud_hidden && g_view_state != kViewTacticalMap;
  }
}

// The window's step once the clip window is the whole screen.
int draw_window(int x0, int x1, int y0, int y1) {
  if (g_self_destruct_ms != 0) {
    gl_fill_rect(x0, y0, x1, y1, kColourWindow, 1);
    if (g_self_destruct_ms < 0) return 0;
    const int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    if (g_self_destruct_ms > kAbandonHintMs)
      drawfont_text(translate("PEOPLE_CTRL_E_CANCEL"), x, y, kAlignCentre, kFontText,
                    kColourCancelRamp + (g_self_destruct_ms % 1000) * 15 / 1000);
    else if (!g_blink)
      drawfont_text(translate("PEOPLE_ABANDON_SHIP"), x, y, kAlignCentre, kFontText, kColourAbandon);
    return 1;
  }
  if (fills_window()) {
    gl_fill_rect(x0, y0, x1, y1, g_comms_flash ? kColourFlash : kColourWindow, 1);
    g_comms_flash = 0;
  }
  // At the bottom right of the window; the map's clock stands there, so on the map the line
  // goes to the screen's top right corner, which nothing else takes.
  if (g_view_state == kViewTacticalMap)
    status_line(g_screen_width - 1, 1, kAlignTopRight);
  else
    status_line(x1, y1, kAlignBottomRight);
  if (aboard_launched_capital_ship()) {
    for (int c = 1; c <= kSlotChannelLast; ++c) commlink_channel_step(x0, x1, y0, y1, c);
    return commlink_channel_step(x0, x1, y0, y1, 0);
  }
  if (commlink_channel_step(x0, x1, y0, y1, 0)) return 1;
  for (int tries = 0; tries < kOfficerLast; ++tries) {
    if (commlink_channel_step(x0, x1, y0, y1, g_comms_rr)) return 1;
    g_comms_rr = g_comms_rr >= kSlotChannelLast ? 1 : g_comms_rr + 1;
  }
  for (int c = kCommsSlotChannelFirst; c <= kSlotChannelLast; ++c) commlink_channel_step(x0, x1, y0, y1, c);
  return 0;
}

void free_history() {
  for (char*& text : g_message_history) {
    delete[] text;
    text = nullptr;
  }
}

// Frees every queued message and empties the channels.
void free_queues() {
  for (CommsMessage*& head : g_comms_queue)
    while (CommsMessage* m = head) {
      head = m->next;
      free_message(m);
    }
  std::fill(std::begin(g_comms_current), std::end(g_comms_current), nullptr);
}

}  // namespace

const char* person_portrait(int person) {
  if (person >= 0 && person <= kOfficerLast) return officer_portrait(person);
  if (is_pilot(person)) return pilot_portrait(person - kPilotFirst);
  if (person < 0 && person >= kNamedCrewLast) return named_crew_portrait(person);
  return nullptr;
}

void commlink_init() {
  free_history();
  for (int i = kOfficerFirst; i <= kOfficerLast; ++i) g_officer_portraits[i] = texture_load(person_portrait(i), 0);
  free_queues();  // a game's messages still queued at the next one's start
  g_comms_rr = 1;
  reset_frame_history();
  g_face_panel = FacePanel{};
  g_face_name[0] = '\0';
  g_face_bitmap = nullptr;
}

bool commlink_officer_heard(int person) {
  return is_officer(person) && officer_on_station(person) && !person_of(person)->RadioSilent() && aboard_capital_ship();
}

void commlink_post(int person, const char* text, const char* const* voices, int duration, int colour,
                   int type) {
  const char* voice1 = voices ? voices[0] : nullptr;
  const char* voice2 = voices ? voices[1] : nullptr;
  if (FILE* log = gfx_debug_log(1))
    i_fprintf(log, "commlink %d: %s [%s %s] %d ms, colour %d, type %d\n", person, text ? text : "",
              voice1 ? voice1 : "-", voice2 ? voice2 : "-", duration, colour, type);
  if (g_post_hook) g_post_hook(person, text, voices, duration, colour, type);

  if (is_officer(person) && !officer_on_station(person)) return;
  const char* sender = speaker_name(person);
  if (is_officer(person) && !commlink_officer_heard(person)) {
    g_player_ship->LogEvent(sender, text ? text : "");
    return;
  }
  auto* m = allocate_or_exit("commlink.cpp", __LINE__, [] { return new CommsMessage; });
  m->voice1 = voice_copy(voice1);
  m->voice2 = voice_copy(voice2);
  m->display_ms = duration == 0 ? 0 : (duration + kDurationPad) * (g_message_duration + 1);
  m->person = person;
  m->sender = plain_copy(sender ? sender : "");
  m->text = printable_copy(text);
  m->phase = kPhaseAnnounce;
  m->colour = static_cast<int16_t>(colour);
  m->question = static_cast<int16_t>(type);
  int channel = 0;
  if (is_officer(person)) {
    channel = person;
    m->flags = kCommsOfficerChannel;
  } else if (is_pilot(person)) {
    if (const int j = interceptor_of_pilot(person - kPilotFirst); j >= 0) {
      channel = kCommsSlotChannelFirst + j;
      m->flags = kCommsSlotChannel;
    }
  }
  enqueue(channel, m);
}

int commlink_draw(int x0, int x1, int y0, int y1) {
  if (g_transit_phase != 0) return 0;
  if (!in_flight()) {
    for (int c = 1; c <= kSlotChannelLast; ++c) commlink_channel_step(x0, x1, y0, y1, c);
    return 0;
  }
  const WholeScreen screen;
  return draw_window(x0, x1, y0, y1);
}

void commlink_drop_queued() {
  free_queues();
  g_pending_question = 0;
}

void commlink_flush() {
  commlink_drop_queued();
  free_history();
}

CommsMessage* commlink_current_message() { return g_comms_current[0]; }
void commlink_set_post_hook(CommlinkPostHook hook) { g_post_hook = hook; }

void commlink_history_add(char* text) {
  auto free_place = std::find(std::begin(g_message_history), std::end(g_message_history), nullptr);
  if (free_place == std::end(g_message_history)) {
    delete[] g_message_history[0];
    std::copy(std::begin(g_message_history) + 1, std::end(g_message_history), std::begin(g_message_history));
    free_place = std::end(g_message_history) - 1;
  }
  *free_place = text;
}

void commlink_face_set(const char* portrait, int fatigue, int life) {
  if (!portrait) return;
  if (std::strncmp(portrait, g_face_name, sizeof g_face_name) != 0 || !in_texture_cache(g_face_bitmap)) {
    std::snprintf(g_face_name, sizeof g_face_name, "%s", portrait);
    g_face_bitmap = texture_load(portrait, 0);
  }
  g_face_panel.portrait = g_face_bitmap;
  g_face_panel.fatigue = fatigue;
  g_face_panel.life = life;
  g_face_panel.pending = 1;
}

int commlink_face_draw(int x0, int x1, int y0, int y1, int with_bars) {
  const Bitmap* b = g_face_panel.portrait;
  // A portrait freed with the pictures since it was set is not drawn.
  if (!g_face_panel.pending || !b || !in_texture_cache(b) || b->height <= 0) return 0;
  g_face_panel.pending = 0;
  gl_fill_rect(x0, y0, x1, y1, kColourWindow, 1);
  const int h = (y1 - y0) * b->width / b->height / 2;
  const int centre = (x0 + x1) / 2;
  gl_stretch_image(y0, y1, centre - h, centre + h, 0, b->height - 1, 0, b->width - 1, b);
  if (!with_bars || g_face_panel.fatigue < 0 || g_face_panel.life < 0) return 1;
  const int side = (x1 - x0 - 2 * h) / 2;
  drawfont_text("FF", x0 + side / 2, y0 + 1, kDrawFontCentreX, kFontText, kColourText);
  drawfont_text("LF", x1 - side / 2, y0 + 1, kDrawFontCentreX, kFontText, kColourText);
  const int room = y1 - y0 - 8;
  const int left_rows = (100 - g_face_panel.fatigue) * room / 100;
  const int right_rows = g_face_panel.life * room / 100;
  for (int r = 0; r < left_rows; r += 2)
    gl_line(x0 + side / 4, y1 - 1 - r, centre - h - side / 4, y1 - 1 - r, kColourBar, 1);
  for (int r = 0; r < right_rows; r += 2)
    gl_line(centre + h + side / 4, y1 - 1 - r, x1 - side / 4, y1 - 1 - r, kColourBar, 1);
  return 1;
}

namespace {

// "n,v": two positive decimal numbers; false for anything else.
bool parse_call(const char* text, int* number, int* variants) {
  constexpr int kDigitsMax = 6;
  int values[2] = {0, 0};
  const char* c = text;
  for (int k = 0; k < 2; ++k) {
    int digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c, ++digits) {
      if (digits == kDigitsMax) return false;
      values[k] = values[k] * 10 + (*c - '0');
    }
    if (digits == 0 || values[k] == 0) return false;
    if (k == 0 && *c++ != ',') return false;
  }
  if (*c != '\0') return false;
  *number = values[0];
  *variants = std::min(values[1], kVariantsMax);
  return true;
}

// Pilot index i can speak: aboard (given), alive and not gagged.
bool can_speak(int16_t i) {
  if (i == kNoPerson) return false;
  const CrewMember* p = person_of(kPilotFirst + i);
  return p && p->Life() > 0 && !p->RadioSilent();
}

}  // namespace

void pilot_radio_message(int craft_slot, const char* message) {
  if (craft_slot < kInterceptorFirst || craft_slot > kInterceptorLast || !message || !g_player_ship) return;
  if (g_craft[craft_slot].status != kCraftStatusInFlight) return;
  int number = 0, variants = 0;
  if (!parse_call(message, &number, &variants)) return;
  const auto n = static_cast<int16_t>(craft_slot - kInterceptorFirst);
  const int16_t pilot = g_player_ship->InterceptorPilot(n);
  const int16_t copilot = g_player_ship->InterceptorCopilot(n);
  const bool pilot_speaks = can_speak(pilot), copilot_speaks = can_speak(copilot);
  int16_t speaker;
  if (pilot_speaks && copilot_speaks) speaker = crt_rand() % 2 == 0 ? pilot : copilot;
  else if (pilot_speaks) speaker = pilot;
  else if (copilot_speaks) speaker = copilot;
  else return;
  const char letter = static_cast<char>('A' + crt_rand() % variants);
  char token[32], voice[48];
  std::snprintf(token, sizeof token, "PILOT_MSG%02d%c", number, letter);
  std::snprintf(voice, sizeof voice, "DHV%02d%c%s.WAV", number, letter, pilot_voice_code(speaker));
  const char* const voices[2] = {voice, nullptr};
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "radio IC-%d: %s\n", n + 1, translate(token));
  commlink_post(kPilotFirst + speaker, translate(token), voices, kRadioDuration, kColourText, 0);
}
