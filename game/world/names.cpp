// Names of objects and persons, titles, navigation queries, small texts, and the career score.
#include "world/names.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "ai/ai.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "render/backdrop.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"

// Turns objects, persons, regions and numeric codes into short display texts, finds the navigation
// item an object stands for, and pays career points, money and medals into g_player_ship. Object
// names are built in a small ring of shared buffers, so a returned pointer lasts only for a few
// further calls. Race, caste and post names come from string tables that stay empty until their
// init functions have run, and those must run again after a language change. Scoring starts at
// kill_merit, delivery_reward and capture_reward, which check that a player ship exists before the
// point, money and medal helpers use it. The captured-base count decides when a capture earns an
// extra medal.
int g_bases_captured = 0;

namespace {

// ---- bounded texts ----

// Appends to a kNameLength buffer, cutting what does not fit.
__attribute__((format(printf, 2, 3))) void append_format(char* buffer, const char* format, ...) {
  // The buffer must already hold a terminated string, so callers write '\0' to its first byte
  // before the first append. Capping the length at kNameLength - 1 leaves vsnprintf at least one
  // byte, enough for the terminator even when the buffer is full.
  const size_t used = strnlen(buffer, kNameLength - 1);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer + used, kNameLength - used, format, ap);
  va_end(ap);
}
// The text goes through "%s" so that a percent sign inside a name is not read as a format. A null
// text adds nothing.
void append(char* buffer, const char* text) { append_format(buffer, "%s", text ? text : ""); }

// ---- name tables ----

constexpr const char* kRaceAbbreviations[] = {"MUL", "TER", "EMP", "VES", "CRE", "KAN", "MAN", "ZEL",
                                              "VAL", "FAL", "ZER", "SYR", "DRO", "AST", "---"};
// Indexed by caste number in the same order as the strings set in caste_names_init, so a new caste
// needs an entry in both places.
constexpr const char* kCasteAbbreviations[] = {"MIL", "EXP", "COL", "SCI", "EAR", "POL", "RAI", "INS",
                                               "ASS", "DIP", "MER", "PAR", "HAC", "TRA", "CRI", "COM",
                                               "JOU", "WOR", "TOU", "HAZ", "HAR", "AGG", "ANY"};
constexpr const char* kNoAbbreviation = "---";

// Copies of the texts: a language loaded later replaces the texts that translate gave.
constexpr int kRaceNames = 16;
// Must agree with the number of rows caste_names_init writes, since it fills indices 0 to 22
// without a bounds check.
constexpr int kCasteNames = 23;
constexpr int kPostTitles = 9;
std::string g_race_names[kRaceNames];
std::string g_caste_names[kCasteNames];
std::string g_post_titles[kPostTitles];

// The person tables: 1-19 the named crew's portraits, 21-39 their names, 40-47 the pilots'
// call signs, 48-55 their portraits, 56-63 their voice codes, 64-72 the officers' portraits.
constexpr int kNamedCrew = 19;
// These offsets are the row numbers where each section of g_person_tables begins. Inserting a
// string into one section moves all later sections, and their offsets must move too.
constexpr int kNamedPortraits = 1;
constexpr int kNamedNames = 21;
constexpr int kCallSigns = 40;
constexpr int kPilotPortraits = 48;
constexpr int kVoiceCodes = 56;
constexpr int kOfficerPortraits = 64;
// The null entries at 0 and 20 are padding that keeps the sections at their offsets: portraits
// fill 1 to 19 and the matching names 21 to 39, always 20 rows apart.
constexpr const char* g_person_tables[] = {
    nullptr,
    "ADMIRAL.PCX", "GOVERNOR.PCX", "ENVOY.PCX", "MERCHANT.PCX", "SCIENT.PCX", "CAPTAIN.PCX", "WARDEN.PCX",
    "SMUGGLER.PCX", "ELDER.PCX", "FOREMAN.PCX", "SURGEON.PCX", "AGENT.PCX", "REBEL.PCX", "CORSAIR.PCX",
    "ORACLE.PCX", "WATCHER.PCX", "REPORTER.PCX", "SHIPWRT.PCX", "ACE.PCX",
    nullptr,
    "ADMIRAL HESTRA VOLE", "GOVERNOR AUREL BRANDT", "ENVOY SELMA KIRO", "DOLAN FESK", "DR IVA MARTELL",
    "CAPTAIN RODE ALVIK", "WARDEN ENNA LOR", "JAX PERRIN", "ELDER TOMAS WREN", "FOREMAN GUNNAR HASK",
    "SURGEON LIA TORVE", "AGENT NOLA SPIRE", "CORVIN DALE", "RED KASSIM", "THE ORACLE", "THE WATCHER",
    "MAREN QUILL", "SHIPWRIGHT ARDO PRESS", "TALLIS RUNE",
    "Scorpion", "Nightwing", "Hellraiser", "Roamer", "Lace", "Rogue", "Shadow", "Starfire",
    "SCORPION.PCX", "NIGHTWNG.PCX", "HELLRAIS.PCX", "ROAMER.PCX", "LACE.PCX", "ROGUE.PCX", "SHADOW.PCX",
    "STARFIRE.PCX",
    "SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST",
    "ALTER.PCX", "CE.PCX", "FLO.PCX", "CMO.PCX", "NO.PCX", "CO.PCX", "MO.PCX", "RE.PCX", "TO.PCX"};
