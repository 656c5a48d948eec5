// The 3D library's resource-file front end: the resource libraries the host hands over, and
// memory files, each a library record copied into a buffer of its own and read through a few
// stdio-like calls. Files are found by their bare name in the first library that holds it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct MfsSlot;

constexpr int kK3dMaxLibraries = 64;     // library ids, and search paths
constexpr int kK3dSearchPathMax = 255;   // characters of a search path kept
constexpr int kK3dMemFiles = 512;        // the ring of memory files

// A memory file: a library record copied into an owned buffer. The terrain engine's .cfg
// files may instead be plain disk streams; such a file holds the stream and no slot.
struct K3dMemFile {
  uint8_t* _ptr = nullptr;    // the next byte to read
  uint8_t* _base = nullptr;   // the owned buffer holding the whole record
  MfsSlot* slot = nullptr;    // the record's library slot; non-null while open
  uint32_t _bufsize = 0;      // bytes in the buffer
  FILE* stream = nullptr;     // an open disk file in place of a record (owned)
};

extern int g_k3d_library_count;
extern int g_k3d_libraries[kK3dMaxLibraries];  // library ids, searched in this order
extern int g_k3d_search_path_count;
extern std::string g_k3d_search_paths[kK3dMaxLibraries];  // recorded, read by nothing
extern K3dMemFile g_k3d_mem_files[kK3dMemFiles];
extern int g_k3d_next_mem_file;

// Appends each non-zero id; past 64 ids the rest are dropped (logged).
void k3dSetMfsHandles(int first, int second);
// A name containing ".res" opens that library (the handle count, or 0 when it does not
// open); any other name is a search path (their count). 0 once 64 search paths are held.
int k3dAddLibrary(const char* name);

// A memory file of the record named by the path's last component, or null (logged) when no
// library has it or when the ring's next file is still open. The mode is not used.
K3dMemFile* k3dMFSfopen(const char* path, const char* mode);
// size x count bytes, or 0 with nothing read when fewer remain.
size_t k3dMFSfread(void* dst, size_t size, size_t count, K3dMemFile* f);
// The next byte, a CR directly before an LF read as that LF; 0 at the end.
int k3dMFSfgetc(K3dMemFile* f);
// A line up to and including its LF, or size - 1 characters, then a NUL; null at the end.
char* k3dMFSfgets(char* buffer, int size, K3dMemFile* f);
// Only from the end (origin 2) with an offset of -size..0: 0. Anything else 1, position kept.
int k3dMFSfseek(K3dMemFile* f, long offset, int origin);
// The position from the start; 1 when the file is not open (or, to set, past its end).
int k3dMFSfgetpos(K3dMemFile* f, int64_t* pos);
int k3dMFSfsetpos(K3dMemFile* f, const int64_t* pos);
// Frees the buffer and clears the record; it stays in the ring.
void k3dMFSfclose(K3dMemFile* f);

// Forgets the libraries and search paths and closes every memory file (tests).
void k3dResetMemFiles();
