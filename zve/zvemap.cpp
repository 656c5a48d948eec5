// Map files, the window, the map sections, object lists and extended textures.
#include "zve/zvemap.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/fixed_field.h"
#include "host/hostfile.h"
#include "i32/bytes.h"
#include "zve/zve.h"
#include "zve/zveplanet.h"

// Loads .zve maps into the window or into one of four cached sections, writes the window back out,
// and edits the objects, extended textures and transitions held there. Both read paths run in the
// file's order: the header is checked against the file size, then come the maps, the objects and
// the extended textures. Old lists are freed before new records are hung in, because insertion
// appends. Objects and extended textures are malloc copies owned by their lists, so callers keep
// what they pass in. Sections are filled in a cycle and found again by name. A fault ends the
// program, so callers get no error codes.
ZveMaps g_zve_window;
ZveExtTexture* g_zve_ext_textures = nullptr;
char g_zve_current_map[kZveNameSize];
ZveMapSection g_zve_sections[kZveSections];
// The section that the next read overwrites. It moves on after a complete read, and a cache hit
// leaves it alone, so sections are replaced by age of reading and not by last use.
int g_zve_next_section = 0;

namespace {

// Set at the section reader's first call, when it marks every section's grid as not
// initialised.
bool g_sections_started = false;

// Cuts the text to size - 1 characters and terminates it; a null source gives an empty string.
// Bytes after the terminator keep their old values.
void copy_name(char* dst, size_t size, const char* src) {
  const size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

// Exactly n bytes of the stream, else fatal: the header's counts were checked against the
// file's size, so this fails only when the file changes under the reader.
void read_exact(FILE* f, void* dst, size_t n, const char* who, const char* path) {
  if (n && std::fread(dst, 1, n, f) != n) zveFatalErrorf("%s(): %s ends early", who, path);
}

// Leaves the stream at its start, which read_header needs for its first read. A failed seek or
// tell gives 0, which the header check then refuses as too short.
uint64_t stream_size(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(f);
  fseeko(f, 0, SEEK_SET);
  return end < 0 ? 0 : uint64_t(end);
}

// The header from the stream's start. A version outside 2..5 is refused before the magic is
// looked at (and the magic only when asked); then every record the header counts must lie
// inside the file, so that nothing is read past it.
ZveMapHeader read_header(FILE* f, const char* who, const char* path, bool check_magic) {
  const uint64_t size = stream_size(f);
  if (size < kZveHeaderBytes) zveFatalErrorf("%s(): %s is shorter than a map header", who, path);
  uint8_t raw[kZveHeaderBytes];
  read_exact(f, raw, sizeof raw, who, path);
  ByteReader r(raw, sizeof raw);
  ZveMapHeader h;
  read_zve_header(r, h);
  if (h.version < 2 || h.version > 5) zveFatalErrorf("%s(): invalid zvefile version", who);
  if (check_magic && h.magic != kZveMapMagic) zveFatalError("zveReadZveFile(): not a valid .zve file");
  // Summed in 64 bits so that 32-bit counts from the file cannot wrap. With version 5, 2 objects
  // and 3 extended textures: 263197 + 2 x 197 + 3 x 42 = 263717 bytes. A longer file passes.
  uint64_t need = kZveObjectsOffset + uint64_t(h.object_count) * zveObjectBytes(h.version);
  if (h.version >= 3) need += uint64_t(h.ext_count) * kZveExtTextureBytes;
  if (need > size)
    zveFatalErrorf("%s(): %s holds %llu bytes, fewer than its maps and the %u objects and %u extended "
                   "textures it counts",
                   who, path, static_cast<unsigned long long>(size), h.object_count,
                   h.version >= 3 ? h.ext_count : 0u);
  return h;
}

// The stream must stand just behind the header. Afterwards it stands at byte 263197, the first
// object record: 1053 + 65536 + 131072 + 65536.
void read_maps(FILE* f, ZveMaps& maps, const char* who, const char* path) {
  read_exact(f, maps.height.cells, kZveMapCells, who, path);
  // The texture ids in pieces, little-endian.
  uint8_t raw[4096];
  // Each piece holds 2048 ids, and 65536 / 2048 is exactly 32 rounds. A buffer size that did not
  // divide the map evenly would write past the cells.
  for (int at = 0; at < kZveMapCells; at += int(sizeof raw / 2)) {
    read_exact(f, raw, sizeof raw, who, path);
    // Put together byte by byte, so the host's byte order does not matter: bytes 0x55, 0x01 give
    // 0x0155 = 341.
    for (int i = 0; i < int(sizeof raw / 2); ++i) maps.texture.cells[at + i] = uint16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
  }
  read_exact(f, maps.colour.cells, kZveMapCells, who, path);
}

// The objects of the file, each placed by insert(object, cell x, cell y) while placement is
// on. An object outside cells 0..255 has no cell: it is logged and skipped.
template <typename Insert>
void read_objects(FILE* f, const ZveMapHeader& h, const char* who, const char* path, Insert insert) {
  const size_t bytes = zveObjectBytes(h.version);
  uint8_t raw[kZveObjectRecordBytes];
  for (uint32_t i = 0; i < h.object_count; ++i) {
    read_exact(f, raw, bytes, who, path);
    // The record has been read already, so the stream still reaches the extended textures with
    // placement off.
    if (!g_zve_place_objects) continue;
    ByteReader r(raw, bytes);
    PlacedObject o;
    read_zve_object(r, h.version, o);
    o.descriptor = zveFindObject(o.type);
    // A nonzero dh_race of the current planet replaces the race from the file. The copy in the
    // grid carries it, so writing the window later stores the replaced race.
    if (g_zve_current_planet && g_zve_current_planet->dh_race != 0) o.race = g_zve_current_planet->dh_race;
    // A position of 24.0 map units is 1572864 in 16.16, and 1572864 >> 19 is cell 3.
    const int x = zveCellOf(o.frame.position.x), y = zveCellOf(o.frame.position.y);
    if (x < 0 || y < 0) {
      zveLogf("%s(): %s: object %s at %d,%d lies outside the map, skipped\n", who, path, o.type,
              o.frame.position.x, o.frame.position.y);
      continue;
    }
    // The object lives on this stack frame, so insert must copy it, as append_object does.
    insert(&o, x, y);
  }
}

// The list is replaced for every version: a file without records leaves none of another map.
void read_ext_textures(FILE* f, const ZveMapHeader& h, ZveExtTexture** head, const char* who,
                       const char* path) {
  // The records are appended through tail in the file's order, so a list that was written in key
  // order comes back in key order.
  zveFreeExtTextures(head);
  if (h.version < 3) return;
  ZveExtTexture* tail = nullptr;
  uint8_t raw[kZveExtTextureBytes];
  for (uint32_t i = 0; i < h.ext_count; ++i) {
    read_exact(f, raw, sizeof raw, who, path);
    ByteReader r(raw, sizeof raw);
    ZveExtTexture e;
    read_zve_ext_texture(r, e);
    // The file's descriptor word is skipped when reading, so the pointer is looked up from the id
    // here.
    e.descriptor = zveFindTextureDescriptor(e.id);
    auto* copy = static_cast<ZveExtTexture*>(std::malloc(sizeof(ZveExtTexture)));
    if (!copy) zveFatalError("zveReadZveFile(): malloc failed");
    *copy = e;
    copy->next = nullptr;
    copy->previous = tail;
    (tail ? tail->next : *head) = copy;
    tail = copy;
  }
}

// Hangs a copy at the end of the cell's chain, so objects of one cell keep their order of
// insertion through a write and a read. The grid owns the copy, which zveRemoveObject or
// zveFreeGrid releases with std::free.
PlacedObject* append_object(PlacedObject** grid, const PlacedObject* object, int x, int y, const char* who) {
  if (x < 0 || x >= kZveMapSide || y < 0 || y >= kZveMapSide)
    zveFatalErrorf("%s(): cell %d,%d lies outside the map", who, x, y);
  auto* copy = static_cast<PlacedObject*>(std::malloc(sizeof(PlacedObject)));
  if (!copy) zveFatalError("zveReadZveFile(): out of memory");
  *copy = *object;
  // The caller's link is dropped, so an object that still sits in another list can be passed.
  copy->next = nullptr;
  // Walking the links instead of the nodes lets an empty cell, whose link is the grid head itself,
  // take the same path as a filled one.
  PlacedObject** link = &grid[y * kZveMapSide + x];
  while (*link) link = &(*link)->next;
  *link = copy;
  return copy;
}

// Finds ".zve" anywhere in the name and minds the case: "town.zve.old" counts as having the
// extension, "town.ZVE" does not.
bool has_map_extension(const std::string& name) { return name.find(".zve") != std::string::npos; }

}  // namespace

// Goes field by field so that struct padding stays out of the file. The order and widths must
// match read_zve_header and add up to 1053 bytes.
void write_zve_header(ByteWriter& w, const ZveMapHeader& h) {
  w.u32(h.magic);
  w.u32(h.version);
  w.u32s(h.unknown);
  w.u32(h.object_count);
  w.bytes(h.name, sizeof h.name);
  w.u32(h.ext_count);
  w.bytes(h.second_name, sizeof h.second_name);
  w.bytes(h.reserved, sizeof h.reserved);
}

// The two names are taken as raw bytes and may fill their fields without a terminator, so read
// them by field size, as zveWriteZveFile does with fixed_field_text.
void read_zve_header(ByteReader& r, ZveMapHeader& h) {
  h.magic = r.u32();
  h.version = r.u32();
  r.u32s(h.unknown);
  h.object_count = r.u32();
  r.bytes(h.name, sizeof h.name);
  h.ext_count = r.u32();
  r.bytes(h.second_name, sizeof h.second_name);
  r.bytes(h.reserved, sizeof h.reserved);
}

void write_zve_object(ByteWriter& w, const PlacedObject& o) {
  w.bytes(o.type, sizeof o.type);
  write_k3d_frame(w, o.frame);
  w.i32(o.id);
  w.i32(o.race);
  w.i32(o.caste);
  w.i32(o.skill);
  // The descriptor and next pointers of the record's memory image.
  w.u32(0);
  w.u32(0);
}

void read_zve_object(ByteReader& r, uint32_t version, PlacedObject& o) {
  r.bytes(o.type, sizeof o.type);
  // The type is used as a C string afterwards, in the descriptor lookup and the log, so it must
  // end inside its field.
  o.type[sizeof o.type - 1] = 0;
  read_k3d_frame(r, o.frame);
  o.id = r.i32();
  o.race = r.i32();
  // Older records lack these two words. Reading them anyway would take the pointer words for caste
  // and skill and run past the 189 bytes.
  o.caste = version >= 4 ? r.i32() : 0;
  o.skill = version >= 4 ? r.i32() : 0;
  // The two 4-byte pointer words that write_zve_object puts out as 0.
  r.skip(8);
  o.descriptor = nullptr;
  o.next = nullptr;
}

// 2 + 4 + 4 + 4 x 8 = 42 bytes, the record size that read_header counts with.
void write_zve_ext_texture(ByteWriter& w, const ZveExtTexture& e) {
  w.u16(e.id);
  w.u32(0);  // the descriptor is found again from the id
  w.u32(e.key);
  for (const ZveTexCoord& c : e.corners) {
    w.i32(c.u);
    w.i32(c.v);
  }
}

void read_zve_ext_texture(ByteReader& r, ZveExtTexture& e) {
  e.id = r.u16();
  r.skip(4);
  e.descriptor = nullptr;
  e.key = r.u32();
  for (ZveTexCoord& c : e.corners) {
    c.u = r.i32();
    c.v = r.i32();
  }
  e.next = e.previous = nullptr;
}

void write_zve_maps(ByteWriter& w, const uint8_t* height, const uint16_t* texture, const uint8_t* colour) {
  w.bytes(height, kZveMapCells);
  for (int i = 0; i < kZveMapCells; ++i) w.u16(texture[i]);
  w.bytes(colour, kZveMapCells);
}

// The asked name is tried in both directories before either default map, so a missing map quietly
// opens default.zve; the caller can tell from *path. The caller closes the stream.
FILE* zveOpenMapFile(const char* name, std::string* path, bool fatal) {
  std::string file = name ? name : "";
  if (!has_map_extension(file)) file += ".zve";
  const std::string tries[] = {g_zve_primary_path + "zve\\" + file, g_zve_alternate_path + "zve\\" + file,
                               g_zve_primary_path + "zve\\default.zve", g_zve_alternate_path + "zve\\default.zve"};
  for (const std::string& t : tries) {
    if (FILE* f = host_fopen(host_drive_path(t), "rb")) {
      if (path) *path = t;
      return f;
    }
  }
  if (!fatal) return nullptr;
  zveFatalErrorf("zveReadZveFile() File open error: %s", tries[3].c_str());
}

// Messages get the path really opened, which may be that of the default map.
uint8_t* zveReadZveFile(const char* name) {
  std::string path;
  std::unique_ptr<FILE, HostFileCloser> f(zveOpenMapFile(name, &path));
  return zveReadZveStream(f.get(), path.c_str());
}

uint8_t* zveReadZveStream(FILE* f, const char* path) {
  const char* who = "zveReadZveFile";
  // Checked before the window is touched, so a file with a bad header ends the program with the
  // old map still whole.
  const ZveMapHeader h = read_header(f, who, path, true);
  read_maps(f, g_zve_window, who, path);
  // The heads start null, so freeing serves the first read too.
  zveRemoveAllObjects();
  read_objects(f, h, who, path, [](const PlacedObject* o, int x, int y) { zveInsertObject(o, x, y); });
  read_ext_textures(f, h, &g_zve_ext_textures, who, path);
  return g_zve_window.height.cells;
}

// The returned section stays valid until the cycle comes round: the fourth later read into the
// cache overwrites it.
ZveMapSection* zveReadGlobalSection(const char* name) {
  if (!g_sections_started) {
    for (ZveMapSection& s : g_zve_sections) s.grid_initialised = 0;
    g_sections_started = true;
  }
  const char* key = name ? name : "";
  for (ZveMapSection& s : g_zve_sections)
    if (s.name[0] && std::strcmp(s.name, key) == 0) return &s;
  // A map that fell back to default.zve is still cached under the name asked for; the path serves
  // for messages.
  std::string path;
  std::unique_ptr<FILE, HostFileCloser> f(zveOpenMapFile(key, &path));
  return zveReadSectionStream(f.get(), path.c_str(), key);
}

ZveMapSection* zveReadSectionStream(FILE* f, const char* path, const char* name) {
  // Set here too, for callers that come straight to this function. Otherwise the first
  // zveReadGlobalSection would clear grid_initialised on a filled grid, and zveFreeMaps would then
  // pass its objects by.
  g_sections_started = true;
  const char* who = "zveReadGlobalSection";
  ZveMapSection* s = &g_zve_sections[g_zve_next_section];
  // Whatever the section held goes first: a read that fails leaves no name on half a map.
  s->name[0] = 0;
  const ZveMapHeader h = read_header(f, who, path, false);
  s->version = h.version;
  if (h.version >= 5)
    std::memcpy(s->second_name, h.second_name, sizeof s->second_name);
  else
    copy_name(s->second_name, sizeof s->second_name, "        ");
  read_maps(f, s->maps, who, path);
  // A grid not initialised yet has null heads (they start so), which freeing keeps.
  zveFreeGrid(s->grid);
  // The counts must go with the grid, since zveInsertSectionObject counts up from what it finds.
  std::fill(std::begin(s->row_objects), std::end(s->row_objects), uint16_t(0));
  s->grid_initialised = 1;
  read_objects(f, h, "zveReadZveFile", path,
               [s](const PlacedObject* o, int x, int y) { zveInsertSectionObject(s, o, x, y); });
  read_ext_textures(f, h, &s->ext_textures, "zveReadZveFile", path);
  copy_name(s->name, sizeof s->name, name);
  g_zve_next_section = (g_zve_next_section + 1) % kZveSections;
  return s;
}

int zveWriteZveFile(const uint8_t* height_map, ZveMapHeader* header) {
  const std::string name = fixed_field_text(header->name, sizeof header->name);
  // The name is joined to a directory, so it has to be a plain file name: a separator, a drive
  // colon or ".." could lead elsewhere.
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
    zveFatalErrorf("zveWriteZveFile(): invalid map name: %s", name.c_str());
  const std::string file = has_map_extension(name) ? name : name + ".zve";
  std::string path = g_zve_primary_path + "zve\\" + file;
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(host_drive_path(path), "wb"));
  if (!f) {
    path = g_zve_alternate_path + "zve\\" + file;
    f.reset(host_fopen(host_drive_path(path), "wb"));
  }
  if (!f) zveFatalErrorf("zveWriteZveFile() File open error: %s", path.c_str());

