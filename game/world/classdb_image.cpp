// The file image of "objclass.dat": one reader and one writer per record (class, value),
// the checks of the parent graph, and the descendant lists that loading derives.
#include <cstring>
#include <functional>

#include "classdb.h"
#include "data_cursor.h"
#include "fatal.h"
#include "i32/bytes.h"

namespace {

// The smallest value: a tag and a 16-bit payload.
constexpr size_t kMinValueBytes = 4;

// A string of the file: an int16 length n, then n bytes and a NUL; 0 is the null string
// with nothing after it. Returns the text (null for the null string) and its length.
char* read_string(DataCursor& in, ClassDatabase* db, int* length) {
  // The position is taken before the length is read, so a fault names the byte where the length
  // word starts.
  size_t at = in.pos();
  int n = in.i16();
  if (n < 0) in.fail("string length %d at byte %zu is negative", n, at);
  *length = n;
  // An empty string stores no NUL either, so nothing more is consumed and the next field follows
  // the length word directly.
  if (n == 0) return nullptr;
  // The stored NUL is taken with the text so that the cursor lands on the next field. The view
  // leaves it out because text() adds its own.
  const uint8_t* p = in.take(static_cast<size_t>(n) + 1);
  return db->text(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
}

// A 1-based position in the table of count classes.
ClassDefinition* read_class_position(DataCursor& in, ClassDatabase* db, const char* what) {
  size_t at = in.pos();
  int position = in.u16();
  int count = static_cast<int>(db->defs.size());
  // Position 0 is refused as well, because position 1 stands for defs[0]. The check must come
  // before the subtraction and the indexing below.
  if (position < 1 || position > count)
    in.fail("%s %d at byte %zu is not a class (1-%d)", what, position, at, count);
  // The address may belong to a class whose record has not been read yet. That works because the
  // table already has its full size and does not grow while records are read.
  return &db->defs[static_cast<size_t>(position - 1)];
}

// Returns false so that a caller can set the reason and give up in one statement. A null error
// means the caller does not want the reason.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// The 1-based position of a class of the table, or 0.
int position_of(const ClassDefinition* cls, const ClassDefinition* defs, int count) {
  // std::less orders pointers even when they point into different arrays, where the plain <
  // operator promises nothing. A stray reference therefore yields 0 rather than a made-up
  // position.
  std::less<const ClassDefinition*> before;
  if (!cls || before(cls, defs) || !before(cls, defs + count)) return 0;
  return static_cast<int>(cls - defs) + 1;
}

bool write_string(ByteWriter& out, const char* text, size_t length, std::string* error) {
  // The length is read back as an int16, so 32767 bytes is the most that a string can have.
  if (length > 0x7FFF) return fail(error, "a string of " + std::to_string(length) + " bytes is too long");
  out.u16(static_cast<uint16_t>(length));
  // Mirrors read_string: a zero length has neither text nor NUL after it. This also lets a null
  // text pass when its length is 0.
  if (length == 0) return true;
  out.bytes(text, length);
  out.u8(0);
  return true;
}

// Longest chain of parents above class i; a cycle or a chain deeper than the limit is a
// fault. level is the number of classes on the path that led here.
int parent_depth(DataCursor& in, const ClassDatabase& db, size_t i, std::vector<int8_t>& state, std::vector<int>& depth,
                 int level) {
  const ClassDefinition& cls = db.defs[i];
  // state is 0 for an unvisited class, 1 for one on the current path and 2 for a finished one,
  // whose depth is reused. Meeting a 1 means that the walk has come back to a class it started
  // from, which is a cycle.
  if (state[i] == 2) return depth[i];
  if (state[i] == 1) in.fail("class %zu (%s) is its own ancestor", i + 1, cls.name);
  // Bounds the recursion itself on the way down, before any depth is known.
  if (level > kClassNestingMax) in.fail("class %zu (%s): parents nested deeper than %d", i + 1, cls.name, kClassNestingMax);
  state[i] = 1;
  int d = 0;
  for (int k = 0; k < cls.parent_count; ++k) {
    size_t p = static_cast<size_t>(cls.parents[k] - db.defs.data());
    int above = 1 + parent_depth(in, db, p, state, depth, level + 1);
    // Needed besides the level check because finished parents are not walked again. In a table
    // that lists parents first, level never gets past 1, and a chain of 33 shows up here alone, as
    // 1 + 32.
    if (above > kClassNestingMax)
      in.fail("class %zu (%s): parents nested deeper than %d", i + 1, cls.name, kClassNestingMax);
    if (above > d) d = above;
  }
  state[i] = 2;
  depth[i] = d;
  return d;
}

}  // namespace

char* ClassDatabase::text(std::string_view s) {
  // The copy sits in its own heap block, so the returned pointer stays good when texts_ grows and
  // moves its owners.
  auto copy = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(copy.get(), s.data(), s.size());
  copy[s.size()] = '\0';
  texts_.push_back(std::move(copy));
  return texts_.back().get();
}

ClassValue* ClassDatabase::value(int16_t tag) {
  // A deque does not move its elements when it grows at the end, so pointers to earlier values
  // hold while nested values are still being added.
  ClassValue& v = values_.emplace_back();
  v.tag = tag;
  return &v;
}

ClassValue** ClassDatabase::value_array(int n) {
  // make_unique clears the array, so its elements start as null. A count of 0 still gives a
  // non-null pointer, to an array without elements.
  value_arrays_.push_back(std::make_unique<ClassValue*[]>(static_cast<size_t>(n)));
  return value_arrays_.back().get();
}

int16_t* ClassDatabase::short_array(int n) {
  short_arrays_.push_back(std::make_unique<int16_t[]>(static_cast<size_t>(n)));
  return short_arrays_.back().get();
}

ClassDefinition** ClassDatabase::class_array(int n) {
  class_arrays_.push_back(std::make_unique<ClassDefinition*[]>(static_cast<size_t>(n)));
  return class_arrays_.back().get();
}

ClassVariable* ClassDatabase::add_variable(ClassDefinition* cls, int16_t id, ClassValue* value) {
  ClassVariable& var = variables_.emplace_back();
  var.id = id;
  var.value = value;
  // tail points at the link to fill in: the head of an empty list or the next field of the last
  // variable. Both cases then need the same store, and file order is kept.
  ClassVariable** tail = &cls->variables;
  while (*tail) tail = &(*tail)->next;
  *tail = &var;
  return &var;
}

ClassValue* read_class_value(DataCursor& in, ClassDatabase* db, const ClassDefinition* cls, int var_id, int depth) {
  size_t at = in.pos();
  // A variable's own value has depth 0, so depth 32 is still read and 33 is a fault. This keeps a
  // deeply nested image from exhausting the stack.
  if (depth > kClassNestingMax) in.fail("values nested deeper than %d at byte %zu", kClassNestingMax, at);
  int tag = in.u16();
  if (tag < kClassValueShort || tag > kClassValueClass)
    world_fatalf(1, "Invalid class variable tag %d in %s(%d)\n", tag, cls->name, var_id);
  // The value is created before its elements are read. The recursion below adds more values to the
  // same store without moving this one.
  ClassValue* v = db->value(static_cast<int16_t>(tag));
  switch (tag) {
    case kClassValueShort:
      v->data.short_value = in.i16();
      break;
    case kClassValueList:
    case kClassValueStruct: {
      // An element takes at least 4 bytes: a tag, then a short, count, length or position of two
      // bytes.
      int n = in.count16("element count", kMinValueBytes);
      v->count = static_cast<int16_t>(n);
      v->data.elements = db->value_array(n);
      for (int i = 0; i < n; ++i) v->data.elements[i] = read_class_value(in, db, cls, var_id, depth + 1);
      break;
    }
    case kClassValueShortArray: {
      int n = in.count16("element count", 2);
      v->count = static_cast<int16_t>(n);
      v->data.shorts = db->short_array(n);
      for (int i = 0; i < n; ++i) v->data.shorts[i] = in.i16();
      break;
    }
    case kClassValueLong:
      v->data.long_value = in.i32();
      break;
    case kClassValueString: {
      int n;
      // Unlike a class name, an empty string stays null here, with a count of 0. Code that uses
      // the text has to allow for that.
      v->data.text = read_string(in, db, &n);
      v->count = static_cast<int16_t>(n);
      break;
    }
    case kClassValueClass:
      // Just the address is stored. The class it points to may still be blank at this moment if it
      // comes later in the table.
      v->data.class_ref = read_class_position(in, db, "class reference");
      break;
  }
  return v;
}

void read_class_definition(DataCursor& in, ClassDatabase* db, int position) {
  ClassDefinition& cls = db->defs[static_cast<size_t>(position)];
  int length;
  char* name = read_string(in, db, &length);
  // An empty name becomes an owned "" because the fault messages here print the name with %s.
  cls.name = name ? name : db->text("");
  cls.id = in.i16();
  int parents = in.count16("parent count", 2);
  cls.parent_count = static_cast<int16_t>(parents);
  // The object type stands between the parent count and the parents themselves, so the reads must
  // keep this order.
  cls.concrete_index = in.i16();
  if (parents > 0) {
    cls.parents = db->class_array(parents);
    for (int k = 0; k < parents; ++k) cls.parents[k] = read_class_position(in, db, "parent");
  }
  for (;;) {
    // Any word with bit 15 ends the list, while the writer uses 0xFFFF. Variable ids therefore run
    // from 0 to 0x7FFF.
    uint16_t word = in.u16();
    if (word & kClassVarEnd) break;
    db->add_variable(&cls, static_cast<int16_t>(word), read_class_value(in, db, &cls, word, 0));
  }
}

void class_build_descendants(ClassDatabase* db) {
  const size_t n = db->defs.size();
  std::vector<std::vector<ClassDefinition*>> lists(n);
  // The stamp saves clearing the array for each class. SIZE_MAX cannot equal a class index, so
  // nothing counts as seen at the start.
  std::vector<size_t> seen(n, SIZE_MAX);  // stamped with the class whose ancestors are walked
  std::vector<size_t> stack;
  // Walks upwards from each concrete class instead of down from the abstract ones, since records
  // know their parents alone. Going through the table in order leaves each list in table order.
  for (size_t c = 0; c < n; ++c) {
    ClassDefinition& cls = db->defs[c];
    if (cls.concrete_index == 0 || cls.parent_count == 0) continue;
    // Every abstract class that cls derives from: its abstract parents and, through them
    // only, theirs.
    stack.assign(1, c);
    while (!stack.empty()) {
      const ClassDefinition& at = db->defs[stack.back()];
      stack.pop_back();
      for (int k = 0; k < at.parent_count; ++k) {
        size_t p = static_cast<size_t>(at.parents[k] - db->defs.data());
        // A concrete parent is neither given the class nor walked through. The stamp handles
        // diamonds: if a class has two abstract parents that share a grandparent, the grandparent
        // lists it once.
        if (seen[p] == c || db->defs[p].concrete_index != 0) continue;
        seen[p] = c;
        lists[p].push_back(&cls);
        stack.push_back(p);
      }
    }
  }
  for (size_t a = 0; a < n; ++a) {
    ClassDefinition& cls = db->defs[a];
    // Clearing both fields first lets the lists be built again on the same table.
    cls.descendant_count = 0;
    cls.descendants = nullptr;
    if (cls.concrete_index != 0 || lists[a].empty()) continue;
    const int count = static_cast<int>(lists[a].size());
    cls.descendants = db->class_array(count);
    std::memcpy(cls.descendants, lists[a].data(), lists[a].size() * sizeof(ClassDefinition*));
    cls.descendant_count = static_cast<int16_t>(count);
  }
}

void class_database_read(const char* file, const uint8_t* data, size_t size, ClassDatabase* db) {
  DataCursor in(file, data, size);
  // A class takes at least a name length, id, parent count, type and the end word.
  const int count = in.u16();
  // Five words make 10 bytes, so 3 classes need at least 30. Checking this first keeps a bad count
  // from causing a large allocation.
  if (static_cast<size_t>(count) * 10 > in.remaining())
    in.fail("%d classes do not fit the %zu bytes left", count, in.remaining());
  // The table gets its full size before the first record, because parents and class references are
  // stored as pointers into it. Growing it later would leave them dangling.
  db->defs.assign(static_cast<size_t>(count), ClassDefinition{});
  for (int i = 0; i < count; ++i) read_class_definition(in, db, i);
  in.expect_end();

  // The parent graph can be checked only after the last record, since a parent may stand later in
  // the table than its child. The descendant lists follow once cycles are ruled out.
  std::vector<int8_t> state(static_cast<size_t>(count), 0);
  std::vector<int> depth(static_cast<size_t>(count), 0);
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) parent_depth(in, *db, i, state, depth, 0);
  class_build_descendants(db);
}

