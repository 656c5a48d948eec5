// The mission file VORKssmm.MIS of an assembled mission: the autogen records and debris
// fields, the timed events, the scenario steps and per region the placed objects
// with their scripts. Regions, navigation items and classes are resolved by name against the
// readable world tables.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mission_script.h"

struct MissionWorld {
  struct Nav {
    int region = 0;
    int id = 0;
  };
  std::vector<std::string> regions;         // locale names by region index
  std::map<std::string, Nav> nav;           // navigation items by name
  std::map<std::string, int> object_types;  // objects.tsv names
  std::map<std::string, int> classes;       // classes.tsv names
};

// The world of connect.tsv, objects.tsv and classes.tsv; false with the reason in *error.
bool mission_world_read(const std::string& connect_tsv, const std::string& objects_tsv,
                        const std::string& classes_tsv, MissionWorld* world, std::string* error);

// The mission file's bytes; false with "file:line: reason" in *error for a name that does not
// resolve or a placed object without a start record.
bool mission_file_bytes(const MissionSource& mission, const MissionWorld& world, const std::string& file_name,
                        std::vector<uint8_t>* out, std::string* error);
