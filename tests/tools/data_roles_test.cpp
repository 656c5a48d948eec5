// The role checks of the starter tables: the starter set keeps every role, and each check
// refuses one crafted row that breaks its role, naming the table, the row and the rule.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/data_roles.h"

namespace {

// One cell to change in a starter table: file and section pick the block of rows, key_column and
// key pick the row, and column picks the cell. A case lists several of these when one change alone
// would break another rule too, as with a renamed weapon, whose name stands in both items.tsv and
// weapons.tsv.
struct Edit {
  // Key into StarterTables::text, with its folder; the messages of the checks leave the "idx/"
  // out.
  const char* file;     // "idx/items.tsv", "connect.tsv", ...
  // Compared with the whole bracket line, so the brackets belong to it. The empty string means the
  // rows before the first bracket line, which is where a table without sections has all of its
  // rows.
  const char* section;  // "" or "[regions]", "[navigation]"
  // The column that identifies a row differs by table: code in items.tsv, item in weapons.tsv, row
  // in power.tsv, id in objects.tsv, locale in the regions of connect.tsv.
  const char* key_column;
  const char* key;
  const char* column;
  // Replaces the cell's whole text, so a list such as parts or vars must be given in full, even if
  // only one of its entries changes.
  const char* value;
};

// Sets one cell of a tab-separated source, found by its section and the row's key.
bool set_cell(std::string* text, const Edit& e) {
  // Reads from a copy of the text, so that *text can be replaced at the end while the lines are
  // still taken from the old content.
  std::istringstream in(*text);
  // current starts empty and so matches the section "" until a bracket line appears.
  std::string line, out, current;
  std::vector<std::string> header;
  bool done = false;
  while (std::getline(in, line)) {
    // A bracket line opens a section and is itself copied unchanged. Lines starting with # or @,
    // empty lines and rows of other sections also pass through untouched.
    if (!line.empty() && line[0] == '[') {
      current = line;
      // Each section has its own columns, so the next data line has to be read as a header again.
      // Without this, column names would be looked up in the header of the section before.
      header.clear();
    } else if (!line.empty() && line[0] != '#' && line[0] != '@' && current == e.section) {
      std::vector<std::string> cells;
      std::stringstream s(line);
      // getline yields no cell for an empty text after the last tab: "a\tb\t" gives two cells, not
      // three. Such a row is shorter than its header, which is why the positions are checked
      // against cells.size() before use.
      for (std::string c; std::getline(s, c, '\t');) cells.push_back(c);
      // The first data line of the section is its header. It only supplies the column names and is
      // never edited, even if one of its cells equals the key.
      if (header.empty()) {
        header = cells;
      } else {
        // Gives the position of a column by its name, or header.size() if there is no such column.
        // In a row no longer than its header that position lies outside the cells, so an unknown
        // column changes nothing and set_cell returns false.
        auto col = [&](const char* name) { return std::find(header.begin(), header.end(), name) - header.begin(); };
        const size_t k = size_t(col(e.key_column)), c = size_t(col(e.column));
        // The key must equal the cell's text exactly; numbers are not parsed, so "098" would not
        // find row 98. The search goes on after a match, so every row with this key gets the new
        // value.
        if (k < cells.size() && c < cells.size() && cells[k] == e.key) {
          cells[c] = e.value;
          line.clear();
          // Joins the cells again with a tab before each one but the first, so the line keeps its
          // column order.
          for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
          done = true;
        }
      }
    }
    // Copies each line, edited or not, so line numbers stay as they were for messages that quote
    // them. A last line without a newline gains one.
    out += line + "\n";
  }
  *text = out;
  // False means that no cell was found and the text kept its content. Callers must check this, or
  // a case whose row was renumbered would run on unbroken tables.
  return done;
}

// Reads the tables from the data folder of the source tree, so these tests follow each change made
// there. A case that names a row by its number or relies on a neighbour's value has to be adapted
// when that row changes.
StarterTables starter() {
  StarterTables t;
  std::string error;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns one. After a failed read the caller goes on with whatever t
  // holds.
  EXPECT_TRUE(starter_tables_read(VORK_SOURCE_DIR "/data", &t, &error)) << error;
  return t;
}

}  // namespace

