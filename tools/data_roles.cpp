// Role checks over the starter tables. Each rule names what the game does with the row, so
// that a refusal tells the author of data why the row must be so.
#include "data_roles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "ship/crew.h"
#include "ship/engineering.h"
#include "world/launchers.h"
#include "tsv_table.h"

namespace {

namespace fs = std::filesystem;

const char* const kTableFiles[] = {"idx/items.tsv", "idx/weapons.tsv", "idx/power.tsv", "idx/systems.tsv",
                                   "idx/message.tsv", "idx/star.tsv",  "idx/planet.tsv", "connect.tsv",
                                   "objects.tsv", "classes.tsv", "screens/walk.txt"};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "A|B" as "A or B" for messages.
std::string or_words(const std::string& words) {
  std::string out;
  for (const std::string& w : tsv_split(words, '|')) out += (out.empty() ? "" : " or ") + w;
  return out;
}

// Whether the text holds one of the '|'-separated words.
bool names_any(const std::string& text, const std::string& words) {
  for (const std::string& w : tsv_split(words, '|'))
    if (upper(text).find(w) != std::string::npos) return true;
  return false;
}

// One section of a parsed source, with its rows by the number in its key column.
struct Table {
  std::string file;  // as messages name it: "items.tsv"
  const TsvTable* t = nullptr;
  std::map<long long, size_t> by_key;

  bool has(long long key) const { return by_key.count(key) != 0; }
  std::string cell(size_t row, const char* column) const {
    const int c = t->column(column);
    if (c < 0) return {};
    const std::string& v = t->rows[row][static_cast<size_t>(c)];
    return v == "-" ? std::string() : v;
  }
  std::string text(long long key, const char* column) const {
    auto it = by_key.find(key);
    return it == by_key.end() ? std::string() : cell(it->second, column);
  }
  long long number(size_t row, const char* column) const {
    int64_t v = 0;
    return tsv_number(cell(row, column), INT64_MIN, INT64_MAX, &v) ? v : 0;
  }
  long long number(long long key, const char* column) const {
    auto it = by_key.find(key);
    return it == by_key.end() ? 0 : number(it->second, column);
  }
};

class RoleChecker {
 public:
  explicit RoleChecker(const StarterTables& tables) : tables_(tables) {}
  std::vector<std::string> run();

 private:
  bool load(const std::string& path, const std::string& section, const char* key, Table* out);
  void fail(const Table& t, const std::string& row, const std::string& rule) {
    problems_.push_back(t.file + ": " + row + ": " + rule);
  }
  static std::string row(long long n) { return "row " + std::to_string(n); }
  // The row's column must hold one of the words; the rule says why.
  void expect_named(const Table& t, long long key, const char* column, const std::string& words,
                    const std::string& role) {
    if (!t.has(key)) return;  // the encoder counts the rows
    if (!names_any(t.text(key, column), words))
      fail(t, row(key), role + ": its " + column + " must say " + or_words(words) + ", not \"" + t.text(key, column) + "\"");
  }

  void check_items();
  void check_power();
  void check_systems();
  void check_messages();
  void check_stars();
  void check_chart_marks();
  void check_regions();
  void check_starter_patrol();
  void check_objects();
  void check_base_tug(const std::map<std::string, size_t>& objects_by_name);
  void check_escape_pod(const std::map<std::string, size_t>& objects_by_name);
  void check_scenery();
  void check_walk_titles();

