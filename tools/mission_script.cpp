// The mission assembler: readable scripts into the record bytes the game's interpreter walks,
// every size and name taken from the game's own record table.
#include "mission_script.h"

#include <cctype>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "ai/ai.h"
#include "ai/script.h"

namespace {

// Number of language versions stored for each text; it matches the five offsets per entry in the
// texts file.
constexpr int kLanguages = 5;
constexpr uint8_t kSignalHeader = 20;  // "on signal"

// One row of a name-to-number table searched by lookup().
struct Named {
  const char* name;
  int value;
};

// These names are tried before the mission's own, so an object called "self" or "target" could not
// be reached by its name.
constexpr Named kIdNames[] = {
    {"self", kScriptIdSelf},         {"any", kScriptIdAny},       {"own", kScriptIdOwnCraft},
    {"home", kScriptIdHome},         {"leader", kScriptIdLeader}, {"target", kScriptIdTarget},
    {"special", kScriptIdSpecial},   {"disabled", kScriptIdDisabled}, {"sos", kScriptIdDistress},
};

// Conditions by name; `id_args` says which arguments are ids (bit 0 the first, bit 1 the
// second), and race_caste packs its race and caste bytes into the second argument.
struct Condition {
  const char* name;
  int code;
  int id_args;
};
// For example, towed_by has id_args 3, so both its arguments are read as ids, while step has 0 and
// takes plain numbers.
constexpr Condition kConditions[] = {
    {"capital_region", 0, 0}, {"player_region", 1, 0}, {"either_region", 2, 0}, {"step", 3, 0},
    {"present", 4, 1},        {"destroyed", 5, 1},     {"docked", 6, 1},        {"distress", 7, 1},
    {"disabled", 8, 1},       {"bit16", 9, 1},         {"flag1", 10, 1},        {"flag2", 11, 1},
    {"flag3", 12, 1},         {"flag4", 13, 1},        {"flag5", 14, 1},        {"flag6", 15, 1},
    {"flag7", 16, 1},         {"flag8", 17, 1},        {"flag9", 18, 1},        {"in_region", 19, 1},
    {"towed", 20, 1},         {"towed_by", 21, 3},     {"carries", 22, 1},      {"always", 23, 1},
    {"here", 24, 1},          {"race_caste", 25, 1},   {"hit", 26, 1},          {"hull_at_most", 27, 1},
    {"court_martial", 28, 0}, {"points_at_least", 29, 0}, {"rank", 30, 0},
};

// Event headers by name (the detection by lists is spelled apart).
constexpr Named kEvents[] = {
    {"entry", 19},    {"signal", 20}, {"hit", 21},     {"hull", 22},    {"waypoint", 23},
    {"region", 24},   {"destroyed", 25}, {"disabled", 26}, {"detect", 27}, {"arrival", 31},
    {"removal", 32},  {"never", 33},  {"clear", 34},   {"docked", 97},
};

// start_line() uses the value minus 8 as an index into its layouts, so these codes must stay
// consecutive from 8.
constexpr Named kStartKinds[] = {{"near", 8}, {"orbit", 9}, {"random", 10}, {"formation", 11}};
// Orders accepted between a start record and the first filter or handler. Their argument layouts
// come from the game's record table.
constexpr Named kStartOrders[] = {{"orbit", 9},  {"jump", 13},      {"engage", 14},
                                  {"engage_full", 15}, {"dock", 16}, {"hyperjump", 17}};

// Linear search by exact, case-sensitive name; an unknown name gives nullopt and the caller words
// the error.
template <size_t N>
std::optional<int> lookup(const Named (&table)[N], const std::string& name) {
  for (const Named& n : table)
    if (name == n.name) return n.value;
  return std::nullopt;
}

// The action opcode of a log name, spaces written as '_' ("emit_sos").
std::optional<int> action_opcode(const std::string& name) {
  // Scans the whole opcode table and takes the lowest opcode whose name matches. Entries that are
  // not actions, or lack a name or a field layout, are passed over.
  for (int op = 0; op < 256; ++op) {
    const ScriptOpcode& o = script_opcode(static_cast<uint8_t>(op));
    if (!o.action || !o.name || !o.fields) continue;
    // Works on a copy. Trailing blanks go first, as they would otherwise turn into underscores and
    // spoil the match.
    std::string n = o.name;
    while (!n.empty() && n.back() == ' ') n.pop_back();
    for (char& c : n)
      if (c == ' ') c = '_';
    if (n == name) return op;
  }
  return std::nullopt;
}

// Splits a source line at blanks. A bad line returns an empty list just as a blank line does, so
// the caller has to look at *error to tell them apart.
std::vector<std::string> split_words(const std::string& line, std::string* error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A '#' starts a comment where a word could begin; inside a word or a quoted text it is an
    // ordinary character.
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        *error = "a text without its closing quote";
        return {};
      }
      // The quotes are dropped and nothing inside is escaped, so a text cannot hold a double
      // quote. Two quotes with nothing between them give an empty word.
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// An if or else still waiting for its end. The offset is kept because the skip distance can be
// written only when the block's size is known.
struct Open {
  enum Kind { kIf, kElse } kind;
  size_t at;  // the conditional record, or the skip record of the else
  int line;
};

// One-pass assembler: line() takes the words of one source line and appends record bytes to the
// newest object. Start orders, filters, handlers and if blocks nest in that order; their lengths
// are written as 0 and patched on closing. Names are entered as their lines are read, so they must
// be defined before use. After a failure, error() has the message and assembling stops.
class Assembler {
 public:
  Assembler(const std::string& file, MissionSource* out) : file_(file), out_(out) {}

