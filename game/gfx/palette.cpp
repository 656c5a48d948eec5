// Palettes, fades, daylight and the colour tables.
#include "palette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framebuffer.h"
#include "gfx_links.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "render/ramps.h"
#include "render/renderstate.h"

// Keeps the game's 256-colour palette of 6-bit components and derives the lookup tables that remap
// its indices for shade, fog and grey. All routines share the globals below: palette_load fills
// g_palette, palette_apply_climate merges in a climate's colours, and the daylight routines
// recolour parts of it and rebuild the tables that depend on them. init_gmap lays down the base
// shade tables, which climate and daylight then partly overwrite, so it has to run before them.
// Colours reach the display through palette_set_dacs, from the two fades or from a daylight change
// while the picture is faded in.
Palette g_palette = {};
alignas(256) ColourTable g_shade_table_a = {};
alignas(256) ColourTable g_shade_table_b = {};
alignas(256) ColourTable g_brightness_table = {};
uint8_t g_colour_level[256] = {};
// These hold pointers to rows of the shade tables, not copies, so later changes by
// palette_apply_climate or rebuild_grey_ramp show through without a refill. They are null until
// init_gmap has run.
const uint8_t* g_level_rows_a[64][64] = {};
const uint8_t* g_level_rows_b[64][64] = {};
const uint8_t* g_level_rows_min_b[64][64] = {};
uint8_t g_grey_map[256] = {};

// Starts at 1, so a palette_fade_out before the first palette_fade_in returns at once.
int g_palette_faded = 1;
// Real levels lie between 10 and 60; -1 matches none of them and so forces palette_daylight_at to
// rebuild.
int g_daylight_level = -1;
int g_daylight_changed = 0;
int g_time_of_day = 500;
int g_daylight = 63;

