// The mission assembler: each kind of record against hand-written bytes, the computed block,
// handler and skip lengths, the texts file, and sources it refuses with their file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/script.h"
#include "tests/scratch_dir.h"
#include "tests/tools/data_source.h"
#include "tools/build_steps.h"
#include "tools/mission_file_writer.h"
#include "tools/mission_script.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opcode of the record that awards a medal. The byte after it is the medal's number, which the
// starter missions test at the end requires to be other than zero.
constexpr uint8_t kAddMedal = 108;

// The script of the source's last object.
Bytes assemble(const std::string& source) {
  MissionSource m;
  std::string error;
  // ASSERT macros return without a value and so compile only in void functions. Here a refusal is
  // reported and the code carries on to the return.
  EXPECT_TRUE(mission_assemble(source, "m.txt", &m, &error)) << error;
  // A source that produced no object gives an empty result, which then fails the caller's
  // comparison; back() on an empty vector would be undefined.
  return m.objects.empty() ? Bytes{} : m.objects.back().bytes;
}

// A handler's records after the automatic filter and an entry header.
Bytes body(const std::string& lines) {
  // The names give the cases known ids: gate is 7, written 7, 0, and ship is 2100 = 0x0834,
  // written low byte first as 0x34, 0x08. Object o must stay last, because assemble() returns the
  // last object's script.
  const Bytes all = assemble("nav gate 7\nobject ship 2100\nobject o 2101\non entry\n" + lines);
  // The eight bytes cut off are the five of the filter record and the three of the entry header.
  // The lengths inside them vary with the lines under test, so they are checked in the header test
  // instead.
  return all.size() > 8 ? Bytes(all.begin() + 8, all.end()) : Bytes{};
}