  bool line(const std::vector<std::string>& w);
  // The last object has no following line to close it, so its lengths are settled here.
  bool finish() { return close_object(); }
  const std::string& error() const { return error_; }
  void set_line(int n) { line_ = n; }

 private:
  // Returns false so that a caller can report and leave in one statement; the position is the line
  // set last.
  bool fail(const std::string& what) {
    error_ = file_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }
  bool number(const std::string& word, int64_t low, int64_t high, int64_t* v);
  bool id(const std::string& word, int* v);
  bool text_index(const std::string& word, int* v);
  void put8(int v) { bytes().push_back(static_cast<uint8_t>(v)); }
  // Low byte first; a negative value ends up as its two's complement.
  void put16(int v) {
    put8(v & 0xff);
    put8((v >> 8) & 0xff);
  }
  void put32(int64_t v) {
    put16(static_cast<int>(v & 0xffff));
    put16(static_cast<int>((v >> 16) & 0xffff));
  }
  // Overwrites a 16-bit field already in the buffer. Callers check the range of lengths where they
  // need to.
  void patch16(size_t at, int64_t v) {
    bytes()[at] = static_cast<uint8_t>(v & 0xff);
    bytes()[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
  }
  // Refers to the newest object's script, so at least one object must exist; line() refuses script
  // lines outside an object before they get here.
  std::vector<uint8_t>& bytes() { return out_->objects.back().bytes; }
  bool fields(const char* layout, const std::vector<std::string>& args, size_t first);
  bool close_handler();
  bool close_filter();
  bool close_start();
  bool close_object();
  bool object_line(const std::vector<std::string>& w);
  bool start_line(const std::vector<std::string>& w);
  bool filter_line(const std::vector<std::string>& w);
  bool header_line(const std::vector<std::string>& w);
  bool detect_list(const std::vector<std::string>& w);
  bool placement_line(const std::vector<std::string>& w);
  bool section_line(const std::vector<std::string>& w);
  bool conditional(const std::vector<std::string>& w, uint8_t opcode);

  std::string file_;
  MissionSource* out_;
  std::string error_;
  int line_ = 0;
  // Objects and navigation items share this map, so a name can stand for one of them only.
  std::map<std::string, int> ids_;
  // Numbers of texts and voices by name, counted from 1.
  std::map<std::string, int> texts_;
  bool in_object_ = false;
  bool started_ = false;       // a start record was given
  bool start_closed_ = false;  // the end of the start orders is written
  // Offsets of the opcodes of the open filter and handler in bytes(); empty while none is open.
  std::optional<size_t> filter_, handler_;
  std::vector<Open> open_;
};

bool Assembler::number(const std::string& word, int64_t low, int64_t high, int64_t* v) {
  char* end = nullptr;
  // Base 0 accepts C notation: 0x1F is 31 and 010 is 8.
  const long long n = std::strtoll(word.c_str(), &end, 0);
  // The whole word has to be consumed, so "12a" is refused.
  if (word.empty() || *end != '\0') return fail("\"" + word + "\" is no number");
  if (n < low || n > high) return fail(word + " lies outside " + std::to_string(low) + ".." + std::to_string(high));
  *v = n;
  return true;
}

bool Assembler::id(const std::string& word, int* v) {
  // Built-in names come first, then the mission's objects and navigation items, then plain
  // numbers.
  if (auto n = lookup(kIdNames, word)) return *v = *n, true;
  if (auto it = ids_.find(word); it != ids_.end()) return *v = it->second, true;
  // A word that looks like a number gets number()'s own message on failure; other words are
  // reported as unknown ids.
  if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')) {
    int64_t n = 0;
    // The range takes signed and unsigned 16-bit notation, so -1 and 65535 give the same stored
    // word.
    if (!number(word, INT16_MIN, UINT16_MAX, &n)) return false;
    *v = static_cast<int>(n);
    return true;
  }
  return fail("unknown id \"" + word + "\"");
}

bool Assembler::text_index(const std::string& word, int* v) {
  if (auto it = texts_.find(word); it != texts_.end()) return *v = it->second, true;
  int64_t n = 0;
  // The message from number() is replaced, since a failing word is more likely a misspelt name
  // than a bad number.
  if (!number(word, 0, INT16_MAX, &n)) return fail("unknown text \"" + word + "\"");
  *v = static_cast<int>(n);
  return true;
}

// Writes a record's operands as its layout string directs, one letter per field: b, w and d are
// numbers of 8, 16 and 32 bits, i is an id, t a text and z a zero byte that takes no argument.
// args[0] is the name used in messages, and first is the index of the first operand.
bool Assembler::fields(const char* layout, const std::vector<std::string>& args, size_t first) {
  size_t a = first;
  auto next = [&](std::string* word) {
    if (a >= args.size()) return fail(args[0] + ": too few arguments");
    *word = args[a++];
    return true;
  };
  for (const char* f = layout; *f; ++f) {
    std::string word;
    int64_t n = 0;
    int v = 0;
    switch (*f) {
      case 'z': put8(0); break;
      case 'b':
        // Takes -128 to 255, so a byte can be written in signed or unsigned form.
        if (!next(&word) || !number(word, INT8_MIN, UINT8_MAX, &n)) return false;
        put8(static_cast<int>(n));
        break;
      case 'w':
        if (!next(&word) || !number(word, INT16_MIN, UINT16_MAX, &n)) return false;
        put16(static_cast<int>(n));
        break;
      case 'd':
        if (!next(&word) || !number(word, INT32_MIN, UINT32_MAX, &n)) return false;
        put32(n);
        break;
      case 'i':
        if (!next(&word) || !id(word, &v)) return false;
        put16(v);
        break;
      case 't':
        if (!next(&word) || !text_index(word, &v)) return false;
        put16(v);
        break;
      case 'H': case 'B': case 'K': put16(0); break;  // patched when the block closes
      // A list takes all remaining arguments, with S counting pairs and L single items. Under S,
      // the arguments 2 7 1 9 give the count 2 and then the four words. No later letter of the
      // layout can take an argument after it.
      case 'S': case 'L': {
        const size_t rest = args.size() - a;
        const size_t per = *f == 'S' ? 2 : 1;
        if (rest % per != 0) return fail(args[0] + ": the list needs pairs of count and item");
        if (rest / per > INT16_MAX) return fail(args[0] + ": too long a list");
        put16(static_cast<int>(rest / per));
        while (a < args.size()) {
          if (!number(args[a++], INT16_MIN, UINT16_MAX, &n)) return false;
          put16(static_cast<int>(n));
        }
        break;
      }
      default: return fail("bad field table");
    }
  }
  // Leftover words are refused, so a surplus operand is not silently dropped.
  if (a != args.size()) return fail(args[0] + ": too many arguments");
  return true;
}

bool Assembler::close_handler() {
  if (!open_.empty()) {
    // Points the message at the line of the open if or else instead of the line that closes the
    // handler.
    line_ = open_.back().line;
    return fail("an if without its end");
  }
  if (handler_) {
    // The length is counted from the byte after the opcode and includes its own two bytes. A
    // handler at 10 that ends at 30 gets 19, and 10 + 1 + 19 is 30.
    const int64_t length = static_cast<int64_t>(bytes().size() - *handler_) - 1;
    if (length > INT16_MAX) return fail("the handler is too long");
    patch16(*handler_ + 1, length);
  }
  handler_.reset();
  return true;
}

bool Assembler::close_filter() {
  // The handler lies inside the filter's block and is closed first, which also catches an if left
  // open.
  if (!close_handler()) return false;
  if (filter_) {
    // A passed-over block goes on at the filter + its length - 1.
    const int64_t length = static_cast<int64_t>(bytes().size() - *filter_) + 1;
    if (length > INT16_MAX) return fail("the block is too long");
    patch16(*filter_ + 3, length);
  }
  filter_.reset();
  return true;
}

bool Assembler::close_start() {
  // The end mark is written once, and only when there was a start record; an object may have
  // handlers without one.
  if (started_ && !start_closed_) put8(kScriptStartEnd);
  // Set even without a start record, so that a start line after the first filter or handler is
  // refused.
  start_closed_ = true;
  return true;
}

bool Assembler::close_object() {
  // Nothing to do before the first object or after a section line has closed one, so the call may
  // be repeated.
  if (!in_object_) return true;
  if (!close_filter() || !close_start()) return false;
  in_object_ = false;
  return true;
}

bool Assembler::object_line(const std::vector<std::string>& w) {
  // The previous object must be closed before the push below, because bytes() would then refer to
  // the new script.
  if (!close_object()) return false;
  int64_t n = 0;
  if (w.size() != 3) return fail("object NAME ID");
  if (!number(w[2], 1, INT16_MAX, &n)) return false;
  // This check covers navigation names too, since both kinds are in the same map.
  if (ids_.count(w[1])) return fail("\"" + w[1] + "\" is named twice");
  ids_[w[1]] = static_cast<int>(n);
  out_->objects.push_back({w[1], static_cast<int>(n), {}, {}});
  in_object_ = true;
  // filter_ and handler_ were emptied when the previous object closed, so these two flags are what
  // is left to reset.
  started_ = start_closed_ = false;
  return true;
}

bool Assembler::start_line(const std::vector<std::string>& w) {
  if (started_ || start_closed_) return fail("one start record per object, before its handlers");
  if (w.size() < 3) return fail("start TIMER KIND ...");
  auto kind = lookup(kStartKinds, w[2]);
  if (!kind) return fail("unknown start kind \"" + w[2] + "\"");
  int64_t timer = 0;
  if (!number(w[1], INT32_MIN, INT32_MAX, &timer)) return false;
  put8(kScriptStart);
  put32(timer);
  put8(*kind);
  // Operand layouts in the order of kinds 8 to 11. The empty one, for random, means that it takes
  // no arguments.
  static constexpr const char* kKindFields[] = {"idi", "iddww", "", "idb"};
  // Drops "start" and the timer, so that the kind becomes args[0] and its operands begin at index
  // 1.
  std::vector<std::string> args(w.begin() + 2, w.end());
  started_ = true;
  return fields(kKindFields[*kind - 8], args, 1);
}

bool Assembler::filter_line(const std::vector<std::string>& w) {
  // Ends the previous block, or the start orders if this is the first one, before any byte of the
  // new filter is written.
  if (!close_filter() || !close_start()) return false;
  if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "join")) return fail("filter STEP [join]");
  // A joined filter has the join prefix before it, where the block before ends.
  if (w.size() == 3) put8(kScriptJoin);
  // Taken after the join prefix, so that it marks the filter opcode from which the length is
  // measured.
  filter_ = bytes().size();
  put8(kScriptFilter);
  // The word "join" is left out of the arguments because fields() would refuse it as one too many.
  // B reserves the length.
  return fields("wB", {w[0], w[1]}, 1);
}