namespace {

// While set, it receives the colours in place of the display; null sends them to the display
// again.
SetDacsHook g_dacs_hook = nullptr;

const PaletteRgb kWhiteRgb = {63, 63, 63};

// a x b / c truncated towards zero; the products here stay far inside 32 bits.
int muldiv(int a, int b, int c) { return int((long long)a * b / c); }

int max_component(const PaletteRgb& c) { return std::max({c.r, c.g, c.b}); }

// Half the strongest component gives 0 to 31, so 32 grey entries from kGreyMapBase are enough: 63
// maps to offset 31.
uint8_t grey_of(const PaletteRgb& c) { return uint8_t(kGreyMapBase + (max_component(c) >> 1)); }

// The index in [first, end) nearest to the target colour by squared RGB distance. Ties go to
// the last candidate when prefer_last is set, else to the first.
int nearest_colour(const Palette& pal, int first, int end, int r, int g, int b, bool prefer_last) {
  // An empty range returns first, with no colour compared.
  int best = first, best_d = 0x7FFFFFFF;
  for (int k = first; k < end; ++k) {
    const PaletteRgb& c = pal.entry[k];
    int dr = c.r - r;
    int d = dr * dr;
    if (d > best_d) continue;  // the partial sum already loses
    int dg = c.g - g;
    d += dg * dg;
    if (d > best_d) continue;
    int db = c.b - b;
    d += db * db;
    // The cut-offs above use > and not >=, so a candidate at exactly the best distance still gets
    // here and prefer_last can pick it.
    if (d < best_d || (prefer_last && d == best_d)) {
      best = k;
      best_d = d;
    }
  }
  return best;
}

// Columns a..b of every row: row i < 32 the ramp from c to c + (d - c + 1) i / 32, row i >= 32
// the ramp from c + (d - c + 1)(i - 32) / 32 to d.
void ramp_rows(ColourTable& table, int first_row, int a, int b, int c, int d) {
  // For columns 16 to 63 the span is 48: row 16 runs from 16 to 40, row 32 over the whole ramp,
  // and row 48 from 40 to 63.
  int n = b - a + 1, span = d - c + 1;
  for (int i = first_row; i < 64; ++i) {
    if (i < 32) interpolate_bytes(&table[i][a], c, c + span * i / 32, n);
    else interpolate_bytes(&table[i][a], c + span * (i - 32) / 32, d, n);
  }
}

// The grey columns 16-63 of every row of the ramp table for light level s.
void rebuild_grey_ramp(int s) {
  // Reads g_palette, entries 214 to 223 included, so palette_daylight_at calls this only after
  // relighting them. It writes the same columns as palette_apply_climate; whichever ran last
  // stands.
  auto bright = [](int e, int level) { return max_component(g_palette.entry[e]) * level / 64; };
  int targets[48];
  int full63 = max_component(g_palette.entry[63]);
  for (int k = 0; k <= 38; ++k) {
    int b = std::min(bright(208, s) * k / 38, 63);
    int t;
    if (b > full63) {
      t = 191;
      for (int e = 223; e >= 192; --e)
        if (bright(e, s) <= b) {
          t = e;
          break;
        }
    } else {
      // Entries 16 to 63 are compared at full brightness because daylight dims only entries 160 to
      // 254, while the branch above scales its candidates by the light level. Both scans run
      // downwards and take the highest index that is not brighter than b, with the entry just
      // below the range as the fallback.
      t = 15;
      for (int e = 63; e >= 16; --e)
        if (max_component(g_palette.entry[e]) <= b) {
          t = e;
          break;
        }
    }
    targets[k] = t;
  }
  // The top nine slots skip the search and take entries 215 to 223 directly.
  for (int k = 39; k <= 47; ++k) targets[k] = 176 + k;
  uint8_t n[48];
  for (int j = 0; j < 64; ++j) {
    if (j < 32) interpolate_bytes(n, 0, 48 * j / 32, 48);
    else interpolate_bytes(n, 48 * (j - 32) / 32, 47, 48);
    // n holds slot numbers, not colours. Row 16 spreads slots 0 to 24 over the 48 columns, row 48
    // slots 24 to 47.
    for (int c = 0; c < 48; ++c) g_shade_table_a[j][16 + c] = uint8_t(targets[n[c]]);
  }
}

// One step of a fade: entries 0-159 x step / 5, entries 160-255 x f / 320.
void fade_step(int step, bool white_top, uint8_t out[kPaletteBytes]) {
  // With daylight in force the upper entries end at level / 64 of their colour: at level 60 and
  // step 5, f is 300 and a component of 63 becomes 59. Otherwise f / 320 equals step / 5, the same
  // scale as the lower entries.
  int f = g_daylight_changed ? g_daylight_level * step : step * 64;
  for (int i = 0; i < 256; ++i) {
    const PaletteRgb& c = g_palette.entry[i];
    int num = i < kFogRampFirst ? step : f, den = i < kFogRampFirst ? 5 : 320;
    out[3 * i] = uint8_t(muldiv(c.r, num, den));
    out[3 * i + 1] = uint8_t(muldiv(c.g, num, den));
    out[3 * i + 2] = uint8_t(muldiv(c.b, num, den));
  }
  if (white_top) out[3 * 255] = out[3 * 255 + 1] = out[3 * 255 + 2] = 63;
}

FILE* log_at(int level) { return gfx_debug_log(level); }

// Fetches and checks a palette; false when missing or refused.
bool fetch_usable(const std::string& file_name, PaletteBytes* out) {
  return palette_fetch(file_name, out) && palette_bytes_usable(*out);
}

// DEFAULT.PAL is what every other palette falls back to, so its absence is reported as a
// refusal is; a region palette that is missing is not (it falls back by design).
bool fetch_default(PaletteBytes* out) {
  if (palette_fetch("DEFAULT.PAL", out)) return palette_bytes_usable(*out);
  // A path without a successful fetch means a file was found but could not be read; an empty path
  // is not reported here.
  if (!out->path.empty())
    i_report("Palette %s: not loaded\n", host_run_failure_text(out->path, out->open_error).c_str());
  return false;
}

// A palette's size: a file of at least 768 bytes (more are ignored), a record of 768.
bool palette_size_fits(const PaletteBytes& fetched) {
  const size_t n = fetched.bytes.size();
  return fetched.origin == PaletteOrigin::Library ? n == kPaletteBytes : n >= kPaletteBytes;
}

// The first entry with a component above 63, which no palette of 6-bit colours holds; -1 for
// none. The size must fit.
int first_entry_above_63(const PaletteBytes& fetched) {
  const auto begin = fetched.bytes.begin(), end = begin + kPaletteBytes;
  const auto high = std::find_if(begin, end, [](uint8_t b) { return b > 63; });
  // Three bytes make an entry, so a high byte at offset 100 gives entry 33.
  return high == end ? -1 : int(high - begin) / 3;
}

}  // namespace

