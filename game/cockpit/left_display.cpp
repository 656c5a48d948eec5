// The left multi-function display's frame and its pages of records: status lamps, officers and
// pilots, craft status, craft list, career and time, the radar filter menu; the interceptor's
// gauge page, the bar gauge and the carried craft's status helpers.
#include "cockpit/left_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "host/crt.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/nametree.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"

// Draws one page of the left display per call for g_current_craft. left_mfd_draw sets up the clip
// window and background, checks power, and then shows either the self-destruct text or the page
// that left_page_for derives from the craft's left_page byte. The page functions read the craft
// and g_player_ship directly and draw in absolute screen coordinates. Cursor and page bytes are
// normalised while drawing and written back, so drawing also changes state. Lamp pages pass labels
// through the lamp_label cache, and craft pages share craft_status. interceptor_status_page paints
// its own background and does not go through left_mfd_draw.
const uint8_t g_bar_ramps[3][kBarSegments] = {
    {4, 4, 4, 4, 4, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 14, 14, 14, 14, 4, 4},
    {4, 4, 4, 4, 4, 14, 14, 14, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
};

namespace {

constexpr int kLeftAlignCentre = kDrawFontCentreX | kDrawFontCentreY;  // 9
constexpr int kLeftAlignAbove = kDrawFontCentreX | kDrawFontBottom;    // 10
constexpr int kLeftAlignBelow = kDrawFontCentreX;                      // 8
constexpr int kLeftAlignRight = kDrawFontRight;                        // 4
constexpr int kLeftAlignRightMiddle = kDrawFontRight | kDrawFontCentreY;  // 5
constexpr int kLeftUnlit = 64;
constexpr int kLeftNoCrew = 0;

void ltext(const char* s, int x, int y, int flags, int font, int colour) { drawfont_text(s, x, y, flags, font, colour); }

// The page and cursor bytes are stored unsigned. A byte stepped down from 0 holds 255, which reads
// as -1 here, and that is what lets the range checks and wrap-arounds see it.
int8_t as_signed(uint8_t b) { return static_cast<int8_t>(b); }

// A damaged display skips a frame now and then: true when the page is not drawn this frame.
bool left_page_blanks(int condition) { return condition < crt_rand() % 15 + 10; }

// Without a player ship, or for a system number outside the table, the answer is 100, so the
// display counts as undamaged.
int capital_condition(int system) {
  return g_player_ship && system >= 0 && system < kShipSystems ? g_player_ship->systems[system].Condition() : 100;
}

// ---- lamp labels ----

constexpr int kLeftLabelWidth = 17;
constexpr int kLeftLabelHeight = 9;
// The text is the cache key, cut at 7 characters. The bitmap is a row count followed by one 32-bit
// word per row, with the leftmost pixel in the top bit.
struct LampLabel {
  char text[8];
  uint32_t bits[1 + kLeftLabelHeight];
};
// The lamp tables below use 28 different labels between them, so they fit with room to spare.
// Adding labels beyond the limit makes lamp_label reuse its last entry.
constexpr int kLeftLampLabels = 48;

// Draws a one-pixel frame and centres the text inside it. Bits are only ever ORed in, so the
// caller must hand over a zeroed label.
void label_build(LampLabel& l, const char* text) {
  std::snprintf(l.text, sizeof l.text, "%s", text);
  l.bits[0] = kLeftLabelHeight;
  auto set = [&](int row, int column) { l.bits[1 + row] |= 0x80000000u >> column; };
  for (int x = 0; x < kLeftLabelWidth; ++x) set(0, x), set(kLeftLabelHeight - 1, x);
  for (int y = 1; y < kLeftLabelHeight - 1; ++y) set(y, 0), set(y, kLeftLabelWidth - 1);
  const DrawFontFace& f = g_drawfont_small;
  // Lower case is folded to upper case and codes count from the space. A character the font lacks
  // becomes glyph 0, the space.
  auto glyph = [&](char ch) {
    const int c = (ch >= 'a' && ch <= 'z' ? ch - 32 : ch) - 32;
    return c >= 0 && c < f.count ? c : 0;
  };
  // Each glyph adds its width and a one-pixel gap, and starting at -1 takes off the gap after the
  // last one. Three glyphs 4 wide give 3 * 5 - 1 = 14 of the 15 columns inside the frame.
  int width = -1;
  for (const char* p = l.text; *p; ++p) width += f.widths[glyph(*p)] + 1;
  // A text wider than the inside starts at column 1 instead of at a negative offset, so it loses
  // its right end and not its beginning.
  int x = 1 + std::max(0, (kLeftLabelWidth - 2 - width) / 2);
  const int top = (kLeftLabelHeight - f.height) / 2;
  for (const char* p = l.text; *p; ++p) {
    // Glyph rows are right-aligned in their word: bit w - 1 is the leftmost pixel of a glyph w
    // wide.
    const int c = glyph(*p), w = f.widths[c];
    for (int row = 0; row < f.height; ++row)
      for (int k = 0; k < w; ++k)
        if ((f.rows[row][c] >> (w - 1 - k)) & 1) {
          // Pixels that would fall on or beyond the side frame are dropped. This also keeps the
          // shift in set within the word for long texts.
          const int column = x + k;
          if (column >= 1 && column < kLeftLabelWidth - 1) set(top + row, column);
        }
    x += w + 1;
  }
}

// ---- lamp grids ----

struct LampCell {
  const char* label;
  int systems[5];  // count, then the systems
};
constexpr int kLeftCapitalLampColumns[4] = {12, 30, 48, 66};
constexpr int kLeftCapitalLampRows[6] = {6, 16, 26, 36, 46, 56};
// The order is by column, not by row, because lamp_grid numbers cells as column * 6 + row. Entry 0
// is the top left lamp, entry 5 the bottom of the first column and entry 6 the top of the second.
constexpr LampCell kLeftCapitalLamps[24] = {
    {"NRE", {2, 39, 38}}, {"NAV", {1, 2}},   {"ENG", {1, 40}}, {"MLS", {1, 14}}, {"TRA", {1, 29}},  {"CLK", {1, 20}},
    {"SRE", {1, 41}},     {"MNC", {1, 3}},   {"REC", {1, 42}}, {"ALS", {1, 5}},  {"BRV", {1, 0}},
    {"LAS", {4, 24, 27, 49, 50}},
    {"TAC", {1, 12}},     {"SHD", {1, 52}},  {"WEP", {1, 13}}, {"MIN", {1, 26}}, {"EMD", {0}},      {"SP-1", {1, 44}},
    {"LOG", {1, 15}},     {"HULL", {1, 51}}, {"COM", {1, 4}},  {"PRO", {1, 30}}, {"TCS", {0}},      {"SP-2", {1, 47}},
};
struct SystemLamp {
  const char* label;
  int system;
};
constexpr int kLeftInterceptorRearColumns[3] = {5, 23, 41};
constexpr int kLeftInterceptorRearRows[5] = {0, 9, 18, 27, 36};
// Three columns of five, again filled downwards. The order matches the four-by-four table below,
// which only adds HULL at the end.
constexpr SystemLamp kLeftInterceptorRearLamps[15] = {
    {"HUD", 0}, {"CVD", 3}, {"NRE", 6}, {"MLS", 9}, {"NAV", 12}, {"ILD", 1}, {"COM", 4},  {"ENG", 7},
    {"MNC", 10}, {"HID", 13}, {"EMD", 2}, {"WEP", 5}, {"SHD", 8}, {"LAS", 11}, {"TAC", 14},
};
constexpr int kLeftInterceptorColumns[4] = {2, 19, 36, 53};
constexpr int kLeftInterceptorRows[4] = {6, 15, 24, 33};
constexpr SystemLamp kLeftInterceptorLamps[16] = {
    {"HUD", 0}, {"CVD", 3},  {"NRE", 6}, {"MLS", 9}, {"NAV", 12}, {"ILD", 1},  {"COM", 4},  {"ENG", 7},
    {"MNC", 10}, {"HID", 13}, {"EMD", 2}, {"WEP", 5}, {"SHD", 8},  {"LAS", 11}, {"TAC", 14}, {"HULL", 15},
};
constexpr int kLeftShuttleColumns[4] = {3, 20, 37, 54};
constexpr int kLeftShuttleRows[3] = {6, 15, 24};
constexpr SystemLamp kLeftShuttleLamps[12] = {
    {"HUD", 0}, {"CVD", 1}, {"COM", 2},  {"NRE", 3}, {"ENG", 4},  {"NAV", 5},
    {"HID", 6}, {"TAC", 7}, {"MNC", 8},  {"MLS", 9}, {"TRA", 10}, {"HULL", 11},
};

// The lamp functions double the coordinates they are given, so the box corner is halved first
// while the column and row tables stay in undoubled units. With x0 = 102 and column 12 the lamp
// gets 63 and lands at 126, 24 pixels inside the box. Column and row counts come from the array
// types, so the label table must have exactly Columns * Rows entries.
template <int Columns, int Rows, typename Draw>
void lamp_grid(int x0, int y0, const int (&columns)[Columns], const int (&rows)[Rows], Draw draw) {
  for (int i = 0; i < Columns; ++i)
    for (int j = 0; j < Rows; ++j) draw(x0 / 2 + columns[i], y0 / 2 + rows[j], i * Rows + j);
}

// ---- officers ----

struct OfficerRow {
  int person;
  const char* caption;
};
// This is display order, not person order: row 1 is person 2 and the last row is person 1. A
// cursor row must go through this table before it is used as a person number.
constexpr OfficerRow kLeftOfficerRows[kOfficers] = {
    {0, "HUD_OFF_SELF"},    {2, "HUD_OFF_FLIGHT"},   {4, "HUD_OFF_NAVIGATOR"}, {3, "HUD_OFF_COMMS"},
    {5, "HUD_OFF_COMBAT"},  {8, "HUD_OFF_TACTICAL"}, {6, "HUD_OFF_MEDICAL"},   {7, "HUD_OFF_RESEARCH"},
    {1, "HUD_OFF_CHIEF_ENG"},
};

// Only a person who is an Officer object yields a name. Callers must handle null, and they show an
// empty caption or "---" instead.
const char* person_name(int person) {
  if (!g_player_ship) return nullptr;
  const auto* o = dynamic_cast<const Officer*>(g_player_ship->Person(static_cast<int16_t>(person)));
  return o ? o->Name() : nullptr;
}

// What a person is doing, and its colour.
const char* crew_state_text(int flags, int post, int* colour) {
  *colour = 95;
  // These flags outrank the post, so a dead crew member's last post is not shown. Among the flags,
  // dead wins over cloning and cloning over suspended.
  if (flags & (kCrewDead | kCrewCloning | kCrewCloningSuspended)) {
    *colour = 8;
    return translate(flags & kCrewDead ? "HUD_DEAD" : flags & kCrewCloning ? "HUD_CLONING" : "HUD_SUSPENDED");
  }
  static constexpr const char* kInterceptors[4] = {"IC1", "IC2", "IC3", "IC4"};
  static constexpr const char* kShuttles[4] = {"SC1", "SC2", "SC3", "SC4"};
  static constexpr const char* kAtvs[4] = {"ATV1", "ATV2", "ATV3", "ATV4"};
  if (post == kPostOnStation) return translate("HUD_ON_STATION");
  // Numbered posts come in runs of four, one per craft, so the offset into the run picks the
  // label. Pilot and copilot posts share the interceptor labels.
  if (post >= kPostPilot && post < kPostPilot + 4) return kInterceptors[post - kPostPilot];
  if (post >= kPostCopilot && post < kPostCopilot + 4) return kInterceptors[post - kPostCopilot];
  if (post >= kPostEvacuationPod && post < kPostEvacuationPod + 4) return translate("HUD_ESCAPE_POD");
  if (post == kPostTransporter) return translate("HUD_TRANSPORTER");
  if (post >= kPostShuttle && post < kPostShuttle + 4) return kShuttles[post - kPostShuttle];
  if (post == kPostAway) return translate("HUD_DEPLOYED");
  if (post == kPostPatient) {
    *colour = 9;
    return translate("HUD_MEDIBAY");
  }
  if (post == kPostDetained) return translate("HUD_BRIG");
  if (post == kPostEscaped) return translate("HUD_ESCAPED");
  if (post >= kPostAtv && post < kPostAtv + 4) return kAtvs[post - kPostAtv];
  *colour = 2;
  return translate(post == kPostOffDuty ? "HUD_QUARTERS" : "HUD_IN_TRANSIT");
}

// ---- frame ----

void left_self_destruct(int cx, int cy) {
  // The position within the current second gives a step of 0 to 14, so the colour sweeps through
  // 64 to 78 once a second. At 500 ms it is 64 + 7 = 71.
  const int colour = 64 + (g_self_destruct_ms % 1000) * 15 / 1000;
  if (g_self_destruct_ms > 5000) {
    ltext(translate("HUD_AUTO"), cx, cy - 1, kLeftAlignAbove, 1, colour);
    ltext(translate("HUD_DESTRUCT"), cx, cy + 1, kLeftAlignBelow, 1, colour);
  } else {
    ltext(translate("HUD_DESTRUCT"), cx, cy - 1, kLeftAlignAbove, 1, colour);
    if (g_blink == 0) ltext(translate("HUD_COMMIT"), cx, cy + 1, kLeftAlignBelow, 1, 79);
  }
}

enum class LeftKind { kCapital, kInterceptor, kShuttle, kVehicle };

// The flags are tested in this order, and a craft with none of the three set counts as a vehicle.
LeftKind left_kind(const CraftRecord* c) {
  if (c->kind_capital_ship) return LeftKind::kCapital;
  if (c->kind_interceptor) return LeftKind::kInterceptor;
  if (c->kind_shuttle) return LeftKind::kShuttle;
  return LeftKind::kVehicle;
}

// The page the byte asks for as the craft's kind has it: the pages a kind lacks become the
// career page (and the byte says so); -1 for a byte out of range, which is reset.
int left_page_for(CraftRecord* c) {
  const int page = as_signed(c->left_page);
  if (page < kLeftPageStatus || page > kLeftPageFilter) {
    // Both the current and the saved page are reset. The -1 matches no case in left_mfd_draw, so
    // the page area stays empty for this frame.
    c->left_page = 0;
    c->saved_left_page = 0;
    return -1;
  }
  const LeftKind kind = left_kind(c);
  bool shown = true;
  // This relies on the page numbering: everything numbered from the crew page to the craft list
  // page belongs to capital ships alone. A new page placed in that range inherits the restriction.
  if (page >= kLeftPageCrew && page <= kLeftPageCraftList) shown = kind == LeftKind::kCapital;
  if (page == kLeftPageLaunch) shown = kind != LeftKind::kShuttle;
  if (shown) return page;
  // Storing the substitute means the career page remains selected afterwards, not just for this
  // frame.
  c->left_page = kLeftPageCareer;
  return kLeftPageCareer;
}

}  // namespace

// Builds each label on first use and returns it from static storage on later calls, so the caller
// must not free it. Null is treated as an empty text. The comparison covers 7 characters because
// that is all an entry keeps, so labels that differ only after that share one bitmap.
const uint32_t* lamp_label(const char* text) {
  static LampLabel labels[kLeftLampLabels];
  static int built = 0;
  if (!text) text = "";
  for (int i = 0; i < built; ++i)
    if (std::strncmp(labels[i].text, text, sizeof labels[i].text - 1) == 0) return labels[i].bits;
  // Once the table is full, each new label overwrites the last entry, and a pointer returned
  // earlier for that entry then shows the new label.
  LampLabel& l = labels[built < kLeftLampLabels ? built++ : kLeftLampLabels - 1];
  // Clearing the entry is required before building, since label_build only adds bits and an
  // overwritten entry would keep its old pixels.
  l = LampLabel{};
  label_build(l, text);
  return l.bits;
}

// Shows days, hours and minutes: 1500 minutes give "001:01:00". The buffer must hold kGameTimeText
// characters.
void format_game_time(char* buffer, int minutes) {
  std::snprintf(buffer, kGameTimeText, "%03d:%02d:%02d", minutes / 1440, minutes / 60 % 24, minutes % 60);
}

// The capital ship's slot counts as deployed even without a player ship, while other slots then
// give 0. The comparisons below depend on the slots running in order: interceptors, shuttles,
// ATVs.
int16_t craft_status(int slot) {
  if (slot == kCraftCapitalShip) return kCraftDeployed;
  if (!g_player_ship || slot < kInterceptorFirst || slot > kAtvLast) return 0;
  int16_t state = 0;
  if (slot <= kInterceptorLast) state = g_player_ship->interceptors[slot - kInterceptorFirst].state;
  else if (slot <= kShuttleLast) state = g_player_ship->shuttles[slot - kShuttleFirst].state;
  else state = g_player_ship->atvs[slot - kAtvFirst].state;
  // Unmanned is worked out here from the crew count and overrides only the ready state. The record
  // itself still says ready.
  if (state == kCraftReady && craft_crew_count(slot) == kLeftNoCrew) return kCraftUnmanned;
  return state;
}

namespace {
struct StatusLook {
  int16_t code;
  int colour;
  const char* token;
};
constexpr StatusLook kLeftStatusLooks[] = {
    {kCraftDestroyed, 79, "HUD_DESTROYED"},  {kCraftReady, 10, "HUD_READY"},     {kCraftReadying, 95, "HUD_READYING"},
    {kCraftEngineering, 111, "HUD_ENGINEERING"}, {kCraftOffline, 79, "HUD_OFFLINE"}, {kCraftDeployed, 15, "HUD_DEPLOYED"},
    {kCraftEjected, 8, "HUD_EJECTED"},       {kCraftStolen, 4, "HUD_STOLEN"},    {kCraftUnmanned, 96, "HUD_UNMANNED"},
};
// Colour and text come from the same lookup, so they agree. A code missing from the table falls
// back to the offline text in colour 4, unlike the real offline entry, which uses 79.
StatusLook status_look(int slot) {
  const int16_t code = craft_status(slot);
  for (const StatusLook& s : kLeftStatusLooks)
    if (s.code == code) return s;
  return {code, 4, "HUD_OFFLINE"};
}
}  // namespace

int craft_status_colour(int slot) { return status_look(slot).colour; }
const char* craft_status_text(int slot) { return translate(status_look(slot).token); }

// Takes an ATV index from 0, not a craft slot. A deployed ATV shows the name of its location, or
// an empty text when the name cannot be found, and states without a case of their own read as
// available.
const char* atv_status_text(int n) {
  if (!g_player_ship || n < 0 || n >= kCarriedCraft) return translate("HUD_AVAILABLE");
  const AtvRecord& a = g_player_ship->atvs[n];
  switch (a.state) {
    case kCraftDestroyed: return translate("HUD_DESTROYED");
    case kCraftReady: return translate(atv_crew_count(n) == kLeftNoCrew ? "HUD_UNMANNED" : "HUD_READY");
    case kCraftDeployed: {
      const char* name = g_navdata_names ? g_navdata_names->Lookup(static_cast<uint16_t>(a.location)) : nullptr;
      return name ? name : "";
    }
    default: return translate("HUD_AVAILABLE");
  }
}

// Draws vertical lines side by side, each standing for 5 percent. Segment i lights from 5 * i + 5,
// so 47 percent lights segments 0 to 8 and the rest stay in the unlit colour. x moves before each
// line, so the first one stands a step to the right of the given x.
void bar_gauge(int x, int y, int height, int percent, int no_jitter, int step, int ramp) {
  if (!no_jitter) {
    if (const InterceptorRecord* r = craft_interceptor_record(g_current_craft)) {
      const int j = 100 - r->systems[10].Condition();
      // The check also protects the modulo below from a zero divisor. At condition 60, j is 40 and
      // each draw halves to 0 to 19, so the reading shakes by up to 19 either way.
      if (j > 0) {
        const int up = crt_rand() % j;
        const int down = crt_rand() % j;
        percent += up / 2 - down / 2;
      }
    }
  }
  percent = std::clamp(percent, 0, 100);
  const uint8_t* colours = g_bar_ramps[std::clamp(ramp, 0, 2)];
  for (int i = 0; i < kBarSegments; ++i) {
    x += step;
    gl_line(x, y, x, y + height, percent >= 5 * i + 5 ? colours[i] : kLeftUnlit, 1);
  }
}

// Draws caption, life and current activity on one line. Nothing appears for integrity 0 or for a
// person who does not exist, which leaves that row blank without shifting the others.
void crew_state_line(int person, const char* caption, int x, int y, int pilot, int integrity) {
  (void)pilot;
  if (integrity == 0 || !g_player_ship) return;
  CrewMember* m = g_player_ship->Person(static_cast<int16_t>(person));
  if (!m) return;
  const auto* officer = dynamic_cast<const Officer*>(m);
  ltext(caption, x, y, 0, 0, officer && officer->Mark() ? 8 : 15);
  int life = m->Life(), post = m->Post();
  const int flags = m->Flags();
  // The worse the display, the more often the figures are distorted: at integrity 60 the random
  // draw exceeds it for 39 of its 100 values.
  if (integrity < 90 && integrity < crt_rand() % 100) {
    // One random number supplies both size and direction, so life and post move together. At
    // integrity 60, k is 40 / 4 + 1 = 11 and the shift is 0 to 10, upwards for an odd draw. Only
    // the local copies change, and life is clamped while post may land on another activity.
    const int d = crt_rand(), k = (100 - integrity) / 4 + 1, move = d % k;
    life += d & 1 ? move : -move;
    post += d & 1 ? move : -move;
    life = std::clamp(life, 0, 100);
  }
  char s[16];
  std::snprintf(s, sizeof s, "%d", life);
  ltext(s, x + 104, y, kLeftAlignRight, 0, life >= 90 ? 2 : life >= 6 ? 95 : 79);
  int colour = 0;
  const char* state = crew_state_text(flags, post, &colour);
  ltext(state, x + 106, y, 0, 0, colour);
}

// Picks the lamp grid for the kind of craft and takes the display's condition from a system that
// differs by kind: 15, 10 or 8. That condition drives the noise laid over the lamps at the end. A
// vehicle has no lamps and keeps 100, so it gets no noise either.
void left_mfd_status_page(int x0, int x1, int y0, int y1) {
  const CraftRecord* c = g_current_craft;
  if (!c) return;
  int integrity = 100;
  switch (left_kind(c)) {
    case LeftKind::kCapital:
      integrity = capital_condition(15);
      // The blanking threshold is drawn anew from 10 to 24 each time. From 25 up the page appears
      // every frame, below 10 it does not appear, and in between it flickers.
      if (left_page_blanks(integrity)) return;
      lamp_grid(x0, y0, kLeftCapitalLampColumns, kLeftCapitalLampRows, [](int x, int y, int k) {
        system_group_lamp(x, y, lamp_label(kLeftCapitalLamps[k].label), kLeftCapitalLamps[k].systems);
      });
      break;
    case LeftKind::kInterceptor: {
      const InterceptorRecord* r = craft_interceptor_record(c);
      integrity = r ? r->systems[10].Condition() : 100;
      if (left_page_blanks(integrity)) return;
      auto draw = [](const SystemLamp* lamps) {
        return [lamps](int x, int y, int k) { interceptor_system_lamp(x, y, lamp_label(lamps[k].label), lamps[k].system); };
      };
      // The copilot's view uses the narrower three-column grid, which has no HULL lamp.
      if (g_view_state == kViewCopilot)
        lamp_grid(x0, y0, kLeftInterceptorRearColumns, kLeftInterceptorRearRows, draw(kLeftInterceptorRearLamps));
      else
        lamp_grid(x0, y0, kLeftInterceptorColumns, kLeftInterceptorRows, draw(kLeftInterceptorLamps));
      break;
    }
    case LeftKind::kShuttle: {
      const ShuttleRecord* r = craft_shuttle_record(c);
      integrity = r ? r->systems[8].Condition() : 100;
      lamp_grid(x0, y0, kLeftShuttleColumns, kLeftShuttleRows, [](int x, int y, int k) {
        shuttle_system_lamp(x, y, lamp_label(kLeftShuttleLamps[k].label), kLeftShuttleLamps[k].system);
      });
      break;
    }
    case LeftKind::kVehicle: break;
  }
  if (integrity < 90) gl_static_noise(x0, y0, x1, y1);
}

void left_mfd_crew_page(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c || g_view_state != kViewBridge || !g_player_ship) return;
  int list = as_signed(c->left_column), row = as_signed(c->left_row);
  // Moving left off the officers lands on the last pilot, and moving right off the pilots lands on
  // the first officer.
  if (list < 0) {
    list = 1;
    row = kPilots - 1;
  } else if (list > 1) {
    list = 0;
    row = 0;
  }
  const int length = list == 1 ? kPilots : kOfficers;
  // Running off either end of a list continues in the other one: upwards to its last row,
  // downwards to its first. The new row is chosen before list is flipped, so the conditional names
  // the length of the list being entered.
  if (row < 0) {
    row = list == 1 ? kOfficers - 1 : kPilots - 1;
    list = 1 - list;
  } else if (row >= length) {
    row = 0;
    list = 1 - list;
  }
  // The corrected cursor is stored so that the next step starts from a valid row.
  c->left_column = static_cast<uint8_t>(list);
  c->left_row = static_cast<uint8_t>(row);
  int integrity = capital_condition(12);
  // A blanked frame does not return here. Integrity 0 makes crew_state_line draw nobody, while the
  // cursor box and the noise still appear.
  if (left_page_blanks(integrity)) integrity = 0;
  const bool pilots = list == 1;
  const int spacing = pilots ? 14 : 12;
  const int rows = pilots ? kPilots : kOfficers;
  for (int i = 0; i < rows; ++i) {
    const int person = pilots ? kFirstPilot + i : kLeftOfficerRows[i].person;
    const char* caption = pilots ? person_name(person) : translate(kLeftOfficerRows[i].caption);
    crew_state_line(person, caption ? caption : "", x0 + 17, y0 + 20 + i * spacing, pilots, integrity);
  }
  const int top = y0 + 19 + row * spacing;
  gl_rect(x0 + 1, top, x1 - 1, top + 8, 7, 1);
  // The face shown follows the cursor, so the row is translated to a person in the same way as in
  // the loop above.
  if (c->crew_display) {
    const int person = pilots ? kFirstPilot + row : kLeftOfficerRows[row].person;
    if (const CrewMember* m = g_player_ship->Person(static_cast<int16_t>(person)))
      commlink_face_set(person_portrait(person), m->FatigueFactor(), m->Life());
  }
  if (integrity <= 89) gl_static_noise(x0, y0, x1, y1);
}

