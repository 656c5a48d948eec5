// The map tool's half of the engine: texture classes from heights and slopes, height edits,
// site painting under objects, the overview picture and the height dump. Edits work on the
// window's maps and skip cells outside 0..255.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/crt.h"
#include "host/hostfile.h"
#include "k3d/k3dmath.h"
#include "zve/zve.h"
#include "zve/zveengine.h"

namespace {

// Edits the window's height and texture maps for the map tool. zveAutoTexture turns the four
// corner heights of each cell into a class through zveClassifyCell, which measures the slope
// between the cell's lowest and highest corner. Preparing an object's ground starts from its
// footprint: the area is levelled first, then painted with a site or plain vegetation. Rectangles
// are inclusive at both ends and are clipped before use; single cells are tested before they are
// touched. The height edits leave the texture classes as they were.
bool in_map(int x, int y) { return x >= 0 && y >= 0 && x < kZveMapSide && y < kZveMapSide; }

// A rectangle wholly outside comes back empty, with a low end above its high end: x from 300 to
// 310 becomes 300 to 255. Loops over it do nothing, but code that reads a cell of it first must
// test for this.
ZveCellRect clipped(const ZveCellRect& r) {
  return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kZveMapSide - 1), std::min(r.y2, kZveMapSide - 1)};
}

// The footprint of an object in cells: its position moved to the middle of its extent box,
// half its sizes each way, a cell more on each side for a site of its own cells.
ZveCellRect footprint(const PlacedObject& o) {
  // The descriptor is used without a test, so callers check it for null beforehand.
  const ZveObjectDesc& d = *o.descriptor;
  // The low extent counts by its size, so a box from -0x20000 to 0x60000 moves the middle by
  // 0x20000. The sums are 64-bit so that they cannot overflow near the ends of the 32-bit range.
  const int64_t mx = int64_t{o.frame.position.x} + (int64_t{d.extents[1]} - std::llabs(d.extents[0])) / 2;
  const int64_t my = int64_t{o.frame.position.y} + (int64_t{d.extents[3]} - std::llabs(d.extents[2])) / 2;
  const int64_t hx = d.extents[kZveExtX] / 2, hy = d.extents[kZveExtY] / 2;
  // The shift rounds negative positions down, so a point just left of the map gives -1 and not
  // cell 0. The clamp keeps one cell outside on either side, which lets clipped() still recognise
  // a footprint that lies off the map.
  auto cell = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v >> kZveCellShift, -1, kZveMapSide)); };
  ZveCellRect r{cell(mx - hx), cell(my - hy), cell(mx + hx), cell(my + hy)};
  if (d.flags & kZveObjectIoo) {
    --r.x1;
    --r.y1;
    ++r.x2;
    ++r.y2;
  }
  return r;
}

uint8_t class_colour(uint16_t id) {
  // The order has to follow the class numbers 0 to 3: rock, soil, vegetation, water.
  static const uint8_t kColours[4] = {kZveRock.colour, kZveSoil.colour, kZveVegetation.colour, kZveWater.colour};
  return kColours[zveTextureClass(id)];
}

}  // namespace

// Returns the position within poly.index, not the point number; zveSlopeAngle does the second
// lookup. Of equal heights the first vertex wins.
int zveHighestVertex(const K3dPolygon& poly, const K3dPoint* points) {
  int best = 0;
  for (int i = 1; i < poly.vertex_count; ++i)
    if (points[poly.index[i]].z > points[poly.index[best]].z) best = i;
  return best;
}

int zveLowestVertex(const K3dPolygon& poly, const K3dPoint* points) {
  int best = 0;
  for (int i = 1; i < poly.vertex_count; ++i)
    if (points[poly.index[i]].z < points[poly.index[best]].z) best = i;
  return best;
}

int32_t zveSlopeAngle(int lowest, int highest, const K3dPolygon& poly, const K3dPoint* points) {
  if (!g_k3d_trig_built) k3dBuildTrigTables();
  const K3dPoint& lo = points[poly.index[lowest]];
  const K3dPoint& hi = points[poly.index[highest]];
  K3dPoint rise{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 0};
  K3dPoint down{0, 0, -lo.z, 0};
  k3dNormalize(rise);
  k3dNormalize(down);
  // The table holds the arc cosine of 0.000 .. 0.999: the angle is read for the cosine's size.
  const int index = std::clamp(static_cast<int>(std::fabs(k3dDot(rise, down)) * 1000.0f), 0, kK3dAcosEntries - 1);
  // Converts radians to degrees; a quarter turn, 102944 in 16.16, gives about 90 << 16. The
  // product needs 64 bits.
  return static_cast<int32_t>(int64_t{g_k3d_acos[index]} * 180 * 1000000 / 3141593);
}