// Catches a string added to or dropped from the table, which would shift later sections. It can't
// catch two strings swapped within a section.
static_assert(std::size(g_person_tables) == kOfficerPortraits + kOfficers);

// ---- object names ----

constexpr int kNameBuffers = 4;
// Four buffers let one printf call use up to four object names at once. The fifth call writes over
// the text returned by the first.
char g_name_buffers[kNameBuffers][kNameLength];
// Unsigned, so that wrapping past the top is well defined; as the range is a multiple of four, the
// rotation carries on without a skip.
unsigned g_name_counter = 0;

// The craft slot indexes the label table directly, so the order of the texts has to follow the
// craft slots. Entry 0 is blank because the capital ship is named by ship_name instead.
constexpr int kCraftLabels = kAtvLast + 1;
constexpr const char* kCraftLabelTexts[kCraftLabels] = {"",      "IC-1",  "IC-2",  "IC-3",  "IC-4",
                                                        "SC-1",  "SC-2",  "SC-3",  "SC-4",  "ATV-1",
                                                        "ATV-2", "ATV-3", "ATV-4"};
// The scan progress that counts as 100 percent. For example, a progress of 2097152 gives 2097152 *
// 100 / 8388607, which is shown as 25.
constexpr int64_t kScanSteps = 0x7fffff;

// The commander's ship by its name, else by the language's name for it; a name of blanks is
// none.
void ship_name(char* out) {
  const PlayerShip* p = g_player_ship;
  if (p) {
    // The stored name may fill its whole field without a terminator, so its length is bounded here
    // and passed on as the precision of "%.*s".
    const size_t n = strnlen(p->ship_name, sizeof p->ship_name);
    if (std::any_of(p->ship_name, p->ship_name + n, [](char c) { return c != ' '; })) {
      append_format(out, "%.*s", static_cast<int>(n), p->ship_name);
      return;
    }
  }
  append(out, translate("RESTART_SHIPNAME"));
}

// Roster kinds named by a number within the kind.
struct RosterKind {
  // Both ends are inclusive roster slots.
  int first, last;
  // A function rather than a text, so the title is translated at the time of the call and follows
  // the current language.
  const char* (*title)();
};
const char* title_se() { return translate("INFO_SE"); }
const char* title_fe() { return translate("INFO_FE"); }
const char* title_medic() { return translate("INFO_MEDIC"); }
const char* title_marine() { return translate("INFO_MARINE"); }
const char* title_prisoner() { return translate("INFO_PRISONER"); }
const char* title_intruder() { return translate("INFO_INTRUDER"); }
// The guests' slots, from kFirstGuest to just before kFirstPrisoner, are left out because
// person_name handles them by their own names before it searches this table.
constexpr RosterKind kRosterKinds[] = {
    {kFirstSystemEngineer, kFirstFlightEngineer - 1, title_se}, {kFirstFlightEngineer, kFirstMedic - 1, title_fe},
    {kFirstMedic, kFirstMarine - 1, title_medic},               {kFirstMarine, kFirstGuest - 1, title_marine},
    {kFirstPrisoner, kFirstIntruder - 1, title_prisoner},       {kFirstIntruder, kRosterSlots - 1, title_intruder}};

// Appends the name of a roster slot to a buffer that the caller has already started. Slot 0 is the
// commander, slots below the engineers and the guests use their records' names, and the rest get a
// title and a number counted from 1: the third medic's slot, kFirstMedic + 2, reads as the medic
// title and "#3". A slot without a fitting record adds nothing.
void person_name(int index, char* out) {
  if (index == 0) {
    if (g_player_ship) append_format(out, "%.*s", static_cast<int>(sizeof g_player_ship->name), g_player_ship->name);
    return;
  }
  if (index < kFirstSystemEngineer) {
    // A dynamic_cast of a null record gives null, so this one test covers both an empty slot and a
    // record of another class.
    if (const auto* officer = dynamic_cast<const Officer*>(person_record(index))) append(out, officer->Name());
    return;
  }
  if (index >= kFirstGuest && index < kFirstPrisoner) {
    if (const auto* guest = dynamic_cast<const Guest*>(person_record(index)))
      append_format(out, "%.*s", kGuestNameSize, guest->Name());
    return;
  }
  for (const RosterKind& k : kRosterKinds)
    if (index >= k.first && index <= k.last) append_format(out, "%s #%d", k.title(), index - k.first + 1);
}

const char* class_display_name(int type) {
  // The result is null when the class table is not loaded or the type is outside it. append takes
  // that null, but code that formats the name directly must test it first.
  return g_class_names && type >= 0 && type < g_class_record_count ? g_class_names[type].display_name : nullptr;
}

