// The object files of the physical planets: the header and record images, open, create,
// append, read and close, the scripts' insertion and the global generation.
#include "zve/zvepof.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/bytes.h"
#include "k3d/k3dobject.h"
#include "zve/zve.h"
#include "zve/zvemap.h"

// Keeps a planet's object file: a header with chain ends by map number, then records appended at
// the end and linked both ways by file position. A file is opened or created, appended to and
// closed, in that order. While it is in use the header on disk reads as not closed, and the chain
// ends and next id grow only in memory until zvePofClose writes them back. zveAutoGenObj adds
// objects to an existing file, while zveDoGlobalAg writes a new one through the current file and
// header, which zveAutoGenObj also uses when the planet matches.
FILE* g_zve_pof_file = nullptr;
ZvePofHeader g_zve_pof_header{};

namespace {

// The planet the current object file belongs to, whole (the header keeps eight characters).
std::string g_pof_current_planet;

constexpr int32_t kPofCellCentre = 0x40000;   // half a cell, 16.16
constexpr int32_t kPofAltitude = 20 << 16;    // 20.0 map units
constexpr int kPofCellCap = 250;              // a group's first cell, so that +0..5 stays on the map
constexpr int kPofLastCell = 255;
constexpr int kPofGlobalFirstCell = 5, kPofGlobalLastCell = 248;
// The four 32-bit fields x, y, type_id and id come first, 4 x 4 = 16, so this must follow the
// order in write_zve_pof_record.
constexpr size_t kPofNextField = 16;          // offset of next in a record

// A cell is 8.0 map units wide, so cell 3 gives 3 x 8.0 + 4.0 = 28.0.
int32_t pof_cell_centre(int cell) { return int32_t((uint32_t(cell) << kZveCellShift) + kPofCellCentre); }

// Seeks to the end and back, so that zvePofOpenFile still reads from the start and
// zvePofReadRecord from where its caller stood. A failure counts as size 0, which makes every
// position but 0 invalid.
uint64_t pof_stream_size(FILE* f) {
  const int64_t at = host_ftell64(f);
  if (host_fseek64(f, 0, SEEK_END) != 0) return 0;
  const int64_t end = host_ftell64(f);
  host_fseek64(f, at < 0 ? 0 : at, SEEK_SET);
  return end < 0 ? 0 : uint64_t(end);
}

// A record's place: 0 (none), or the start of a whole record of a file of size bytes.
bool pof_position_valid(uint64_t p, uint64_t size) {
  if (p == 0) return true;
  // Records start at 396, 420, 444 and so on; a record at 420 needs a file of at least 444 bytes.
  return p >= kZvePofHeaderBytes && (p - kZvePofHeaderBytes) % kZvePofRecordBytes == 0 &&
         p + kZvePofRecordBytes <= size;
}

// Leaves the stream just behind the header, so whoever writes a record next must seek first.
bool pof_write_header(FILE* f, const ZvePofHeader& h) {
  ByteWriter w;
  write_zve_pof_header(w, h);
  return host_fseek64(f, 0, SEEK_SET) == 0 && std::fwrite(w.data().data(), 1, w.pos(), f) == w.pos() &&
         std::fflush(f) == 0;
}

// The flag is set in the caller's header as well, and the stream is closed whether or not the
// header could be written.
void pof_close_file(FILE* f, ZvePofHeader* h) {
  h->closed = 1;
  pof_write_header(f, *h);
  std::fclose(f);
}

// Nothing of the call's refusal reaches the file.
int pof_refuse(const char* why) {
  zveLogf("$AG$: zveAutoGenObj(): %s\n", why);
  return 0;
}

// A single object goes to its cell itself: one beyond the map is refused.
bool pof_single_off_map(int count, int x, int y) { return count == 1 && (x > kPofLastCell || y > kPofLastCell); }

}  // namespace

