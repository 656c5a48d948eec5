// The terrain engine's start-up, state and end: its keys of the INI file, its log zve.log, its
// two resource libraries, the descriptor tables read from zve.cfg (zvecfg.h), its fatal exit
// and its tear-down. The game starts it once from terrain_init, before the first frame.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct PlacedObject;
struct ZvePofHeader;

// The log, open only when ZVELOG begins with "1"; every log line of the engine goes here.
extern FILE* g_zve_log;

// Path prefixes, each ending in a backslash: primary from home= (such as C:\GAMES\), alternate
// from cdrom= (always holding a colon, such as D:\). Opened through host_drive_path.
extern std::string g_zve_primary_path;
extern std::string g_zve_alternate_path;
constexpr size_t kZveLibraryNameMax = 12;   // characters of zvefiles= kept
constexpr size_t kZveToolsNameMax = 255;    // characters of toolsres= kept
extern std::string g_zve_library_name;      // zvefiles=
extern std::string g_zve_tools_name;        // toolsres=, empty when absent
// Resource library ids (1..16), 0 while not open.
extern int g_zve_engine_library;
extern int g_zve_tools_library;

// Texture slots by texture id: the allocated pixel block and the start of its pixels inside
// a 64 KB page, both the marker while the slot has no pixels.
constexpr int kZveTextureSlots = 3328;
constexpr uintptr_t kZveNoPixels = 0xFF123456;
struct ZveTextureSlot {
  uintptr_t block;
  uintptr_t pixels;
};
extern ZveTextureSlot g_zve_texture_slots[kZveTextureSlots];

// Placed objects by cell, row-major 256 x 256 list heads.
constexpr int kZveGridSide = 256;
extern PlacedObject* g_zve_object_grid[kZveGridSide * kZveGridSide];

// While set, reading a map also places its objects into the object grid.
extern int g_zve_place_objects;
// Set by the tear-down, which then never runs again.
extern int g_zve_shut_down;

constexpr const char* kZveLibraryVersion = "3.2g";
constexpr const char* kZveK3dVersion = "3.5";

// The whole start-up: log, INI keys, libraries, zve.cfg into the tables. Any failure is fatal.
void zveInitialize(const char* ini_name);
// Reads cdrom=, home=, zvefiles= and toolsres= from the INI file (else dhtools.ini) and builds
// the two paths; logs the configuration.
void zveConfigure(const char* ini_name);
// The same from an open INI stream, which stays open; a refusal names the file as `ini_name`.
void zveReadIniKeys(FILE* ini, const char* ini_name = ".ini file");
// Opens zve.cfg, reads it into the tables and class lists (both passes) and closes it; the
// engine library must be open. The part of the start-up after the libraries.
void zveReadConfig();
// Frees everything the engine holds; once only.
void zveShutdown();
// The engine's fatal exit: input released, log closed, cache and engine freed, then the
// program-wide fatal exit ("FATAL ERROR, ZVE: <message>", exit code 1).
[[noreturn]] void zveFatalError(const char* message);
// The same with a printf format.
[[noreturn]] void zveFatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text unchanged to the log and flushes it, when the log is open.
void zveLog(const char* text);
// A formatted log line, when the log is open.
void zveLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 0..n: crt_rand() / 32767.0 x n, truncated; n only when crt_rand() gives 32767.
int zveRandom(int n);

// Later parts of the engine that the tear-down calls.
void zveRemoveAllObjects();   // frees every placed object of the window grid
void zveFreeTileMap();        // the entered physical planet's tile map
void zveFreeOverlayCache();   // the pixels of the 16 overlay cache entries
// Closes the object file with its header (zvepof.h); with neither, the current object file
// when one is open. 1 when a file was closed.
int zvePofClose(FILE* f = nullptr, ZvePofHeader* h = nullptr);

// Every engine global back to its start (tests, the data builder, fuzzing): tables and memory
// files freed, the log closed, libraries forgotten (not closed), the .cfg switch undecided.
void zveResetGlobals();