void palette_set_dacs_hook(SetDacsHook hook) { g_dacs_hook = hook; }

void palette_set_dacs(int start, int count, const uint8_t* rgb) {
  if (g_dacs_hook) g_dacs_hook(start, count, rgb);
  else gfx_set_dacs(start, count, rgb);
}

// Fewer than 768 bytes return false and leave out untouched; surplus bytes are ignored.
bool read_palette(std::span<const uint8_t> bytes, Palette* out) {
  if (bytes.size() < kPaletteBytes) return false;
  for (int i = 0; i < 256; ++i) {
    // Six bits per component; a larger byte would spill into the next channel on display.
    out->entry[i].r = std::min<uint8_t>(bytes[size_t(3 * i)], 63);
    out->entry[i].g = std::min<uint8_t>(bytes[size_t(3 * i + 1)], 63);
    out->entry[i].b = std::min<uint8_t>(bytes[size_t(3 * i + 2)], 63);
  }
  return true;
}

void write_palette(const Palette& palette, uint8_t out[kPaletteBytes]) {
  for (int i = 0; i < 256; ++i) {
    out[3 * i] = palette.entry[i].r;
    out[3 * i + 1] = palette.entry[i].g;
    out[3 * i + 2] = palette.entry[i].b;
  }
}

// Only a wrong size refuses a palette. Components above 63 are reported and accepted, since
// read_palette caps them.
bool palette_bytes_usable(const PaletteBytes& fetched) {
  size_t n = fetched.bytes.size();
  const std::string name = fetched.origin == PaletteOrigin::File ? host_run_name(fetched.path) : fetched.path;
  if (!palette_size_fits(fetched)) {
    if (fetched.origin == PaletteOrigin::File)
      i_report("Palette %s has %zu bytes, 768 needed: not loaded\n", name.c_str(), n);
    else
      i_report("Palette record %s has %zu bytes, not 768: not loaded\n", name.c_str(), n);
    return false;
  }
  if (const int high = first_entry_above_63(fetched); high >= 0)
    i_report("Palette %s has components above 63, the first in entry %d: they are read as 63\n",
             name.c_str(), high);
  return true;
}

namespace {

// The fault of a palette's bytes, "<file>: <fault>", or "" when they are sound.
std::string fetched_fault(const PaletteBytes& fetched) {
  const std::string name = host_run_name(fetched.path);
  if (!palette_size_fits(fetched))
    return name + ": has " + std::to_string(fetched.bytes.size()) + " bytes, 768 needed";
  if (const int high = first_entry_above_63(fetched); high >= 0)
    return name + ": entry " + std::to_string(high) +
           " has a component above 63, which no palette of 6-bit colours holds";
  return {};
}

}  // namespace

// Returns the fault as text where palette_bytes_usable reports it, and counts a component above 63
// as a fault. A missing file yields an empty string, so the caller has to look at *present to tell
// it from a sound one.
std::string palette_file_fault(const std::string& file_name, bool* present) {
  PaletteBytes fetched;
  *present = palette_fetch(file_name, &fetched);
  return *present ? fetched_fault(fetched) : std::string();
}

std::string palette_default_fault() {
  PaletteBytes fetched;
  if (!palette_fetch("DEFAULT.PAL", &fetched))
    return fetched.path.empty() ? std::string("DEFAULT.PAL: missing")
                                : host_run_failure_text(fetched.path, fetched.open_error);
  return fetched_fault(fetched);
}