  // Counted from the lists and not taken from the caller's header, because the reader refuses a
  // file with fewer bytes than its counts call for.
  uint32_t objects = 0, ext = 0;
  for (const PlacedObject* head : g_zve_object_grid)
    for (const PlacedObject* o = head; o; o = o->next) ++objects;
  for (const ZveExtTexture* e = g_zve_ext_textures; e; e = e->next) ++ext;
  // Written so that the file reads back: objects go out in the 197-byte layout.
  header->version = kZveMapVersion;
  header->object_count = objects;
  header->ext_count = ext;

  ByteWriter w;
  write_zve_header(w, *header);
  write_zve_maps(w, height_map, g_zve_window.texture.cells, g_zve_window.colour.cells);
  // The cell is not stored. Reading derives it again from the frame position, so an object whose
  // position has left its cell comes back under another one.
  for (const PlacedObject* head : g_zve_object_grid)
    for (const PlacedObject* o = head; o; o = o->next) write_zve_object(w, *o);
  for (const ZveExtTexture* e = g_zve_ext_textures; e; e = e->next) write_zve_ext_texture(w, *e);
  const std::vector<uint8_t>& bytes = w.data();
  // The stream buffers, so a full disk may show up only at the flush; without it the function
  // could report success too early.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
    zveFatalErrorf("zveWriteZveFile(): cannot write %s", path.c_str());
  // Set once the file is written, and without an added extension: "town" stays "town" although the
  // file is town.zve.
  copy_name(g_zve_current_map, sizeof g_zve_current_map, name.c_str());
  return 1;
}

