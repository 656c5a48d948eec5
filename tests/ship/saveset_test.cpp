// The save set: a list that names anything but the slot's own files, or whose files are not the
// ones it lists or do not load, is carried out in no part; the folders reach the disk before the
// list and after the renames; a set killed between its renames is completed, one whose files are
// all in place is only removed; a waiting set goes in place before the next one; and the career
// log goes with its set, cut only where its set's own length file marks the log it saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crew_fixture.h"
#include "host/hostfile.h"
#include "ship/inifile.h"
#include "ship/savefolders.h"
#include "ship/saveset.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using SetBytes = std::vector<uint8_t>;

SetBytes set_bytes_of(const std::string& text) { return SetBytes(text.begin(), text.end()); }

// A text with its NULs, as the career log holds its entries.
template <size_t N>
std::string entries(const char (&text)[N]) {
  return std::string(text, N - 1);
}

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
// so that the world's "save" and the records' "SAVE" are one folder, as in a run. The world's
// check stands in for the world loader's, which the shell gives.
class SaveSetFiles : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
    fs::create_directories("run/save");
    fs::current_path("run");
    saved_home_ = g_home_dir;
    g_home_dir = strdup(".");
    save_set_world_check([](const SetBytes& world) { return std::string(world.begin(), world.end()).rfind("WORLD ", 0) == 0; });
  }
  void TearDown() override {
    save_step_hook(nullptr);
    save_set_world_check(nullptr);
    free(g_home_dir);
    g_home_dir = saved_home_;
    fs::current_path(scratch_.path());
    CrewWorld::TearDown();
  }
  // A set of slot 0 of the world and the commander's record, each of the moment: the world's
  // text names it, the record's clock is it.
  bool Save(uint32_t moment, SaveFailure* failure = nullptr) {
    SaveSet set(0);
    set.Add(SetFile::kWorld, set_bytes_of("WORLD " + std::to_string(moment)));
    ship->clock = moment;
    ship->StageRecord(set);
    SaveFailure said;
    return set.Commit(failure ? failure : &said);
  }
  // The same set killed at its first rename: its list and every temporary wait on disk.
  void SaveWaiting(uint32_t moment) {
    save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kPlace ? SaveStepAction::kStop : SaveStepAction::kGo; });
    EXPECT_FALSE(Save(moment));
    save_step_hook(nullptr);
    ASSERT_TRUE(fs::exists("save/PLAYER0.SET"));
  }
  static std::string World() { return set_file_text("save/player0.sav"); }
  // The clock of the record in place as the record's loader takes it, with its crew lists; -1
  // when they do not load.
  static long long RecordMoment() {
    const std::string image = set_file_text("save/PLAYER0.CMD"), lists = set_file_text("save/PLAYER0.CML");
    auto back = std::make_unique<PlayerShip>();
    ByteReader r(reinterpret_cast<const uint8_t*>(lists.data()), lists.size());
    std::string fault;
    bool in_lists = false;
    if (!back->TakeImageAndLists(set_bytes_of(image), r, &fault, &in_lists)) return -1;
    return back->clock;
  }
  static std::string Log() { return set_file_text("save/PLAYER0.LOG"); }
  static std::string Length() { return set_file_text("save/PLAYER0.LEN"); }
  static void Append(const std::string& text) { std::ofstream("save/PLAYER0.LOG", std::ios::binary | std::ios::app) << text; }

  ScratchWorkDir scratch_{"vork_saveset"};
  char* saved_home_ = nullptr;
};

// The list's lines as an earlier build wrote them: each temporary beside its file, no size.
std::string in_the_earlier_form(const std::string& list) {
  std::string earlier;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\n', at);
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    earlier += line.substr(0, line.find('\t', tab + 1)) + "\n";
  }
  return earlier;
}