// With a name it replaces entries 160 and up, without one entries 0 to 159, so a full palette
// takes both calls. The screen is faded out first and stays so: the new colours show only after
// palette_fade_in. If DEFAULT.PAL fails as well, the old colours stay, but the white entry and the
// grey map are still renewed.
void palette_load(const char* name, int planet) {
  palette_fade_out();
  PaletteBytes fetched;
  Palette file = {};
  if (name) {
    bool open = fetch_usable(std::string(name) + ".PAL", &fetched);
    if (!open) {
      if (FILE* log = log_at(0))
        i_fprintf(log, "%s could not be loaded, using DEFAULT.PAL\n",
                     fetched.path.empty() ? (std::string(name) + ".PAL").c_str() : fetched.path.c_str());
      // Cleared because fetch_default reads the path to choose its report; one left from the
      // region palette could be taken for its own.
      fetched = {};
      open = fetch_default(&fetched);
      planet_textures_invalidate();
    }
    if (open && read_palette(fetched.bytes, &file)) {
      if (FILE* log = log_at(0)) i_fprintf(log, "loading palette %s\n", fetched.path.c_str());
      std::copy(file.entry + kFogRampFirst, file.entry + 256, g_palette.entry + kFogRampFirst);
      g_palette_changed = planet;
      // The climate's colours bring their own fog colour; in the other case entries 160 to 254
      // fade towards white.
      if (planet || gfx_planet_rendering_setting() == 0) palette_region_fog();
      else build_fog_tables(&g_palette, kFogRampFirst, 255, 1, 255, 63, 63, 63);
    }
  } else if (fetch_default(&fetched) && read_palette(fetched.bytes, &file)) {
    if (FILE* log = log_at(0)) i_fprintf(log, "loading palette %s\n", fetched.path.c_str());
    planet_textures_invalidate();
    std::copy(file.entry, file.entry + kFogRampFirst, g_palette.entry);
    build_fog_tables(&g_palette, 1, kFogRampFirst, 1, kFogRampFirst, 63, 63, 63);
  }
  g_palette.entry[kWhite] = kWhiteRgb;
  build_grey_map();
}

void palette_fade_out() {
  if (g_palette_faded) return;
  // Set before the daylight call, so that palette_daylight_at recomputes the colours without
  // sending them to the display ahead of the first step.
  g_palette_faded = 1;
  // Forces a full recompute: with an unchanged level, palette_daylight_at would return with
  // g_daylight_changed at 0 and fade_step would ignore the daylight.
  g_daylight_level = -1;
  palette_daylight();
  uint8_t out[kPaletteBytes];
  for (int step = 5; step >= 0; --step) {
    fade_step(step, false, out);
    palette_set_dacs(0, 256, out);
  }
  gl_clear(0);
  gl_present();
  gfx_forget_cockpit_art();
}

void palette_fade_in() {
  if (!g_palette_faded) return;
  g_daylight_level = -1;
  palette_daylight();
  // Cleared only after the daylight call, which would otherwise put the lit colours on the display
  // before step 0.
  g_palette_faded = 0;
  uint8_t out[kPaletteBytes];
  for (int step = 0; step <= 5; ++step) {
    // Entry 255 is held at full white through the whole fade in, even at step 0 where the other
    // entries are black.
    fade_step(step, true, out);
    palette_set_dacs(0, 256, out);
    gl_present();
  }
}

// Turns the clock into thousandths of a day, 0 to 999: minute 2000 of a 1440-minute day is 560
// minutes in, giving 388. Without a planet or a positive day length the defaults of noon and full
// daylight stay, and it returns 0.
int palette_daylight() {
  g_daylight_changed = 0;
  g_time_of_day = 500;
  g_daylight = 63;
  long long minutes = 0;
  int day_length = 0;
  if (!gfx_daylight_planet(&minutes, &day_length) || day_length <= 0) return 0;
  long long m = minutes % day_length;
  // The remainder of a negative clock is negative; this moves it into the same day range.
  if (m < 0) m += day_length;
  return palette_daylight_at(int(m * 1000 / day_length));
}