PlacedObject* zveInsertObject(const PlacedObject* object, int x, int y) {
  return append_object(g_zve_object_grid, object, x, y, "zveInsertObject");
}

PlacedObject* zveInsertSectionObject(ZveMapSection* section, const PlacedObject* object, int x, int y) {
  // Goes first because it refuses cells outside the map, so y is a valid index for row_objects
  // below.
  PlacedObject* copy = append_object(section->grid, object, x, y, "zveInsertSectionObject");
  // Lets zveFreeMaps release a grid that was filled by insertion without a file read.
  section->grid_initialised = 1;
  // Stops at 65535. Wrapping to 0 would make a crowded row look empty to a transfer that skips
  // empty rows.
  if (section->row_objects[y] < UINT16_MAX) ++section->row_objects[y];
  return copy;
}

// Give the cell the object was inserted at, even if its position has changed since. The match is
// by pointer, not by content, and the object is freed, so the caller's pointer is dead afterwards.
void zveRemoveObject(PlacedObject* object, int x, int y) {
  if (x >= 0 && x < kZveMapSide && y >= 0 && y < kZveMapSide) {
    for (PlacedObject** link = &g_zve_object_grid[y * kZveMapSide + x]; *link; link = &(*link)->next) {
      if (*link != object) continue;
      *link = object->next;
      std::free(object);
      return;
    }
  }
  // Reached both for a cell outside the map and for an object that is not in the cell's chain.
  zveFatalErrorf("zveRemoveObject(): Couldn't find zveObject at %d,%d\n", x, y);
}

