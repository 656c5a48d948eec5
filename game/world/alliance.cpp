// Alliances: the relation tables, hostility and friendliness, the engagement table and the
// race and caste kinds of mission data. Race and caste bytes come from mission and save data,
// so every lookup checks its indices: a byte outside the tables is neither hostile nor friendly.
#include "world/alliance.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>

#include "ai/ai.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "shell/out_of_memory.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"

// Decides who fights whom by combining two fixed tables, castes and class types, with a race table
// that is filled at start-up and can change later. Hostility first consults the attacker lists,
// which outrank the tables, then the caste table in both directions, and falls back on the races
// where a caste entry says so. Friendliness needs a caste entry of 1 to 4 and a high race
// relation. The same race table decides which races count as allied, neutral or hostile when
// mission data asks for a kind, so alliance_init must run before such kinds are drawn or matched.
uint8_t g_player_caste = 0;
uint8_t g_race_relations[kRaces][kRaces] = {};

namespace {

// Caste 19 is in neither this list nor the armed one, so it comes up only through the "any" kind
// or when it is named outright.
constexpr int kCivilianCastes[] = {1, 2, 3, 9, 11, 12, 13, 15, 16, 17, 18};
constexpr int kArmedCastes[] = {0, 4, 5, 6, 7, 8, 10, 14};
constexpr int8_t kCasteAggression[kCastes] = {4, 1, 1, 1, 5, 3, 4, 4, 5, 1, 4, 1, 2, 1, 2, 3, 1, 1, 1, 1};

// Races 1-12 are the ones a kind draws from; the jitter touches rows and columns 0-12.
constexpr int kDrawnRaces = 12;
// One more than kDrawnRaces because the loops start at 0, so row and column 0 are jittered along
// with races 1-12, while 13 and 14 keep their plain values.
constexpr int kJitteredRaces = 13;
constexpr int kJitterRange = 25;
constexpr uint8_t kRaceSelf = 200;
constexpr uint8_t kRaceOthers = 100;
constexpr int kRaceOnlyCaste = 4;  // belongs to race 1 alone
// A caste kind of 4 with a race kind that can never give race 1 would draw for ever.
constexpr int kAssignRoundsMax = 1000;

struct Entry {
  int row, column, value;
};
// Pairs not listed keep kRaceOthers. The list is not symmetric: race 2 looks at race 3 with 33,
// but race 3 looks at race 2 with the default 100, which is why the hostility test reads both
// directions.
constexpr Entry kRaceEntries[] = {
    {1, 2, 166},  {1, 3, 166},  {1, 4, 33},   {1, 8, 33},   {1, 10, 0},   {2, 1, 166},  {2, 3, 33},   {2, 10, 33},
    {2, 11, 166}, {2, 12, 166}, {3, 1, 166},  {3, 4, 33},   {3, 7, 166},  {4, 1, 33},   {4, 5, 166},  {4, 7, 33},
    {5, 6, 166},  {5, 8, 33},   {5, 10, 33},  {6, 5, 166},  {6, 8, 33},   {6, 10, 33},  {7, 3, 166},  {7, 4, 33},
    {8, 1, 33},   {8, 5, 33},   {8, 6, 33},   {8, 10, 166}, {9, 5, 166},  {9, 6, 166},  {9, 8, 33},   {9, 10, 33},
    {10, 1, 0},   {10, 5, 33},  {10, 6, 33},  {10, 8, 166}, {10, 9, 33},  {10, 11, 33}, {10, 12, 33}, {11, 2, 166},
    {11, 8, 33},  {11, 10, 33}, {11, 12, 166}, {12, 2, 166}, {12, 8, 33}, {12, 10, 33}, {12, 11, 166},
};

// Caste relations: 0 no interest, 1 the races decide, 2 same caste, 3-4 friendly, 5-10 hostile.
constexpr int kCasteNone = 0;
constexpr int kCasteByRace = 1;
constexpr int kCasteSame = 2;
constexpr int kCasteHostileFirst = 5;
constexpr int kCasteHostileLast = 10;

struct CasteRow {
  int row;
  int value;
  std::initializer_list<int> columns;
};
// The rows 11-13 (3 toward every other caste 0-18) are filled by rule below.
constexpr CasteRow kCasteRows[] = {
    {0, 1, {0}},
    {0, 5, {6}},
    {0, 10, {7, 14}},
    {5, 4, {1, 2, 3, 9, 11, 12, 13, 15, 16, 17, 18}},
    {5, 5, {6, 7}},
    {5, 10, {14}},
    {6, 7, {0, 4, 5, 7, 8, 9, 10, 14, 15, 16}},
    {6, 6, {1, 2, 3, 11, 12, 13, 17, 18}},
    {7, 7, {0, 4}},
    {7, 9, {5, 10}},
    {7, 10, {9, 16}},
    {9, 9, {7, 10}},
    {10, 5, {9}},
    {10, 10, {14}},
    {14, 8, {0, 4, 5, 10}},
    {14, 6, {1, 2, 3, 11, 12, 13, 17, 18}},
};
constexpr int kCasteFriendlyRows[] = {11, 12, 13};
constexpr int kCasteFriendly = 3;
constexpr int kCasteFriendlyColumns = 19;  // columns 0-18

struct EngagementRow {
  int attacker;
  std::initializer_list<int> targets;
};
// Class types that have no row here, such as 2 or 10, engage nothing. Every index must stay below
// kClassTypes; as the table is built in a constant expression, an index outside it stops the
// build.
constexpr EngagementRow kEngagementRows[] = {
    {1, {1, 5, 7, 8, 9, 10, 12, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25, 26}},
    {7, {5, 6, 9}},
    {8, {5, 6, 9}},
    {9, {3, 7, 8, 9, 11, 13, 14, 18, 19, 20, 22, 25}},
    {14, {19, 20, 22, 23}},
    {15, {20, 21, 22, 23, 24}},
    {17, {17, 19, 22, 23}},
    {18, {1, 2, 3, 5, 9, 11, 13, 14, 16, 18, 20, 25}},
    {19, {2, 3, 5, 9, 11, 13, 14, 16, 17, 18, 19, 20, 25}},
    {22, {3, 10, 12, 13, 14, 15, 17, 18, 21, 22, 23, 24, 25, 26}},
    {23, {3, 13, 14, 15, 17, 18, 21, 22, 23, 24, 25, 26}},
    {24, {23, 24, 26}},
    {25, {3, 5, 9, 18, 19, 22, 23, 24}},
    {26, {22, 23, 24, 26}},
    {28, {3, 5, 9, 18, 19, 22, 23, 24}},
};

using CasteTable = std::array<std::array<uint8_t, kCastes>, kCastes>;
using EngagementTable = std::array<std::array<uint8_t, kClassTypes>, kClassTypes>;

// The diagonal is written first so that a row can override it: caste 0 toward itself ends as 1,
// the races decide, instead of 2. The friendly rows skip their own column to keep the 2 there, and
// their column 19 stays 0.
constexpr CasteTable caste_relations() {
  CasteTable t{};
  for (int r = 0; r < kCastes; ++r) t[r][r] = kCasteSame;
  for (const CasteRow& row : kCasteRows)
    for (int c : row.columns) t[row.row][c] = static_cast<uint8_t>(row.value);
  for (int r : kCasteFriendlyRows)
    for (int c = 0; c < kCasteFriendlyColumns; ++c)
      if (c != r) t[r][c] = kCasteFriendly;
  return t;
}

constexpr EngagementTable engagement() {
  EngagementTable t{};
  for (const EngagementRow& row : kEngagementRows)
    for (int target : row.targets) t[row.attacker][target] = 1;
  return t;
}

// Constant data: only the race relations change during a game.
constexpr CasteTable kCasteRelations = caste_relations();
constexpr EngagementTable kEngagement = engagement();

bool valid_race(int race) { return race >= 0 && race < kRaces; }
bool valid_caste(int caste) { return caste >= 0 && caste < kCastes; }

// Fills the defaults, then the listed pairs, then the jitter, in that order, since the jitter
// works on the finished values. It must run again for a fresh table, because jittering twice would
// let values drift.
void race_relations_init() {
  for (int r = 0; r < kRaces; ++r)
    for (int c = 0; c < kRaces; ++c) g_race_relations[r][c] = r == c ? kRaceSelf : kRaceOthers;
  for (const Entry& e : kRaceEntries) g_race_relations[e.row][e.column] = static_cast<uint8_t>(e.value);
  for (int r = 0; r < kJitteredRaces; ++r)
    for (int c = 0; c < kJitteredRaces; ++c) {
      uint8_t& v = g_race_relations[r][c];
      // A relation of 0 and a race's view of itself stay exact. Race 1 therefore stays allied to
      // itself at 200, and races 1 and 10 stay at 0 toward each other.
      if (v == 0 || v == kRaceSelf) continue;
      // The shift is 0 to 24 either way, so no value wraps in a byte: 33 becomes 9 to 57 and stays
      // hostile, 100 becomes 76 to 124 and stays neutral, but 166 becomes 142 to 190 and can drop
      // out of allied, which starts at 166.
      const int d = crt_rand() % kJitterRange;
      v = static_cast<uint8_t>(crt_rand() & 1 ? v + d : v - d);
    }
}

// Writes one line per looking race with its view of each race in column order. Without an open
// debug log, or if the file cannot be created, it quietly does nothing.
void alliance_dump() {
  if (!gfx_debug_log(0)) return;
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen("alliance.txt", "w+b"));
  if (!f) return;
  for (int r = 0; r < kRaces; ++r) {
    std::fprintf(f.get(), "\n%15s:", race_name(r));
    for (int c = 0; c < kRaces; ++c) std::fprintf(f.get(), "%03d ", g_race_relations[r][c]);
  }
  std::fprintf(f.get(), "\n");
}

