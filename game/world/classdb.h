// The class database "objclass.dat": a table of class definitions with names, ids,
// parents and typed variables that say how objects of a class are equipped. Concrete
// classes describe one object type of objects.dat; abstract ones group them. Loaded once
// at start-up, read-only until the shutdown frees it. The object initialiser, the factory
// and the spawners query it; the data builder writes the file through the same image code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ByteWriter;
class DataCursor;
struct ClassDefinition;

// Value tags of the file.
constexpr int16_t kClassValueShort = 1;
constexpr int16_t kClassValueList = 2;        // elements: values
constexpr int16_t kClassValueShortArray = 3;  // elements: int16
constexpr int16_t kClassValueStruct = 4;      // elements: values
constexpr int16_t kClassValueLong = 5;
constexpr int16_t kClassValueString = 6;
constexpr int16_t kClassValueClass = 7;       // a reference to a class of the table

// Variable ids that the factory and the object initialiser read.
constexpr int16_t kClassVarGuns = 1;       // list: the projectile class of each gun
constexpr int16_t kClassVarTurrets = 2;    // list: the projectile class of each turret
constexpr int16_t kClassVarMagazine = 3;   // list of {count, missile class}
constexpr int16_t kClassVarFighters = 4;   // list of {count, fighter class}
constexpr int16_t kClassVarPods = 8;       // list: the class of each escape pod

// A word with this bit ends a class's variables in the file.
constexpr uint16_t kClassVarEnd = 0x8000;

// Limits of what the loader accepts: nested values and chains of parents.
constexpr int kClassNestingMax = 32;

// A variable's value. The file's 32-bit data word is pointer-sized here.
struct ClassValue {
  int16_t tag = 0;    // kClassValue*
  int16_t count = 0;  // elements of a list, short array or structure; a string's length
  union {
    ClassValue** elements;       // kClassValueList, kClassValueStruct (first: {} clears the word)
    int16_t* shorts;             // kClassValueShortArray
    char* text;                  // kClassValueString; null for the empty string
    ClassDefinition* class_ref;  // kClassValueClass
    int16_t short_value;         // kClassValueShort
    int32_t long_value;          // kClassValueLong
  } data = {};
};

struct ClassVariable {
  ClassVariable* next = nullptr;
  int16_t id = 0;
  ClassValue* value = nullptr;
};

struct ClassDefinition {
  char* name = nullptr;                    // never null once loaded ("" for an empty name)
  int16_t id = 0;
  int16_t concrete_index = 0;              // the object type it describes; 0 abstract
  int16_t parent_count = 0;
  int16_t descendant_count = 0;            // concrete descendants of an abstract class
  ClassDefinition** parents = nullptr;     // file order
  ClassDefinition** descendants = nullptr; // table order
  ClassVariable* variables = nullptr;      // file order
};

extern ClassDefinition* g_class_defs;
extern int g_class_count;

// ---- the interface of the Part's class list ----

// Loads "objclass.dat" from library 4. A missing record ends the program ("Failed to open
// %s"), so do a bad file ("<file>: <fault>") and a value tag outside 1-7, all with code 1.
int class_list_load(const char* name);
void class_list_after_load();
void class_list_free();

// The class that describes an object type; none ends the program.
ClassDefinition* class_by_type(int object_type);
// The first class of that name (case counts); none ends the program.
ClassDefinition* class_find_by_name(const char* name);
// The class's own variable of that id, else the first found in its parents, depth first.
ClassVariable* class_find_variable(const ClassDefinition* cls, int id);
// 1 when a parent is the ancestor or an abstract parent derives from it.
int class_derives_from(const ClassDefinition* cls, const ClassDefinition* ancestor);
// The object type of the class at that table position, or of a random concrete
// descendant (crt_rand); 0 for an abstract class without any and outside the table.
int class_random_concrete(int position);
// Element i of a list or a structure; an index outside it ends the program (code -1).
ClassValue* class_list_at(const ClassValue* list, int i);
ClassValue* class_struct_at(const ClassValue* structure, int i);

// ---- the table and its file image ----

// Owns a class table and everything its records point to.
class ClassDatabase {
 public:
  std::vector<ClassDefinition> defs;  // sized once; records point into it

  // An owned copy of the bytes with a NUL after them.
  char* text(std::string_view s);
  ClassValue* value(int16_t tag);
  // An array of n values, or of n shorts, for a value of that count.
  ClassValue** value_array(int n);
  int16_t* short_array(int n);
  ClassDefinition** class_array(int n);
  // Appends a variable at the tail of the class's list.
  ClassVariable* add_variable(ClassDefinition* cls, int16_t id, ClassValue* value);

 private:
  std::deque<ClassValue> values_;
  std::deque<ClassVariable> variables_;
  std::vector<std::unique_ptr<char[]>> texts_;
  std::vector<std::unique_ptr<ClassValue*[]>> value_arrays_;
  std::vector<std::unique_ptr<int16_t[]>> short_arrays_;
  std::vector<std::unique_ptr<ClassDefinition*[]>> class_arrays_;
};

// Reads a whole objclass.dat image into db and builds the descendant lists. Faults end
// in the start-up loaders' data-error exit, naming the file; a tag outside 1-7 ends the
// program through world_fatal with the Part's message.
void class_database_read(const char* file, const uint8_t* data, size_t size, ClassDatabase* db);
// The per-record halves of the image.
ClassValue* read_class_value(DataCursor& in, ClassDatabase* db, const ClassDefinition* cls, int var_id, int depth);
void read_class_definition(DataCursor& in, ClassDatabase* db, int position);

// Writes the image of a table. False (and the reason) when a record cannot be stored: a
// reference outside the table, a variable id with bit 15, a count or length beyond int16.
bool class_database_write(ByteWriter& out, const ClassDefinition* defs, int count, std::string* error);
bool write_class_value(ByteWriter& out, const ClassValue& value, const ClassDefinition* defs, int count,
                       std::string* error);
bool write_class_definition(ByteWriter& out, const ClassDefinition& cls, const ClassDefinition* defs, int count,
                            std::string* error);

// The descendant lists of every abstract class (load step 4).
void class_build_descendants(ClassDatabase* db);
// Makes db the loaded table (the globals point into it); what was loaded is freed.
void class_database_install(ClassDatabase&& db);
