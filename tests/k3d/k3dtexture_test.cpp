// The texture cache: entries by name from the libraries' pictures, refused sizes, failed
// loads and a full cache, and what the .3D loader makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k3d/k3dfile.h"
#include "k3d/k3dtexture.h"
#include "tests/k3d/k3d_fixture.h"
#include "tools/k3d_writer.h"
#include "tools/pcx_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes picture(int width, int height, uint8_t colour = 9) {
  PcxPicture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(size_t(width) * size_t(height), colour);
  return pcx_encode(p);
}

class K3dTextures : public K3dFilesTest {
 protected:
  // The cache's log lines written since the log held `from` bytes.
  std::string cache_log(size_t from) {
    const std::string text = log_text().substr(from);
    std::string out;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(at, 11, "GetTexture:") == 0) out += text.substr(at, end - at);
      at = end;
    }
    return out;
  }
};

TEST_F(K3dTextures, EntriesBySizeAndTheirLogLines) {
  Bytes old_version = picture(4, 4);
  old_version[1] = 4;
  struct Row {
    const char* name;
    Bytes file;  // empty: not in the library
    bool cached;
    int32_t shift, width, height, mask;
    const char* log;
  };
  const Row rows[] = {
      {"WIDE.PCX", picture(64, 32), true, 6, 64, 32, 2047,
       "GetTexture:  texture:\"WIDE.PCX\" size:6 mem:2048 stored into cache slot 0\n"},
      {"TALL.PCX", picture(2, 128), true, 1, 2, 128, 255,
       "GetTexture:  texture:\"TALL.PCX\" size:1 mem:256 stored into cache slot 1\n"},
      {"W48.PCX", picture(48, 64), false, 0, 0, 0, 0,
       "GetTexture:  texture \"W48.PCX\" size 48x64 is not a power of two, not used\n"},
      {"H48.PCX", picture(64, 48), false, 0, 0, 0, 0,
       "GetTexture:  texture \"H48.PCX\" size 64x48 is not a power of two, not used\n"},
      {"THIN.PCX", picture(1, 64), false, 0, 0, 0, 0,
       "GetTexture:  texture \"THIN.PCX\" size 1x64 is not a power of two, not used\n"},
      {"OLD.PCX", old_version, false, 0, 0, 0, 0, "GetTexture:  could not load \"OLD.PCX\"\n"},
      {"GONE.PCX", {}, false, 0, 0, 0, 0, "GetTexture:  could not load \"GONE.PCX\"\n"},
  };
  std::vector<LibraryRecord> records;
  for (const Row& r : rows)
    if (!r.file.empty()) records.push_back({r.name, r.file});
  use_library(records);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const size_t before = log_text().size();
    K3dTexture* t = GetTexture(r.name);
    EXPECT_EQ(cache_log(before), r.log);
    if (!r.cached) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, r.name);
    EXPECT_EQ(t->width_shift, r.shift);
    EXPECT_EQ(t->width, r.width);
    EXPECT_EQ(t->height, r.height);
    EXPECT_EQ(t->mask, r.mask);
    EXPECT_EQ(t->pixels[r.mask], 9);
    // Found again by its name, without loading or logging.
    const size_t after = log_text().size();
    EXPECT_EQ(GetTexture(r.name), t);
    EXPECT_EQ(log_text().size(), after);
  }
  EXPECT_EQ(g_k3d_texture_count, 2);
}

// The 513th name finds the cache full: it is not stored, its pixels are freed, and the face
// that names it stays untextured. Names are cut to 12 characters, as the loader cuts them.
TEST_F(K3dTextures, TheCacheHoldsFiveHundredAndTwelve) {
  std::vector<LibraryRecord> records;
  const Bytes small = picture(2, 2);
  for (int i = 0; i <= kK3dTextureCacheSize; ++i) records.push_back({"T" + std::to_string(i) + ".PCX", small});
  K3dModelFile quad;
  quad.points = {k3d_point(0, 0, 0), k3d_point(1, 0, 0), k3d_point(1, 1, 0)};
  quad.records = {k3d_polygon("a", {0, 1, 2}, 3, "T512.PCX", {0, 0, 2, 0, 2, 2}),
                  k3d_polygon("b", {0, 1, 2}, 3, "T7.PCXEXTRA", {0, 0, 2, 0, 2, 2})};
  records.push_back({"QUAD.3D", k3d_model_image(quad)});
  use_library(records);

  for (int i = 0; i < kK3dTextureCacheSize; ++i) ASSERT_NE(GetTexture(("T" + std::to_string(i) + ".PCX").c_str()), nullptr);
  const size_t before = log_text().size();
  EXPECT_EQ(GetTexture("T512.PCX"), nullptr);
  EXPECT_EQ(cache_log(before), "GetTexture:  Cache overflow, could not store texture T512.PCX\n");
  EXPECT_EQ(g_k3d_texture_count, kK3dTextureCacheSize);

  K3dObject* obj = k3dLoad3D("QUAD", 0);
  ASSERT_NE(obj, nullptr);
  const K3dPolygon* full = obj->polygons[0];
  EXPECT_EQ(full->flags & (kK3dPolyTextured | kK3dPolyUntextured), kK3dPolyUntextured);
  EXPECT_EQ(full->texture, nullptr);
  // "T7.PCXEXTRA" cut to 12 is "T7.PCXEXTRA" (11): not cached, not in the library.
  EXPECT_EQ(obj->polygons[1]->texture, nullptr);
  EXPECT_EQ(GetTexture("T7.PCX0123456789"), nullptr);
}

TEST_F(K3dTextures, TheLoaderTexturesFacesFromTheCache) {
  K3dModelFile quad;
  quad.points = {k3d_point(0, 0, 0), k3d_point(1, 0, 0), k3d_point(1, 1, 0)};
  quad.records = {k3d_polygon("a", {0, 1, 2}, 3, "PLATE.PCX", {0, 0, 64, 0, 64, 64}),
                  k3d_polygon("b", {0, 1, 2}, 3, "PLATE.PCX", {0, 0, 64, 0, 64, 64})};
  use_library({{"PLATE.PCX", picture(64, 64, 17)}, {"QUAD.3D", k3d_model_image(quad)}});
  K3dObject* obj = k3dLoad3D("QUAD", 0);
  ASSERT_NE(obj, nullptr);
  const K3dTexture* t = GetTexture("PLATE.PCX");
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 2; ++i) {
    const K3dPolygon* p = obj->polygons[i];
    EXPECT_EQ(p->flags, kK3dPolyFace | kK3dPolyTextured);
    EXPECT_EQ(p->texture, t);
    EXPECT_EQ(p->texture_pixels, t->pixels);
    EXPECT_EQ(p->texture_width_shift, 6);
    EXPECT_EQ(p->texture_mask, 4095);
  }
  EXPECT_EQ(g_k3d_texture_count, 1);  // one load for both faces
}

}  // namespace