TEST(DataRoles, TheStarterTablesKeepEveryRole) {
  // Adds one failure for each problem and goes on, so a single run lists every broken role.
  for (const std::string& problem : check_data_roles(starter())) ADD_FAILURE() << problem;
}

// Some cases sit right at a limit. The AI's speed is ((max_speed >> 7) + 1) x 6500 and must not
// pass 1500000: 29439 >> 7 is 229, which gives 230 x 6500 = 1495000 and fits, while 29440 >> 7 is
// 230, which gives 231 x 6500 = 1501500 and is refused. The value 29440 for ESCAPEPOD is thus the
// smallest that breaks the rule, and has to move if a factor or the player's speed changes.
TEST(DataRoles, ARowThatBreaksItsRoleIsRefusedWithTableRowAndRule) {
  struct Case {
    // Applied in order to the same copy of the tables, so their effects add up. The three
    // type_flags edits that leave the set without some kind of missile need this: the rule
    // concerns the rows together, and no row breaks it alone.
    std::vector<Edit> edits;
    // Only the start is compared, so a case can stop before wording or numbers it does not care
    // about. Where the full sentence is given, the figures in it are checked as well, as with
    // 13208000 for LACE: 260000 >> 7 is 2031, and 2032 x 6500 gives that speed.
    const char* message;  // the start of one of the messages
  } cases[] = {
      {{{"idx/items.tsv", "", "code", "98", "storage", "5"}}, "items.tsv: row 98: storage 5 (bulk) is for the items 58"},
      {{{"idx/items.tsv", "", "code", "71", "restock", "30000"}},
       "items.tsv: row 71: a new ship's restock 30000 passes the bulk maximum 25000"},
      {{{"idx/items.tsv", "", "code", "26", "restock", "2000"}},
       "items.tsv: rows of storage 1 (Cargo Bay 2): a new ship's restock x weight comes to"},
      {{{"idx/items.tsv", "", "code", "269", "restock", "40"}}, "items.tsv: rows of storage 2 (Weapon Bay 1)"},
      {{{"idx/items.tsv", "", "code", "350", "storage", "1"}}, "items.tsv: row 350: the persons 341-357"},
      {{{"idx/items.tsv", "", "code", "10", "storage", "4"}}, "items.tsv: row 10: storage 4 (crew's quarters)"},
      {{{"idx/items.tsv", "", "code", "353", "name", "NURSE"}}, "items.tsv: row 353: item 353 is the medics"},
      {{{"idx/items.tsv", "", "code", "71", "stock", "9"}}, "items.tsv: row 71: the markets sell the reactor fuel"},
      {{{"idx/items.tsv", "", "code", "71", "name", "HYPERSPACE FUEL"}},
       "items.tsv: row 71: item 71 is the reactor fuel"},
      {{{"idx/items.tsv", "", "code", "25", "restock", "0"}}, "items.tsv: row 25: the medical bay uses item 25"},
      {{{"idx/items.tsv", "", "code", "38", "name", "SPORE SAMPLES"}}, "items.tsv: row 38: item 38 is the drugs"},
      {{{"idx/items.tsv", "", "code", "285", "name", "DECOY FLARE"}, {"idx/weapons.tsv", "", "item", "285", "name", "DECOY FLARE"}},
       "items.tsv: row 285: item 285 is a mine"},
      {{{"idx/items.tsv", "", "code", "278", "name", "NOVA MINE"}, {"idx/weapons.tsv", "", "item", "278", "name", "NOVA MINE"}},
       "items.tsv: row 278: only 284 and 285 are laid as mines"},
      {{{"idx/weapons.tsv", "", "item", "284", "name", "ROVER ROCKET"}}, "weapons.tsv: row 284: a weapon's name is that of its item"},
      {{{"idx/items.tsv", "", "code", "270", "name", "MAULER ROCKET"}, {"idx/weapons.tsv", "", "item", "270", "name", "MAULER ROCKET"}},
       "weapons.tsv: row 270: a weapon's name begins with its family code of three letters and a blank"},
      {{{"idx/power.tsv", "", "row", "16", "name", "HYPERSPACE DRIVE"}}, "power.tsv: row 16: consumer 16 is the transporter"},
      {{{"idx/power.tsv", "", "row", "3", "name", "TRANSPORTER"}}, "power.tsv: row 3: consumer 3 is the hyperspace device"},
      {{{"idx/power.tsv", "", "row", "2", "name", "DEFLECTOR SCREENS"}}, "power.tsv: row 2: consumer 2 powers the auxiliary life support"},
      {{{"idx/power.tsv", "", "row", "8", "name", "SENSORS"}}, "power.tsv: row 8: consumer 8 is the shield recharge"},
      {{{"idx/power.tsv", "", "row", "9", "name", "INTERNAL SECURITY"}}, "power.tsv: row 9: consumer 9 is the weapon energy"},
      {{{"idx/power.tsv", "", "row", "13", "maximum", "9"}}, "power.tsv: row 13: consumer 13 is the cloaking device and is asked for 10"},
      {{{"idx/power.tsv", "", "row", "14", "minimum", "6"}}, "power.tsv: row 14: consumer 14 runs at 5 units"},
      {{{"idx/systems.tsv", "", "row", "5", "name", "DEFLECTOR SCREENS"}}, "systems.tsv: row 5: ship system 5 is the auxiliary life support"},
      {{{"idx/systems.tsv", "", "row", "44", "name", "HYPERSPACE FIELD"}}, "systems.tsv: row 44: ship system 44 collects sun power"},
      {{{"idx/systems.tsv", "", "row", "78", "name", "CARGO HOLD"}}, "systems.tsv: row 78: shuttle system 9 is the life support"},
      {{{"idx/systems.tsv", "", "row", "93", "name", "SENSOR MAST"}}, "systems.tsv: row 93: vehicle system 12 is the life support"},
      {{{"idx/systems.tsv", "", "row", "72", "name", "RADAR"}}, "systems.tsv: row 72: shuttle system 3 is its reactor"},
      {{{"idx/systems.tsv", "", "row", "86", "name", "SUSPENSION"}}, "systems.tsv: row 86: vehicle system 5 is its power"},
      {{{"idx/systems.tsv", "", "row", "4", "repair_time", "0"}}, "systems.tsv: row 4: its repair time must be above 0"},
      {{{"idx/systems.tsv", "", "row", "39", "parts", "991 121 134"}},
       "systems.tsv: row 39: ship system 39 carries component slot 0: its first part must be 990"},
      {{{"idx/systems.tsv", "", "row", "52", "parts", "999 184 129"}},
       "systems.tsv: row 52: ship system 52 carries component slot 3: its first part must be 993"},
      {{{"idx/systems.tsv", "", "row", "7", "parts", "990 254 240"}}, "systems.tsv: row 7: its replacement unit 990 must be"},
      {{{"idx/systems.tsv", "", "row", "60", "parts", "122 999 90"}}, "systems.tsv: row 60: its spare part 999 must be an item"},
      {{{"idx/systems.tsv", "", "row", "8", "parts", "221 341"}}, "systems.tsv: row 8: its spare part 341 must be an item"},
      {{{"idx/systems.tsv", "", "row", "9", "parts", "-"}}, "systems.tsv: row 9: it must list its replacement unit first"},
      {{{"idx/message.tsv", "", "row", "455", "text", "THE DEFLECTOR SCREENS"}},
       "message.tsv: row 455: reports on ship system 5: its text must name it (AUXILIARY LIFE SUPPORT)"},
      {{{"idx/message.tsv", "", "row", "529", "text", "WE ARE OUT OF HYPERSPACE FUEL"}},
       "message.tsv: row 529: reports on item 71"},
      {{{"idx/message.tsv", "", "row", "537", "text", "THE SYSTEM HAS BEEN DESTROYED"}},
       "message.tsv: row 537: the chief engineer's report on a system shows its name in place of one %s"},
      {{{"idx/message.tsv", "", "row", "536", "text", "%s IS DAMAGED, %s"}}, "message.tsv: row 536: the chief engineer's"},
      {{{"connect.tsv", "[regions]", "locale", "XC1Z", "system", "XC9"}},
       "star.tsv: region XC1Z: its star system XC9 has no row"},
      {{{"idx/star.tsv", "", "row", "0", "planets", "9"}}, "star.tsv: row 0: the star system SOL counts 9 planets"},
      {{{"connect.tsv", "[regions]", "locale", "EARTHP", "palette", "EARTH.PAL"}},
       "connect.tsv: region EARTHP: the game opens its palette as \"%s.PAL\""},
      {{{"connect.tsv", "[regions]", "locale", "MARSP", "cloud_tex", "CLOUDS2.PCX"}},
       "connect.tsv: region MARSP: the game opens its cloud_tex as \"%s.CLD\""},
      {{{"connect.tsv", "[regions]", "locale", "MARSP", "palette", "VENUS"}},
       "connect.tsv: region MARSP: its palette VENUS has no source in palettes/ (venus.txt)"},
      {{{"connect.tsv", "[navigation]", "id", "40", "leads_to", "-"}},
       "connect.tsv: navigation item 40 (PROXIMA): a planetary body of type 2 leads first to its surface region"},
      {{{"connect.tsv", "[navigation]", "id", "20", "type", "2"}},
       "connect.tsv: navigation item 20 (MARS): type 2 is announced as a moon"},
      {{{"connect.tsv", "[navigation]", "id", "12", "type", "7"}},
       "connect.tsv: navigation item 12 (ASTCOMHQ): type 7 is a black hole"},
      {{{"connect.tsv", "[navigation]", "id", "11", "leads_to", "-"}},
       "connect.tsv: navigation item 11 (GATE-MARS): a jump of type 4 needs a destination"},
      {{{"connect.tsv", "[navigation]", "id", "11", "x", "2900000"}, {"connect.tsv", "[navigation]", "id", "11", "y", "900000"}},
       "connect.tsv: navigation item 11 (GATE-MARS): the starter patrol waits there and flies at hostile fighters beyond "
       "a new game's start point: it lies at least 50000 units toward the start point from ASTCOMHQ and within 500000 "
       "of it (now -102268 toward it, 112106 apart)"},
      {{{"connect.tsv", "[navigation]", "id", "11", "x", "3500000"}, {"connect.tsv", "[navigation]", "id", "11", "y", "1900000"}},
       "connect.tsv: navigation item 11 (GATE-MARS): the starter patrol waits there"},
      {{{"objects.tsv", "", "id", "47", "type_flags", "0x1600"}, {"objects.tsv", "", "id", "47", "max_launch", "0"}},
       "objects.tsv: row 47 (WPN268): side flags 0x1000 (space) with 0x400 (ground) make an orbital strike weapon, "
       "which needs a maximum range"},
      {{{"objects.tsv", "", "id", "55", "aim_ms", "0"}},
       "objects.tsv: row 55 (WPN278): an orbital strike weapon needs an aim time (aim_ms)"},
      {{{"idx/items.tsv", "", "code", "278", "restock", "0"}},
       "items.tsv: launchable items: a new ship carries an orbital strike weapon"},
      {{{"objects.tsv", "", "id", "55", "type_flags", "0x600"}},
       "items.tsv: launchable items: a new ship carries an orbital strike weapon"},
      {{{"objects.tsv", "", "id", "45", "type_flags", "0x1600"}},
       "objects.tsv: row 45 (item 273): a locked bay's launch list offers item 273"},
      {{{"objects.tsv", "", "id", "47", "type_flags", "0x0000"}}, "objects.tsv: row 47 (WPN268): a missile's side flags need"},
      {{{"objects.tsv", "", "id", "45", "type_flags", "0x1000"},
        {"objects.tsv", "", "id", "55", "type_flags", "0x1000"},
        {"objects.tsv", "", "id", "70", "type_flags", "0x1000"}},
       "objects.tsv: missile rows: the set needs space (0x1000), ground (0x400) and air (0x800) missiles"},
      {{{"objects.tsv", "", "id", "40", "type_flags", "0x0800"}},
       "objects.tsv: row 40 (item 272): the capital ship's launchers fire it in space"},
      {{{"objects.tsv", "", "id", "71", "name", "-"}},
       "objects.tsv: row 71 (item 284): a launcher fires item 284 as the class @item_class_base + 40: the row must "
       "be a named class"},
      {{{"objects.tsv", "", "id", "85", "name", "-"}}, "objects.tsv: row 85 (item 198): a launcher fires item 198"},
      {{{"objects.tsv", "", "id", "26", "name", "SHARD3"}}, "objects.tsv: class FRAG3: a blast throws fragments"},
      {{{"objects.tsv", "", "id", "102", "model", "MINE.3DC"}}, "objects.tsv: model CRAB.3DC: a patrol lays mines"},
      {{{"objects.tsv", "", "id", "5", "model", "DHPROBE.3DC"}}, "objects.tsv: model MDRONE.3DC: drones, pad cargo"},
      {{{"objects.tsv", "", "id", "118", "flags", "0x0020"}},
       "objects.tsv: row 118 (MARINEA): a person on a surface never searches for targets"},
      {{{"objects.tsv", "", "id", "103", "model", "AST1Z.3DC"}}, "objects.tsv: model AST1A.3DC: horizon points carry asteroids"},
      {{{"objects.tsv", "", "id", "114", "model", "-"}}, "objects.tsv: row 114: an asteroid may be any of the eleven"},
      {{{"classes.tsv", "", "id", "22", "type", "ROCK"}}, "classes.tsv: row 22: position 22 groups the ground objects"},
      {{{"classes.tsv", "", "id", "94", "parents", "OBJECT"}, {"classes.tsv", "", "id", "95", "parents", "OBJECT"}},
       "classes.tsv: row 22: a surface scatters a random concrete class under position 22"},
      {{{"objects.tsv", "", "id", "87", "name", "CRATE"}}, "objects.tsv: class CARGO2: a destroyed ship leaves cargo pods"},
      {{{"objects.tsv", "", "id", "4", "name", "BUGGY"}}, "objects.tsv: class ATV: the carried craft launch as"},
      {{{"connect.tsv", "[regions]", "locale", "MARSZ", "quadrant", "-"}},
       "connect.tsv: region MARSZ: a region of space needs its system and quadrant names"},
      {{{"objects.tsv", "", "id", "3", "flags", "0x0000"}},
       "objects.tsv: row 3 (SHUTTLE1): the player flies it: it needs class flag 8"},
      {{{"objects.tsv", "", "id", "2", "accel", "0"}},
       "objects.tsv: row 2 (INTERCEPTOR): the player flies it: it needs class flag 8 and an acceleration"},
      {{{"objects.tsv", "", "id", "1", "turn_limit", "0,0,0"}},
       "objects.tsv: row 1 (DREADHULL): the player flies it: it needs its turn limits"},
      {{{"objects.tsv", "", "id", "1", "turrets", "-"}}, "objects.tsv: row 1 (DREADHULL): the capital ship's turret views"},
      {{{"objects.tsv", "", "id", "99", "accel", "0"}},
       "objects.tsv: row 99 (DREADHULLMK2): the player flies it: it needs class flag 8 and an acceleration"},
      {{{"objects.tsv", "", "id", "99", "model", "DHRUZ.3DC"}}, "objects.tsv: class DREADHULLMK2: a new career's"},
      {{{"objects.tsv", "", "id", "100", "type", "10"}}, "objects.tsv: class ASTCOMHQ: a game starts beside"},
      {{{"objects.tsv", "", "id", "6", "type", "5"}}, "objects.tsv: row 6 (PROBE): the capital ship's probes are of class type 12"},
      {{{"objects.tsv", "", "id", "84", "type", "5"}},
       "objects.tsv: row 84 (item 197): the capital ship's probes are of class type 12"},
      {{{"objects.tsv", "", "id", "2", "type", "15"}}, "objects.tsv: row 2 (INTERCEPTOR): a carried craft returns"},
      {{{"objects.tsv", "", "id", "3", "type", "25"}}, "objects.tsv: row 3 (SHUTTLE1): a carried craft returns"},
      {{{"objects.tsv", "", "id", "86", "type", "3"}}, "objects.tsv: row 86 (CARGO): a cargo pod is of class type 4"},
      {{{"objects.tsv", "", "id", "87", "type", "3"}}, "objects.tsv: row 87 (CARGO2): a cargo pod is of class type 4"},
      {{{"objects.tsv", "", "id", "98", "type", "20"}}, "objects.tsv: row 98 (CARGO13): a cargo pod is of class type 4"},
      {{{"objects.tsv", "", "id", "10", "name", "Scorpion"}},
       "objects.tsv: row 10 (Scorpion): the arena's commander goes by SCORPION"},
      {{{"objects.tsv", "", "id", "15", "max_speed", "260000"}},
       "objects.tsv: row 15 (LACE): the AI flies a thrust-driven class at up to ((max_speed >> 7) + 1) x 6500 near its "
       "goal; max_speed 260000 gives 13208000, and a player's craft at full throttle flies at 1500000: keep max_speed "
       "within 0..29439"},
      {{{"objects.tsv", "", "id", "7", "max_speed", "29440"}}, "objects.tsv: row 7 (ESCAPEPOD): the AI flies"},
      {{{"objects.tsv", "", "id", "12", "max_speed", "-1"}}, "objects.tsv: row 12 (HELLRAISER): the AI flies"},
      {{{"objects.tsv", "", "id", "4", "flags", "0x0000"}},
       "objects.tsv: row 4 (ATV): the game launches it as the carried ground vehicle: its class flags need 0x20"},
      {{{"objects.tsv", "", "id", "4", "flags", "0x0028"}}, "objects.tsv: row 4 (ATV): the game launches it as"},
      {{{"objects.tsv", "", "id", "4", "max_speed", "40000"}}, "objects.tsv: row 4 (ATV): the AI flies"},
      {{{"classes.tsv", "", "id", "24", "vars", "2=[@LASER6, @LASER6]; 4=[{4, @STINGRAY}, {1, @ESCAPEPOD}]"}},
       "classes.tsv: row 24 (BASE): a base sends tugs"},
      {{{"objects.tsv", "", "id", "121", "model", "DHPOD.3DC"}}, "classes.tsv: row 24 (BASE): a base sends tugs"},
      {{{"objects.tsv", "", "id", "7", "flags", "0x8028"}},
       "objects.tsv: row 7 (ESCAPEPOD): an interceptor's crew ejects in it and it flies home to the capital ship: its "
       "class flags need 0x20 (thrust-driven) and 8 (a flier) without 0x8000"},
      {{{"objects.tsv", "", "id", "7", "flags", "0x0020"}}, "objects.tsv: row 7 (ESCAPEPOD): an interceptor's crew"},
      {{{"classes.tsv", "", "id", "16", "vars", "1=[@LASER6, @LASER6]; 3=[{4, @TORP1}]"}},
       "classes.tsv: row 16 (INTERCEPTOR): its crew ejects in the first class of its escape pods"},
      {{{"idx/star.tsv", "", "row", "1", "chart_x", "62"}, {"idx/star.tsv", "", "row", "1", "chart_y", "20"}},
       "star.tsv: row 1: its mark overlaps row 0's"},
      {{{"idx/star.tsv", "", "row", "20", "chart_y", "401"}}, "star.tsv: row 20: its mark must lie on the galaxy chart"},
      {{{"idx/star.tsv", "", "row", "3", "chart_name", "-"}}, "star.tsv: row 3: chart_name must name its region chart"},
      {{{"idx/planet.tsv", "", "row", "1", "chart_x", "310"}}, "planet.tsv: row 1: its mark must lie on its 320 x 240"},
      {{{"idx/planet.tsv", "", "row", "53", "chart_x", "53"}, {"idx/planet.tsv", "", "row", "53", "chart_y", "77"}},
       "planet.tsv: row 53: its mark overlaps row 0's"},
  };
  // Read from disk once; each case then edits its own copy, so no edit leaks into the next case.
  const StarterTables base = starter();
  for (const Case& c : cases) {
    StarterTables t = base;
    // A misspelled file name makes text[] add an empty entry, in which set_cell finds nothing. The
    // ASSERT then ends the whole test at once and prints which edit missed its cell, since the
    // remaining steps would say nothing about the rule.
    for (const Edit& e : c.edits) ASSERT_TRUE(set_cell(&t.text[e.file], e)) << e.file << " " << e.key << " " << e.column;
    const std::vector<std::string> problems = check_data_roles(t);
    bool found = false;
    // rfind with position 0 tries only the start of the string, so this is a "begins with" test.
    // One edit may break several roles and the order of the reports does not matter: it is enough
    // that one of them matches.
    for (const std::string& p : problems) found |= p.rfind(c.message, 0) == 0;
    std::string all;
    // Collects all the reports for the failure text, so that a reworded message can be told from a
    // check that stayed silent.
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(found) << "expected: " << c.message << "\ngot:" << all;
  }
}