bool in_attackers(const DynamicObject* o, const SpaceObject* other) {
  for (const AttackerNode* n = o->attackers; n; n = n->next)
    if (n->object == other) return true;
  return false;
}

// The list is searched before the node is made, so repeated hits by the same attacker do not make
// it grow.
void add_attacker(DynamicObject* object, DynamicObject* attacker) {
  if (in_attackers(object, attacker)) return;
  auto* node = new (std::nothrow) AttackerNode{object->attackers, attacker};
  if (!node) out_of_memory("Alliance", __LINE__);
  object->attackers = node;
}

bool out_of_play(const DynamicObject* o) { return o->out_of_play_ms != 0 || (o->disabled & kObjectDisabled) != 0; }

// The exclusions of the other object: a cloaked craft is seen by own craft only; a disabled,
// towed or out-of-play object by nobody.
bool other_excluded(const DynamicObject* o, const SpaceObject* other) {
  if (!object_is_dynamic(other)) return false;
  const auto* x = static_cast<const DynamicObject*>(other);
  if (x->cloak_level != 0 && !object_is_own_craft(o)) return true;
  return (x->disabled & kObjectDisabled) != 0 || x->towed_by != nullptr || x->out_of_play_ms != 0;
}

// Either side's dislike is enough, which makes the result the same with a and b swapped. Both
// races must already be checked, as they index the table directly.
bool races_hostile(int a, int b) {
  return g_race_relations[a][b] < kRaceHostileBelow || g_race_relations[b][a] < kRaceHostileBelow;
}

