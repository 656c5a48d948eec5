// Resource libraries: opening, directory search, local copies and the shared cache.
#include "mfs.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <list>

#include "console.h"
#include "host/hostfile.h"

namespace {

// Filled from the front: g_mfs_open_count is also the index of the next free element, and a
// library's id is its index plus 1.
std::array<MfsLibrary, kMfsMaxLibraries> g_mfs_libraries;
int g_mfs_open_count = 0;
std::unique_ptr<uint8_t[]> g_mfs_cache;
size_t g_mfs_cache_size = 0;
int g_mfs_abort = 0;  // set while a fatal error is being handled

// The local-file candidate of the last search, one at a time.
std::string g_mfs_loose_path;
// Stays open until the next search or MfsCloseAll. A non-empty g_mfs_loose_path goes with an open
// file here.
std::unique_ptr<FILE, HostFileCloser> g_mfs_loose_file;

// Slots of local files, one per distinct path; std::list keeps their addresses.
std::list<MfsSlot> g_mfs_local_slots;
// Starts one below the first local number because it is incremented before use.
int g_mfs_local_counter = kMfsFirstLocalNumber - 1;

MfsFindLocalFn g_mfs_find_local = nullptr;
MfsBeforeFatalFn g_mfs_before_fatal = nullptr;
long g_mfs_compares = 0;

// Builds the little-endian value byte by byte, so neither alignment nor the host's byte order
// matters.
uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Folds only ASCII a to z, independent of the locale; other bytes compare as they are.
uint8_t fold(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

// Length of an open stream, or -1.
long long stream_length(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  // Puts the position back, so measuring does not disturb a read in progress.
  std::fseek(f, here, SEEK_SET);
  return end;
}

bool entry_matches(const MfsLibrary& lib, int index, const MfsKey& key) {
  ++g_mfs_compares;
  // Old-format keys are compared on the 8 name bytes only, so there the extension plays no part in
  // a match.
  return MfsKeyEqual(lib.entries[index].key, key.data(), lib.new_format ? 12 : 8);
}

uint32_t record_size(const MfsLibrary& lib, int index) {
  // The directory stores no sizes: a record ends where the next begins, and the last ends at the
  // directory. Offsets 100 and 250 with the directory at 400 give 150 bytes each. This relies on
  // the ascending order checked in Read_Library_Header.
  uint32_t end = index + 1 < lib.count ? lib.entries[index + 1].offset : lib.directory_offset;
  return end - lib.entries[index].offset;
}

}  // namespace

// Builds the search key: name in bytes 0 to 7, extension from byte 8, the rest zero. Case is kept,
// since MfsKeyEqual folds it.
MfsKey MfsNameKey(std::string_view path) {
  MfsKey key{};
  size_t sep = path.find_last_of("/\\:");
  size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  std::string_view name = path.substr(start), ext;
  // Only a dot among the last four characters starts an extension.
  size_t dot = path.rfind('.');
  // In "MAPS/LEVEL1.DAT" the dot is at 11 and the size 15, so "DAT" is the extension. In "a.data"
  // the dot is too far from the end, so the whole text is the name. A dot in a directory part lies
  // before start and is ignored.
  if (dot != std::string_view::npos && dot >= start && dot + 4 >= path.size()) {
    name = path.substr(start, dot - start);
    ext = path.substr(dot + 1);
  }
  // Longer names are cut, so two names that share their first 8 characters get the same name part.
  for (size_t i = 0; i < name.size() && i < 8; ++i) key[i] = uint8_t(name[i]);
  for (size_t i = 0; i < ext.size() && i < 3; ++i) key[8 + i] = uint8_t(ext[i]);
  return key;
}

// The zero padding is compared too, so "MAP" does not match "MAPS".
bool MfsKeyEqual(const uint8_t* a, const uint8_t* b, int width) {
  for (int i = 0; i < width; ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Either hook may be null: without find_local no local file is found, and without before_fatal the
// message is just printed.
void MfsSetHooks(MfsFindLocalFn find_local, MfsBeforeFatalFn before_fatal) {
  g_mfs_find_local = find_local;
  g_mfs_before_fatal = before_fatal;
}

// Does not return: it ends the process with exit code 10. Callers rely on this and carry on after
// their checks as if the condition held.
void MfsFatal(const char* format, ...) {
  // Set before the hook runs, so a hook that calls MfsFreeCache leaves the cache in place.
  g_mfs_abort = 1;
  char message[1024];
  va_list ap;
  va_start(ap, format);
  // Longer messages are cut to 1023 characters plus the terminator.
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  if (g_mfs_before_fatal) g_mfs_before_fatal(message);
  size_t n = std::strlen(message);
  i_fprintf(stderr, "%s%s", message, (n && message[n - 1] == '\n') ? "" : "\n");
  std::fflush(stderr);
  std::exit(10);
}

// Sizes below the minimum are raised to it, and the second argument is ignored. Pointers returned
// earlier by this function or DerefLink become invalid.
uint8_t* MfsSetLimits(int kilobytes, int) {
  if (kilobytes < kMfsMinCacheKb) kilobytes = kMfsMinCacheKb;
  // The old buffer is freed before the new one is allocated, so the two never take up memory
  // together.
  g_mfs_cache.reset();
  g_mfs_cache_size = size_t(kilobytes) * 1024;
  g_mfs_cache.reset(new uint8_t[g_mfs_cache_size]);
  return g_mfs_cache.get();
}

void MfsFreeCache() {
  if (g_mfs_cache && !g_mfs_abort) g_mfs_cache.reset();
  if (!g_mfs_abort) g_mfs_cache_size = 0;
}

const char* MfsLibraryName(const MfsLibrary* library) { return library->name.c_str(); }

// A valid id gives a pointer even if no library is open there; callers must check its file.
MfsLibrary* Get_Mfs_Lib(int library_id) {
  if (library_id < 1 || library_id > kMfsMaxLibraries) return nullptr;
  return &g_mfs_libraries[library_id - 1];
}

// Fills the library from a stream whose library data starts at base_offset. A malformed header or
// directory ends the program, so on return the entries can be used without further range checks on
// their offsets.
void Read_Library_Header(MfsLibrary* library, FILE* file, const char* file_name) {
  uint8_t header[kMfsNewHeaderSize];
  if (std::fseek(file, long(library->base_offset), SEEK_SET) != 0 ||
      std::fread(header, 1, sizeof header, file) != sizeof header)
    MfsFatal("Error reading header for library %s.\n", host_run_name(file_name).c_str());
  // Header layout: the record count in bytes 0 and 1, the directory offset in 2 to 5, the magic in
  // 6 to 9.
  library->count = get_u16(header);
  library->directory_offset = get_u32(header + 2);
  // The format follows from the magic alone; it decides both entry width and key width.
  library->new_format = get_u32(header + 6) == kMfsMagic;
  library->name = file_name;
  const int entry_size = library->new_format ? kMfsNewEntrySize : kMfsOldEntrySize;
  const uint32_t header_size = library->new_format ? kMfsNewHeaderSize : kMfsOldHeaderSize;

  // The whole directory must lie inside the file.
  const long long length = stream_length(file);
  // Summed in 64 bits, so a large offset in the header cannot wrap round and pass the length test.
  const long long dir_end =
      (long long)library->base_offset + library->directory_offset + (long long)library->count * entry_size;
  std::vector<uint8_t> raw(size_t(library->count) * entry_size);
  if (length < 0 || dir_end > length || library->directory_offset < header_size ||
      std::fseek(file, long(library->base_offset + library->directory_offset), SEEK_SET) != 0 ||
      std::fread(raw.data(), 1, raw.size(), file) != raw.size())
    MfsFatal("Error reading header records from library %s.\n", host_run_name(file_name).c_str());

  library->entries.assign(library->count, MfsEntry{});
  // Starting from the header size makes the first record begin after the header. Equal
  // neighbouring offsets are accepted and mean an empty record.
  uint32_t previous = header_size;
  for (int i = 0; i < library->count; ++i) {
    const uint8_t* p = raw.data() + size_t(i) * entry_size;
    MfsEntry& e = library->entries[i];
    e.offset = get_u32(p);
    // An old-format entry fills only the first 8 key bytes.
    std::memcpy(e.key, p + 4, library->new_format ? 12 : 8);
    if (library->new_format) {
      e.unused_a = get_u16(p + 16);
      e.unused_b = get_u16(p + 18);
    }
    // Records lie between the header and the directory, in ascending order, so every
    // size is non-negative and every read stays inside the file.
    if (e.offset < previous || e.offset > library->directory_offset)
      MfsFatal("Bad record offsets in library %s.\n", host_run_name(file_name).c_str());
    previous = e.offset;
  }
}

void Load_Library(MfsLibrary* library, const char* file_name) {
  if (!library || !file_name) MfsFatal("NULL pointer passed to Load_Library.");
  library->base_offset = 0;
  library->file.reset(host_fopen(file_name, "rb"));
  // A file that cannot be opened is not fatal: the null file tells finish_open to report 0. A file
  // that opens with bad contents is fatal.
  if (!library->file) return;
  i_printf("File %d is %s\n", fileno(library->file.get()), file_name);
  Read_Library_Header(library, library->file.get(), file_name);
}

namespace {

// Completes both ways of opening: it gives each record a slot and returns the library's id, or
// clears the element and returns 0, leaving it free for the next open.
int finish_open(MfsLibrary& library) {
  if (!library.file) {
    library = MfsLibrary{};
    return 0;
  }
  library.slots.assign(library.count, MfsSlot{});
  for (int i = 0; i < library.count; ++i) {
    // Numbers run from 1; the count comes from 16 bits, so i + 1 fits in uint16_t.
    library.slots[i].number = uint16_t(i + 1);
    library.slots[i].record = i + 1;
  }
  library.last_hit = 0;
  // The raised count is the id: the library at index 0 gets 1, as Get_Mfs_Lib expects.
  return ++g_mfs_open_count;
}

}  // namespace

int MfsOpenLibrary(int mode, const char* file_name) {
  if (g_mfs_open_count >= kMfsMaxLibraries) return 0;
  MfsLibrary& library = g_mfs_libraries[g_mfs_open_count];
  library = MfsLibrary{};
  library.mode = mode;
  Load_Library(&library, file_name);
  return finish_open(library);
}

int MfsOpenLibraryStream(int mode, FILE* stream, const char* file_name) {
  // Ownership is taken before the checks, so the stream is closed even when the open is refused;
  // the caller must not close it.
  std::unique_ptr<FILE, HostFileCloser> owned(stream);
  if (g_mfs_open_count >= kMfsMaxLibraries || !stream || !file_name) return 0;
  MfsLibrary& library = g_mfs_libraries[g_mfs_open_count];
  library = MfsLibrary{};
  library.mode = mode;
  library.file = std::move(owned);
  Read_Library_Header(&library, library.file.get(), file_name);
  return finish_open(library);
}

FILE* MfsOpenLooseFile(const char* path) {
  // The previous candidate is dropped first, so a failed search leaves no stale file or path for
  // MfsFindEntry to pick up.
  g_mfs_loose_file.reset();
  g_mfs_loose_path.clear();
  const char* local = g_mfs_find_local ? g_mfs_find_local(path) : nullptr;
  if (!local) return nullptr;
  std::string found = local;  // the finder's buffer is reused by its next call
  g_mfs_loose_file.reset(host_fopen(found, "rb"));
  if (!g_mfs_loose_file) return nullptr;
  // Recorded only after the file has opened, so an empty path reliably means no local file.
  g_mfs_loose_path = std::move(found);
  return g_mfs_loose_file.get();
}

// Borrowed: the next search closes it.
FILE* MfsLooseFileHandle() { return g_mfs_loose_file.get(); }

// Returns the record index, or -1 when the library has no match. An old-format match that also has
// a local file returns -i - 2, so index 0 gives -2 and index 3 gives -5, clear of -1. In the new
// format the library's record wins over a local file.
int Find_Library_Record(MfsLibrary* library, const char* path) {
  if (!library || !path) MfsFatal("Find_Library_Record called with NULL pointer.");
  if (!library->file) MfsFatal("Find_Library_Record(%s) called with closed library.", path);
  // Run on every search, even when a record matches, because MfsFindEntry reads the file and path
  // it leaves behind.
  const bool local = MfsOpenLooseFile(path) != nullptr;
  const MfsKey key = MfsNameKey(path);
  const int count = library->count;
  if (!library->new_format) {
    for (int i = 0; i < count; ++i)
      if (entry_matches(*library, i, key)) return local ? -i - 2 : i;
    return -1;
  }
  // Records read in directory order are found at the first comparison.
  if (library->last_hit > 0 && library->last_hit < count &&
      entry_matches(*library, library->last_hit, key))
    return library->last_hit++;
  // The fallback scans from the start and takes the first match, then notes the record after it as
  // the next guess. After the last record the guess equals count, which the test above rules out.
  for (int i = 0; i < count; ++i) {
    if (entry_matches(*library, i, key)) {
      library->last_hit = i + 1;
      return i;
    }
  }
  return -1;
}

// Returns the library's own stream, positioned at the record, so the caller must not close it.
// *out_size is written only on success.
FILE* Open_Library_Record(MfsLibrary* library, int index, uint32_t* out_size) {
  if (!library) MfsFatal("NULL pointer passed to Open_Library_Record (%p rec %u).",
                         static_cast<void*>(library), unsigned(index));
  if (!library->file) MfsFatal("Attempt to open record %d in a closed library file.", index);
  if (index < 0 || index >= library->count) return nullptr;
  FILE* f = library->file.get();
  if (std::fseek(f, long(library->entries[index].offset + library->base_offset), SEEK_SET) != 0)
    return nullptr;
  *out_size = record_size(*library, index);
  return f;
}

// Resolves a path to a library record, a local copy standing in for a record, or a purely local
// file; null when there is none of these. No contents are loaded here.
MfsSlot* MfsFindEntry(int library_id, const char* path) {
  if (library_id < 1 || library_id > kMfsMaxLibraries)
    MfsFatal("Bad thread id in MfsFindEntry(%d, \"%s\")", library_id, path ? path : "(null)");
  MfsLibrary* library = Get_Mfs_Lib(library_id);
  const int r = Find_Library_Record(library, path);
  if (r >= 0) {
    MfsSlot& slot = library->slots[r];
    // Reset because an earlier search may have pointed this slot at a local copy.
    slot.source = 0;
    slot.number = uint16_t(r + 1);
    slot.record = r + 1;
    slot.path.clear();
    slot.size = record_size(*library, r);
    return &slot;
  }
  const long long local_length =
      g_mfs_loose_file ? stream_length(g_mfs_loose_file.get()) : -1;
  // An unknown length counts as 0, and one beyond 32 bits is held at the maximum.
  const uint32_t local_size =
      local_length < 0 ? 0 : local_length > 0xffffffffLL ? 0xffffffffu : uint32_t(local_length);
  if (r < -1) {  // an old-format record with a local copy: the copy stands in
    // Undoes the encoding of Find_Library_Record: -5 gives slot 3, whose number is 4.
    MfsSlot& slot = library->slots[-r - 2];
    slot.source = -1;
    slot.path = g_mfs_loose_path;
    slot.number = uint16_t(-r - 1);
    slot.size = local_size;
    return &slot;
  }
  if (g_mfs_loose_path.empty()) return nullptr;
  // A path seen before gets its existing slot, so its address and number stay the same until
  // MfsCloseAll.
  for (MfsSlot& slot : g_mfs_local_slots)
    if (slot.path == g_mfs_loose_path) return &slot;
  MfsSlot slot;
  slot.source = -1;
  slot.path = g_mfs_loose_path;
  slot.number = uint16_t(++g_mfs_local_counter);
  slot.size = local_size;
  g_mfs_local_slots.push_front(std::move(slot));
  return &g_mfs_local_slots.front();
}

// Reads the slot's contents to the start of the shared cache, over whatever was there. Failures
// are fatal.
void MfsAllocSlot(int library_id, MfsSlot* slot) {
  if (!slot) MfsFatal("NULL slot passed to MfsAllocSlot");
  if (!g_mfs_cache) MfsFatal("DerefLink without any cache memory!");
  if (slot->source < 0) {
    // Opened afresh from the stored path, since the candidate of the search may since have been
    // replaced.
    std::unique_ptr<FILE, HostFileCloser> f(host_fopen(slot->path, "rb"));
    if (!f) MfsFatal("Can't open %s (out of file handles?)", slot->path.c_str());
    const long long length = stream_length(f.get());
    if (length < 0 || length > kMfsMaxRecordSize)
      MfsFatal("File '%s' to big to read into MFS buffer.\n", slot->path.c_str());
    // The file may have changed since the search: the slot tells what was read.
    slot->size = uint32_t(std::fread(g_mfs_cache.get(), 1, size_t(length), f.get()));
    return;
  }
  MfsLibrary* library = Get_Mfs_Lib(library_id);
  if (library && (slot->record < 1 || slot->record > library->count))
    MfsFatal("AllocSlot: Bad record number (%d)\n", slot->record);
  uint32_t size = 0;
  // Slot records count from 1, directory indexes from 0. A null library also ends here, as
  // Open_Library_Record treats it as fatal.
  FILE* f = Open_Library_Record(library, slot->record - 1, &size);
  if (!f) MfsFatal("AllocSlot: Bad record number (%d)\n", slot->record);
  if (size > kMfsMaxRecordSize) {
    char what[300];
    std::snprintf(what, sizeof what, "lib %s, rec %d", library->name.c_str(), slot->record - 1);
    MfsFatal("File '%s' to big to read into MFS buffer.\n", what);
  }
  // A short read is fatal for a library record, while a local file just records the smaller size.
  if (std::fread(g_mfs_cache.get(), 1, size, f) != size)
    MfsFatal("Error reading record %d from library %s.\n", slot->record - 1, host_run_name(library->name).c_str());
}

// The result points into the shared cache and holds only until the next load, so a caller that
// needs two resources at once must copy the first.
uint8_t* DerefLink(int library_id, MfsSlot* slot) {
  if (!slot) return nullptr;
  if (!g_mfs_cache) MfsFatal("DerefLink without any cache memory!");
  MfsAllocSlot(library_id, slot);
  return g_mfs_cache.get();
}

uint8_t* MfsDerefName(int library_id, const char* path) {
  // A path that is not found passes through as a null slot and comes back as null, not as a fatal
  // error.
  return DerefLink(library_id, MfsFindEntry(library_id, path));
}

// Returns the module to its starting state, except that the hooks stay set. Slots, library names
// and cache pointers handed out before are invalid afterwards.
void MfsCloseAll() {
  for (MfsLibrary& library : g_mfs_libraries) library = MfsLibrary{};
  g_mfs_open_count = 0;
  g_mfs_local_slots.clear();
  g_mfs_local_counter = kMfsFirstLocalNumber - 1;
  g_mfs_loose_file.reset();
  g_mfs_loose_path.clear();
  g_mfs_abort = 0;
  g_mfs_cache.reset();
  g_mfs_cache_size = 0;
  g_mfs_compares = 0;
}

long MfsKeyCompares() { return g_mfs_compares; }
int MfsOpenCount() { return g_mfs_open_count; }

size_t MfsCacheSize() { return g_mfs_cache ? g_mfs_cache_size : 0; }