// Written field by field, so struct padding never enters the file: 4 x 4 + 9 + 243 + 2 x 8 x 8 =
// 396 bytes. Order and widths must match read_zve_pof_header.
void write_zve_pof_header(ByteWriter& w, const ZvePofHeader& h) {
  w.u32(h.magic);
  w.u32(h.version);
  w.u32(h.closed);
  w.u32(h.next_id);
  w.bytes(h.planet, sizeof h.planet);
  w.bytes(h.text, sizeof h.text);
  for (const uint64_t* ends : {h.first, h.last})
    for (int m = 0; m < kZvePofStoredMaps; ++m) {
      w.u32(uint32_t(ends[m]));
      w.u32(uint32_t(ends[m] >> 32));
    }
}

void read_zve_pof_header(ByteReader& r, ZvePofHeader& h) {
  h = ZvePofHeader{};
  h.magic = r.u32();
  h.version = r.u32();
  h.closed = r.u32();
  h.next_id = r.u32();
  r.bytes(h.planet, sizeof h.planet);
  r.bytes(h.text, sizeof h.text);
  for (uint64_t* ends : {h.first, h.last})
    for (int m = 0; m < kZvePofStoredMaps; ++m) {
      // The low word is read in its own statement because C++ does not fix which operand of | is
      // evaluated first.
      const uint64_t low = r.u32();
      ends[m] = low | uint64_t(r.u32()) << 32;
    }
}

void write_zve_pof_record(ByteWriter& w, const ZvePofRecord& rec) {
  w.i32(rec.x);
  w.i32(rec.y);
  w.i32(rec.type_id);
  w.i32(rec.id);
  w.u32(rec.next);
  w.u32(rec.previous);
}

void read_zve_pof_record(ByteReader& r, ZvePofRecord& rec) {
  rec.x = r.i32();
  rec.y = r.i32();
  rec.type_id = r.i32();
  rec.id = r.i32();
  rec.next = r.u32();
  rec.previous = r.u32();
}

ZvePofHeader zvePofNewHeader(const char* planet, uint32_t closed, uint32_t next_id) {
  ZvePofHeader h{};
  h.magic = kZvePofMagic;
  h.version = kZvePofVersion;
  h.closed = closed;
  h.next_id = next_id;
  // At most eight characters are copied, so the ninth byte keeps its 0 and ends the name. A null
  // planet leaves the name empty.
  const size_t n = planet ? strnlen(planet, sizeof h.planet - 1) : 0;
  if (n) std::memcpy(h.planet, planet, n);
  return h;
}

bool zvePofNameSafe(const char* planet) {
  if (!planet || !*planet) return false;
  const std::string_view name(planet);
  return name.find_first_of("\\/:") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::string zvePofPath(const char* planet) {
  std::string path = g_zve_primary_path + "pof\\" + planet;
  if (!std::strstr(planet, ".pof")) path += ".pof";
  return path;
}

FILE* zvePofCreateFile(const char* planet, ZvePofHeader* h) {
  // An unsafe name ends in the same fatal error as a file that cannot be created; an existing file
  // is emptied by the mode.
  FILE* f = zvePofNameSafe(planet) ? host_fopen(host_drive_path(zvePofPath(planet)), "w+b") : nullptr;
  if (!f) zveFatalError("zvePofCreateFile(): file open error");
  *h = zvePofNewHeader(planet, 0, 0);
  // The header goes out with closed 0 and no chains, so a generation cut short leaves a file that
  // zvePofOpenFile refuses.
  if (!pof_write_header(f, *h)) {
    std::fclose(f);
    zveFatalError("zvePofCreateFile(): file open error");
  }
  return f;
}

namespace {

std::string pof_version_text(const char* planet, uint32_t version) {
  return host_run_name(host_drive_path(zvePofPath(planet))) + ": Invalid .POF version " + std::to_string(version) +
         " (this game's is " + std::to_string(kZvePofVersion) + "), probably old or corrupted file";
}

}  // namespace

std::string zvePofVersionFault(const char* planet) {
  if (!zvePofNameSafe(planet)) return {};
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(host_drive_path(zvePofPath(planet)), "rb"));
  uint8_t raw[kZvePofHeaderBytes];
  if (!f || std::fread(raw, 1, sizeof raw, f.get()) != sizeof raw) return {};
  ByteReader r(raw, sizeof raw);
  ZvePofHeader h;
  read_zve_pof_header(r, h);
  // Mirrors the order of checks in zvePofOpenFile, which refuses a wrong magic or an unclosed file
  // before it looks at the version; only the fatal case yields a text.
  if (h.magic != kZvePofMagic || h.closed != 1 || h.version == kZvePofVersion) return {};
  return pof_version_text(planet, h.version);
}

