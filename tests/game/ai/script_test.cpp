// Mission scripts: the record table and walkers on hand-written bytes, ids and flags, the
// conditions, the actions on a small world, malformed scripts, and the mission texts file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "i32/bytes.h"
#include "ship/visitors.h"
#include "tests/game/world/combat_fixture.h"
#include "tests/game/world/world_test_util.h"
#include "tests/scratch_dir.h"
#include "tools/mission_script.h"
#include "ship/inifile.h"
#include "ship/setupcfg.h"
#include "world/craft.h"
#include "world/events.h"
#include "world/names.h"
#include "world/objects.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvepof.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The view only borrows the bytes: the vector must outlive it and must not grow while it is in
// use.
ScriptView view_of(const Bytes& b) { return ScriptView{b.data(), static_cast<int32_t>(b.size())}; }

// ---- the record table ----

TEST(ScriptRecords, SizesFollowTheTableAndARecordMustFitWhole) {
  // A size of 0 means there is no whole record at the offset: an opcode that cannot stand there, a
  // missing byte or a negative count. For example, opcode 45 has its count at bytes 3 and 4 and 4
  // bytes a pair, so one pair gives 5 + 4 = 9; opcode 62 has 9 bytes and 2 more for each region,
  // so one region gives 11.
  struct Case {
    Bytes bytes;
    int size;
  };
  const std::vector<Case> cases = {
      {{5, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}, 14},
      {{5, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20},
      {{5, 0, 0, 0, 0, 10}, 6},
      {{5, 0, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0}, 13},
      {{5, 0, 0, 0, 0, 7}, 1},                 // an unknown kind
      {{5, 0, 0, 0, 0}, 0},                    // its kind byte missing
      {{29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 23},
      {{29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0}, 0},  // negative total
      {{45, 0, 0, 1, 0, 1, 0, 2, 0}, 9},
      {{45, 0, 0, 2, 0, 1, 0, 2, 0}, 0},       // its second pair missing
      {{45, 0, 0, 0xff, 0xff}, 0},             // a negative count
      {{47, 0, 0, 0, 0, 0, 0}, 7},
      {{62, 0, 0, 0, 0, 0, 0, 1, 0, 5, 0}, 11},
      {{0x84, 4, 0, 0, 0, 0, 0, 0}, 8},
      {{0x84, 4, 0, 0, 0, 0, 0}, 0},           // truncated
      {{61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 16},
      {{22, 0, 0, 0, 0, 0}, 6},
      {{25, 0, 0, 0, 0, 0, 0}, 7},
      {{43}, 1},
      {{kScriptEnd}, 0},
      {{7}, 0},
      {{70}, 0},
      {{132}, 0},
      {{200, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // The opcode is printed as an int, since a uint8_t would come out as a character.
    EXPECT_EQ(script_record_size(view_of(c.bytes), 0), c.size) << int(c.bytes[0]);
  }
}

TEST(ScriptRecords, EachActionsFieldsSpellItsSizeAndTheActionSetIsThePartsList) {
  std::vector<int> actions;
  for (int op = 0; op < 256; ++op) {
    const ScriptOpcode& o = script_opcode(static_cast<uint8_t>(op));
    if (o.action) actions.push_back(op);
    // Only fixed sizes can be checked against the field string; the other rules read a count or a
    // kind from the record itself.
    if (o.rule != ScriptSize::kFixed || !o.fields) continue;
    int bytes = 1;
    // Starts from 1 for the opcode byte. The letters b and z stand for one byte, d for four and
    // the rest for two, so a record of one b and one d would be 1 + 1 + 4 = 6 bytes.
    for (const char* f = o.fields; *f; ++f) bytes += (*f == 'b' || *f == 'z') ? 1 : *f == 'd' ? 4 : 2;
    EXPECT_EQ(bytes, o.size) << op;
  }
  // Built in rising order because the loop above collects the opcodes from 0 to 255 and the
  // vectors are compared element by element. The gaps, such as 51, 70, 97 and 98, are opcodes that
  // must not be marked as actions.
  std::vector<int> expected = {11, 13, 16, 17};
  for (int op = 45; op <= 50; ++op) expected.push_back(op);
  for (int op = 52; op <= 69; ++op) expected.push_back(op);
  for (int op = 71; op <= 96; ++op) expected.push_back(op);
  for (int op = 99; op <= 127; ++op) expected.push_back(op);
  for (int op : {132, 133, 137, 138}) expected.push_back(op);
  EXPECT_EQ(actions, expected);
}

TEST(ScriptRecords, NamesAndTheLaunchFormat) {
  char name[kScriptNameMax];
  const Bytes say = {56, 0, 1, 0, 2, 0};
  EXPECT_STREQ(script_opcode_name(view_of(say), 0, name), "say");
  const Bytes sos = {83, 1, 0, 0};
  EXPECT_STREQ(script_opcode_name(view_of(sos), 0, name), "emit sos");
  // The operands are little-endian signed 16-bit numbers, 0xff 0xff being -1 and 0xf8 0xff being
  // -8, except the 72, which takes a single byte.
  const Bytes launch = {61, 0xff, 0xff, 3, 0, 2, 0, 72, 5, 0, 6, 0, 7, 0, 0xf8, 0xff};
  EXPECT_STREQ(script_opcode_name(view_of(launch), 0, name), "Launch -1,3,2,72,5,6,7,-8\n");
  // With no name in the table the text is the opcode's number in brackets.
  const Bytes unnamed = {132};
  EXPECT_STREQ(script_opcode_name(view_of(unnamed), 0, name), "(132)");
}

// ---- the handler walk ----

// A block of step 0 with handlers A and B, a block of step 7 with handler C, and a block of
// step 0 joined after it with handler D.
// Makes one loaded step with the id the current step (a negative id: no steps).
void make_current_step(int id) {
  // Whatever steps are loaded go first, so the function can be called again and again, and a
  // negative id simply stops here with none loaded.
  acm_free();
  if (id < 0) return;
  g_acm_steps = new AcmStep[1];
  g_acm_steps[0].id = id;
  g_acm_step_count = 1;
  g_acm_step = g_acm_steps;
}

// A handler's length counts from the byte after its opcode, so the next record is at offset + 1 +
// length: A at 5 gives 5 + 1 + 2 = 8 and B at 8 gives 17. A block ends at offset + length - 1: the
// filter at 17 gives 17 + 11 - 1 = 27. Any inserted byte shifts the offsets the tests below
// expect.
Bytes walk_fixture() {
  return {
      18, 0, 0, 18, 0,                  // 0: filter, step 0, the block ends at 17
      19, 2, 0,                         // 5: A, its header alone
      20, 8, 0, 1, 0, 122, 122, 122, 122,  // 8: B, signal 1, four nops
      18, 7, 0, 11, 0,                  // 17: filter, step 7, the block ends at the join (27)
      19, 4, 0, 122, 122,               // 22: C
      43, 18, 0, 0, 9, 0,               // 27: join; 28: filter, step 0
      19, 2, 0,                         // 33: D
      kScriptEnd,                       // 36
  };
}

TEST(ScriptWalk, FiltersEnterStepZeroAndTheCurrentStepAndPassOverTheRest) {
  Bytes b = walk_fixture();
  const ScriptView s = view_of(b);
  make_current_step(-1);
  EXPECT_EQ(script_find_first_filter(s), 0);
  EXPECT_EQ(script_next_handler(s, 0), 5);
  EXPECT_EQ(script_next_handler(s, 5), 8);
  // From B the walk comes to the filter at 17, finds step 7 not current and jumps to 27. The join
  // there is followed by a filter for step 0 at 28, which is entered, and its first handler is at
  // 33.
  EXPECT_EQ(script_next_handler(s, 8), 33) << "the step 7 block is passed over to the join";
  EXPECT_EQ(script_next_handler(s, 33), -1);
  make_current_step(7);
  EXPECT_EQ(script_next_handler(s, 8), 22) << "the current step's block is entered";
  // C ends right at the join, so a walk that entered the block leaves it by the same way as one
  // that passed over it.
  EXPECT_EQ(script_next_handler(s, 22), 33);
  make_current_step(-1);
  // Byte 28 is the opcode of the filter after the join; 19 turns it into a handler header.
  b[28] = 19;
  EXPECT_EQ(script_next_handler(view_of(b), 8), -1) << "a join before anything but a filter ends the walk";
}

TEST(ScriptWalk, BackwardAndOverlongLengthsEndTheWalk) {
  make_current_step(-1);
  const std::vector<Bytes> scripts = {
      {18, 0, 0, 5, 0, 19, 0xfe, 0xff, 19, 0, 0},     // a handler length back onto itself
      {18, 9, 0, 1, 0, 19, 0, 0},                     // a block length of 1 stays put
      {18, 9, 0, 0x80, 0, 19, 0, 0},                  // a block past the end
      {18, 0, 0, 5, 0, 19, 0x40, 0, 19, 0, 0},        // a handler past the end
      {18, 0, 0, 5, 0, 19},                           // a header cut short
  };
  for (const Bytes& b : scripts) {
    const ScriptView s = view_of(b);
    int32_t at = script_find_first_filter(s);
    // The step limit turns a walk that never advances into a failed check instead of an endless
    // loop.
    int steps = 0;
    while (at >= 0 && steps < 10) at = script_next_handler(s, at), ++steps;
    EXPECT_LE(steps, 2) << "the walk ends";
  }
  EXPECT_EQ(script_next_handler(view_of(scripts[0]), 5), -1);
  // A block length of 1 gives 0 + 1 - 1 = 0, the filter's own offset. The walk must see that it
  // has not moved forward and give up.
  EXPECT_EQ(script_next_handler(view_of(scripts[1]), 0), -1);
  EXPECT_EQ(script_next_handler(view_of(scripts[3]), 5), -1);
}

// ---- a small scripted world ----

class Script : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    script_flags_clear();
    make_current_step(-1);
    g_script_special = nullptr;
    g_script_detector = nullptr;
  }
  void TearDown() override {
    // The buffers came from new[] in give_script, so this fixture frees them, and it clears the
    // pointers and the length so that the base teardown finds no script on the object.
    for (DynamicObject* o : scripted_) {
      delete[] o->script_text[kScriptBuffer];
      o->script_text[kScriptBuffer] = nullptr;
      o->script_handlers = nullptr;
      o->script_length = 0;
    }
    scripted_.clear();
    script_flags_clear();
    make_current_step(-1);
    g_script_special = nullptr;
    g_script_detector = nullptr;
    g_acm_skip_enabled = 0;
    // The queue may hold events that point at objects of this test, so it is emptied before the
    // base teardown.
    event_queue_free(&g_event_queue);
    cargo_tally_clear();
    mission_texts_free();
    visitor_free_all();
    Combat::TearDown();
  }
  // Gives the object the bytes as its script, the end byte appended as the loader does.
  void give_script(DynamicObject* o, const Bytes& bytes) {
    // An object can be given a second script, as the tow test does. The old buffer is freed and
    // the object's entry erased, so that scripted_ lists it once.
    if (o->script_text[kScriptBuffer]) {
      delete[] o->script_text[kScriptBuffer];
      std::erase(scripted_, o);
    }
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    // The buffer is one byte longer than script_length says: the end byte is there to stop a
    // reader but is not counted.
    buffer[bytes.size()] = static_cast<char>(kScriptEnd);
    o->script_text[kScriptBuffer] = buffer;
    o->script_length = static_cast<int16_t>(bytes.size());
    // The text and the length must be set by now, because the view of the object's script is made
    // from them. A script without a filter gets no handler pointer.
    const int32_t filter = script_find_first_filter(script_view(o));
    o->script_handlers = filter >= 0 ? buffer + filter : nullptr;
    scripted_.push_back(o);
  }
  // The first object's script of an assembled source (texts and ids as it names them).
  void give_source(DynamicObject* o, const std::string& source) {
    MissionSource m;
    std::string error;
    // An ASSERT leaves only this function; the caller goes on with an object that has no new
    // script.
    ASSERT_TRUE(mission_assemble(source, "test.txt", &m, &error)) << error;
    ASSERT_FALSE(m.objects.empty());
    give_script(o, m.objects.back().bytes);
  }
  // Runs every handler of the object's script, as a dispatcher that matched each would.
  static void run_all(DynamicObject* o) {
    // The next header is looked up only after the handler has returned, on a fresh view of the
    // script.
    for (int32_t h = script_first_handler(o); h >= 0; h = script_next_handler(script_view(o), h))
      script_run_handler(o, h);
  }
  // An object with the mission id and a script of one entry handler made of the lines.
  DynamicObject* run_lines(const std::string& lines, int mission_id = 2100) {
    // Each call adds another craft to the world, and calls that leave out the id share 2100, so
    // flags set under that id add up within one test.
    DynamicObject* o = ours("STINGRAY");
    object_set_ids(o, static_cast<int16_t>(mission_id), 0);
    give_source(o, "object runner " + std::to_string(mission_id) + "\non entry\n" + lines);
    run_all(o);
    return o;
  }
  // The objects whose script buffers this fixture allocated and has to free.
  std::vector<DynamicObject*> scripted_;
};

TEST_F(Script, IdsResolveFromTheRunningObject) {
  DynamicObject* self = ours("STINGRAY");
  DynamicObject* leader = ours("STINGRAY", Vec3{1000, 0, 0});
  DynamicObject* target = theirs("STINGRAY", Vec3{2000, 0, 0});
  DynamicObject* named = ours("STINGRAY", Vec3{3000, 0, 0});
  DynamicObject* dyn = ours("STINGRAY", Vec3{4000, 0, 0});
  // The mission id is the second argument and the dynamic id the third, and a lookup finds an
  // object by either: 2300 finds named and 4200 finds dyn.
  object_set_ids(named, 2300, 0);
  object_set_ids(dyn, 0, 4200);
  self->leader = leader;
  self->target = target;
  g_script_special = named;
  struct Case {
    int id;
    SpaceObject* found;
  };
  // The special id finds what g_script_special holds, here the same object as 2300. Neither 2301
  // nor home has an object in this world, so both give null.
  for (const Case& c : {Case{kScriptIdSelf, self}, Case{kScriptIdLeader, leader}, Case{kScriptIdTarget, target},
                        Case{kScriptIdSpecial, named}, Case{2300, named}, Case{4200, dyn}, Case{2301, nullptr},
                        Case{kScriptIdHome, nullptr}})
    EXPECT_EQ(script_resolve_id(self, c.id), c.found) << c.id;
  EXPECT_TRUE(script_id_matches(self, target, kScriptIdAny));
  target->disabled = kObjectDisabled;
  EXPECT_FALSE(script_id_matches(self, target, kScriptIdDisabled)) << "the disabled flags alone";
  // The disabled id needs the derelict mark as well as the disabled flags, so it matches only from
  // here on.
  target->derelict = 1;
  EXPECT_TRUE(script_id_matches(self, target, kScriptIdDisabled));
  EXPECT_FALSE(script_id_matches(self, target, kScriptIdDistress));
  std::fflush(g_log_file);
  // A failed lookup by a real id is logged once with the object's name, while id 0 gives null
  // without a line in the log.
  const int errors = log_lines("SCRIPT ERROR: " + std::string(object_name(self)) + " failed to locate id 2301");
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(script_resolve_id(self, 0), nullptr);
  EXPECT_EQ(log_lines("SCRIPT ERROR: " + std::string(object_name(self)) + " failed to locate id 0"), 0);
  EXPECT_EQ(script_object_id(self->region, named), 2300);
  EXPECT_EQ(script_object_id(self->region, nullptr), -1);
}

TEST_F(Script, FlagsLiveOnlyForIds2048To4095) {
  DynamicObject* o = ours("STINGRAY");
  DynamicObject* other = ours("STINGRAY", Vec3{1000, 0, 0});
  object_set_ids(other, 0, 4300);
  // The table starts at id 2048, so 2048 is entry 0 and 4095 the last, entry 2047. The calls with
  // 4096 and 2047 would fall just past either end and must write nothing.
  script_flag_set(kFlagUser1, 2048);
  script_flag_set(kFlagUser1, 4095);
  script_flag_set(kFlagUser1, 4096);
  script_flag_set(kFlagUser1, 2047);
  EXPECT_EQ(g_script_flags[0], kFlagUser1);
  EXPECT_EQ(g_script_flags[kScriptFlagIds - 1], kFlagUser1);
  EXPECT_EQ(script_flag_test(kFlagUser1, 4096), 0);
  // An id outside resolves to its object, whose own id is outside too: nothing.
  script_object_flag_set(kFlagDocked, o, 4300);
  EXPECT_EQ(script_object_flag_test(kFlagDocked, o, 4300), 0);
  // Self with a mission id inside: that entry.
  object_set_ids(o, 3000, 0);
  // Self resolves to the object and then to its mission id, so the flag lands under 3000 as if the
  // script had named it.
  script_object_flag_set(kFlagDocked, o, kScriptIdSelf);
  EXPECT_EQ(script_flag_test(kFlagDocked, 3000), kFlagDocked);
  script_object_flag_clear(kFlagDocked, o, kScriptIdSelf);
  EXPECT_EQ(script_flag_test(kFlagDocked, 3000), 0);
}

TEST_F(Script, ConditionalsSkipByTheirKindAndLogTheBranch) {
  // flag1 of 2100 set; 0x84 (if) on a true test does not skip, 0x85 (unless) does; code 31
  // is false, so an if on it always skips.
  DynamicObject* o = run_lines(
      "flag1 1 self\n"
      "if flag1 self\n flag2 1 self\nend\n"
      "unless flag1 self\n flag3 1 self\nend\n"
      "if flag1 self\n flag4 1 self\nelse\n flag5 1 self\nend\n"
      "unless present self\n flag6 1 self\nelse\n flag7 1 self\nend\n");
  // The first if runs flag2, the unless skips flag3, the if with an else runs flag4, and the last
  // unless runs flag6 because present is not set. With flag1 itself that leaves bits 0, 1, 3 and
  // 5.
  const uint16_t flags = g_script_flags[2100 - kScriptFlagIdFirst];
  EXPECT_EQ(flags, kFlagUser1 | (kFlagUser1 << 1) | (kFlagUser1 << 3) | (kFlagUser1 << 5));
  std::fflush(g_log_file);
  const std::string name = object_name(o);
  // The log calls the skip the branch: the two ifs on flag1 did not jump and the one unless did.
  // The test of present has another condition code and is not in either count.
  EXPECT_EQ(log_lines("script (cond: 10,4096) branch not taken for " + name), 2);
  EXPECT_EQ(log_lines("script (cond: 10,4096) branch taken for " + name), 1);

  // The handler starts at 5 and the if fills 8 to 15, ending with its skip of 4. That passes
  // exactly the 4-byte record at 16, for id 0x944, and lands at 20 on the one for 0x945.
  Bytes b = {18, 0, 0, 0, 0, 19, 12, 0, 0x84, 31, 0, 0, 0, 0, 4, 0, 88, 1, 0x44, 0x09, 88, 1, 0x45, 0x09};
  DynamicObject* q = ours("STINGRAY", Vec3{5000, 0, 0});
  give_script(q, b);
  script_run_handler(q, 5);
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x944), 0) << "code 31 is false: the if skips";
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x945), kFlagUser1);
}