bool Assembler::header_line(const std::vector<std::string>& w) {
  if (w.size() < 2) return fail("on EVENT ...");
  // A handler without a filter line gets a filter with step 0, which stands for every step. Its
  // five bytes are the opcode, the step and the length to be patched.
  if (!filter_) {
    if (!close_start()) return false;
    filter_ = bytes().size();
    put8(kScriptFilter);
    put16(0);
    put16(0);
  }
  if (!close_handler()) return false;
  // Recorded before the opcode is written, since close_handler() finds the length field one byte
  // behind it.
  handler_ = bytes().size();
  if (w[1] == "detect_list") return detect_list(w);
  auto op = lookup(kEvents, w[1]);
  if (!op) return fail("unknown event \"" + w[1] + "\"");
  put8(*op);
  // The event name becomes args[0], so its operands start at index 1.
  std::vector<std::string> args(w.begin() + 1, w.end());
  const char* layout = script_opcode(static_cast<uint8_t>(*op)).fields;
  // A destruction handler without a killer listens for any.
  if (*op == 25 && args.size() == 2) args.push_back("any");
  return fields(layout, args, 1);
}

// in REGION CLASS [key value]... ; cloaked stands alone.
bool Assembler::placement_line(const std::vector<std::string>& w) {
  // The placement goes into the object's place and adds nothing to its script bytes.
  MissionPlacement& p = out_->objects.back().place;
  // A filled region is the sign that the object has been placed.
  if (!p.region.empty()) return fail("one placement per object");
  if (started_) return fail("the placement comes before the start record");
  if (w.size() < 3) return fail("in REGION CLASS [key value]...");
  p.region = w[1];
  p.class_name = w[2];
  p.line = line_;
  struct Key {
    const char* name;
    int* value;
    int64_t high;
  };
  // The rows point straight into the placement, so a match stores its value without a case per
  // key. The integrity values stop at 127, the other numbers at 255.
  const Key numbers[] = {{"race", &p.race, 255},         {"caste", &p.caste, 255},
                         {"shield", &p.shield, 255},     {"armour", &p.armour, 255},
                         {"drive", &p.integrity[0], 127}, {"system2", &p.integrity[1], 127},
                         {"system3", &p.integrity[2], 127}, {"system4", &p.integrity[3], 127}};
  constexpr const char* kTextKeys[] = {"model", "pilot", "name", "text4", "text5"};
  // Words from index 3 on are key and value pairs; the extra step at the end of the loop passes
  // over the value. A repeated key overwrites the earlier value.
  for (size_t i = 3; i < w.size(); ++i) {
    if (w[i] == "cloaked") {
      p.cloaked = true;
      continue;
    }
    if (i + 1 >= w.size()) return fail("\"" + w[i] + "\" without its value");
    bool known = false;
    for (const Key& k : numbers)
      if (w[i] == k.name) {
        int64_t n = 0;
        if (!number(w[i + 1], 0, k.high, &n)) return false;
        *k.value = static_cast<int>(n);
        known = true;
      }
    for (size_t t = 0; t < std::size(kTextKeys); ++t)
      if (w[i] == kTextKeys[t]) {
        if (w[i + 1].size() > 255) return fail("a text of at most 255 characters");
        p.texts[t] = w[i + 1];
        known = true;
      }
    if (!known) return fail("unknown placement key \"" + w[i] + "\"");
    ++i;
  }
  return true;
}