  const StarterTables& tables_;
  std::map<std::string, TsvDocument> docs_;
  std::vector<std::string> problems_;
  Table items_, weapons_, power_, systems_, messages_, stars_, planets_, regions_, navs_, objects_,
      classes_;
};

bool RoleChecker::load(const std::string& path, const std::string& section, const char* key, Table* out) {
  out->file = fs::path(path).filename().string();
  auto text = tables_.text.find(path);
  if (text == tables_.text.end()) {
    problems_.push_back(out->file + ": missing");
    return false;
  }
  if (!docs_.count(path)) {
    std::string error;
    if (!tsv_parse(text->second, &docs_[path], &error)) {
      problems_.push_back(out->file + ": " + error);
      docs_[path] = TsvDocument{};
    }
  }
  TsvDocument& doc = docs_[path];
  out->t = &doc.sections[section];
  for (size_t i = 0; i < out->t->rows.size(); ++i) out->by_key[out->number(i, key)] = i;
  return true;
}

// ITEMS.IDX: where each code is kept, what a new ship carries, and the codes the game names.
void RoleChecker::check_items() {
  const Table& t = items_;
  struct Bulk {
    long long code, maximum;
  };
  // Storage 5: the three consumables held in tanks and the two craft held in their bays.
  static const Bulk kBulk[] = {{58, 1000}, {67, 10000}, {71, 25000}, {168, 1}, {225, 1}};
  static const int kCapacity[4] = {7500, 7500, 250, 250};
  static const char* const kLocationNames[4] = {"Cargo Bay 1", "Cargo Bay 2", "Weapon Bay 1", "Weapon Bay 2"};
  long long load[4] = {0, 0, 0, 0};
  for (long long code = 0; code <= 357; ++code) {
    if (!t.has(code)) continue;
    const long long storage = t.number(code, "storage"), restock = t.number(code, "restock");
    const bool person = code >= 341;
    if (person && storage != 4)
      fail(t, row(code), "the persons 341-357 are counted in the crew's quarters (storage 4)");
    if (!person && storage == 4)
      fail(t, row(code), "storage 4 (crew's quarters) holds only the persons 341-357");
    if (storage >= 0 && storage <= 3) load[storage] += restock * t.number(code, "weight");
    if (storage != 5) continue;
    const Bulk* bulk = std::find_if(std::begin(kBulk), std::end(kBulk), [&](const Bulk& b) { return b.code == code; });
    if (bulk == std::end(kBulk))
      fail(t, row(code),
           "storage 5 (bulk) is for the items 58, 67, 71 (kept in tanks) and 168, 225 (craft in their bays); "
           "the game shows any other as a fuel tank and holds at most one");
    else if (restock > bulk->maximum)
      fail(t, row(code), "a new ship's restock " + std::to_string(restock) + " passes the bulk maximum " +
                             std::to_string(bulk->maximum));
  }
  // A new career carries the hyperspace device, so the bridge's HSD button works from the start.
  if (t.has(331LL) && t.number(331LL, "restock") < 1)
    fail(t, row(331LL), "a new ship carries item 331 (the hyperspace device, restock at least 1): the bridge's "
                      "HSD button needs it to open the destination chooser");
  for (int loc = 0; loc < 4; ++loc)
    if (load[loc] * 4 > kCapacity[loc] * 3)
      fail(t, "rows of storage " + std::to_string(loc) + " (" + kLocationNames[loc] + ")",
           "a new ship's restock x weight comes to " + std::to_string(load[loc]) + ", over three quarters of its " +
               std::to_string(kCapacity[loc]) + " (a new ship must fit with room to trade)");

  struct Named {
    long long code;
    const char* words;
    const char* role;
  };
  static const Named kNamed[] = {
      {6, "COMBAT EQUIPMENT", "item 6 is the marines' combat equipment"},
      {25, "MEDICAL", "item 25 is the medical supplies the medical bay heals with"},
      {26, "PROVISIONS", "item 26 is the provisions the galley serves"},
      {38, "ANTIRAD|DRUG", "item 38 is the drugs the medical bay cures infections with"},
      {58, "CLOAK", "item 58 keeps the cloak up"},
      {67, "SHIELD", "item 67 refills the shield reserve"},
      {71, "REACTOR FUEL", "item 71 is the reactor fuel (interceptor reactors, the drive, hyperspace jumps)"},
      {98, "VEHICLE|ATV", "item 98 is an all-terrain vehicle"},
      {168, "INTERCEPTOR", "item 168 is an interceptor"},
      {188, "DRONE", "item 188 is a mining drone"},
      {196, "PROBE", "item 196 is a probe"},
      {197, "PROBE", "item 197 is a probe"},
      {198, "PROBE", "item 198 is a probe"},
      {225, "SHUTTLE", "item 225 is a shuttle"},
      {284, "MINE", "item 284 is a mine (the mine slots hold 284 and 285)"},
      {285, "MINE", "item 285 is a mine (the mine slots hold 284 and 285)"},
      {351, "SYSTEM ENGINEER", "item 351 is the system engineers that trading recruits"},
      {352, "FLIGHT ENGINEER", "item 352 is the flight engineers that trading recruits"},
      {353, "MEDIC", "item 353 is the medics that trading recruits"},
      {354, "MARINE", "item 354 is the marines that trading recruits"},
  };
  for (const Named& n : kNamed) expect_named(t, n.code, "name", n.words, n.role);
  // A new ship's medical bay can heal and cure from the start.
  for (long long code : {25, 38})
    if (t.has(code) && t.number(code, "restock") < 1)
      fail(t, row(code), "the medical bay uses item " + std::to_string(code) + ": a new ship must carry some (restock 1 or more)");
  // The markets draw a stock of f = stock / 10 x (technology level + 10): below 10 every
  // market holds at most a unit or two of the reactor fuel that a jump needs.
  if (t.has(71) && t.number(71LL, "stock") < 10)
    fail(t, row(71), "the markets sell the reactor fuel (item 71): its stock base must be 10 or more");
  for (long long code = 257; code <= 283; ++code)
    if (t.has(code) && names_any(t.text(code, "name"), "MINE"))
      fail(t, row(code), "only 284 and 285 are laid as mines; item " + std::to_string(code) +
                             " is fired from a launcher, so its name must not call it a mine");
}

// POWER.IDX: the consumers the game asks for power by number, and what it asks.
void RoleChecker::check_power() {
  const Table& t = power_;
  struct Consumer {
    long long row;
    const char* words;
    const char* role;
    long long needs;  // the largest allocation the game asks of it
  };
  static const Consumer kConsumers[] = {
      {1, "LIFE SUPPORT", "consumer 1 powers the life support (ship system 14)", 0},
      {2, "LIFE SUPPORT", "consumer 2 powers the auxiliary life support (ship system 5)", 0},
      {3, "HYPERSPACE", "consumer 3 is the hyperspace device", 10},
      {4, "TACTICAL", "consumer 4 is the tactical systems", 5},
      {5, "COMM", "consumer 5 is the communications", 2},
      {6, "NAVIGATION", "consumer 6 is the navigation systems", 5},
      {7, "WEAPON", "consumer 7 is the weapons systems", 5},
      {8, "SHIELD", "consumer 8 is the shield recharge", 0},
      {9, "WEAPON", "consumer 9 is the weapon energy", 5},
      {13, "CLOAK", "consumer 13 is the cloaking device", 10},
      {14, "LAUNCH", "consumer 14 is the launch control", 5},
      {16, "TRANSPORTER", "consumer 16 is the transporter", 0},
      {17, "TRACTOR", "consumer 17 is the tractor beam", 5},
      {18, "CLONING", "consumer 18 is the cloning facility", 0},
  };
  for (const Consumer& c : kConsumers) {
    expect_named(t, c.row, "name", c.words, c.role);
    if (t.has(c.row) && t.number(c.row, "maximum") < c.needs)
      fail(t, row(c.row), std::string(c.role) + " and is asked for " + std::to_string(c.needs) +
                              " units: its maximum must reach them");
  }
  // A new ship gives consumer 3 five units, and launches need consumer 14 at exactly five;
  // a level is 0 or between the minimum and the maximum.
  for (long long r : {3, 14})
    if (t.has(r) && (t.number(r, "minimum") > 5 || t.number(r, "maximum") < 5))
      fail(t, row(r), "consumer " + std::to_string(r) + " runs at 5 units: its minimum must be 5 or less and its maximum 5 or more");
}

// SYSTEMS.IDX: rows 0-52 the capital ship's systems, 53 + i interceptor system i, 69 + i a
// shuttle's, 81 + i a vehicle's; the game reads many of them by number.
void RoleChecker::check_systems() {
  struct System {
    long long row;
    const char* words;
    const char* role;
  };
  static const System kSystems[] = {
      {1, "BRIDGE", "ship system 1 is the bridge's"},
      {2, "NAVITRON COMPUTER", "ship system 2 is the navitron computer"},
      {3, "MAIN COMPUTER", "ship system 3 is the main computer"},
      {4, "COMMLINK COMPUTER", "ship system 4 is the commlink computer"},
      {5, "LIFE SUPPORT", "ship system 5 is the auxiliary life support"},
      {6, "TRANSPORTER", "ship system 6 is the transporter"},
      {12, "TACTICAL COMPUTER", "ship system 12 is the tactical computer"},
      {13, "WEAPON", "ship system 13 is the weapons system (WEP lamp, the random weapon)"},
      {14, "LIFE SUPPORT", "ship system 14 is the main life support"},
      {20, "CLOAK", "ship system 20 is the cloak (CLK lamp; it irradiates its deck)"},
      {21, "CARGO BAY 1", "ship system 21 is cargo bay 1"},
      {22, "CARGO BAY 2", "ship system 22 is cargo bay 2"},
      {23, "CLONING", "ship system 23 is the cloning facility"},
      {24, "GUN|LASER", "ship system 24 is the guns"},
      {25, "LAUNCHER", "ship system 25 is launcher A (launcher slots 0-9)"},
      {26, "MINE", "ship system 26 is the mine layer"},
      {27, "LASER", "ship system 27 is the fore laser turret (LAS lamp)"},
      {28, "LAUNCHER", "ship system 28 is launcher B (launcher slots 10-19)"},
      {29, "TRACTOR", "ship system 29 is the tractor beam"},
      {30, "PROBE", "ship system 30 is the probe launcher"},
      {31, "ENGINEERING", "ship system 31 is the engineering workshop"},
      {32, "LAUNCH", "ship system 32 launches from interceptor bays 1-2"},
      {33, "LAUNCH", "ship system 33 launches from interceptor bays 3-4"},
      {34, "INTERCEPTOR BAY 1", "ship system 34 is interceptor bay 1"},
      {35, "INTERCEPTOR BAY 2", "ship system 35 is interceptor bay 2"},
      {36, "INTERCEPTOR BAY 3", "ship system 36 is interceptor bay 3"},
      {37, "INTERCEPTOR BAY 4", "ship system 37 is interceptor bay 4"},
      {38, "REACTOR", "ship system 38 is part of the reactor"},
      {39, "REACTOR", "ship system 39 is the reactor core"},
      {40, "ENGINE|DRIVE", "ship system 40 is the drive"},
      {41, "REACTOR", "ship system 41 is the auxiliary (solar) reactor"},
      {42, "REACTOR", "ship system 42 is the nuclear reactor"},
      {43, "FLIGHT DECK", "ship system 43 is the flight deck"},
      {44, "SOLAR", "ship system 44 collects sun power"},
      {46, "SHUTTLE LAUNCH BAY", "ship system 46 is the shuttle launch bay"},
      {47, "SOLAR", "ship system 47 collects sun power"},
      {48, "TROOP DEPLOYMENT", "ship system 48 is the troop deployment bay"},
      {49, "LASER", "ship system 49 is the mid laser turret (LAS lamp)"},
      {50, "LASER", "ship system 50 is the aft laser turret (LAS lamp)"},
      {51, "HULL", "ship system 51 is the hull"},
      {52, "SHIELD", "ship system 52 is the shield generator"},
      {53 + 4, "COMM", "interceptor system 4 is its commlink"},
      {53 + 6, "REACTOR", "interceptor system 6 is its reactor (the craft is lost with it)"},
      {53 + 7, "ENGINE|DRIVE", "interceptor system 7 is its drive"},
      {53 + 8, "SHIELD", "interceptor system 8 is its shield (SHD lamp)"},
      {53 + 9, "LIFE SUPPORT", "interceptor system 9 is the life support of its compartment"},
      {53 + 11, "LASER|GUN", "interceptor system 11 is its guns"},
      {53 + 12, "NAVIGATION", "interceptor system 12 is its navigation (NAV lamp)"},
      {53 + 14, "TACTICAL", "interceptor system 14 is its tactical computer (TAC lamp)"},
      {53 + 15, "HULL", "interceptor system 15 is its hull"},
      {69 + 2, "COMM", "shuttle system 2 is its commlink"},
      {69 + 3, "REACTOR", "shuttle system 3 is its reactor (the craft is lost when it fails)"},
      {69 + 4, "ENGINE|DRIVE", "shuttle system 4 is its drive"},
      {69 + 9, "LIFE SUPPORT", "shuttle system 9 is the life support of its compartment"},
      {69 + 10, "TRACTOR", "shuttle system 10 is its tractor (damaged by towing)"},
      {69 + 11, "HULL", "shuttle system 11 is its hull"},
      {81 + 3, "COMM", "vehicle system 3 is its commlink"},
      {81 + 5, "POWER|REACTOR", "vehicle system 5 is its power (the craft is lost when it fails)"},
      {81 + 6, "DRIVE|ENGINE", "vehicle system 6 is its drive"},
      {81 + 8, "GUN", "vehicle system 8 is its gun"},
      {81 + 12, "LIFE SUPPORT", "vehicle system 12 is the life support of its compartment"},
      {81 + 13, "HULL", "vehicle system 13 is its hull"},
  };
  for (const System& s : kSystems) expect_named(systems_, s.row, "name", s.words, s.role);

  // Repairs: the first part is the replacement unit (an item, 999 none, or the component of
  // its slot for the component systems), the others spare parts taken from stores; the repair
  // time sets the work.
  for (size_t i = 0; i < systems_.t->rows.size(); ++i) {
    const long long r = systems_.number(i, "row");
    if (systems_.number(i, "repair_time") <= 0)
      fail(systems_, row(r), "its repair time must be above 0 (a repair would take no work)");
    const std::vector<std::string> parts = tsv_split(systems_.cell(i, "parts"), ' ');
    std::vector<long long> codes;
    for (const std::string& p : parts)
      if (!p.empty()) codes.push_back(std::atoll(p.c_str()));
    long long component = -1;  // the component code of the system's slot, if it has one
    for (int slot = 0; slot < kComponentSlots; ++slot)
      if (kComponentSlotTable[slot].system == r) component = kFirstComponentCode + slot;
    if (codes.empty()) {
      fail(systems_, row(r), "it must list its replacement unit first (999 for none)");
      continue;
    }
    if (component >= 0) {
      if (codes[0] != component)
        fail(systems_, row(r), "ship system " + std::to_string(r) + " carries component slot " +
                                   std::to_string(component - kFirstComponentCode) + ": its first part must be " +
                                   std::to_string(component));
    } else if (codes[0] != kNoReplacementUnit && (codes[0] < 0 || codes[0] > 340)) {
      fail(systems_, row(r), "its replacement unit " + std::to_string(codes[0]) +
                                 " must be an item 0-340 or 999 (990-993 belong to systems 39, 40, 51, 52)");
    }
    for (size_t k = 1; k < codes.size(); ++k)
      if (codes[k] < 0 || codes[k] > 340)
        fail(systems_, row(r), "its spare part " + std::to_string(codes[k]) +
                                   " must be an item 0-340 (repairs take it from stores)");
  }
}

// MESSAGE.IDX: the officers' reports name the system or the store they report on.
void RoleChecker::check_messages() {
  // The chief engineer's report row of each ship system 0-52.
  for (int s = 0; s < kShipSystems; ++s) {
    const std::string name = systems_.text(s, "name");
    const std::string text = messages_.text(kSystemReportMessage[s], "text");
    if (!name.empty() && upper(text).find(upper(name)) == std::string::npos)
      fail(messages_, row(kSystemReportMessage[s]),
           "reports on ship system " + std::to_string(s) + ": its text must name it (" + name + ")");
  }
  // The chief engineer's reports on a system show its name in place of their one "%s".
  for (int m = kReportDamaged; m <= kReportRepaired; ++m) {
    const std::string text = messages_.text(m, "text");
    const size_t at = text.find("%s");
    if (at == std::string::npos || text.find("%s", at + 2) != std::string::npos)
      fail(messages_, row(m), "the chief engineer's report on a system shows its name in place of one %s");
  }
  struct Report {
    int first, last, step;  // the rows first, first + step, ... last
    long long item;         // the item they report on
  };
  static const Report kReports[] = {
      {391, 392, 1, 6},   {416, 418, 1, 26},  {419, 421, 1, 25},  {422, 424, 1, 38},  {523, 529, 3, 71},
      {524, 530, 3, 67},  {525, 531, 3, 58},  {542, 542, 1, 85},  {543, 543, 1, 94},  {544, 544, 1, 92},
      {556, 556, 1, 331}, {557, 557, 1, 332}, {558, 558, 1, 333}, {559, 559, 1, 334}, {560, 560, 1, 336},
      {561, 561, 1, 337}, {562, 562, 1, 338}, {563, 563, 1, 339}, {564, 564, 1, 340},
  };
  for (const Report& r : kReports)
    for (int m = r.first; m <= r.last; m += r.step) {
      const std::string name = items_.text(r.item, "name");
      if (!name.empty() && upper(messages_.text(m, "text")).find(upper(name)) == std::string::npos)
        fail(messages_, row(m), "reports on item " + std::to_string(r.item) + ": its text must name it (" + name + ")");
    }
}

// STAR.IDX: every star system that a region or a location names has its row.
void RoleChecker::check_stars() {
  std::map<std::string, int> planets;
  for (size_t i = 0; i < planets_.t->rows.size(); ++i) ++planets[planets_.cell(i, "system")];
  std::set<std::string> stars;
  for (size_t i = 0; i < stars_.t->rows.size(); ++i) {
    const std::string name = stars_.cell(i, "name");
    stars.insert(name);
    if (stars_.number(i, "planets") != planets[name])
      fail(stars_, row(stars_.number(i, "row")),
           "the star system " + name + " counts " + std::to_string(stars_.number(i, "planets")) +
               " planets; planet.tsv has " + std::to_string(planets[name]));
  }
  for (const auto& [system, count] : planets)
    if (!stars.count(system)) fail(planets_, "rows of " + system, "their star system has no row in star.tsv");
  for (size_t i = 0; i < regions_.t->rows.size(); ++i) {
    const std::string locale = regions_.cell(i, "locale"), system = regions_.cell(i, "system");
    if (upper(locale) != "NULSPACE" && !stars.count(system))
      fail(stars_, "region " + locale, "its star system " + system + " has no row (the charts and markets look it up)");
  }
  check_chart_marks();
}

// The navigation chart clicks within 10 pixels of a mark, the lowest row winning: each star's
// mark on the galaxy chart above the info lines, each planet's on its 320 x 240 region chart,
// none hiding another, and every star system with a region chart of its own or the exit.
void RoleChecker::check_chart_marks() {
  constexpr int kReach = 10;
  auto overlap = [](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return ax - bx < 2 * kReach && bx - ax < 2 * kReach && ay - by < 2 * kReach && by - ay < 2 * kReach;
  };
  for (size_t i = 0; i < stars_.t->rows.size(); ++i) {
    const int64_t x = stars_.number(i, "chart_x"), y = stars_.number(i, "chart_y");
    const std::string where = row(stars_.number(i, "row"));
    if (x < kReach || x > 639 - kReach || y < kReach || y > 410 - kReach)
      fail(stars_, where, "its mark must lie on the galaxy chart above the info lines (x 10-629, y 10-400)");
    const std::string chart = stars_.cell(i, "chart_name");
    if (chart.empty() || chart.size() > 8)
      fail(stars_, where, "chart_name must name its region chart in 1 to 8 characters");
    for (size_t j = 0; j < i; ++j)
      if (overlap(x, y, stars_.number(j, "chart_x"), stars_.number(j, "chart_y")))
        fail(stars_, where, "its mark overlaps row " + stars_.cell(j, "row") + "'s: the chart never picks it");
  }
  for (size_t i = 0; i < planets_.t->rows.size(); ++i) {
    const int64_t x = planets_.number(i, "chart_x"), y = planets_.number(i, "chart_y");
    const std::string where = row(planets_.number(i, "row"));
    if (x < kReach || x > 319 - kReach || y < kReach || y > 239 - kReach)
      fail(planets_, where, "its mark must lie on its 320 x 240 region chart (x 10-309, y 10-229)");
    for (size_t j = 0; j < i; ++j)
      if (planets_.cell(j, "system") == planets_.cell(i, "system") &&
          overlap(x, y, planets_.number(j, "chart_x"), planets_.number(j, "chart_y")))
        fail(planets_, where, "its mark overlaps row " + planets_.cell(j, "row") + "'s: the chart never picks it");
  }
}

// connect.dat: the regions and what their navigation items lead to.
void RoleChecker::check_regions() {
  // Names the docking code takes for headquarters and the stations (flag 1 of its table).
  static const char* const kStations[] = {
      "ASTCOMHQ", "GENESIS", "STARPATH", "GAZER1",  "CENTAURI", "ALERI",   "SYGAN",   "IDAN",     "PIXAN",
      "ERIDANI",  "RAMIX",   "TULON",    "ZERIN",   "CENTRON",  "VELARI",  "PROCYON", "PROCIN",   "VANGUARD",
      "BARIN",    "ORUNA",   "STARON",   "STARWIND", "ALLIANCE", "ADONIS", "DABRIS",  "TORON1",   "TORON2",
      "ARENIS",   "ELURO",   "RAGIN",    "EXIN",    "ALIDIS",   "AVINO",   "CYGNI",   "HEXAR",    "ZERATHA",
      "SORIUS",   "PARIX",   "ROGAN",    "SOVAR",   "CYCLONE",  "ROCON",   "SARIEN",  "LV125",    "LV130",
      "ALTERIS",  "MONDIAL", "RECARA",   "MAJORIS", "WRAITH",   "ORION",   "ISS",     "SCID",     "SPECTRE"};
  std::map<std::string, size_t> region_row;
  bool null_region = false;
  for (size_t i = 0; i < regions_.t->rows.size(); ++i) {
    region_row[regions_.cell(i, "locale")] = i;
    null_region |= upper(regions_.cell(i, "locale")) == "NULSPACE";
  }
  if (!null_region) fail(regions_, "regions", "one region must be NULSPACE (the game ends without it)");
  // A craft that comes out of a jump is told the system, place and quadrant it reached.
  for (size_t i = 0; i < regions_.t->rows.size(); ++i)
    if (regions_.number(i, "surface") == 0 && (regions_.cell(i, "system").empty() || regions_.cell(i, "quadrant").empty()))
      fail(regions_, "region " + regions_.cell(i, "locale"),
           "a region of space needs its system and quadrant names (the arrival after a jump names them)");
  struct Texture {
    const char* column;
    const char* pattern;
  };
  static const Texture kTextures[] = {{"planet_tex", "%s.pcx"}, {"cloud_tex", "%s.CLD"}, {"palette", "%s.PAL"}};
  for (size_t i = 0; i < regions_.t->rows.size(); ++i) {
    if (regions_.number(i, "surface") == 0) continue;
    const std::string locale = regions_.cell(i, "locale");
    for (const Texture& tex : kTextures) {
      const std::string name = regions_.cell(i, tex.column);
      if (name.empty() || name.find('.') != std::string::npos)
        fail(regions_, "region " + locale,
             std::string("the game opens its ") + tex.column + " as \"" + tex.pattern + "\": give the name alone, not \"" +
                 name + "\"");
    }
    const std::string palette = upper(regions_.cell(i, "palette"));
    if (!palette.empty() && palette.find('.') == std::string::npos && !tables_.palettes.count(palette))
      fail(regions_, "region " + locale, "its palette " + palette + " has no source in palettes/ (" + lower(palette) + ".txt)");
    auto parent = region_row.find(regions_.cell(i, "parent"));
    if (parent == region_row.end() || regions_.number(parent->second, "surface") != 0)
      fail(regions_, "region " + locale, "a surface region's parent is a region of space");
  }
  for (size_t i = 0; i < navs_.t->rows.size(); ++i) {
    const long long type = navs_.number(i, "type");
    const std::string name = navs_.cell(i, "name1");
    const std::string where = "navigation item " + std::to_string(navs_.number(i, "id")) + " (" + name + ")";
    const std::vector<std::string> dest = tsv_split(navs_.cell(i, "leads_to"), ',');
    if (type >= 1 && type <= 3) {
      static const int kSurfaceKind[4] = {0, 7, 5, 6};
      auto d = dest.empty() ? region_row.end() : region_row.find(dest[0]);
      if (d == region_row.end() || regions_.number(d->second, "surface") != kSurfaceKind[type] ||
          regions_.cell(d->second, "parent") != navs_.cell(i, "region"))
        fail(navs_, where,
             "a planetary body of type " + std::to_string(type) + " leads first to its surface region: a region of surface kind " +
                 std::to_string(kSurfaceKind[type]) + " whose parent is " + navs_.cell(i, "region"));
      if ((type == 2) != names_any(navs_.cell(i, "name2"), "MOON"))
        fail(navs_, where, "type 2 is announced as a moon and types 1 and 3 as planets: type and name2 must agree");
    }
    if (type >= 4 && type <= 6 && dest.empty())
      fail(navs_, where, "a jump of type " + std::to_string(type) + " needs a destination region");
    if (type == 7 && std::find(std::begin(kStations), std::end(kStations), upper(name)) != std::end(kStations))
      fail(navs_, where, "type 7 is a black hole that hurts every craft near it; a station is a place of type 8 or 9");
  }
  check_starter_patrol();
}

// A new game starts 1,000,000 units out from headquarters (its direction from the region's
// centre) and as far across; hostile fighters wait beyond. The starter patrol waits at
// GATE-MARS and flies from there straight at them: nothing steers round a base, so the gate
// lies on the start point's side of headquarters, clear of it, and near enough that the
// speed control flies the patrol at its near-goal speeds.
void RoleChecker::check_starter_patrol() {
  constexpr double kClearOfBase = 50000, kNearBase = 500000;
  bool have[2] = {false, false};  // ASTCOMHQ, GATE-MARS
  double at[2][3] = {};
  long long gate_id = 0;
  for (size_t i = 0; i < navs_.t->rows.size(); ++i) {
    if (navs_.cell(i, "region") != "EARTHZ") continue;
    const std::string name = upper(navs_.cell(i, "name1"));
    const int k = name == "ASTCOMHQ" ? 0 : name == "GATE-MARS" ? 1 : -1;
    if (k < 0) continue;
    have[k] = true;
    at[k][0] = double(navs_.number(i, "x"));
    at[k][1] = double(navs_.number(i, "y"));
    at[k][2] = double(navs_.number(i, "z"));
    if (k == 1) gate_id = navs_.number(i, "id");
  }
  const double* h = at[0];
  const double length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  const double flat = std::sqrt(h[0] * h[0] + h[1] * h[1]);
  if (!have[0] || !have[1] || flat == 0) return;
  // out = h / |h| and across = up x out (in the plane); the start point lies along out + across.
  const double toward[3] = {h[0] / length - h[1] / flat, h[1] / length + h[0] / flat, h[2] / length};
  const double d[3] = {at[1][0] - h[0], at[1][1] - h[1], at[1][2] - h[2]};
  const double ahead =
      (d[0] * toward[0] + d[1] * toward[1] + d[2] * toward[2]) /
      std::sqrt(toward[0] * toward[0] + toward[1] * toward[1] + toward[2] * toward[2]);
  const double apart = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (ahead < kClearOfBase || apart > kNearBase)
    fail(navs_, "navigation item " + std::to_string(gate_id) + " (GATE-MARS)",
         "the starter patrol waits there and flies at hostile fighters beyond a new game's start point: it lies at "
         "least 50000 units toward the start point from ASTCOMHQ and within 500000 of it (now " +
             std::to_string(static_cast<long long>(ahead)) + " toward it, " +
             std::to_string(static_cast<long long>(apart)) + " apart)");
}

// objects.dat: missiles suit targets by their side flags (0x400 ground, 0x800 air, 0x1000
// space; in space a missile needs 0x1000 without 0x400).
void RoleChecker::check_objects() {
  const Table& t = objects_;
  constexpr long long kGround = 0x400, kAir = 0x800, kSpace = 0x1000, kGuided = 0x4000;
  auto space_missile = [&](long long f) { return (f & kSpace) && !(f & kGround); };
  bool space = false, ground = false, air = false;
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    if (!(t.number(i, "flags") & kGuided)) continue;
    const long long side = t.number(i, "type_flags");
    const std::string where = row(t.number(i, "id")) + " (" + t.cell(i, "name") + ")";
    // Both sides make an orbital strike weapon: fired from space at a ground point, it suits
    // no target in space.
    if ((side & kSpace) && (side & kGround) && t.number(i, "max_launch") <= 0)
      fail(t, where, "side flags 0x1000 (space) with 0x400 (ground) make an orbital strike weapon, which needs a "
                     "maximum range (max_launch), the radius the tactical map marks round its target");
    else if ((side & kSpace) && (side & kGround) && t.number(i, "aim_ms") <= 0)
      fail(t, where, "an orbital strike weapon needs an aim time (aim_ms), the tactical map's OTS countdown from "
                     "choosing its target to being ready, or it never becomes ready");
    else if (!(side & (kSpace | kAir | kGround)))
      fail(t, where, "a missile's side flags need 0x1000 (space), 0x800 (air) or 0x400 (ground), or it suits no target");
    space |= space_missile(side);
    ground |= (side & kGround) != 0;
    air |= (side & kAir) && !(side & kGround);
  }
  if (!space || !ground || !air)
    fail(t, "missile rows", "the set needs space (0x1000), ground (0x400) and air (0x800) missiles");
  // Objects go by their class's name: one named as the arena's commander would be him in its log.
  const std::string arena_commander = kPilotCallSigns[0];
  for (size_t i = 0; i < t.t->rows.size(); ++i)
    if (upper(t.cell(i, "name")) == arena_commander)
      fail(t, row(t.number(i, "id")) + " (" + t.cell(i, "name") + ")",
           "the arena's commander goes by " + arena_commander +
               ", the call sign of interceptor 1's pilot: objects of a class of that name would bear his name");
  // The radar lists a class only when its side flags share a domain bit and a type bit with
  // the filter: ships, bases, pods and guided weapons must carry both, or the player can
  // neither see nor target them.
  constexpr long long kDomains = 0x1c00, kTypes = 0x63f9, kCraft = 0x20, kBase = 0x40, kMissile = 0x200;
  static const std::set<long long> kCraftTypes = {15, 21, 22, 23, 24}, kBaseTypes = {10, 26},
                                   kListedTypes = {4, 10, 15, 21, 22, 23, 24, 26, 27};
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    const long long type = t.number(i, "type"), side = t.number(i, "type_flags");
    const bool guided = (t.number(i, "flags") & kGuided) != 0;
    if (!kListedTypes.count(type) && !guided) continue;
    const std::string where = row(t.number(i, "id")) + " (" + t.cell(i, "name") + ")";
    if (!(side & kDomains) || !(side & kTypes))
      fail(t, where, "the radar lists it only with a domain bit (0x1c00) and a type bit (0x63f9) in its side flags");
    else if (kCraftTypes.count(type) && !(side & kCraft))
      fail(t, where, "a craft's side flags carry 0x20, the radar filter's craft bit");
    else if (kBaseTypes.count(type) && !(side & kBase))
      fail(t, where, "a base's side flags carry 0x40, the radar filter's strategic bit");
    else if (guided && !(side & kMissile))
      fail(t, where, "a guided weapon's side flags carry 0x200, the radar filter's missile bit");
  }
  // The class of a launchable item is the item class base plus its place in the game's list:
  // a launcher fires that class, so each item's row must be a named class. The capital ship's
  // launchers hold some of them in space.
  auto base = docs_["objects.tsv"].settings.find("item_class_base");
  int64_t class_base = 0;
  if (base == docs_["objects.tsv"].settings.end() || !tsv_number(base->second, 0, 65535, &class_base)) {
    fail(t, "@item_class_base", "missing");
    return;
  }
  static const std::set<int> kSpaceLauncherItems = {269, 277, 275, 272};
  bool orbital_strike = false;
  for (int place = 0; g_item_class_table[place] >= 0; ++place) {
    const int item = g_item_class_table[place];
    const long long id = class_base + place;
    if (item == 0) continue;
    const std::string where = row(id) + " (item " + std::to_string(item) + ")";
    if (!t.has(id) || t.text(id, "name").empty()) {
      fail(t, where, "a launcher fires item " + std::to_string(item) + " as the class @item_class_base + " +
                         std::to_string(place) + ": the row must be a named class");
      continue;
    }
    if (kSpaceLauncherItems.count(item) && !space_missile(t.number(id, "type_flags")))
      fail(t, where, "the capital ship's launchers fire it in space: its side flags need 0x1000 without 0x400");
    // A launched probe takes orders and covers its region only when its class is of type 12.
    if (item >= 196 && item <= 198 && t.number(id, "type") != 12)
      fail(t, where, "the capital ship's probes are of class type 12");
    const long long side = t.number(id, "type_flags");
    // The capital ship's launch list leaves orbital strike weapons to the tactical map, but a
    // locked bay's list is made of items 273 and 277.
    if (item == 273 && (side & kSpace) && (side & kGround))
      fail(t, where, "a locked bay's launch list offers item 273: its side flags may not carry 0x1000 with 0x400");
    if ((side & kSpace) && (side & kGround) && t.number(id, "max_launch") > 0 && items_.has(static_cast<long long>(item)) &&
        items_.number(static_cast<long long>(item), "restock") >= 1)
      orbital_strike = true;
  }
  if (!orbital_strike)
    fail(items_, "launchable items",
         "a new ship carries an orbital strike weapon (restock at least 1; its class has side flags 0x1000 with 0x400 "
         "and a max_launch), or the tactical map's OTS has nothing to load");
  // Classes the game finds by name: what a blast throws and what a wreck leaves.
  std::set<std::string> names;
  for (size_t i = 0; i < t.t->rows.size(); ++i) names.insert(t.cell(i, "name"));
  for (const char* name : {"LASER6", "TORP1", "FRAG0", "FRAG1", "FRAG2", "FRAG3", "FRAG4", "FRAG5", "FRAG6"})
    if (!names.count(name))
      fail(t, std::string("class ") + name, "a blast throws fragments of LASER6, TORP1 and FRAG0-FRAG6: a row must be named so");
  for (const char* name : {"CARGO", "CARGO2"})
    if (!names.count(name))
      fail(t, std::string("class ") + name, "a destroyed ship leaves cargo pods of CARGO and CARGO2: a row must be named so");
  // A ship on a mine-laying patrol releases one of these models behind it.
  std::set<std::string> models;
  for (size_t i = 0; i < t.t->rows.size(); ++i) models.insert(t.cell(i, "model"));
  for (const char* model : {"LEECH.3DC", "CRAB.3DC"})
    if (!models.count(model))
      fail(t, std::string("model ") + model, "a patrol lays mines of the models LEECH.3DC and CRAB.3DC: a row must have it");
  // A shuttle sets its mining drone down, the transporter its cargo pod, and persons step onto
  // a surface, each made by the model's name; a person never searches for targets.
  for (const char* model : {"MDRONE.3DC", "CARGO2.3DC", "PILOTA.3DC", "MARINEA.3DC", "MARINEB.3DC", "PERSONA.3DC"})
    if (!models.count(model))
      fail(t, std::string("model ") + model,
           "drones, pad cargo and persons on a surface are made by the models MDRONE.3DC, CARGO2.3DC, PILOTA.3DC, "
           "MARINEA.3DC, MARINEB.3DC and PERSONA.3DC: a row must have each");
  constexpr long long kNeverSearches = 0x8000;
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    const std::string model = upper(t.cell(i, "model"));
    if ((model == "PILOTA.3DC" || model == "MARINEA.3DC" || model == "MARINEB.3DC" || model == "PERSONA.3DC") &&
        !(t.number(i, "flags") & kNeverSearches))
      fail(t, row(t.number(i, "id")) + " (" + t.cell(i, "name") + ")",
           "a person on a surface never searches for targets: its flags need 0x8000");
  }
  for (const char* name : {"INTERCEPTOR", "SHUTTLE1", "ATV"})
    if (!names.count(name))
      fail(t, std::string("class ") + name,
           "the carried craft launch as INTERCEPTOR, SHUTTLE1 and ATV: a row must be named so");
  // The classes the player flies off the ground (the capital ship's are DREADHULL and its
  // models): without flag 8 the flight controls hold the throttle at 0, without an
  // acceleration the craft never gathers speed; the capital ship's turret views need its
  // turret mounts.
  constexpr long long kFlightControls = 0x8;
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    const std::string name = t.cell(i, "name");
    const bool capital_ship = name.rfind("DREADHULL", 0) == 0;
    if (!capital_ship && name != "INTERCEPTOR" && name != "SHUTTLE1") continue;
    const std::string where = row(t.number(i, "id")) + " (" + name + ")";
    if (!(t.number(i, "flags") & kFlightControls) || t.number(i, "accel") <= 0)
      fail(t, where, "the player flies it: it needs class flag 8 and an acceleration above 0");
    if (t.cell(i, "turn_limit").empty() || t.cell(i, "turn_limit") == "0,0,0")
      fail(t, where, "the player flies it: it needs its turn limits");
    if (capital_ship && t.cell(i, "turrets").empty())
      fail(t, where, "the capital ship's turret views need its turret mounts");
  }
  // The carried ground vehicle (ATV) is driven on the ground: the motion step moves and grounds
  // only a thrust-driven class (flag 0x20), and a flier (flag 8) would lift off instead; an ATV
  // that never stands on the ground has its throttle held at 0.
  constexpr long long kThrustDriven = 0x20, kGuidedWeapon = 0x4000;
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    if (t.cell(i, "name") != "ATV") continue;
    const long long flags = t.number(i, "flags");
    if (!(flags & kThrustDriven) || (flags & kFlightControls))
      fail(t, row(t.number(i, "id")) + " (ATV)",
           "the game launches it as the carried ground vehicle: its class flags need 0x20 (thrust-driven) "
           "without 8 (a flier)");
  }
  // The AI's speed control drives a thrust-driven class (flag 0x20; a guided weapon has its
  // own thrust) toward ((max_speed >> 7) + 1) x (sqrt(distance) + 5000) velocity units while
  // its goal is within 2,250,000 units: up to ((max_speed >> 7) + 1) x 6500. Beyond the speed
  // of the player's craft at full throttle a player can neither follow nor watch it; below 0
  // it never moves.
  constexpr long long kPlayerFullSpeed = 1500000;
  constexpr long long kNearTopFactor = 1500 + 5000;
  constexpr long long kHighestMaxSpeed = (kPlayerFullSpeed / kNearTopFactor - 1) * 128 + 127;
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    const long long flags = t.number(i, "flags"), max_speed = t.number(i, "max_speed");
    if (!(flags & kThrustDriven) || (flags & kGuidedWeapon)) continue;
    if (max_speed >= 0 && ((max_speed >> 7) + 1) * kNearTopFactor <= kPlayerFullSpeed) continue;
    fail(t, row(t.number(i, "id")) + " (" + t.cell(i, "name") + ")",
         "the AI flies a thrust-driven class at up to ((max_speed >> 7) + 1) x 6500 near its goal; max_speed " +
             std::to_string(max_speed) + " gives " + std::to_string(((max_speed >> 7) + 1) * kNearTopFactor) +
             ", and a player's craft at full throttle flies at " + std::to_string(kPlayerFullSpeed) +
             ": keep max_speed within 0.." + std::to_string(kHighestMaxSpeed));
  }
  // Class types the rules read by number: the capital ship's probes are type 12; the carried
  // craft the player flies leave regions and return to the ship, which only the travelling
  // types (5-9, 18-24, 27) do; cargo pods are type 4, the one type that a shuttle's tow offers
  // to unload, that a sweep for cargo looks for and that vanishes once emptied. The pods are
  // the classes a wreck leaves (CARGO, CARGO2) and the 13 the debug cargo field clears, from
  // the first with the model CARGO.3DC on.
  const auto travels = [](long long type) { return (type >= 5 && type <= 9) || (type >= 18 && type <= 24) || type == 27; };
  constexpr long long kCargoPodType = 4;
  constexpr long long kCargoFieldClasses = 13;
  long long cargo_field = -1;
  for (size_t i = 0; i < t.t->rows.size() && cargo_field < 0; ++i)
    if (upper(t.cell(i, "model")) == "CARGO.3DC") cargo_field = t.number(i, "id");
  for (size_t i = 0; i < t.t->rows.size(); ++i) {
    const std::string name = t.cell(i, "name");
    const long long id = t.number(i, "id");
    const std::string where = row(id) + " (" + name + ")";
    if (name == "PROBE" && t.number(i, "type") != 12)
      fail(t, where, "the capital ship's probes are of class type 12");
    if ((name == "INTERCEPTOR" || name == "SHUTTLE1") && !travels(t.number(i, "type")))
      fail(t, where, "a carried craft returns to the capital ship: its class type must be one that travels (5-9, 18-24, 27)");
    const bool pod = name == "CARGO" || name == "CARGO2" ||
                     (cargo_field >= 0 && id >= cargo_field && id < cargo_field + kCargoFieldClasses);
    if (pod && t.number(i, "type") != kCargoPodType)
      fail(t, where,
           "a cargo pod is of class type 4: a shuttle's tow offers to unload it, a sweep for cargo looks for it");
  }
  // A game builds the capital ship of a new career (model text MK2) from the class
  // DREADHULLMK2 and the model DHRUZMK2.3DC, and starts beside headquarters: a class ASTCOMHQ
  // of type 26 (a base).
  std::map<std::string, size_t> by_name;
  for (size_t i = 0; i < t.t->rows.size(); ++i) by_name[t.cell(i, "name")] = i;
  const auto mk2 = by_name.find("DREADHULLMK2");
  if (mk2 == by_name.end() || upper(t.cell(mk2->second, "model")) != "DHRUZMK2.3DC")
    fail(t, "class DREADHULLMK2",
         "a new career's capital ship is DREADHULL and DHRUZ with its model text MK2: a row must be named so, "
         "with the model DHRUZMK2.3DC");
  const auto hq = by_name.find("ASTCOMHQ");
  if (hq == by_name.end() || t.number(hq->second, "type") != 26)
    fail(t, "class ASTCOMHQ", "a game starts beside headquarters, a base: a row must be named so, of type 26");
  check_base_tug(by_name);
  check_escape_pod(by_name);
}

