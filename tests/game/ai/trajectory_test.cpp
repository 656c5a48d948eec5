// A flier and a ship steered at fixed points behind, beside and ahead of where they start, over
// frames of 10 to 500 ms: every frame's position, axes and manoeuvre must match the checked-in
// trajectory. Set VORK_WRITE_TRAJECTORY=1 to write the file anew after a deliberate change
// (and say why in the commit).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "maneuver_fixture.h"

namespace {

constexpr const char* kTrajectoryFile = VORK_SOURCE_DIR "/tests/game/ai/maneuver_trajectory.txt";
constexpr int kTrajectoryFrameTimes[] = {10, 29, 30, 59, 60, 75, 76, 149, 150, 500};
constexpr int kFramesPerLeg = 30;
constexpr int32_t kThrust = 2000;

// Each leg's point is fixed when the leg starts, in the object's frame then: (nose, lateral,
// up) x 1000 units.
struct Leg {
  const char* name;
  Vec3 offset;
};
constexpr Leg kLegs[] = {
    {"behind", Vec3{-2000, 150, 0}},
    {"beside", Vec3{0, 2000, 0}},
    {"ahead", Vec3{3000, 500, 800}},
};

Vec3 leg_point(const DynamicObject* o, const Leg& leg) {
  const Vec3 local{leg.offset.x * 1000, leg.offset.y * 1000, leg.offset.z * 1000};
  return vec_add(o->position, vec_rotate(local, o->placement));
}

// One frame as the object update runs it: motion, the steering, the commit.
void fly_frame(DynamicObject* o, const Vec3& point, int ms) {
  g_ai_position = o->position;
  o->speed = kThrust;
  object_motion_step(o, ms);
  g_ai_steer_point = point;
  const Vec3 to = vec_sub(point, g_ai_position);
  o->steer_distance = static_cast<int32_t>(vec_length(to.x, to.y, to.z));
  ai_maneuver_substeps(o, ms);
  if (g_ai_zero_speed) o->speed = 0;
  object_commit_position(o);
}

TEST_F(ManeuverWorld, AFlierAndAShipFlyTheCheckedInTrajectory) {
  // A fighter's rates (fine thresholds); the ship keeps the fixture's coarse 2, 2, 2.
  ClassRecord agile = make_class(kTestFlier, 8, 10, 8);
  std::ostringstream out;
  for (const char* kind : {"flier", "ship"}) {
    DynamicObject* o = kind[0] == 'f' ? make(&agile) : ship();
    int frame = 0;
    for (const Leg& leg : kLegs) {
      const Vec3 point = leg_point(o, leg);
      for (int n = 0; n < kFramesPerLeg; ++n, ++frame) {
        const int ms = kTrajectoryFrameTimes[frame % std::size(kTrajectoryFrameTimes)];
        fly_frame(o, point, ms);
        const Matrix34& m = o->placement;
        out << kind << ' ' << leg.name << ' ' << frame << ' ' << ms << " pos " << o->position.x << ' '
            << o->position.y << ' ' << o->position.z << " nose " << m.m[0][0] << ' ' << m.m[1][0] << ' ' << m.m[2][0]
            << " up " << m.m[0][2] << ' ' << m.m[1][2] << ' ' << m.m[2][2] << " maneuver " << int(o->maneuver)
            << " turn " << object_turn(o) << '\n';
      }
    }
  }
  if (const char* write = std::getenv("VORK_WRITE_TRAJECTORY"); write && write[0] == '1') {
    std::ofstream(kTrajectoryFile) << out.str();
    GTEST_SKIP() << "wrote " << kTrajectoryFile;
  }
  std::ifstream in(kTrajectoryFile);
  ASSERT_TRUE(in) << "missing " << kTrajectoryFile;
  std::stringstream want;
  want << in.rdbuf();
  // Line by line, so a difference names its frame.
  std::istringstream got_lines(out.str()), want_lines(want.str());
  std::string got_line, want_line;
  int line = 0;
  while (std::getline(want_lines, want_line)) {
    ++line;
    ASSERT_TRUE(std::getline(got_lines, got_line)) << "the flight ends early at line " << line;
    ASSERT_EQ(got_line, want_line) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got_lines, got_line)) << "the flight has more frames than the file";
  EXPECT_EQ(line, 2 * 3 * kFramesPerLeg);
}

}  // namespace