// Writes the tag and then the payload, recursing for elements. Bytes go out before later checks
// run, so after a false result out holds a partial record and must not be used.
bool write_class_value(ByteWriter& out, const ClassValue& v, const ClassDefinition* defs, int count,
                       std::string* error) {
  out.u16(static_cast<uint16_t>(v.tag));
  switch (v.tag) {
    case kClassValueShort:
      out.i16(v.data.short_value);
      return true;
    case kClassValueList:
    case kClassValueStruct:
      if (v.count < 0) return fail(error, "negative element count");
      out.u16(static_cast<uint16_t>(v.count));
      for (int i = 0; i < v.count; ++i)
        if (!v.data.elements[i] || !write_class_value(out, *v.data.elements[i], defs, count, error)) {
          // A nested failure has already set its own reason; a null element has none yet.
          if (!v.data.elements[i]) fail(error, "a missing element");
          return false;
        }
      return true;
    case kClassValueShortArray:
      if (v.count < 0) return fail(error, "negative element count");
      out.u16(static_cast<uint16_t>(v.count));
      for (int i = 0; i < v.count; ++i) out.i16(v.data.shorts[i]);
      return true;
    case kClassValueLong:
      out.i32(v.data.long_value);
      return true;
    case kClassValueString:
      if (v.count < 0 || (v.count > 0 && !v.data.text)) return fail(error, "a string without its text");
      return write_string(out, v.data.text, static_cast<size_t>(v.count), error);
    case kClassValueClass: {
      int position = position_of(v.data.class_ref, defs, count);
      if (!position) return fail(error, "a class reference outside the table");
      out.u16(static_cast<uint16_t>(position));
      return true;
    }
  }
  return fail(error, "value tag " + std::to_string(v.tag) + " is not 1-7");
}

