// Memory files of the engine's libraries, the .cfg switch and the PCX reader.
#include "zve/zvemfs.h"

#include <cstdlib>
#include <cstring>

#include "host/hostfile.h"
#include "i32/bytes.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "k3d/k3dfile.h"
#include "zve/zve.h"

// Copies library records into heap buffers and hands them out as files from a fixed ring, so
// callers read them as streams. MFSfopen finds a record, takes the ring's next file, fills it and
// advances the ring. The zveCfg calls use the same ring, but their files may carry a C stream
// instead, and from_disk picks the branch for reads and positions. The PCX functions work straight
// on a file's pointer and size. A file has to be closed before the ring comes round to it again.
K3dMemFile g_zve_mem_files[kZveMemFiles];
int g_zve_next_mem_file = 0;
ZveCfgSource g_zve_cfg_source = ZveCfgSource::kUndecided;

namespace {

// Only ids of open libraries: the library layer ends the program for any other.
MfsSlot* find_in(int id, const char* key) {
  const MfsLibrary* library = Get_Mfs_Lib(id);
  // A library without an open file counts as a miss, so MFSfopen can still try the tools library.
  if (!library || !library->file) return nullptr;
  return MfsFindEntry(id, key);
}

unsigned low_word(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// The ring's next file, which must not be open still: reusing it would free a buffer its
// reader holds.
K3dMemFile* next_file(const char* key) {
  K3dMemFile* f = &g_zve_mem_files[g_zve_next_mem_file];
  // Library files set slot and disk files set stream, and both kinds share the ring. Only this one
  // entry is tested: with entry 5 still open, an open that reaches 5 is fatal even if the other 63
  // are closed.
  if (f->slot || f->stream)
    zveFatalErrorf("MFSfopen(): all %d memory files are open, cannot open: %s", kZveMemFiles, key);
  return f;
}

// Kept apart from next_file so that the index moves only once the entry is filled. After 63 it
// returns to 0.
void advance_ring() { g_zve_next_mem_file = (g_zve_next_mem_file + 1) % kZveMemFiles; }

bool from_disk(const K3dMemFile* f) { return f && f->stream; }

}  // namespace

K3dMemFile* MFSfopen(const char* path, const char*) {
  // Only a backslash separates components: data\x.cfg gives x.cfg, while a forward slash stays in
  // the key.
  const char* slash = path ? std::strrchr(path, '\\') : nullptr;
  const char* key = slash ? slash + 1 : path ? path : "";

  int id = g_zve_engine_library;
  MfsSlot* slot = find_in(id, key);
  if (!slot && g_zve_tools_library) {
    id = g_zve_tools_library;
    slot = find_in(id, key);
  }
  if (!slot) zveFatalErrorf("MFSfopen(): could not get MFS link to: %s", key);
  // The library's buffer lasts only until its next read: the record is copied.
  const uint8_t* data = DerefLink(id, slot);
  if (!data) zveFatalError("MFSfopen(): could not get data pointer from MFS");

  K3dMemFile* f = next_file(key);
  const uint32_t size = slot->size;
  // malloc(0) may return null, so an empty record gets one byte and null means failure only.
  f->_base = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!f->_base) zveFatalError("MFSfopen(): could not allocate file buffer memory");
  if (size) std::memcpy(f->_base, data, size);
  // Setting slot marks the entry as taken for next_file.
  f->slot = slot;
  f->_ptr = f->_base;
  f->_bufsize = size;
  zveLogf("$MFS$ link to %s established and de-referenced\n", key);
  zveLogf("$MFS$ _ptr:%x _base:%x _bufsize:%d\n", low_word(f->_ptr), low_word(f->_base),
          static_cast<int>(f->_bufsize));
  advance_ring();
  return f;
}

int zveMemClose(K3dMemFile* f) {
  k3dMFSfclose(f);
  return 0;
}

int zveMemGetc(K3dMemFile* f) { return k3dMFSfgetc(f); }

char* zveMemGets(char* buffer, int count, K3dMemFile* f) { return k3dMFSfgets(buffer, count, f); }

size_t zveMemRead(void* dst, size_t size, size_t count, K3dMemFile* f) {
  return k3dMFSfread(dst, size, count, f);
}

int zveMemSetPos(K3dMemFile* f, const int64_t* position) { return k3dMFSfsetpos(f, position); }

int zveMemGetPos(K3dMemFile* f, int64_t* position) { return k3dMFSfgetpos(f, position); }

