// Fuzz target for the terrain engine's map readers. The first byte selects: bit 0 the map
// section reader instead of the window's; bit 1 an input without the maps (the header, then
// the records), into which 196,608 map bytes of 0 are put after the header, so that short
// inputs reach the object and extended-texture records. The engine's tables come from a small
// zve.cfg of one climate, the starter's runway and pad and its object types; objects are
// placed. A file the engine refuses ends through the fatal exit, which throws here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "fuzz/zve_library.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemap.h"
#include "zve/zvemfs.h"
#include "zve/zveplanet.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }

const char kCfg[] =
    "[climate]\ntype=c\nplanet=t\npalette=p\nrock=r\nsoil=s\nvegetation=v\nwater=w\n"
    "[texture]\nname=r\nbase=32\nmapto=grey\n"
    "[texture]\nid=1024\nname=pad\nbase=32\nmapto=grey\n"
    "[texture]\nid=2048\nname=runway\nsize=7\nbase=32\nmapto=grey\n"
    "[object]\ntype_id=1\ntype=LACE\nclass=naval\ntechlev=1\n"
    "[object]\ntype_id=2\ntype=ASTBASE\nclass=compound\ntechlev=1\n"
    "[object]\ntype_id=3\ntype=DHATV\nclass=dynamic\ntechlev=1\n"
    "[end]\n";

volatile unsigned g_sink;

// Reads what the reader left: a record past its allocation shows here.
void touch(PlacedObject* const* grid, const ZveExtTexture* ext) {
  unsigned sum = 0;
  for (int i = 0; i < kZveMapCells; ++i)
    for (const PlacedObject* o = grid[i]; o; o = o->next) sum += std::strlen(o->type) + uint32_t(o->id);
  for (const ZveExtTexture* e = ext; e; e = e->next) sum += e->key + uint32_t(e->descriptor->size);
  g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int selector = data[0];
  const size_t length = size - 1;
  // One buffer for every input, so that the maps' zeros cost no new pages each time.
  static std::vector<uint8_t> file;
  if ((selector & 2) && length >= kZveHeaderBytes) {
    const size_t maps = kZveObjectsOffset - kZveHeaderBytes;
    file.resize(length + maps);
    std::memcpy(file.data(), data + 1, kZveHeaderBytes);
    std::memset(file.data() + kZveHeaderBytes, 0, maps);
    std::memcpy(file.data() + kZveObjectsOffset, data + 1 + kZveHeaderBytes, length - kZveHeaderBytes);
  } else {
    file.assign(data + 1, data + size);
  }
  // The engine was put back to its start after the last input.
  open_zve_library(kCfg);
  i_SetFatalExit(refuse);
  FILE* f = file.empty() ? nullptr : fmemopen(file.data(), file.size(), "rb");
  try {
    zveReadConfig();
    g_zve_current_climate = g_zve_climates;
    g_zve_place_objects = 1;
    if (f && (selector & 1)) {
      ZveMapSection* s = zveReadSectionStream(f, "fuzz.zve", "fuzz");
      touch(s->grid, s->ext_textures);
    } else if (f) {
      zveReadZveStream(f, "fuzz.zve");
      touch(g_zve_object_grid, g_zve_ext_textures);
    }
  } catch (const Refused&) {
  }
  if (f) std::fclose(f);
  i_SetFatalExit(nullptr);
  zveResetGlobals();
  MfsCloseAll();
  return 0;
}