bool Assembler::section_line(const std::vector<std::string>& w) {
  // A section line ends the current object, so script lines after it are refused until the next
  // object line.
  if (!close_object()) return false;
  // Zeroed so that a mask, boarding value or interval left out of the line is stored as 0.
  int64_t n[6] = {};
  if (w[0] == "autogen") {
    if (w.size() != 7 && w.size() != 9) return fail("autogen REGION MINUTES CHANCE RACE CASTE CLASS [MASK BOARDING]");
    MissionAutogen a;
    a.region = w[1];
    a.class_name = w[6];
    a.line = line_;
    if (!number(w[2], INT32_MIN, INT32_MAX, &n[0]) || !number(w[3], 0, UINT16_MAX, &n[1]) ||
        !number(w[4], INT16_MIN, INT16_MAX, &n[2]) || !number(w[5], INT16_MIN, INT16_MAX, &n[3]))
      return false;
    if (w.size() == 9 && (!number(w[7], 0, 255, &n[4]) || !number(w[8], 0, UINT16_MAX, &n[5]))) return false;
    a.minutes = static_cast<int>(n[0]), a.chance = static_cast<int>(n[1]);
    a.race = static_cast<int>(n[2]), a.caste = static_cast<int>(n[3]);
    a.intruder_mask = static_cast<int>(n[4]), a.boarding = static_cast<int>(n[5]);
    out_->autogen.push_back(a);
    return true;
  }
  if (w[0] == "step") {
    if (w.size() < 10) return fail("step ID REGION START PHASE1 PHASE2 REMINDER MINUTES1 MINUTES2 MINUTES3 [TEXT...]");
    MissionStep st;
    st.region = w[2];
    st.line = line_;
    int64_t v = 0;
    if (!number(w[1], INT32_MIN, INT32_MAX, &v)) return false;
    st.id = static_cast<int32_t>(v);
    // Words 3 to 6 are the signals for start, phase 1, phase 2 and reminder, and words 7 to 9 the
    // three minute values.
    for (size_t i = 0; i < 4; ++i) {
      if (!number(w[3 + i], 0, UINT16_MAX, &v)) return false;
      st.events[i] = static_cast<int32_t>(v);
    }
    for (size_t i = 0; i < 3; ++i) {
      if (!number(w[7 + i], 0, INT32_MAX, &v)) return false;
      st.minutes[i] = static_cast<int32_t>(v);
    }
    for (size_t i = 10; i < w.size(); ++i) {
      int t = 0;
      // Text names must be defined above the step, as the map holds just the lines read so far.
      if (!text_index(w[i], &t)) return false;
      st.texts.push_back(static_cast<uint16_t>(t));
    }
    out_->steps.push_back(st);
    return true;
  }
  if (w[0] == "debris") {
    if (w.size() != 6) return fail("debris ITEM CHANCE RACE CASTE CLASS");
    if (!number(w[2], 0, UINT16_MAX, &n[0]) || !number(w[3], INT16_MIN, INT16_MAX, &n[1]) ||
        !number(w[4], INT16_MIN, INT16_MAX, &n[2]))
      return false;
    out_->debris.push_back({w[1], static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), w[5], line_});
    return true;
  }
  // The remaining keyword is event. Its interval is optional and 0 when omitted.
  if (w.size() != 3 && w.size() != 4) return fail("event NUMBER MINUTE [INTERVAL]");
  if (!number(w[1], 0, UINT16_MAX, &n[0]) || !number(w[2], 0, UINT32_MAX, &n[1])) return false;
  if (w.size() == 4 && !number(w[3], 0, UINT32_MAX, &n[2])) return false;
  out_->events.push_back({static_cast<int>(n[0]), n[1], n[2]});
  return true;
}

