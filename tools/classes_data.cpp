// Encoder of "objclass.dat". A row gives a class: its name, the objects.tsv class it
// describes ("-" abstract), its parents and its variables "id=value; ...". Values:
//   12 a short, 12L an int32, "text" a string, @NAME a class reference,
//   [a, b] a list, {a, b} a structure, (1, 2, 3) a short array.
#include "classes_data.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "i32/bytes.h"
#include "tsv_table.h"
#include "world/classdb.h"
#include "world/fatal.h"
#include "world/objects.h"

namespace {

// A class reference waiting for every name to be known.
struct PendingRef {
  // Its class_ref stays unset until encode_classes has resolved the name, so the database that
  // made the value must outlive this list.
  ClassValue* value;
  std::string name;
  int line;
};

// The mount counts of one objects.tsv row.
struct ObjectRow {
  // The row's index in objects.tsv. It becomes the class's concrete_index, where 0 means not
  // concrete.
  int type = 0;
  int guns = 0, turrets = 0, pods = 0;
};

// Recursive descent over one "vars" cell. The methods share the cursor at_ and take their values
// from the database; class references are queued in refs_ instead of being looked up. The text is
// held as a view, so the cell must outlive the parser.
class ValueParser {
 public:
  ValueParser(std::string_view text, ClassDatabase* db, std::vector<PendingRef>* refs, int line)
      : s_(text), db_(db), refs_(refs), line_(line) {}

  // "id=value; id=value"; appends the variables to the class.
  bool variables(ClassDefinition* cls, std::string* error) {
    skip();
    // An empty cell is valid and adds no variables.
    while (at_ < s_.size()) {
      int64_t id;
      if (!number(&id) || id < 0 || id > 0x7FFF) return fail("a variable id 0-32767", error);
      skip();
      if (!eat('=')) return fail("'=' after the variable id", error);
      ClassValue* v = value(0, error);
      if (!v) return false;
      db_->add_variable(cls, static_cast<int16_t>(id), v);
      skip();
      // The ';' may be left out after the last variable: "1=5" and "1=5;" both give one.
      if (at_ < s_.size() && !eat(';')) return fail("';' between variables", error);
      skip();
    }
    return true;
  }

 private:
  // The first character picks the kind of value, with a number as the fallback. Returns null once
  // *error is set, so callers just pass the null on.
  ClassValue* value(int depth, std::string* error) {
    skip();
    // Depth counts the brackets around a value: in "[[1]]" the outer list is at 0, the inner one
    // at 1 and the number at 2. The test also bounds this function's own recursion.
    if (depth > kClassNestingMax) return fail("values nested too deeply", error), nullptr;
    if (eat('[')) return elements(kClassValueList, ']', depth, error);
    if (eat('{')) return elements(kClassValueStruct, '}', depth, error);
    if (eat('(')) return shorts(error);
    if (eat('"')) {
      // There are no escapes: the string runs to the next quote, so it cannot contain one.
      size_t end = s_.find('"', at_);
      if (end == std::string_view::npos) return fail("a closing '\"'", error), nullptr;
      std::string_view text = s_.substr(at_, end - at_);
      at_ = end + 1;
      if (text.size() > 0x7FFF) return fail("a shorter string", error), nullptr;
      ClassValue* v = db_->value(kClassValueString);
      v->count = static_cast<int16_t>(text.size());
      // An empty string is stored as count 0 with a null pointer, so readers must go by the count.
      v->data.text = text.empty() ? nullptr : db_->text(text);
      return v;
    }
    if (eat('@')) {
      size_t start = at_;
      while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_' || s_[at_] == '-'))
        ++at_;
      if (at_ == start) return fail("a class name after '@'", error), nullptr;
      ClassValue* v = db_->value(kClassValueClass);
      // The name may belong to a later row, so only its text and line are kept; the line lets a
      // failed lookup still be reported where it was written.
      refs_->push_back({v, std::string(s_.substr(start, at_ - start)), line_});
      return v;
    }
    int64_t n;
    if (!number(&n)) return fail("a value", error), nullptr;
    // The L must follow the digits directly: in "12 L" the 12 is read as a short and the L is then
    // refused as a missing separator.
    if (at_ < s_.size() && s_[at_] == 'L') {
      ++at_;
      if (n < INT32_MIN || n > INT32_MAX) return fail("a 32-bit number", error), nullptr;
      ClassValue* v = db_->value(kClassValueLong);
      v->data.long_value = static_cast<int32_t>(n);
      return v;
    }
    // 70000 without an L is refused rather than widened, because the two sizes are stored under
    // different tags.
    if (n < -32768 || n > 32767) return fail("a 16-bit number (or a 32-bit one with L)", error), nullptr;
    ClassValue* v = db_->value(kClassValueShort);
    v->data.short_value = static_cast<int16_t>(n);
    return v;
  }