// The name an object was given itself: its script's, else its class's; no prefix, no scan.
const char* object_own_name(const SpaceObject* o) {
  if (object_is_dynamic(o)) {
    // An empty script text counts as no name and falls through to the class name. The function
    // returns "" rather than null at the end, so kill_merit can compare the result without a
    // check.
    const char* given = static_cast<const DynamicObject*>(o)->script_text[kScriptDisplayName];
    if (given && *given) return given;
  }
  const char* name = class_display_name(o->object_type);
  return name ? name : "";
}

}  // namespace

const char* race_abbreviation(int race) {
  return race >= 0 && race < static_cast<int>(std::size(kRaceAbbreviations)) ? kRaceAbbreviations[race]
                                                                            : kNoAbbreviation;
}
const char* caste_abbreviation(int caste) {
  return caste >= 0 && caste < static_cast<int>(std::size(kCasteAbbreviations)) ? kCasteAbbreviations[caste]
                                                                              : kNoAbbreviation;
}

// Returns either a fixed craft label or one of the shared buffers, so callers must copy a name
// they want to keep. The order of the tests matters: own craft come first, so they are never
// hidden behind a scan percentage, and the class name is the last resort.
const char* object_display_name(const SpaceObject* o, int with_prefix) {
  // The counter moves on even when the result is a fixed label or the empty name of a null object,
  // so those calls use up a buffer as well.
  char* out = g_name_buffers[g_name_counter++ % kNameBuffers];
  out[0] = '\0';
  if (!o) return out;
  const int slot = craft_index_of(o);
  if (slot > kCraftCapitalShip && slot < kCraftLabels) return kCraftLabelTexts[slot];
  if (slot == kCraftCapitalShip) {
    ship_name(out);
    return out;
  }
  if (o->flags & kObjectFlagProjectile) {
    append(out, translate("INFO_LASER"));
    return out;
  }
  if (object_is_dynamic(o)) {
    const auto* d = static_cast<const DynamicObject*>(o);
    // The percentage stands in for the name until scan_progress equals kScanComplete, the value
    // object_scan_percent stores once a scan is full. A nonzero gfx_debug_log(0) skips this and
    // shows the name at once.
    if (!gfx_debug_log(0) && d->scan_progress != kScanComplete) {
      append_format(out, "%lld%%", static_cast<long long>(d->scan_progress * int64_t{100} / kScanSteps));
      return out;
    }
    // With race 1 and caste 0 this writes "TER/MIL " and the name is appended after it.
    if (with_prefix) append_format(out, "%s/%s ", race_abbreviation(d->race), caste_abbreviation(d->caste));
    const char* given = d->script_text[kScriptDisplayName];
    if (given && *given) {
      append(out, given);
      return out;
    }
    if (d->roster_slot >= 0 && d->roster_slot < kRosterSlots) {
      // Clears the race and caste prefix written above, so persons are shown by name alone even
      // when a prefix was asked for.
      out[0] = '\0';
      person_name(d->roster_slot, out);
      return out;
    }
  }
  if (const NavItem* item = object_location(o)) {
    // Jump points are shown by the item's second name, and other items except debris by the first.
    if (item->type == kNavJumpFirst || item->type == kNavJumpLast) append(out, item->name2);
    else if (item->type == kNavDebris) append(out, translate("INFO_DEBRIS_FIELD"));
    else append(out, item->name1);
    return out;
  }
  for (int i = 0; i < kProbeSlots; ++i)
    if (g_craft[kCraftCapitalShip].probes[i].object == o) {
      // Probes are numbered from 1 on screen, so slot 0 reads as 1.
      append_format(out, "%s %d", class_display_name(o->object_type) ? class_display_name(o->object_type) : "", i + 1);
      return out;
    }
  // A dynamic object with neither a script name nor a roster slot ends here with its prefix still
  // in the buffer, so its class name follows the prefix.
  append(out, class_display_name(o->object_type));
  return out;
}

const char* object_name(const SpaceObject* o) { return object_display_name(o, 1); }
const char* object_plain_name(const SpaceObject* o) { return object_display_name(o, 0); }

// ---- speakers, portraits, ranks ----

const char* const kAlterEgoName = "VALEN ORTH";

// Named crew have negative person numbers. Person -1 gives row 1 - 1 + 1 = 1 and person -19 gives
// row 19; numbers outside that range give null.
const char* named_crew_portrait(int person) {
  return person <= -1 && person >= -kNamedCrew ? g_person_tables[kNamedPortraits - 1 - person] : nullptr;
}
const char* named_crew_name(int person) {
  return person <= -1 && person >= -kNamedCrew ? g_person_tables[kNamedNames - 1 - person] : nullptr;
}

// The sign and range of the number pick the source: 0 is the commander, small positive numbers are
// officers shown by post, the pilot range gives call signs, and negative numbers are named crew.
// Anything else is an outside speaker, who gets g_external_speaker_name if it is set.
const char* speaker_name(int person) {
  if (person == 0) return g_player_ship ? g_player_ship->CommanderName() : "";
  if (person >= 1 && person < kOfficers) return post_title(person);
  if (person >= kFirstPilot && person < kFirstPilot + kPilots) return g_person_tables[kCallSigns + person - kFirstPilot];
  if (const char* name = named_crew_name(person)) return name;
  if (g_external_speaker_name) return g_external_speaker_name;
  return translate("INFO_EXTERNAL");
}

