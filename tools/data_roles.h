// The roles that the game gives rows of the starter tables by their number: the consumer,
// system, item or region that the code means when it names row n. A table can be well formed
// and still break one (a power screen that calls consumer 3 "TRANSPORTER", a new ship whose
// stores overflow a bay), so the builder checks every such role over all the tables at once
// and refuses the data set when one is broken.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

struct StarterTables {
  // Source text by its path under data/: "idx/items.tsv", ..., "connect.tsv", "objects.tsv".
  std::map<std::string, std::string> text;
  // Upper-case names of the palettes of data/palettes/ ("DEFAULT", "EARTH", ...).
  std::set<std::string> palettes;
};

// The tables the checks read, from the source folder; false with the reason.
bool starter_tables_read(const std::filesystem::path& source, StarterTables* out, std::string* error);

// Every broken role, one message each, "<table>: row <n>: <rule>" (or the table and the rows
// a rule sums over); empty when all roles hold. A table that cannot be parsed is reported too.
std::vector<std::string> check_data_roles(const StarterTables& tables);
