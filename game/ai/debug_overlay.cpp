// The display names of the AI codes, and the debug overlays the flight view draws while the
// debug log is open: the AI block of the viewed object (with its leader's and its navigation
// object's), the class panel, and the three colour tables painted into the frame buffer.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

// ---- the names ----

namespace {

constexpr const char* kUnknown = "UNKNOWN";
constexpr const char* kUnknownManeuver = "UNKNOWN      ";
constexpr size_t kManeuverNameLength = 13;

using CodeName = std::pair<int, const char*>;

#define AI_CODE_VALUE(constant, code, name) code,
#define AI_CODE_NAME(constant, code, name) CodeName{code, name},

// Indexed by code; a code of no list reads `unknown`, a code named twice does not compile.
template <size_t N>
constexpr std::array<const char*, N> name_table(std::initializer_list<CodeName> list, const char* unknown) {
  std::array<const char*, N> names{};
  for (const CodeName& entry : list) {
    if (names[static_cast<size_t>(entry.first)]) throw "two names for one code";
    names[static_cast<size_t>(entry.first)] = entry.second;
  }
  for (const char*& name : names)
    if (!name) name = unknown;
  return names;
}

constexpr size_t kOrderCodes = std::max({AI_ORDER_CODES(AI_CODE_VALUE)}) + 1;
constexpr size_t kActionCodes = std::max({AI_ACTION_CODES(AI_CODE_VALUE)}) + 1;
constexpr size_t kManeuverCodes = std::max({AI_MANEUVER_CODES(AI_CODE_VALUE)}) + 1;
constexpr auto kOrderNames = name_table<kOrderCodes>({AI_ORDER_CODES(AI_CODE_NAME)}, kUnknown);
constexpr auto kActionNames = name_table<kActionCodes>({AI_ACTION_CODES(AI_CODE_NAME)}, kUnknown);
constexpr auto kManeuverNames = name_table<kManeuverCodes>({AI_MANEUVER_CODES(AI_CODE_NAME)}, kUnknownManeuver);

#undef AI_CODE_VALUE
#undef AI_CODE_NAME

// The manoeuvre names line up in the overlay; AVOID COLLISION alone is longer, and kept whole.
constexpr bool maneuver_names_padded() {
  for (std::string_view name : kManeuverNames)
    if (name.size() != kManeuverNameLength && name != "AVOID COLLISION") return false;
  return std::string_view(kUnknownManeuver).size() == kManeuverNameLength;
}
static_assert(maneuver_names_padded());

template <size_t N>
const char* name_of(const std::array<const char*, N>& names, int code, const char* unknown) {
  return code >= 0 && static_cast<size_t>(code) < N ? names[static_cast<size_t>(code)] : unknown;
}

}  // namespace

const char* object_order_name(const DynamicObject* o) {
  if (o->order == kOrderReturnToBase) {
    if (o->home_base == o->owner) return "RTB";
    return o->order_param != 0 ? "SUPPLY" : "DOCK";
  }
  return name_of(kOrderNames, o->order, kUnknown);
}

const char* object_action_name(const DynamicObject* o) { return name_of(kActionNames, o->action, kUnknown); }

const char* object_maneuver_name(const DynamicObject* o) {
  return name_of(kManeuverNames, o->maneuver, kUnknownManeuver);
}

// ---- the overlays ----

namespace {

constexpr int kFont = 2;  // the 5-row font: the long state line stays clear of the class panel
constexpr int kCaptionColour = 14;
constexpr int kTextColour = 15;
constexpr int kLineSpacing = 12;
constexpr int kClassPanelX = 500;
constexpr int kClassPanelLines = 17;
constexpr int kTrackedPerLine = 6;
// The longest text line: 255 characters, and never wider than the font routine takes.
constexpr int kLineBytes = 256;
constexpr int kTextWidthMax = 768;

// A line of text built in a fixed buffer; what does not fit is cut off.
struct LineText {
  char text[kLineBytes] = {};
  size_t length = 0;

  __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
    if (length + 1 >= sizeof text) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text + length, sizeof text - length, format, args);
    va_end(args);
    if (n > 0) length = std::min(length + static_cast<size_t>(n), sizeof text - 1);
  }
};