// The reverse of the portrait tables, ignoring case; its result uses the same numbering that
// speaker_name takes. Officer 0 and an unknown file both give 0, so a caller can't tell them apart
// from the result.
int person_by_portrait(const char* file) {
  if (!file) return 0;
  for (int i = 0; i < kOfficers; ++i)
    if (strcasecmp(file, g_person_tables[kOfficerPortraits + i]) == 0) return i;
  for (int i = 0; i < kPilots; ++i)
    if (strcasecmp(file, g_person_tables[kPilotPortraits + i]) == 0) return kFirstPilot + i;
  for (int i = 1; i <= kNamedCrew; ++i)
    if (strcasecmp(file, named_crew_portrait(-i)) == 0) return -i;
  return 0;
}

// Takes a pilot number counted from 0, not a roster slot. An invalid number gives "", whereas the
// portrait functions give null.
const char* pilot_voice_code(int pilot) {
  return pilot >= 0 && pilot < kPilots ? g_person_tables[kVoiceCodes + pilot] : "";
}

const char* officer_portrait(int person) {
  return person >= 0 && person < kOfficers ? g_person_tables[kOfficerPortraits + person] : nullptr;
}
const char* pilot_portrait(int pilot) {
  return pilot >= 0 && pilot < kPilots ? g_person_tables[kPilotPortraits + pilot] : nullptr;
}

const char* player_rank_name() {
  // Without a player ship the value is -1, which falls to the civilian title like an unknown rank
  // does.
  switch (g_player_ship ? g_player_ship->rank : -1) {
    case 0: return translate("INFO_RANK_COMMANDER");
    case 1: return translate("INFO_RANK_FLEET_COMMANDER");
    case 2: return translate("INFO_RANK_STRATEGIC_COMMANDER");
    case 3: return translate("INFO_RANK_TACOPS_COMMANDER");
    case 4: return translate("INFO_RANK_SUPREME_COMMANDER");
    default: return translate("INFO_RANK_CIVILIAN");
  }
}

// Assigning to std::string copies each translation, so the names outlive the language texts they
// came from. Run it again after another language is loaded, or the old names stay.
void race_names_init() {
  std::string* r = g_race_names;
  r[0] = translate("INFO_R_MIX");
  r[1] = translate("INFO_R_TER");
  r[2] = translate("INFO_R_EMP");
  r[3] = translate("INFO_R_VES");
  r[4] = translate("INFO_R_CRE");
  r[5] = translate("INFO_R_KAN");
  r[6] = translate("INFO_R_MAN");
  r[7] = translate("INFO_R_ZEL");
  r[8] = translate("INFO_R_VAL");
  r[9] = translate("INFO_R_FAL");
  r[10] = translate("INFO_R_ZER");
  r[11] = translate("INFO_R_SYR");
  r[12] = translate("INFO_R_DRO");
  r[13] = translate("INFO_R_AST");
  // Race 14 has no name, in line with its "---" abbreviation.
  r[14].clear();
  r[15] = translate("INFO_R_MAX");
}

void caste_names_init() {
  std::string* c = g_caste_names;
  c[0] = translate("INFO_U_MIL");
  c[1] = translate("INFO_U_EXP");
  c[2] = translate("INFO_U_COL");
  c[3] = translate("INFO_U_SCI");
  c[4] = translate("INFO_U_EAR");
  c[5] = translate("INFO_U_POL");
  c[6] = translate("INFO_U_RAI");
  c[7] = translate("INFO_U_INS");
  c[8] = translate("INFO_U_ASS");
  c[9] = translate("INFO_U_DIP");
  c[10] = translate("INFO_U_MER");
  c[11] = translate("INFO_U_PAR");
  c[12] = translate("INFO_U_HAC");
  c[13] = translate("INFO_U_TRA");
  c[14] = translate("INFO_U_CRI");
  c[15] = translate("INFO_U_COM");
  c[16] = translate("INFO_U_JOU");
  c[17] = translate("INFO_U_WOR");
  c[18] = translate("INFO_U_TOU");
  c[19] = translate("INFO_U_HAZ");
  c[20] = translate("INFO_U_HARMLESS");
  c[21] = translate("INFO_U_AGGRESSIVE");
  c[22] = translate("INFO_U_ANYCASTE");
}

// The row is the officer's person number, because speaker_name passes that number straight to
// post_title.
void post_titles_init() {
  std::string* t = g_post_titles;
  t[0] = translate("INFO_MOTHER");
  t[1] = translate("INFO_CE");
  t[2] = translate("INFO_FO");
  t[3] = translate("INFO_COMMS");
  t[4] = translate("INFO_NO");
  t[5] = translate("INFO_COMBAT");
  t[6] = translate("INFO_MO");
  t[7] = translate("INFO_RE");
  t[8] = translate("INFO_TO");
}

