// The move timer's budgets and the clock check of a running search.
#include "root/clock.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "board/options.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/frontend_hooks.h"
#include "root/testsuite.h"
#include "search/split.h"

namespace {

constexpr ULONG NODES_TEST_PROBLEM = 0x1FFFF;
constexpr ULONG NODES_NODE_LIMIT = 0xFFF;
constexpr ULONG NODES_SHORT_CLOCK = 0x3FF;
constexpr ULONG NODES_NORMAL = 0x7FFF;
constexpr ULONG NODES_NO_LIMITS = 0x1FF;

std::atomic_ref<ULONG> TimerFlags() { return std::atomic_ref<ULONG>(g_MoveTimer.bvFlags); }

// The limits and the node mask change during a search only on a ponder hit,
// on the main thread, while helper threads run their clock checks: every
// access is an atomic one (relaxed; no other data hangs on them).
void StoreTimerField(double& d, double dValue) { std::atomic_ref<double>(d).store(dValue, std::memory_order_relaxed); }
double LoadTimerField(double& d) { return std::atomic_ref<double>(d).load(std::memory_order_relaxed); }
void StoreNodeMask(ULONG uMask) {
  std::atomic_ref<ULONG>(g_MoveTimer.SearchNodesBetweenTimeCheck).store(uMask, std::memory_order_relaxed);
}

// A double cut toward zero into an unsigned 32-bit number, kept inside its
// range (a negative or not-a-number value gives 0).
ULONG TruncToUlong(double d) {
  if (!(d > 0.0)) return 0;
  if (d >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<ULONG>(d);
}

struct BUDGET {
  bool fNoLimits;
  double dSoft;
  ULONG uExtra;
};

BUDGET ComputeBudget(double dClock, ULONG uMoveNumber) {
  BUDGET b{false, 0.0, 0};
  switch (g_Options.eClockMode) {
    case CLOCK_FIXED:
      b.dSoft = g_Options.SearchTimeLimit;
      break;
    case CLOCK_NORMAL:
      if (g_Options.MovesPerTimePeriod > 0) {
        const ULONG m = g_Options.MovesPerTimePeriod;
        const ULONG uMovesLeft = m - ((uMoveNumber - 1) % m);
        b.dSoft = dClock / uMovesLeft * 0.95;
        b.uExtra = TruncToUlong(b.dSoft * 2.2);
        if (uMovesLeft <= 5) {
          // Near the time control: spend less, and keep less in reserve.
          b.dSoft *= 0.75;
          b.uExtra /= 2;
        }
      } else {
        b.dSoft = dClock / 60;
        b.uExtra = TruncToUlong(b.dSoft * 2.2);
      }
      break;
    case CLOCK_INCREMENT:
      if (dClock < 20) {
        b.dSoft = dClock / 50;
        b.uExtra = 0;
      } else {
        b.dSoft = dClock / 50 + g_Options.SearchTimeLimit + g_Options.uIncrementFractionMs / 1000.0;
        b.uExtra = TruncToUlong(b.dSoft * 2.2);
        // The increment arrives only after the move: a large increment on a
        // short clock must not plan more time than the clock holds.
        if (b.dSoft > dClock * 7 / 8) b.dSoft = dClock * 7 / 8;
      }
      break;
    case CLOCK_DISABLED:
      b.fNoLimits = true;
      break;
    default:
      break;
  }
  return b;
}

}  // namespace

void SetMoveTimer(FLAG fAlreadySearching, ULONG uSide) {
  const double dClock = static_cast<double>(g_Options.ComputerTimeRemainingSec);
  const ULONG uMoveNumber = g_MoveNumber[uSide & 1];

  if (!fAlreadySearching) {
    g_MoveTimer.SearchStartedTime = SystemTimeStamp();
    TimerFlags().store(0, std::memory_order_relaxed);
  }

  if (TestProblemLoaded()) {
    StoreNodeMask(NODES_TEST_PROBLEM);
  } else if (g_Options.uSearchNodeLimit != 0) {
    StoreNodeMask(NODES_NODE_LIMIT);
  } else if (dClock < 10) {
    StoreNodeMask(NODES_SHORT_CLOCK);
  } else {
    StoreNodeMask(NODES_NORMAL);
  }

  BUDGET b = ComputeBudget(dClock, uMoveNumber);
  if (b.fNoLimits) {
    StoreTimerField(g_MoveTimer.SearchSoftTimeLimit, -1.0);
    StoreTimerField(g_MoveTimer.SearchHardTimeLimit, -1.0);
  } else {
    // The soft time itself is never cut; only the reserve goes.
    if (b.dSoft + b.uExtra >= dClock * 7 / 8) b.uExtra = 0;
    StoreTimerField(g_MoveTimer.SearchSoftTimeLimit, g_MoveTimer.SearchStartedTime + b.dSoft);
    StoreTimerField(g_MoveTimer.SearchHardTimeLimit, g_MoveTimer.SearchStartedTime + b.dSoft + b.uExtra);
  }

  if (g_Options.PostLines && g_MoveTimer.SearchSoftTimeLimit > 0) {
    Trace("SetMoveTimer: Soft time limit %s seconds.\n",
          TimeToString(g_MoveTimer.SearchSoftTimeLimit - g_MoveTimer.SearchStartedTime));
    Trace("SetMoveTimer: Hard time limit %s seconds.\n",
          TimeToString(g_MoveTimer.SearchHardTimeLimit - g_MoveTimer.SearchStartedTime));
    if (fAlreadySearching) {
      Trace("SetMoveTimer: Already searched %s seconds.\n",
            TimeToString(SystemTimeStamp() - g_MoveTimer.SearchStartedTime));
    }
  }
}

void ClearMoveTimer() {
  g_MoveTimer.SearchStartedTime = SystemTimeStamp();
  StoreTimerField(g_MoveTimer.SearchSoftTimeLimit, -1.0);
  StoreTimerField(g_MoveTimer.SearchHardTimeLimit, -1.0);
  StoreNodeMask(NODES_NO_LIMITS);
  TimerFlags().store(0, std::memory_order_relaxed);
}

FLAG CheckSearchClock(SEARCHER_THREAD_CONTEXT* ctx) {
  // Only the main thread reads input; commands run here, inside its part of
  // the search.
  if (ctx->uThreadNumber == 0 && RootPendingInputEvents() != 0) {
    RootParseSearchingInput();
  }
  // Stopped by anyone (input, another thread's clock check): nothing more to
  // decide, and no second stop message.
  if (SearchStopped() || SplitAborted(ctx)) return TRUE;

  const double dSoft = LoadTimerField(g_MoveTimer.SearchSoftTimeLimit);
  const double dHard = LoadTimerField(g_MoveTimer.SearchHardTimeLimit);
  if (dSoft != -1.0) {
    const double dNow = SystemTimeStamp();
    const ULONG bv = TimerFlags().load(std::memory_order_relaxed);
    if (dNow > dSoft && (bv & TIMER_SEARCHING_FIRST_MOVE) != 0 &&
        (bv & (TIMER_RESOLVING_FAIL_LOW | TIMER_RESOLVING_FAIL_HIGH | TIMER_MANY_FAIL_LOWS)) == 0) {
      Trace("SOFT TIMER (%3.1f sec) --> stop searching now\n", dNow - g_MoveTimer.SearchStartedTime);
      SetSearchStopFlag();
      return TRUE;
    }
    if (dNow > dHard) {
      Trace("HARD TIMER (%3.1f sec) --> stop searching now\n", dNow - g_MoveTimer.SearchStartedTime);
      SetSearchStopFlag();
      return TRUE;
    }
  }

  if (g_Options.uSearchNodeLimit != 0 && ctx->sCounters.uNodeCount > g_Options.uSearchNodeLimit) {
    Trace("NODE COUNT LIMIT (limit %llu, searched %llu) --> stop searching now\n",
          static_cast<unsigned long long>(g_Options.uSearchNodeLimit),
          static_cast<unsigned long long>(ctx->sCounters.uNodeCount));
    SetSearchStopFlag();
    return TRUE;
  }
  return FALSE;
}

const char* TimeToString(double dSeconds) {
  static char szBuffer[13];
  const ULONG w = TruncToUlong(dSeconds);
  ULONG ms = TruncToUlong((dSeconds - w) * 1000);
  if (ms > 999) ms = 999;
  const ULONG h = w / 3600;
  const ULONG min = (w % 3600) / 60;
  const ULONG sec = w % 60;
  char szWide[40];
  if (h > 0) {
    std::snprintf(szWide, sizeof(szWide), "%2u:%02u:%02u.%03u", h, min, sec, ms);
  } else {
    std::snprintf(szWide, sizeof(szWide), "%02u:%02u.%03u", min, sec, ms);
  }
  // From 100 hours on the text is cut at the buffer's end.
  std::snprintf(szBuffer, sizeof(szBuffer), "%.12s", szWide);
  return szBuffer;
}