// The starstation's hangar bay is also headquarters': its title names neither alone, where the
// crew rooms of the two name each its own place.
TEST(DataRoles, AWalkTitleNamesThePlacesItIsShownAt) {
  StarterTables t = starter();
  // A reference into t, so the replacements below change the tables that check_data_roles gets.
  std::string& walk = t.text["screens/walk.txt"];
  const std::string shared = "HANGAR BAY - STATION";
  // Searching again from the same position is enough to move on: the new title reads STAR where
  // the old one reads STAT, so the replaced text cannot match again and the loop ends.
  for (size_t at = walk.find(shared); at != std::string::npos; at = walk.find(shared, at))
    walk.replace(at, shared.size(), "HANGAR BAY - STARSTATION");
  std::string all;
  for (const std::string& p : check_data_roles(t)) all += "\n  " + p;
  // The title now fits the starstation alone, so it must be reported for place 1, where the crew
  // room names HEADQUARTERS.
  EXPECT_NE(all.find("walk.txt: bay20.smk: its title names STARSTATION, but it is shown at place 1, whose crew room "
                     "names HEADQUARTERS"),
            std::string::npos)
      << all;
  // The other half of the rule: no report may mention place 2. The search covers the text of all
  // the reports and would also hit a number that begins with 2, such as place 20.
  EXPECT_EQ(all.find("place 2"), std::string::npos) << "where its room names it, it is right";
}

TEST(DataRoles, AMissingOrMalformedTableIsReported) {
  StarterTables t = starter();
  // Takes the entry out altogether; an entry left in place with empty text would be a different
  // case.
  t.text.erase("idx/power.tsv");
  t.text["connect.tsv"] = "[regions]\nlocale\tsystem\nONE\n";
  const std::vector<std::string> problems = check_data_roles(t);
  // Exactly two: the role checks that would need these tables must not add reports of their own
  // about rows they cannot find. It is an ASSERT because the lines below index the list.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "power.tsv: missing");
  // Only the start is fixed, table and line number; the wording after it is free to change and is
  // printed on failure.
  EXPECT_EQ(problems[1].rfind("connect.tsv: line 3:", 0), 0u) << problems[1];
}