void left_mfd_craft_page(int x0, int x1, int y0, int y1) {
  (void)y1;
  CraftRecord* c = g_current_craft;
  if (!c || g_view_state != kViewBridge || !g_player_ship) return;
  if (left_page_blanks(capital_condition(12))) return;
  int row = as_signed(c->left_row);
  // The cursor runs over twelve craft and wraps at both ends.
  if (row > 11) row = 0;
  if (row < 0) row = 11;
  c->left_row = static_cast<uint8_t>(row);
  // Rows go four to a kind, interceptors, shuttles, then ATVs: row 6 is kind 1, n 2, the third
  // shuttle. The slot is formed by adding the row, which needs the three slot ranges to follow
  // each other without gaps.
  const int kind = row / 4, n = row % 4, slot = kInterceptorFirst + row;
  const int cx = (x0 + x1) / 2;
  static constexpr const char* kHeaders[3] = {"IC-%d %s:", "SH-%d %s:", "ATV-%d %s:"};
  char s[96];
  std::snprintf(s, sizeof s, kHeaders[kind], n + 1, translate("HUD_STATUS"));
  ltext(s, cx, y0 + 1, kLeftAlignBelow, 0, 4);
  PlayerShip& ship = *g_player_ship;
  const int16_t n16 = static_cast<int16_t>(n);
  int16_t state = 0, charge = 0;
  uint32_t ready = 0;
  if (kind == 0) {
    state = ship.interceptors[n].state, charge = ship.interceptors[n].reactor_charge;
    ready = ship.InterceptorReadyTime(n16);
  } else if (kind == 1) {
    state = ship.shuttles[n].state, charge = ship.shuttles[n].reactor_charge;
    ready = ship.ShuttleReadyTime(n16);
  } else {
    state = ship.atvs[n].state, charge = ship.atvs[n].reactor_charge;
    ready = ship.AtvReadyTime(n16);
  }
  // These initial values are what a state without a case below shows.
  int colour = 95;
  const char* token = "HUD_STOLEN";
  switch (state) {
    case 0: token = "HUD_NOT_SCHED"; break;
    case 1: token = "HUD_OPERATIONAL"; break;
    case 2: token = "HUD_DAMAGED"; break;
    case kCraftDestroyed: token = "HUD_DESTROYED", colour = 79; break;
    case 5: token = "HUD_SUSPENDED"; break;
    case kCraftReady:
      if (craft_crew_count(slot) == kLeftNoCrew) token = "HUD_UNMANNED", colour = 96;
      else token = "HUD_READY", colour = 10;
      break;
    case kCraftReadying: token = "HUD_READYING", colour = 111; break;
    case kCraftEngineering: token = "HUD_ENGINEERING", colour = 111; break;
    case kCraftOffline: token = "HUD_OFFLINE"; break;
    case kCraftDeployed: token = "HUD_DEPLOYED"; break;
    default: break;
  }
  // Only these two states have a ready time worth showing, so it is appended for them alone.
  if (state == kCraftReadying || state == kCraftEngineering)
    std::snprintf(s, sizeof s, "%s %5s", translate(token), time_text(ready));
  else
    std::snprintf(s, sizeof s, "%s", translate(token));
  ltext(s, cx, y0 + 16, kLeftAlignBelow, 0, colour);
  // A destroyed craft has its state line and nothing else.
  if (state == kCraftDestroyed) return;

  int y = y0 + 38;
  auto line = [&](const char* caption, const char* value, int value_colour) {
    ltext(translate(caption), cx, y, kLeftAlignRight, 0, 2);
    ltext(value, cx + 2, y, 0, 0, value_colour);
    y += 10;
  };
  std::snprintf(s, sizeof s, "%d%%", charge);
  line("HUD_CHARGE", s, 2);
  const int health = craft_systems_health(slot);
  std::snprintf(s, sizeof s, "%d%%", 100 - health);
  // The text gives damage but the colour is chosen by health: up to 10 percent damage is 99, 11 to
  // 85 is 95, and above that 79.
  line("HUD_DAMAGE", s, health >= 90 ? 99 : health > 14 ? 95 : 79);
  if (kind == 0) {
    static constexpr const char* kMissions[7] = {"HUD_STRIKE", "HUD_INTERCEPT", "HUD_PATROL", "HUD_SAD",
                                                 "HUD_ESCORT", "HUD_CAP",       "HUD_SEAD"};
    // A mission number outside the table is shown with the default text instead of being used as
    // an index.
    const int m = ship.interceptors[n].mission;
    line("HUD_MISSION", translate(m >= 0 && m < 7 ? kMissions[m] : "HUD_DEF"), 2);
    const int16_t pilot = ship.InterceptorPilot(n16), copilot = ship.InterceptorCopilot(n16);
    const char* p = pilot != kNoPerson ? person_name(pilot) : nullptr;
    const char* q = copilot != kNoPerson ? person_name(copilot) : nullptr;
    line("HUD_PILOT", p ? p : "---", 2);
    line("HUD_COPILOT", q ? q : "---", 2);
  } else if (kind == 1) {
    line("HUD_MISSION", ship.ShuttleOrderText(n16), 2);
    int crew = 0;
    for (int k = 0; k < 20; ++k) {
      const CrewMember* m = ship.Person(ship.FindShuttleCrew(n16, static_cast<int16_t>(k)));
      // Being assigned to the shuttle is not enough: a crew member counts only while the
      // compartment number matches, which is 53 for n = 2.
      if (m && m->CompartmentId() == 51 + n) ++crew;
    }
    std::snprintf(s, sizeof s, "%d", crew);
    line("HUD_CREW", s, 2);
    // The hold is reckoned as 2000 units. The free share is rounded down, so the used share rounds
    // up: 1999 free units show 1%.
    std::snprintf(s, sizeof s, "%d%%", 100 - ship.ShuttleFreeCargo(n16) * 100 / 2000);
    line("HUD_CARGO", s, 2);
    const int atv = ship.shuttles[n].atv, drone = ship.shuttles[n].drone;
    // An index of kCarriedCraft or more means that nothing is carried.
    if (atv < kCarriedCraft) std::snprintf(s, sizeof s, "%d (%s)", atv + 1, atv_status_text(atv));
    else std::snprintf(s, sizeof s, "%s", translate("HUD_NONE"));
    line("HUD_ATV", s, 2);
    if (drone < kCarriedCraft) std::snprintf(s, sizeof s, "%d (%s)", drone + 1, ship.drones[drone].StatusText());
    else std::snprintf(s, sizeof s, "%s", translate("HUD_NONE"));
    line("HUD_DRONE", s, 2);
  } else {
    line("HUD_MISSION", ship.AtvStatusText(n16), 2);
    int crew = 0;
    for (int k = 0; k < 4; ++k) crew += ship.FindAtvCrew(n16, static_cast<int16_t>(k)) != kNoPerson ? 1 : 0;
    std::snprintf(s, sizeof s, "%d", crew);
    line("HUD_CREW", s, 2);
    std::snprintf(s, sizeof s, "%d%%", 100 - ship.AtvFreeCargo(n16) * 100 / 500);
    line("HUD_CARGO", s, 2);
    // The ATV has no link to its shuttle here, so the shuttles are searched for one carrying it.
    // Clearing the text first leaves the line empty when none does.
    s[0] = '\0';
    for (int k = 0; k < kCarriedCraft; ++k)
      if (ship.shuttles[k].atv == n) std::snprintf(s, sizeof s, "SC%d:%s", k + 1, craft_status_text(kShuttleFirst + k));
    line("HUD_PLATFORM", s, 2);
  }
}