// on detect_list RACE_MASK CASTE_MASK / ids / second / class types / items
bool Assembler::detect_list(const std::vector<std::string>& w) {
  put8(29);
  // Length field of the handler, patched by close_handler() like that of the other events.
  put16(0);
  if (w.size() < 4) return fail("on detect_list RACE_MASK CASTE_MASK / ids / second / classes / items");
  int64_t race = 0, caste = 0;
  if (!number(w[2], INT32_MIN, UINT32_MAX, &race) || !number(w[3], INT32_MIN, UINT32_MAX, &caste)) return false;
  put32(race);
  put32(caste);
  // Starts with one list, so the first '/' merely opens it and each later one adds another. The
  // words / self / 4 / 12 13 / give lists of 1, 1, 2 and 0 items.
  std::vector<std::vector<int>> lists(1);
  bool first_bar = true;
  for (size_t i = 4; i < w.size(); ++i) {
    if (w[i] == "/") {
      if (!first_bar) lists.emplace_back();
      first_bar = false;
      continue;
    }
    if (first_bar) return fail("detect_list: the lists begin with '/'");
    int v = 0;
    int64_t n = 0;
    // The first list holds ids and may use names; the others take numbers.
    if (lists.size() == 1) {
      if (!id(w[i], &v)) return false;
    } else {
      if (!number(w[i], INT16_MIN, INT16_MAX, &n)) return false;
      v = static_cast<int>(n);
    }
    lists.back().push_back(v);
  }
  if (lists.size() > 4) return fail("detect_list: four lists at most");
  // Lists omitted at the end of the line become empty, so the record has four counts in every
  // case.
  lists.resize(4);
  size_t total = 0;
  for (const auto& l : lists) total += l.size();
  // The total comes first, then the four counts and then all items in one run; the lists above
  // give 4, then 1 1 2 0, then the four items.
  put16(static_cast<int>(total));
  for (const auto& l : lists) put16(static_cast<int>(l.size()));
  for (const auto& l : lists)
    for (int v : l) put16(v);
  return true;
}

