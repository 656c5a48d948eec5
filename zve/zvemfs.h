// The terrain engine's resource-file front end: records of its two libraries copied into
// memory files (the 3D library's type) that read like disk files, the .cfg files that may be
// plain disk files instead, and the PCX reader over them. Every failure to open a record ends
// the program through the engine's fatal exit, with the record's name in the message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "i32/pcx.h"
#include "k3d/k3dmfs.h"

// The ring of memory files: the n-th open takes record n mod 64.
constexpr int kZveMemFiles = 64;
extern K3dMemFile g_zve_mem_files[kZveMemFiles];
extern int g_zve_next_mem_file;

// How .cfg files are read, fixed at the first zveCfgOpen of the process.
enum class ZveCfgSource { kUndecided, kLibrary, kDisk };
extern ZveCfgSource g_zve_cfg_source;

// A memory file of the record named by the path's last component (after its last backslash),
// from the engine library, else the tools library. A record not found, a record that cannot be
// read and a ring whose next file is still open are fatal. The mode is not used.
K3dMemFile* MFSfopen(const char* path, const char* mode);
// Frees the buffer and clears the file; 0.
int zveMemClose(K3dMemFile* f);
// The next byte, a CR directly before an LF read as that LF; 0 at the end (a NUL byte of the
// record reads as 0 too, but is no end).
int zveMemGetc(K3dMemFile* f);
// A line as fgets reads it: up to count - 1 bytes, ending after an LF, NUL-terminated; null at
// the end. The record's last byte is delivered like any other.
char* zveMemGets(char* buffer, int count, K3dMemFile* f);
// size x count bytes copied and returned, or 0 with nothing copied when fewer remain.
size_t zveMemRead(void* dst, size_t size, size_t count, K3dMemFile* f);
// 0, or 1 when the file is no open memory file or (to set) the position lies past its end.
int zveMemSetPos(K3dMemFile* f, const int64_t* position);
int zveMemGetPos(K3dMemFile* f, int64_t* position);

// A memory file of the name, or a disk file in the working directory when USE_MFS begins with
// "0" at the first call (disk: null when it does not open).
K3dMemFile* zveCfgOpen(const char* name, const char* mode);
// The memory-file operation or the C stream operation. A disk line ending in CR LF reads as
// ending in LF, as a memory file gives it.
int zveCfgClose(K3dMemFile* f);
char* zveCfgGets(char* buffer, int count, K3dMemFile* f);
int zveCfgGetc(K3dMemFile* f);
size_t zveCfgRead(void* dst, size_t size, size_t count, K3dMemFile* f);
int zveCfgSetPos(K3dMemFile* f, const int64_t* position);
int zveCfgGetPos(K3dMemFile* f, int64_t* position);

// Reads the 128-byte header at the file's position into the image; false (nothing changed)
// when fewer bytes remain.
bool zvePcxReadHeader(v_Pcx* image, K3dMemFile* f);
// Run-length decodes image_size pixels from the file's position into the image's buffer; a
// run past the last pixel is cut there, and pixels the data does not reach are 0.
void zvePcxDecode(K3dMemFile* f, v_Pcx* image);
// Decodes the PCX record of the path into the image: (ymax - ymin + 1) x (xmax - xmin + 1)
// pixels, the image's buffer allocated or resized to that (a malloc block of image_size
// bytes). 1 when it is a version 5 PCX, else 0; also 0, the image unchanged, when the header
// is short or its extents are empty or more than the data can hold. The palette is not read.
int zveLoadPcx(const char* path, v_Pcx* image);
