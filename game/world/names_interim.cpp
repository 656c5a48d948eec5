// Interim object names until the names and titles are in: an object other than the own craft
// is called by the name its mission gave it, else (and an own craft always) by its class's
// display name, or its model's name when the class has none, without any prefix. Kills score
// nothing yet. Of the name tables only those of the races and castes are built.
#include "world/names.h"

#include <string>

#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "shell/language.h"
#include "world/alliance.h"

const char* object_plain_name(const SpaceObject* object) {
  if (!object) return "";
  // The own craft go by their class until they are named by their records.
  if (object_is_dynamic(object) && !object_is_own_craft(static_cast<const DynamicObject*>(object))) {
    const char* given = static_cast<const DynamicObject*>(object)->script_text[kScriptDisplayName];
    if (given && *given) return given;
  }
  if (g_class_names && object->object_type < g_class_record_count) {
    const char* name = g_class_names[object->object_type].display_name;
    if (name && *name) return name;
  }
  return object->model && object->model->name ? object->model->name : "";
}

const char* object_name(const SpaceObject* object) { return object_plain_name(object); }

int g_bases_captured = 0;

void kill_merit(DynamicObject*, SpaceObject*) {}

namespace {
constexpr const char* kRaceTokens[kRaces - 1] = {"INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE",
                                                 "INFO_R_KAN", "INFO_R_MAN", "INFO_R_ZEL", "INFO_R_VAL", "INFO_R_FAL",
                                                 "INFO_R_ZER", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_AST"};
constexpr const char* kCasteTokens[kCastes + 3] = {
    "INFO_U_MIL", "INFO_U_EXP", "INFO_U_COL", "INFO_U_SCI",      "INFO_U_EAR",        "INFO_U_POL",
    "INFO_U_RAI", "INFO_U_INS", "INFO_U_ASS", "INFO_U_DIP",      "INFO_U_MER",        "INFO_U_PAR",
    "INFO_U_HAC", "INFO_U_TRA", "INFO_U_CRI", "INFO_U_COM",      "INFO_U_JOU",        "INFO_U_WOR",
    "INFO_U_TOU", "INFO_U_HAZ", "INFO_U_HARMLESS", "INFO_U_AGGRESSIVE", "INFO_U_ANYCASTE"};
// Copies: a language loaded later replaces the texts translate() gave.
std::string g_race_names[kRaces];
std::string g_caste_names[kCastes + 3];
}  // namespace

void name_tables_init() {
  for (int r = 0; r < kRaces - 1; ++r) g_race_names[r] = translate(kRaceTokens[r]);
  for (int c = 0; c < kCastes + 3; ++c) g_caste_names[c] = translate(kCasteTokens[c]);
}

const char* caste_name(int caste) {
  return caste >= 0 && caste < kCastes + 3 ? g_caste_names[caste].c_str() : "";
}

const char* race_name(int race) {
  return race >= 0 && race < kRaces ? g_race_names[race].c_str() : "";
}
