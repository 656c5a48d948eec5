/*
 * Encodes the tab-separated database tables and checks sizes, error texts and, for a small table,
 * the exact bytes. A second group scrambles lines of text and unscrambles them with the game's own
 * routine, which proves that the writer and reader agree. The last test encodes nothing: it reads
 * the source tables with a small parser of its own and checks that location ids, names and star
 * systems match between the databases and the region graph.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ship/databases.h"
#include "ship/scrambler.h"
#include "tools/idx_data.h"
#include "tools/scrambled_lines.h"

namespace {
std::string idx_dir() { return std::string(VORK_SOURCE_DIR) + "/data/idx"; }
}  // namespace

TEST(IdxData, StarterTablesEncodeToTheDatabaseSizes) {
  std::vector<IdxRecordImage> images;
  std::string error;
  ASSERT_TRUE(idx_build_records(idx_dir(), &images, &error)) << error;
  ASSERT_EQ(images.size(), 8u);
  // Row count times record size, in the order of kIdxRecordNames; power.idx, for one, is 19 rows
  // of 29 bytes.
  const size_t sizes[6] = {95 * 106, 19 * 29, 358 * 57, 29 * 44, 81 * 81, 25 * 73};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(images[i].name, kIdxRecordNames[i]);
    EXPECT_EQ(images[i].bytes.size(), sizes[i]) << images[i].name;
  }
  // The last two images have no fixed size to compare with, so they only have to hold something.
  EXPECT_FALSE(images[6].bytes.empty());
  EXPECT_FALSE(images[7].bytes.empty());
}

TEST(IdxData, BadTablesAreRefusedWithTheLine) {
  struct Case {
    const char* record;
    std::string text;
    const char* message;  // part of the error
  } cases[] = {
      {"power.idx", "row\tname\tmaximum\tminimum\n0\tENGINES\t10\t5\n", "1 rows, the database has 19"},
      {"power.idx", "row\tname\tmaximum\n0\tENGINES\t10\t5\n", "4 fields, the header names 3"},
      {"power.idx", "row\tname\tmaximum\tminimum\n0\tA NAME OF MORE THAN 24 CHARS\t10\t5\n",
       "longer than 24"},
      {"power.idx", "row\tname\tmaximum\tminimum\n0\tENGINES\tten\t5\n", "not a number"},
      {"message.idx", "row\tvoice\ttext\n0\tA.WAV\t%d%%\n", "not \"%s\""},
      {"message.idx", "row\tvoice\ttext\n0\tA.WAV\t%s %s\n", "more than one"},
      {"navdata.idx", "id\tname\n70000\tFAR\n", "outside 0..65535"},
      {"planet.idx", "# nothing\n", "no header"},
      {"nosuch.idx", "a\n", "no database named"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(idx_encode_table(c.record, c.text, &out, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(idx_encode_table("navdata.idx", "id\tname\n# a comment\n\n3\tCAMP\n", &out, &error))
      << error;
  // The name and its NUL come first, then the id in two bytes, low byte first; the comment and the
  // blank line leave no bytes.
  EXPECT_EQ(out, (std::vector<uint8_t>{'C', 'A', 'M', 'P', 0, 3, 0}));
}

TEST(ScrambledLines, WriterPadsTextsToWholeBlocks) {
  // Texts are padded to a multiple of 8, so 9 characters take 1 + 16 + 4 = 21 bytes. 248 is the
  // longest text: its length byte is 252, and one more block would need 260.
  struct Case {
    std::string text;
    size_t bytes;  // length byte + padded text + checksum
  } cases[] = {{"", 5}, {"A", 13}, {"12345678", 13}, {"123456789", 21},
               {std::string(248, 'x'), 253}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(append_scrambled_line(&out, c.text));
    ASSERT_EQ(out.size(), c.bytes);
    EXPECT_EQ(out[0], c.bytes - 1);
    // The line unscrambles in place to the text and its NUL padding.
    std::vector<uint8_t> body(out.begin() + 1, out.end());
    // The buffer is sized by scramble_extent() plus 8 bytes, while n below still counts only the
    // padded text and the checksum.
    body.resize(scramble_extent(static_cast<int>(body.size())) + 8);
    int n = out[0];
    // The stored checksum is read before unscrambling, because scramble_block() takes it as an
    // argument and works in place.
    int32_t sum = static_cast<int32_t>(body[n - 4] | body[n - 3] << 8 | body[n - 2] << 16 |
                                       static_cast<uint32_t>(body[n - 1]) << 24);
    ASSERT_EQ(scramble_block(body.data(), n, 0, sum), 0);
    // A text that fills its blocks, such as 12345678, has no NUL padding, so the first checksum
    // byte is turned into the terminator.
    body[n - 4] = 0;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data())), c.text);
  }
  std::vector<uint8_t> out;
  EXPECT_FALSE(append_scrambled_line(&out, std::string(249, 'x')));
  // The explicit length 3 keeps the NUL inside the string; without it the text would end at 'a'.
  EXPECT_FALSE(append_scrambled_line(&out, std::string("a\0b", 3)));
  // A refused text appends nothing, not even its length byte.
  EXPECT_TRUE(out.empty());
  std::string error;
  EXPECT_FALSE(write_scrambled_lines({"ok", std::string(300, 'y')}, &out, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
}

namespace {

// Rows of one section of a tab-separated source ("" for a file without sections), by column.
std::vector<std::map<std::string, std::string>> tsv_rows(const std::string& file,
                                                         const std::string& section) {
  // A file that cannot be opened gives no rows rather than an error, so callers have to check for
  // an empty result.
  std::ifstream in(std::string(VORK_SOURCE_DIR) + "/data/" + file);
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> header;
  std::string current, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The brackets stay in the name, so callers pass "[regions]". Clearing the header makes the
      // next data line the new section's header.
      current = line;
      header.clear();
      continue;
    }
    if (current != section) continue;
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
    if (header.empty()) {
      header = fields;
      continue;
    }
    std::map<std::string, std::string> row;
    // A short row leaves its missing columns out of the map, and reading them later with
    // operator[] gives an empty string.
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(IdxData, TablesAgreeWithTheRegionGraph) {
  // Every navigation item of the region graph is a location of the same id and name.
  std::map<std::string, std::string> nav;
  for (auto& r : tsv_rows("idx/navdata.tsv", "")) nav[r["id"]] = r["name"];
  auto items = tsv_rows("connect.tsv", "[navigation]");
  ASSERT_FALSE(items.empty());
  // An id absent from navdata reads as an empty name here and so fails against the item's name.
  for (auto& item : items) EXPECT_EQ(nav[item["id"]], item["name1"]) << item["id"];

  // A region of space named after a location ("EARTHZ" for EARTH) lies in its star system.
  std::map<std::string, std::string> planet_system;
  for (auto& p : tsv_rows("idx/planet.tsv", "")) planet_system[p["name"]] = p["system"];
  std::set<std::string> stars;
  for (auto& s : tsv_rows("idx/star.tsv", "")) stars.insert(s["name"]);
  // Counts the regions really compared, since the loop skips those without a matching location and
  // could otherwise pass without a single check.
  int matched = 0;
  for (auto& region : tsv_rows("connect.tsv", "[regions]")) {
    // The reference stays valid even if region[...] adds a key, because std::map does not move its
    // elements.
    const std::string& name = region["locale"];
    if (region["surface"] != "0" || name.size() < 2 || name.back() != 'Z') continue;
    auto it = planet_system.find(name.substr(0, name.size() - 1));
    if (it == planet_system.end()) continue;
    EXPECT_EQ(it->second, region["system"]) << name;
    EXPECT_TRUE(stars.count(region["system"])) << name;
    ++matched;
  }
  EXPECT_GE(matched, 3);  // EARTH, MARS and CENTAURI at least
}