// The lines a list may hold are the slot's own files, each beside the temporary the set gives it,
// and a list names what every set does: anything else, anywhere in the list, leaves every file
// where it was (the list too, so that the slot is refused), and so does a list larger than a
// set's can be.
TEST_F(SaveSetFiles, AListNamingAnythingButTheSlotsOwnFilesRenamesNothing) {
  const std::string outside = (scratch_.path() / "x").string();
  const std::string good = ".\\SAVE\\PLAYER0.CMD.TMP\t.\\SAVE\\PLAYER0.CMD\n";
  const std::string length = ".\\SAVE\\PLAYER0.LEN.TMP\t.\\SAVE\\PLAYER0.LEN\n";
  struct Row {
    const char* what;
    std::string list;
    const char* reason;
  };
  const char* line1 = "line 1 names no file of this commander's save, or one twice";
  const char* line2 = "line 2 names no file of this commander's save, or one twice";
  const char* no_length = "it names no length of the log";
  const Row rows[] = {
      {"a relative name outside the run", "../x/player0.a.TMP\t../x/player0.a\n", line1},
      {"the same with backslashes", "..\\x\\player0.a.TMP\t..\\x\\player0.a\n", line1},
      {"an absolute name", outside + "/player0.a.TMP\t" + outside + "/player0.a\n", line1},
      {"out of the save folder and back", "save\\..\\..\\x\\player0.a.TMP\tsave\\..\\..\\x\\player0.a\n", line1},
      {"the slot's named save", "save\\PLAYER0.sg0.TMP\tsave\\PLAYER0.sg0\n", line1},
      {"another slot's record", ".\\SAVE\\PLAYER1.CMD.TMP\t.\\SAVE\\PLAYER1.CMD\n", line1},
      {"the settings", "SETUP.CFG.TMP\tSETUP.CFG\n", line1},
      {"the world under another temporary", "save\\player0.sav.old.TMP\tsave\\player0.sav\n", line1},
      {"a record that goes", "\t.\\SAVE\\PLAYER0.CMD\n", line1},
      {"a good line, then a bad one", good + "SETUP.CFG.TMP\tSETUP.CFG\n", line2},
      {"a good line twice", good + good, line2},
      {"a last line without its end", good + "save\\player0.sav.TMP\tsave\\player0.sav", "its last line has no end"},
      {"larger than a set's list", good + std::string(2000, '\n'), "it is larger than a save's list"},
      {"a world and a log that go, and nothing more", "\tsave\\player0.sav\n\t.\\SAVE\\PLAYER0.LOG\n", no_length},
      {"no length of the log", "save\\player0.sav.TMP\tsave\\player0.sav\n", no_length},
      {"the record without its crew lists", good + length, "it names the record or the crew lists without the other"},
      {"a world that goes beside no record", "\tsave\\player0.sav\n" + length,
       "it removes a file without a record beside it"},
      {"a size without its checksum", ".\\SAVE\\PLAYER0.CMD.TMP\t.\\SAVE\\PLAYER0.CMD\t10\n", line1},
      {"a size too large", ".\\SAVE\\PLAYER0.CMD.TMP\t.\\SAVE\\PLAYER0.CMD\t9999999999999999999\t0123456789abcdef\n",
       line1},
      {"a size with a leading zero", ".\\SAVE\\PLAYER0.CMD.TMP\t.\\SAVE\\PLAYER0.CMD\t010\t0123456789abcdef\n", line1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(scratch_.path() / "x");
    fs::remove_all("save");
    // Each file a line may name, and its twin waiting beside it.
    for (const char* name : {"../x/player0.a", "save/PLAYER0.sg0", "save/PLAYER1.CMD", "SETUP.CFG", "save/player0.sav",
                             "save/PLAYER0.CMD", "save/PLAYER0.LOG", "save/PLAYER0.LEN"}) {
      set_put(name, std::string("KEPT ") + name);
      set_put(std::string(name) + ".TMP", std::string("JUNK ") + name);
    }
    set_put("save/player0.sav.old.TMP", "JUNK");
    set_put("save/PLAYER0.SET", row.list);
    const auto before = set_tree(scratch_.path());
    SaveFailure failure;
    EXPECT_FALSE(save_set_complete(0, &failure));
    EXPECT_EQ(failure.file, "save/PLAYER0.SET");
    EXPECT_EQ(failure.reason, std::string(row.reason) + ": nothing it names was put in place");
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

  // The list a set writes is carried out, and so is an earlier build's whose temporaries are all
  // there (its world's temporary spelt in small letters, as one was).
  fs::remove_all("save");
  fs::remove("SETUP.CFG.TMP");
  SaveWaiting(1);
  EXPECT_TRUE(save_set_complete(0, nullptr));
  EXPECT_EQ(World(), "WORLD 1");
  EXPECT_EQ(RecordMoment(), 1);
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
  SaveWaiting(2);
  set_put("save/PLAYER0.SET", in_the_earlier_form(set_file_text("save/PLAYER0.SET")));
  fs::rename("save/player0.sav.TMP", "save/player0.sav.tmp");
  EXPECT_TRUE(save_set_complete(0, nullptr));
  EXPECT_EQ(World(), "WORLD 2");
  EXPECT_EQ(RecordMoment(), 2);
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));

  // A damaged list is replaced by the next set the slot saves, which carries out none of it.
  set_put("save/PLAYER0.SET", "SETUP.CFG.TMP\tSETUP.CFG\n");
  set_put("SETUP.CFG.TMP", "JUNK");
  ASSERT_TRUE(Save(3));
  EXPECT_EQ(World(), "WORLD 3");
  EXPECT_EQ(set_file_text("SETUP.CFG"), "KEPT SETUP.CFG");
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
}

