// Terrain texture ids, texture slots, transitions, overlays and climate palettes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/hostfile.h"
#include "i32/console.h"
#include "k3d/k3dpcx.h"
#include "zve/zve.h"
#include "zve/zvemap.h"
#include "zve/zvemfs.h"
#include "zve/zveplanet.h"

namespace {

// Turns texture ids into pixel blocks, loading them on first use and keeping them in slots. Ids
// below kZveFirstNamedTexture depend on the current climate: a multiple of kZveClassStep is a
// class's base image, and the others are built from that base with overlays for differing
// neighbours. Higher ids name a fixed descriptor. Images come from a loose folder or the library
// and pass through the descriptor's colour pairs before they are stored. Overlays have a small
// cache of their own, which replaces entries in turn.
void* aligned_block(size_t alignment, size_t size) { return std::aligned_alloc(alignment, size); }

// ZVE_TEXTURES, read at the first texture wanted: a folder of loose images.
bool g_textures_dir_read = false;
// Kept apart from the text, so a variable that is set but empty still selects loose files.
bool g_textures_dir_set = false;
std::string g_textures_dir;

constexpr int kTransitionSide = 64;

// A decoded image, freed at the end of the scope.
struct Image {
  v_Pcx pcx{};
  ~Image() { std::free(pcx.image); }
  // The PCX bounds are inclusive, so 0..63 is 64 pixels wide.
  int width() const { return int16_t(pcx.header.xmax) - int16_t(pcx.header.xmin) + 1; }
  int height() const { return int16_t(pcx.header.ymax) - int16_t(pcx.header.ymin) + 1; }
};

void read_textures_dir() {
  if (g_textures_dir_read) return;
  g_textures_dir_read = true;
  const char* dir = std::getenv("ZVE_TEXTURES");
  g_textures_dir_set = dir != nullptr;
  g_textures_dir = dir ? dir : "";
}

// Loads the image of the name: from the ZVE_TEXTURES folder when it is set, else the library
// record of primary path + "zve\" + name + ".pcx" (a missing record ends the program there).
// 1 when a version 5 PCX was decoded.
int load_image(const char* name, Image* image, std::string* path) {
  read_textures_dir();
  if (g_textures_dir_set) {
    *path = g_textures_dir + name + ".pcx";
    // The name is joined straight to the folder text, so ZVE_TEXTURES has to end in its own
    // separator.
    return k3dLoadPcxFile(host_drive_path(*path).c_str(), &image->pcx, 0);
  }
  *path = g_zve_primary_path + "zve\\" + name + ".pcx";
  return zveLoadPcx(path->c_str(), &image->pcx);
}

// The current climate's base texture name of a class, or null.
const char* climate_base(int texture_class) {
  const ZveClimate* c = g_zve_current_climate;
  if (!c) return nullptr;
  const char* const names[4] = {c->rock, c->soil, c->vegetation, c->water};
  return names[texture_class & 3];
}

ZveTextureDesc* descriptor_named(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < g_zve_texture_count; ++i)
    if (std::strcmp(g_zve_textures[i].name, name) == 0) return &g_zve_textures[i];
  return nullptr;
}

ZveTextureDesc* descriptor_of_id(int id) {
  for (int i = 0; i < g_zve_texture_count; ++i)
    if (g_zve_textures[i].id == id) return &g_zve_textures[i];
  return nullptr;
}

// The side of a descriptor's square image; sizes whose pixels would not fit one 64 KB page
// are fatal.
int texture_side(const ZveTextureDesc* descriptor) {
  const int size = descriptor->size;
  if (size < 0) zveFatalErrorf("zveAllocTexture(): texture %s has size %d", descriptor->name, size);
  if (size > 8) zveFatalError("zveAllocTexture(): 64k boundary crossed");
  // Size 6 gives 64 pixels a side; the largest, 8, gives 256, whose 65,536 pixels just fill a
  // page.
  return 1 << size;
}

