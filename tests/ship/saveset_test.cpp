// The save set: a list that names anything but the slot's own files is carried out in no part,
// the folders reach the disk before the list and after the renames, a waiting set goes in place
// before the next one, and the career log goes with its set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ship/inifile.h"
#include "ship/saveset.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using SetBytes = std::vector<uint8_t>;

SetBytes set_bytes_of(const std::string& text) { return SetBytes(text.begin(), text.end()); }

std::string set_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void set_put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> set_tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = set_file_text(e.path());
  return files;
}

// A scratch folder with the run folder "run" inside it, the working directory: "../x" names a
// folder outside the run but inside the scratch. The commander files' home is the run folder,
// so that the world's "save" and the records' "SAVE" are one folder, as in a run.
class SaveSetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    fs::create_directories("run/save");
    fs::current_path("run");
    saved_home_ = g_home_dir;
    g_home_dir = strdup(".");
  }
  void TearDown() override {
    save_step_hook(nullptr);
    free(g_home_dir);
    g_home_dir = saved_home_;
    fs::current_path(scratch_.path());
  }
  // A set of slot 0 of the world and the record, each a text naming the moment.
  static bool Save(const std::string& moment, SaveFailure* failure = nullptr) {
    SaveSet set(0);
    set.Add(SetFile::kWorld, set_bytes_of("WORLD " + moment));
    set.Add(SetFile::kRecord, set_bytes_of("RECORD " + moment));
    SaveFailure said;
    return set.Commit(failure ? failure : &said);
  }
  static std::string World() { return set_file_text("save/player0.sav"); }
  static std::string Record() { return set_file_text("save/PLAYER0.CMD"); }
  static std::string Log() { return set_file_text("save/PLAYER0.LOG"); }
  static void Append(const std::string& text) { std::ofstream("save/PLAYER0.LOG", std::ios::binary | std::ios::app) << text; }

  ScratchWorkDir scratch_{"vork_saveset"};
  char* saved_home_ = nullptr;
};

// The lines a list may hold are the slot's own files, each beside the temporary the set gives it:
// anything else, anywhere in the list, leaves every file where it was (the list too, so that the
// slot is refused), and so does a list larger than a set's can be.
TEST_F(SaveSetFiles, AListNamingAnythingButTheSlotsOwnFilesRenamesNothing) {
  const std::string outside = (scratch_.path() / "x").string();
  const std::string good = ".\\SAVE\\PLAYER0.CMD.TMP\t.\\SAVE\\PLAYER0.CMD\n";
  struct Row {
    const char* what;
    std::string list;
  };
  const Row rows[] = {
      {"a relative name outside the run", "../x/player0.a.TMP\t../x/player0.a\n"},
      {"the same with backslashes", "..\\x\\player0.a.TMP\t..\\x\\player0.a\n"},
      {"an absolute name", outside + "/player0.a.TMP\t" + outside + "/player0.a\n"},
      {"out of the save folder and back", "save\\..\\..\\x\\player0.a.TMP\tsave\\..\\..\\x\\player0.a\n"},
      {"the slot's named save", "save\\PLAYER0.sg0.TMP\tsave\\PLAYER0.sg0\n"},
      {"another slot's record", ".\\SAVE\\PLAYER1.CMD.TMP\t.\\SAVE\\PLAYER1.CMD\n"},
      {"the settings", "SETUP.CFG.TMP\tSETUP.CFG\n"},
      {"the world under another temporary", "save\\player0.sav.old.TMP\tsave\\player0.sav\n"},
      {"a record that goes", "\t.\\SAVE\\PLAYER0.CMD\n"},
      {"a good line, then a bad one", good + "SETUP.CFG.TMP\tSETUP.CFG\n"},
      {"a good line twice", good + good},
      {"a last line without its end", good + "save\\player0.sav.TMP\tsave\\player0.sav"},
      {"larger than a set's list", good + std::string(2000, '\n')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(scratch_.path() / "x");
    fs::remove_all("save");
    // Each file a line may name, and its twin waiting beside it.
    for (const char* name : {"../x/player0.a", "save/PLAYER0.sg0", "save/PLAYER1.CMD", "SETUP.CFG", "save/player0.sav",
                             "save/PLAYER0.CMD"}) {
      set_put(name, std::string("KEPT ") + name);
      set_put(std::string(name) + ".TMP", std::string("JUNK ") + name);
    }
    set_put("save/player0.sav.old.TMP", "JUNK");
    set_put("save/PLAYER0.SET", row.list);
    const auto before = set_tree(scratch_.path());
    SaveFailure failure;
    EXPECT_FALSE(save_set_complete(0, &failure));
    EXPECT_EQ(failure.file, "save/PLAYER0.SET");
    EXPECT_NE(failure.reason.find("nothing it names was put in place"), std::string::npos) << failure.reason;
    // A list too large is refused by its size, unread.
    EXPECT_EQ(failure.reason.find("larger than a save's list") != std::string::npos,
              row.list.size() > 1000) << failure.reason;
    EXPECT_EQ(set_tree(scratch_.path()), before);
    // The start-up leaves the slot as it is, and says why; it removes only the temporaries no
    // set waits for: another slot's and the settings'.
    const std::vector<WaitingSet> waiting = save_sets_tidy();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].slot, 0);
    auto kept = before;
    kept.erase("run/save/PLAYER1.CMD.TMP");
    kept.erase("run/SETUP.CFG.TMP");
    EXPECT_EQ(set_tree(scratch_.path()), kept);
  }

  // The list a set writes is carried out: an older one, whose world's temporary was spelt in
  // small letters, too.
  fs::remove_all("save");
  set_put("save/player0.sav.tmp", "WORLD NEW");
  set_put("save/PLAYER0.CMD.TMP", "RECORD NEW");
  set_put("save/PLAYER0.SET", good + "save\\player0.sav.tmp\tsave\\player0.sav\n");
  EXPECT_TRUE(save_set_complete(0, nullptr));
  EXPECT_EQ(World(), "WORLD NEW");
  EXPECT_EQ(Record(), "RECORD NEW");
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));

  // A damaged list is replaced by the next set the slot saves, which carries out none of it.
  set_put("save/PLAYER0.SET", "SETUP.CFG.TMP\tSETUP.CFG\n");
  set_put("SETUP.CFG.TMP", "JUNK");
  ASSERT_TRUE(Save("LATER"));
  EXPECT_EQ(World(), "WORLD LATER");
  EXPECT_EQ(set_file_text("SETUP.CFG"), "KEPT SETUP.CFG");
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
}

