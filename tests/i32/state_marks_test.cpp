// The states the program marks for the scripted input: each named once and told apart from the
// others, marked and waited on by those names only.
#include "i32/state_marks.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/source_scan.h"

namespace {

// A wait takes the first mark holding its text: a state whose text held another's would answer
// the other's wait. Only a strip entry holds its strip.
TEST(StateMarks, EachStateIsNamedOnceAndHoldsNoOther) {
  std::set<std::string> seen;
  for (const char* state : kStates) {
    const std::string text = state;
    EXPECT_EQ(text.rfind("state ", 0), 0u) << text;
    EXPECT_TRUE(seen.insert(text).second) << text << " twice";
    for (const char* other : kStates)
      if (state != other) {
        EXPECT_EQ(text.find(other), std::string::npos) << text << " holds " << other;
      }
  }
  for (const std::string& text : {state_walk_area(0), state_message("End this game"), state_strip_entry(12)})
    for (const char* state : kStates)
      if (std::string(state) != kStateStrip || text != state_strip_entry(12)) {
        EXPECT_EQ(text.find(state), std::string::npos) << text << " holds " << state;
      }
  EXPECT_EQ(state_strip_entry(12), "state strip entry 12");
  EXPECT_EQ(state_walk_area(3), "state walk area 3");
  EXPECT_EQ(state_message("End this game"), "state message End this game");
}

// A mark that is no state is noted often (the scope's, each frame): it begins with no state's
// word, which would write it out with the states, and a wait on one takes no other.
TEST(StateMarks, NoMarkIsAStateOrHoldsAnother) {
  for (const std::string mark : kMarks) {
    EXPECT_NE(mark.rfind(kStateWord, 0), 0u) << mark;
    for (const char* other : kMarks)
      if (mark != other) {
        EXPECT_EQ(mark.find(other), std::string::npos) << mark << " holds " << other;
      }
    for (const char* state : kStates) EXPECT_EQ(mark.find(state), std::string::npos) << mark << " holds " << state;
  }
  EXPECT_EQ(mark_scope_target("IC-1"), "mark scope target IC-1");
  EXPECT_EQ(mark_target_taken("EARTH"), "mark target taken EARTH");
  EXPECT_EQ(mark_shown(kMarkPointerShown, 612, 210, 624, 222), "mark shown pointer 612 210 624 222");
  EXPECT_EQ(std::string(kMarkDesignatorShown).rfind(kMarkShown, 0), 0u) << "a wait for either takes it";
  EXPECT_EQ(std::string(kMarkPointerShown).rfind(kMarkShown, 0), 0u) << "a wait for either takes it";
}

// The program marks its states, and the runs of it wait on them, by their names: a state written
// out as a string anywhere but in the list is one a misspelling would leave unmarked or unwaited.
TEST(StateMarks, NoStateIsWrittenOutOutsideItsName) {
  std::vector<std::string> found;
  for_each_source_match({"game", "screens", "i32", "ship", "tests/e2e", "fuzz"}, "\"state ", 0,
                        std::regex(R"("state [a-z][^"\n]*")"), [&](const std::smatch& m, const std::string& file) {
                          if (file != "i32/state_marks.h") found.push_back(file + ": " + m.str());
                        });
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
