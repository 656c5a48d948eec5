#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "shell/language.h"
#include "tests/scratch_dir.h"
#include "tests/source_scan.h"

namespace fs = std::filesystem;

namespace {

int load_text(const std::string& text, bool clear = true) {
  if (clear) language_clear();
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  int n = language_load_stream(f);
  std::fclose(f);
  return n;
}

}  // namespace

TEST(Language, RecordsAndTexts) {
  struct Case {
    const char* file;
    const char* token;
    const char* text;
  } cases[] = {
      {"MENU_X A|B|C\n", "MENU_X", "A|B|C"},
      {"OTHER |A|B\n", "OTHER", "A"},
      {"MENU_Y |A|B\n", "MENU_Y", "|A|B"},
      {"Q \"  kept  \"\n", "Q", "  kept  "},
      {"U    trimmed  \t \n", "U", "trimmed"},
      {"S 'single' x\n", "S", "single"},
      {"L /slash/\n", "L", "slash"},
      {"B \\back\\\n", "B", "back"},  // that backslash joins the lines: unclosed
      {"G `grave`\n", "G", "grave"},
      {"J joined \\\nline\n", "J", "joined line"},
      {"J joined\\\r\n line\r\n", "J", "joined line"},
      {"TOK xy{note}zw\n", "TOK", "xyzw"},
      {"TOK xy{a{b}c}zw\n", "TOK", "xyzw"},
      {"TOK a{across\nlines}b\n", "TOK", "ab"},
      {"TOK a\\b\n", "TOK", "a\\b"},
      {"TOK a\\{x}b\n", "TOK", "a\\b"},  // the character after a backslash reads as usual
      {"TOK \"unclosed text\n", "TOK", "unclosed text"},
      {"TOK\n", "TOK", ""},               // a token alone
      {"TOK   \n", "TOK", ""},
      {"TOK\tx\n", "TOK\tx", ""},         // only a blank ends the token
      {"CR one\rNEXT two\r", "NEXT", "two"},
      {"LAST no break", "LAST", "no break"},
      {"%s %d %n\n", "%s", "%d %n"},      // a text is data, never a format
  };
  for (const auto& c : cases) {
    load_text(c.file);
    EXPECT_STREQ(translate(c.token), c.text) << c.file;
  }
}

TEST(Language, SkippedRecordsAreNotCounted) {
  EXPECT_EQ(load_text("# comment\n\n\tTAB x\n INDENT x\nA 1\n{ a comment\nrecord }\nB 2\r\n\r\n"), 2);
  EXPECT_STREQ(translate("A"), "1");
  EXPECT_STREQ(translate("B"), "2");
  EXPECT_EQ(load_text("A 1\nB {never closed\nC 3\n"), 1);  // the end inside a comment ends it
  EXPECT_STREQ(translate("C"), "C");
}

TEST(Language, UnknownTokenGivesTheSamePointer) {
  load_text("A 1\n");
  const char* token = "NOT_THERE";
  EXPECT_EQ(translate(token), token);
  language_clear();
  EXPECT_EQ(translate(token), token);
}

TEST(Language, LongLinesGoOnAsTheNextRecord) {
  const std::string text(kLanguageRecordMax - 2, 'x');
  const std::string over = "T " + text + "NEXT tail\n";  // 1023 characters, then the rest
  EXPECT_EQ(load_text(over), 2);
  EXPECT_EQ(std::string(translate("T")), text);
  EXPECT_STREQ(translate("NEXT"), "tail");
  // A line of any length loads without overrunning anything.
  EXPECT_EQ(load_text("L " + std::string(100000, 'y') + "\n"), 98);
  EXPECT_EQ(load_text("\"" + std::string(5000, '{') + "\n"), 0);
  std::string nul("Z a\0b\n", 6);
  EXPECT_EQ(load_text(nul), 1);
}

TEST(Language, TreeShapeFollowsTheSortedList) {
  // The root of k sorted tokens: the first for 1 and 2, the middle for 3, else (k-2)/2 on.
  const char* roots[] = {"a", "a", "b", "b", "b", "c", "c"};
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
  for (int k = 1; k <= 7; ++k) {
    std::string file;
    for (int i = k - 1; i >= 0; --i) file += std::string(names[i]) + " t" + names[i] + "\n";
    load_text(file);
    translate(roots[k - 1]);
    EXPECT_EQ(language_last_depth(), 1) << k;
    for (int i = 0; i < k; ++i) EXPECT_EQ(std::string(translate(names[i])), std::string("t") + names[i]);
  }
}