// A base sends a tug (a bay craft of class type 20) for its disabled fighters; the player's
// escape pod (DHPOD.3DC) is of that type too but is no tug.
void RoleChecker::check_base_tug(const std::map<std::string, size_t>& objects_by_name) {
  const Table& t = objects_;
  const Table& c = classes_;
  for (size_t i = 0; i < c.t->rows.size(); ++i) {
    if (c.cell(i, "name") != "BASE") continue;
    const std::string vars = c.cell(i, "vars");
    const size_t list = vars.find("4=[");
    const size_t end = list == std::string::npos ? std::string::npos : vars.find(']', list);
    bool tug = false;
    for (size_t at = vars.find('@', list); list != std::string::npos && at < end; at = vars.find('@', at + 1)) {
      const size_t stop = vars.find_first_of(",}] ", at);
      const auto row_of = objects_by_name.find(vars.substr(at + 1, stop - at - 1));
      tug |= row_of != objects_by_name.end() && t.number(row_of->second, "type") == 20 &&
             upper(t.cell(row_of->second, "model")) != "DHPOD.3DC";
    }
    if (!tug)
      fail(c, row(c.number(i, "id")) + " (BASE)",
           "a base sends tugs for its disabled fighters: its fighters (variable 4) must list a class of type 20 "
           "other than the escape pod DHPOD.3DC");
  }
}

