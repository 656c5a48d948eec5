// Frames: a new frame's tilted view axes, movement, turning at each rebuild, and the file image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "i32/bytes.h"
#include "tests/k3d/k3d_fixture.h"

namespace {

using K3dFrames = K3dTest;

// Compares a 16.16 vector with axes given as plain numbers, allowing 2 units of 1/65536 for the
// rounding of the fixed-point sines and products.
void expect_axis(const K3dFixedPoint& got, double x, double y, double z, const char* what) {
  EXPECT_NEAR(got.x, x * 65536, 2) << what;
  EXPECT_NEAR(got.y, y * 65536, 2) << what;
  EXPECT_NEAR(got.z, z * 65536, 2) << what;
}

TEST_F(K3dFrames, NewFrameHasUnitViewAxesTiltedAboutRight) {
  ASSERT_FALSE(g_k3d_trig_built);  // as in the program, where the library is never started
  K3dFrame f;
  k3dInitializeFrame3D(f, fx(1), fx(-2), fx(3));
  const double s = std::sin(20 * M_PI / 180), c = std::cos(20 * M_PI / 180);
  expect_axis(f.forward, 0, 0, 1, "forward");
  expect_axis(f.right, 1, 0, 0, "right");
  expect_axis(f.up, 0, 1, 0, "up");
  expect_axis(f.right_copy, 1, 0, 0, "right copy");
  // The view axes are forward and up turned 20 degrees about right, which itself stays put: view
  // forward is about (0, -0.342, 0.940), so it points towards negative y.
  expect_axis(f.view_forward, 0, -s, c, "view forward");
  expect_axis(f.view_up, 0, c, s, "view up");
  EXPECT_NEAR(k3dDotFixed(f.view_forward, f.view_up), 0, 2);
  EXPECT_NEAR(k3dDotFixed(f.view_forward, f.view_forward), kK3dOne, 3);
  EXPECT_EQ(f.position.x, fx(1));
  EXPECT_EQ(f.position.y, fx(-2));
  EXPECT_EQ(f.position.z, fx(3));

  // With no tilt the view axis must be the frame's own forward bit for bit, hence no tolerance
  // here.
  g_k3d_view_tilt = 0;
  k3dUpdateFrame3D(f);
  EXPECT_TRUE(k3dVectorsEqual(f.view_forward, f.forward));
}

TEST_F(K3dFrames, SpeedMovesPositionAndFinePosition) {
  struct Row {
    double speed;
    int32_t position, fine;
  };
  // Fine position counts thousandths: 2.0 gives 2000. fx(0.001) truncates to 65, and 65 x 1000 /
  // 65536 is below 1, so position moves but fine position does not.
  const Row rows[] = {{2.0, fx(2.0), 2000}, {-0.5, fx(-0.5), -500}, {0.001, fx(0.001), 0}};
  for (const Row& r : rows) {
    K3dFrame f;
    k3dInitializeFrame3D(f, 0, fx(5), 0);
    f.speed = fx(r.speed);
    k3dUpdateFrame3D(f);
    EXPECT_EQ(f.position.z, r.position) << r.speed;
    EXPECT_EQ(f.fine_position.z, r.fine) << r.speed;
    // Speed acts along the untilted forward; along the tilted view axis y would have changed.
    EXPECT_EQ(f.position.y, fx(5));
    // Each update adds its own truncated step. Two steps of 65 units would make 1 if fine position
    // were worked out from position, yet the last row must stay at 0.
    k3dUpdateFrame3D(f);
    EXPECT_EQ(f.fine_position.z, 2 * r.fine) << r.speed;
  }
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  k3dMoveFrame(f, fx(10));  // along the tilted view forward
  // The tolerance is wider because moving by 10 multiplies the rounding error of the axis by 10.
  EXPECT_NEAR(f.position.y, -10 * std::sin(20 * M_PI / 180) * 65536, 20);
  EXPECT_GT(f.position.z, fx(9));
}

TEST_F(K3dFrames, AnglesTurnTheFrameAgainAtEachRebuild) {
  K3dFrame f;
  k3dInitializeFrame3D(f, 0, 0, 0);
  f.yaw = fx(90);
  k3dUpdateFrame3D(f);
  expect_axis(f.right, 0, 0, -1, "right after one yaw");
  expect_axis(f.forward, 1, 0, 0, "forward after one yaw");
  // The yaw is not used up by a rebuild, so a second one turns another 90 degrees, to 180 in all.
  k3dUpdateFrame3D(f);
  expect_axis(f.right, -1, 0, 0, "right after two");
  expect_axis(f.forward, 0, 0, -1, "forward after two");
  expect_axis(f.right_copy, -1, 0, 0, "right copy");

  k3dInitializeFrame3D(f, 0, 0, 0);
  f.pitch = fx(90);
  k3dUpdateFrame3D(f);
  expect_axis(f.up, 0, 0, 1, "up after pitch");
  expect_axis(f.forward, 0, -1, 0, "forward after pitch");

  k3dInitializeFrame3D(f, 0, 0, 0);
  f.roll = fx(90);
  k3dUpdateFrame3D(f);
  expect_axis(f.right, 0, 1, 0, "right after roll");
  expect_axis(f.up, -1, 0, 0, "up after roll");

  // Each rebuild scales its angles: the left-handed one by its own scale.
  g_k3d_frame_angle_scale = fx(0.5);
  // The two scales differ so that a mix-up shows: here 90 x 0.5 gives 45 degrees, and below 45 x 2
  // gives 90.
  g_k3d_frame_angle_scale_left = fx(2);
  k3dInitializeFrame3D(f, 0, 0, 0);
  f.yaw = fx(90);
  k3dUpdateFrame3D(f);
  const double h = std::sqrt(0.5);
  expect_axis(f.forward, h, 0, h, "half a yaw");
  k3dInitializeFrame3D(f, 0, 0, 0);
  f.yaw = fx(45);
  k3dUpdateFrame3DLeft(f);
  expect_axis(f.right, 0, 0, -1, "left rebuild, right");
  // forward = up x right in the left-handed rebuild
  expect_axis(f.forward, -1, 0, 0, "left rebuild, forward");
}

TEST_F(K3dFrames, ImageIsTheFieldsThenTwentyEightReservedBytes) {
  // Every field a different value, half of them negative.
  static_assert(sizeof(K3dFrame) == kK3dFrameFieldBytes);
  int32_t words[kK3dFrameFieldBytes / 4];
  for (size_t i = 0; i < std::size(words); ++i)
    words[i] = static_cast<int32_t>(0x01020304 * (i + 1)) ^ (i % 2 ? -1 : 0);
  K3dFrame f;
  std::memcpy(&f, words, sizeof f);

  ByteWriter w;
  write_k3d_frame(w, f);
  const std::vector<uint8_t>& img = w.data();
  ASSERT_EQ(img.size(), kK3dFrameImageBytes);
  auto word_at = [&](size_t off) {
    ByteReader r(img.data() + off, 4);
    return r.i32();
  };
  // Fixed offsets pin the layout; a round trip alone would still pass if writer and reader swapped
  // the same two fields.
  EXPECT_EQ(word_at(48), f.roll);
  EXPECT_EQ(word_at(56), f.yaw);
  EXPECT_EQ(word_at(60), f.forward.x);
  EXPECT_EQ(word_at(108), f.speed);
  EXPECT_EQ(word_at(112), f.position.x);
  EXPECT_EQ(word_at(132), f.fine_position.z);
  for (size_t i = kK3dFrameFieldBytes; i < kK3dFrameImageBytes; ++i) EXPECT_EQ(img[i], 0) << i;

  std::vector<uint8_t> dirty = img;
  // The reader must step over the reserved bytes whatever they hold, and the writer must put zeros
  // there again.
  for (size_t i = kK3dFrameFieldBytes; i < kK3dFrameImageBytes; ++i) dirty[i] = 0xAA;
  ByteReader r(dirty);
  K3dFrame back;
  read_k3d_frame(r, back);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.pos(), kK3dFrameImageBytes);
  ByteWriter again;
  write_k3d_frame(again, back);
  EXPECT_EQ(again.data(), img);

  // The missing byte is a reserved one: even with every field present, a short image has to be
  // reported.
  ByteReader short_image(img.data(), kK3dFrameImageBytes - 1);
  read_k3d_frame(short_image, back);
  EXPECT_FALSE(short_image.ok());
}

}  // namespace
