// The 3D library's device layer. No platform 3D interface exists here: the device is the
// library's own software ("RGB") device, made on the exclusive modes' back buffer and drawing
// through the library's rasteriser. It keeps what the library's Direct3D mode relies on:
// render states, a viewport, texture handles, texture formats and triangle-fan drawing. Its
// two objects sit in the platform layer's device slots, which release them with the other
// exclusive-mode objects.
#pragma once
#include <cstdint>
#include <vector>

#include "i32/video.h"
#include "k3d/k3dclip.h"

// Result codes of the device calls (0: done).
constexpr uint32_t kK3dDeviceOk = 0;
constexpr uint32_t kK3dErrNoHardware = 0x88760000u | 563;     // NODIRECTDRAWHW
constexpr uint32_t kK3dErrUnsupported = 0x80004001u;          // UNSUPPORTED
constexpr uint32_t kK3dErrInvalidParams = 0x80070057u;        // INVALIDPARAMS
constexpr uint32_t kK3dErrInvalidPixelFormat = 0x88760000u | 145;  // INVALIDPIXELFORMAT
constexpr uint32_t kK3dErrSceneInScene = 0x88760000u | 760;   // SCENE_IN_SCENE
constexpr uint32_t kK3dErrSceneNotInScene = 0x88760000u | 761;

// Pixel format flags.
constexpr uint32_t kDdpfAlphaPixels = 0x01;
constexpr uint32_t kDdpfAlpha = 0x02;
constexpr uint32_t kDdpfPaletteIndexed4 = 0x08;
constexpr uint32_t kDdpfPaletteIndexed8 = 0x20;
constexpr uint32_t kDdpfRgb = 0x40;

// A texture pixel format (32 bytes); size is 32 in a format that was found.
struct K3dPixelFormat {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t fourcc = 0;
  uint32_t bit_count = 0;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
};
static_assert(sizeof(K3dPixelFormat) == 32, "a pixel format is 32 bytes");

// The viewport record (44 bytes).
struct K3dViewportData {
  uint32_t size = 44;
  int32_t x = 0, y = 0, width = 0, height = 0;
  float clip_x = 0, clip_y = 0, clip_width = 0, clip_height = 0;
  float min_z = 0, max_z = 0;
};
static_assert(sizeof(K3dViewportData) == 44, "a viewport record is 44 bytes");

// A transformed and lit vertex: screen point, reciprocal depth, colour (for this 8-bit device
// the palette index of an untextured polygon) and texture coordinates (0..1 over the texture).
struct K3dTLVertex {
  float sx = 0, sy = 0, sz = 0, rhw = 0;
  uint32_t colour = 0, specular = 0;
  float tu = 0, tv = 0;
};

enum class K3dDeviceKind { Hal, Rgb, Ramp };

// Render states.
constexpr int kK3dStateTextureHandle = 1;
constexpr int kK3dStateTexturePerspective = 4;
constexpr int kK3dStateZEnable = 7;
constexpr int kK3dStateShadeMode = 9;
constexpr int kK3dStateZWriteEnable = 14;
constexpr int kK3dStates = 16;
constexpr uint32_t kK3dShadeFlat = 1;

struct K3dDeviceViewport : VDeviceObject {
  K3dViewportData data;
  uint32_t SetViewport2(const K3dViewportData& d);
};

// The software device, drawing into the back buffer.
struct K3dDevice : VDeviceObject {
  uint32_t states[kK3dStates] = {};
  K3dDeviceViewport* viewport = nullptr;  // added, and current
  bool in_scene = false;
  struct Texture {
    const uint8_t* pixels;
    int32_t width, height, width_shift, mask;
  };
  std::vector<Texture> textures;  // handle = index + 1

  uint32_t AddViewport(K3dDeviceViewport* v);
  uint32_t SetCurrentViewport(K3dDeviceViewport* v);
  uint32_t SetRenderState(int state, uint32_t value);
  // Hands each texture format the device offers to the callback until it returns 0.
  uint32_t EnumTextureFormats(int (*callback)(const K3dPixelFormat*, K3dPixelFormat*), K3dPixelFormat* context);
  // A texture of the palette indices (not copied): its handle. The same pixels and size give
  // the same handle.
  int32_t CreateTexture(const uint8_t* pixels, int32_t width, int32_t height);
  uint32_t BeginScene();
  uint32_t EndScene();
  // A triangle fan of the vertices, drawn as one polygon: textured by the texture handle
  // state (perspective-correct unless the perspective state is 0), else flat in the first
  // vertex's colour.
  uint32_t DrawPrimitive(const K3dTLVertex* vertices, int count);
};

// The formats the software device offers (tests may change the list).
extern std::vector<K3dPixelFormat> g_k3d_device_formats;
// The device (null until started, and after the platform layer released it) and its name.
extern K3dDevice* g_k3d_d3d_device;
extern K3dDeviceViewport* g_k3d_d3d_viewport;
extern const char* g_k3d_device_name;  // "HAL", "RGB" or "RAMP"; empty without a device

extern K3dPixelFormat g_k3d_texture_format;  // the chosen texture format
constexpr int kK3dTextureSlots = 128;
struct K3dTextureSlot {
  char name[13] = {};
  int32_t handle = 0;  // 0: free
  const uint8_t* pixels = nullptr;
};
extern K3dTextureSlot g_k3d_texture_slots[kK3dTextureSlots];
extern int32_t g_k3d_texture_uploads;      // calls of LoadD3DTexture
extern int32_t g_k3d_texture_perspective;  // 1: perspective-correct textures

// Starts the device on the back buffer: 1, or 0 without a 3D-capable video mode, without a
// device or without the RGB565 texture format. Each step is logged.
int k3dD3DStart();
int k3dD3DRenderStates();
void k3dChooseTextureFormat(K3dPixelFormat* format);
int FindFormat(const K3dPixelFormat* offered, K3dPixelFormat* format);
// The handle of the texture (by name, or without one by its pixels), uploaded when its slot
// is not found or the palette changed since the last upload. 0 without a device.
int32_t LoadD3DTexture(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
// Draws the working polygon as a triangle fan: textured ones through their texture handle,
// untextured ones flat in their colour.
void k3dD3DDrawPolygon(K3dWorkPolygon& work);
int k3dD3DStop(int value);

// Releases the device and forgets the slots, the format and the formats list (tests).
void k3dResetDevice();