// A waiting list's files are read as their own loaders read them before anything is renamed: a
// temporary that is missing, is not the file its line lists, or does not load (the world by the
// world's check, the record with its crew lists by the record's loader, the log's length by its
// reader) makes the list damaged, and every file stays. An earlier build's list names no sizes:
// its missing temporary cannot be told from one put in place, and makes it damaged too.
TEST_F(SaveSetFiles, AWaitingListWhoseFilesAreNotItsOwnRenamesNothing) {
  ASSERT_TRUE(Save(1));
  std::string noise(64, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 97 + 13);
  struct Row {
    const char* what;
    bool earlier_form;
    std::vector<const char*> missing;
    std::map<std::string, std::string> temporaries;  // put in place of the set's own
    const char* reason;
    const char* line_left_out = nullptr;  // the list's line naming this file is left out
  };
  const std::string old_record = set_file_text("save/PLAYER0.CMD");
  const Row rows[] = {
      {"the world's temporary missing", false, {"save/player0.sav.TMP"}, {}, "the temporary of save/player0.sav is missing"},
      {"the record's temporary an older record", false, {}, {{"save/PLAYER0.CMD.TMP", old_record}},
       "save/PLAYER0.CMD.TMP is not the file it lists"},
      {"an earlier list, its world's temporary missing", true, {"save/player0.sav.TMP"}, {},
       "the temporary of save/player0.sav is missing"},
      {"an earlier list, the world noise", true, {}, {{"save/player0.sav.TMP", noise}},
       "save/player0.sav.TMP does not load"},
      {"an earlier list, the crew lists noise", true, {}, {{"save/PLAYER0.CML.TMP", noise}},
       "save/PLAYER0.CML.TMP does not load"},
      {"an earlier list, the record noise", true, {}, {{"save/PLAYER0.CMD.TMP", noise}},
       "save/PLAYER0.CMD.TMP does not load: it has 64 bytes"},
      {"an earlier list, the log's length noise", true, {}, {{"save/PLAYER0.LEN.TMP", noise}},
       "save/PLAYER0.LEN.TMP does not load"},
      {"an earlier list, a length too large", true, {}, {{"save/PLAYER0.LEN.TMP", "9999999999999999999\n"}},
       "save/PLAYER0.LEN.TMP does not load"},
      {"an earlier list, every temporary noise", true, {},
       {{"save/player0.sav.TMP", noise}, {"save/PLAYER0.CML.TMP", noise}, {"save/PLAYER0.CMD.TMP", noise},
        {"save/PLAYER0.LEN.TMP", noise}},
       "does not load"},
      {"no length of the log, the rest whole", false, {}, {}, "it names no length of the log", "PLAYER0.LEN"},
      {"no crew lists, the rest whole", false, {}, {}, "the record or the crew lists without the other",
       "PLAYER0.CML"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SaveWaiting(2);
    if (row.earlier_form) set_put("save/PLAYER0.SET", in_the_earlier_form(set_file_text("save/PLAYER0.SET")));
    if (row.line_left_out) {
      std::string list = set_file_text("save/PLAYER0.SET");
      const size_t line = list.rfind('\n', list.find(row.line_left_out)) + 1;
      list.erase(line, list.find('\n', line) + 1 - line);
      set_put("save/PLAYER0.SET", list);
    }
    for (const char* name : row.missing) fs::remove(name);
    for (const auto& [name, text] : row.temporaries) set_put(name, text);
    const auto before = set_tree(".");
    SaveFailure failure;
    EXPECT_FALSE(save_set_complete(0, &failure));
    EXPECT_EQ(failure.file, "save/PLAYER0.SET");
    EXPECT_NE(failure.reason.find(row.reason), std::string::npos) << failure.reason;
    EXPECT_NE(failure.reason.find("nothing it names was put in place"), std::string::npos) << failure.reason;
    EXPECT_EQ(save_sets_tidy().size(), 1u);
    EXPECT_EQ(set_tree("."), before);
    EXPECT_EQ(World(), "WORLD 1");
    EXPECT_EQ(RecordMoment(), 1);
    fs::remove("save/PLAYER0.SET");
  }
}

// A set killed between any two of its renames is completed by the next start: the files put in
// place are told by their listed sizes and checksums from temporaries that went missing. One
// whose next temporary is then missing is damaged, and renames no more.
TEST_F(SaveSetFiles, ASetKilledBetweenItsRenamesIsCompleted) {
  int places = 0;
  save_step_hook([&](const SaveStep& s) {
    places += s.kind == SaveStepKind::kPlace ? 1 : 0;
    return SaveStepAction::kGo;
  });
  ASSERT_TRUE(Save(1));
  save_step_hook(nullptr);
  ASSERT_EQ(places, 4) << "the world, the crew lists, the record and the log's length";
  for (int stop = 1; stop <= places; ++stop) {
    SCOPED_TRACE("killed before rename " + std::to_string(stop + 1));
    ASSERT_TRUE(Save(1));
    int place = 0;
    save_step_hook([&](const SaveStep& s) {
      place += s.kind == SaveStepKind::kPlace ? 1 : 0;
      return s.kind == SaveStepKind::kPlace && place == stop + 1 ? SaveStepAction::kStop : SaveStepAction::kGo;
    });
    Save(2);
    save_step_hook(nullptr);
    if (stop < places) {
      ASSERT_TRUE(fs::exists("save/PLAYER0.SET"));
    }
    EXPECT_TRUE(save_sets_tidy().empty());
    EXPECT_EQ(World(), "WORLD 2");
    EXPECT_EQ(RecordMoment(), 2);
    EXPECT_EQ(Length(), set_file_text("save/PLAYER0.LEN")) << "read back";
    EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
  }

  // The world put in place, then the record's temporary gone (the crew lists in place are the
  // same as the set's, and would be taken for put in place).
  ASSERT_TRUE(Save(1));
  int place = 0;
  save_step_hook([&](const SaveStep& s) {
    place += s.kind == SaveStepKind::kPlace ? 1 : 0;
    return s.kind == SaveStepKind::kPlace && place == 2 ? SaveStepAction::kStop : SaveStepAction::kGo;
  });
  Save(2);
  save_step_hook(nullptr);
  fs::remove("save/PLAYER0.CMD.TMP");
  SaveFailure failure;
  EXPECT_FALSE(save_set_complete(0, &failure));
  EXPECT_NE(failure.reason.find("the temporary of save/PLAYER0.CMD is missing"), std::string::npos) << failure.reason;
  EXPECT_EQ(RecordMoment(), 1);
  EXPECT_TRUE(fs::exists("save/PLAYER0.CML.TMP"));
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
  ASSERT_TRUE(Save(1));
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
  EXPECT_EQ(written, 4) << "the world, the crew lists, the record and the log's length";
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
// leaves the waiting world behind an older one. A set that no completion would take (a record
// without its crew lists) is refused before anything is written.
TEST_F(SaveSetFiles, AWaitingSetGoesInPlaceBeforeTheNextOne) {
  ASSERT_TRUE(Save(1));
  save_step_hook([](const SaveStep& s) {
    return s.kind == SaveStepKind::kPlace && s.path == "save\\player0.sav" ? SaveStepAction::kFail : SaveStepAction::kGo;
  });
  SaveFailure failure;
  EXPECT_FALSE(Save(2, &failure));
  EXPECT_TRUE(failure.waiting);
  EXPECT_EQ(failure.file, "save/player0.sav");
  save_step_hook(nullptr);
  EXPECT_EQ(World(), "WORLD 1");
  SaveSet record_alone(0);
  ship->clock = 3;
  ship->StageRecord(record_alone);
  ASSERT_TRUE(record_alone.Commit(&failure));
  EXPECT_EQ(World(), "WORLD 2");
  EXPECT_EQ(RecordMoment(), 3);

  const auto before = set_tree(".");
  SaveSet lopsided(0);
  lopsided.Add(SetFile::kRecord, set_bytes_of("RECORD"));
  EXPECT_FALSE(lopsided.Commit(&failure));
  EXPECT_FALSE(failure.waiting);
  EXPECT_EQ(set_tree("."), before);
}

// A set put in place whose folders could not be synced afterwards keeps its list: the next start
// finds every file in place, the career log grown since as the game went on, removes the list
// alone, and takes the log back to the set's length.
TEST_F(SaveSetFiles, AListWhoseFilesAreAllInPlaceIsOnlyRemoved) {
  Append(entries("[DAY ONE]\0 \0    BEFORE\0 \0"));
  ASSERT_TRUE(Save(1));
  const std::string loaded = entries("[DAY ONE]\0 \0    LOADED\0 \0");
  for (const std::string& appended : {std::string(), entries("    UNSAVED\0 \0    MORE\0 \0")}) {
    SCOPED_TRACE(appended.empty() ? "nothing appended" : "entries appended");
    bool placed = false;
    save_step_hook([&](const SaveStep& s) {
      placed = placed || s.kind == SaveStepKind::kPlace;
      return placed && s.kind == SaveStepKind::kSyncFolder ? SaveStepAction::kFail : SaveStepAction::kGo;
    });
    SaveSet set(0);
    set.Add(SetFile::kWorld, set_bytes_of("WORLD 2"));
    ship->clock = 2;
    ship->StageRecord(set);
    set.Add(SetFile::kLog, set_bytes_of(loaded));
    SaveFailure failure;
    ASSERT_TRUE(set.Commit(&failure)) << failure.reason;
    save_step_hook(nullptr);
    ASSERT_TRUE(fs::exists("save/PLAYER0.SET"));
    Append(appended);
    // Killed here: the next start.
    EXPECT_TRUE(save_sets_tidy().empty());
    EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
    EXPECT_TRUE(save_set_complete(0, &failure)) << failure.reason;
    EXPECT_EQ(World(), "WORLD 2");
    EXPECT_EQ(RecordMoment(), 2);
    EXPECT_EQ(Log(), loaded);
  }
}

// The career log goes with its set: what a game added is taken back to the length its set was
// saved with, when its own set is not saved (a failure, a kill before the list: then at the next
// start), and it stays with a set that waits to be put in place. A log that was not there when
// the set was saved goes.
TEST_F(SaveSetFiles, TheCareerLogGoesWithItsSet) {
  Append(entries("[DAY ONE]\0 \0"));
  career_log_baseline(0);
  ASSERT_TRUE(Save(1));
  const std::string first = Log();
  EXPECT_EQ(Length(), std::to_string(first.size()) + " " + Length().substr(Length().find(' ') + 1)) << Length();
  Append(entries("    LATER\0 \0"));
  career_log_baseline(0);  // a game's start keeps the length its set was saved with
  career_log_take_back(1);
  EXPECT_NE(Log(), first) << "another commander's log is not this one";
  career_log_take_back(0);
  EXPECT_EQ(Log(), first);

  // A set killed before its list: the start-up takes the game's entries back.
  Append(entries("    KILLED\0 \0"));
  save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kWriteList ? SaveStepAction::kStop : SaveStepAction::kGo; });
  EXPECT_FALSE(Save(2));
  save_step_hook(nullptr);
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(Log(), first);
  EXPECT_EQ(World(), "WORLD 1");

  // A set that waits keeps its entries, and they are its own once it is in place.
  Append(entries("    WAITING\0 \0"));
  const std::string waiting_log = Log();
  save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kPlace ? SaveStepAction::kFail : SaveStepAction::kGo; });
  EXPECT_FALSE(Save(3));
  save_step_hook(nullptr);
  career_log_take_back(0);
  EXPECT_EQ(Log(), waiting_log);
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_EQ(World(), "WORLD 3");
  EXPECT_EQ(Log(), waiting_log);
  Append(entries("    AFTER\0 \0"));
  career_log_take_back(0);
  EXPECT_EQ(Log(), waiting_log);

  // No log when the set was saved: the one a game began goes.
  fs::remove("save/PLAYER0.LOG");
  ASSERT_TRUE(Save(4));
  Append(entries("[DAY TWO]\0 \0"));
  career_log_take_back(0);
  EXPECT_FALSE(fs::exists("save/PLAYER0.LOG"));
}

