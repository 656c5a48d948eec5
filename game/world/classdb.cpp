// The loaded class database and its queries.
#include "classdb.h"

#include <cstring>
#include <new>
#include <unordered_set>

#include "fatal.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "objects.h"
#include "shell/out_of_memory.h"

// Keeps the one installed class database and answers lookups by type, name, inheritance and random
// choice. Loading parses a record into a fresh database and installs it in a single step, which
// also repoints the global array and count that the queries scan. Those two are views into the
// database, so class pointers obtained before an install or a free must not be used after it.
// Failed lookups by type or name, and bad element references, end in a fatal error, while the
// other queries return null or 0.
ClassDefinition* g_class_defs = nullptr;
int g_class_count = 0;

namespace {

ClassDatabase g_class_db;

using Visited = std::unordered_set<const ClassDefinition*>;

// Searches depth first: the class's own variables, then each parent in order, so a class's own
// variable hides an inherited one with the same id. The shared visited set keeps a parent reached
// by two paths from being searched twice.
ClassVariable* find_variable(const ClassDefinition* cls, int id, Visited& visited) {
  if (!visited.insert(cls).second) return nullptr;  // searched in full already
  for (ClassVariable* var = cls->variables; var; var = var->next)
    if (var->id == id) return var;
  for (int k = 0; k < cls->parent_count; ++k)
    if (ClassVariable* var = find_variable(cls->parents[k], id, visited)) return var;
  return nullptr;
}

bool derives_from(const ClassDefinition* cls, const ClassDefinition* ancestor, Visited& visited) {
  for (int k = 0; k < cls->parent_count; ++k) {
    const ClassDefinition* parent = cls->parents[k];
    if (parent == ancestor) return true;
    // Only abstract parents, whose concrete index is 0, are climbed further. A concrete parent is
    // compared with the ancestor, but its own parents are not looked at.
    if (parent->concrete_index == 0 && visited.insert(parent).second && derives_from(parent, ancestor, visited))
      return true;
  }
  return false;
}

void log_abstract_classes() {
  FILE* log = gfx_debug_log(3);
  if (!log) return;
  for (int i = 0; i < g_class_count; ++i) {
    const ClassDefinition& cls = g_class_defs[i];
    if (cls.concrete_index != 0) continue;
    if (cls.descendant_count == 0) {
      i_fprintf(log, "abstract class %s (%d) has no concrete subclasses\n", cls.name, cls.id);
      continue;
    }
    i_fprintf(log, "abstract class %s (%d) has %d concrete subclass%s:\n", cls.name, cls.id, cls.descendant_count,
              cls.descendant_count == 1 ? "" : "es");
    for (int k = 0; k < cls.descendant_count; ++k)
      i_fprintf(log, "%s (id = %d)\n", cls.descendants[k]->name, cls.descendants[k]->id);
  }
}

}  // namespace

void class_database_install(ClassDatabase&& db) {
  // The move comes first, because the pointer and count must be taken from the database in its
  // final place. An empty one gives null and 0, so the scans find nothing.
  g_class_db = std::move(db);
  g_class_defs = g_class_db.defs.empty() ? nullptr : g_class_db.defs.data();
  g_class_count = static_cast<int>(g_class_db.defs.size());
}

int class_list_load(const char* name) {
  size_t size;
  const uint8_t* data = world_record(name, &size);
  if (!data) world_fatalf(1, "Failed to open %s\n", name);
  // Parsing goes into a local database, so running out of memory midway leaves the installed one
  // untouched.
  try {
    // The library's cache is shared; the parser works on a copy of its own.
    std::vector<uint8_t> copy(data, data + size);
    ClassDatabase db;
    class_database_read(name, copy.data(), copy.size(), &db);
    class_database_install(std::move(db));
  } catch (const std::bad_alloc&) {
    out_of_memory("CLASS", __LINE__);
    return 0;
  }
  log_abstract_classes();
  return 1;
}

void class_list_after_load() {}

void class_list_free() { class_database_install(ClassDatabase{}); }

ClassDefinition* class_by_type(int object_type) {
  for (int i = 0; i < g_class_count; ++i)
    if (g_class_defs[i].concrete_index == object_type) return &g_class_defs[i];
  // The model file name only enriches the error message; the bounds test keeps an unknown type
  // from reading past the name table.
  const char* model = "";
  if (g_class_names && object_type >= 0 && object_type < g_class_record_count)
    model = g_class_names[object_type].model_file;
  world_fatalf(1, "No class found for %d(%s)\n", object_type, model);
}

ClassDefinition* class_find_by_name(const char* name) {
  for (int i = 0; i < g_class_count; ++i)
    if (std::strcmp(g_class_defs[i].name, name) == 0) return &g_class_defs[i];
  world_fatalf(1, "No class found for %s\n", name);
}

ClassVariable* class_find_variable(const ClassDefinition* cls, int id) {
  if (!cls) return nullptr;
  Visited visited;
  return find_variable(cls, id, visited);
}

int class_derives_from(const ClassDefinition* cls, const ClassDefinition* ancestor) {
  if (!cls) return 0;
  Visited visited;
  return derives_from(cls, ancestor, visited) ? 1 : 0;
}

// Takes a position in the class array, not a class id. A concrete class gives its own index
// without a draw, an abstract one gives a random concrete descendant, and 0 means there is nothing
// to pick.
int class_random_concrete(int position) {
  if (position < 0 || position >= g_class_count) return 0;
  const ClassDefinition& cls = g_class_defs[position];
  if (cls.concrete_index != 0) return cls.concrete_index;
  if (cls.descendant_count == 0) return 0;
  return cls.descendants[crt_rand() % cls.descendant_count]->concrete_index;
}

// A value of another kind has no elements to give.
ClassValue* class_list_at(const ClassValue* list, int i) {
  if (!list || list->tag != kClassValueList || i < 0 || i >= list->count)
    world_fatal(-1, "Bounds overflow in Class list reference\n");
  return list->data.elements[i];
}

ClassValue* class_struct_at(const ClassValue* structure, int i) {
  // The tag is checked as well as the index, so a list passed here is fatal even when the index
  // would fit.
  if (!structure || structure->tag != kClassValueStruct || i < 0 || i >= structure->count)
    world_fatal(-1, "Element overflow in Class structure reference\n");
  return structure->data.elements[i];
}
