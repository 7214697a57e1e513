/*
 * The stop bit is set and polled with relaxed atomics, which keep the other flag bits but order no
 * other memory.
 */
#include "search/movetimer.h"

#include <atomic>

MOVE_TIMER g_MoveTimer;
CHECK_SEARCH_CLOCK_HOOK g_pfnCheckSearchClock = nullptr;

void SetSearchStopFlag() {
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).fetch_or(TIMER_STOP_SEARCHING, std::memory_order_relaxed);
}

bool SearchStopped() {
  return (std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).load(std::memory_order_relaxed) &
          TIMER_STOP_SEARCHING) != 0;
}
