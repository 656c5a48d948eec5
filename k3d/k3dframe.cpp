// Frames: a new frame, the rebuild that moves and turns it and tilts its view axes, and the
// frame's file image.
#include <cstring>

#include "i32/bytes.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dobject.h"
#include "raster/fixmath.h"

// Keeps a frame's axes square while it moves and turns, and stores it as a block of fixed size.
// Each update goes through rebuild, which advances the position, turns right, up and forward by
// the frame's own rates, orthonormalises them and only then derives the view axes, tilted about
// right by g_k3d_view_tilt. The movement axes stay untilted, so the tilt does not build up from
// update to update.
float g_k3d_view_tilt = kK3dDefaultViewTilt;
int32_t g_k3d_frame_angle_scale = kK3dOne;
int32_t g_k3d_frame_angle_scale_left = kK3dOne;
K3dPoint g_k3d_light_direction;

namespace {

constexpr int32_t kFineStepsPerUnit = 1000 << 16;

// The product is 16.16 before the shift, so a shift of 16 leaves whole units, rounded toward minus
// infinity.
void add_scaled(K3dFixedVec3& p, const K3dFixedPoint& axis, int32_t s, int shift) {
  p.x = wrap_add32(p.x, k3dFixedMul(axis.x, s) >> shift);
  p.y = wrap_add32(p.y, k3dFixedMul(axis.y, s) >> shift);
  p.z = wrap_add32(p.z, k3dFixedMul(axis.z, s) >> shift);
}

void rebuild(K3dFrame& f, int32_t scale, void (*orthonormalize)(K3dFrame&)) {
  if (f.speed != 0) {
    // Movement comes before the turns, so it follows the forward axis of the previous rebuild. At
    // speed 0.5 along z = 1.0, position.z gains 32768 and fine_position.z gains 32768000 >> 16 =
    // 500, in thousandths of a unit.
    add_scaled(f.position, f.forward, f.speed, 0);
    add_scaled(f.fine_position, f.forward, k3dFixedMul(f.speed, kFineStepsPerUnit), 16);
  }
  if (f.pitch != 0) {
    const int32_t a = k3dFixedMul(f.pitch, scale);
    k3dRotateFixed(f.right, f.up, a);
    k3dRotateFixed(f.right, f.forward, a);
  }
  if (f.yaw != 0) {
    const int32_t a = k3dFixedMul(f.yaw, scale);
    k3dRotateFixed(f.up, f.right, a);
    k3dRotateFixed(f.up, f.forward, a);
  }
  if (f.roll != 0) {
    const int32_t a = k3dFixedMul(f.roll, scale);
    k3dRotateFixed(f.forward, f.up, a);
    k3dRotateFixed(f.forward, f.right, a);
  }
  // Table angles and truncated products leave the axes slightly out of square, an error that would
  // grow over many updates.
  orthonormalize(f);
  f.view_forward = f.forward;
  f.right_copy = f.right;
  f.view_up = f.up;
  const int32_t tilt = static_cast<int32_t>(g_k3d_view_tilt * 65536.0f);
  k3dRotateFixed(f.right, f.view_up, tilt);
  k3dRotateFixed(f.right, f.view_forward, tilt);
}

void write_point(ByteWriter& w, const K3dFixedPoint& p) {
  w.i32(p.x);
  w.i32(p.y);
  w.i32(p.z);
  w.i32(p.w);
}

void read_point(ByteReader& r, K3dFixedPoint& p) {
  p.x = r.i32();
  p.y = r.i32();
  p.z = r.i32();
  p.w = r.i32();
}

}  // namespace

void k3dInitializeFrame3D(K3dFrame& f, int32_t x, int32_t y, int32_t z) {
  f = K3dFrame{};
  f.forward.z = kK3dOne;
  f.right.x = kK3dOne;
  f.up.y = kK3dOne;
  f.position = {x, y, z};
  k3dUpdateFrame3D(f);
}

void k3dUpdateFrame3D(K3dFrame& f) { rebuild(f, g_k3d_frame_angle_scale, k3dOrthonormalizeFrame); }

void k3dUpdateFrame3DLeft(K3dFrame& f) {
  rebuild(f, g_k3d_frame_angle_scale_left, k3dOrthonormalizeFrameLeft);
}

// Follows the tilted view axis, where speed follows forward, and leaves fine_position as it is.
void k3dMoveFrame(K3dFrame& f, int32_t distance) {
  add_scaled(f.position, f.view_forward, distance, 0);
}

// The order of these 34 words is the stored layout and must match read_k3d_frame; zeros fill the
// rest of the image.
void write_k3d_frame(ByteWriter& w, const K3dFrame& f) {
  write_point(w, f.view_forward);
  write_point(w, f.right_copy);
  write_point(w, f.view_up);
  w.i32(f.roll);
  w.i32(f.pitch);
  w.i32(f.yaw);
  write_point(w, f.forward);
  write_point(w, f.right);
  write_point(w, f.up);
  w.i32(f.speed);
  w.i32(f.position.x);
  w.i32(f.position.y);
  w.i32(f.position.z);
  w.i32(f.fine_position.x);
  w.i32(f.fine_position.y);
  w.i32(f.fine_position.z);
  static const uint8_t kReserved[kK3dFrameImageBytes - kK3dFrameFieldBytes] = {};
  w.bytes(kReserved, sizeof kReserved);
}

// Takes the view axes as stored, without a rebuild, so a different tilt shows only after the next
// update.
void read_k3d_frame(ByteReader& r, K3dFrame& f) {
  read_point(r, f.view_forward);
  read_point(r, f.right_copy);
  read_point(r, f.view_up);
  f.roll = r.i32();
  f.pitch = r.i32();
  f.yaw = r.i32();
  read_point(r, f.forward);
  read_point(r, f.right);
  read_point(r, f.up);
  f.speed = r.i32();
  f.position.x = r.i32();
  f.position.y = r.i32();
  f.position.z = r.i32();
  f.fine_position.x = r.i32();
  f.fine_position.y = r.i32();
  f.fine_position.z = r.i32();
  r.skip(kK3dFrameImageBytes - kK3dFrameFieldBytes);
}