bool Assembler::conditional(const std::vector<std::string>& w, uint8_t opcode) {
  if (w.size() < 2) return fail(w[0] + " CONDITION ...");
  const Condition* c = nullptr;
  for (const Condition& k : kConditions)
    if (w[1] == k.name) c = &k;
  if (!c) return fail("unknown condition \"" + w[1] + "\"");
  int args[2] = {0, 0};
  const size_t given = w.size() - 2;
  // race_caste needs its id, race and caste; the other conditions take up to two arguments, and
  // one left out is stored as 0.
  if (c->code == 25 ? given != 3 : given > 2) return fail(w[1] + ": wrong number of arguments");
  for (size_t i = 0; i < given && i < 2; ++i) {
    int64_t n = 0;
    // Bit i of id_args belongs to argument i, which is word i + 2 of the line.
    if (c->id_args & (1 << i)) {
      if (!id(w[i + 2], &args[i])) return false;
    } else if (c->code == 25) {
      int64_t caste = 0;
      if (!number(w[3], INT8_MIN, UINT8_MAX, &n) || !number(w[4], INT8_MIN, UINT8_MAX, &caste)) return false;
      // The race goes in the low byte and the caste in the high byte: race 3 with caste 2 gives 3
      // + 512 = 515.
      args[1] = static_cast<int>((n & 0xff) | ((caste & 0xff) << 8));
    } else {
      if (!number(w[i + 2], INT16_MIN, UINT16_MAX, &n)) return false;
      args[i] = static_cast<int>(n);
    }
  }
  // The offset is noted before the record is written. The record has eight bytes: opcode,
  // condition code, two argument words and, at offset 6, the skip distance to be patched.
  open_.push_back({Open::kIf, bytes().size(), line_});
  put8(opcode);
  put8(c->code);
  put16(args[0]);
  put16(args[1]);
  put16(0);
  return true;
}

