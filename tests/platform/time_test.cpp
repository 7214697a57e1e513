/*
 * Checks the platform's time stamp and cycle counter. Tests that alter the timer globals do so
 * inside RunInChild and judge the result by the text the child printed, so the parent keeps the
 * clock that start-up chose.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/child_process.h"
#include "platform/posix_internal.h"

namespace {

using namespace std::chrono_literals;

TEST(TimeStampTest, BeforeStartUpReportsAndGivesZero) {
  CHILD_RESULT r = RunInChild([] {
    g_uTimerKind = 0;
    double d = SystemTimeStamp();
    std::printf("%g", d);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "0");
  EXPECT_EQ(r.sStderr,
            "SystemTimeStamp: You have to call SystemDependentInitialization before you can call "
            "this code.\n");
}

// Both sources must give seconds: the difference of two stamps matches the
// time that passed.
TEST(TimeStampTest, BothSourcesMeasureSeconds) {
  ASSERT_EQ(g_uTimerKind, 1u) << "start-up should pick the monotonic clock";
  // Each scale turns the raw unit of its source into seconds: 1e-9 for nanoseconds, 0.001 for
  // milliseconds.
  const struct {
    ULONG uKind;
    double dScale;
    double dTolerance;
  } kSources[] = {{1, 1e-9, 0.05}, {2, 0.001, 0.06}};
  for (const auto& source : kSources) {
    SCOPED_TRACE(source.uKind);
    CHILD_RESULT r = RunInChild([&] {
      g_uTimerKind = source.uKind;
      g_dTimerScale = source.dScale;
      auto t0 = std::chrono::steady_clock::now();
      double d0 = SystemTimeStamp();
      std::this_thread::sleep_for(300ms);
      double d1 = SystemTimeStamp();
      // Taken after the second stamp, so dReal also holds the cost of both stamp calls.
      double dReal = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("%.6f %.6f", d1 - d0, dReal);
    });
    ASSERT_TRUE(r.fExited);
    double dStamped = 0, dReal = 0;
    ASSERT_EQ(std::sscanf(r.sStdout.c_str(), "%lf %lf", &dStamped, &dReal), 2) << r.sStdout;
    // The floor allows a stamp 10 ms short of the 300 ms sleep.
    EXPECT_GE(dStamped, 0.29);
    EXPECT_NEAR(dStamped, dReal, source.dTolerance);
  }
}

TEST(TimeStampTest, CycleCounterAdvances) {
  UINT64 u0 = ReadTimeStampCounter();
  std::this_thread::sleep_for(1ms);
  EXPECT_GT(ReadTimeStampCounter(), u0);
}

}  // namespace