// An interceptor's crew ejects in its first escape pod (variable 8), which flies home to the
// capital ship and docks, or on a surface lands: only a thrust-driven flier (flags 0x20 and 8)
// pitches toward a ship above or below it, and only without 0x8000 does its path follow its nose
// (with it the pod circles the ship it chases).
void RoleChecker::check_escape_pod(const std::map<std::string, size_t>& objects_by_name) {
  constexpr long long kThrustDriven = 0x20, kFlier = 0x8, kNoseOffVelocity = 0x8000;
  const Table& t = objects_;
  const Table& c = classes_;
  for (size_t i = 0; i < c.t->rows.size(); ++i) {
    if (c.cell(i, "name") != "INTERCEPTOR") continue;
    const std::string vars = c.cell(i, "vars");
    size_t list = vars.find("8=[");
    while (list != std::string::npos && list > 0 && vars[list - 1] != ' ' && vars[list - 1] != ';')
      list = vars.find("8=[", list + 1);
    const size_t end = list == std::string::npos ? list : vars.find(']', list);
    const size_t at = list == std::string::npos ? list : vars.find('@', list);
    const auto pod = at < end ? objects_by_name.find(vars.substr(at + 1, vars.find_first_of(",}] ", at) - at - 1))
                              : objects_by_name.end();
    if (pod == objects_by_name.end()) {
      fail(c, row(c.number(i, "id")) + " (INTERCEPTOR)",
           "its crew ejects in the first class of its escape pods (variable 8): it must name an objects.tsv class");
      continue;
    }
    const long long flags = t.number(pod->second, "flags");
    if ((flags & (kThrustDriven | kFlier)) != (kThrustDriven | kFlier) || (flags & kNoseOffVelocity))
      fail(t, row(t.number(pod->second, "id")) + " (" + t.cell(pod->second, "name") + ")",
           "an interceptor's crew ejects in it and it flies home to the capital ship: its class flags need 0x20 "
           "(thrust-driven) and 8 (a flier) without 0x8000");
  }
}