bool write_class_definition(ByteWriter& out, const ClassDefinition& cls, const ClassDefinition* defs, int count,
                            std::string* error) {
  const char* name = cls.name ? cls.name : "";
  if (!write_string(out, name, std::strlen(name), error)) return false;
  out.i16(cls.id);
  if (cls.parent_count < 0) return fail(error, std::string(name) + ": negative parent count");
  out.u16(static_cast<uint16_t>(cls.parent_count));
  out.i16(cls.concrete_index);
  for (int k = 0; k < cls.parent_count; ++k) {
    int position = position_of(cls.parents[k], defs, count);
    if (!position) return fail(error, std::string(name) + ": a parent outside the table");
    out.u16(static_cast<uint16_t>(position));
  }
  for (const ClassVariable* var = cls.variables; var; var = var->next) {
    // Such an id would read back as the end of the variables and cut the record short.
    if (var->id < 0) return fail(error, std::string(name) + ": variable id " + std::to_string(var->id) + " has bit 15");
    if (!var->value) return fail(error, std::string(name) + ": a variable without a value");
    out.u16(static_cast<uint16_t>(var->id));
    if (!write_class_value(out, *var->value, defs, count, error)) {
      // Puts the class and the variable in front of the reason, as in "Name(3): a missing
      // element".
      if (error) *error = std::string(name) + "(" + std::to_string(var->id) + "): " + *error;
      return false;
    }
  }
  out.u16(0xFFFF);
  return true;
}

bool class_database_write(ByteWriter& out, const ClassDefinition* defs, int count, std::string* error) {
  // The count and the positions are 16-bit words, so 65535 classes is the limit.
  if (count < 0 || count > 0xFFFF) return fail(error, "a table of " + std::to_string(count) + " classes");
  out.u16(static_cast<uint16_t>(count));
  for (int i = 0; i < count; ++i)
    if (!write_class_definition(out, defs[i], defs, count, error)) return false;
  return true;
}