K3dMemFile* zveCfgOpen(const char* name, const char* mode) {
  if (g_zve_cfg_source == ZveCfgSource::kUndecided) {
    const char* use = std::getenv("USE_MFS");
    // Only the first character counts: 0 and 01 choose the disk; an unset variable or 1 chooses
    // the library.
    if (use && use[0] == '0') {
      g_zve_cfg_source = ZveCfgSource::kDisk;
      zveLog("$MFS$  .cfg files will be read from disk\n");
    } else {
      g_zve_cfg_source = ZveCfgSource::kLibrary;
      zveLog("$MFS$  .cfg files will be read from MFS\n");
    }
  }
  if (g_zve_cfg_source == ZveCfgSource::kLibrary) return MFSfopen(name, mode);
  // Opened before a ring entry is taken, so a failed open leaves the ring as it was.
  FILE* stream = host_fopen(name ? name : "", mode);
  if (!stream) return nullptr;
  K3dMemFile* f = next_file(name);
  f->stream = stream;
  advance_ring();
  return f;
}

int zveCfgClose(K3dMemFile* f) { return zveMemClose(f); }

char* zveCfgGets(char* buffer, int count, K3dMemFile* f) {
  if (!from_disk(f)) return zveMemGets(buffer, count, f);
  if (!std::fgets(buffer, count, f->stream)) return nullptr;
  const size_t n = std::strlen(buffer);
  // With "ab\r\n" n is 4: the CR at index 2 becomes the LF and index 3 the terminator. The length
  // test keeps n - 2 from going below 0.
  if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
    buffer[n - 2] = '\n';
    buffer[n - 1] = 0;
  }
  return buffer;
}

int zveCfgGetc(K3dMemFile* f) { return from_disk(f) ? std::fgetc(f->stream) : zveMemGetc(f); }

size_t zveCfgRead(void* dst, size_t size, size_t count, K3dMemFile* f) {
  return from_disk(f) ? std::fread(dst, size, count, f->stream) : zveMemRead(dst, size, count, f);
}

int zveCfgSetPos(K3dMemFile* f, const int64_t* position) {
  if (!from_disk(f)) return zveMemSetPos(f, position);
  return position && fseeko(f->stream, off_t(*position), SEEK_SET) == 0 ? 0 : 1;
}

int zveCfgGetPos(K3dMemFile* f, int64_t* position) {
  if (!from_disk(f)) return zveMemGetPos(f, position);
  const off_t at = ftello(f->stream);
  if (!position || at < 0) return 1;
  *position = at;
  return 0;
}

bool zvePcxReadHeader(v_Pcx* image, K3dMemFile* f) {
  // The bytes from the position to the end: size 1000 at position 128 leaves 872.
  const size_t left = f->_bufsize - size_t(f->_ptr - f->_base);
  ByteReader in(f->_ptr, left);
  v_PcxHeader header;
  if (!read_pcx_header(in, &header)) return false;
  image->header = header;
  // The position moves past the header only on success, and zvePcxDecode relies on it standing at
  // the pixel data.
  f->_ptr += kPcxHeaderBytes;
  return true;
}

void zvePcxDecode(K3dMemFile* f, v_Pcx* image) {
  const size_t left = f->_bufsize - size_t(f->_ptr - f->_base);
  // Cleared first because the data may end before the buffer is full. The caller must have set the
  // buffer and image_size to match.
  std::memset(image->image, 0, image->image_size);
  f->_ptr += pcx_decode_runs(f->_ptr, left, image->image, image->image_size);
}

int zveLoadPcx(const char* path, v_Pcx* image) {
  K3dMemFile* f = MFSfopen(path, "rb");
  // Each refusal only records its reason, so one exit logs it, closes the file and leaves the
  // caller's image alone.
  const char* fault = nullptr;
  v_Pcx read{};
  size_t count = 0;
  if (!zvePcxReadHeader(&read, f)) {
    fault = "shorter than its header";
  } else {
    const v_PcxHeader& h = read.header;
    // The extents are signed; a byte of data yields at most 63 pixels.
    const long width = long(int16_t(h.xmax)) - int16_t(h.xmin) + 1;
    const long height = long(int16_t(h.ymax)) - int16_t(h.ymin) + 1;
    const size_t body = f->_bufsize - kPcxHeaderBytes;
    if (width <= 0 || height <= 0)
      fault = "no pixels between its extents";
    else if (size_t(width) * size_t(height) > body * kPcxMaxRun)
      fault = "more pixels than its data can hold";
    else
      count = size_t(width) * size_t(height);
  }
  if (fault) {
    zveLogf("zveLoadPcx(): %s refused: %s\n", path, fault);
    i_fprintf(stderr, "PCX: %s: %s\n", path, fault);
    zveMemClose(f);
    return 0;
  }
  image->header = read.header;
  if (!image->image) {
    image->image = static_cast<uint8_t*>(std::malloc(count));
    if (!image->image) k3dFatalError("PCX: malloc failed");
  } else if (image->image_size != count) {
    uint8_t* resized = static_cast<uint8_t*>(std::realloc(image->image, count));
    if (!resized) k3dFatalError("PCX: realloc failed");
    image->image = resized;
  }
  image->image_size = count;
  zvePcxDecode(f, image);
  // The version is judged after decoding, so a file of another version returns 0 with its pixels
  // already in the image.
  const int result = image->header.version == kPcxVersion ? 1 : 0;
  zveMemClose(f);
  return result;
}