TEST_F(Script, SkipAndReturnAndAHeaderEndTheWalkAsTheyShould) {
  // A skip of 0 goes on right after it; return ends the handler; the next header ends it too.
  DynamicObject* o = ours("STINGRAY");
  // The four ids differ, so each check tells which record ran. The skip of 4 is one whole flag
  // record long, and the last flag record belongs to the next handler, behind a header that must
  // end the run.
  give_script(o, {18, 0, 0, 0, 0, 19, 20, 0,
                  138, 0, 0,            // skip 0
                  88, 1, 0x10, 0x08,    // flag1 2064
                  138, 4, 0,            // skip 4
                  88, 1, 0x11, 0x08,    // skipped
                  137,                  // return
                  88, 1, 0x12, 0x08,
                  20, 5, 0, 1, 0, 88, 1, 0x13, 0x08});
  script_run_handler(o, 5);
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x810), kFlagUser1);
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x811), 0);
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x812), 0);
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x813), 0);
}

TEST_F(Script, MalformedScriptsEndQuietly) {
  const std::vector<Bytes> scripts = {
      {18, 0, 0, 0, 0, 19, 0, 0, 0x84, 23, 0, 0, 0, 0, 0xf0, 0xff, 122},  // a backward skip... not taken
      {18, 0, 0, 0, 0, 19, 0, 0, 0x85, 23, 0, 0, 0, 0, 0xf0, 0xff, 122},  // taken backwards
      {18, 0, 0, 0, 0, 19, 0, 0, 0x85, 23, 0, 0, 0, 0, 0x00, 0x40, 122},  // past the end
      {18, 0, 0, 0, 0, 19, 0, 0, 138, 0xf0, 0xff, 122},                   // a backward skip record
      {18, 0, 0, 0, 0, 19, 0, 0, 88, 1, 0x10},                            // a truncated last record
      {18, 0, 0, 0, 0, 19, 0, 0, 45, 0x10, 0x08, 0xff, 0xff, 1, 0, 1, 0}, // a negative count
      {18, 0, 0, 0, 0, 19, 0, 0, 62, 0, 0x10, 0, 0, 0, 0, 0x00, 0x80},    // a negative region count
  };
  DynamicObject* o = ours("STINGRAY");
  // The object has the id that the broken records name, so a truncated record run by mistake would
  // show as its flag1.
  object_set_ids(o, 0x810, 0);
  for (const Bytes& b : scripts) {
    give_script(o, b);
    script_run_handler(o, 5);
  }
  EXPECT_EQ(script_flag_test(kFlagUser1, 0x810), 0);
  // The region count 0x8000 is negative as a signed 16-bit number, so no patrol list may be made
  // from it.
  EXPECT_EQ(o->patrol_regions, nullptr);

  // 20,000 nops run 4096 records and the run is cut off, logged.
  Bytes nops = {18, 0, 0, 0, 0, 19, 0, 0};
  // With the 8 bytes before them the nops make 20,008 bytes, which still fits the object's 16-bit
  // script length.
  nops.insert(nops.end(), 20000, 122);
  give_script(o, nops);
  script_run_handler(o, 5);
  std::fflush(g_log_file);
  EXPECT_EQ(log_lines("Script for " + std::string(object_name(o)) + " ran too long"), 1);
}