// Writes the line at (x, row), cut after the last character that ends inside the screen.
void put_line(int x, int row, int colour, const char* text) {
  const int room = std::min(kTextWidthMax, g_screen_width - x);
  char cut[kLineBytes];
  size_t n = 0;
  int width = 0;
  for (; text[n] && n + 1 < sizeof cut; ++n) {
    const char one[2] = {text[n], 0};
    width += drawfont_width(one, kFont);
    if (width > room) break;
    cut[n] = text[n];
  }
  cut[n] = 0;
  drawfont_text(cut, x, row, 0, kFont, colour);
}

__attribute__((format(printf, 4, 5))) void put(int x, int row, int colour, const char* format, ...) {
  LineText line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  put_line(x, row, colour, line.text);
}

const char* model_name(const SpaceObject* o) { return o && o->model && o->model->name ? o->model->name : ""; }

const char* text_or_empty(const char* text) { return text ? text : ""; }

// The regional test of the overlay reads the region on show: the remote view's, else the
// current craft's.
bool surface_on_show() {
  const RegionRecord* r = g_view_region ? g_view_region : g_current_craft ? g_current_craft->region : nullptr;
  return r && r->surface_kind != 0;
}

const RegionRecord* route_destination(const DynamicObject* o) {
  const int d = o->route_destination;
  return d >= 0 && d < g_region_count && g_regions ? &g_regions[d] : nullptr;
}

int32_t le_int32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
int16_t le_int16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The lines under the state of a dynamic object, 12 pixels apart from `row`.
void draw_state_lines(DynamicObject* o, int row) {
  auto next_row = [&row]() {
    const int r = row;
    row += kLineSpacing;
    return r;
  };
  if (SpaceObject* centre = orbit_centre(o)) {
    const Vec3 d = vec_sub(object_world_position(centre), object_world_position(o));
    put(0, next_row(), kTextColour, "ORBIT: %s, RANGE: %ld", object_name(centre),
        static_cast<long>(vec_length(d.x, d.y, d.z)));
  }
  if (o->owner) put(0, next_row(), kTextColour, "LAUNCH PLATFORM: %s", object_name(o->owner));
  if (const char* pilot = o->script_text[kScriptPortrait]) put(0, next_row(), kTextColour, "PILOT: %s", pilot);
  if (o->touched) put(0, next_row(), kTextColour, "Last collided with:%s", object_name(o->touched));
  if (const RegionRecord* r = route_destination(o))
    put(0, next_row(), kTextColour, "Navigating to %s", text_or_empty(region_name(r)));
  if (o->proximity) {
    LineText line;
    int names = 0;
    for (int k = 0; k < o->proximity_length; ++k) {
      const DynamicObject* tracked = o->proximity[k];
      if (!tracked) continue;
      if (names == 0) line.add("Tracking: ");
      line.add(names ? " %s" : "%s", model_name(tracked));
      if (++names == kTrackedPerLine) {
        put_line(0, next_row(), kTextColour, line.text);
        line = LineText{};
        names = 0;
      }
    }
    if (names) put_line(0, next_row(), kTextColour, line.text);
  }
  put(0, next_row(), kTextColour, "SIZE: %d", o->radius);
  if (const ClassRecord* cls = o->object_class; cls && cls->turret_count > 0) {
    LineText line;
    line.add("Turrets (%d): ", cls->turret_count);
    bool first = true;
    for (int k = 0; o->turrets && k < cls->turret_count; ++k) {
      if (!o->turrets[k].target) continue;
      line.add(first ? "%s" : " %s", model_name(o->turrets[k].target));
      first = false;
    }
    put_line(0, next_row(), kTextColour, line.text);
  }
  if (o->towed_by) put(0, next_row(), kTextColour, "TRACTORED BY: %s", object_name(o->towed_by));
}

}  // namespace