void zveRemoveAllObjects() { zveFreeGrid(g_zve_object_grid); }

void zveFreeGrid(PlacedObject** grid) {
  for (int i = 0; i < kZveMapCells; ++i) {
    for (PlacedObject* o = grid[i]; o;) {
      // Taken before the free, since the node must not be read after it.
      PlacedObject* next = o->next;
      std::free(o);
      o = next;
    }
    grid[i] = nullptr;
  }
}

// Inserts a copy in key order and replaces a record of the same key. With keys 10, 20, 30, marking
// 20 stops with before at 10, frees the old 20 and links the copy between 10 and 30.
ZveExtTexture* zveMarkExtendedTexture(const ZveExtTexture* record) {
  auto* copy = static_cast<ZveExtTexture*>(std::malloc(sizeof(ZveExtTexture)));
  if (!copy) zveFatalError("zveMarkExtendedTexture(): malloc failed");
  *copy = *record;
  ZveExtTexture* before = nullptr;
  ZveExtTexture* at = g_zve_ext_textures;
  while (at && at->key < copy->key) {
    before = at;
    at = at->next;
  }
  if (at && at->key == copy->key) {
    ZveExtTexture* old = at;
    at = old->next;
    // The copy was made before this, so record may point at the very node that is freed here.
    std::free(old);
  }
  // Both links are set anew, as the copy brought along whatever the caller's record held.
  copy->previous = before;
  copy->next = at;
  if (at) at->previous = copy;
  (before ? before->next : g_zve_ext_textures) = copy;
  return copy;
}