// The pointer belongs to the stored string and may become invalid when race_names_init next runs.
// Before the first run each race gives "".
const char* race_name(int race) { return race >= 0 && race < kRaceNames ? g_race_names[race].c_str() : ""; }
const char* caste_name(int caste) { return caste >= 0 && caste < kCasteNames ? g_caste_names[caste].c_str() : ""; }
const char* post_title(int post) { return post >= 0 && post < kPostTitles ? g_post_titles[post].c_str() : ""; }

// ---- persons as objects ----

CrewMember* person_record(int index) {
  // The range is checked on the full int before the cast to int16_t, so a large index can't wrap
  // round to a valid slot.
  return g_player_ship && index >= 0 && index < kRosterSlots ? g_player_ship->Person(static_cast<int16_t>(index))
                                                             : nullptr;
}

const char* person_model_name(int index) {
  if (index >= kFirstPilot && index < kFirstSystemEngineer) return "PILOTA.3DC";
  // Marines get one of two models at random, so asking twice for the same slot may give different
  // files. Each such call also takes a number from the shared crt_rand sequence.
  if (index >= kFirstMarine && index < kFirstGuest) return crt_rand() % 2 ? "MARINEA.3DC" : "MARINEB.3DC";
  return "PERSONA.3DC";
}

// ---- navigation items ----

NavItem* object_location(const SpaceObject* o) {
  // Dynamic objects, projectiles and objects without a region are never navigation items, and the
  // rest depends on their region being set.
  if (!o || object_is_dynamic(o) || (o->flags & kObjectFlagProjectile) || !o->region) return nullptr;
  const RegionRecord* r = o->region;
  // A region's items have consecutive type ids from first_location_id. With a first id of 500,
  // type 503 is item 3, while type 499 wraps to 4294967295 and fails the single comparison below,
  // so ids under the range need no test of their own. The result points into the region's own
  // array and is not a copy.
  const unsigned slot = static_cast<unsigned>(o->object_type - r->first_location_id);
  return slot < static_cast<unsigned>(r->nav_count) ? &r->nav_items[slot] : nullptr;
}

int object_location_kind(const SpaceObject* o) {
  const NavItem* item = object_location(o);
  // -1 stands for an object that is no navigation item.
  return item ? item->type : -1;
}

bool location_type_is_planetary(int kind) { return kind >= kNavPlanetFirst && kind <= kNavPlanetLast; }

int object_at_planetary_location(const SpaceObject* o) {
  return location_type_is_planetary(object_location_kind(o)) ? 1 : 0;
}

int object_at_jump_location(const SpaceObject* o) {
  const int kind = object_location_kind(o);
  return kind >= kNavJumpFirst && kind <= kNavJumpLast ? 1 : 0;
}

RegionRecord* object_location_region(const SpaceObject* o) {
  const NavItem* item = object_location(o);
  // Only the first destination is taken, and an item without destinations gives null.
  return item && item->destination_count > 0 && item->destinations ? item->destinations[0] : nullptr;
}

// Looks up the way down to a surface region: it searches the active regions for the item whose
// first destination is that region and returns the item's type id. This is the id object_location
// turns back into the item. Zero means that the region is no surface or that no active region
// leads to it.
int surface_region_nav_id(const RegionRecord* region) {
  if (!region || region->surface_kind == 0) return 0;
  for (const RegionRecord* r = g_active_regions; r; r = r->next)
    for (int i = 0; i < r->nav_count; ++i) {
      const NavItem& item = r->nav_items[i];
      if (item.destination_count > 0 && item.destinations[0] == region) return i + r->first_location_id;
    }
  return 0;
}

int object_type_flags(const SpaceObject* o) {
  if (!o) return 0;
  // Navigation items get fixed flags by kind and never reach the class table, so a kind outside
  // the three groups gives 0.
  if (object_location(o)) {
    const int kind = object_location_kind(o);
    if (location_type_is_planetary(kind)) return 4226;
    if (kind >= kNavJumpFirst && kind <= kNavJumpLast) return 4106;
    if (kind > kNavJumpLast && kind <= kNavDebris) return 4099;
    return 0;
  }
  return g_class_names && o->object_type < g_class_record_count ? g_class_names[o->object_type].type_flags : 0;
}

// Not a pure query: it may write to the object. Static objects count as fully known.
int object_scan_percent(SpaceObject* o) {
  if (!o) return 0;
  if (!object_is_dynamic(o)) return 100;
  auto* d = static_cast<DynamicObject*>(o);
  // Classes with the radar flag are known at once, whatever their progress. Storing kScanComplete
  // also makes object_display_name switch from the percentage to the name.
  if ((object_type_flags(o) & kClassFlagRadar) || d->scan_progress >= kScanSteps) {
    d->scan_progress = kScanComplete;
    return 100;
  }
  // The division rounds down, so a progress one step short of full still gives 99.
  return static_cast<int>(d->scan_progress * int64_t{100} / kScanSteps);
}

// ---- texts ----

const char* probe_state_text(const ProbeSlot* slot) {
  switch (slot ? slot->state : -1) {
    case 0: return translate("INFO_PS_NON");
    case 1: return translate("INFO_PS_RDY");
    case 2: return translate("INFO_PS_NAV");
    case 3: return translate("INFO_PS_ORB");
    default: return translate("INFO_PS_DEF");
  }
}