// Each temporary's folder is synced before the list names it, and the list's before its files
// are put in place; each file's folder after it is, before the list goes. A file replaced alone
// (a named save, SETUP.CFG) has its folder synced after its rename.
TEST_F(SaveSetFiles, TheFoldersReachTheDiskBeforeTheListAndAfterTheRenames) {
  std::vector<SaveStep> steps;
  save_step_hook([&](const SaveStep& s) {
    steps.push_back(s);
    return SaveStepAction::kGo;
  });
  ASSERT_TRUE(Save("NOW"));
  auto folder_of = [](const std::string& path) { return path.substr(0, path.find_last_of('\\')); };
  auto index_of = [&](SaveStepKind kind, const std::string& path) {
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i].kind == kind && steps[i].path == path) return static_cast<int>(i);
    return -1;
  };
  const int list_placed = index_of(SaveStepKind::kPlaceList, save_set_list_path(0));
  const int list_gone = index_of(SaveStepKind::kRemoveList, save_set_list_path(0));
  ASSERT_GE(list_placed, 0);
  ASSERT_GT(list_gone, list_placed);
  int written = 0;
  for (const SaveStep& s : steps) {
    if (s.kind == SaveStepKind::kWrite) {
      ++written;
      const int synced = index_of(SaveStepKind::kSyncFolder, folder_of(s.path));
      EXPECT_GT(synced, s.number) << s.path;
      EXPECT_LT(synced, list_placed) << s.path;
    }
    if (s.kind == SaveStepKind::kPlace) {
      bool synced = false;
      for (int i = s.number + 1; i < list_gone; ++i)
        synced = synced || (steps[size_t(i)].kind == SaveStepKind::kSyncFolder && steps[size_t(i)].path == folder_of(s.path));
      EXPECT_TRUE(synced) << s.path;
    }
  }
  EXPECT_EQ(written, 3) << "the world, the record and the log's length";
  bool list_folder_synced = false;
  for (size_t i = size_t(list_placed) + 1; i < steps.size() && steps[i].kind != SaveStepKind::kPlace; ++i)
    list_folder_synced = list_folder_synced || (steps[i].kind == SaveStepKind::kSyncFolder &&
                                                steps[i].path == folder_of(save_set_list_path(0)));
  EXPECT_TRUE(list_folder_synced);

  steps.clear();
  ASSERT_EQ(replace_file("save\\PLAYER0.sg0", set_bytes_of("NAMED")), 0);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1].kind, SaveStepKind::kPlace);
  EXPECT_EQ(steps[2].kind, SaveStepKind::kSyncFolder);
  EXPECT_EQ(steps[2].path, "save");
}