// 1 hostile, 0 not, -1 the caste entry leaves it to the other direction.
int caste_verdict(int caste_a, int caste_b, int race_a, int race_b) {
  // Entries 0 and 2 to 4 give no verdict here. Callers that want a yes or no must treat the -1 as
  // not hostile, or ask again with the castes swapped.
  const int c = kCasteRelations[caste_a][caste_b];
  if (c >= kCasteHostileFirst && c <= kCasteHostileLast) return 1;
  if (c == kCasteByRace) return races_hostile(race_a, race_b) ? 1 : 0;
  return -1;
}

// Allied and hostile need just one direction to pass the threshold, while neutral needs both
// within 66 to 165. In a lopsided table a race can therefore be allied and hostile at once, but
// never neutral together with either.
bool race_is_kind(int race, int kind) {
  const int to = g_race_relations[race][kReferenceRace], from = g_race_relations[kReferenceRace][race];
  switch (kind) {
    case kRaceKindAllied:
      return to > kRaceAlliedAbove || from > kRaceAlliedAbove;
    case kRaceKindNeutral:
      return to >= kRaceHostileBelow && to <= kRaceAlliedAbove && from >= kRaceHostileBelow &&
             from <= kRaceAlliedAbove;
    default:
      return to < kRaceHostileBelow || from < kRaceHostileBelow;
  }
}