void probe_slot_label(int slot, char* buffer) {
  buffer[0] = '\0';
  append_format(buffer, "%s %d ", translate("INFO_PROBE"), slot + 1);
  // An invalid slot keeps the title and number already written and skips the item, which protects
  // the array access below.
  if (slot < 0 || slot >= kProbeSlots) return;
  // The item code picks the probe's type text; with any other item the label ends after the
  // number.
  switch (g_craft[kCraftCapitalShip].probes[slot].item) {
    case 196: append(buffer, translate("INFO_SPLR")); break;
    case 197: append(buffer, translate("INFO_SPMR")); break;
    case 198: append(buffer, translate("INFO_SPSR")); break;
    default: break;
  }
}

namespace {
// While the slow blink is on, the first colon becomes "$", which the HUD font leaves blank.
void blink_colon(char* buffer) {
  // Changes the finished text in place, so it has to run after the last append.
  if (g_slow_blink != 1) return;
  if (char* colon = std::strchr(buffer, ':')) *colon = '$';
}
}  // namespace

void local_time_text(const RegionRecord* region, char* buffer) {
  buffer[0] = '\0';
  const int day = region_day_length(region);
  if (day <= 0) {
    append(buffer, translate("INFO_NO_PLANET"));
    return;
  }
  // The game time is reduced to minutes into the region's own day, so the result is below the day
  // length.
  const uint32_t t = static_cast<uint32_t>(g_game_minutes) % static_cast<uint32_t>(day);
  // Stretches the local day to 24 hours. With a day of 600 minutes and 1450 game minutes, t is 250
  // and m is 250 * 1440 / 600 = 600, shown as 10:00. The product is taken in 64 bits because long
  // days would overflow 32.
  int64_t m = int64_t{t} * 60 * 24 / day;
  if (m > kMinutesPerDay) m = 0;
  append_format(buffer, "%02ld:%02ld %s", static_cast<long>(m / 60), static_cast<long>(m % 60), translate("INFO_LOCAL"));
  blink_colon(buffer);
}

void clock_text(char* buffer) {
  buffer[0] = '\0';
  // Without a player ship the text stays empty, and blink_colon then finds no colon to change.
  if (g_player_ship) append(buffer, date_time_text(static_cast<uint32_t>(g_player_ship->Clock())));
  blink_colon(buffer);
}

const char* time_compression_text() {
  static constexpr const char* kTexts[] = {"/8", "/4", "/2", "x1", "x2", "x4", "x8", "x16", "x32"};
  // Shifts the setting to a table index: -3 gives "/8", 0 gives "x1" and 5 gives "x32". Values
  // beyond these give "".
  const int i = g_time_compression + 3;
  return i >= 0 && i < static_cast<int>(std::size(kTexts)) ? kTexts[i] : "";
}

// Turns a waypoint order code into its label. Some labels are fixed English texts that do not pass
// through translate, and a code with no case here reads "UNASSIGNED".
const char* waypoint_action_text(int code) {
  switch (code) {
    case 201: return translate("INFO_W_PROCEED");
    case 202: return translate("INFO_W_WAIT");
    case 203: return translate("INFO_WI_STRIKE");
    case 204: return translate("INFO_WI_INTERCEPT");
    case 205: return translate("INFO_WI_CAP");
    case 207: return translate("INFO_WI_SAD");
    case 208: return translate("INFO_WI_SEAD");
    case 209: return translate("INFO_WI_ESCORT");
    case 210: return translate("INFO_WI_PATROL");
    case 211: return translate("INFO_WI_REPEAT");
    case 212: return translate("INFO_WS_DEL_CARGO");
    case 213: return translate("INFO_WS_DEL_TEAM");
    case 214: return translate("INFO_WS_DEL_DRN");
    case 215: return translate("INFO_WS_DEL_ATV");
    case 216: return translate("INFO_WS_COL_CARGO");
    case 217: return translate("INFO_WS_COL_TEAM");
    case 218: return translate("INFO_WS_COL_DRN1");
    case 219: return translate("INFO_WS_COL_DRN2");
    case 220: return translate("INFO_WS_COL_DRN3");
    case 221: return translate("INFO_WS_COL_DRN4");
    case 222: return translate("INFO_WS_COL_ATV1");
    case 223: return translate("INFO_WS_COL_ATV2");
    case 224: return translate("INFO_WS_COL_ATV3");
    case 225: return translate("INFO_WS_COL_ATV4");
    case 226: return translate("INFO_WT_SAR");
    case 227: return translate("INFO_WT_RESUPPLY");
    case 228: return translate("INFO_WT_REFUEL");
    case 229: return translate("INFO_WT_REPAIR");
    case 230: return translate("INFO_WT_EXTRACT");
    case 231: return "MINELAY";
    case 232: return translate("INFO_WT_COVERT");
    case 233: return "TOW";
    case 234: return "DEFEND";
    case 235: return "CARGOSWEEP";
    case 236: return "MINESWEEP";
    case 237: return translate("HALT (KEEP RADIO SILENCE)");
    case 238: return translate("INFO_WP_SHUTDOWN");
    case 239: return translate("INFO_WP_SILENT");
    case 240: return translate("INFO_WP_TACTICAL");
    case 241: return translate("INFO_WP_RESEARCH");
    case 242: return translate("INFO_WP_DETACH");
    case 243: return translate("INFO_WP_ORBIT");
    case 244: return translate("INFO_WP_DESTRUCT");
    case 245: return translate("INFO_W_LAND");
    default: return "UNASSIGNED";
  }
}

