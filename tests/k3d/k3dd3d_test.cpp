// The device layer: start-up in the video modes, its log, formats and viewport; textures by
// slot and their uploads after a palette change; drawing as the software mode draws; and the
// platform layer releasing the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/k3d/k3d_draw.h"

namespace {

class K3dDevice3D : public K3dFilesTest {
 protected:
  void SetUp() override {
    K3dFilesTest::SetUp();
    k3dBuildFogTable();
    k3dBuildShadeBands();
  }
  // The device's log lines written since the log held `from` bytes.
  std::string device_log(size_t from) {
    const std::string text = log_text().substr(from);
    std::string out;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      if (text.compare(at, 7, "K3DD3D:") == 0) out += text.substr(at, end - at);
      at = end;
    }
    return out;
  }
};

TEST_F(K3dDevice3D, StartsOnTheBackBufferOfTheExclusiveModesOnly) {
  set_video_mode(6);
  EXPECT_EQ(k3dD3DStart(), 0);
  EXPECT_EQ(device_log(0),
            "K3DD3D: attempting D3D renderer startup\n"
            "K3DD3D: no D3D capable video mode active\n");
  EXPECT_EQ(g_k3d_d3d_device, nullptr);
  EXPECT_EQ(g_k3d_device[0], nullptr);

  set_video_mode(20);
  size_t from = log_text().size();
  ASSERT_EQ(k3dD3DStart(), 1);
  EXPECT_EQ(device_log(from),
            "K3DD3D: attempting D3D renderer startup\n"
            "K3DD3D: attempting to create HAL device\n"
            "K3DD3D: HAL device failed: NODIRECTDRAWHW\n"
            "K3DD3D: attempting to create RGB device\n"
            "K3DD3D:  FindFormat: 8 RGB PAL  00000000 00000000 00000000 00000000\n"
            "K3DD3D:  FindFormat: 16 RGB  0000F800 000007E0 0000001F 00000000\n"
            "K3DD3D:  FindFormat: 16 RGB  00007C00 000003E0 0000001F 00000000\n"
            "K3DD3D:  FindFormat: 16 ALPHA RGB  00007C00 000003E0 0000001F 00008000\n"
            "K3DD3D:  FindFormat: 16 ALPHA RGB  00000F00 000000F0 0000000F 0000F000\n"
            "K3DD3D:  Chosen Texture Pixelformat: 16 RGB  0000F800 000007E0 0000001F 00000000\n"
            "K3DD3D: D3D startup succeeded\n");
  EXPECT_STREQ(g_k3d_device_name, "RGB");
  ASSERT_NE(g_k3d_d3d_device, nullptr);
  EXPECT_EQ(g_k3d_device[0], g_k3d_d3d_device);
  EXPECT_EQ(g_k3d_device[1], g_k3d_d3d_viewport);
  EXPECT_EQ(g_k3d_d3d_device->viewport, g_k3d_d3d_viewport);
  const K3dViewportData& v = g_k3d_d3d_viewport->data;
  EXPECT_EQ(v.size, 44u);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 480);
  EXPECT_FLOAT_EQ(v.clip_x, -1.0f);
  EXPECT_FLOAT_EQ(v.clip_y, 0.75f);
  EXPECT_FLOAT_EQ(v.clip_width, 2.0f);
  EXPECT_FLOAT_EQ(v.clip_height, 1.5f);
  EXPECT_FLOAT_EQ(v.min_z, 0.0f);
  EXPECT_FLOAT_EQ(v.max_z, 1.0f);
  const uint32_t* s = g_k3d_d3d_device->states;
  EXPECT_EQ(s[kK3dStateZEnable], 0u);
  EXPECT_EQ(s[kK3dStateZWriteEnable], 0u);
  EXPECT_EQ(s[kK3dStateShadeMode], kK3dShadeFlat);
  EXPECT_EQ(s[kK3dStateTexturePerspective], 1u);
  EXPECT_EQ(g_k3d_texture_format.size, 32u);
  EXPECT_EQ(g_k3d_texture_format.red_mask, 0xF800u);

  // A device without the RGB565 format would die at its first upload: no start.
  g_k3d_device_formats.erase(g_k3d_device_formats.begin() + 1);
  from = log_text().size();
  EXPECT_EQ(k3dD3DStart(), 0);
  const std::string log = device_log(from);
  EXPECT_NE(log.find("K3DD3D:  No valid texture pixelformat found\n"), std::string::npos);
  EXPECT_EQ(log.find("succeeded"), std::string::npos);
  EXPECT_EQ(g_k3d_d3d_device, nullptr);
  EXPECT_EQ(g_k3d_device[0], nullptr);
  EXPECT_EQ(g_k3d_device[1], nullptr);
  EXPECT_EQ(LoadD3DTexture("T", nullptr, 8, 8), 0);
}