  // Reads the items of a list or structure after its opening bracket. A comma is asked for only
  // once there is an item, so "[]" gives an empty list.
  ClassValue* elements(int16_t tag, char close, int depth, std::string* error) {
    std::vector<ClassValue*> items;
    skip();
    while (!eat(close)) {
      if (!items.empty() && !eat(',')) return fail("',' or the closing bracket", error), nullptr;
      ClassValue* item = value(depth + 1, error);
      if (!item) return nullptr;
      items.push_back(item);
      skip();
    }
    return store(tag, items, error);
  }

  // The items were gathered in a vector first because the database's array is made once, at its
  // final size. The size limit keeps the count within its int16.
  ClassValue* store(int16_t tag, const std::vector<ClassValue*>& items, std::string* error) {
    if (items.size() > 0x7FFF) return fail("fewer elements", error), nullptr;
    ClassValue* v = db_->value(tag);
    v->count = static_cast<int16_t>(items.size());
    v->data.elements = db_->value_array(v->count);
    for (size_t i = 0; i < items.size(); ++i) v->data.elements[i] = items[i];
    return v;
  }

  // Holds the numbers themselves rather than a ClassValue for each, so nothing can nest inside.
  // The range is signed: 0xFFFF is refused, and -1 has to be written as such.
  ClassValue* shorts(std::string* error) {
    std::vector<int16_t> items;
    skip();
    while (!eat(')')) {
      if (!items.empty() && !eat(',')) return fail("',' or ')'", error), nullptr;
      int64_t n;
      skip();
      if (!number(&n) || n < -32768 || n > 32767) return fail("a 16-bit number", error), nullptr;
      items.push_back(static_cast<int16_t>(n));
      skip();
    }
    if (items.size() > 0x7FFF) return fail("fewer elements", error), nullptr;
    ClassValue* v = db_->value(kClassValueShortArray);
    v->count = static_cast<int16_t>(items.size());
    v->data.shorts = db_->short_array(v->count);
    for (size_t i = 0; i < items.size(); ++i) v->data.shorts[i] = items[i];
    return v;
  }