void left_mfd_craft_list_page(int x0, int x1, int y0, int y1) {
  (void)x1, (void)y1;
  static constexpr const char* kNames[3] = {"IC-%d:", "SC-%d:", "ATV-%d:"};
  for (int row = 0; row < 12; ++row) {
    const int slot = kInterceptorFirst + row, colour = craft_status_colour(slot), x = x0 + 60, y = y0 + 20 + 8 * row;
    char s[16];
    std::snprintf(s, sizeof s, kNames[row / 4], row % 4 + 1);
    ltext(s, x, y, kLeftAlignRight, 0, colour);
    ltext(craft_status_text(slot), x + 2, y, 0, 0, colour);
  }
}

void left_mfd_career_page(int x0, int x1, int y0, int y1) {
  if (!g_player_ship) return;
  const PlayerShip& ship = *g_player_ship;
  const int w = x1 - x0, x = x0 + w / 2 - w / 8;
  // Centres a block 80 pixels high in the box.
  int y = (y0 + y1 - 80) / 2;
  const AcmStep* step = g_acm_step;  // the current scenario step, null none
  int32_t times[3] = {};
  int colours[3] = {95, 95, 95};
  const bool timed = step && g_acm_state != 0;
  if (timed) {
    for (int k = 0; k < 3; ++k) times[k] = step->minutes[k];
    // Time left until the deadline, held at 0 once it has passed.
    const int32_t r = std::max<int32_t>(0, g_acm_deadline - ship.Clock());
    // The state tells which of the three times is running. That one shows the time left, the ones
    // before it are zeroed in colour 8, and the ones after it keep the step's planned minutes. In
    // state 2, for example, the start is 0 and the end counts down.
    if (g_acm_state == 1) {
      times[0] = r, colours[0] = 79;
    } else if (g_acm_state == 2) {
      times[0] = 0, colours[0] = 8, times[1] = r, colours[1] = 79;
    } else if (g_acm_state == 3) {
      times[0] = times[1] = 0, colours[0] = colours[1] = 8, times[2] = r, colours[2] = 99;
    }
  }
  auto line = [&](const char* caption, const char* value, int colour) {
    ltext(translate(caption), x, y, kLeftAlignRight, 0, 7);
    ltext(value, x, y, 0, 0, colour);
    y += 8;
  };
  const bool arena = ship.assignment == kAssignmentArena;
  char s[64];
  if (arena) {
    std::snprintf(s, sizeof s, "%d", step ? step->id : 0);
    line("HUD_A_LEVEL", s, 95);
  } else {
    line("HUD_A_ACM", translate("HUD_STATUS"), 95);
  }
  y += 8;
  // The region index is checked against both ends before it is used, and without a valid one the
  // line shows dashes.
  const bool theatre = step && step->theatre_region >= 0 && step->theatre_region < g_region_count;
  line("HUD_A_THEATRE", theatre ? name_without_z(g_regions[step->theatre_region].locale_name) : "--------", 95);
  static constexpr const char* kTimeCaptions[3] = {"HUD_A_START", "HUD_A_END", "HUD_A_NEXT"};
  for (int k = 0; k < 3; ++k) {
    if (timed) format_game_time(s, times[k]);
    else std::snprintf(s, sizeof s, "---:--:--");
    line(kTimeCaptions[k], s, colours[k]);
  }
  if (!arena) {
    std::snprintf(s, sizeof s, "%d", ship.Violations());
    line("HUD_A_VIO", s, 95);
  }
  std::snprintf(s, sizeof s, "%d", ship.career_points);
  line("HUD_A_EXP", s, 95);
  if (!arena) {
    line("HUD_A_RANK", player_rank_name(), 95);
    line("HUD_A_CAREER", caste_name(g_player_caste), 95);
  }
}