TEST_F(Script, StoresNeverFallBelowZero) {
  // The hold is emptied first so that only the listed stores count. The lists are pairs of count
  // and item: 5 - 2 leaves 3 of item 10, 3 - 9 stops at 0 for item 11, and item 12 was never
  // aboard.
  DynamicObject* a = run_lines("jettison_store self\nadd_store self 5 10 3 11\ndel_store self 2 10 9 11 4 12\n");
  std::vector<std::pair<int, int>> hold;
  for (int i = 0; i < a->cargo_count; ++i) hold.emplace_back(a->cargo[i].item, a->cargo[i].count);
  EXPECT_EQ(hold, (std::vector<std::pair<int, int>>{{10, 3}})) << "11 and 12 stop at 0 and leave the hold";

  DynamicObject* to = ours("STINGRAY", Vec3{3000, 0, 0});
  object_set_ids(to, 2201, 0);
  DynamicObject* from =
      run_lines("jettison_store self\njettison_store 2201\nadd_store self 2 20\nmove_store self 2201 5 20\n", 2200);
  ASSERT_EQ(to->cargo_count, 1);
  EXPECT_EQ(to->cargo[0].count, 5) << "to gains the whole listed count";
  EXPECT_EQ(from->cargo_count, 0) << "from loses it down to 0";
  run_lines("jettison_store self\nadd_store self 4 30\nmove_all_store self 2201\n", 2202);
  // The item 30 moved over is new to the receiver, so its hold now has two entries.
  ASSERT_EQ(to->cargo_count, 2);
  run_lines("jettison_store 2201\n", 2203);
  EXPECT_EQ(to->cargo_count, 0);
}

