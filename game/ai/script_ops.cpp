// The record table of the mission scripts: sizes, log names and which records are actions.
// The data builder's assembler spells records from the same table.
#include <array>
#include <cstdio>

#include "ai/script.h"

namespace {

using Table = std::array<ScriptOpcode, 256>;

// The size covers the whole record, opcode byte included, so a record with no operands has size 1.
// It is stored in eight bits and must stay at or below 255.
constexpr ScriptOpcode fixed(int size, const char* fields, const char* name = nullptr, bool action = false) {
  return ScriptOpcode{ScriptSize::kFixed, static_cast<uint8_t>(size), 0, 0, action, name, fields};
}
// Takes name before fields, the reverse of `fixed`. Both are plain strings, so a swapped pair
// still compiles.
constexpr ScriptOpcode act(int size, const char* name, const char* fields) { return fixed(size, fields, name, true); }
// The record's length is base + per_item * n, where n is the 16-bit count stored count_at bytes
// from the opcode. The base already includes the count itself.
constexpr ScriptOpcode counted(int base, int count_at, int per_item, const char* name, bool action,
                               const char* fields) {
  return ScriptOpcode{ScriptSize::kCounted, static_cast<uint8_t>(base), static_cast<uint8_t>(count_at),
                      static_cast<uint8_t>(per_item), action, name, fields};
}

constexpr Table build() {
  Table t{};
  // The size stays 0 here because it depends on the record's kind byte; script_start_size supplies
  // it.
  t[kScriptStart] = ScriptOpcode{ScriptSize::kStart, 0, 0, 0, false, nullptr, nullptr};
  t[kScriptStartEnd] = fixed(1, "");
  // Start orders; 13, 16 and 17 are actions too.
  t[9] = fixed(15, "iddww");
  t[14] = fixed(3, "i");
  t[15] = fixed(3, "i");
  t[11] = act(4, "escort", "ib");
  t[13] = act(3, "jump", "i");
  t[16] = act(7, "dock", "id");
  t[17] = act(3, "hyperjump", "w");
  // Filters and event headers.
  t[kScriptFilter] = fixed(5, "wB");
  t[19] = fixed(3, "H");
  // Both spellings describe two 2-byte operands after the opcode, hence the shared size of 5; only
  // the field letters differ by opcode.
  for (int op : {20, 21, 23, 24, 26, 27, 28, 31, 32, 33, 34, 97}) t[op] = fixed(5, op == 20 || op == 24 || op == 33 || op == 34 ? "Hw" : "Hi");
  t[22] = fixed(6, "Hib");
  t[25] = fixed(7, "Hii");
  // The count at offset 11 lies inside the 21 fixed bytes, and the items follow them: a count of 3
  // gives 21 + 2 * 3 = 27 bytes.
  t[29] = counted(21, 11, 2, nullptr, false, nullptr);
  t[30] = counted(21, 11, 2, nullptr, false, nullptr);
  t[kScriptJoin] = fixed(1, "");
  t[kScriptSkipIfFalse] = fixed(8, "bwwK");
  t[kScriptSkipIfTrue] = fixed(8, "bwwK");
  // Actions.
  t[45] = counted(5, 3, 4, "add_store", true, "iS");
  t[46] = counted(5, 3, 4, "del_store", true, "iS");
  t[47] = counted(7, 5, 4, "move_store", true, "iiS");
  t[48] = act(5, "move_all_store", "ii");
  t[49] = act(3, "jettison_store", "i");
  t[50] = act(10, "resupply", "diib");
  t[52] = act(7, "alliance", "wwbz");
  t[53] = act(3, "activate", "i");
  t[54] = act(4, "autogen", "bw");
  t[55] = act(3, "deactivate", "i");
  t[56] = act(6, "say", "btt");
  t[57] = act(6, "broadcast", "btt");
  t[58] = counted(21, 11, 2, "create", true, "zzzzzzzzzzzzzzzzzzzz");  // assembled empty
  t[59] = act(8, "destroy", "idb");
  t[60] = act(1, "flee", "");
  t[kScriptLaunch] = act(16, "launch", "wwwbwwww");
  t[62] = counted(9, 7, 2, "patrolz", true, "izzzzL");
  t[63] = act(4, "invincible", "bi");
  t[64] = act(4, "ignore", "bi");
  t[65] = act(5, "violation_add", "d");
  t[66] = act(5, "ep_add", "d");
  t[67] = act(5, "ep_dec", "d");
  t[68] = act(2, "courtmartial", "b");
  t[69] = act(5, "takeover", "ii");
  t[71] = act(7, "tow", "ibib");
  t[72] = act(3, "patrol ", "w");
  t[73] = act(4, "lay", "wb");
  t[74] = act(4, "sar", "wb");
  t[75] = act(4, "minesweep", "wb");
  t[76] = act(3, "sad", "w");
  t[77] = act(3, "sead", "w");
  t[78] = act(3, "cap", "w");
  t[79] = act(3, "rtb", "w");
  t[80] = act(3, "attack", "i");
  t[81] = act(3, "defend", "i");
  t[82] = act(4, "halt", "bi");
  t[83] = act(4, "emit sos", "bi");
  t[84] = act(4, "cloaking", "bi");
  t[85] = act(4, "cloak", "bi");
  t[86] = act(4, "weapons", "bi");
  t[87] = act(4, "launches", "bi");
  constexpr const char* kFlagNames[] = {"flag1", "flag2", "flag3", "flag4", "flag5",
                                        "flag6", "flag7", "flag8", "flag9"};
  // Fills opcodes 88 to 96; 97 already has its entry among the filters above.
  for (int n = 0; n < 9; ++n) t[88 + n] = act(4, kFlagNames[n], "bi");
  t[99] = act(7, "signal", "wd");
  t[100] = act(3, "sleep", "i");
  t[101] = act(3, "wakeup", "i");
  t[102] = act(3, "rebuild", "i");
  t[103] = act(21, "zveautogenobj", "wwdddd");
  t[104] = act(2, "acm_off", "b");
  t[105] = act(1, "acm_next", "");
  t[106] = act(2, "acm_skip_enable", "b");
  t[107] = act(2, "set_career", "b");
  t[108] = act(3, "add_medal", "bb");
  t[109] = act(5, "reenable", "d");
  t[110] = act(3, "reset under attack", "i");
  t[111] = act(11, "create_hostile", "wwwwi");
  t[112] = act(3, "clear_intruder", "i");
  t[113] = act(3, "clear_prisoner", "i");
  t[114] = act(3, "clear_guest", "i");
  t[115] = act(5, "create_intruder", "iw");
  t[116] = act(5, "create_prisoner", "iw");
  t[117] = act(7, "create_guest", "iwt");
  t[118] = act(1, "xc_init", "");
  t[119] = act(2, "xc_rearm", "b");
  t[120] = act(3, "fleetrtb", "w");
  t[121] = act(4, "damage system", "bbb");
  t[122] = act(1, "nop", "");
  t[123] = act(3, "recover", "i");
  t[124] = act(5, "violation_dec", "d");
  t[125] = act(3, "capture", "i");
  t[126] = act(4, "slave", "bi");
  t[127] = act(2, "set_rank", "b");
  // Actions without a size or a name: they end the handler after being counted as actions.
  t[132].action = true;
  t[133].action = true;
  t[kScriptReturn] = act(1, "return", "");
  t[kScriptSkip] = act(3, "skip", "K");
  return t;
}

// Built at compile time, so it is ready before any static initializer runs, and an index outside
// the table in `build` fails to compile.
constexpr Table kTable = build();

}  // namespace

