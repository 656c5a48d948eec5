// A physical planet's object file pof\<planet>.pof: a header with the chain ends of each map
// number, then 24-byte records of generated surface objects, each linked to the next and the
// previous record of its map. The scripts append objects to it (zveAutoGenObj); the global
// generation writes a whole file. Nothing reads the records back into the ground.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "zve/zve.h"
#include "zve/zvecfg.h"

class ByteReader;
class ByteWriter;
struct PlacedObject;

constexpr uint32_t kZvePofMagic = 0xFF123456;
constexpr uint32_t kZvePofVersion = 3;
constexpr int kZvePofMaps = 16;          // map numbers 0..15
constexpr int kZvePofStoredMaps = 8;     // the header on disk keeps the chain ends of maps 0..7
constexpr int kZvePofPlanetSize = 9;
constexpr int kZvePofTextSize = 243;
constexpr size_t kZvePofHeaderBytes = 396;
constexpr size_t kZvePofRecordBytes = 24;
constexpr int kZvePofMaxCount = 4096;    // objects one script call may insert (12 id bits a map)
constexpr int32_t kZveGlobalAgFirstId = 10800;

struct ZvePofHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t closed;                 // 1 when the file was closed properly, 0 while open
  uint32_t next_id;
  char planet[kZvePofPlanetSize];
  char text[kZvePofTextSize];      // reserved
  uint64_t first[kZvePofMaps];     // file position of each map's first record, 0 empty
  uint64_t last[kZvePofMaps];      // and of its last
};

struct ZvePofRecord {
  int32_t x, y;        // 16.16 map units within the map
  int32_t type_id;     // the object descriptor's
  int32_t id;
  uint32_t next;       // file position of the next record of the same map, 0 at the end
  uint32_t previous;   // and of the previous one, 0 for the first
};

// The header image: chain ends of maps 0..7 as low word then high word; reading leaves
// maps 8..15 empty.
void write_zve_pof_header(ByteWriter& w, const ZvePofHeader& h);
void read_zve_pof_header(ByteReader& r, ZvePofHeader& h);
void write_zve_pof_record(ByteWriter& w, const ZvePofRecord& rec);
void read_zve_pof_record(ByteReader& r, ZvePofRecord& rec);
// A fresh header: magic, version 3, the closed flag, next id, the planet name, chains empty.
ZvePofHeader zvePofNewHeader(const char* planet, uint32_t closed, uint32_t next_id);

// The current object file and its header; null while none is open.
extern FILE* g_zve_pof_file;
extern ZvePofHeader g_zve_pof_header;

// Primary path + "pof\" + name, ".pof" added unless the name holds it.
std::string zvePofPath(const char* planet);
// True when the name can become a file name of the pof folder: not empty, no separator, no "..".
bool zvePofNameSafe(const char* planet);

// Creates (empties) the file, writes a fresh open header (closed flag 0) and returns it; a
// file that cannot be created is fatal.
FILE* zvePofCreateFile(const char* planet, ZvePofHeader* h);
// Opens the file for reading and writing with its header marked open on disk; null when it
// does not open, is no .pof file, was not closed properly or holds chain ends outside it. A
// version other than 3 is fatal.
FILE* zvePofOpenFile(const char* planet, ZvePofHeader* h);
// What makes the planet's file fatal to open, read without a change: "<file>: Invalid .POF
// version ..." naming the file in the run folder; "" when none (a missing file among them).
std::string zvePofVersionFault(const char* planet);
// zvePofClose(file, header), declared in zve.h for the tear-down: closed flag 1, the header
// rewritten, the file closed; with neither, the current object file. 1 closed, else 0.

// Appends the object's record to map m's chain: 1, or 0 when the file refuses it.
int zvePofAppendObject(const PlacedObject& o, int map, FILE* f, ZvePofHeader* h);
// The 24-byte record at the stream's position: 1, or 0 when short or when its next or
// previous position lies outside the file's records.
int zvePofReadRecord(ZvePofRecord* rec, FILE* f);

// The scripts' insertion of count objects of the type (0: a random 0..10) into map m of the
// planet's file, at cell (x, y) or random cells: the next object id, or 0 when refused.
int zveAutoGenObj(const char* planet, const char* type, int map, int count, int x, int y);
// A whole new object file for the planet from its density and seed.
void zveDoGlobalAg(const ZvePhysicalPlanet* planet);