// What horizon points scatter: asteroids of the class with the model AST1A.3DC and of the eleven
// after it in space, and on a surface a random concrete class under database position 22.
void RoleChecker::check_scenery() {
  constexpr long long kAsteroidClasses = 12;
  const Table& t = objects_;
  long long first = -1;
  for (size_t i = 0; i < t.t->rows.size() && first < 0; ++i)
    if (upper(t.cell(i, "model")) == "AST1A.3DC") first = t.number(i, "id");
  if (first < 0) {
    fail(t, "model AST1A.3DC", "horizon points carry asteroids of the first class of the model AST1A.3DC: a row must have it");
  } else {
    for (long long id = first + 1; id < first + kAsteroidClasses; ++id) {
      const std::string model = t.text(id, "model");
      if (!t.has(id) || model.empty())
        fail(t, row(id), "an asteroid may be any of the eleven classes after AST1A.3DC: each needs a row with a model");
    }
  }
  constexpr long long kGroundObjects = 22;
  const Table& c = classes_;
  if (!c.has(kGroundObjects) || !c.text(kGroundObjects, "type").empty()) {
    fail(c, row(kGroundObjects), "position 22 groups the ground objects a surface scatters: it must be abstract (type \"-\")");
    return;
  }
  // Concrete classes whose parents lead to position 22.
  std::map<std::string, std::vector<std::string>> parents;
  for (size_t i = 0; i < c.t->rows.size(); ++i) {
    std::stringstream list(c.cell(i, "parents"));
    for (std::string p; std::getline(list, p, ',');) {
      p.erase(0, p.find_first_not_of(' '));
      parents[c.cell(i, "name")].push_back(p);
    }
  }
  const std::string group = c.text(kGroundObjects, "name");
  std::function<bool(const std::string&, int)> under = [&](const std::string& name, int depth) {
    if (name == group) return true;
    if (depth > 64) return false;
    for (const std::string& p : parents[name])
      if (under(p, depth + 1)) return true;
    return false;
  };
  int concrete = 0;
  for (size_t i = 0; i < c.t->rows.size(); ++i)
    if (!c.cell(i, "type").empty() && c.cell(i, "name") != group && under(c.cell(i, "name"), 0)) ++concrete;
  if (concrete == 0)
    fail(c, row(kGroundObjects), "a surface scatters a random concrete class under position 22: it needs one");
}