// Takes the words of one line, of which there must be at least one. Definitions and section lines
// are handled first as they are valid anywhere; what follows them needs an open object.
bool Assembler::line(const std::vector<std::string>& w) {
  const std::string& k = w[0];
  if (k == "text") {
    if (w.size() != 3 && w.size() != 2 + kLanguages) return fail("text NAME \"english\" [four more languages]");
    if (texts_.count(w[1])) return fail("text \"" + w[1] + "\" is named twice");
    MissionText t;
    t.name = w[1];
    // A text given in one language is copied to all five, so no language is left without it.
    for (int l = 0; l < kLanguages; ++l) t.text[l] = w.size() == 3 ? w[2] : w[2 + static_cast<size_t>(l)];
    out_->texts.push_back(t);
    // Taken after the push, so the first text has number 1. This matches mission_texts_file(),
    // which leaves entry 0 unused.
    texts_[w[1]] = static_cast<int>(out_->texts.size());
    return true;
  }
  if (k == "voice") {
    if (w.size() != 4 && w.size() != 6) return fail("voice NAME SAMPLE \"words\" [pitch speed]");
    if (texts_.count(w[1])) return fail("text \"" + w[1] + "\" is named twice");
    // The same length as the name part of a library key.
    if (w[2].empty() || w[2].size() > 8) return fail("a voice sample's name has 1-8 characters");
    // The last two values are the pitch and speed used when the line gives none.
    MissionVoice v{w[2], w[3], 50, 165};
    if (w.size() == 6) {
      int64_t pitch = 0, speed = 0;
      if (!number(w[4], 0, 99, &pitch) || !number(w[5], 80, 450, &speed)) return false;
      v.pitch = static_cast<int>(pitch), v.speed = static_cast<int>(speed);
    }
    out_->voices.push_back(v);
    MissionText t;
    t.name = w[1];
    // A voice also takes a text number; in all languages its text is the sample name, while the
    // spoken words are kept in voices.
    for (std::string& s : t.text) s = w[2];
    out_->texts.push_back(t);
    texts_[w[1]] = static_cast<int>(out_->texts.size());
    return true;
  }
  if (k == "nav") {
    int64_t n = 0;
    if (w.size() != 3) return fail("nav NAME ID");
    // Navigation ids stay below kScriptFlagIdFirst, the lowest id the mission file accepts for a
    // placed object, so the two cannot clash.
    if (!number(w[2], 1, kScriptFlagIdFirst - 1, &n)) return false;
    if (ids_.count(w[1])) return fail("\"" + w[1] + "\" is named twice");
    ids_[w[1]] = static_cast<int>(n);
    return true;
  }
  if (k == "object") return object_line(w);
  if (k == "autogen" || k == "debris" || k == "event" || k == "step") return section_line(w);
  if (!in_object_) return fail("\"" + k + "\" outside an object");
  if (k == "in") return placement_line(w);
  if (k == "start") return start_line(w);
  if (k == "filter") return filter_line(w);
  if (k == "on") return header_line(w);
  // Until the first filter or handler, a word not handled above is read as a start order and not
  // as an action.
  if (!filter_ && !start_closed_) {
    auto op = lookup(kStartOrders, k);
    if (!op) return fail("\"" + k + "\" is no start order");
    if (!started_) return fail("start orders follow a start record");
    put8(*op);
    return fields(script_opcode(static_cast<uint8_t>(*op)).fields, w, 1);
  }
  // A filter alone is not enough: actions and conditions must lie inside a handler.
  if (!handler_) return fail("\"" + k + "\" outside a handler");
  // The opcode names the case in which the block is passed over, hence if takes the skip-if-false
  // record.
  if (k == "if" || k == "unless") return conditional(w, k == "if" ? kScriptSkipIfFalse : kScriptSkipIfTrue);
  if (k == "else") {
    if (w.size() != 1) return fail("else takes nothing");
    if (open_.empty() || open_.back().kind != Open::kIf) return fail("else without its if");
    const size_t cond = open_.back().at;
    open_.pop_back();
    // This record ends the true branch and carries it past the else block.
    put8(kScriptSkip);
    put16(0);
    // Patched after the skip record is in place, so a failed condition lands behind it. With the
    // condition at 20 and six bytes of actions, the skip record is at 34 and the else block begins
    // at 37.
    patch16(cond + 6, static_cast<int64_t>(bytes().size() - cond) - kScriptConditionBytes);
    // The offset is that of the three-byte skip record just written. The kind kElse makes a second
    // else for the same if fail.
    open_.push_back({Open::kElse, bytes().size() - 3, line_});
    return true;
  }
  if (k == "end") {
    if (w.size() != 1) return fail("end takes nothing");
    if (open_.empty()) return fail("end without its if");
    const Open o = open_.back();
    open_.pop_back();
    // Distances count from the end of the record that skips. For a skip record at 34 and a block
    // that ends at 45, that is 45 - 34 - 3 = 8.
    const int64_t skip = o.kind == Open::kIf ? static_cast<int64_t>(bytes().size() - o.at) - kScriptConditionBytes
                                             : static_cast<int64_t>(bytes().size() - o.at) - 3;
    if (skip > INT16_MAX) return fail("the block is too long");
    // The distance is at offset 6 of a condition record and at offset 1 of a skip record.
    patch16(o.at + (o.kind == Open::kIf ? 6 : 1), skip);
    return true;
  }
  // Actions are looked up last, so the keywords above win over an action of the same name.
  auto op = action_opcode(k);
  if (!op) return fail("unknown action \"" + k + "\"");
  put8(*op);
  return fields(script_opcode(static_cast<uint8_t>(*op)).fields, w, 1);
}

}  // namespace