void left_mfd_filter_page(int x, int y) {
  const CraftRecord* c = g_current_craft;
  if (!c) return;
  struct FilterLine {
    const char* text;
    uint32_t mask;
  };
  static constexpr FilterLine kOwnAssets[9] = {
      {"1: DREADHULL", 0x10000},      {"2: INTERCEPTORS", 0x20000}, {"3: SHUTTLECRAFTS", 0x40000},
      {"4: GROUND VEHICLES", 0x80000}, {"5: PROBES", 0x100000},      {"6: PERSONNEL", 0x400000},
      {"7: MINING DRONES", 0x200000}, {"8: ALL", kRadarFilterOwn},  {"9: NONE", kRadarFilterOwn},
  };
  static constexpr FilterLine kTypes[9] = {
      {"1: CRAFT", 0x20},       {"2: RADAR EMISSIONS", 0x100}, {"3: TACTICAL", 0x10},
      {"4: STRATEGIC", 0x40},   {"5: FRIENDLY", 0x4000},       {"6: ENEMY", 0x2000},
      {"7: MISSILE/MINE", 0x200}, {"8: NAVIGATION", 0x8},      {"9: MISCELLANEOUS", 0x1},
  };
  const FilterLine* lines = c->radar_mode == kRadarModeOwnForces ? kOwnAssets : kTypes;
  // Lines sit closer together in the two cockpit views than elsewhere.
  const int step = g_view_state == kViewCockpit || g_view_state == kViewCopilot ? 10 : 12;
  for (int k = 0; k < 9; ++k)
    ltext(lines[k].text, x, y + k * step, 0, 0, (c->radar_filter & lines[k].mask) ? 111 : 68);
}