// A null descriptor gives id 0. Cell (3, 2) gets key 3 + 255 x 2 = 513.
ZveExtTexture zveExtendedTextureRecord(ZveTextureDesc* descriptor, int x, int y, int u, int v, int side) {
  ZveExtTexture e{};
  e.id = uint16_t(descriptor ? descriptor->id : 0);
  e.descriptor = descriptor;
  e.key = zveCellKey(x, y);
  // The far corners are inclusive: u 0, v 64 and side 64 give (0, 64), (63, 64), (63, 127) and (0,
  // 127).
  const int32_t u1 = u + side - 1, v1 = v + side - 1;
  e.corners[0] = {u, v};
  e.corners[1] = {u1, v};
  e.corners[2] = {u1, v1};
  e.corners[3] = {u, v1};
  return e;
}

ZveExtTexture* zveAddExtendedTexture(ZveTextureDesc* descriptor, int x, int y, int u, int v, int side) {
  // Beyond cell 254 the key x + 255 y names another cell too.
  if (x < 0 || x > kZveLastTileCell || y < 0 || y > kZveLastTileCell)
    zveFatalErrorf("zveAddExtendedTexture(): cell %d,%d outside 0..254", x, y);
  const ZveExtTexture e = zveExtendedTextureRecord(descriptor, x, y, u, v, side);
  return zveMarkExtendedTexture(&e);
}