int palette_daylight_at(int t) {
  g_daylight_changed = 0;
  g_daylight = 63;
  g_time_of_day = t;
  if (t < 250 || t > 750) g_daylight = 0;
  // The level climbs from 10 at t = 240 to 60 at 290, holds, and falls from 60 at 710 to 10 at
  // 760. At t = 250 it is 20.
  int s = std::clamp(t >= 500 ? 770 - t : t - 230, 10, 60);
  // Small steps of time often give the same level, and the costly rebuild below is then skipped.
  // g_time_of_day and g_daylight are already up to date.
  if (s == g_daylight_level) return 0;
  g_daylight_changed = 1;
  g_daylight_level = s;

  // Red leads the other two channels at low light: level 20 gives red 40 against green and blue
  // 20, while level 60 gives 63 against 60.
  int R = std::clamp(s <= 16 ? 3 * s - 18 : s + 20, 6, 63);
  int G = std::max(s, 6), B = std::max(s, 6);
  int L = 3 * s < 8 ? 2 : 3 * s / 4;
  int rr[12], rg[12], rb[12];
  interpolate_ints(rr, L, R, 11);
  interpolate_ints(rg, L, G, 11);
  interpolate_ints(rb, B, B, 11);
  for (int k = 0; k <= 10; ++k) g_palette.entry[240 + k] = {uint8_t(rr[k]), uint8_t(rg[k]), uint8_t(rb[k])};
  for (int e = 251; e <= 254; ++e) g_palette.entry[e] = g_palette.entry[250];
  // Ground ramps: from each ramp's anchor colour towards the sky colour.
  auto lit_ramp = [&](int anchor, int count, int stride) {
    // Copied by value, because the loop below overwrites the anchor entry itself.
    const PaletteRgb a = g_palette.entry[anchor];
    int tr[11], tg[11], tb[11];
    interpolate_ints(tr, a.r, R, 10);
    interpolate_ints(tg, a.g, G, 10);
    interpolate_ints(tb, a.b, B, 10);
    for (int k = 0; k < count; ++k)
      g_palette.entry[anchor + k] = {uint8_t(tr[stride * k]), uint8_t(tg[stride * k]), uint8_t(tb[stride * k])};
  };
  // Stride 2 takes every second of the ten steps, so five entries cover nearly the same change of
  // colour as ten do in the other ramps.
  lit_ramp(235, 5, 2);
  lit_ramp(214, 10, 1);
  lit_ramp(182, 10, 1);
  // Refreshes the grey map for just the entries recoloured above; the others keep what
  // build_grey_map gave them.
  for (int e : {182, 214, 235, 240})
    for (int k = 0; k < (e == 240 ? 15 : e == 235 ? 5 : 10); ++k) g_grey_map[e + k] = grey_of(g_palette.entry[e + k]);
  rebuild_grey_ramp(s);

  g_palette.entry[kWhite] = kWhiteRgb;
  // The dimming goes into a copy. Were it applied to g_palette, each change of level would darken
  // colours that were already dimmed.
  Palette copy = g_palette;
  int m = std::max(s, 12);
  for (int e = kFogRampFirst; e <= 254; ++e) {
    PaletteRgb& c = copy.entry[e];
    c = {uint8_t(c.r * m / 64), uint8_t(c.g * m / 64), uint8_t(c.b * m / 64)};
  }
  const PaletteRgb fog = copy.entry[kFogColour];
  // Matches against the dimmed colours, since those are what the display shows. Entry 255 is left
  // out both as a column and as a candidate.
  build_fog_tables(&copy, 0, 255, 1, 255, fog.r, fog.g, fog.b);
  if (!g_palette_faded) {
    uint8_t out[kPaletteBytes];
    write_palette(copy, out);
    // Sends entries 160 to 254 only. While faded out nothing is sent, and fade_step applies the
    // light level itself.
    palette_set_dacs(kFogRampFirst, 95, out + 3 * kFogRampFirst);
  }
  gfx_forget_cockpit_art();
  return 1;
}

// Without a current climate the palette and tables stay as they are.
void palette_region_fog() {
  Palette planet;
  if (!terrain_load_palette() || !read_palette(g_terrain_palette, &planet)) return;
  palette_apply_climate(planet);
}