// The walk's videos name in their title the place they show: the crew room of place p is
// "roomp.smk"; the hangar bay "bayp<craft>.smk", whose starstation bay (p 2) is also
// headquarters' (p 1). A title names a place a video is shown at, or a word that names none of
// the places (one for both).
void RoleChecker::check_walk_titles() {
  const char* const file = "screens/walk.txt";
  const auto text = tables_.text.find(file);
  if (text == tables_.text.end()) {
    problems_.push_back(std::string("walk.txt: missing"));
    return;
  }
  // The title of each video: its label of the form "<AREA> - <PLACE>".
  std::map<std::string, std::string> place_of;
  std::istringstream in(text->second);
  std::string video;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string op;
    words >> op;
    if (op == "video") {
      words >> video;
      video = lower(video);
    } else if (op == "picture") {
      video.clear();
    } else if (op == "label" && !video.empty()) {
      const size_t dash = line.find(" - ");
      if (dash != std::string::npos) place_of[video] = line.substr(dash + 3);
    }
  }
  const auto room_place = [&](int p) {
    const auto room = place_of.find("room" + std::to_string(p) + ".smk");
    return room == place_of.end() ? std::string() : room->second;
  };
  std::set<std::string> room_places;
  for (int p = 0; p <= 3; ++p) room_places.insert(room_place(p));
  for (const auto& [name, place] : place_of) {
    if (name.rfind("bay", 0) != 0 || name.size() < 4) continue;
    const int p = name[3] - '0';
    for (const int shown_at : p == 2 ? std::vector<int>{1, 2} : std::vector<int>{p}) {
      const std::string room = room_place(shown_at);
      if (place != room && room_places.count(place))
        problems_.push_back(std::string("walk.txt: ") + name + ": its title names " + place + ", but it is shown at place " +
                            std::to_string(shown_at) + ", whose crew room names " + room +
                            ": a bay of several places names none of them alone");
    }
  }
}