bool mission_assemble(const std::string& source, const std::string& file_name, MissionSource* out,
                      std::string* error) {
  *out = MissionSource{};
  Assembler a(file_name, out);
  size_t pos = 0;
  int n = 0;
  // Equality lets an empty source or the end after a final line break pass as one blank line,
  // which is ignored below.
  while (pos <= source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    const std::string text = source.substr(pos, end - pos);
    pos = end + 1;
    // Set before the line is assembled, as error messages take their position from it.
    a.set_line(++n);
    std::string split_error;
    const std::vector<std::string> words = split_words(text, &split_error);
    if (!split_error.empty()) {
      *error = file_name + ":" + std::to_string(n) + ": " + split_error;
      return false;
    }
    if (words.empty()) continue;
    if (!a.line(words)) {
      *error = a.error();
      return false;
    }
  }
  // An if still open at the end of the source is found here.
  if (!a.finish()) {
    *error = a.error();
    return false;
  }
  return true;
}

std::vector<uint8_t> mission_texts_file(const std::vector<MissionText>& texts) {
  // One more than the number of texts, because entry 0 is a blank that keeps the numbers counting
  // from 1.
  const uint32_t n = static_cast<uint32_t>(texts.size() + 1);
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(n);
  // Reserves five zeroed 32-bit offsets per entry. One text gives n = 2, a table of 40 bytes and a
  // first string at offset 44; entry 0 keeps its zeros.
  out.resize(4 + size_t{20} * n);
  for (size_t i = 0; i < texts.size(); ++i)
    for (int l = 0; l < kLanguages; ++l) {
      const std::string& t = texts[i].text[l];
      // Counted from the start of the file and taken before the string's length word is added.
      const auto offset = static_cast<uint32_t>(out.size());
      for (int b = 0; b < 4; ++b) out[4 + 20 * (i + 1) + 4 * static_cast<size_t>(l) + static_cast<size_t>(b)] =
          static_cast<uint8_t>(offset >> (8 * b));
      // The length leaves out the closing NUL.
      out.push_back(static_cast<uint8_t>(t.size() & 0xff));
      out.push_back(static_cast<uint8_t>((t.size() >> 8) & 0xff));
      out.insert(out.end(), t.begin(), t.end());
      out.push_back(0);
    }
  return out;
}

std::vector<std::string> mission_silent_steps(const MissionSource& mission, const std::string& file_name) {
  // The (step id of its filter, key) of every signal handler; a step id of 0 is every step's.
  std::set<std::pair<int32_t, int>> heard;
  for (const MissionObjectScript& o : mission.objects) {
    const ScriptView s{o.bytes.data(), static_cast<int32_t>(o.bytes.size())};
    auto word = [&](int32_t at) { return static_cast<int16_t>(o.bytes[size_t(at)] | o.bytes[size_t(at) + 1] << 8); };
    // Starts again at 0 for each object, and a filter record changes it for the handlers that
    // follow.
    int32_t step = 0;
    // Walking from record to record keeps operand bytes that happen to equal an opcode from being
    // taken for one; a negative position ends the walk.
    for (int32_t at = 0; at >= 0; at = script_record_next(s, at)) {
      const uint8_t op = o.bytes[size_t(at)];
      if (op == kScriptFilter) step = word(at + 1);
      else if (op == kSignalHeader) heard.insert({step, word(at + 3) & 0xffff});
    }
  }
  static constexpr const char* kMarks[3] = {"its start", "the end of its first phase", "the end of its second phase"};
  std::vector<std::string> silent;
  for (const MissionStep& st : mission.steps)
    for (int k = 0; k < 3; ++k) {
      // Both sides are cut to 16 bits, since word() is signed: signal 40000 is read as -25536 and
      // masked back to 40000. The fourth event, the reminder, is not checked.
      const int key = st.events[k] & 0xffff;
      // A handler under the step's own filter or under step 0 is enough.
      if (heard.count({st.id, key}) || heard.count({0, key})) continue;
      silent.push_back(file_name + ":" + std::to_string(st.line) + ": no handler hears " + kMarks[k] + " (signal " +
                       std::to_string(key) + "): step " + std::to_string(st.id) + " would run silent");
    }
  return silent;
}