  // Finds only where the number ends; tsv_number then judges the token. In "0x1F" the first loop
  // stops after "0" and the second takes "1F". In "12L" the L ends the token and is left for
  // value() to see.
  bool number(int64_t* out) {
    skip();
    size_t start = at_;
    if (at_ < s_.size() && (s_[at_] == '-' || s_[at_] == '+')) ++at_;
    while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    if (at_ + 1 < s_.size() && s_[at_] == 'x') {  // 0x...
      ++at_;
      while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    return tsv_number(s_.substr(start, at_ - start), INT64_MIN, INT64_MAX, out);
  }

  void skip() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
  }
  // Spaces before the character are consumed even when it does not match, so a failed eat can
  // still move the cursor.
  bool eat(char c) {
    skip();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Quotes up to 20 characters from the cursor to show where parsing stopped. It returns false so
  // that callers can return its result directly; those returning a pointer add ", nullptr".
  bool fail(const std::string& wanted, std::string* error) {
    *error = "line " + std::to_string(line_) + ": expected " + wanted + " at '" + std::string(s_.substr(at_, 20)) + "'";
    return false;
  }

  std::string_view s_;
  ClassDatabase* db_;
  std::vector<PendingRef>* refs_;
  int line_;
  size_t at_ = 0;
};

bool read_object_rows(std::string_view text, std::map<std::string, ObjectRow>* rows, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    std::string name, guns, turrets, pods;
    if (!row.text("name", &name) || !row.text("guns", &guns) || !row.text("turrets", &turrets) ||
        !row.text("pods", &pods))
      return false;
    // Unnamed rows are skipped but still use up an index, so each type stays the row's true
    // position in the table.
    if (name.empty()) continue;
    ObjectRow r;
    r.type = static_cast<int>(i);
    // Only the number of ';' separated parts matters here: "a;b;c" counts as three guns.
    r.guns = static_cast<int>(tsv_split(guns, ';').size());
    r.turrets = static_cast<int>(tsv_split(turrets, ';').size());
    r.pods = static_cast<int>(tsv_split(pods, ';').size());
    if (!rows->emplace(name, r).second) return row.fail("objects.tsv names " + name + " twice");
  }
  return true;
}

// Follows class_ref, so it may be used only on a database whose references are resolved, as the
// one read back is.
bool is_concrete_ref(const ClassValue* v) {
  return v && v->tag == kClassValueClass && v->data.class_ref->concrete_index != 0;
}

// A list of `want` references to concrete classes, or none when want is 0.
bool check_mount_list(const ClassDefinition& cls, int id, const char* what, int want, std::string* error) {
  const ClassVariable* var = class_find_variable(&cls, id);
  // An absent variable counts as 0 entries and one that is not a list as -1, which can never equal
  // a wanted count. A class without mounts may therefore leave the variable out.
  const int have = var ? (var->value->tag == kClassValueList ? var->value->count : -1) : 0;
  if (have != want) {
    *error = std::string(cls.name) + ": its " + what + " list (variable " + std::to_string(id) + ") has " +
             (have < 0 ? "no list" : std::to_string(have) + " entries") + ", objects.tsv gives " +
             std::to_string(want) + " " + what + "s";
    return false;
  }
  for (int i = 0; i < have; ++i)
    if (!is_concrete_ref(var->value->data.elements[i])) {
      *error = std::string(cls.name) + ": " + what + " " + std::to_string(i) + " is not a concrete class";
      return false;
    }
  return true;
}

// A list of {count, concrete class} structures.
bool check_load_list(const ClassDefinition& cls, int id, const char* what, std::string* error) {
  const ClassVariable* var = class_find_variable(&cls, id);
  // These lists are optional, unlike mount lists, whose length objects.tsv fixes.
  if (!var) return true;
  const ClassValue* v = var->value;
  bool ok = v->tag == kClassValueList;
  for (int i = 0; ok && i < v->count; ++i) {
    const ClassValue* e = v->data.elements[i];
    // The order of the tests matters: the tag and count must hold before the elements are touched,
    // and the short's tag before its value is read.
    ok = e->tag == kClassValueStruct && e->count >= 2 && e->data.elements[0]->tag == kClassValueShort &&
         e->data.elements[0]->data.short_value >= 0 && is_concrete_ref(e->data.elements[1]);
  }
  if (!ok) *error = std::string(cls.name) + ": the " + what + " (variable " + std::to_string(id) +
                    ") is not a list of {count, concrete class}";
  return ok;
}

// Turns a data error met during the read-back into an exception, which encode_classes catches and
// hands on as its message.
[[noreturn]] void throw_data_error(const char* file, const char* message) {
  throw std::runtime_error(std::string(file ? file : "") + ": " + message);
}
[[noreturn]] void throw_exit(int, const char* message) { throw std::runtime_error(message); }

}  // namespace