// One corner above 0 makes the cell land. The angle is taken from the vertical, so the steepest
// cells are rock: 60 degrees is rock, 72 soil, 75 and more vegetation.
ZveCellClass zveClassifyCell(const K3dPolygon& cell, const K3dPoint* points) {
  bool above_sea = false;
  for (int i = 0; i < cell.vertex_count; ++i) above_sea |= points[cell.index[i]].z > 0;
  if (!above_sea) return kZveWater;
  const int32_t a = zveSlopeAngle(zveLowestVertex(cell, points), zveHighestVertex(cell, points), cell, points);
  if (a < (70 << 16)) return kZveRock;
  if (a < (75 << 16)) return kZveSoil;
  return kZveVegetation;
}

// Reads the heights from the map passed in but writes to the window. The last row and column have
// no further corner and keep their texture and colour.
void zveAutoTexture(const uint8_t* height_map, int flag) {
  int32_t index[4] = {0, 1, 2, 3};
  K3dPolygon quad;
  quad.vertex_count = 4;
  quad.index = index;
  auto corner = [&](int x, int y) {
    return K3dPoint{(x - 128) * 8.0f, (y - 128) * 8.0f,
                    static_cast<float>(zveHeightValue(height_map[y * kZveMapSide + x]) << 13), 0};
  };
  for (int y = 0; y < kZveMapSide - 1; ++y) {
    for (int x = 0; x < kZveMapSide - 1; ++x) {
      const K3dPoint points[4] = {corner(x, y), corner(x + 1, y), corner(x + 1, y + 1), corner(x, y + 1)};
      const ZveCellClass c = zveClassifyCell(quad, points);
      if (!flag) continue;
      g_zve_window.texture.at(x, y) = uint16_t(c.id | 0x1000);
      g_zve_window.colour.at(x, y) = c.colour;
    }
  }
  // Runs after the loops so that it sees the finished classes; with flag 0 it works on the texture
  // map as it stands.
  zveDeriveTransitions();
}

std::vector<uint8_t> zveMakePlacementMask(uint32_t seed) {
  std::vector<uint8_t> mask(size_t(kZveMapSide - 1) * (kZveMapSide - 1));
  const int deflev = g_zve_current_planet ? g_zve_current_planet->deflev : 0;
  // Reseeding makes the mask repeatable: the same seed and deflev give the same cells, one draw
  // each in row order. It also restarts the generator for whoever draws from it next. With a
  // deflev of 5 a cell is set when its draw is below 10.
  crt_srand(seed);
  for (uint8_t& m : mask) m = crt_rand() < 2 * deflev ? 1 : 0;
  return mask;
}

void zveFlattenArea(const ZveCellRect& cells) {
  const ZveCellRect r = clipped(cells);
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  // Read before the loop, which overwrites this cell too. The middle is that of the clipped part,
  // rounded down: 10 to 13 gives 11.
  const uint8_t h = g_zve_window.height.at((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) g_zve_window.height.at(x, y) = h;
}

int zveRaiseCell(int x, int y, int amount) {
  if (x < 0 || y < 0 || x > kZveLastTileCell || y > kZveLastTileCell) return 0;
  TerrainMap<uint8_t>& m = g_zve_window.height;
  const int sum = m.at(x, y) + amount;
  // A sum outside 0 to 255 leaves the height alone rather than stopping at the limit: 250 raised
  // by 10 stays 250.
  const int h = sum >= 0 && sum <= 255 ? sum : m.at(x, y);
  // Taken before the write below changes these corners. One of the other three below 16 pulls the
  // whole cell to 0, so a cell among sea corners cannot be raised this way.
  const bool shore = m.at(x + 1, y) < 16 || m.at(x, y + 1) < 16 || m.at(x + 1, y + 1) < 16;
  const uint8_t v = shore ? 0 : uint8_t(h);
  m.at(x, y) = m.at(x + 1, y) = m.at(x, y + 1) = m.at(x + 1, y + 1) = v;
  return 1;
}

int zveSetCellHeight(int x, int y, int height) {
  if (x < 0 || y < 0 || x > kZveLastTileCell || y > kZveLastTileCell) return 0;
  TerrainMap<uint8_t>& m = g_zve_window.height;
  // Unlike zveRaiseCell this holds the value to the range: 300 becomes 255, and anything up to sea
  // level becomes 0.
  const uint8_t v = height <= kZveSeaLevel ? 0 : uint8_t(std::min(height, 255));
  m.at(x, y) = m.at(x + 1, y) = m.at(x, y + 1) = m.at(x + 1, y + 1) = v;
  return 1;
}

void zveFillTextureArea(uint16_t id, const ZveCellRect& cells) {
  const ZveCellRect r = clipped(cells);
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) g_zve_window.texture.at(x, y) = id;
}