ZveTextureSlot& slot_of(int n) {
  if (n < 0 || n >= kZveTextureSlots) zveFatalErrorf("zveGetTerrainTexture(): invalid TextureId %d", n);
  return g_zve_texture_slots[n];
}

uint8_t* pixels_of(const ZveTextureSlot& slot) { return reinterpret_cast<uint8_t*>(slot.pixels); }

}  // namespace

// Slots are released with std::free, so a replacement must return memory that std::free accepts,
// aligned as asked.
void* (*g_zve_texture_alloc)(size_t alignment, size_t size) = aligned_block;
ZveOverlay g_zve_overlays[kZveOverlays];
int g_zve_next_overlay = 0;

// Each pair moves a run of 16 colours: base 32 with mapto 96 turns 37 into 101 and leaves 48
// alone. A pair of 0 and 0 keeps 0..15 as they are and hides later pairs for those colours.
void zveRemapPixels(uint8_t* dst, const uint8_t* src, size_t count, const int32_t* base, const int32_t* mapto) {
  // One table for the 256 colours, the first pair holding a colour winning.
  uint8_t table[256];
  for (int p = 0; p < 256; ++p) {
    table[p] = uint8_t(p);
    for (int k = 0; k < kZveMaxPairs; ++k) {
      if (base[k] <= p && p < base[k] + 16) {
        table[p] = uint8_t(p - base[k] + mapto[k]);
        break;
      }
    }
  }
  for (size_t i = 0; i < count; ++i) dst[i] = table[src[i]];
}

// Lower ids go by the name the current climate gives their class, so the same id can yield another
// descriptor after a climate change. It never returns null: a missing descriptor is fatal.
ZveTextureDesc* zveFindTextureDescriptor(int id) {
  if (id >= kZveFirstNamedTexture) {
    if (ZveTextureDesc* t = descriptor_of_id(id)) return t;
    zveFatalErrorf("ZVE configuration error! Texture Descriptor not found: %d", id);
  }
  const char* name = climate_base(zveTextureClass(id));
  if (ZveTextureDesc* t = descriptor_named(name)) return t;
  zveFatalErrorf("ZVE configuration error! Texture Descriptor not found: %s", name ? name : "");
}

const char* zveTextureName(int id) {
  if (id < kZveFirstNamedTexture) return climate_base(zveTextureClass(id));
  const ZveTextureDesc* t = descriptor_of_id(id);
  return t ? t->name : nullptr;
}

// The climate's four base names are tried first, so a name that is also a named texture gives the
// class id.
int zveTextureIdByName(const char* name) {
  if (!name) return kZveNoTexture;
  for (int c = 0; c < 4; ++c) {
    const char* base = climate_base(c);
    if (base && std::strcmp(base, name) == 0) return c * kZveClassStep;
  }
  for (int i = 0; i < g_zve_texture_count; ++i)
    if (g_zve_textures[i].id >= kZveFirstNamedTexture && std::strcmp(g_zve_textures[i].name, name) == 0)
      return g_zve_textures[i].id;
  return kZveNoTexture;
}

const char* zveTransitionName(int id) {
  const ZveTextureDesc* t = descriptor_named(climate_base(zveTextureClass(id)));
  return t ? t->transition : nullptr;
}

// Returns 0 with the slot still empty when memory runs out, so a later call can try again. A
// filled slot is fatal, as overwriting it would lose its block.
int zveAllocTexture(int slot, const ZveTextureDesc* descriptor) {
  ZveTextureSlot& s = slot_of(slot);
  if (s.block != kZveNoPixels || s.pixels != kZveNoPixels)
    zveFatalError("zveAllocTexture(): trying to realloc existing texture");
  const int side = texture_side(descriptor);
  const size_t bytes = size_t(side) * size_t(side);
  // Aligned to its own size (a power of two up to 64 KB), the block lies inside one page.
  void* block = g_zve_texture_alloc(bytes, bytes);
  if (!block) return 0;
  s.block = s.pixels = reinterpret_cast<uintptr_t>(block);
  return 1;
}