template <size_t N>
bool listed(const int (&list)[N], int value) {
  for (int v : list)
    if (v == value) return true;
  return false;
}

// Type 0 stands for "no class": objects that are neither dynamic nor projectiles are turned away
// before the cast, since the record is read through Projectile.
int class_type_of(const SpaceObject* o) {
  if (!object_is_dynamic(o) && !(o->flags & kObjectFlagProjectile)) return 0;
  const ClassRecord* c = static_cast<const Projectile*>(o)->class_record;
  return c ? c->type : 0;
}

}  // namespace

// The race names must be built before the dump, which prints them, and the relations must be
// filled before it too. The relations draw from rand(), so this call advances the random sequence.
void alliance_init() {
  // The caste relations, the castes' aggression and the engagement table are constant data.
  race_names_init();
  caste_names_init();
  post_titles_init();
  race_relations_init();
  alliance_dump();
}

int caste_default_aggression(int caste) { return valid_caste(caste) ? kCasteAggression[caste] : 0; }

void object_mark_hostile(DynamicObject* object, SpaceObject* other) {
  if (!other || !object_is_dynamic(other)) return;
  auto* o = static_cast<DynamicObject*>(other);
  add_attacker(o, object);
  add_attacker(object, o);
}

int object_is_hostile(const DynamicObject* o, const SpaceObject* x) {
  if (!o || !x || out_of_play(o)) return 0;
  // The attacker list is asked before the exclusions, so an object that has fought this one stays
  // hostile even while it is cloaked, towed or disabled.
  if (in_attackers(o, x)) return 1;
  if (other_excluded(o, x)) return 0;
  if (!valid_race(o->race) || !valid_race(x->race) || !valid_caste(o->caste) || !valid_caste(x->caste)) return 0;
  int v = caste_verdict(o->caste, x->caste, o->race, x->race);
  // Only the castes are swapped, since the race test reads both directions anyway. Example: caste
  // 1 toward caste 6 has entry 0 and gives -1, then caste 6 toward caste 1 has 6 and makes the
  // pair hostile.
  if (v < 0) v = caste_verdict(x->caste, o->caste, o->race, x->race);
  return v > 0 ? 1 : 0;
}

int object_is_friendly(const DynamicObject* o, const SpaceObject* x) {
  if (!o || !x || out_of_play(o) || in_attackers(o, x) || other_excluded(o, x)) return 0;
  if (!valid_race(o->race) || !valid_race(x->race) || !valid_caste(o->caste) || !valid_caste(x->caste)) return 0;
  // Unlike hostility, this reads a single direction for both caste and race, so one object can see
  // a friend in another that does not return it.
  const int c = kCasteRelations[o->caste][x->caste];
  if (c == kCasteNone || c >= kCasteHostileFirst) return 0;
  return g_race_relations[o->race][x->race] > kRaceAlliedAbove ? 1 : 0;
}

int relation_is_hostile(int race_a, int caste_a, int race_b, int caste_b) {
  if (!valid_race(race_a) || !valid_race(race_b) || !valid_caste(caste_a) || !valid_caste(caste_b)) return 0;
  // The reverse caste entry is not tried, so the argument order matters: caste 6 against caste 1
  // gives 1, caste 1 against caste 6 gives 0.
  return caste_verdict(caste_a, caste_b, race_a, race_b) > 0 ? 1 : 0;
}