// The platform layer's release of its exclusive-mode objects releases the device with them;
// a new start then makes a new one.
TEST_F(K3dDevice3D, ThePlatformReleasesTheDevice) {
  set_video_mode(20);
  ASSERT_EQ(k3dD3DStart(), 1);
  std::vector<uint8_t> pixels(64, 3);
  ASSERT_NE(LoadD3DTexture("T", pixels.data(), 8, 8), 0);
  win_ReleaseDirectDrawObjects();
  EXPECT_EQ(g_k3d_device[0], nullptr);
  EXPECT_EQ(g_k3d_device[1], nullptr);
  EXPECT_EQ(g_k3d_d3d_device, nullptr);
  EXPECT_EQ(g_k3d_d3d_viewport, nullptr);
  EXPECT_EQ(g_k3d_texture_slots[0].handle, 0);
  EXPECT_EQ(LoadD3DTexture("T", pixels.data(), 8, 8), 0);
  EXPECT_EQ(k3dD3DStart(), 0);  // the mode's 3D interface went too
  set_video_mode(20);
  ASSERT_EQ(k3dD3DStart(), 1);
  EXPECT_NE(g_k3d_d3d_device, nullptr);
  EXPECT_EQ(LoadD3DTexture("T", pixels.data(), 8, 8), 1);
}

// Textures are found in their slots by name (or, without one, by their pixels); a palette
// change uploads the next texture drawn again.
TEST_F(K3dDevice3D, SlotsAndUploadsAfterAPaletteChange) {
  set_video_mode(20);
  ASSERT_EQ(k3dD3DStart(), 1);
  std::vector<uint8_t> pixels(64 * 64, 20);
  const K3dTexture texture = texture_of(pixels, 64, 64, "PLATE.PCX");
  K3dObject* o = view_object({{-1, -1, 2, 0, 0}, {1, -1, 2, 64, 0}, {1, 1, 2, 64, 64}, {-1, 1, 2, 0, 64}});
  apply_texture(o->polygons[0], texture);
  const std::string stored = "K3DD3D:  texture PLATE.PCX,64,64 stored to slot 0\n";
  auto draw_and_log = [&] {
    const size_t from = log_text().size();
    EXPECT_EQ(draw_polygon(*o->polygons[0], kScreen640, 8, true), 4);
    return device_log(from);
  };
  EXPECT_EQ(draw_and_log(), stored);
  EXPECT_EQ(draw_and_log(), "");
  EXPECT_EQ(g_k3d_texture_uploads, 2);
  std::vector<uint8_t> palette(768, 10);
  k3dSetPalette(palette.data());
  EXPECT_EQ(draw_and_log(), stored);
  EXPECT_EQ(g_k3d_palette_set, 0);
  EXPECT_EQ(draw_and_log(), "");
  EXPECT_EQ(g_k3d_d3d_device->textures.size(), 1u);  // the same pixels keep their texture

  // Without a name the pixels are the key.
  std::vector<uint8_t> other(16, 1);
  const size_t from = log_text().size();
  const int32_t handle = LoadD3DTexture(nullptr, other.data(), 4, 4);
  EXPECT_EQ(LoadD3DTexture(nullptr, other.data(), 4, 4), handle);
  EXPECT_EQ(device_log(from), "K3DD3D:  texture (null),4,4 stored to slot 1\n");
  // With every slot taken a handle comes back unstored, and no texture is made twice.
  std::vector<std::string> names;
  for (int i = 2; i < kK3dTextureSlots; ++i) LoadD3DTexture(("N" + std::to_string(i)).c_str(), other.data(), 4, 4);
  EXPECT_EQ(LoadD3DTexture("LAST", other.data(), 4, 4), handle);
  EXPECT_EQ(LoadD3DTexture("LAST", other.data(), 4, 4), handle);
  EXPECT_EQ(log_text().find("LAST"), std::string::npos);
  EXPECT_EQ(g_k3d_d3d_device->textures.size(), 2u);
}