std::vector<std::string> RoleChecker::run() {
  bool ok = load("idx/items.tsv", "", "code", &items_);
  ok &= load("idx/weapons.tsv", "", "item", &weapons_);
  ok &= load("idx/power.tsv", "", "row", &power_);
  ok &= load("idx/systems.tsv", "", "row", &systems_);
  ok &= load("idx/message.tsv", "", "row", &messages_);
  ok &= load("idx/star.tsv", "", "row", &stars_);
  ok &= load("idx/planet.tsv", "", "row", &planets_);
  ok &= load("connect.tsv", "regions", "first_id", &regions_);
  ok &= load("connect.tsv", "navigation", "id", &navs_);
  ok &= load("objects.tsv", "", "id", &objects_);
  ok &= load("classes.tsv", "", "id", &classes_);
  if (!ok || !problems_.empty()) return problems_;
  check_items();
  for (long long code = 257; code <= 285; ++code) {
    if (!weapons_.has(code)) continue;
    const std::string name = weapons_.text(code, "name");
    if (name != items_.text(code, "name"))
      fail(weapons_, row(code), "a weapon's name is that of its item (items.tsv row " + std::to_string(code) + ", \"" +
                                    items_.text(code, "name") + "\"): reloads group families by it");
    const auto letter = [&](size_t i) { return name.size() > i && name[i] >= 'A' && name[i] <= 'Z'; };
    if (!(letter(0) && letter(1) && letter(2) && name.size() > 4 && name[3] == ' '))
      fail(weapons_, row(code), "a weapon's name begins with its family code of three letters and a blank (\"" + name +
                                    "\"): a small craft's launch page shows it from the fifth character");
  }
  check_power();
  check_systems();
  check_messages();
  check_stars();
  check_regions();
  check_objects();
  check_scenery();
  check_walk_titles();
  return problems_;
}

}  // namespace

bool starter_tables_read(const fs::path& source, StarterTables* out, std::string* error) {
  for (const char* file : kTableFiles) {
    std::ifstream in(source / file, std::ios::binary);
    if (!in) {
      *error = "cannot read " + (source / file).string();
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out->text[file] = s.str();
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(source / "palettes", ec))
    if (e.path().extension() == ".txt") out->palettes.insert(upper(e.path().stem().string()));
  if (ec) {
    *error = "cannot list " + (source / "palettes").string();
    return false;
  }
  return true;
}

std::vector<std::string> check_data_roles(const StarterTables& tables) { return RoleChecker(tables).run(); }