uint8_t* zveGetTerrainTexture(int id) {
  read_textures_dir();
  // Only the low 12 bits choose the slot, so 0x1005 and 5 share one texture.
  const int n = id & 0xFFF;
  if (n >= kZveTextureSlots) zveFatalErrorf("zveGetTerrainTexture(): invalid TextureId %d", id);
  ZveTextureSlot& slot = g_zve_texture_slots[n];
  // A filled slot is returned without looking at the climate, which is why the slots must be
  // emptied when the climate changes.
  if (slot.pixels != kZveNoPixels) return pixels_of(slot);
  // A transition calls back here for its base, whose id is a multiple of the class step, so the
  // recursion stops after one level.
  if (n < kZveFirstNamedTexture && n % kZveClassStep != 0) return zveCreateTransitionTexture(n);

  const char* name = zveTextureName(n);
  if (!name) zveFatalErrorf("zveGetTerrainTexture: texture descriptor not found! ID = %d\n", n);
  const ZveTextureDesc* descriptor = zveFindTextureDescriptor(n);
  const int side = texture_side(descriptor);
  Image image;
  std::string path;
  if (!load_image(name, &image, &path)) zveFatalErrorf("texture file not found: %s\n", path.c_str());
  // The rasteriser wraps texel addresses with the descriptor's size.
  if (image.width() != side || image.height() != side)
    zveFatalErrorf("zveGetTerrainTexture(): texture %s is %d x %d, its descriptor's size is %d x %d", name,
                   image.width(), image.height(), side, side);
  if (!zveAllocTexture(n, descriptor)) return nullptr;
  // The remap also copies the image into the slot; the decoded original is freed when image leaves
  // scope.
  zveRemapPixels(pixels_of(slot), image.pcx.image, size_t(side) * size_t(side), descriptor->base,
                 descriptor->mapto);
  return pixels_of(slot);
}

uint8_t* zveCreateTransitionTexture(int id) {
  if (id < 0 || id >= kZveFirstNamedTexture) zveFatalError("zveCreateTransitionTexture(): invalid TextureId");
  const int texture_class = zveTextureClass(id);
  const int base = texture_class * kZveClassStep;
  const ZveTextureDesc* descriptor = zveFindTextureDescriptor(base);
  // The copy below takes 4,096 pixels from the base, which a smaller one does not hold.
  if (descriptor->size < 6)
    zveFatalErrorf("zveCreateTransitionTexture(): base texture %s is smaller than 64 x 64", descriptor->name);
  // The base first, so that a transition never waits on memory it holds itself.
  const uint8_t* source = zveGetTerrainTexture(base);
  if (!source || !zveAllocTexture(id, descriptor)) zveFatalError("Out off memory while allocating texture buffer");
  uint8_t* pixels = pixels_of(g_zve_texture_slots[id]);
  constexpr size_t kLayer = size_t(kTransitionSide) * kTransitionSide;
  // A larger base gives its first 64 x 64 pixels; the rest of the block is cleared.
  std::memcpy(pixels, source, kLayer);
  const size_t bytes = size_t(texture_side(descriptor)) * size_t(texture_side(descriptor));
  if (bytes > kLayer) std::memset(pixels + kLayer, 0, bytes - kLayer);

  struct Edge {
    int shift;
    const char* suffix;
  };
  static const Edge kEdges[] = {{6, "tn"}, {4, "rn"}, {2, "bn"}, {0, "ln"}};
  // Each edge has a two-bit neighbour class in the id. A low byte of 0x1B gives tn class 0, rn 1,
  // bn 2 and ln 3, and the edge equal to the texture's own class is skipped. Where overlays
  // overlap, the later one in this list wins.
  for (const Edge& e : kEdges) {
    const int neighbour = (id >> e.shift) & 3;
    if (neighbour == texture_class) continue;
    const ZveTextureDesc* other = zveFindTextureDescriptor(neighbour * kZveClassStep);
    if (!other->transition[0]) continue;
    const std::string name = std::string(other->transition) + e.suffix;
    // The overlay takes the neighbour's colour pairs, not the base's. It is used at once because
    // its cache entry may be replaced by a later load.
    const uint8_t* overlay = zveGetOverlayByName(name.c_str(), other->base, other->mapto);
    if (!overlay) {
      i_printf("Overlay not found: %s\n", name.c_str());
      continue;
    }
    // Colour 0 of the remapped overlay is transparent and lets the base or an earlier edge show
    // through.
    for (size_t i = 0; i < kLayer; ++i)
      if (overlay[i]) pixels[i] = overlay[i];
  }
  return pixels;
}