// Does not check the cell: (255, 0) gives key 255, which is also that of (0, 1), so keep x within
// 0..254. The search does not rely on key order and works on a section's list too.
ZveExtTexture* zveFindExtendedTexture(int x, int y, ZveExtTexture* list) {
  const uint32_t key = zveCellKey(x, y);
  for (ZveExtTexture* e = list; e; e = e->next)
    if (e->key == key) return e;
  return nullptr;
}

void zveFreeExtTextures(ZveExtTexture** head) {
  for (ZveExtTexture* e = *head; e;) {
    ZveExtTexture* next = e->next;
    std::free(e);
    e = next;
  }
  *head = nullptr;
}

void zveFreeMaps() {
  zveFreeExtTextures(&g_zve_ext_textures);
  for (ZveMapSection& s : g_zve_sections) {
    // A grid never filled holds nothing to free.
    if (s.grid_initialised) zveFreeGrid(s.grid);
    std::fill(std::begin(s.row_objects), std::end(s.row_objects), uint16_t(0));
    zveFreeExtTextures(&s.ext_textures);
    // With the name gone, zveReadGlobalSection reads the map again instead of handing out an
    // emptied section. The cells of the maps keep their old values.
    s.name[0] = 0;
    s.grid_initialised = 0;
  }
  g_zve_next_section = 0;
  g_sections_started = false;
}

