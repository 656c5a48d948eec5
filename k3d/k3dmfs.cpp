// Library handles, search paths and the ring of memory files.
#include "k3d/k3dmfs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "i32/console.h"
#include "i32/mfs.h"
#include "k3d/k3dfile.h"

// Serves files out of resource libraries as if they were opened from disk. Registered library ids
// are searched in order, and the entry found is copied to a heap buffer owned by one record of a
// fixed ring. The read, seek and position functions then move that record's _ptr within the copy
// until k3dMFSfclose frees it. Search paths are only stored here; k3dMFSfopen looks in the
// libraries alone.
int g_k3d_library_count = 0;
int g_k3d_libraries[kK3dMaxLibraries];
int g_k3d_search_path_count = 0;
std::string g_k3d_search_paths[kK3dMaxLibraries];
// Callers hold pointers into this array, so after a close the same pointer may come to stand for a
// later file.
K3dMemFile g_k3d_mem_files[kK3dMemFiles];
int g_k3d_next_mem_file = 0;

namespace {

// Zero means no library. The order of adding is the search order, and duplicates are kept.
void add_handle(int id) {
  if (id == 0) return;
  if (g_k3d_library_count >= kK3dMaxLibraries) {
    i_fprintf(g_k3d_log, "K3DMFS:  library handle %d dropped, %d held\n", id, kK3dMaxLibraries);
    return;
  }
  g_k3d_libraries[g_k3d_library_count++] = id;
}

// Only ids of libraries that are open: the library layer ends the program for any other.
bool library_open(int id) {
  const MfsLibrary* library = Get_Mfs_Lib(id);
  return library && library->file;
}

// Needs _ptr between _base and _base + _bufsize; past the end the unsigned result would turn huge.
size_t remaining(const K3dMemFile* f) {
  return f->_bufsize - static_cast<size_t>(f->_ptr - f->_base);
}

// A record that holds only a stream does not count as open for the memory functions.
bool is_open(const K3dMemFile* f) { return f && f->slot && f->_base; }

// The log's %x takes an unsigned int, so a 64-bit pointer is cut to its low half.
unsigned low_word(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void k3dSetMfsHandles(int first, int second) {
  add_handle(first);
  add_handle(second);
  i_fprintf(g_k3d_log, "K3DMFS:  got MFS handles (%d,%d)from external source\n", first, second);
}

// Returns the length of the list the name belongs to, not a library id; 0 means failure.
int k3dAddLibrary(const char* name) {
  if (!name || g_k3d_search_path_count >= kK3dMaxLibraries) return 0;
  if (std::strstr(name, ".res")) {
    MfsSetLimits(128, 0);
    const int id = MfsOpenLibrary(0, name);
    if (!id) return 0;
    add_handle(id);
    i_fprintf(g_k3d_log, "K3DMFS:  MFS library \"%s (%d)\" opened\n", name, id);
    return g_k3d_library_count;
  }
  // A longer path is cut to the limit, not refused.
  g_k3d_search_paths[g_k3d_search_path_count++].assign(name,
                                                       strnlen(name, kK3dSearchPathMax));
  return g_k3d_search_path_count;
}

// The mode is ignored. Only the text after the last backslash is looked up, so "a\b.3d" searches
// for "b.3d".
K3dMemFile* k3dMFSfopen(const char* path, const char*) {
  if (!path) return nullptr;
  const char* slash = std::strrchr(path, '\\');
  const char* key = slash ? slash + 1 : path;

  MfsSlot* slot = nullptr;
  const uint8_t* data = nullptr;
  for (int i = 0; i < g_k3d_library_count; ++i) {
    const int id = g_k3d_libraries[i];
    if (!library_open(id)) continue;
    slot = MfsFindEntry(id, key);
    if (!slot) continue;
    data = DerefLink(id, slot);
    // The first library holding the key decides, even if its data pointer turns out null.
    break;
  }
  if (!data) {
    i_fprintf(g_k3d_log, "k3dMFSfopen(): could not get data pointer from MFS for:%s\n", key);
    return nullptr;
  }
  K3dMemFile* f = &g_k3d_mem_files[g_k3d_next_mem_file];
  // Reusing a file still open would free a buffer its reader still holds.
  if (f->slot || f->stream) {
    i_fprintf(g_k3d_log, "k3dMFSfopen(): all %d memory files are open, %s not opened\n",
              kK3dMemFiles, key);
    return nullptr;
  }
  const uint32_t size = slot->size;
  // malloc(0) may return null, which would look like a failed allocation, so an empty entry still
  // gets one byte.
  f->_base = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!f->_base) k3dFatalError("k3dMFSfopen(): could not allocate file buffer memory");
  if (size) std::memcpy(f->_base, data, size);
  f->slot = slot;
  f->_ptr = f->_base;
  f->_bufsize = size;
  i_fprintf(g_k3d_log, "$k3dMFS$ link to %s established and de-referenced\n", key);
  i_fprintf(g_k3d_log, "$k3dMFS$ _ptr:%x _base:%x _bufsize:%d\n", low_word(f->_ptr),
            low_word(f->_base), static_cast<int>(f->_bufsize));
  // Reached only on success, so a failed open does not use up a turn in the ring.
  g_k3d_next_mem_file = (g_k3d_next_mem_file + 1) % kK3dMemFiles;
  return f;
}

// Returns bytes, not items, and reads all or nothing: asking for 3 items of 4 bytes with 10 left
// returns 0 and leaves the position alone.
size_t k3dMFSfread(void* dst, size_t size, size_t count, K3dMemFile* f) {
  if (!is_open(f) || (count && size > SIZE_MAX / count)) return 0;
  const size_t n = size * count;
  if (n > remaining(f)) return 0;
  if (n) std::memcpy(dst, f->_ptr, n);
  f->_ptr += n;
  return n;
}

// A CR LF pair comes back as one LF; a lone CR is passed on. The end gives 0, not EOF, so it looks
// the same as a zero byte.
int k3dMFSfgetc(K3dMemFile* f) {
  if (!is_open(f)) return 0;
  const size_t left = remaining(f);
  if (left == 0) return 0;
  if (left >= 2 && f->_ptr[0] == '\r' && f->_ptr[1] == '\n') ++f->_ptr;
  return *f->_ptr++;
}

// With size 4, "ab\r\n" fits as "ab\n" and its NUL, since the pair counts as one character. Size 1
// yields an empty string and reads nothing.
char* k3dMFSfgets(char* buffer, int size, K3dMemFile* f) {
  if (!is_open(f) || !buffer || size < 1 || remaining(f) == 0) return nullptr;
  int n = 0;
  while (n < size - 1 && remaining(f) > 0) {
    const int c = k3dMFSfgetc(f);
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return buffer;
}

// Takes offsets back from the end only: -20 in a file of 100 bytes goes to 80. Failure returns 1
// and does not move.
int k3dMFSfseek(K3dMemFile* f, long offset, int origin) {
  if (!is_open(f) || origin != SEEK_END) return 1;
  if (offset > 0 || offset < -static_cast<long>(f->_bufsize)) return 1;
  f->_ptr = f->_base + f->_bufsize + offset;
  return 0;
}

int k3dMFSfgetpos(K3dMemFile* f, int64_t* pos) {
  if (!is_open(f) || !pos) return 1;
  *pos = f->_ptr - f->_base;
  return 0;
}

// Positions are raw byte offsets, CRs included, and the end itself is allowed.
int k3dMFSfsetpos(K3dMemFile* f, const int64_t* pos) {
  if (!is_open(f) || !pos || *pos < 0 || *pos > static_cast<int64_t>(f->_bufsize)) return 1;
  f->_ptr = f->_base + *pos;
  return 0;
}

// Clearing the record is what frees its place in the ring, and it makes a second close do nothing.
void k3dMFSfclose(K3dMemFile* f) {
  if (!f) return;
  std::free(f->_base);
  if (f->stream) std::fclose(f->stream);
  *f = K3dMemFile{};
}

// Forgets the library ids without closing the libraries; pointers still held now refer to closed
// records.
void k3dResetMemFiles() {
  for (K3dMemFile& f : g_k3d_mem_files) k3dMFSfclose(&f);
  g_k3d_next_mem_file = 0;
  g_k3d_library_count = 0;
  for (std::string& path : g_k3d_search_paths) path.clear();
  g_k3d_search_path_count = 0;
}