void zvePaintSite(const PlacedObject& o) {
  const ZveObjectDesc* d = o.descriptor;
  if (!d) return;
  const ZveClimate* climate = g_zve_current_climate;
  // A site_texture_1 of 0 means the climate has no site of its own; otherwise it replaces the
  // object's texture and site_texture_2 surrounds it.
  const bool climate_site = climate && climate->site_texture_1 != 0;
  const int16_t site = climate_site ? climate->site_texture_1 : d->site_tx;
  if (site < 0) return;
  const int n = std::clamp(d->ioo_count, 0, kZveMaxIoo);
  for (int k = 0; k < n; ++k) {
    // The pairs are cell offsets from the object's position.
    const int64_t px = int64_t{o.frame.position.x} + (int64_t{d->ioo_x[k]} << kZveCellShift);
    const int64_t py = int64_t{o.frame.position.y} + (int64_t{d->ioo_y[k]} << kZveCellShift);
    const int cx = static_cast<int>(px >> kZveCellShift), cy = static_cast<int>(py >> kZveCellShift);
    if (!in_map(cx, cy)) continue;
    // Written unconditionally, so a border laid around an earlier pair gives way to the site
    // itself.
    g_zve_window.texture.at(cx, cy) = uint16_t(site);
    if (!climate_site) continue;
    // Border cells change only while their id is below kZveFirstNamedTexture; named textures
    // already there are kept.
    auto edge = [&](int x, int y) {
      if (in_map(x, y) && g_zve_window.texture.at(x, y) < kZveFirstNamedTexture)
        g_zve_window.texture.at(x, y) = uint16_t(climate->site_texture_2);
    };
    if (px > 0x7FFFF && px < 0x7F00000) {
      edge(cx - 1, cy);
      edge(cx + 1, cy);
    }
    if (py > 0x7FFFF && py < 0x7F00000) {
      edge(cx, cy - 1);
      edge(cx, cy + 1);
    }
  }
}

void zvePrepareObjectSite(const PlacedObject& o) {
  if (!o.descriptor) return;
  const ZveCellRect r = footprint(o);
  // Levelled even for an object without a site texture, which leaves at the next test.
  zveFlattenArea(r);
  if (o.descriptor->site_tx == -1) return;
  if (o.descriptor->flags & kZveObjectIoo)
    zvePaintSite(o);
  else
    zveFillTextureArea(uint16_t(o.descriptor->site_tx), r);
}

void zvePrepareObjectBase(const PlacedObject& o) {
  if (!o.descriptor) return;
  const ZveCellRect r = footprint(o);
  zveFlattenArea(r);
  if (o.descriptor->site_tx != -1) zveFillTextureArea(uint16_t(kZveVegetation.id), r);
}

void zveMakeOverviewImage(uint8_t* image, int width, int height) {
  if (!image || width <= 0 || height <= 0) return;
  // 16.16 map cells per pixel: a width of 512 gives 0x8000, so pixel 511 reads cell 255.
  const int32_t step_x = (256 << 16) / width, step_y = (256 << 16) / height;
  for (int py = 0; py < height; ++py) {
    const int ty = std::min(static_cast<int>((int64_t{py} * step_y) >> 16), kZveMapSide - 1);
    for (int px = 0; px < width; ++px) {
      const int tx = std::min(static_cast<int>((int64_t{px} * step_x) >> 16), kZveMapSide - 1);
      uint8_t& p = image[size_t(py) * size_t(width) + size_t(px)];
      const int nibble = p & 15;
      // The low four bits are a signed shade, 15 meaning -1. A nibble of 3 adds 13 to the class
      // colour, 15 adds 17. The pixel is overwritten, so the caller must supply fresh shades
      // before each call.
      const int signed_nibble = nibble >= 8 ? nibble - 16 : nibble;
      p = uint8_t(16 - signed_nibble + class_colour(g_zve_window.texture.at(tx, ty)));
    }
  }
}

int zveDumpMap(const uint8_t* height_map) {
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen("mapdump.dat", "w"));
  if (!f) return 0;
  for (int i = 0; i < kZveMapCells; ++i) std::fprintf(f.get(), "%d,", height_map[i]);
  // Flushed here because a failed write may show only now, and the closer cannot report it.
  return std::fflush(f.get()) == 0 ? 1 : 0;
}