// A hit goes by name alone and returns pixels remapped with the pairs given when the entry was
// loaded. A failed load or wrong size returns null and leaves the cache as it was.
uint8_t* zveGetOverlayByName(const char* name, const int32_t* base, const int32_t* mapto) {
  for (ZveOverlay& e : g_zve_overlays)
    if (e.pixels && e.name[0] && std::strcmp(e.name, name) == 0) return e.pixels;
  Image image;
  std::string path;
  if (!load_image(name, &image, &path)) return nullptr;
  if (image.width() != kTransitionSide || image.height() != kTransitionSide) {
    zveLogf("zveGetOverlayByName(): %s is %d x %d, not 64 x 64\n", path.c_str(), image.width(), image.height());
    return nullptr;
  }
  // The next entry in turn is reused together with its buffer, so a pointer returned earlier for
  // it now shows the new overlay.
  ZveOverlay& e = g_zve_overlays[g_zve_next_overlay];
  if (!e.pixels) {
    e.pixels = static_cast<uint8_t*>(std::malloc(kZveOverlayPixels));
    if (!e.pixels) zveFatalError("zveGetOverlayByName: out of memory");
  }
  zveRemapPixels(e.pixels, image.pcx.image, kZveOverlayPixels, base, mapto);
  // A name too long for the entry is not kept: the entry is never found by a cut name.
  if (std::strlen(name) < sizeof e.name)
    std::strcpy(e.name, name);
  else
    e.name[0] = 0;
  g_zve_next_overlay = (g_zve_next_overlay + 1) % kZveOverlays;
  return e.pixels;
}

int zveReadPalette(const char* name, uint8_t* buffer) {
  K3dMemFile* f = MFSfopen(name, "rb");
  // Read into a local first, so a short record leaves the caller's palette unchanged.
  uint8_t palette[768];
  const size_t got = zveMemRead(palette, 1, sizeof palette, f);
  zveMemClose(f);
  if (got != sizeof palette) return 0;
  std::memcpy(buffer, palette, sizeof palette);
  return 1;
}

// Pointers obtained from zveGetTerrainTexture are invalid after this; the next request for an id
// loads it again.
void zveFreeTextureSlots() {
  for (ZveTextureSlot& slot : g_zve_texture_slots) {
    if (slot.block != kZveNoPixels) std::free(reinterpret_cast<void*>(slot.block));
    slot = {kZveNoPixels, kZveNoPixels};
  }
}

void zveFreeOverlayCache() {
  for (ZveOverlay& e : g_zve_overlays) {
    std::free(e.pixels);
    e = {};
  }
  g_zve_next_overlay = 0;
}

// Clearing the read flag makes the next texture request look at ZVE_TEXTURES again.
void zveResetTextureGlobals() {
  zveFreeTextureSlots();
  zveFreeOverlayCache();
  g_textures_dir_read = g_textures_dir_set = false;
  g_textures_dir.clear();
  g_zve_texture_alloc = aligned_block;
}