// A textured polygon drawn by the device is the software mode's unfogged picture: exactly at
// a depth that is a power of two, all but a few pixels when tilted (the device gets u / z from
// 1 / z and u). Untextured polygons are flat in their colour, without light. With the
// perspective setting 0 the device maps affinely.
TEST_F(K3dDevice3D, DrawsWhatTheSoftwareModeDraws) {
  set_video_mode(20);
  std::vector<uint8_t> pixels = squares_texture();
  const K3dTexture texture = texture_of(pixels, 64, 64);
  const std::vector<ViewVertex> flat = {{-1, -0.7f, 2, 0, 0}, {1.2f, -0.7f, 2, 64, 0}, {1, 0.9f, 2, 64, 64}, {-1.1f, 1, 2, 0, 64}};
  const std::vector<ViewVertex> tilted = {{-1, -0.7f, 1.5f, 0, 0}, {1.2f, -0.7f, 3.5f, 64, 0}, {1, 0.9f, 3, 64, 64}, {-1.1f, 1, 1.2f, 0, 64}};
  auto picture = [&](const std::vector<ViewVertex>& corners, bool device, bool textured, int perspective = 1) {
    restart();
    k3dBuildFogTable();
    k3dBuildShadeBands();
    clear_back(0);
    g_k3d_texture_perspective = perspective;
    if (device) {
      EXPECT_EQ(k3dD3DStart(), 1);
    }
    K3dObject* o = view_object(corners, 77);
    o->polygons[0]->light = 0x8000;
    if (textured) apply_texture(o->polygons[0], texture);
    g_k3d_render_flags = kK3dRenderTextures;
    EXPECT_EQ(draw_polygon(*o->polygons[0], kScreen640, 8, device), 4);
    return read_back();
  };
  auto same = [](const Frame& a, const Frame& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] == b.pixels[i];
    return n;
  };
  const Frame software = picture(flat, false, true);
  EXPECT_EQ(picture(flat, true, true).pixels, software.pixels);
  const size_t drawn = size_t(std::count_if(software.pixels.begin(), software.pixels.end(), [](uint8_t c) { return c; }));
  EXPECT_GT(drawn, 50000u);

  const Frame tilted_software = picture(tilted, false, true);
  const Frame tilted_device = picture(tilted, true, true);
  EXPECT_GE(same(tilted_software, tilted_device), tilted_software.pixels.size() - 50);

  const Frame affine = picture(tilted, true, true, 0);
  EXPECT_LT(same(tilted_software, affine), tilted_software.pixels.size() - 1000);
  for (size_t i = 0; i < affine.pixels.size(); ++i) {
    ASSERT_EQ(affine.pixels[i] != 0, tilted_software.pixels[i] != 0) << i;
  }

  const Frame plain = picture(flat, true, false);
  for (size_t i = 0; i < plain.pixels.size(); ++i) {
    ASSERT_EQ(plain.pixels[i], software.pixels[i] ? 77 : 0) << i;
  }
}

}  // namespace