// Works in passes: names and ids, then parents and variables, then the queued references, so that
// a row may refer to a later one. The result is written, read back and checked against
// objects.tsv; *out is set only when all of it passes.
bool encode_classes(std::string_view classes_text, std::string_view objects_text, std::vector<uint8_t>* out,
                    std::string* error) {
  std::map<std::string, ObjectRow> objects;
  if (!read_object_rows(objects_text, &objects, error)) return false;
  TsvDocument doc;
  if (!tsv_parse(classes_text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  if (table.rows.size() > 0xFFFF) {
    *error = "more than 65535 classes";
    return false;
  }

  ClassDatabase db;
  // Sized once and not resized afterwards, because parents and class references are stored as
  // pointers into this vector.
  db.defs.assign(table.rows.size(), ClassDefinition{});
  std::map<std::string, int> index;
  std::map<std::string, int> described;  // objects.tsv name -> its class's row
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    int64_t id;
    std::string name, type;
    if (!row.number("id", 0, 0x7FFF, &id) || !row.text("name", &name) || !row.text("type", &type)) return false;
    // With the id limited to 0x7FFF, this also stops a table at its 32769th row.
    if (id != static_cast<int64_t>(i)) return row.fail("id " + std::to_string(id) + " is not the row's index " + std::to_string(i));
    if (name.empty() || name.size() > 0x7FFF) return row.fail("a class needs a name");
    if (!index.emplace(name, static_cast<int>(i)).second) return row.fail("class " + name + " is given twice");
    ClassDefinition& cls = db.defs[i];
    cls.name = db.text(name);
    cls.id = static_cast<int16_t>(id);
    if (!type.empty()) {
      auto it = objects.find(type);
      if (it == objects.end()) return row.fail("objects.tsv has no class " + type);
      // The mount checks at the end find the objects.tsv row by the class's name, so the two names
      // have to match.
      if (type != name) return row.fail("the class of objects.tsv's " + type + " must carry its name");
      if (!described.emplace(type, static_cast<int>(i)).second) return row.fail(type + " has a class already");
      cls.concrete_index = static_cast<int16_t>(it->second.type);
    }
  }
  // The reverse check: every named objects.tsv row must have been claimed by a class above.
  for (const auto& [name, row] : objects)
    if (!described.count(name)) {
      *error = "objects.tsv's " + name + " has no concrete class";
      return false;
    }

  std::vector<PendingRef> refs;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    std::string parents, vars;
    if (!row.text("parents", &parents) || !row.text("vars", &vars)) return false;
    ClassDefinition& cls = db.defs[i];
    std::vector<std::string> names = tsv_split(parents, ',');
    cls.parent_count = static_cast<int16_t>(names.size());
    cls.parents = names.empty() ? nullptr : db.class_array(cls.parent_count);
    for (size_t k = 0; k < names.size(); ++k) {
      // The index already holds every row, so a parent may stand below its child.
      auto it = index.find(names[k]);
      if (it == index.end()) return row.fail("no parent class " + names[k]);
      cls.parents[k] = &db.defs[static_cast<size_t>(it->second)];
    }
    if (!ValueParser(vars, &db, &refs, row.line()).variables(&cls, error)) return false;
  }
  for (const PendingRef& r : refs) {
    auto it = index.find(r.name);
    if (it == index.end()) {
      *error = "line " + std::to_string(r.line) + ": no class " + r.name;
      return false;
    }
    r.value->data.class_ref = &db.defs[static_cast<size_t>(it->second)];
  }

  ByteWriter w;
  if (!class_database_write(w, db.defs.data(), static_cast<int>(db.defs.size()), error)) return false;

  // The game's own reader must take it (parent cycles, nesting); its lists are then checked.
  ClassDatabase loaded;
  objects_set_data_error(throw_data_error);
  world_set_exit_hook(throw_exit);
  // A flag instead of a return inside the catch, so that both hooks are reset before leaving.
  bool read = true;
  try {
    class_database_read("objclass.dat", w.data().data(), w.pos(), &loaded);
  } catch (const std::runtime_error& e) {
    *error = e.what();
    read = false;
  }
  objects_set_data_error(nullptr);
  world_set_exit_hook(nullptr);
  if (!read) return false;

  for (const ClassDefinition& cls : loaded.defs) {
    if (cls.concrete_index == 0) continue;
    // The row is there for every concrete class, since the first pass took its concrete_index from
    // the row of the same name.
    const ObjectRow& row = objects[cls.name];
    if (!check_mount_list(cls, kClassVarGuns, "gun", row.guns, error) ||
        !check_mount_list(cls, kClassVarTurrets, "turret", row.turrets, error) ||
        !check_mount_list(cls, kClassVarPods, "escape pod", row.pods, error) ||
        !check_load_list(cls, kClassVarMagazine, "magazine", error) ||
        !check_load_list(cls, kClassVarFighters, "fighter list", error))
      return false;
  }
  *out = w.data();
  return true;
}