// ---- scoring ----

namespace {

constexpr int kRaceZeratha = 10;
constexpr int kCasteInsurgent = 7;
constexpr int kCasteDiplomat = 9;

// Points by class type for a kill: A a race-10 victim, B a caste-7 victim, C a hostile, D a
// friend (penalties) for an own killer; E a friend killed by no own craft in the patrol area.
struct MeritRow {
  int type;
  // Columns a to c are gains and d and e are losses; the values carry their own sign, so callers
  // add them as they are.
  int a, b, c, d, e;
};
// The rows are found by searching for the type, so gaps between types are fine and a type that is
// not listed is worth 0 points.
constexpr MeritRow kMerits[] = {
    {3, 10, 10, 10, -10, -10},         {9, 15, 10, 10, -10, -15},
    {11, 15, 15, 10, -10, -25},        {13, 10, 10, 15, -15, -25},
    {14, 25, 25, 20, -20, -15},        {15, 150, 100, 75, -75, -115},
    {17, 75, 75, 65, -65, -100},       {18, 25, 25, 15, -15, -25},
    {19, 15, 15, 10, -10, -15},        {21, 25, 10, 20, -20, -30},
    {22, 25, 15, 10, -10, -15},        {23, 250, 175, 150, -150, -225},
    {24, 1000, 750, 650, -650, -975},  {25, 250, 175, 200, -200, -300},
    {26, 5000, 3500, 2000, -2000, -3000}};
// The order must match the values array in merit, which uses the enumerator as an index. For
// example, type 24 with kMeritB gives 750.
enum MeritColumn { kMeritA, kMeritB, kMeritC, kMeritD, kMeritE };

int merit(int type, MeritColumn column) {
  for (const MeritRow& r : kMerits)
    if (r.type == type) {
      const int values[] = {r.a, r.b, r.c, r.d, r.e};
      return values[column];
    }
  return 0;
}

// Points and money of a delivered craft by class type 21-24: race 10, caste 7, hostile, and a
// wreck (retreat condition 15 or less).
struct Reward {
  int points;
  int money;
};
constexpr int kDeliveryTypeFirst = 21;
// The class type minus 21 is the index, so type 23 of race 10 earns 100 points and 15000 money.
// The four tables need equal lengths, as delivery_reward checks the index against this one only.
constexpr Reward kDeliveryZeratha[] = {{50, 2500}, {35, 1000}, {100, 15000}, {500, 150000}};
constexpr Reward kDeliveryInsurgent[] = {{35, 1500}, {25, 750}, {65, 10000}, {350, 100000}};
constexpr Reward kDeliveryHostile[] = {{25, 1000}, {20, 500}, {55, 7500}, {250, 75000}};
constexpr Reward kDeliveryWreck[] = {{50, 2500}, {50, 750}, {100, 15000}, {250, 100000}};
constexpr int kWreckCondition = 15;

// Medals for the bases captured: the count reached, the bonus points and the medal.
struct CaptureMedal {
  int bases;
  int points;
  int medal;
};
constexpr int kCapturePoints = 5000;
constexpr int kMedalCombatShield = 6;
// Paid on top of the points for each capture. The third base brings 5000 + 10000 points and the
// medals 6 and 5.
constexpr CaptureMedal kCaptureMedals[] = {{3, 10000, 5}, {6, 20000, 3}, {9, 30000, 1}, {10, 50000, 0}};

// Castes that never earn a base.
bool caste_takes_no_bases(int caste) { return caste == 6 || caste == 7 || caste == 10 || caste == 14; }

// Career points sum in 64 bits and stay within the record's int32; money stops at its top.
void add_points(int64_t points) {
  // g_player_ship must not be null here or in the two helpers below; the public reward functions
  // test it first.
  PlayerShip* p = g_player_ship;
  // Widening before the sum avoids signed overflow: 2147480000 plus 5000 is held at 2147483647
  // instead of turning negative.
  const int64_t sum = int64_t{p->career_points} + points;
  p->career_points = static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
void add_money(int64_t money) {
  PlayerShip* p = g_player_ship;
  p->money = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{p->money} + money, 0, std::numeric_limits<uint32_t>::max()));
}
void add_medal(int medal) {
  uint16_t& count = g_player_ship->medals[medal];
  // A full counter stays at 65535, since one more would wrap it to zero and lose the medals.
  if (count < std::numeric_limits<uint16_t>::max()) ++count;
}

// The craft the player flies decides the player's race and caste.
const DynamicObject* player_craft() { return g_current_craft ? g_current_craft : &g_craft[kCraftCapitalShip]; }

bool in_capital_patrol_area(const SpaceObject* o) {
  // An object without a region counts as outside the patrol area.
  return o->region && region_in_patrol_list(o->region->index, &g_craft[kCraftCapitalShip]);
}

}  // namespace