FILE* zvePofOpenFile(const char* planet, ZvePofHeader* h) {
  if (!zvePofNameSafe(planet)) return nullptr;
  FILE* f = host_fopen(host_drive_path(zvePofPath(planet)), "r+b");
  if (!f) return nullptr;
  const uint64_t size = pof_stream_size(f);
  uint8_t raw[kZvePofHeaderBytes];
  if (size < kZvePofHeaderBytes || std::fread(raw, 1, sizeof raw, f) != sizeof raw) {
    std::fclose(f);
    zveLogf("zvePofOpenFile(): %s is shorter than its header\n", planet);
    return nullptr;
  }
  ByteReader r(raw, sizeof raw);
  // The caller's header is overwritten from here on, even if the file is then refused.
  read_zve_pof_header(r, *h);
  if (h->magic != kZvePofMagic || h->closed != 1) {
    std::fclose(f);
    return nullptr;
  }
  if (h->version != kZvePofVersion) {
    std::fclose(f);
    zveFatalError(("zvePofOpenFile(): " + pof_version_text(planet, h->version)).c_str());
  }
  // Appending rewrites the record a chain ends in: each end must be a record of this file.
  for (int m = 0; m < kZvePofStoredMaps; ++m)
    if (!pof_position_valid(h->first[m], size) || !pof_position_valid(h->last[m], size) ||
        (h->first[m] == 0) != (h->last[m] == 0)) {
      std::fclose(f);
      zveLogf("zvePofOpenFile(): %s: the chain of map %d lies outside the file\n", planet, m);
      return nullptr;
    }
  // The open mark goes to disk before any append, so a run that dies midway leaves a file that is
  // refused next time. The seek in pof_write_header is also what C requires between reading and
  // writing one stream.
  h->closed = 0;
  if (!pof_write_header(f, *h)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

int zvePofClose(FILE* f, ZvePofHeader* h) {
  if (f && h) {
    // When the caller passes the current file explicitly, the globals are dropped too, so that no
    // later call uses a closed stream.
    if (f == g_zve_pof_file) {
      g_zve_pof_file = nullptr;
      g_pof_current_planet.clear();
    }
    pof_close_file(f, h);
    return 1;
  }
  // Reached with at least one argument null: only both null means the current file, and one
  // without the other is refused.
  if (f || h || !g_zve_pof_file) return 0;
  FILE* current = g_zve_pof_file;
  g_zve_pof_file = nullptr;
  g_pof_current_planet.clear();
  pof_close_file(current, &g_zve_pof_header);
  return 1;
}

// Writes the record first and links it afterwards. In an empty file the first object of a map
// lands at 396 and becomes both chain ends; a second at 420 stores previous 396, has 420 written
// at 396 + 16 = 412 and becomes the last.
int zvePofAppendObject(const PlacedObject& o, int map, FILE* f, ZvePofHeader* h) {
  if (map < 0 || map >= kZvePofMaps || !f || !h) return 0;
  if (host_fseek64(f, 0, SEEK_END) != 0) return 0;
  const int64_t p = host_ftell64(f);
  // The record's links hold 32 bits.
  if (p < int64_t(kZvePofHeaderBytes) || p > int64_t(UINT32_MAX)) return 0;
  ZvePofRecord rec{};
  rec.x = o.frame.position.x;
  rec.y = o.frame.position.y;
  rec.type_id = o.descriptor ? o.descriptor->type_id : 0;
  rec.id = o.id;
  rec.next = 0;
  rec.previous = uint32_t(h->last[map]);
  ByteWriter w;
  write_zve_pof_record(w, rec);
  if (std::fwrite(w.data().data(), 1, w.pos(), f) != w.pos()) return 0;
  // A chain that already has a record gets its old last one patched, low byte first; otherwise the
  // new record starts the chain.
  if (h->last[map]) {
    uint8_t link[4];
    for (int i = 0; i < 4; ++i) link[i] = uint8_t(uint32_t(p) >> (8 * i));
    if (host_fseek64(f, int64_t(h->last[map] + kPofNextField), SEEK_SET) != 0 ||
        std::fwrite(link, 1, sizeof link, f) != sizeof link)
      return 0;
  } else {
    h->first[map] = uint64_t(p);
  }
  // Moved only after the link is written, so a failed append leaves the chain ends as they were.
  // The header on disk follows at close.
  h->last[map] = uint64_t(p);
  std::fflush(f);
  return 1;
}

int zvePofReadRecord(ZvePofRecord* rec, FILE* f) {
  if (!rec || !f) return 0;
  const uint64_t size = pof_stream_size(f);
  uint8_t raw[kZvePofRecordBytes];
  if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return 0;
  ByteReader r(raw, sizeof raw);
  // Read into a local first, so *rec stays unchanged when a link is refused.
  ZvePofRecord read{};
  read_zve_pof_record(r, read);
  if (!pof_position_valid(read.next, size) || !pof_position_valid(read.previous, size)) return 0;
  *rec = read;
  return 1;
}

// Arguments are checked before the file is touched. Cell (0, 0) stands for random cells, while a
// zero in just one coordinate is taken literally.
int zveAutoGenObj(const char* planet, const char* type, int map, int count, int x, int y) {
  if (map < 0 || map >= kZvePofMaps) return pof_refuse("invalid mapnum");
  ZveObjectDesc* desc = type ? zveFindObject(type) : nullptr;
  if (!desc) return pof_refuse("invalid object");
  if (!zvePofNameSafe(planet) || !zveFindPhysicalPlanet(planet)) return pof_refuse("invalid planet");
  if (count < 0 || count > kZvePofMaxCount) return pof_refuse("invalid count");
  if (x < 0 || y < 0 || pof_single_off_map(count, x, y)) return pof_refuse("invalid cell");

  FILE* f = nullptr;
  ZvePofHeader own{};
  ZvePofHeader* h = &own;
  // The current file is marked open on disk, so zvePofOpenFile would refuse it; for the same
  // planet its stream and header are used directly and left open afterwards.
  const bool opened = !(g_zve_pof_file && g_pof_current_planet == planet);
  if (opened) {
    f = zvePofOpenFile(planet, &own);
    if (!f) return pof_refuse("cannot open .pof");
  } else {
    f = g_zve_pof_file;
    h = &g_zve_pof_header;
  }
  if (count == 0) count = zveRandom(10);
  const bool at_cell = x != 0 || y != 0;
  // Asked again because a count of 0 may just have been drawn as 1, which the first check could
  // not know.
  if (at_cell && pof_single_off_map(count, x, y)) {
    if (opened) zvePofClose(f, h);
    return pof_refuse("invalid cell");
  }
  // A group scatters 0..5 cells from its first one. With count 3 at (300, 10) the start becomes
  // (250, 10), and the objects fall in columns 250..255 and rows 10..15.
  if (at_cell && count > 1) {
    x = std::min(x, kPofCellCap);
    y = std::min(y, kPofCellCap);
  }
  uint32_t id = h->next_id;
  for (int i = 0; i < count; ++i) {
    int cx = x, cy = y;
    if (!at_cell) {
      cx = zveRandom(kPofLastCell);
      cy = zveRandom(kPofLastCell);
    } else if (count > 1) {
      cx = x + zveRandom(5);
      cy = y + zveRandom(5);
    }
    PlacedObject o{};
    std::memcpy(o.type, desc->type, sizeof o.type);
    o.descriptor = desc;
    o.id = int32_t(id);
    k3dInitializeFrame3D(o.frame, pof_cell_centre(cx), pof_cell_centre(cy), kPofAltitude);
    if (!zvePofAppendObject(o, map, f, h)) {
      zveLogf("$AG$: zveAutoGenObj(): cannot write .pof\n");
      break;
    }
    ++id;
    zveLogf("Inserting POF object %s into map %d at %d,%d ID:%d\n", type, map, cx, cy, o.id);
  }
  // After a failed write this still counts the objects already stored, so their ids are not given
  // out again.
  h->next_id = id;
  if (opened) zvePofClose(f, h);
  return int(id);
}

void zveDoGlobalAg(const ZvePhysicalPlanet* planet) {
  if (!planet) return;
  // Must come before the creation, which overwrites the global stream and header.
  zvePofClose();
  g_zve_pof_file = zvePofCreateFile(planet->name, &g_zve_pof_header);
  if (!g_zve_pof_file) zveFatalError("zveDoGlobalAg(): Cannot run AutoGen, pof file open error");
  g_pof_current_planet = planet->name;
  // The density draws below start from the planet's own seed.
  crt_srand(uint32_t(planet->seed));
  uint32_t id = kZveGlobalAgFirstId;
  const char* rule = "------------------------------------------------------------\n";
  zveLog(rule);
  zveLogf("Doing Global Planetary AutoGen for: %s\n", planet->name);
  zveLog(rule);
  const int compounds = g_zve_class_counts[kZveCompound], fleet = g_zve_class_counts[kZveNfleet];
  ZveObjectDesc* desc = nullptr;
  int pick = 0;
  for (int m = 0; m < kZvePofMaps; ++m)
    for (int row = kPofGlobalFirstCell; row <= kPofGlobalLastCell; ++row)
      for (int col = kPofGlobalFirstCell; col <= kPofGlobalLastCell; ++col) {
        // A cell gets an object when its draw is below deflev, so a larger deflev gives a denser
        // planet and 0 gives none. Without compounds nothing is placed, which also ensures that
        // the first pick sets desc.
        if (crt_rand() >= planet->deflev || compounds == 0) continue;
        // Three compounds, then a fleet object; without fleet objects the last pick again.
        if (pick % 4 < 3)
          desc = g_zve_class_lists[kZveCompound][zveRandom(compounds - 1)];
        else if (fleet)
          desc = g_zve_class_lists[kZveNfleet][zveRandom(fleet - 1)];
        ++pick;
        // A lower x extent of 0 is taken as not yet measured, and the extents are then stored in
        // the shared descriptor.
        if (desc->extents[kExtXMin] == 0) std::memcpy(desc->extents, k3dGetExtent3D(desc->type), sizeof desc->extents);
        PlacedObject o{};
        std::memcpy(o.type, desc->type, sizeof o.type);
        o.descriptor = desc;
        o.id = int32_t(id);
        k3dInitializeFrame3D(o.frame, pof_cell_centre(col), pof_cell_centre(row), kPofAltitude);
        if (!zvePofAppendObject(o, m, g_zve_pof_file, &g_zve_pof_header))
          zveFatalError("zveDoGlobalAg(): Cannot run AutoGen, pof file open error");
        ++id;
        zveLogf("$AG$   Inserting POF object %s into map %d at %d,%d ID:%d\n", desc->type, m, col, row, o.id);
      }
  // Set before closing, since zvePofClose is what writes the header; later zveAutoGenObj calls go
  // on from this id.
  g_zve_pof_header.next_id = id;
  zvePofClose();
}