// Only the set's own length file cuts the log, and only back to the log it saved: one that does
// not read (a number too large for any log among them, or with a leading zero), one of an
// earlier build (the length alone), one past the log's end, one whose checksum is another log's
// or one that ends no entry of the log takes nothing back, at the start or at a game's end. A game's start keeps a length file that holds, and puts the
// log's present length in place of one that does not, so that its own entries can go again.
TEST_F(SaveSetFiles, ALengthFileCutsOnlyTheLogItsSetSaved) {
  Append(entries("[DAY ONE]\0 \0    10:00 - HQ\0    FIRST\0 \0    11:00 - HQ\0    SECOND\0 \0"));
  ASSERT_TRUE(Save(1));
  const std::string saved = Log();
  auto text_of = [](const SetBytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const std::string own = Length();
  ASSERT_EQ(own, text_of(career_log_length_text(set_bytes_of(saved))));
  const std::string unsaved = entries("    12:00 - HQ \0    UNSAVED\0 \0");
  std::string other = saved;
  other[3] = 'X';
  // A length with the right checksum of the log up to there.
  auto length_at = [&](size_t n) { return text_of(career_log_length_text(set_bytes_of((saved + unsaved).substr(0, n)))); };
  struct Row {
    const char* what;
    std::string length;
    std::string log_after;
  };
  const Row rows[] = {
      {"the set's own", own, saved},
      {"no log when the set was saved", text_of(career_log_length_text({})), ""},
      {"0 alone", "0\n", saved + unsaved},
      {"100 alone, inside an entry", "100\n", saved + unsaved},
      {"an earlier build's, at the saved end", std::to_string(saved.size()) + "\n", saved + unsaved},
      {"past the log's end", text_of(career_log_length_text(set_bytes_of(saved + unsaved + "MORE"))), saved + unsaved},
      {"another log's checksum", text_of(career_log_length_text(set_bytes_of(other))), saved + unsaved},
      {"nineteen nines", "9999999999999999999\n", saved + unsaved},
      {"nineteen nines with a checksum", "9999999999999999999 " + own.substr(own.find(' ') + 1), saved + unsaved},
      {"the set's own without its line end", own.substr(0, own.size() - 1), saved + unsaved},
      {"the set's own with a leading zero", "0" + own, saved + unsaved},
      {"inside a text", length_at(20), saved + unsaved},
      {"at a text's end inside an entry", length_at(saved.size() - 2), saved + unsaved},
      {"after a text ending in a blank", length_at(saved.size() + unsaved.find('\0') + 1), saved + unsaved},
      {"empty", "", saved + unsaved},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    set_put("save/PLAYER0.LOG", saved + unsaved);
    set_put("save/PLAYER0.LEN", row.length);
    EXPECT_TRUE(save_sets_tidy().empty());
    EXPECT_EQ(Log(), row.log_after);
    EXPECT_EQ(Length(), row.length) << "the start-up writes no length";

    // The game's start: a length that cut nothing is replaced by the log's present one, which
    // the next take-back then holds to.
    set_put("save/PLAYER0.LOG", saved + unsaved);
    const bool cuts = row.log_after != saved + unsaved;
    career_log_baseline(0);
    EXPECT_EQ(Length() == row.length, cuts) << Length();
    Append(entries("    LATER\0 \0"));
    career_log_take_back(0);
    EXPECT_EQ(Log(), cuts ? row.log_after : saved + unsaved);
  }
}

// A file of the set that is there but cannot be read is no absent one, whichever of the set's
// readers meets it, and whatever keeps it from being read (no regular file, a folder, an open the
// system refuses, a read that fails): the list or a temporary makes the set wait with why; the log
// or its length file is told and left as it is, a game's start writing no length in its place;
// the record is refused with its errno. Nothing is written over any of them.
TEST_F(SaveSetFiles, AFileOfTheSetThatCannotBeReadIsToldAndLeftAsItIs) {
  // The save folder's entries as they are: a file's bytes, or what else is there.
  auto entries_now = [] {
    std::map<std::string, std::string> now;
    for (const auto& e : fs::directory_iterator("save")) {
      const fs::file_status st = e.symlink_status();
      now[e.path().filename().string()] = fs::is_symlink(st)     ? "link " + fs::read_symlink(e.path()).string()
                                          : fs::is_fifo(st)      ? "pipe"
                                          : fs::is_directory(st) ? "folder"
                                                                 : set_file_text(e.path());
    }
    return now;
  };
  static std::vector<std::string> told;
  set_career_log_failure_teller([](CareerLogFault fault, const std::string& failure) {
    if (fault == CareerLogFault::kNotRead) told.push_back(failure);
  });
  struct Fault {
    const char* what;
    std::function<void(const std::string& path)> make;
    int error;
    const char* reason;
  };
  const Fault faults[] = {
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, kHostNotAFile,
       "is not a file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, EISDIR, "Is a directory"},
      // Its open fails for every user, as a file of mode 000 fails for all but root.
      {"a link round to itself", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); }, ELOOP,
       "Too many levels of symbolic links"},
      {"a read that fails",
       [](const std::string& p) {
         set_put(p, "THE BYTES");
         host_read_fault_hook([p](const std::string& path, int step) {
           return fs::path(path).filename() == fs::path(p).filename() && step == 1 ? EIO : 0;
         });
       },
       EIO, "Input/output error"},
  };
  struct Reader {
    const char* file;
    bool waiting;  // a set waits for it
  };
  const Reader readers[] = {{"save/PLAYER0.LEN", false}, {"save/PLAYER0.LOG", false}, {"save/PLAYER0.CMD", false},
                            {"save/PLAYER0.SET", true}, {"save/PLAYER0.CML.TMP", true}};
  for (const Reader& reader : readers)
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(reader.file) + ", " + fault.what);
      fs::remove_all("save");
      Append(entries("[DAY ONE]\0 \0"));
      ASSERT_TRUE(Save(1));
      Append(entries("    LATER\0 \0"));
      if (reader.waiting) SaveWaiting(2);
      fs::remove(reader.file);
      fault.make(reader.file);
      const auto before = entries_now();
      const std::string said = "save/" + fs::path(reader.file).filename().string() + ": " + fault.reason;
      told.clear();
      career_log_reset_told();
      SaveFailure failure;
      LoadRefusal refusal;
      auto record = std::make_unique<PlayerShip>();
      const bool loaded = record->Load(0, &refusal) == 0;
      if (reader.waiting) {
        EXPECT_FALSE(save_set_complete(0, &failure));
        EXPECT_TRUE(failure.waiting);
        EXPECT_EQ(failure.file + ": " + failure.reason, said);
        EXPECT_FALSE(loaded);
      } else if (std::string(reader.file).ends_with(".CMD")) {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(refusal.error, fault.error);
        EXPECT_EQ(refusal.file + ": " + refusal.fault, said);
      } else {
        EXPECT_TRUE(loaded) << refusal.fault;
        // A game's start: the log's length is not kept anew; what it added is not taken back.
        career_log_baseline(0);
        career_log_take_back(0);
        EXPECT_EQ(told, std::vector<std::string>{said});
        // A save needs the log's length: it waits until the log can be read.
        if (std::string(reader.file).ends_with(".LOG")) {
          EXPECT_FALSE(Save(3, &failure));
          EXPECT_EQ(failure.file + ": " + failure.reason, said);
        }
      }
      host_read_fault_hook(nullptr);
      EXPECT_EQ(entries_now(), before);
      fs::remove_all(reader.file);
    }
  set_career_log_failure_teller(nullptr);
  career_log_reset_told();
}