int type_engagement(int attacker_type, int target_type) {
  if (attacker_type < 0 || attacker_type >= kClassTypes || target_type < 0 || target_type >= kClassTypes) return 0;
  return kEngagement[attacker_type][target_type];
}

// SEAD and CAP go by class type at any distance, and a null target counts as type 0, which both
// refuse. Orders outside the patrol to SAR range accept everything, even null; the remaining ones
// need a target within kNearRange.
int order_accepts_target(const DynamicObject* o, const SpaceObject* target) {
  constexpr double kNearRange = 7500000.0;
  const int type = target ? class_type_of(target) : 0;
  switch (o->order) {
    case kOrderSead:
      return (type >= 10 && type <= 15) || type == 18;
    case kOrderCap:
      return type == 10 || (type >= 19 && type <= 24);
    default:
      break;
  }
  if (o->order < kOrderPatrol || o->order > kOrderSar) return 1;
  if (!target) return 0;
  // Differences of two int32 positions can pass 2^31: measured in doubles.
  const double dx = double(target->position.x) - o->position.x, dy = double(target->position.y) - o->position.y,
               dz = double(target->position.z) - o->position.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= kNearRange ? 1 : 0;
}

// Kinds 1 to 14 and those above 18 come back unchanged without a draw, so the result is not
// limited to valid race indices.
int race_pick(int kind) {
  if (kind > kRaceKindAnyToo) return kind;
  if (kind == kRaceKindAny || kind == kRaceKindAnyToo) return crt_rand() % kDrawnRaces + 1;
  if (kind < kRaceKindAllied || kind > kRaceKindHostile) return kind;
  int candidates[kDrawnRaces];
  int count = 0;
  for (int r = 1; r <= kDrawnRaces; ++r)
    if (race_is_kind(r, kind)) candidates[count++] = r;
  // Only a table changed by the scripts or a loaded game leaves no candidate: no draw then.
  if (count == 0) return 0;
  return candidates[crt_rand() % count];
}

int caste_pick(int kind) {
  switch (kind) {
    case kCasteKindCivilian:
      return kCivilianCastes[crt_rand() % static_cast<int>(std::size(kCivilianCastes))];
    case kCasteKindArmed:
      return kArmedCastes[crt_rand() % static_cast<int>(std::size(kArmedCastes))];
    case kCasteKindAny:
      return crt_rand() % kCastes;
    default:
      return kind;
  }
}

int race_matches(const SpaceObject* o, int kind) {
  if (kind == kRaceKindAny || kind == kRaceKindAnyToo) return 1;
  // The range test comes before race_is_kind because the race byte indexes the table there. Races
  // 0, 13 and 14 thus never match an allied, neutral or hostile kind.
  if (kind >= kRaceKindAllied && kind <= kRaceKindHostile)
    return o->race >= 1 && o->race <= kDrawnRaces && race_is_kind(o->race, kind) ? 1 : 0;
  return o->race == kind ? 1 : 0;
}

int caste_matches(const SpaceObject* o, int kind) {
  switch (kind) {
    case kCasteKindCivilian:
      return listed(kCivilianCastes, o->caste) ? 1 : 0;
    case kCasteKindArmed:
      return listed(kArmedCastes, o->caste) ? 1 : 0;
    case kCasteKindAny:
      return 1;
    default:
      return o->caste == kind ? 1 : 0;
  }
}

void object_assign_race_caste(DynamicObject* o, int race_kind, int caste_kind) {
  int caste = 0, race = 0;
  for (int round = 0;; ++round) {
    caste = caste_pick(caste_kind);
    race = race_pick(race_kind);
    if (caste != kRaceOnlyCaste || race == kReferenceRace) break;
    // Caste and race are both redrawn each round until the pair fits. If caste kind 4 is asked for
    // with race kind 10, no round can succeed, and after the last one race 1 replaces the
    // requested race.
    if (round == kAssignRoundsMax) {
      race = kReferenceRace;
      break;
    }
  }
  o->caste = static_cast<uint8_t>(caste);
  o->race = static_cast<uint8_t>(race);
}