uint16_t zveTransitionId(uint16_t a, uint16_t b, uint16_t mask) {
  if (a >= kZveFirstNamedTexture || b >= kZveFirstNamedTexture) return kZveNoTexture;
  // Equal classes give no transition, and of two different ones the lower marks the higher, so a
  // pair of neighbours changes on one side.
  if (zveTextureClass(a) >= zveTextureClass(b)) return kZveNoTexture;
  // Multiplying by 341 (binary 01 01 01 01 01) repeats the class in all five bit pairs. For a = 0,
  // b = 341 and mask 0x33F the result is 0x155 & 0x33F = 0x115 = 277: b's class 1 stays, and bits
  // 6-7 become 0.
  const uint16_t pure = uint16_t(zveTextureClass(a) * kZveClassStep);
  return uint16_t((pure & ~mask) | (b & mask));
}

// Works in place. Reducing ids to their pure base first drops earlier transitions (277 goes back
// to 341), so a second run gives the same map. Ids with bit 10 or 11 set are left alone.
void zveDeriveTransitionsIn(TerrainMap<uint16_t>& texture) {
  for (uint16_t& id : texture.cells)
    if ((id & 0xC00) == 0) id = uint16_t(zveTextureClass(id) * kZveClassStep);
  struct Neighbour {
    int dx, dy;
    uint16_t mask;
  };
  // The cell above gets a's class in bits 6-7, the next column in 4-5, the cell below in
  // 2-3, the previous column in 0-1.
  static const Neighbour kNeighbours[] = {{0, -1, 0x33F}, {1, 0, 0x3CF}, {0, 1, 0x3F3}, {-1, 0, 0x3FC}};
  // Stopping at 1 and 253 keeps the neighbours within 0..254. The outermost cells can receive a
  // transition but give none.
  for (int y = 1; y <= 253; ++y) {
    for (int x = 1; x <= 253; ++x) {
      // This id may already carry marks from cells visited before. That does no harm: the masks
      // keep bits 8-9, so its class is unchanged, and each direction writes its own bit pair, so
      // the visiting order does not affect the result.
      const uint16_t a = texture.at(x, y);
      for (const Neighbour& n : kNeighbours) {
        uint16_t& b = texture.at(x + n.dx, y + n.dy);
        const uint16_t t = zveTransitionId(a, b, n.mask);
        if (t != kZveNoTexture) b = t;
      }
    }
  }
}

void zveDeriveTransitions() { zveDeriveTransitionsIn(g_zve_window.texture); }

// Does not itself release the window's objects or extended textures; zveRemoveAllObjects and
// zveFreeMaps do that, and they belong before this call.
void zveResetMapGlobals() {
  zveResetTextureGlobals();
  g_zve_current_map[0] = 0;
  // The window's heights too: fixtures that assume flat ground read them after a planet test.
  std::memset(&g_zve_window, 0, sizeof g_zve_window);
  zveResetPlanetGlobals();
}