void interceptor_status_page(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c || g_view_state != kViewCopilot) return;
  gl_fill_rect(x0, y0, x1, y1, 0, 1);
  // Row height scales with the screen: 9 pixels at a height of 480, 18 at 960. The bars are 5
  // pixels lower than the row, so they do not touch.
  const int h = fixed_muldiv(9, g_screen_height, 480);
  const InterceptorRecord* r = craft_interceptor_record(c);
  // Draws one column of captioned bars. A negative first_value leaves out the "IC:" line, yet the
  // bars still start one row down, so both columns line up.
  auto column = [&](int x, int first_value, const char* const* captions, const int* values, int count) {
    int y = y0 + 1;
    if (first_value >= 0) {
      char s[16];
      std::snprintf(s, sizeof s, "%d", first_value);
      ltext("IC:", x, y, kLeftAlignRight, 0, 111);
      ltext(s, x, y, 0, 0, 111);
    }
    for (int k = 0; k < count; ++k) {
      y += h;
      ltext(captions[k], x, y + h / 2 - 1, kLeftAlignRightMiddle, 0, 111);
      bar_gauge(x, y + 1, h - 5, values[k], 0, 2, 0);
    }
  };
  auto ratio = [](int value, int maximum) { return maximum ? value * 100 / maximum : 0; };
  static constexpr const char* kCraftCaptions[6] = {"REACTOR:", "SHIELD:", "ARMOUR:", "HULL:", "INTEGRITY:", "LASER:"};
  // Energy is full at 0x8000 and weapon energy at 30000. Both are multiplied in 64 bits so that
  // the factor of 100 cannot overflow.
  const int craft_values[6] = {
      static_cast<int>(int64_t{c->energy_pool} * 100 / 0x8000),
      ratio(c->shield, c->shield_max),
      ratio(c->armour, c->armour_max),
      r ? r->systems[15].Condition() : 0,
      craft_systems_health(c->craft_slot),
      static_cast<int>(int64_t{c->weapon_energy} * 100 / 30000),
  };
  column(x0 + 50, c->craft_slot, kCraftCaptions, craft_values, 6);
  // An empty seat keeps these values: no life and a full second bar.
  int crew_values[4] = {0, 100, 0, 100};
  if (g_player_ship && r) {
    const int16_t n = static_cast<int16_t>(c->craft_slot - kInterceptorFirst);
    const CrewMember* pilot = g_player_ship->PilotPerson(g_player_ship->InterceptorPilot(n));
    const CrewMember* copilot = g_player_ship->PilotPerson(g_player_ship->InterceptorCopilot(n));
    // The second bar is the reverse of fatigue, so a full bar means a rested crew member.
    if (pilot) crew_values[0] = pilot->Life(), crew_values[1] = 100 - pilot->FatigueFactor();
    if (copilot) crew_values[2] = copilot->Life(), crew_values[3] = 100 - copilot->FatigueFactor();
  }
  static constexpr const char* kCrewCaptions[4] = {"PILOT LF:", "FF:", "COPILOT LF:", "FF:"};
  column(x0 + 160, -1, kCrewCaptions, crew_values, 4);
}

