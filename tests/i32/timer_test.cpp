/*
 * Runs the timer's check on a fake clock, which moves only when the timer sleeps or a test adds to
 * it, so times and sleep counts are exact. The fixture sets the fakes and the timer's own count
 * back before each test, as both outlive one.
 */
#include <gtest/gtest.h>

#include "host/clock.h"
#include "i32_test_util.h"

namespace {

uint32_t g_now = 1000;
int g_sleeps = 0;
bool g_clock_stuck = false;

uint32_t fake_clock() { return g_now; }
void fake_sleep(uint32_t ms) {
  ++g_sleeps;
  if (!g_clock_stuck) g_now += ms;
}

class Timer : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    g_sleeps = 0;
    g_clock_stuck = false;
    host_set_clock(fake_clock, fake_sleep);
    t_ResetTimerCheck();
  }
  void TearDown() override { host_set_clock(nullptr, nullptr); }
};

TEST_F(Timer, ChecksOnEveryHundredAndFirstCall) {
  for (int call = 1; call <= 100; ++call) EXPECT_EQ(t_GetTimer(), 1000u);
  EXPECT_EQ(g_sleeps, 0);
  EXPECT_EQ(t_GetTimer(), 1002u);  // the 101st sleeps 2 ms and reads again
  EXPECT_EQ(g_sleeps, 1);
  // The count starts again after a check: calls 102 to 201 pass without a sleep, and call 202
  // makes the second.
  for (int call = 1; call <= 100; ++call) t_GetTimer();
  EXPECT_EQ(g_sleeps, 1);
  t_GetTimer();
  EXPECT_EQ(g_sleeps, 2);
}

TEST_F(Timer, AClockThatMovedBetweenChecksPassesEvenIfTheSleepDidNot) {
  for (int call = 1; call <= 100; ++call) t_GetTimer();
  g_now += 5;
  g_clock_stuck = true;
  EXPECT_EQ(t_GetTimer(), 1005u);
}

TEST_F(Timer, AStuckClockIsFatal) {
  g_clock_stuck = true;
  for (int call = 1; call <= 100; ++call) t_GetTimer();  // the first hundred never check
  EXPECT_EXIT(t_GetTimer(), ::testing::ExitedWithCode(1),
              "FATAL ERROR: WIN32 MMSYSTEM TIMER DOES NOT WORK!.*"
              "FATAL ERROR, ZVE: WIN32 MMSYSTEM TIMER DOES NOT WORK!");
}

}  // namespace
