/*
 * Exercises the error log, the INI reader, the data file lookup and the small date and text
 * helpers against expected results. The tests that touch files run in a private directory with a
 * hook that throws, so an error that would end the program comes back to the test as a message. An
 * INI error therefore shows up twice, as the caught exit message and as a line in KESTRAVO.LOG.
 * The reader leaves its results in the globals g_home_dir and g_cdrom_root, which the lookup test
 * relies on, so it reads the INI file first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ship/datetext.h"
#include "ship/errorlog.h"
#include "ship/inifile.h"

namespace fs = std::filesystem;

namespace {

// The front end's fatal exit, turned into something a test can catch.
struct FatalExit {
  std::string message;
};
void throwing_fatal(const char* message) { throw FatalExit{message}; }

// Runs each test in a fresh working directory, since the INI file and the log live there.
class InWorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The process id and test name keep test processes that run at the same time out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("vork_ship_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::current_path(dir_);
    set_frontend_fatal_hook(throwing_fatal);
  }
  void TearDown() override {
    set_frontend_fatal_hook(nullptr);
    free_ini_settings();
    // Must come before remove_all: otherwise the process would be left in a deleted directory, and
    // the next SetUp could fail when it asks for the current path.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The message of the internal error that `fn` ends in, or "" when it returns.
  template <class Fn>
  static std::string fatal_of(Fn fn) {
    try {
      fn();
    } catch (const FatalExit& e) {
      return e.message;
    }
    return "";
  }
  fs::path old_, dir_;
};

}  // namespace

TEST_F(InWorkDir, ErrorLogAppendsAndStartsAfreshWhenTooLarge) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(fatal_of([] { log_internal_error("out of memory"); }),
            "Internal Error logged in KESTRAVO.LOG");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "KESTRAVO: out of memory\n")
      << "the logged line is shown too, not only the name of the log";
  fatal_of([] { log_internal_error("unable to access STAR.IDX"); });
  EXPECT_EQ(read("KESTRAVO.LOG"), "KESTRAVO: out of memory\nKESTRAVO: unable to access STAR.IDX\n");

  write("KESTRAVO.LOG", std::string(20000, 'x'));
  fatal_of([] { log_internal_error("error loading COMLST"); });
  EXPECT_EQ(read("KESTRAVO.LOG"), "KESTRAVO: error loading COMLST\n");

  // Written at exactly 16384 bytes to pin the boundary: the old text survives here, while the
  // 20000 bytes above were dropped.
  write("KESTRAVO.LOG", std::string(16384, 'x'));  // not larger than the limit: kept
  fatal_of([] { log_internal_error("again"); });
  // The 16 new bytes are the prefix "KESTRAVO: " (10), "again" (5) and the newline (1).
  EXPECT_EQ(read("KESTRAVO.LOG").size(), 16384u + 16u);
}

TEST(ErrorLogDeathTest, DefaultFatalExitPrintsAndExitsWithOne) {
  // The statement runs in a child process, so the exit does not end the test run; the text is
  // matched against the child's stderr.
  EXPECT_EXIT(ship_frontend_fatal("Could not access font file"), ::testing::ExitedWithCode(1),
              "FATAL ERROR, FRONTEND: Could not access font file");
}

TEST_F(InWorkDir, IniReaderFindsTheFileUnderEitherSpelling) {
  for (const char* name : {"KESTRAVO.INI", "kestravo.ini", "Kestravo.Ini"}) {
    write(name, "[OTHER]\r\nhome=wrong\r\n[KESTRAVO]\r\nhome=C:\\GAMES\\KESTRAVO\r\ncdrom=E:\\\r\n");
    EXPECT_EQ(fatal_of([] { EXPECT_EQ(read_ini_file(), 0); }), "") << name;
    ASSERT_NE(g_home_dir, nullptr);
    EXPECT_STREQ(g_home_dir, "C:\\GAMES\\KESTRAVO") << name;
    EXPECT_STREQ(g_cdrom_root, "E:\\") << name;
    // Without this the next spelling could pass by finding the previous file.
    fs::remove(name);
  }
}

TEST_F(InWorkDir, IniReaderRules) {
  // Keys count only inside [KESTRAVO] and only in lower case. The HOME=/CDROM= row lacks both keys
  // yet logs cdrom, so that complaint comes before the one about home. A bare drive letter gains
  // its suffix: D becomes D:\.
  struct Case {
    const char* text;
    const char* home;  // expected, or null
    const char* cdrom;
    const char* log;   // the internal error logged, or null
  } cases[] = {
      {"home=early\n[KESTRAVO]\ncdrom=D\nhome=late\n", "late", "D:\\", nullptr},
      {"[KESTRAVO]\ncdrom=X\n", nullptr, nullptr, "Invalid home= entry in KESTRAVO.INI"},
      {"[KESTRAVO]\nhome=h\n", nullptr, nullptr, "Invalid cdrom= entry in KESTRAVO.INI"},
      {"[KESTRAVO]\nhome=h\n[NEXT]\ncdrom=D\n", nullptr, nullptr,
       "Invalid cdrom= entry in KESTRAVO.INI"},
      {"[KESTRAVO]\nHOME=h\nCDROM=D\n", nullptr, nullptr, "Invalid cdrom= entry in KESTRAVO.INI"},
      {"[KESTRAVO]\ncdrom=\nhome=h\n", "h", "", nullptr},  // an empty root is a root
      {"[kestravo]\nhome=h\ncdrom=D\n", nullptr, nullptr, "KESTRAVO.INI missing [KESTRAVO]"},
      // Only two key lines are taken: the third is not read.
      {"[KESTRAVO]\nhome=a\nhome=b\ncdrom=D\n", nullptr, nullptr,
       "Invalid cdrom= entry in KESTRAVO.INI"},
  };
  for (const Case& c : cases) {
    write("KESTRAVO.INI", c.text);
    // The log is appended to, so a line left by an earlier case would break the exact comparison
    // below.
    fs::remove("KESTRAVO.LOG");
    std::string fatal = fatal_of([] { read_ini_file(); });
    if (c.log) {
      EXPECT_EQ(fatal, "Internal Error logged in KESTRAVO.LOG") << c.text;
      EXPECT_EQ(read("KESTRAVO.LOG"), std::string("KESTRAVO: ") + c.log + "\n") << c.text;
    } else {
      EXPECT_EQ(fatal, "") << c.text;
      EXPECT_STREQ(g_home_dir, c.home);
      EXPECT_STREQ(g_cdrom_root, c.cdrom);
    }
  }
  fs::remove("KESTRAVO.INI");
  fs::remove("KESTRAVO.LOG");
  fatal_of([] { read_ini_file(); });
  EXPECT_EQ(read("KESTRAVO.LOG"), "KESTRAVO: Missing KESTRAVO.INI\n");
}

TEST_F(InWorkDir, FindDataFileTriesHomeThenCdromRoot) {
  fs::create_directories("home");
  write("home/SCORES.DAT", "1");
  write("KESTRAVO.INI", "[KESTRAVO]\nhome=home\ncdrom=Q\n");
  read_ini_file();
  // The file on disk is in upper case; the result keeps the caller's spelling, joined with a
  // backslash.
  EXPECT_STREQ(find_data_file("scores.dat"), "home\\scores.dat");
  EXPECT_EQ(find_data_file("MISSING.DAT"), nullptr);
  // cdrom=Q becomes the root Q:\, which a plain directory named "Q:" in the working directory
  // stands in for.
  fs::create_directories("Q:");
  write("Q:/INTRO.SMK", "v");
  EXPECT_STREQ(find_data_file("INTRO.SMK"), "Q:\\INTRO.SMK");
}

TEST(DateText, ClockTexts) {
  // The clock counts minutes from 01/01/3000 00:00. For example, 136380 is 94 days of 1440 minutes
  // plus 1020: 94 days after January 1 is April 5, and 1020 minutes is 17:00.
  struct Case {
    uint32_t clock;
    const char* date_time;
  } cases[] = {
      {0, "01/01/3000 00:00"},
      {136380, "04/05/3000 17:00"},  // a new career
      {525599, "12/31/3000 23:59"},
      {525600, "01/01/3001 00:00"},  // 3000 is not a leap year
      {525600 * 4 + 59 * 1440, "02/29/3004 00:00"},
      {525600 * 4 + 60 * 1440, "03/01/3004 00:00"},
      {36524u * 1440 - 1, "12/31/3099 23:59"},  // 100 years with 24 leap days
  };
  for (const Case& c : cases) EXPECT_STREQ(date_time_text(c.clock), c.date_time) << c.clock;
  EXPECT_STREQ(date_text(1440 * 31), "02/01/3000");
  // Whole days drop out: 61 minutes past midnight is 01:01.
  EXPECT_STREQ(time_text(1440 * 7 + 61), "01:01");
}

TEST(TextHelpers, TrimAndNumberTest) {
  char text[] = "NAME  \t\x85  ";
  // Index 10 is the terminator, where the backward scan starts; the result is the index of the
  // last character kept, the E at 3.
  EXPECT_EQ(trim_trailing_blanks(text, 10), 3);
  EXPECT_STREQ(text, "NAME");
  char blanks[] = "   ";
  // 0 is also the result when one character is left, as with "A B" below, so only the text itself
  // tells the two apart.
  EXPECT_EQ(trim_trailing_blanks(blanks, 2), 0);
  EXPECT_STREQ(blanks, "");
  char inner[] = "A B";
  EXPECT_EQ(trim_trailing_blanks(inner, 1), 0);  // stops at the start of the text
  EXPECT_STREQ(inner, "A");

  // A sign is accepted only in first place and digits after it. Empty text and a lone sign pass
  // too, so true does not promise a digit.
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"", true}, {"0", true}, {"-12", true}, {"+7", true}, {"+", true},
               {"1-2", false}, {"12a", false}, {" 1", false}, {"--1", false}};
  for (const Case& c : cases) EXPECT_EQ(is_number_text(c.text), c.number) << c.text;
}