TEST_F(Script, AllianceCourtMartialAndMedals) {
  const int radar_count = g_radar_count;
  // Starts from 0 so that the -1 left by a changed relation can be told from the old value, which
  // is put back afterwards.
  g_radar_count = 0;
  g_race_relations[3][4] = 10;
  g_race_relations[4][3] = 20;
  // Races 15 and -1 lie outside the table of relations; both lines run after the valid one, in the
  // same script.
  run_lines("alliance 3 4 200\nalliance 15 0 1\nalliance 0 -1 1\n");
  EXPECT_EQ(g_race_relations[3][4], 200);
  EXPECT_EQ(g_race_relations[4][3], 20) << "one direction only";
  EXPECT_EQ(g_radar_count, -1);
  g_radar_count = radar_count;

  struct Case {
    uint16_t status;
    int on;
    uint16_t after;
  };
  // The action only switches between 0 and 1: on turns 0 into 1 and off turns 1 into 0. The states
  // 2, 3 and 5 stay as they were.
  for (const Case& c : {Case{0, 1, 1}, Case{1, 0, 0}, Case{2, 1, 2}, Case{5, 1, 5}, Case{3, 0, 3}}) {
    g_player_ship->status = c.status;
    run_lines("courtmartial " + std::to_string(c.on) + "\n");
    EXPECT_EQ(g_player_ship->status, c.after) << c.status << " " << c.on;
  }

  static const char kAward[] = "SCRIPT_AWARD Awarded the %s, 100%% earned\n";
  // The stream only reads, so the cast does not lead to a write into the constant, and the size
  // leaves out the closing NUL.
  FILE* f = fmemopen(const_cast<char*>(kAward), sizeof kAward - 1, "r");
  language_load_stream(f);
  std::fclose(f);
  // The award is filed in the career log under the commander's name, only when it counts.
  ScratchWorkDir dir("vork_script_award");
  std::filesystem::create_directory("save");
  char home[] = ".";
  // The career log goes below the home directory. Pointing that at the scratch directory, where
  // save was just made, keeps the test away from real files.
  char* old_home = std::exchange(g_home_dir, home);
  // The one status that counts, 0, is tried between two that do not, so a medal or message carried
  // over from one round to the next would show.
  for (uint16_t status : {uint16_t{1}, uint16_t{0}, uint16_t{5}}) {
    g_player_ship->status = status;
    g_player_ship->medals[2] = 0;
    // Posts left by the round before would otherwise be counted in the size check.
    flush_posts();
    run_lines("add_medal 2 3\nadd_medal 8 1\n");
    const bool counts = status == 0;
    EXPECT_EQ(g_player_ship->medals[2], counts ? 3 : 0) << status;
    // Two medals are named but one message is expected: medal 8 is not posted.
    ASSERT_EQ(posts_seen().size(), counts ? 1u : 0u) << status;
    if (counts) {
      EXPECT_EQ(posts_seen()[0].text, "Awarded the EYE OF ANDROMEDA, 100%% earned");
    }
  }
  // home is a local array, so the global must not keep pointing at it once the test returns.
  g_home_dir = old_home;
  std::string log;
  // The log's file name is not assumed; whatever was written to save is read and searched.
  for (const auto& f : std::filesystem::directory_iterator("save")) {
    std::ifstream in(f.path(), std::ios::binary);
    log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string entry = std::string(g_player_ship->CommanderName()) + '\0' +
                            "    Awarded the EYE OF ANDROMEDA, 100%% earned";
  EXPECT_NE(log.find(entry), std::string::npos);
  // The first and the last place of the word are the same, so it was filed once over all three
  // rounds.
  EXPECT_EQ(log.find("Awarded"), log.rfind("Awarded")) << "once";
}

TEST_F(Script, VisitorsSkipTheNextRecordWhenRefused) {
  // A visitor taken or released runs the record after it; one refused skips it.
  run_lines("create_prisoner 5 6\nflag1 1 2100\nclear_intruder 5\nflag2 1 2100\nclear_prisoner 5\n"
            "flag3 1 2100\nclear_prisoner 5\nflag4 1 2100\n");
  // Visitor 5 is held as a prisoner, so clear_intruder is refused and flag2 skipped. The first
  // clear_prisoner releases it and runs flag3; the second finds nobody and skips flag4. Bits 0 and
  // 2 remain.
  EXPECT_EQ(g_script_flags[2100 - kScriptFlagIdFirst], kFlagUser1 | kFlagUser1 << 2);
}

TEST_F(Script, TowDestroyEscortAndDeactivate) {
  // The two codes are read apart: the first gives the mode (144 is 2, 145 is 1, 0 is 0) and the
  // second what follows the tow.
  EXPECT_EQ(script_tow_codes(144, 11).mode, 2);
  EXPECT_EQ(script_tow_codes(145, 16).mode, 1);
  EXPECT_EQ(script_tow_codes(0, 82).mode, 0);
  EXPECT_EQ(script_tow_codes(144, 11).after, 3);
  EXPECT_EQ(script_tow_codes(144, 16).after, 2);
  EXPECT_EQ(script_tow_codes(144, 82).after, 1);
  EXPECT_EQ(script_tow_codes(144, 83).after, 0);

  // The tow's after code is what the tower does at the destination: the order parameter's low
  // half, the mode above it.
  DynamicObject* wreck = theirs("STINGRAY", Vec3{-3000, 0, 0});
  object_set_ids(wreck, 2405, 0);
  DynamicObject* home = ours("STINGRAY", Vec3{-6000, 0, 0});
  object_set_ids(home, 2406, 0);
  DynamicObject* tug = run_lines("tow 2405 144 2406 16\n", 2407);
  EXPECT_EQ(tug->order, kOrderTow);
  EXPECT_EQ(tug->tow, wreck);
  EXPECT_EQ(tug->tow_next, home);
  // Mode 2 from code 144 goes in the high half and after code 2 from code 16 in the low half: 2 x
  // 65536 + 2 = 131074.
  EXPECT_EQ(tug->order_param, 2 << 16 | 2);

  DynamicObject* victim = theirs("STINGRAY", Vec3{3000, 0, 0});
  object_set_ids(victim, 2400, 0);
  victim->pods_left = 2;
  struct Case {
    int mode;
    int32_t life;
    int pods;
  };
  // Mode 3 leaves the life timer at 0, mode 1 sets it to 50 + 1 = 51, and mode 0 does that and
  // also empties the pods. The pods are not filled again between the cases, so mode 0 has to come
  // last.
  for (const Case& c : {Case{3, 0, 2}, Case{1, 51, 2}, Case{0, 51, 0}}) {
    victim->life_ms = 0;
    run_lines("destroy 2400 50 " + std::to_string(c.mode) + "\n");
    EXPECT_EQ(victim->life_ms, c.life) << c.mode;
    EXPECT_EQ(victim->pods_left, c.pods) << c.mode;
  }

  DynamicObject* leader = ours("STINGRAY", Vec3{6000, 0, 0});
  object_set_ids(leader, 2401, 0);
  DynamicObject* o = run_lines("escort 2401 1\n", 2402);
  EXPECT_EQ(o->order, kOrderEscort);
  EXPECT_EQ(o->leader, leader);
  // Set to the leader so that the next script has a target to clear as well as an escort order to
  // end.
  o->target = leader;
  give_source(o, "object again 2402\non entry\nescort 2401 0\n");
  run_all(o);
  EXPECT_EQ(o->order, kOrderSad);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_EQ(o->leader, nullptr);
  EXPECT_EQ(o->former_leader, nullptr);
  EXPECT_EQ(o->goal, nullptr);

  DynamicObject* waiting = ours("STINGRAY", Vec3{9000, 0, 0});
  object_set_ids(waiting, 2403, 0);
  // Time left in out_of_play_ms marks an object that has not come into play, and that decides
  // between vanishing and hiding below.
  waiting->out_of_play_ms = 5000;
  run_lines("deactivate 2403\n");
  EXPECT_EQ(waiting->state, kObjectVanished) << "not yet in play: it vanishes";
  DynamicObject* flying = ours("STINGRAY", Vec3{12000, 0, 0});
  object_set_ids(flying, 2404, 0);
  run_lines("deactivate 2404\n");
  EXPECT_EQ(flying->state, kObjectDocked) << "in play: it hides";
  // The largest 32-bit value, about 24.8 days in milliseconds, so the timer will not bring the
  // object back in any normal session.
  EXPECT_EQ(flying->out_of_play_ms, 2147483647);
}

TEST_F(Script, SignalsQueueOrRunAtOnceAndReenableNeedsADetector) {
  DynamicObject* listener = ours("STINGRAY", Vec3{5000, 0, 0});
  object_set_ids(listener, 2200, 0);
  give_source(listener, "object listener 2200\non signal 7\nflag2 1 self\non signal 8\nflag3 1 self\n");
  run_lines("signal 7 0\nflag1 1 2100\n");
  EXPECT_TRUE(script_flag_test(kFlagUser1 << 1, 2200)) << "the listener's handler for key 7 ran at once";
  EXPECT_FALSE(script_flag_test(kFlagUser1 << 2, 2200));
  // The first signal waits in the queue with its delay. The second has no delay and would run at
  // once, but it is refused because key 8 is already queued, so flag3 stays clear.
  run_lines("signal 8 30\nsignal 8 0\n");
  EXPECT_FALSE(script_flag_test(kFlagUser1 << 2, 2200)) << "a key already queued is not signalled again";
  EXPECT_EQ(event_queue_has_user_event(g_event_queue, 8), 1);

  run_lines("reenable 5\n");
  EXPECT_EQ(event_queue_has_user_event(g_event_queue, 0), 0);
  int events = 0;
  for (TimedEvent* e = g_event_queue; e; e = e->next) ++events;
  // The single event is the signal for key 8 queued above.
  EXPECT_EQ(events, 1) << "outside a detection handler nothing is queued";
  DynamicObject* detector = ours("STINGRAY");
  g_script_detector = detector;
  // The detector and the offset are what a running detection handler would leave in these globals.
  // 33 is just a value the test can recognise in the queued event.
  g_script_handler_offset = 33;
  run_lines("reenable 5\n");
  g_script_detector = nullptr;
  bool found = false;
  for (TimedEvent* e = g_event_queue; e; e = e->next)
    found |= e->kind == kEventRstDetect && e->target == detector && e->value == 33;
  EXPECT_TRUE(found);
}

TEST_F(Script, TheTerrainActionWritesIntoTheSurfaceRegionsPlanetFile) {
  ScratchWorkDir dir("vork_script_pof");
  ASSERT_FALSE(dir.path().empty());
  std::filesystem::create_directory("pof");
  {
    ByteWriter w;
    write_zve_pof_header(w, zvePofNewHeader("earthp", 1, 1));
    // The stream is a temporary, so the file is written out and closed by the end of the
    // statement, before the action opens it.
    std::ofstream("pof/earthp.pof", std::ios::binary).write(reinterpret_cast<const char*>(w.data().data()),
                                                             std::streamsize(w.pos()));
  }
  // The engine's tables: the physical planet and an object of the first class's name.
  ASSERT_GT(g_class_count, 0);
  // Zeroed memory from calloc leaves the unnamed fields at 0; zveFreeTables at the end of the test
  // takes the tables down again.
  g_zve_physical_planets = static_cast<ZvePhysicalPlanet*>(std::calloc(1, sizeof(ZvePhysicalPlanet)));
  g_zve_physical_planet_count = 1;
  std::snprintf(g_zve_physical_planets[0].name, kZveNameSize, "earthp");
  g_zve_objects = static_cast<ZveObjectDesc*>(std::calloc(1, sizeof(ZveObjectDesc)));
  g_zve_object_count = 1;
  // The script names class 0, and the action finds the engine's object by that class's name, so
  // the two must agree.
  std::snprintf(g_zve_objects[0].type, kZveShortNameSize, "%s", g_class_defs[0].name);
  g_zve_objects[0].type_id = 33;
  g_zve_log = std::tmpfile();
  // Looks up one region whose fourth name is the planet and one in space, by their names, so the
  // test does not depend on their places in the table.
  int surface = -1, space = -1;
  for (int i = 0; i < g_region_count; ++i) {
    const char* fourth = g_regions[i].fourth_name;
    if (fourth && std::strcmp(fourth, "earthp") == 0) surface = i;
    if (g_regions[i].locale_name && std::strcmp(g_regions[i].locale_name, "EARTHZ") == 0) space = i;
  }
  ASSERT_GE(surface, 0) << "EARTHP names its planet";
  ASSERT_GE(space, 0);
  // The action runs twice with the same numbers. Only the region differs, so the single record in
  // the file must come from the surface one.
  run_lines("zveautogenobj " + std::to_string(surface) + " 0 2 1 3 4\nzveautogenobj " + std::to_string(space) +
            " 0 2 1 3 4\n");
  std::ifstream in("pof/earthp.pof", std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(file.size(), kZvePofHeaderBytes + kZvePofRecordBytes) << "one object, for the surface region only";
  ByteReader r(file.data() + kZvePofHeaderBytes, kZvePofRecordBytes);
  ZvePofRecord rec{};
  read_zve_pof_record(r, rec);
  // A map cell is 1 << 19 wide and 0x40000 is half of that, so the object stands in the middle of
  // its cell: 3 x 524288 + 262144 = 1835008.
  EXPECT_EQ(rec.x, (3 << 19) + 0x40000);
  EXPECT_EQ(rec.y, (4 << 19) + 0x40000);
  EXPECT_EQ(rec.type_id, 33);
  EXPECT_EQ(rec.id, 1);
  std::string log(4096, '\0');
  std::rewind(g_zve_log);
  // The string is made large enough first, then cut to the number of bytes that were read.
  log.resize(std::fread(log.data(), 1, log.size(), g_zve_log));
  EXPECT_EQ(log, "Inserting POF object " + std::string(g_class_defs[0].name) +
                     " into map 2 at 3,4 ID:1\n$AG$: zveAutoGenObj(): invalid planet\n");
  std::fclose(g_zve_log);
  g_zve_log = nullptr;
  zveFreeTables();
}

// ---- mission texts ----

Bytes texts_file(const std::vector<std::vector<std::string>>& entries) {
  std::vector<MissionText> texts;
  for (const auto& e : entries) {
    MissionText t;
    // A language that is not listed takes the first text, so an entry may give fewer than five but
    // needs at least one.
    for (size_t l = 0; l < 5; ++l) t.text[l] = e[l < e.size() ? l : 0];
    texts.push_back(t);
  }
  return mission_texts_file(texts);
}

TEST(MissionTexts, EntryZeroIsEmptyAndTheLanguageChoosesTheText) {
  Bytes file = texts_file({{"one", "eins", "un"}, {"two"}});
  // The file starts with a 4-byte count, then has five 4-byte offsets for each entry, so entry 0
  // is at 4 to 23 and entry 1 at 24 to 43. The copy gives entry 0 real texts, which must still
  // read as empty.
  std::copy(file.begin() + 24, file.begin() + 44, file.begin() + 4);  // entry 0 names entry 1's texts
  ASSERT_TRUE(mission_texts_parse(file.data(), file.size(), 2));
  // Language 2 picks the third text, so entry 1 reads "un". Entry 2 has one text, which serves for
  // each language.
  EXPECT_STREQ(mission_text(0), "");
  EXPECT_STREQ(mission_text(1), "un");
  EXPECT_STREQ(mission_text(2), "two");
  EXPECT_STREQ(mission_text(3), "") << "past the table";
  EXPECT_STREQ(mission_text(-1), "");
  // Even a file made from no texts has the empty entry 0, hence the count of 1.
  const Bytes one = texts_file({});
  ASSERT_TRUE(mission_texts_parse(one.data(), one.size(), 0));
  EXPECT_EQ(mission_text_count(), 1);
  EXPECT_STREQ(mission_text(0), "");
  mission_texts_free();
  EXPECT_EQ(mission_text_count(), 0);
}

TEST(MissionTexts, ATableOffsetOrTextOutsideTheFileIsRefused) {
  const Bytes good = texts_file({{"hello"}});
  std::vector<Bytes> bad;
  Bytes b = good;
  // Byte 0 is the low byte of the count: 200 entries would need 4 + 200 x 20 = 4004 bytes.
  b[0] = 200;  // the table runs past the end
  bad.push_back(b);
  b = good;
  b[24] = 0xff;  // entry 1's offset past the end
  bad.push_back(b);
  bad.push_back(Bytes(good.begin(), good.begin() + 3));  // no count
  for (const Bytes& f : bad) {
    EXPECT_FALSE(mission_texts_parse(f.data(), f.size(), 0));
    // A refused file must leave no table behind, so the count is 0 after each one.
    EXPECT_EQ(mission_text_count(), 0);
  }
  // The lost byte ends the text of language 4. Parsing for language 0 does not look at it, while
  // parsing for language 4 must refuse it.
  Bytes cut(good.begin(), good.end() - 1);  // the fifth language's NUL missing
  EXPECT_TRUE(mission_texts_parse(cut.data(), cut.size(), 0)) << "only the language read counts";
  EXPECT_FALSE(mission_texts_parse(cut.data(), cut.size(), 4));
  mission_texts_free();
}

// The starter data set's texts files: a new career's and the arena's.
TEST_F(Script, TheCurrentScenariosTextsLoadOnFirstUseAndAgainAfterAFree) {
  const int16_t language = g_settings[0];
  // The setting is a global, saved above and put back in the last line of the test.
  g_settings[0] = 7;  // above 4 reads the first language
  g_player_ship->scenario = 999;
  g_player_ship->mission = 0;
  mission_texts_free();
  EXPECT_STREQ(mission_text(1), "Welcome to the fleet, commander. Report to headquarters.")
      << "a commander without a scenario reads scenario 0";
  // Changing the scenario alone does not load anything; the table already read is used until it is
  // freed.
  g_player_ship->scenario = 99;
  EXPECT_STREQ(mission_text(1), "Welcome to the fleet, commander. Report to headquarters.") << "loaded once";
  mission_texts_free();
  // Set before the next read, because the language is chosen while the file is parsed and the free
  // has just made way for a new load.
  g_settings[0] = 2;
  EXPECT_STREQ(mission_text(1), "L'arene est ouverte. Battez-vous bien.");
  EXPECT_STREQ(mission_text(2), "MV990001") << "a voice's text is its sample's name";
  g_player_ship->scenario = 4;
  mission_texts_free();
  // The failed load ends the program, so it runs inside world_exit_of, which hands back the exit
  // code and the message for the checks.
  const WorldExit exit = world_exit_of([] { mission_text(1); });
  EXPECT_EQ(exit.code, 1);
  // A missing file is what the message names, and the refusal says where it was looked for.
  EXPECT_EQ(exit.message.rfind("SCRIPT_BAD_ACM VORK0400.DAT\nVORK0400.DAT is not a record of ", 0), 0u) << exit.message;
  EXPECT_NE(exit.message.find("DH3LIB4.RES\n"), std::string::npos) << exit.message;
  g_settings[0] = language;
}

}  // namespace