TEST(Language, DuplicatesAndLoadingOverEarlierTexts) {
  // Of two equal tokens the later one sorts first; the tree finds one of them.
  load_text("D first\nD second\nA a\nZ z\n");
  const std::string d = translate("D");
  EXPECT_TRUE(d == "first" || d == "second");
  load_text("D first\nD second\n");
  EXPECT_STREQ(translate("D"), "second");  // two nodes: the first is the root
  // A second language replaces the texts it defines and keeps the others.
  load_text("A english a\nB english b\n");
  EXPECT_EQ(load_text("A deutsch a\n", false), 1);
  EXPECT_STREQ(translate("A"), "deutsch a");
  EXPECT_STREQ(translate("B"), "english b");
}

TEST(Language, FileNamesByIndex) {
  const char* names[] = {"ENGLISH.LNG", "GERMAN.LNG", "FRENCH.LNG", "SPANISH.LNG", "ITALIAN.LNG",
                         "LANG5.LNG", "LANG6.LNG", "LANG7.LNG", "LANG8.LNG", "LANG9.LNG"};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(language_file_name(i), names[i]);
  EXPECT_STREQ(language_file_name(10), "ENGLISH.LNG");
  EXPECT_STREQ(language_file_name(-1), "ENGLISH.LNG");
}

TEST(LanguageDeathTest, LoadingFromTheWorkingDirectory) {
  const fs::path cwd = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("vork_lang_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  EXPECT_EXIT(load_language(1), ::testing::ExitedWithCode(255), "Cannot load GERMAN.LNG");
  std::ofstream("english.lng") << "ERROR_LOADING Oops\n# x\nBYE Bye\n";
  fs::permissions("english.lng", fs::perms::owner_read);  // read-only loads as well
  language_clear();
  testing::internal::CaptureStderr();
  load_language(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().substr(0, 15), "Tokens Read: 2\n");
  EXPECT_STREQ(translate("BYE"), "Bye");
  language_clear();
  fs::current_path(cwd);
  fs::remove_all(dir);
}

TEST(Language, DeveloperCheckReportsMissingTokens) {
  const fs::path cwd = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("vork_langchk_" + std::to_string(::getpid()));
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "dhf");
  fs::current_path(dir / "work");
  std::ofstream("ENGLISH.LNG") << "HELLO Hello\n";
  for (const char* token : kProgramTokens)
    std::ofstream("ENGLISH.LNG", std::ios::app) << token << " t\n";
  std::ofstream(dir / "dhf" / "checkmsg.txt")
      << "x = translate(\"HELLO\");\n"
         "y = m_translate(\"SKIPPED\");\n"
         "z = \"q\" translate(\"MISSING\") here\n"
         "no call on this line\n";
  language_clear();
  testing::internal::CaptureStderr();
  load_language(0);
  const std::string missing = "Token MISSING not found in:\nz = \"q\" translate(\"MISSING\") here\n";
  const std::string report = testing::internal::GetCapturedStderr();
  // The deeper of the two searches, whatever shape the program's tokens give the tree.
  translate("HELLO");
  int depth = language_last_depth();
  translate("MISSING");
  depth = std::max(depth, language_last_depth());
  EXPECT_EQ(report, "Tokens Read: " + std::to_string(std::size(kProgramTokens) + 1) + "\n" + missing +
                        "Tokens Found: 2\nMax Depth: " + std::to_string(depth) + "\n");
  std::ifstream errors("errormsg.txt");
  std::string logged((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, missing);
  language_clear();
  fs::current_path(cwd);
  fs::remove_all(dir);
}

namespace {

// A working directory of its own for the language files.
class LanguageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.path().empty());
    language_clear();
  }
  void TearDown() override { language_clear(); }
  ScratchWorkDir work_{"vork_langfiles"};
};

// Every token of the program with a text of its own, as a file would hold them.
std::string all_program_texts(const std::string& tag) {
  std::string text;
  for (const char* token : kProgramTokens) text += std::string(token) + " " + tag + "\n";
  return text;
}

const std::string kTokenCount = std::to_string(std::size(kProgramTokens));

// The warning for a file that holds only the given tokens: how many are missing, the first
// four of them in the program's order, and a mark when there are more.
std::string lacks_warning(const std::string& file, const std::set<std::string>& present) {
  std::vector<std::string> missing;
  for (const char* token : kProgramTokens)
    if (!present.count(token)) missing.push_back(token);
  std::string names;
  for (size_t i = 0; i < missing.size() && i < 4; ++i) names += (i ? ", " : "") + missing[i];
  if (missing.size() > 4) names += ", ...";
  return file + " lacks " + std::to_string(missing.size()) + " of the " + kTokenCount +
         " texts the program uses (" + names + "): their token names are shown instead\n";
}

}  // namespace

