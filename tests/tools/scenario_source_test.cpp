// The scenario descriptions the builder writes: both encodings read back as the game reads
// them, and the sources it refuses because the mission selection could not show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_source.h"
#include "screens/mission_select.h"
#include "tools/scenario_source.h"

namespace {

// Gives n copies of text, each ended by a newline, so a case can sit exactly on a limit or one
// line past it.
std::string lines(int n, const std::string& text) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text + "\n";
  return s;
}

TEST(ScenarioSource, BothEncodingsReadBackAsTheGameReadsThem) {
  // The blank line before the title must be skipped, while the one inside the description must
  // survive as an empty string. The [QA] section shows that reading a section stops at the next
  // heading.
  const std::string body = "[scenario]\n\nThe Title\n[description]\nline one\n\nline three\n[QA]\nnote\n";
  for (const char* encoding : {"scrambled", "plain"}) {
    std::vector<uint8_t> file;
    std::string error;
    // A comment and a blank line may stand before the encoding line; other text may not, as the
    // refusals below show.
    ASSERT_TRUE(scenario_description_file("# a comment\n\nencoding " + std::string(encoding) + "\n" + body, "x",
                                          &file, &error))
        << error;
    EXPECT_EQ(scenario_title(file.data(), file.size()), "The Title") << encoding;
    std::vector<std::string> got;
    ASSERT_TRUE(scenario_section(file.data(), file.size(), "[description]", &got, 50));
    EXPECT_EQ(got, (std::vector<std::string>{"line one", "", "line three"})) << encoding;
    // Plain files are their own text; scrambled ones do not show it.
    const std::string bytes(file.begin(), file.end());
    // Compares two truths, so it demands the title in the plain bytes and its absence from the
    // scrambled ones.
    EXPECT_EQ(bytes.find("The Title") != std::string::npos, std::string(encoding) == "plain");
  }
}

TEST(ScenarioSource, RefusesWhatTheScreenCouldNotShow) {
  // A valid ending for the cases whose fault lies elsewhere, so that the expected message is not
  // displaced by a missing description.
  const std::string ok_tail = "[description]\ntext\n";
  const struct {
    const char* what;
    std::string source;
    const char* says;
  } cases[] = {
      {"no encoding line", "[scenario]\nT\n" + ok_tail, "comes first"},
      {"an unknown encoding", "encoding rot13\n[scenario]\nT\n" + ok_tail, "comes first"},
      {"a scrambled line over 248", "encoding scrambled\n[scenario]\n" + std::string(249, 'x') + "\n" + ok_tail,
       "line 3: longer than 248"},
      {"a plain line over 255", "encoding plain\n[scenario]\nT\n[description]\n" + std::string(256, 'x') + "\n",
       "line 5: longer than 255"},
      {"no [scenario]", "encoding plain\n" + ok_tail, "no [scenario] section"},
      {"[scenario] without a title", "encoding plain\n[scenario]\n\n" + ok_tail, "has no title"},
      {"a title of 80", "encoding plain\n[scenario]\n" + std::string(80, 'T') + "\n" + ok_tail, "longer than 79"},
      {"no [description]", "encoding scrambled\n[scenario]\nT\n", "no [description]"},
      {"24 description lines", "encoding plain\n[scenario]\nT\n[description]\n" + lines(24, "d"), "more than 23"},
      {"19 lines of notes", "encoding plain\n[scenario]\nT\n" + ok_tail + "[QA]\n" + lines(19, "n"), "more than 18"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(scenario_description_file(c.source, "scenarios/vork0300.txt", &file, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    // The name passed in is only used here to open the message, which tells the builder's user
    // which source to mend.
    EXPECT_EQ(error.rfind("scenarios/vork0300.txt: ", 0), 0u) << error;
    // A refused source must leave no partial output behind.
    EXPECT_TRUE(file.empty()) << c.what;
  }
  // The limits themselves pass.
  std::vector<uint8_t> file;
  std::string error;
  // One less than each refused count above: a title of 79 against 80, 23 description lines against
  // 24 and 18 lines of notes against 19. Together they show that the refusals start exactly past
  // the limits.
  EXPECT_TRUE(scenario_description_file("encoding plain\n[scenario]\n" + std::string(79, 'T') + "\n[description]\n" +
                                            lines(23, "d") + "[QA]\n" + lines(18, "n"),
                                        "x", &file, &error))
      << error;
}

// The starter description is scrambled, as the game's own files are, and titled.
TEST(ScenarioSource, TheStarterScenarioIsScrambledAndTitled) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(scenario_description_file(data_source_text("scenarios/vork0000.txt"), "vork0000", &file, &error))
      << error;
  // The title is read from the encoded bytes, so this also shows that the scrambled file can be
  // decoded again.
  EXPECT_EQ(scenario_title(file.data(), file.size()), "Free Flight: Home Fleet Duty");
  // A plain file would hold its section headings as readable text, so their absence shows which
  // encoding the source chose.
  EXPECT_EQ(std::string(file.begin(), file.end()).find("[description]"), std::string::npos);
}

}  // namespace