void left_mfd_draw(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  ClipWindow saved;
  // The caller's clip window is put back on both ways out below, and any new return after this
  // point must do the same.
  clip_save(&saved);
  clip_reset();
  if (g_view_state == kViewBridge && !g_hud_hidden) gl_shade_rect(x0, x1, y0, y1, c->left_display_mode == 2 ? 5 : 1);
  else gl_fill_rect(x0, y0, x1, y1, 0, 1);
  // Without power the page code does not run at all, so page and cursor bytes are left as they
  // are.
  if (!craft_power_request(c, 4, 5)) {
    ltext(translate("MALFUNCTION"), (x0 + x1) / 2, (y0 + y1) / 2, kLeftAlignCentre, 1, 4);
    clip_restore(&saved);
    return;
  }
  // Pages receive the box with a margin of 2 pixels, and the noise and interference at the end
  // cover the same inner box.
  x0 += 2, x1 -= 2, y0 += 2, y1 -= 2;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  if (g_self_destruct_ms != 0) {
    left_self_destruct(cx, cy);
  } else {
    switch (left_page_for(c)) {
      case kLeftPageStatus: left_mfd_status_page(x0, x1, y0, y1); break;
      case kLeftPageTarget: left_mfd_target_page(x0, x1, y0, y1, 0); break;
      case kLeftPageCargo: left_mfd_target_page(x0, x1, y0, y1, 1); break;
      case kLeftPageLaunch: left_mfd_launch_page(x0, x1, y0, y1); break;
      case kLeftPageCrew: left_mfd_crew_page(x0, x1, y0, y1); break;
      case kLeftPageCraft: left_mfd_craft_page(x0, x1, y0, y1); break;
      case kLeftPageCraftList: left_mfd_craft_list_page(x0, x1, y0, y1); break;
      case kLeftPageCareer: left_mfd_career_page(x0, x1, y0, y1); break;
      case kLeftPageFilter:
        if (c->kind_capital_ship) left_mfd_filter_page(x0 + 24, y0 + 20);
        else left_mfd_filter_page(x0, y0);
        break;
      default: break;
    }
  }
  // A page may leave a narrower clip window behind, which would cut off the effects that follow.
  clip_reset();
  if (c->object_flags & kObjectEmd) gl_static_noise(x0, y0, x1, y1);
  gl_interference(x0, y0, x1, y1, &c->jolt[kLeftDisplayJolt][0], &c->jolt[kLeftDisplayJolt][1]);
  clip_restore(&saved);
}