TEST_F(LanguageFiles, UnusableFilesAreRefusedAndLeaveTheTextsAsTheyWere) {
  std::ofstream("ENGLISH.LNG") << all_program_texts("english");
  std::string fault;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(language_try_load(0, &fault));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tokens Read: " + kTokenCount + "\n")
      << "complete: no warning";

  // The file by its name in the run folder, never by a path from the root.
  const std::string not_language =
      "GERMAN.LNG: not a language file: it defines none of the " + kTokenCount + " texts the program uses";
  struct Case {
    const char* name;
    std::string content;  // "-" for no file at all
    std::string fault;
  } cases[] = {
      {"missing", "-", "GERMAN.LNG: No such file or directory"},
      {"empty", "", not_language},
      {"other tokens only", "HELLO Hallo\nBYE Tschuess\n", not_language},
      {"random bytes", std::string("\x8f\x01 \xff\n\x7f{\x02", 9), not_language},
  };
  for (const Case& c : cases) {
    fs::remove("GERMAN.LNG");
    if (c.content != "-") std::ofstream("GERMAN.LNG", std::ios::binary) << c.content;
    fault.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(language_try_load(1, &fault)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name << ": the caller reports";
    EXPECT_EQ(fault, c.fault) << c.name;
    EXPECT_STREQ(translate("ERROR_LOADING"), "english") << c.name;
    EXPECT_STREQ(translate("HELLO"), "HELLO") << c.name;
  }
  EXPECT_EXIT(load_language(1), ::testing::ExitedWithCode(255),
              "Cannot load GERMAN.LNG\nGERMAN.LNG: not a language file");
}

TEST_F(LanguageFiles, AFileWithoutSomeTextsLoadsAndSaysWhichOnce) {
  // A file cut after its second line.
  std::ofstream("ENGLISH.LNG") << "DHFLIGHT_LANG_SET Set.\nERROR_LOADING Error loading\nDHFLIG";
  std::string fault;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(language_try_load(0, &fault));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tokens Read: 3\n" + lacks_warning("ENGLISH.LNG", {"DHFLIGHT_LANG_SET", "ERROR_LOADING"}));
  EXPECT_STREQ(translate("DHFLIGHT_LANG_SET"), "Set.");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(language_try_load(0, &fault));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tokens Read: 3\n") << "said once per run";

  // More than four missing: the first four and a mark that there are more.
  std::ofstream("FRENCH.LNG") << "ERROR_LOADING Erreur\n";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(language_try_load(2, &fault));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(lacks_warning("FRENCH.LNG", {"ERROR_LOADING"})),
            std::string::npos);
  EXPECT_NE(lacks_warning("FRENCH.LNG", {"ERROR_LOADING"}).find(", ...)"), std::string::npos)
      << "more than four missing";

  // Over a file with every text, a file without some shows the texts loaded before: no token
  // name is shown, and the line says so.
  language_clear();
  std::ofstream("ENGLISH.LNG") << all_program_texts("english");
  std::ofstream("GERMAN.LNG") << "ERROR_LOADING Ladefehler\n";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(language_try_load(0, &fault));
  ASSERT_TRUE(language_try_load(1, &fault));
  std::string stand_in = lacks_warning("GERMAN.LNG", {"ERROR_LOADING"});
  stand_in.replace(stand_in.find("their token names are shown instead"), std::string::npos,
                   "the texts loaded before stand in\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tokens Read: " + kTokenCount + "\nTokens Read: 1\n" + stand_in);
  EXPECT_STREQ(translate("ERROR_LOADING"), "Ladefehler");
  EXPECT_STREQ(translate("DHFLIGHT_LANG_SET"), "english");
}

// The list of the program's tokens is the set of tokens the sources translate by name, so a
// new translate call cannot be forgotten in the check.
TEST(Language, ProgramTokensAreTheTokensTheSourcesTranslate) {
  std::set<std::string> in_sources;
  const std::regex call("[^_a-z]translate\\(\"([A-Za-z0-9_?]+)\"");
  for_each_source_match({"game", "ship", "screens", "i32", "zve", "k3d", "raster", "host"}, "translate(", 1, call,
                        [&](const std::smatch& m) { in_sources.insert(m[1]); });
  const std::set<std::string> listed(std::begin(kProgramTokens), std::end(kProgramTokens));
  EXPECT_EQ(listed, in_sources);
}
