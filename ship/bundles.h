// A commander's saved games: the bundle "PLAYER<slot>.sg<n>" keeps the record, the crew, the
// career log and the save game of one moment, and the profile names file "PLAYER<slot>.pro"
// keeps the ten bundles' names. Both come from disk untrusted: the readers check every length
// and section before anything is taken, and the writers replace a file only once its new
// bytes are wholly on disk.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i32/bytes.h"

class PlayerShip;

constexpr int kCommanderSlots = 10;
constexpr int kBundleSlots = 10;
constexpr int kBundleNameMax = 31;      // characters kept in memory
constexpr int kBundleNameWritten = 25;  // characters a name is written with
constexpr const char* kBundleFree = "<AVAILABLE>";
constexpr const char* kBundleFreeOld = "<BLANK>";  // what the older roster wrote
constexpr const char* kBundleUnnamed = "UNNAMED";  // a kept bundle whose name does not read
constexpr const char* kLogEnd = "<END OF LOG>";
constexpr int kLogRecordMax = 255;  // a log record with its NUL

// A commander slot 0-9.
bool commander_slot_ok(int slot);
// Whether a file's name (its folder left out) is one of commander slot s's: "player<s>." and
// more, in any letter case.
bool commander_slot_file(const std::string& name, int slot);

// The save folder as the game and the data builder make it: the game's names spell it either way
// ("save\player0.sav", "SAVE\PLAYER0.CMD"), and either finds it.
constexpr const char* kSaveFolder = "save";
// The commanders' save folder, in the home directory.
std::string save_folder_path();

// The files of commander slot s in the home directory's save folder.
std::string commander_file_path(int slot, const std::string& extension);
std::string profile_names_path(int slot);
std::string bundle_path(int slot, int n);
std::string career_log_path(int slot);

// Writes the bytes to the file and through to the disk: the errno of a failure, else 0.
int write_file_synced(const std::string& path, const std::vector<uint8_t>& bytes);

// The largest a commander's files can be: a larger one is damaged, and is not read. The crew
// lists, the career log and the world grow with a career; their bounds lie far above what any
// career writes. (The record's own size is kPlayerImageSize.)
constexpr long long kCrewListsMost = 16ll << 20;
constexpr long long kCareerLogMost = 16ll << 20;
constexpr long long kWorldMost = 64ll << 20;
// Ten records of a length byte and at most 255 characters.
constexpr long long kProfileNamesMost = kBundleSlots * 256;
// A saved game: the record, its crew lists, a log and a world.
long long bundle_most();

// ---- Profile names ----

struct ProfileNames {
  char names[kBundleSlots][kBundleNameMax + 1];
};
// Ten "<AVAILABLE>" names.
ProfileNames free_profile_names();
// Ten records {length byte, text}: a length above 31 keeps 31 characters, a record the data
// ends in and the ones after it read as "<AVAILABLE>".
ProfileNames read_profile_names(ByteReader& r);
// Each name with at most 25 characters.
void write_profile_names(ByteWriter& w, const ProfileNames& names);
// "<AVAILABLE>" and "<BLANK>" mark a free bundle slot.
bool profile_name_free(const char* name);
// A name that names a kept bundle: not empty, not a free slot's mark, and only characters a
// name field takes (which the screens' font draws).
bool profile_name_reads(const char* name);
// A typed name as it is stored: its first 25 characters up to the last that is neither blank
// nor a control character.
std::string stored_bundle_name(const char* typed);

// ---- Bundles ----

struct Bundle {
  std::vector<uint8_t> image;       // the record image, plain, with its checksum word
  std::vector<uint8_t> crew_lists;  // as PLAYER<slot>.CML holds them
  std::vector<std::string> log;     // the career log's records without their NULs
  std::vector<uint8_t> save_game;   // the save game's bytes, empty without one
};

// The record's image as the record file holds it before scrambling, its checksum word that of
// the scrambled image.
std::vector<uint8_t> bundle_image(const PlayerShip& ship);
// A bundle of the record: its image and crew lists, no log and no save game yet.
Bundle bundle_of_record(const PlayerShip& ship);
// The career log's NUL-ended records; a record cut by the end of the data is left out, a
// longer one than the bundle takes is cut.
std::vector<std::string> read_log_records(const std::vector<uint8_t>& bytes);
void write_log_records(ByteWriter& w, const std::vector<std::string>& records);

void write_bundle(ByteWriter& w, const Bundle& bundle);
// Reads and checks a whole bundle: the image's size, checksum and fields, the crew lists
// through their reader, log records of at most 255 bytes ending in "<END OF LOG>". On success
// *ship is a new record holding the bundle's commander; otherwise false with the fault, and
// nothing is kept.
bool read_bundle(const std::vector<uint8_t>& bytes, Bundle* bundle, std::unique_ptr<PlayerShip>* ship,
                 std::string* fault);