// Needs no range check, since a uint8_t can't exceed the 256 entries.
const ScriptOpcode& script_opcode(uint8_t opcode) { return kTable[opcode]; }

// Sizes count from the opcode and include the kind byte at offset 5. An unlisted kind counts as a
// lone opcode byte, so a walk resumes at the very next byte.
int script_start_size(uint8_t kind) {
  switch (kind) {
    case 8: return 14;
    case 9: return 20;
    case 10: return 6;
    case 11: return 13;
    default: return 1;
  }
}

// Returns 0 whenever the record can't be measured: a position that isn't valid, an opcode without
// a size, a negative count, or a record running past the end of the script. Callers must treat 0
// as a stop, not as a step.
int script_record_size(const ScriptView& s, int32_t at) {
  if (!s.valid(at)) return 0;
  const uint8_t* p = s.start + at;
  const int32_t left = s.size - at;
  const ScriptOpcode& op = kTable[*p];
  int32_t size = 0;
  switch (op.rule) {
    case ScriptSize::kNone:
      return 0;
    case ScriptSize::kFixed:
      size = op.size;
      break;
    case ScriptSize::kStart:
      // The kind is read from p[5], so six bytes must remain before it is touched.
      if (left < 6) return 0;
      size = script_start_size(p[5]);
      break;
    case ScriptSize::kCounted: {
      // Both bytes of the count must lie within the script before it is read; for add_store, with
      // its count at offset 3, that means at least 5 bytes left.
      if (left < op.count_at + 2) return 0;
      const int16_t n = script_i16(p + op.count_at);
      // A negative count would shrink the record: -2 items of 4 bytes on a base of 5 gives -3, and
      // a walk would step backwards.
      if (n < 0) return 0;
      size = op.size + op.per_item * n;
      break;
    }
  }
  // A record ending exactly at the script's end is still whole.
  return size <= left ? static_cast<int>(size) : 0;
}

// Gives -1 both after the last record and at one that can't be measured; script_record_size tells
// the two apart. Any other result lies beyond `at`, so a loop over it must end.
int32_t script_record_next(const ScriptView& s, int32_t at) {
  const int size = script_record_size(s, at);
  if (size == 0) return -1;
  const int32_t next = at + size;
  return next < s.size ? next : -1;
}

// The validity test comes first so that the opcode byte is read only from a valid position.
int script_is_action(const ScriptView& s, int32_t at) { return s.valid(at) && kTable[s.start[at]].action ? 1 : 0; }

// The text is written into the caller's buffer, and that same buffer is returned, so it lives only
// as long as the caller keeps it. A position that isn't valid yields an empty string.
const char* script_opcode_name(const ScriptView& s, int32_t at, char (&buffer)[kScriptNameMax]) {
  buffer[0] = '\0';
  if (!s.valid(at)) return buffer;
  const uint8_t* p = s.start + at;
  const ScriptOpcode& op = kTable[*p];
  // The operands reach up to offset 15, so they are printed only when the whole 16-byte record is
  // present.
  if (*p == kScriptLaunch && script_record_size(s, at) != 0) {
    std::snprintf(buffer, kScriptNameMax, "Launch %d,%d,%d,%d,%d,%d,%d,%d\n", script_i16(p + 1), script_i16(p + 3),
                  script_i16(p + 5), p[7], script_i16(p + 8), script_i16(p + 10), script_i16(p + 12),
                  script_i16(p + 14));
  } else if (op.name && *p != kScriptLaunch) {
    // A launch record that is cut short is kept out of this branch and shows its opcode number, as
    // nameless opcodes do.
    std::snprintf(buffer, kScriptNameMax, "%s", op.name);
  } else {
    std::snprintf(buffer, kScriptNameMax, "(%d)", *p);
  }
  return buffer;
}