int region_in_patrol_list(int region_index, const DynamicObject* o) {
  if (!o || !o->patrol_regions) return 0;
  for (int i = 0; i < o->patrol_region_count; ++i)
    if (o->patrol_regions[i] == region_index) return 1;
  return 0;
}

// Settles the points for one destroyed craft, and the first rule that fits ends the matter. The
// specially named victims come first, then the patrol area rules, then kills by own craft, and
// last the loss of friends to others. The killer may be null.
void kill_merit(DynamicObject* victim, SpaceObject* killer) {
  if (!victim || !g_player_ship) return;
  const CraftRecord* ship = &g_craft[kCraftCapitalShip];
  // The caste comes from the craft being flown, while hostility and the patrol area are judged
  // from the capital ship. The two can differ when the player flies another craft.
  const int player_caste = player_craft()->caste;
  const bool patrol_area = in_capital_patrol_area(victim);
  // A mission's own name, never the displayed one with its prefix or scan.
  const char* name = object_own_name(victim);
  if (strcasecmp(name, "ASTCOMHQ") == 0) {
    if (player_caste == 0 && patrol_area) add_points(-25000);
    // Returns even when no points were taken, so this victim never reaches the ordinary kill
    // rules.
    return;
  }
  // The test for a null killer is needed because g_current_craft can be null too, and two nulls
  // would compare equal and pay the bonus.
  if (std::strcmp(name, "ZERATHA") == 0 && killer && killer == g_current_craft) {
    add_points(25000);
    return;
  }
  if (patrol_area) {
    // Inside the patrol area only a player of caste 0 is scored at all; for other castes even
    // kills by own craft end here without points.
    if (player_caste != 0) return;
    if (victim->caste == kCasteDiplomat) {
      // Charged whoever the killer was, because the killer has not been looked at yet.
      add_points(-5000);
      return;
    }
  }
  const int type = object_class_type(victim);
  if (killer && object_is_dynamic(killer) && object_is_own_craft(static_cast<const DynamicObject*>(killer))) {
    // The first match decides, so a hostile victim of race 10 is paid from column A and not C. A
    // victim who fits no column leaves -1 and goes on to the checks below.
    int column = -1;
    if (victim->race == kRaceZeratha) column = kMeritA;
    else if (victim->caste == kCasteInsurgent && player_caste != kCasteInsurgent) column = kMeritB;
    else if (object_is_hostile(ship, victim)) column = kMeritC;
    else if (object_is_friendly(ship, victim)) column = kMeritD;
    if (column >= 0) {
      add_points(merit(type, static_cast<MeritColumn>(column)));
      // Returning here keeps a friend killed by an own craft from being charged a second time
      // through column E.
      return;
    }
  }
  if (player_caste != 0 || !patrol_area) return;
  if (victim->caste == kCasteDiplomat) add_points(-500);
  else if (object_is_friendly(ship, victim)) add_points(merit(type, kMeritE));
}

void delivery_reward(DynamicObject* o) {
  if (!o || !g_player_ship) return;
  const int i = object_class_type(o) - kDeliveryTypeFirst;
  // Craft outside types 21 to 24 earn nothing, and the test must come before the tables are
  // indexed.
  if (i < 0 || i >= static_cast<int>(std::size(kDeliveryZeratha))) return;
  const int player_caste = player_craft()->caste;
  const Reward* table = nullptr;
  // The order sets the price when several cases apply. The first two need a player of caste 0; for
  // other castes such a craft can still be paid as hostile. A poor condition counts only when none
  // of the cases above it fits.
  if (player_caste == 0 && o->race == kRaceZeratha) table = kDeliveryZeratha;
  else if (player_caste == 0 && o->caste == kCasteInsurgent) table = kDeliveryInsurgent;
  else if (object_is_hostile(&g_craft[kCraftCapitalShip], o)) table = kDeliveryHostile;
  else if (o->lowest_condition <= kWreckCondition) table = kDeliveryWreck;
  if (!table) return;
  add_points(table[i].points);
  add_money(table[i].money);
}

void capture_reward(DynamicObject* o) {
  if (!o || !g_player_ship || object_class_type(o) != kClassTypeBase) return;
  const DynamicObject* player = player_craft();
  if (caste_takes_no_bases(player->caste)) return;
  // Both sides must regard each other as hostile, so a base whose hostility runs one way only
  // brings no reward.
  if (!relation_is_hostile(o->race, o->caste, player->race, player->caste) ||
      !relation_is_hostile(player->race, player->caste, o->race, o->caste))
    return;
  add_points(kCapturePoints);
  add_medal(kMedalCombatShield);
  // At the maximum the points and the medal above are still given, but the count stands still.
  // Without this return, a last count that matches a medal row would pay its bonus again on every
  // later capture.
  if (g_bases_captured >= kBasesCapturedMax) return;
  ++g_bases_captured;
  for (const CaptureMedal& m : kCaptureMedals)
    if (g_bases_captured == m.bases) {
      add_points(m.points);
      add_medal(m.medal);
    }
}
