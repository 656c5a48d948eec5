// The software device: start-up, texture formats and uploads, and the fan drawing.
#include "k3d/k3dd3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "i32/console.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dpalette.h"
#include "k3d/k3draster.h"
#include "k3d/k3dtexture.h"

namespace {

// Puts the structure's own size into the record; the same value serves later as the mark of a
// filled-in format, which k3dD3DStart and LoadD3DTexture test.
K3dPixelFormat format(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  K3dPixelFormat f;
  f.size = sizeof(K3dPixelFormat);
  f.flags = flags;
  f.bit_count = bits;
  f.red_mask = r;
  f.green_mask = g;
  f.blue_mask = b;
  f.alpha_mask = a;
  return f;
}

// Five formats: 8-bit palette, 16-bit 5-6-5, 5-5-5, 5-5-5 with one alpha bit, and 4-4-4-4.
// FindFormat compares flags and colour masks exactly, so the 5-6-5 request of k3dD3DStart matches
// just the second.
std::vector<K3dPixelFormat> offered_formats() {
  return {format(kDdpfPaletteIndexed8 | kDdpfRgb, 8, 0, 0, 0, 0),
          format(kDdpfRgb, 16, 0xF800, 0x07E0, 0x001F, 0),
          format(kDdpfRgb, 16, 0x7C00, 0x03E0, 0x001F, 0),
          format(kDdpfRgb | kDdpfAlphaPixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000),
          format(kDdpfRgb | kDdpfAlphaPixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000)};
}

void log_format(const char* what, const K3dPixelFormat& f) {
  i_fprintf(g_k3d_log, "K3DD3D:  %s: %d %s%s%s %08X %08X %08X %08X\n", what, static_cast<int>(f.bit_count),
            (f.flags & (kDdpfAlphaPixels | kDdpfAlpha)) ? "ALPHA " : "", (f.flags & kDdpfRgb) ? "RGB " : "",
            (f.flags & (kDdpfPaletteIndexed8 | kDdpfPaletteIndexed4)) ? "PAL " : "", f.red_mask, f.green_mask,
            f.blue_mask, f.alpha_mask);
}

// A handle of 0 marks a slot as free. The device's own texture list is not touched, so handles it
// gave out stay valid while it lives.
void clear_slots() {
  for (K3dTextureSlot& s : g_k3d_texture_slots) s = K3dTextureSlot{};
}

// The globals are reset just when they refer to this device, so releasing another one leaves the
// current device and its texture slots alone. The viewport is not freed here; it is an object of
// its own with its own slot.
void release_device(VDeviceObject* self) {
  auto* device = static_cast<K3dDevice*>(self);
  if (g_k3d_d3d_device == device) {
    g_k3d_d3d_device = nullptr;
    g_k3d_device_name = "";
    // Handles of a released device mean nothing to the next one.
    clear_slots();
  }
  delete device;
}

void release_viewport(VDeviceObject* self) {
  auto* viewport = static_cast<K3dDeviceViewport*>(self);
  if (g_k3d_d3d_viewport == viewport) g_k3d_d3d_viewport = nullptr;
  // The device keeps a plain pointer to its viewport; left in place it would dangle after the
  // delete below.
  if (g_k3d_d3d_device && g_k3d_d3d_device->viewport == viewport) g_k3d_d3d_device->viewport = nullptr;
  delete viewport;
}

// The device slots of the platform layer, released and emptied.
void release_slots() {
  for (VDeviceObject*& slot : g_k3d_device) {
    VDeviceObject* object = slot;
    // Emptied before the call, so the table holds no pointer to an object that is being freed.
    slot = nullptr;
    if (object && object->Release) object->Release(object);
  }
}

// Only the software device exists; it needs the exclusive modes' back buffer to draw on.
uint32_t create_device(K3dDeviceKind kind, K3dDevice** out) {
  *out = nullptr;
  // Any nonzero code counts as failure to the caller, so k3dD3DStart moves on from HAL to RGB.
  if (kind == K3dDeviceKind::Hal) return kK3dErrNoHardware;
  if (kind == K3dDeviceKind::Ramp) return kK3dErrUnsupported;
  if (!v_HasDirectDrawObjects()) return kK3dErrInvalidParams;
  auto* device = new K3dDevice;
  device->Release = release_device;
  *out = device;
  return kK3dDeviceOk;
}

uint32_t create_viewport(K3dDeviceViewport** out) {
  auto* viewport = new K3dDeviceViewport;
  viewport->Release = release_viewport;
  *out = viewport;
  return kK3dDeviceOk;
}

// The smallest shift, from 1 to 30, whose power of two reaches the width: 64 gives 6, 100 gives 7,
// and a width of 1 still gives 1. The cap keeps the shifted 1 inside 32 bits.
int32_t shift_of(int32_t width) {
  int32_t s = 1;
  while (s < 30 && (int32_t{1} << s) < width) ++s;
  return s;
}

// Truncates toward zero and saturates at both ends, since converting an out-of-range double is
// undefined. The negated comparison also catches a value that is not a number, which becomes
// INT32_MIN.
int32_t to_int(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

std::vector<K3dPixelFormat> g_k3d_device_formats = offered_formats();
K3dDevice* g_k3d_d3d_device = nullptr;
K3dDeviceViewport* g_k3d_d3d_viewport = nullptr;
const char* g_k3d_device_name = "";
K3dPixelFormat g_k3d_texture_format;
K3dTextureSlot g_k3d_texture_slots[kK3dTextureSlots];
// Counts calls of LoadD3DTexture, including those answered from a slot or made without a device.
int32_t g_k3d_texture_uploads = 0;
// Takes effect when k3dD3DRenderStates copies it into the device's states; a change after that
// needs another call.
int32_t g_k3d_texture_perspective = 1;

// ---- device calls ---------------------------------------------------------------------------

uint32_t K3dDeviceViewport::SetViewport2(const K3dViewportData& d) {
  // Refused data leaves the previous viewport data as it was.
  if (d.size != sizeof(K3dViewportData) || d.width <= 0 || d.height <= 0) return kK3dErrInvalidParams;
  data = d;
  return kK3dDeviceOk;
}

uint32_t K3dDevice::AddViewport(K3dDeviceViewport* v) {
  if (!v) return kK3dErrInvalidParams;
  // One viewport at a time: a second call replaces the first without releasing it.
  viewport = v;
  return kK3dDeviceOk;
}

uint32_t K3dDevice::SetCurrentViewport(K3dDeviceViewport* v) {
  // The viewport must have been attached with AddViewport before; nothing else is changed here.
  if (!v || v != viewport) return kK3dErrInvalidParams;
  return kK3dDeviceOk;
}

uint32_t K3dDevice::SetRenderState(int state, uint32_t value) {
  if (state < 0 || state >= kK3dStates) return kK3dErrInvalidParams;
  states[state] = value;
  return kK3dDeviceOk;
}

uint32_t K3dDevice::EnumTextureFormats(int (*callback)(const K3dPixelFormat*, K3dPixelFormat*),
                                       K3dPixelFormat* context) {
  for (const K3dPixelFormat& f : g_k3d_device_formats)
    if (!callback(&f, context)) break;
  return kK3dDeviceOk;
}

// A handle is the list index plus 1, which leaves 0 free to mean no texture. The same pointer with
// the same size gets its old handle back. The pixels are not copied: DrawPrimitive reads them
// through this pointer, so they must outlive the device's use of them.
int32_t K3dDevice::CreateTexture(const uint8_t* pixels, int32_t width, int32_t height) {
  for (size_t i = 0; i < textures.size(); ++i) {
    const Texture& t = textures[i];
    if (t.pixels == pixels && t.width == width && t.height == height) return static_cast<int32_t>(i + 1);
  }
  // Multiplied in 64 bits so that large sides do not overflow. The mask is the index of the last
  // texel, 4095 for 64 x 64, and 0 for an empty texture.
  const int64_t count = int64_t{width} * height;
  textures.push_back({pixels, width, height, shift_of(width), static_cast<int32_t>(std::max<int64_t>(count - 1, 0))});
  return static_cast<int32_t>(textures.size());
}

uint32_t K3dDevice::BeginScene() {
  if (in_scene) return kK3dErrSceneInScene;
  in_scene = true;
  return kK3dDeviceOk;
}

uint32_t K3dDevice::EndScene() {
  if (!in_scene) return kK3dErrSceneNotInScene;
  in_scene = false;
  return kK3dDeviceOk;
}

// Draws one convex fan from screen vertices in 16.16. The texture comes from the handle in the
// render states, so the caller sets that state first; the edges are then scan converted and the
// spans filled.
uint32_t K3dDevice::DrawPrimitive(const K3dTLVertex* vertices, int count) {
  if (!vertices || count < 0) return kK3dErrInvalidParams;
  // Fewer than three corners enclose no area: a success with nothing drawn.
  if (count < 3) return kK3dDeviceOk;
  const uint32_t handle = states[kK3dStateTextureHandle];
  // Handle 0, or one past the end of the list, selects the flat fill.
  const Texture* texture = handle >= 1 && handle <= textures.size() ? &textures[handle - 1] : nullptr;
  std::vector<K3dScanVertex> scan(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const K3dTLVertex& v = vertices[i];
    K3dScanVertex& s = scan[size_t(i)];
    s.x = to_int(v.sx);
    s.y = to_int(v.sy);
    if (!texture) continue;
    // Back to texels and the 16.16 perspective terms that the rasteriser steps.
    const double u = double(v.tu) * texture->width, w = double(v.tv) * texture->height;
    s.u = to_int(u);
    s.v = to_int(w);
    // With rhw 0.5 and tu 0.25 on a texture 64 wide, u is 16 texels, inv_z is 32768 and u_over_z
    // is 16 x 0.5 x 65536 = 524288.
    s.inv_z = to_int(double(v.rhw) * 65536.0);
    s.u_over_z = to_int(u * v.rhw * 65536.0);
    s.v_over_z = to_int(w * v.rhw * 65536.0);
  }
  // The fills below take no vertices and work on the spans this call leaves, so it must come
  // first. When it reports nothing to fill, that is no error.
  if (!k3dScanConvert(scan.data(), count, texture ? kK3dScanTexture : 0)) return kK3dDeviceOk;
  if (!texture) {
    // Flat shading: the first vertex decides, and the low byte of its colour is the palette index.
    k3dFillFlat(static_cast<int32_t>(vertices[0].colour & 0xFF));
  } else if (states[kK3dStateTexturePerspective]) {
    k3dFillTextured(texture->pixels, 0, texture->width_shift, texture->mask);
  } else {
    k3dFillTexturedAffine(texture->pixels, 0, texture->width_shift, texture->mask);
  }
  return kK3dDeviceOk;
}

// ---- the library's device layer -------------------------------------------------------------

int k3dD3DStart() {
  // Returns 1 with device, viewport, states and texture format ready, or 0. The later failures
  // release the slots again, which also clears the global pointers through the Release functions.
  i_fprintf(g_k3d_log, "K3DD3D: attempting D3D renderer startup\n");
  if (!g_direct3d) {
    i_fprintf(g_k3d_log, "K3DD3D: no D3D capable video mode active\n");
    return 0;
  }
  // A new start makes a new device.
  release_slots();
  K3dDevice* device = nullptr;
  i_fprintf(g_k3d_log, "K3DD3D: attempting to create HAL device\n");
  const char* name = "HAL";
  // create_device returns 0 for success, so each nested block is entered on a failure. HAL is
  // refused, RGB succeeds when the DirectDraw objects exist, and otherwise RAMP is refused too and
  // the start ends.
  if (const uint32_t code = create_device(K3dDeviceKind::Hal, &device)) {
    i_fprintf(g_k3d_log, "K3DD3D: HAL device failed: %s\n", v_GetDXErrorText(code));
    i_fprintf(g_k3d_log, "K3DD3D: attempting to create RGB device\n");
    name = "RGB";
    if (create_device(K3dDeviceKind::Rgb, &device)) {
      i_fprintf(g_k3d_log, "K3DD3D: RGB device failed\n");
      i_fprintf(g_k3d_log, "K3DD3D: attempting to create RAMP device\n");
      name = "RAMP";
      if (create_device(K3dDeviceKind::Ramp, &device)) return 0;
    }
  }
  g_k3d_d3d_device = device;
  g_k3d_device_name = name;
  // The slot table holds the objects for release, while the two globals are what the drawing code
  // uses; both must name the same object.
  g_k3d_device[0] = device;

  K3dDeviceViewport* viewport = nullptr;
  if (create_viewport(&viewport)) return 0;
  g_k3d_d3d_viewport = viewport;
  g_k3d_device[1] = viewport;
  device->AddViewport(viewport);
  K3dViewportData d;
  d.width = v_WinW;
  d.height = v_WinH;
  // The clip volume keeps the window's proportions: 640 x 480 gives 0.75, so x runs from -1 over a
  // width of 2 and y starts at 0.75 with a height of 1.5.
  const float aspect = d.width > 0 ? static_cast<float>(d.height) / static_cast<float>(d.width) : 0.0f;
  d.clip_x = -1.0f;
  d.clip_y = aspect;
  d.clip_width = 2.0f;
  d.clip_height = 2.0f * aspect;
  d.min_z = 0.0f;
  d.max_z = 1.0f;
  // Either call returns nonzero on refusal; a window without width or height fails here.
  if (viewport->SetViewport2(d) || device->SetCurrentViewport(viewport)) {
    release_slots();
    return 0;
  }
  // Needs g_k3d_d3d_device set above, as it does nothing without a current device.
  k3dD3DRenderStates();
  clear_slots();

  K3dPixelFormat wanted;
  wanted.flags = kDdpfRgb;
  wanted.bit_count = 16;
  wanted.red_mask = 0xF800;
  wanted.green_mask = 0x07E0;
  wanted.blue_mask = 0x001F;
  k3dChooseTextureFormat(&wanted);
  g_k3d_texture_format = wanted;
  // Without the format every texture upload would fail: no device then.
  if (wanted.size != sizeof(K3dPixelFormat)) {
    release_slots();
    return 0;
  }
  i_fprintf(g_k3d_log, "K3DD3D: D3D startup succeeded\n");
  return 1;
}

int k3dD3DRenderStates() {
  if (K3dDevice* d = g_k3d_d3d_device) {
    // Depth testing and writing are off, so polygons cover each other in the order they are drawn.
    d->SetRenderState(kK3dStateZEnable, 0);
    d->SetRenderState(kK3dStateZWriteEnable, 0);
    d->SetRenderState(kK3dStateShadeMode, kK3dShadeFlat);
    d->SetRenderState(kK3dStateTexturePerspective, static_cast<uint32_t>(g_k3d_texture_perspective));
  }
  return 1;
}

// The record is both request and answer: the caller fills in flags, bit count and masks, and a
// size still 0 afterwards means that no offered format matched, or that there is no device.
void k3dChooseTextureFormat(K3dPixelFormat* format) {
  format->size = 0;
  if (g_k3d_d3d_device) g_k3d_d3d_device->EnumTextureFormats(FindFormat, format);
  if (format->size == sizeof(K3dPixelFormat))
    log_format("Chosen Texture Pixelformat", *format);
  else
    i_fprintf(g_k3d_log, "K3DD3D:  No valid texture pixelformat found\n");
}

int FindFormat(const K3dPixelFormat* offered, K3dPixelFormat* format) {
  log_format("FindFormat", *offered);
  // The alpha mask is not compared, but a match copies it from the offer. Formats with alpha
  // differ in their flags already, and those below 16 bits are passed over.
  if (offered->bit_count > 15 && offered->flags == format->flags && offered->bit_count == format->bit_count &&
      offered->red_mask == format->red_mask && offered->green_mask == format->green_mask &&
      offered->blue_mask == format->blue_mask) {
    *format = *offered;
    format->size = sizeof(K3dPixelFormat);
  }
  // Nonzero keeps the enumeration going, so every offered format is logged, and a later match
  // would replace an earlier one.
  return 1;
}

// Returns the device handle for the pixels, or 0 without a device, which DrawPrimitive takes as
// untextured. Slots are searched by name, or by pixel pointer when there is no name.
int32_t LoadD3DTexture(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
  ++g_k3d_texture_uploads;
  K3dDevice* device = g_k3d_d3d_device;
  if (!device) return 0;
  char key[sizeof(K3dTextureSlot::name)] = {};
  // The array starts zeroed and its last byte is left alone, so the key stays terminated. A long
  // name is cut the same way when stored and when searched, so it still finds its slot.
  if (name) std::strncpy(key, name, sizeof key - 1);
  if (g_k3d_palette_set) {
    // New colours: every texture is uploaded again.
    clear_slots();
    g_k3d_palette_set = 0;
  } else {
    for (const K3dTextureSlot& s : g_k3d_texture_slots)
      if (s.handle && (name ? std::strcmp(s.name, key) == 0 : s.pixels == pixels)) return s.handle;
  }
  if (g_k3d_texture_format.size != sizeof(K3dPixelFormat))
    v_ddFail("LoadD3DTexture(): CreateSurface() failed", kK3dErrInvalidPixelFormat);
  const int32_t handle = device->CreateTexture(pixels, width, height);
  // The first free slot remembers the handle. With the table full the handle is returned all the
  // same, and the next call gets it again from CreateTexture, which knows the pixels and size.
  for (int slot = 0; slot < kK3dTextureSlots; ++slot) {
    K3dTextureSlot& s = g_k3d_texture_slots[slot];
    if (s.handle) continue;
    std::memcpy(s.name, key, sizeof s.name);
    s.pixels = pixels;
    s.handle = handle;
    i_fprintf(g_k3d_log, "K3DD3D:  texture %s,%d,%d stored to slot %d\n", name ? key : "(null)", width, height,
              slot);
    break;
  }
  return handle;
}

// Turns a clipped and projected polygon into device vertices. k3dProject must have run, as the
// screen points and inv_z are its work; a polygon that clipping emptied is skipped.
void k3dD3DDrawPolygon(K3dWorkPolygon& work) {
  K3dDevice* device = g_k3d_d3d_device;
  const K3dPolygon& p = work.poly;
  if (!device || !p.owner || p.vertex_count < 1) return;
  const K3dObject& o = *p.owner;
  // A polygon flagged as textured but without pixels is drawn flat in its colour.
  const bool textured = (p.flags & kK3dPolyTextured) && p.texture_pixels;
  uint32_t handle = 0;
  if (textured)
    handle = static_cast<uint32_t>(LoadD3DTexture(p.texture ? p.texture->name : nullptr, p.texture_pixels,
                                                  p.texture_width, p.texture_height));
  // Untextured polygons are drawn flat: no texture handle stays set for them.
  device->SetRenderState(kK3dStateTextureHandle, handle);
  // At least 1, so that the divisions below hold for an empty size. On a 64 x 64 texture u 16
  // becomes 0.25, and DrawPrimitive multiplies it back to 16.
  const float extent = static_cast<float>(std::max(std::max(p.texture_width, p.texture_height), 1));
  const int n = p.vertex_count;
  K3dTLVertex vertices[kK3dWorkVertices];
  for (int i = 0; i < n; ++i) {
    // The corners go over in reverse: of four, 3, 2, 1, 0, which turns the winding round.
    const int from = n - 1 - i;
    const K3dScreenPoint& s = o.screen_points[p.index[from]];
    K3dTLVertex& v = vertices[i];
    // Still the 16.16 number, not pixels: 10.5 pixels travel as 688128.0, and DrawPrimitive turns
    // that back into an integer.
    v.sx = static_cast<float>(s.x);
    v.sy = static_cast<float>(s.y);
    v.colour = textured ? 0x00FFFFFFu : static_cast<uint32_t>(p.colour & 0xFF);
    v.specular = 0;
    // The remaining fields are not read when no texture is set.
    if (!textured) continue;
    const K3dTexCoord& tc = o.texture_coords[p.texture_index[from]];
    v.rhw = static_cast<float>(tc.inv_z / 65536.0);
    v.tu = static_cast<float>(tc.u) / extent;
    v.tv = static_cast<float>(tc.v) / extent;
  }
  device->DrawPrimitive(vertices, n);
}

// Hands its argument back and releases nothing; the objects stay until the next start or
// k3dResetDevice.
int k3dD3DStop(int value) { return value; }

void k3dResetDevice() {
  // Only the library's own objects: a slot filled by someone else is left alone.
  for (VDeviceObject*& slot : g_k3d_device) {
    // The null test comes first because the globals may be null too, and an empty slot would then
    // compare equal.
    if (slot && (slot == g_k3d_d3d_device || slot == g_k3d_d3d_viewport)) {
      VDeviceObject* object = slot;
      slot = nullptr;
      object->Release(object);
    }
  }
  // After a release through a slot the global is already null and the delete does nothing; this
  // frees an object that was in no slot.
  delete g_k3d_d3d_device;
  delete g_k3d_d3d_viewport;
  g_k3d_d3d_device = nullptr;
  g_k3d_d3d_viewport = nullptr;
  g_k3d_device_name = "";
  g_k3d_device_formats = offered_formats();
  g_k3d_texture_format = K3dPixelFormat{};
  clear_slots();
  g_k3d_texture_uploads = 0;
  g_k3d_texture_perspective = 1;
}