// A set whose rename was refused past its list waits; the next set of the slot puts it in place
// before its own, so that a set of fewer files (the record alone, at the ship's loss) never
// leaves the waiting world behind an older one.
TEST_F(SaveSetFiles, AWaitingSetGoesInPlaceBeforeTheNextOne) {
  ASSERT_TRUE(Save("OLD"));
  save_step_hook([](const SaveStep& s) {
    return s.kind == SaveStepKind::kPlace && s.path == "save\\player0.sav" ? SaveStepAction::kFail : SaveStepAction::kGo;
  });
  SaveFailure failure;
  EXPECT_FALSE(Save("NEW", &failure));
  EXPECT_TRUE(failure.waiting);
  EXPECT_EQ(failure.file, "save/player0.sav");
  save_step_hook(nullptr);
  EXPECT_EQ(World(), "WORLD OLD");
  SaveSet record_alone(0);
  record_alone.Add(SetFile::kRecord, set_bytes_of("RECORD LATER"));
  ASSERT_TRUE(record_alone.Commit(&failure));
  EXPECT_EQ(World(), "WORLD NEW");
  EXPECT_EQ(Record(), "RECORD LATER");
}

// The career log goes with its set: what a game added is taken back to the length its set was
// saved with, when its own set is not saved (a failure, a kill before the list: then at the next
// start), and it stays with a set that waits to be put in place. A log that was not there when
// the set was saved goes.
TEST_F(SaveSetFiles, TheCareerLogGoesWithItsSet) {
  Append(std::string("[DAY ONE]\0 \0", 12));
  career_log_baseline(0);
  ASSERT_TRUE(Save("ONE"));
  const std::string first = Log();
  Append(std::string("    LATER\0 \0", 12));
  career_log_baseline(0);  // a game's start keeps the length its set was saved with
  career_log_take_back(1);
  EXPECT_NE(Log(), first) << "another commander's log is not this one";
  career_log_take_back(0);
  EXPECT_EQ(Log(), first);

  // A set killed before its list: the start-up takes the game's entries back.
  Append(std::string("    KILLED\0 \0", 13));
  save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kWriteList ? SaveStepAction::kStop : SaveStepAction::kGo; });
  EXPECT_FALSE(Save("TWO"));
  save_step_hook(nullptr);
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(Log(), first);
  EXPECT_EQ(World(), "WORLD ONE");

  // A set that waits keeps its entries, and they are its own once it is in place.
  Append(std::string("    WAITING\0 \0", 14));
  const std::string waiting_log = Log();
  save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kPlace ? SaveStepAction::kFail : SaveStepAction::kGo; });
  EXPECT_FALSE(Save("THREE"));
  save_step_hook(nullptr);
  career_log_take_back(0);
  EXPECT_EQ(Log(), waiting_log);
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(World(), "WORLD THREE");
  EXPECT_EQ(Log(), waiting_log);

  // No log when the set was saved: the one a game began goes.
  fs::remove("save/PLAYER0.LOG");
  ASSERT_TRUE(Save("FOUR"));
  Append(std::string("[DAY TWO]\0 \0", 12));
  career_log_take_back(0);
  EXPECT_FALSE(fs::exists("save/PLAYER0.LOG"));
}

// The start-up removes what no set waits for: a killed set's temporaries, and SETUP.CFG's.
TEST_F(SaveSetFiles, TheStartUpRemovesTheTemporariesNoSetWaitsFor) {
  for (const char* name : {"save/player0.sav.TMP", "save/PLAYER0.CMD.TMP", "save/PLAYER3.sg2.TMP", "SETUP.CFG.TMP",
                           "save/PLAYER0.SET.TMP"})
    set_put(name, "STALE");
  set_put("save/PLAYER12.CMD.TMP", "NOT A SLOT'S");
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(set_tree("."), (std::map<std::string, std::string>{{"save/PLAYER12.CMD.TMP", "NOT A SLOT'S"}}));
}

}  // namespace