// Takes entries 160 to 223 from the climate and squeezes its 32 entries from 224 into 16, which
// leaves 240 to 254 for the sky colours that daylight computes. Entries 0 to 159 and 240 to 254
// are put back from the old palette.
void palette_apply_climate(const Palette& planet) {
  Palette copy = g_palette;
  g_palette = planet;
  for (int i = 0; i < 16; ++i) g_palette.entry[224 + i] = planet.entry[224 + 2 * i];
  std::copy(copy.entry, copy.entry + kFogRampFirst, g_palette.entry);
  std::copy(copy.entry + 240, copy.entry + 255, g_palette.entry + 240);
  g_palette.entry[kWhite] = kWhiteRgb;
  const PaletteRgb fog = g_palette.entry[kFogColour];
  build_fog_tables(&g_palette, kFogRampFirst, 255, 1, 255, fog.r, fog.g, fog.b);
  ramp_rows(g_shade_table_a, 0, 160, 191, 160, 191);
  ramp_rows(g_shade_table_a, 0, 192, 223, 192, 223);
  // The 32 columns map onto 16 entries, matching the squeeze above.
  ramp_rows(g_shade_table_a, 0, 224, 255, 224, 239);
  ramp_rows(g_shade_table_a, 0, 16, 63, 16, 63);
  ramp_rows(g_shade_table_b, 32, 16, 63, 16, 63);
  // Has to follow the ramp for columns 224 to 255, which writes this cell too.
  g_shade_table_a[32][255] = 223;
}

// Fills columns first to end - 1 of the brightness table: row 0 is black, row 32 the colour
// itself, and rows above it approach the fog colour. A component of 40 with fog 63 looks for 20 in
// row 16 and for 51 in row 48. The palette is only read, and both ends are exclusive.
void build_fog_tables(Palette* palette, int first, int end, int search_first, int search_end,
                      int fog_r, int fog_g, int fog_b) {
  if (FILE* log = log_at(0))
    i_fprintf(log, "Creating fog palette: %d,%d,%d,%d\n", first, end, search_first, search_end);
  first = std::max(first, 0);
  end = std::min(end, 256);
  search_first = std::max(search_first, 0);
  search_end = std::min(search_end, 256);
  // With no candidates nearest_colour would return search_first unchecked, so the tables are left
  // alone.
  if (search_first >= search_end) return;
  const Palette& pal = *palette;
  for (int i = first; i < end; ++i) {
    const PaletteRgb c = pal.entry[i];
    g_brightness_table[32][i] = uint8_t(i);
    for (int j = 1; j < 32; ++j) {
      int r = c.r + (fog_r - c.r) * j / 32, g = c.g + (fog_g - c.g) * j / 32, b = c.b + (fog_b - c.b) * j / 32;
      g_brightness_table[32 + j][i] = uint8_t(nearest_colour(pal, search_first, search_end, r, g, b, true));
    }
  }
  for (int i = first; i < end; ++i) {
    const PaletteRgb c = pal.entry[i];
    for (int j = 0; j < 32; ++j)
      g_brightness_table[j][i] =
          uint8_t(nearest_colour(pal, search_first, search_end, c.r * j / 32, c.g * j / 32, c.b * j / 32, false));
  }
  // Red plus a quarter of it, without green or blue: 63 gives 78.
  for (int i = first; i < end; ++i) g_colour_level[i] = uint8_t(pal.entry[i].r + pal.entry[i].r / 4);
}