// Numbers are stored low byte first in one, two or four bytes, depending on the field: 70000 =
// 0x00011170 becomes 0x70, 0x11, 0x01, 0. Names of roles become ids from 0x1000 up: self 0x1000,
// any 0x1001, home 0x1010, leader 0x1011, target 0x1012.
TEST(MissionAssembler, ActionsOfEachSizeGroupSpellTheirFields) {
  struct Case {
    const char* line;
    Bytes bytes;
  };
  // Open-ended lists get a computed count in front: "add_store self 5 10 3 11" holds two pairs, so
  // 2, 0 follows self, while "patrolz self 3 4" counts its single values. A "create" without
  // arguments still has its full length, filled with zeros. Negative values are two's complement
  // at the field's width: -5 in a byte is 0xfb, -3 in a word 0xfd, 0xff.
  const std::vector<Case> cases = {
      {"flee", {60}},
      {"courtmartial 1", {68, 1}},
      {"jump ship", {13, 0x34, 0x08}},
      {"attack gate", {80, 7, 0}},
      {"defend leader", {81, 0x11, 0x10}},
      {"emit_sos 1 self", {83, 1, 0x00, 0x10}},
      {"patrol 5", {72, 5, 0}},
      {"ep_add 70000", {66, 0x70, 0x11, 0x01, 0}},
      {"dock home 10", {16, 0x10, 0x10, 10, 0, 0, 0}},
      {"alliance 3 4 200", {52, 3, 0, 4, 0, 200, 0}},
      {"signal 9 -1", {99, 9, 0, 0xff, 0xff, 0xff, 0xff}},
      {"resupply 5 ship target 1", {50, 5, 0, 0, 0, 0x34, 0x08, 0x12, 0x10, 1}},
      {"create_hostile 10 2 -3 4 -1", {111, 10, 0, 2, 0, 0xfd, 0xff, 4, 0, 0xff, 0xff}},
      {"launch -1 5 2 72 1 2 3 4", {61, 0xff, 0xff, 5, 0, 2, 0, 72, 1, 0, 2, 0, 3, 0, 4, 0}},
      {"zveautogenobj 1 2 3 4 5 6", {103, 1, 0, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
      {"add_store self 5 10 3 11", {45, 0, 0x10, 2, 0, 5, 0, 10, 0, 3, 0, 11, 0}},
      {"move_store ship any 1 2", {47, 0x34, 0x08, 0x01, 0x10, 1, 0, 1, 0, 2, 0}},
      {"patrolz self 3 4", {62, 0, 0x10, 0, 0, 0, 0, 2, 0, 3, 0, 4, 0}},
      {"create", Bytes{58, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"reset_under_attack self", {110, 0, 0x10}},
      {"damage_system 1 15 -5", {121, 1, 15, 0xfb}},
  };
  // Each action is assembled in a handler of its own, so a record of the wrong size cannot shift
  // the bytes of the next case.
  for (const Case& c : cases) EXPECT_EQ(body(std::string(c.line) + "\n"), c.bytes) << c.line;
}

// A handler header is its opcode, a 16-bit handler length and the event's arguments. The 1, 0
// after each opcode in the table only holds the place of the length, which the loop fills in.
TEST(MissionAssembler, HeadersFiltersAndHandlerLengths) {
  struct Case {
    const char* line;
    Bytes header;
  };
  // An argument left out can have a default: "on destroyed self" ends in any (0x1001), where "own"
  // writes 0x1002. In detect_list the slashes part four lists of ids; after the leading numbers
  // come the total 4, the sizes 1, 0, 2, 1, and then the ids self, 23, 24 and 100 in one run.
  const std::vector<Case> cases = {
      {"on entry", {19, 1, 0}},
      {"on signal 300", {20, 1, 0, 0x2c, 0x01}},
      {"on hit self", {21, 1, 0, 0, 0x10}},
      {"on hull self 40", {22, 1, 0, 0, 0x10, 40}},
      {"on waypoint 9", {23, 1, 0, 9, 0}},
      {"on region 3", {24, 1, 0, 3, 0}},
      {"on destroyed self", {25, 1, 0, 0, 0x10, 0x01, 0x10}},
      {"on destroyed self own", {25, 1, 0, 0, 0x10, 0x02, 0x10}},
      {"on disabled self", {26, 1, 0, 0, 0x10}},
      {"on detect any", {27, 1, 0, 0x01, 0x10}},
      {"on arrival self", {31, 1, 0, 0, 0x10}},
      {"on removal self", {32, 1, 0, 0, 0x10}},
      {"on never 1", {33, 1, 0, 1, 0}},
      {"on clear 2", {34, 1, 0, 2, 0}},
      {"on docked 2100", {97, 1, 0, 0x34, 0x08}},
      {"on detect_list 6 0 / self / / 23 24 / 100",
       {29, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0, 0x10, 23, 0, 24, 0, 100, 0}},
  };
  for (const Case& c : cases) {
    Bytes expected = {18, 0, 0, 0, 0};  // the filter added before the first handler
    Bytes header = c.header;
    // Taken before the nop is added, so it equals header plus nop less 1. For "on entry" that is
    // 3, although the handler takes 4 bytes.
    const int size = static_cast<int>(header.size());
    header[1] = static_cast<uint8_t>(size);  // the handler length: its header and one nop, less 1
    expected.insert(expected.end(), header.begin(), header.end());
    expected.push_back(122);
    // The block length counts one byte more than the filter and its handlers take: for "on entry"
    // 5 + 3 + 1 = 9 bytes, stored as 10. In the two-block script below, the first block's 14 bytes
    // are stored as 15, and that extra byte is the 43 written for the join.
    const int block = static_cast<int>(expected.size()) + 1;
    // Only the low byte is set; these blocks are far shorter than 256 bytes, so the high byte
    // stays 0.
    expected[3] = static_cast<uint8_t>(block);
    EXPECT_EQ(assemble(std::string("object o 2100\n") + c.line + "\nnop\n"), expected) << c.line;
  }
  // Two blocks, the second joined, with two handlers.
  EXPECT_EQ(assemble("object o 2100\nfilter 3\non entry\nflee\non signal 1\nfilter 0 join\non entry\n"),
            (Bytes{18, 3, 0, 15, 0, 19, 3, 0, 60, 20, 4, 0, 1, 0, 43, 18, 0, 0, 9, 0, 19, 2, 0}));
}

// A skip record is eight bytes: 0x84 for if or 0x85 for unless, the condition's number, four
// argument bytes padded with zeros, and the 16-bit count of bytes to pass over, measured from the
// record's end.
TEST(MissionAssembler, ConditionalsBecomeSkipsOverTheirBlocks) {
  // The block is the single byte of flee, so the count is 1.
  EXPECT_EQ(body("if present ship\nflee\nend\n"), (Bytes{0x84, 4, 0x34, 0x08, 0, 0, 1, 0, 60}));
  EXPECT_EQ(body("unless rank 2\nflee\nnop\nend\n"), (Bytes{0x85, 30, 2, 0, 0, 0, 2, 0, 60, 122}));
  // The else adds a three-byte jump, 138, 2, 0, to the end of the first block. The if must pass
  // over it too, so its count is 1 + 3 = 4 and lands on the first nop, while the jump passes over
  // both nops.
  EXPECT_EQ(body("if step 4\nflee\nelse\nnop\nnop\nend\n"),
            (Bytes{0x84, 3, 4, 0, 0, 0, 4, 0, 60, 138, 2, 0, 122, 122}));
  // Race and caste take one byte each, not a word, and an empty block is allowed, with a count of
  // 0.
  EXPECT_EQ(body("if race_caste self 3 4\nend\n"), (Bytes{0x84, 25, 0, 0x10, 3, 4, 0, 0}));
  // Inner conditionals count in full towards the outer one: eight bytes of the inner skip and one
  // nop make 9.
  EXPECT_EQ(body("if towed_by ship self\nif always\nnop\nend\nend\n"),
            (Bytes{0x84, 21, 0x34, 0x08, 0, 0x10, 9, 0, 0x84, 23, 0, 0, 0, 0, 1, 0, 122}));
}

// A start record is 5, a 32-bit time and the byte of the start kind with its fields. The smallest
// 32-bit time must survive unchanged: -2147483648 is stored as 0, 0, 0, 0x80.
TEST(MissionAssembler, StartKindsAndStartOrders) {
  struct Case {
    const char* line;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"start 0 near gate 100 self", {5, 0, 0, 0, 0, 8, 7, 0, 100, 0, 0, 0, 0, 0x10}},
      {"start 60000 orbit gate 1 2 3 4", {5, 0x60, 0xea, 0, 0, 9, 7, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 0}},
      {"start -2147483648 random", {5, 0, 0, 0, 0x80, 10}},
      {"start 5 formation ship 10 3", {5, 5, 0, 0, 0, 11, 0x34, 0x08, 10, 0, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    Bytes expected = c.bytes;
    // The closing 6 is written even when the object has no start orders and no handlers.
    expected.push_back(6);
    EXPECT_EQ(assemble(std::string("nav gate 7\nobject ship 2100\nobject o 2101\n") + c.line + "\n"), expected)
        << c.line;
  }
  // Every start order under one start, followed by a handler: the 6 has to come after the last
  // order and before the handler's filter. Orders that are also actions, such as jump (13) and
  // dock (16), keep the same opcode.
  EXPECT_EQ(assemble("object o 2100\nstart 0 random\norbit self 1 2 3 4\njump self\nengage self\nengage_full self\n"
                     "dock self 5\nhyperjump 2\non entry\n"),
            (Bytes{5, 0, 0, 0, 0, 10, 9, 0, 0x10, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 0, 13, 0, 0x10, 14, 0, 0x10, 15, 0,
                   0x10, 16, 0, 0x10, 5, 0, 0, 0, 17, 2, 0, 6, 18, 0, 0, 9, 0, 19, 2, 0}));
}

TEST(MissionAssembler, TextsAndVoicesBecomeTheTextsFile) {
  MissionSource m;
  std::string error;
  ASSERT_TRUE(mission_assemble("text hi \"Hello\" \"Hallo\" \"Salut\" \"Ciao\" \"Hola\"\nvoice hi_v MV1 \"Hello\" 40 170\n"
                               "object o 2100\non entry\nsay 0 hi hi_v\n",
                               "m.txt", &m, &error))
      << error;
  // A voice takes a place among the texts as well, so one text and one voice make two texts.
  ASSERT_EQ(m.texts.size(), 2u);
  ASSERT_EQ(m.voices.size(), 1u);
  EXPECT_EQ(m.voices[0].sample, "MV1");
  EXPECT_EQ(m.voices[0].pitch, 40);
  // Text ids start at 1 in source order: hi is 1 and hi_v is 2. The say record is six bytes, so
  // the handler takes 9 and stores 8, and the block takes 14 and stores 15.
  EXPECT_EQ(m.objects[0].bytes, (Bytes{18, 0, 0, 15, 0, 19, 8, 0, 56, 0, 1, 0, 2, 0}));
  const Bytes file = mission_texts_file(m.texts);
  // A four-byte head and three entries of 20 bytes, one four-byte slot for each of five languages.
  // Entry 0 belongs to no text, which makes the count below 3 and not 2.
  ASSERT_GE(file.size(), 4u + 60u);
  EXPECT_EQ(file[0], 3);
  // Follows a slot to its text: the offset counts from the start of the file and leads to a 16-bit
  // length, the characters and a zero byte that the length leaves out. Entry 1 in language 4 has
  // its slot at 4 + 20 + 16 = 40.
  auto text_at = [&](int entry, int language) {
    const size_t at = 4 + 20 * static_cast<size_t>(entry) + 4 * static_cast<size_t>(language);
    const size_t offset = file[at] | (file[at + 1] << 8);
    const size_t length = file[offset] | (file[offset + 1] << 8);
    EXPECT_EQ(file[offset + 2 + length], 0);
    return std::string(file.begin() + long(offset) + 2, file.begin() + long(offset + 2 + length));
  };
  EXPECT_EQ(text_at(1, 0), "Hello");
  EXPECT_EQ(text_at(1, 4), "Hola");
  // The entry of a voice holds its sample's name rather than the spoken words.
  EXPECT_EQ(text_at(2, 3), "MV1");
}

TEST(MissionAssembler, BadSourcesFailWithTheirFileAndLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  // An if that is never closed is reported at the line of the if, not at the end of the source. A
  // byte field takes signed and unsigned values alike, hence the range -128..255.
  const std::vector<Case> cases = {
      {"object o 2100\non entry\nfly 3\n", "m.txt:3: unknown action \"fly\""},
      {"object o 2100\non entry\njump nobody\n", "m.txt:3: unknown id \"nobody\""},
      {"object o 2100\non entry\nsignal 3\n", "m.txt:3: signal: too few arguments"},
      {"object o 2100\non entry\nflee 3\n", "m.txt:3: flee: too many arguments"},
      {"object o 2100\non entry\ncourtmartial 300\n", "m.txt:3: 300 lies outside -128..255"},
      {"object o 2100\non entry\nif present self\nflee\n", "m.txt:3: an if without its end"},
      {"object o 2100\non entry\nelse\n", "m.txt:3: else without its if"},
      {"object o 2100\non entry\nend\n", "m.txt:3: end without its if"},
      {"object o 2100\non entry\nif bright self\nend\n", "m.txt:3: unknown condition \"bright\""},
      {"object o 2100\non landing\n", "m.txt:2: unknown event \"landing\""},
      {"object o 2100\nflee\n", "m.txt:2: \"flee\" is no start order"},
      {"object o 2100\njump self\n", "m.txt:2: start orders follow a start record"},
      {"object o 2100\nstart 0 sideways\n", "m.txt:2: unknown start kind \"sideways\""},
      {"flee\n", "m.txt:1: \"flee\" outside an object"},
      {"text a \"x\"\ntext a \"y\"\n", "m.txt:2: text \"a\" is named twice"},
      {"text a \"x\n", "m.txt:1: a text without its closing quote"},
      {"object o 2100\non entry\nsay 0 missing 0\n", "m.txt:3: unknown text \"missing\""},
  };
  for (const Case& c : cases) {
    MissionSource m;
    std::string error;
    EXPECT_FALSE(mission_assemble(c.source, "m.txt", &m, &error)) << c.source;
    // The whole message is compared, so a wrong line number fails as well as a wrong reason.
    EXPECT_EQ(error, c.error) << c.source;
  }
}

// A step runs silent when no signal handler of the step hears its start or the end of its first
// or second phase: one under the step's filter or under none hears it, one under another step's
// filter does not; the reminder and the third phase need none. Each silent mark is named with the
// step's line.
TEST(MissionAssembler, AStepThatNoHandlerMarksIsNamedWithItsLine) {
  struct Case {
    const char* handlers;
    std::vector<std::string> silent;
  };
  const std::string steps = "step 1 EARTHZ 11 12 13 14 5 5 1\nstep 2 MARSZ 21 22 23 24 5 5 1\n";
  // Gives step 2 all its signals from a second object, so that only step 1 can turn up in the
  // result.
  const std::string all_of_2 = "filter 2\non signal 21\nflee\non signal 22\nflee\non signal 23\nflee\n";
  const Case cases[] = {
      {"on signal 11\nflee\non signal 12\nflee\non signal 13\nflee\n", {}},
      {"filter 1\non signal 11\nflee\non signal 12\nflee\non signal 13\nflee\n", {}},
      {"on signal 11\nflee\nfilter 1\non signal 12\nflee\n",
       {"m.txt:1: no handler hears the end of its second phase (signal 13): step 1 would run silent"}},
      {"filter 2\non signal 11\nflee\non signal 12\nflee\non signal 13\nflee\n",
       {"m.txt:1: no handler hears its start (signal 11): step 1 would run silent",
        "m.txt:1: no handler hears the end of its first phase (signal 12): step 1 would run silent",
        "m.txt:1: no handler hears the end of its second phase (signal 13): step 1 would run silent"}},
  };
  for (const Case& c : cases) {
    MissionSource m;
    std::string error;
    const std::string source = steps + "object a 2100\n" + c.handlers + "object b 2101\n" + all_of_2;
    // A silent step is no assembly error: the source must assemble, and the marks come from the
    // separate call below.
    ASSERT_TRUE(mission_assemble(source, "m.txt", &m, &error)) << error;
    EXPECT_EQ(mission_silent_steps(m, "m.txt"), c.silent) << c.handlers;
  }
}

// The builder refuses a mission whose scenario the mission selection lists (a description of
// its number beside it, its name in any letter case) when one of its steps runs silent, naming the step's
// line; an unlisted one with the same step builds. The arena's step is heard by no handler.
TEST(MissionAssembler, TheBuilderRefusesAListedScenarioWithAStepThatRunsSilent) {
  namespace fs = std::filesystem;
  ScratchWorkDir scratch("vork_silent_steps");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path source = scratch.path() / "data";
  fs::create_directories(source / "missions");
  for (const char* table : {"connect.tsv", "objects.tsv", "classes.tsv"})
    fs::copy_file(fs::path(VORK_SOURCE_DIR) / "data" / table, source / table);
  // The arena without its voice, which needs no speaking here.
  std::string arena = data_source_text("missions/vork9900.txt");
  // The newline in the search string makes it match only at the start of a line.
  const size_t voice = arena.find("\nvoice ");
  ASSERT_NE(voice, std::string::npos);
  // Erases from the newline before the voice up to the one that ends it, so the lines around it
  // stay apart.
  arena.erase(voice, arena.find('\n', voice + 1) - voice);
  const size_t played = arena.find(" ARENA_VOICE\n");
  ASSERT_NE(played, std::string::npos);
  // The script must stop naming the voice too, since an unknown text name is refused before any
  // step is looked at.
  arena.replace(played, std::string(" ARENA_VOICE").size(), " 0");
  std::ofstream(source / "missions" / "vork9900.txt") << arena;
  const int step_line = int(std::count(arena.begin(), arena.begin() + long(arena.find("\nstep 1 ")) + 1, '\n')) + 1;
  const struct {
    const char* description;  // the scenario's description beside it, or none
    bool refused;
  } cases[] = {{nullptr, false}, {"vork9900.txt", true}, {"VORK9900.txt", true}, {"vork9800.txt", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description ? c.description : "unlisted");
    // Clears the description left by the case before, which would otherwise keep the mission
    // listed.
    fs::remove_all(source / "scenarios");
    fs::create_directories(source / "scenarios");
    if (c.description) std::ofstream(source / "scenarios" / c.description) << "The arena.\n";
    // A fresh context for each case, so the error count starts again.
    BuildContext ctx;
    ctx.source = source;
    ctx.out = scratch.path() / "out";
    ASSERT_TRUE(step_declare_libraries(ctx));
    // The refusals are printed to stderr. Each capture has to be ended before the next begins,
    // which GetCapturedStderr does.
    testing::internal::CaptureStderr();
    const bool built = step_missions(ctx);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(built, !c.refused) << said;
    EXPECT_EQ(ctx.errors, c.refused ? 3 : 0) << said;  // the start and both phases' ends
    const std::string silent = "missions/vork9900.txt:" + std::to_string(step_line) +
                               ": no handler hears its start (signal 5): step 1 would run silent";
    EXPECT_EQ(said.find(silent) != std::string::npos, c.refused) << said;
  }
}

// The starter missions between them show every event a script can listen for (but "never",
// which is never raised) and an action of every kind, and each builds against the world
// tables, every name resolved. None awards the highest medal.
TEST(MissionAssembler, TheStarterMissionsUseEveryEventAndEveryKindOfAction) {
  namespace fs = std::filesystem;
  std::string error;
  MissionWorld world;
  ASSERT_TRUE(mission_world_read(data_source_text("connect.tsv"), data_source_text("objects.tsv"),
                                 data_source_text("classes.tsv"), &world, &error))
      << error;
  std::set<int> used;
  int missions = 0;
  for (const auto& e : fs::directory_iterator(fs::path(VORK_SOURCE_DIR) / "data" / "missions")) {
    if (e.path().extension() != ".txt") continue;
    ++missions;
    const std::string name = "missions/" + e.path().filename().string();
    MissionSource m;
    // Assembling must succeed before the objects can be walked; a failure in the world step below
    // is only noted, so the opcodes are still collected.
    ASSERT_TRUE(mission_assemble(data_source_text(name.c_str()), name, &m, &error)) << error;
    std::vector<uint8_t> file;
    EXPECT_TRUE(mission_file_bytes(m, world, name, &file, &error)) << error;
    for (const MissionObjectScript& o : m.objects) {
      const ScriptView s{o.bytes.data(), static_cast<int32_t>(o.bytes.size())};
      int32_t at = 0;
      // Walks the script record by record until script_record_next gives a negative offset. The
      // first byte of each record is its opcode.
      for (; at >= 0; at = script_record_next(s, at)) {
        used.insert(o.bytes[static_cast<size_t>(at)]);
        // The first of the medals, the order of the universe, is for no fight of a few minutes.
        if (o.bytes[size_t(at)] == kAddMedal) EXPECT_NE(o.bytes[size_t(at) + 1], 0) << name << ": " << o.name;
      }
    }
  }
  // Shows that the directory was really read, and has to be changed along with the number of
  // starter missions.
  EXPECT_EQ(missions, 3);
  // Every event header, 33 ("never") aside.
  for (int header : {19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 31, 32, 34, 97})
    EXPECT_TRUE(used.count(header)) << "event header " << header;
  // The kinds of action, each by its opcodes.
  const std::map<std::string, std::set<int>> kinds = {
      {"orders", {11, 13, 16, 17, 60, 62, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 120, 123, 125}},
      {"messages", {56, 57}},
      {"stores", {45, 46, 47, 48, 49, 50}},
      {"flags and signals", {83, 88, 89, 90, 91, 92, 93, 94, 95, 96, 99}},
      {"conditions", {kScriptSkipIfFalse, kScriptSkipIfTrue}},
      {"objects made", {58, 61, 111, 115, 116, 117}},
      {"object states", {53, 55, 59, 63, 64, 84, 85, 86, 87, 100, 101, 102}},
      {"career", {65, 66, 67, 68, 107, 108, 124, 127}},
      {"world", {52, 54, 103}},
  };
  // One opcode out of a group is enough; the missions need not use every action.
  for (const auto& [kind, opcodes] : kinds) {
    bool any = false;
    for (int op : opcodes) any = any || used.count(op) != 0;
    EXPECT_TRUE(any) << kind;
  }
}

}  // namespace