// Every file of the save folders under any spelling with its bytes, by its name in its folder:
// what a gather may move, but never lose.
std::map<std::string, std::string> files_by_name(const std::vector<fs::path>& folders) {
  std::map<std::string, std::string> files;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) files[it->path().filename().string()] = set_file_text(it->path());
  }
  return files;
}

// A run folder that holds the save folder under two spellings ("SAVE" made by hand, or a link a
// player keeps to another disk) has each commander's files brought into "save"
// as one set, or none of them: a slot "save" holds already, or whose move fails at any rename,
// stays where it is and is refused with why, so that no file is lost and no set is read or
// written mixed. A link is never removed, a folder only once empty; one that cannot be looked
// into is left alone, and what it may hold is not taken for absent.
TEST_F(SaveSetFiles, ASaveFolderSpeltTwoWaysIsBroughtTogetherASlotAtATime) {
  // Slot 0's set of the moment 1 (record, crew lists, world, log, length) in "SAVE", or in a
  // folder beside the run that "SAVE" links to; slot 1's record and a note of the player's in
  // "save".
  const fs::path elsewhere = scratch_.path() / "elsewhere";
  auto two_spellings = [&](bool linked) {
    for (const fs::path& p : {fs::path("save"), fs::path("SAVE"), elsewhere}) fs::remove_all(p);
    ASSERT_TRUE(Save(1));
    set_put("save/PLAYER0.LOG", entries("[DAY]\0 \0"));
    career_log_keep(0);
    set_put("save/NOTES.TXT", "MINE");
    fs::rename("save", linked ? elsewhere : fs::path("SAVE"));
    if (linked) fs::create_directory_symlink(elsewhere, "SAVE");
    set_put("save/PLAYER1.CMD", "ANOTHER");
  };
  struct Row {
    const char* what;
    bool linked;
    // The rename hook's answer to the n-th rename (0 on), and whether it moves a file back.
    std::function<int(int n, bool back)> rename;
    const char* told;  // what the slot's refusal says; none when it moved
  };
  const int slot_files = 5;
  std::vector<Row> rows = {
      {"one slot in each", false, nullptr, nullptr},
      {"a link to another disk", true, [](int, bool) { return EXDEV; }, "not moved into save: Invalid cross-device link"},
  };
  for (int k = 0; k < slot_files; ++k)
    rows.push_back({"a rename failing at step", false, [k](int n, bool back) { return !back && n == k ? EIO : 0; },
                    "not moved into save: Input/output error"});
  rows.push_back({"a file that does not go back", false, [](int n, bool back) { return n == 2 || (back && n == 3) ? EIO : 0; },
                  "not moved into save: Input/output error; its files lie in both folders"});
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(std::string(row.what) + " " + std::to_string(i));
    two_spellings(row.linked);
    const std::vector<fs::path> folders = {"save", row.linked ? elsewhere : fs::path("SAVE")};
    const auto before = files_by_name(folders);
    ASSERT_EQ(before.size(), size_t(slot_files + 2));
    int renames = 0;
    if (row.rename)
      save_folders_rename_hook([&](const std::string& from, const std::string&) {
        return row.rename(renames++, fs::path(from).parent_path() == "save");
      });
    std::vector<std::string> failed;
    const std::vector<std::string> said = save_folders_gather(&failed);
    save_folders_rename_hook(nullptr);
    EXPECT_EQ(files_by_name(folders), before) << "no file lost";
    SaveFailure apart;
    EXPECT_EQ(save_folders_slot_apart(0, &apart), row.told != nullptr);
    EXPECT_FALSE(save_folders_slot_apart(1, nullptr));
    if (!row.told) {
      EXPECT_TRUE(failed.empty());
      EXPECT_EQ(files_by_name({"save"}), before);
      EXPECT_FALSE(fs::exists("SAVE")) << "an empty folder goes";
      EXPECT_EQ(RecordMoment(), 1);
      EXPECT_TRUE(Save(2));
      continue;
    }
    EXPECT_FALSE(failed.empty());
    EXPECT_EQ(apart.reason, row.told);
    EXPECT_TRUE(apart.apart && apart.waiting);
    EXPECT_TRUE(fs::exists("SAVE")) << (row.linked ? "a link stays" : "a folder not empty stays");
    // Where no step failed back, every file of slot 0 is where it was: none in "save".
    if (std::string(row.what) != "a file that does not go back")
      for (const auto& [name, bytes] : files_by_name({"save"})) EXPECT_FALSE(commander_slot_file(name, 0)) << name;
    // Refused: neither loaded, nor completed, nor written; the start-up says so.
    const auto held = files_by_name(folders);
    SaveFailure failure;
    EXPECT_FALSE(save_set_complete(0, &failure));
    EXPECT_FALSE(Save(3, &failure));
    EXPECT_EQ(failure.reason, row.told);
    auto record = std::make_unique<PlayerShip>();
    EXPECT_NE(record->Load(0), 0);
    const std::vector<WaitingSet> waiting = save_sets_tidy();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].slot, 0);
    EXPECT_EQ(files_by_name(folders), held) << "nothing written";
  }

  // The same slot in both: two saves of one commander, each left whole.
  two_spellings(false);
  set_put("save/PLAYER0.sg0", "NAMED");
  set_put("save/notes.txt", "THEIRS");
  const auto before = files_by_name({"save", "SAVE"});
  std::vector<std::string> failed;
  save_folders_gather(&failed);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find("two saves of one commander"), std::string::npos) << failed[0];
  SaveFailure apart;
  ASSERT_TRUE(save_folders_slot_apart(0, &apart));
  EXPECT_EQ(apart.file, "SAVE/PLAYER0.CMD AND save/PLAYER0.sg0");
  EXPECT_EQ(apart.reason, "two saves of one commander");
  EXPECT_FALSE(Save(3));
  EXPECT_EQ(files_by_name({"save", "SAVE"}), before);
  EXPECT_TRUE(fs::exists("SAVE/NOTES.TXT")) << "a name \"save\" holds stays";

  // A spelling that cannot be looked into (a link round to itself: it fails as root too) is
  // left as it is; a file of slot 0, which "save" lacks, is there and cannot be read.
  fs::remove_all("SAVE");
  fs::create_directory_symlink("SAVE", "SAVE");
  failed.clear();
  save_folders_gather(&failed);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find("cannot be looked into: Too many levels of symbolic links"), std::string::npos) << failed[0];
  EXPECT_TRUE(fs::is_symlink("SAVE"));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(host_read_file(save_set_file_path(0, SetFile::kRecord), &bytes, kPlayerImageSize).error, ELOOP);
  EXPECT_EQ(save_folder_spellings(), (std::vector<std::string>{"SAVE", "save"}));

  // One spelling alone is left as it is.
  fs::remove("SAVE");
  fs::rename("save", "SAVE");
  EXPECT_TRUE(save_folders_gather().empty());
  EXPECT_TRUE(fs::exists("SAVE/PLAYER1.CMD"));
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
