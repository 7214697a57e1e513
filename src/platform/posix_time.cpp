// Time stamps: seconds of a monotonic clock, and the cycle counter.

#include <time.h>

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "platform/posix_internal.h"

// Stays 0 until _SystemChooseTimeSource has run; SystemTimeStamp picks its clock by this value.
ULONG g_uTimerKind = 0;
// Seconds per tick of the chosen clock, so it is only valid together with g_uTimerKind.
double g_dTimerScale = 0.0;

// Probes the monotonic clock once and falls back to milliseconds of steady_clock; it has to run
// before the first time stamp is taken.
void _SystemChooseTimeSource() {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) {
    g_uTimerKind = 1;
    g_dTimerScale = 1e-9;
  } else {
    g_uTimerKind = 2;
    g_dTimerScale = 0.001;
  }
}

double SystemTimeStamp() {
  switch (g_uTimerKind) {
    case 1: {
      struct timespec ts;
      clock_gettime(CLOCK_MONOTONIC, &ts);
      // Seconds and nanoseconds join as integers before scaling: 2 s and 500000000 ns make
      // 2500000000 ticks, which become 2.5.
      UINT64 uTicks = static_cast<UINT64>(ts.tv_sec) * 1000000000ull + static_cast<UINT64>(ts.tv_nsec);
      return static_cast<double>(uTicks) * g_dTimerScale;
    }
    case 2: {
      // Milliseconds in 64 bits: a 32-bit count would wrap after 49 days.
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch());
      return static_cast<double>(static_cast<UINT64>(ms.count())) * g_dTimerScale;
    }
    default:
      TraceError("SystemTimeStamp: You have to call SystemDependentInitialization before you can call this code.\n");
      return 0.0;
  }
}

// The unit depends on the processor: cycles on x86, nanoseconds elsewhere.
UINT64 ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<UINT64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
#endif
}
