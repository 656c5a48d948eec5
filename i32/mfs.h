// Resource libraries (.RES): up to 16 open libraries, named records found by an
// 8.3 key, and one shared cache that every record read lands in. The data that
// DerefLink returns lives only until the next DerefLink anywhere in the program.
// A loose file in a local data folder can stand in for a record (see MfsSetHooks).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "host/hostfile.h"

constexpr int kMfsMaxLibraries = 16;
constexpr uint32_t kMfsMagic = 0x4C494232;      // "2BIL" in file order
constexpr int kMfsNewHeaderSize = 10;            // count, directory offset, magic
constexpr int kMfsOldHeaderSize = 6;             // count, directory offset
constexpr int kMfsNewEntrySize = 20;             // offset, 12-byte key, two unused u16
constexpr int kMfsOldEntrySize = 12;             // offset, 8-byte name
constexpr uint32_t kMfsMaxRecordSize = 0x40000;  // the largest record any read takes
constexpr int kMfsMinCacheKb = 256;
constexpr int kMfsFirstLocalNumber = 4001;       // numbers of local-file slots

// Key of a path: bytes 0-7 the name (cut at 8), 8-10 the extension, 11-15 zero.
using MfsKey = std::array<uint8_t, 16>;
MfsKey MfsNameKey(std::string_view path);
// Case-insensitive comparison of the first `width` key bytes (8 old format, 12 new).
bool MfsKeyEqual(const uint8_t* a, const uint8_t* b, int width);

// What MfsFindEntry hands out. A library record's slot is the same element for the
// library's whole life, so callers may keep the pointer.
struct MfsSlot {
  int16_t source = 0;    // 0 a library record, -1 a local file
  uint16_t number = 0;   // record number (1-based), or a running number for a local file
  int record = 0;        // the record number again, for a library record
  std::string path;      // the local file's path, for a local file
  uint32_t size = 0;     // bytes
};

// One directory entry as read from the file (both formats).
struct MfsEntry {
  uint32_t offset = 0;
  uint8_t key[12] = {};  // old format: the name in bytes 0-7, the rest zero
  uint16_t unused_a = 0, unused_b = 0;
};

struct MfsLibrary {
  std::unique_ptr<FILE, HostFileCloser> file;  // null when opening failed
  uint16_t count = 0;
  bool new_format = false;
  std::vector<MfsEntry> entries;  // `count` entries
  std::string name;               // the file name as passed at opening
  uint32_t directory_offset = 0;  // also the end of the last record
  uint32_t base_offset = 0;
  int last_hit = 0;  // new format: where the next search begins
  int mode = 0;      // stored, no effect
  std::vector<MfsSlot> slots;  // one per record, never reallocated once open
};

// Allocates the shared cache (kilobytes x 1024, at least 256 KB); frees any old one.
uint8_t* MfsSetLimits(int kilobytes, int unused);
// Opens a library in the next free place; its id 1-16, or 0.
int MfsOpenLibrary(int mode, const char* file_name);
// Same over an already open stream, which the library then owns (tests use memory streams).
int MfsOpenLibraryStream(int mode, FILE* stream, const char* file_name);
MfsSlot* MfsFindEntry(int library_id, const char* path);
// Reads the slot's data whole into the cache; null for a null slot. Its length is slot->size.
uint8_t* DerefLink(int library_id, MfsSlot* slot);
void MfsAllocSlot(int library_id, MfsSlot* slot);
uint8_t* MfsDerefName(int library_id, const char* path);
void MfsFreeCache();
[[noreturn]] void MfsFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* MfsLibraryName(const MfsLibrary* library);
MfsLibrary* Get_Mfs_Lib(int library_id);
void Load_Library(MfsLibrary* library, const char* file_name);
void Read_Library_Header(MfsLibrary* library, FILE* file, const char* file_name);
int Find_Library_Record(MfsLibrary* library, const char* path);
FILE* Open_Library_Record(MfsLibrary* library, int index, uint32_t* out_size);
FILE* MfsOpenLooseFile(const char* path);
FILE* MfsLooseFileHandle();

// The game's side. `find_local` returns the path of a local copy of a name, or null
// (it lists the local data folders); `before_fatal` runs before a fatal exit with its message
// (the game's shutdown, which tells the player and may end the program itself). Either may be
// null.
using MfsFindLocalFn = const char* (*)(const char* name);
using MfsBeforeFatalFn = void (*)(const char* message);
void MfsSetHooks(MfsFindLocalFn find_local, MfsBeforeFatalFn before_fatal);

// Closes every library, forgets the local slots and frees the cache (the game never
// does; tests and fuzzing start afresh with it).
void MfsCloseAll();
// Number of directory key comparisons since the last MfsCloseAll.
long MfsKeyCompares();
// Number of open libraries.
int MfsOpenCount();
// Bytes of the shared cache (0 when there is none).
size_t MfsCacheSize();