// Rows below 32 squeeze each ramp towards its first entry, row 32 is the identity, and rows above
// push towards the ramp's last entry. Running it again discards what climate and daylight wrote
// into the shade tables.
void init_gmap() {
  std::memset(g_shade_table_a, 0, sizeof g_shade_table_a);
  std::memset(g_shade_table_b, 0, sizeof g_shade_table_b);
  for (int i = 0; i < 32; ++i) {
    uint8_t* row = g_shade_table_b[i];
    interpolate_bytes(row + 16, 16, 16 + 3 * i / 2, 48);
    interpolate_bytes(row + 64, 64, 64 + i / 2, 16);
    interpolate_bytes(row + 80, 80, 80 + i / 2, 16);
    interpolate_bytes(row + 96, 96, 96 + i / 4, 8);
    interpolate_bytes(row + 104, 104, 104 + i / 4, 8);
    for (int first = 112; first < 256; first += 16) interpolate_bytes(row + first, first, first + i / 2, 16);
  }
  for (int c = 0; c < 256; ++c) g_shade_table_b[32][c] = uint8_t(c);
  struct Ramp {
    int first, last;
  };
  Ramp ramps[16] = {{16, 63}, {64, 79}, {80, 95}, {96, 103}, {104, 111}};
  int n = 5;
  for (int first = 112; first < 240; first += 16) ramps[n++] = {first, first + 15};
  ramps[n++] = {240, 253};
  for (int row = 33; row < 64; ++row)
    for (int r = 0; r < n; ++r)
      for (int c = ramps[r].first; c <= ramps[r].last; ++c) {
        int p = c - ramps[r].first;
        // Each column moves up by twice its offset in the ramp, capped at the ramp's end so that
        // it never enters the next hue. Column 70 of ramp 64 to 79 aims at 79 and gives 74 in row
        // 47 and 79 in row 63.
        int target = std::min(c + 2 * p, ramps[r].last);
        uint8_t v = uint8_t(c + (target - c) * (row - 31) / 32);
        g_shade_table_a[row][c] = v;
        g_shade_table_b[row][c] = v;
      }
  static const int kStd[][3] = {{0, 0, 0},      {1, 104, 111},  {2, 96, 103},   {3, 102, 104}, {4, 64, 82},
                                {5, 112, 127},  {6, 112, 127},  {9, 176, 185},  {10, 96, 103}, {11, 102, 104},
                                {12, 64, 79},   {13, 116, 121}, {14, 86, 95},   {15, 144, 159}};
  for (int j = 0; j < 64; ++j) {
    // Columns 0 to 14 are single colours without a ramp of their own, so each gets a range to run
    // through as the row rises; this also replaces the identity in row 32.
    for (const auto& s : kStd) g_shade_table_b[j][s[0]] = uint8_t(s[1] + (s[2] - s[1]) * j / 63);
    // Columns 7 and 8 borrow grey columns, so the ramps above must be filled already.
    g_shade_table_b[j][7] = g_shade_table_b[j][58];
    g_shade_table_b[j][8] = g_shade_table_b[j][37];
  }
  std::memcpy(g_shade_table_a, g_shade_table_b, sizeof g_shade_table_a);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      // Two levels pick one row: the larger of them, or the smaller for the min table.
      g_level_rows_a[a][b] = g_shade_table_a[std::max(a, b)];
      g_level_rows_b[a][b] = g_shade_table_b[std::max(a, b)];
      g_level_rows_min_b[a][b] = g_shade_table_b[std::min(a, b)];
    }
}

// Has to run again whenever g_palette changes, as the map stores results and not references.
void build_grey_map() {
  for (int e = 0; e < 256; ++e) g_grey_map[e] = grey_of(g_palette.entry[e]);
}

// Greys the pixels in place inside a box with its corners cut by 10. The first row is inset by 10
// at both sides, the box is at full width from row y1 + 10 to y2 - 10, and then narrows again; the
// right edge is exclusive. It is bounded by the buffer, not by the clip window.
void grey_panel(int x1, int y1, int x2, int y2) {
  if (!g_frame_buffer) return;
  int left = x1 + 10, right = x2 - 10;
  for (int y = y1; y <= y2; ++y) {
    if (y >= 0 && y < g_screen_height) {
      int lo = std::max(left, 0), hi = std::min(right, g_screen_width);
      uint8_t* row = g_screen_rows[y];
      for (int x = lo; x < hi; ++x) row[x] = g_grey_map[row[x]];
    }
    // Runs for rows outside the buffer too, so that a panel partly off screen keeps its shape.
    if (y < y1 + 10) {
      --left;
      ++right;
    } else if (y >= y2 - 10) {
      ++left;
      --right;
    }
  }
}