void draw_ai_debug(SpaceObject* object, int line, const char* caption) {
  if (!object) return;
  if (!object_is_dynamic(object)) {
    put_line(0, 2 * line + 4, kCaptionColour, caption);
    put(0, 2 * (line + 10), kTextColour, "%s (instance of %s), radius %d", object_name(object), model_name(object),
        object->radius);
    return;
  }
  auto* o = static_cast<DynamicObject*>(object);
  // A block above line 10 adds its neighbours' blocks; theirs, from line 59 and 109, do not.
  if (line < 10) {
    if (o->object_class) draw_class_debug(o->object_class);
    draw_ai_debug(o->leader, line + 50, "LEADER");
    SpaceObject* nav = object_next_nav_object(o);
    if (nav != o) draw_ai_debug(nav, line + 100, "TARGET");
  }
  put_line(0, 2 * (line + 2), kCaptionColour, caption);
  put(0, 2 * (line + 10), kTextColour, "%s(%s)id:%d,way:%d,state:%s,%s,%s,RANGE: %d,SA:%d", object_name(o),
      model_name(o), object_id(o), o->waypoint_value, object_order_name(o), object_action_name(o),
      object_maneuver_name(o), o->steer_distance, g_ai_steer_angle);
  const long speed = vec_length(o->velocity.x, o->velocity.y, o->velocity.z);
  if (surface_on_show())
    put(0, 2 * (line + 16), kTextColour, "speed: %ld,TURN %d,ALT: %d,JINK %d", speed, object_turn(o),
        o->position.z / 9, o->jink_steps);
  else
    put(0, 2 * (line + 16), kTextColour, "speed: %ld,TURN %d,JUMP %d,JINK %d", speed, object_turn(o), o->jump_timer,
        o->jink_steps);
  draw_state_lines(o, 2 * (line + 22));
}

void draw_class_debug(const ClassRecord* c) {
  if (!c) return;
  // The value (+26) and the deceleration (+56) sit in bytes the world leaves unnamed; the
  // cruise speed is the launch speed (+64), the lowest speed a projectile's initial one (+68).
  const int value = le_int16(c->unassigned_26);
  const long deceleration = le_int32(c->unassigned_56);
  LineText panel[kClassPanelLines];
  int k = 0;
  panel[k++].add("ENERGY %d", c->damage);
  panel[k++].add("FLAGS %02X", c->flags);
  panel[k++].add("CLASS %d", c->type);
  panel[k++].add("VALUE %d", value);
  panel[k++].add("ACC %ld", static_cast<long>(c->acceleration));
  panel[k++].add("DEC %ld", deceleration);
  panel[k++].add("VMAX %ld", static_cast<long>(c->max_speed));
  panel[k++].add("VMIN %ld", static_cast<long>(c->projectile_speed));
  panel[k++].add("VCRS %ld", static_cast<long>(c->launch_speed));
  panel[k++].add("SPIN %d,%d,%d", c->turn_step[0], c->turn_step[1], c->turn_step[2]);
  panel[k++].add("RATES %d,%d,%d", c->turn_limit[2], c->turn_limit[1], c->turn_limit[0]);
  panel[k++].add("GRANGE %ld", static_cast<long>(c->weapon_range));
  panel[k++].add("TGCHARGE %ld", static_cast<long>(c->gun_interval_ms));
  panel[k++].add("TMRELOAD %ld", static_cast<long>(c->tube_reload_ms));
  panel[k++].add("TMACQ %ld", static_cast<long>(c->tube_aim_ms));
  panel[k++].add("MIN R %ld", static_cast<long>(c->missile_min_range));
  panel[k++].add("MAX R %ld", static_cast<long>(c->missile_max_range));
  for (int i = 0; i < k; ++i) put_line(kClassPanelX, i * kLineSpacing, kTextColour, panel[i].text);
}

void draw_colour_tables() {
  if (!g_frame_buffer) return;
  // One table row or the ramp per screen row, from column 1, inside the screen.
  const size_t width = static_cast<size_t>(std::clamp(g_screen_width - 1, 0, 256));
  auto paint = [width](int row, const uint8_t* bytes) {
    if (row < g_screen_height) std::memcpy(g_screen_rows[row] + 1, bytes, width);
  };
  for (int i = 0; i < 64; ++i) paint(1 + i, g_shade_table_a[i]);
  uint8_t ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint8_t>(i);
  for (int row = 71; row <= 94; ++row) paint(row, ramp);
  for (int i = 0; i < 64; ++i) paint(100 + i, g_shade_table_b[i]);
  for (int i = 0; i < 64; ++i) paint(180 + i, g_brightness_table[i]);
}
