// The move timer: the budgets of every clock mode, the node masks, the
// clock check's stop rules, and the time text.
#include <gtest/gtest.h>

#include <cmath>

#include "board/context.h"
#include "platform/posix.h"
#include "board/movetext.h"
#include "root/clock.h"
#include "root/testsuite.h"
#include "root_fixture.h"

namespace {

using root_test::HasLine;
using root_test::HasLineStartingWith;
using root_test::PrintedLines;
using root_test::RootTest;
using root_test::TimerFlags;

class ClockTest : public RootTest {};

// One row: the options that go in, and the soft and hard budgets expected out, in seconds counted
// from the start of the search.
struct BUDGET_CASE {
  const char* szName;
  ULONG eClockMode;
  ULONG uMovesPerPeriod;
  ULONG uClock;
  ULONG uMoveNumber;
  ULONG uTimeLimit;  // fixed seconds per move, or the increment
  ULONG uIncMs;      // the increment's milliseconds beyond uTimeLimit
  double dSoft;      // -1: no limits
  double dHard;
};

TEST_F(ClockTest, BudgetsOfEveryClockMode) {
  // The increment rows follow clock / 50 plus the increment: 300/50 + 5 = 11 and 100/50 + 2.25 =
  // 4.25. Under 20 s the increment is left out and both limits are equal: 19/50 = 0.38. In the
  // 40-move rows the count wraps at each period, so move 36 has moves 36 to 40 left, five in all,
  // and move 41 gets the same budget as move 1.
  const BUDGET_CASE cases[] = {
      {"40 moves, move 1", CLOCK_NORMAL, 40, 300, 1, 0, 0, 7.125, 22.125},
      {"40 moves, move 36 (5 left)", CLOCK_NORMAL, 40, 300, 36, 0, 0, 42.75, 42.75 + 62},
      {"40 moves, move 41 starts a new period", CLOCK_NORMAL, 40, 300, 41, 0, 0, 7.125, 22.125},
      {"whole game", CLOCK_NORMAL, 0, 300, 1, 0, 0, 5, 16},
      {"increment 5", CLOCK_INCREMENT, 0, 300, 1, 5, 0, 11, 35},
      // A fractional increment counts to the millisecond: 60/50 + 0.5.
      {"increment 0.5", CLOCK_INCREMENT, 0, 60, 1, 0, 500, 1.7, 1.7 + 3},
      {"increment 2.25", CLOCK_INCREMENT, 0, 100, 1, 2, 250, 4.25, 4.25 + 9},
      {"increment on a clock under 20 s", CLOCK_INCREMENT, 0, 19, 1, 7, 0, 0.38, 0.38},
      {"increment 0.1 on a clock under 20 s", CLOCK_INCREMENT, 0, 10, 1, 0, 100, 0.2, 0.2},
      // The increment would plan 30.4 s of a 20 s clock: capped at 7/8 of it,
      // and the extra time goes.
      {"increment larger than the clock", CLOCK_INCREMENT, 0, 20, 1, 30, 0, 17.5, 17.5},
      {"fixed time beyond the clock", CLOCK_FIXED, 0, 5, 1, 10, 0, 10, 10},
      // Fixed time is whole seconds; an increment's fraction left from a
      // level line does not count there.
      {"fixed time after a fractional increment", CLOCK_FIXED, 0, 300, 1, 3, 500, 3, 3},
      {"empty clock", CLOCK_NORMAL, 0, 0, 1, 0, 0, 0, 0},
      {"disabled", CLOCK_DISABLED, 0, 300, 1, 0, 0, -1, -1},
  };
  for (const BUDGET_CASE& c : cases) {
    SCOPED_TRACE(c.szName);
    // SetMoveTimer takes its input from these globals, so each row sets all of them and inherits
    // nothing from the row before.
    g_Options.eClockMode = c.eClockMode;
    g_Options.MovesPerTimePeriod = c.uMovesPerPeriod;
    g_Options.ComputerTimeRemainingSec = c.uClock;
    g_Options.SearchTimeLimit = c.uTimeLimit;
    g_Options.uIncrementFractionMs = c.uIncMs;
    g_MoveNumber[WHITE] = c.uMoveNumber;
    SetMoveTimer(FALSE, WHITE);
    // Without limits the fields hold exactly -1, not a time relative to the start, so they are
    // compared directly.
    if (c.dSoft < 0) {
      EXPECT_EQ(g_MoveTimer.SearchSoftTimeLimit, -1.0);
      EXPECT_EQ(g_MoveTimer.SearchHardTimeLimit, -1.0);
      continue;
    }
    // The limits are stored as points in time on the same scale as the start, so the start is
    // subtracted to get the budget.
    EXPECT_NEAR(g_MoveTimer.SearchSoftTimeLimit - g_MoveTimer.SearchStartedTime, c.dSoft, 1e-9);
    EXPECT_NEAR(g_MoveTimer.SearchHardTimeLimit - g_MoveTimer.SearchStartedTime, c.dHard, 1e-9);
  }
  g_MoveNumber[WHITE] = 1;
}

// White's move 1 would give 7.125 s and Black's move 36 gives 42.75 s, so the result shows whose
// number was read.
TEST_F(ClockTest, TheMoveNumberOfTheSideToSearchCounts) {
  g_Options.eClockMode = CLOCK_NORMAL;
  g_Options.MovesPerTimePeriod = 40;
  g_Options.ComputerTimeRemainingSec = 300;
  g_MoveNumber[WHITE] = 1;
  g_MoveNumber[BLACK] = 36;
  SetMoveTimer(FALSE, BLACK);
  EXPECT_NEAR(g_MoveTimer.SearchSoftTimeLimit - g_MoveTimer.SearchStartedTime, 42.75, 1e-9);
  g_MoveNumber[BLACK] = 1;
}

// The settings pile up, which shows their precedence: the node limit is set while the clock is
// still at 9 s and replaces the short-clock mask, and a solution move then replaces the node-limit
// mask. Each mask is one less than a power of two, for example 0x3FF = 1024 - 1.
TEST_F(ClockTest, NodeMasksBetweenClockChecks) {
  g_Options.eClockMode = CLOCK_NORMAL;
  g_Options.ComputerTimeRemainingSec = 300;
  SetMoveTimer(FALSE, WHITE);
  EXPECT_EQ(g_MoveTimer.SearchNodesBetweenTimeCheck, 0x7FFFu);
  g_Options.ComputerTimeRemainingSec = 9;
  SetMoveTimer(FALSE, WHITE);
  EXPECT_EQ(g_MoveTimer.SearchNodesBetweenTimeCheck, 0x3FFu);
  g_Options.uSearchNodeLimit = 1000;
  SetMoveTimer(FALSE, WHITE);
  EXPECT_EQ(g_MoveTimer.SearchNodesBetweenTimeCheck, 0xFFFu);
  ASSERT_TRUE(AddProblemMove(&g_SolutionMoves, SanToMove("e4", &g_RootPosition)));
  SetMoveTimer(FALSE, WHITE);
  EXPECT_EQ(g_MoveTimer.SearchNodesBetweenTimeCheck, 0x1FFFFu);
  ClearTestProblem();
  ClearMoveTimer();
  EXPECT_EQ(g_MoveTimer.SearchNodesBetweenTimeCheck, 0x1FFu);
  EXPECT_EQ(g_MoveTimer.SearchSoftTimeLimit, -1.0);
  EXPECT_EQ(g_MoveTimer.SearchHardTimeLimit, -1.0);
}

TEST_F(ClockTest, APonderHitKeepsTheStartAndTheFlagsAndReportsTheTimeSpent) {
  g_Options.eClockMode = CLOCK_NORMAL;
  g_Options.ComputerTimeRemainingSec = 300;
  g_Options.PostLines = 1;
  // The search is made to look 12 s old. With budgets of 5 s and 16 s counted from that start, the
  // soft limit has already passed at the ponder hit and the hard limit is about 4 s away.
  const double dStart = SystemTimeStamp() - 12;
  g_MoveTimer.SearchStartedTime = dStart;
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(TIMER_SEARCHING_FIRST_MOVE | TIMER_RESOLVING_FAIL_LOW);
  auto lines = PrintedLines([] { SetMoveTimer(TRUE, WHITE); });
  EXPECT_EQ(g_MoveTimer.SearchStartedTime, dStart);
  EXPECT_EQ(TimerFlags(), TIMER_SEARCHING_FIRST_MOVE | TIMER_RESOLVING_FAIL_LOW);
  EXPECT_NEAR(g_MoveTimer.SearchSoftTimeLimit, dStart + 5, 1e-9);
  EXPECT_NEAR(g_MoveTimer.SearchHardTimeLimit, dStart + 16, 1e-9);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "SetMoveTimer: Soft time limit 00:05.000 seconds.");
  EXPECT_EQ(lines[1], "SetMoveTimer: Hard time limit 00:16.000 seconds.");
  // Only the start of the line is compared, because the milliseconds depend on how long the test
  // took to get here.
  EXPECT_EQ(lines[2].rfind("SetMoveTimer: Already searched 00:12.", 0), 0u) << lines[2];

  // A fresh search starts the clock now and clears the flags; nothing is
  // printed without limits.
  g_Options.eClockMode = CLOCK_DISABLED;
  lines = PrintedLines([] { SetMoveTimer(FALSE, WHITE); });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(TimerFlags(), 0u);
  // The old start lay 12 s in the past, so a start taken now must be well beyond dStart + 11.
  EXPECT_GT(g_MoveTimer.SearchStartedTime, dStart + 11);
}

// Limits are given in seconds from now, so a negative value has already passed. A soft value of 0
// switches off both limits, whatever dHardFromNow says.
struct CHECK_CASE {
  const char* szName;
  double dSoftFromNow;  // 0: no limits
  double dHardFromNow;
  ULONG bvFlags;
  UINT64 uNodeLimit;
  UINT64 uNodes;
  const char* szStopLine;  // start of the stop line, or null for no stop
};

// The soft limit stops the search only while the first move is searched and no fail-low or
// fail-high bit is set. The hard limit stops it even while a fail low is being resolved. The node
// limit has to be exceeded: 1000 of 1000 goes on, 1001 stops.
TEST_F(ClockTest, TheClockCheckStopsOnTheRulesOfTheTimerBits) {
  static SEARCHER_THREAD_CONTEXT s_ctx;
  constexpr ULONG FIRST = TIMER_SEARCHING_FIRST_MOVE;
  const CHECK_CASE cases[] = {
      {"soft limit passed on the first move", -1, 100, FIRST, 0, 0, "SOFT TIMER ("},
      {"soft limit passed after the first move", -1, 100, 0, 0, 0, nullptr},
      {"soft limit while resolving a fail low", -1, 100, FIRST | TIMER_RESOLVING_FAIL_LOW, 0, 0, nullptr},
      {"soft limit while resolving a fail high", -1, 100, FIRST | TIMER_RESOLVING_FAIL_HIGH, 0, 0, nullptr},
      {"soft limit after many fail lows", -1, 100, FIRST | TIMER_MANY_FAIL_LOWS, 0, 0, nullptr},
      {"hard limit passed", -2, -1, TIMER_RESOLVING_FAIL_LOW, 0, 0, "HARD TIMER ("},
      {"within both limits", 100, 200, FIRST, 0, 0, nullptr},
      {"no limits", 0, 0, FIRST, 0, 0, nullptr},
      {"node count equal to the limit", 0, 0, 0, 1000, 1000, nullptr},
      {"node count past the limit", 0, 0, 0, 1000, 1001,
       "NODE COUNT LIMIT (limit 1000, searched 1001) --> stop searching now"},
      {"node limit with time limits too", 100, 200, 0, 1000, 1001, "NODE COUNT LIMIT ("},
  };
  for (const CHECK_CASE& c : cases) {
    SCOPED_TRACE(c.szName);
    const double dNow = SystemTimeStamp();
    g_MoveTimer.SearchStartedTime = dNow - 3;
    g_MoveTimer.SearchSoftTimeLimit = c.dSoftFromNow == 0 ? -1.0 : dNow + c.dSoftFromNow;
    g_MoveTimer.SearchHardTimeLimit = c.dSoftFromNow == 0 ? -1.0 : dNow + c.dHardFromNow;
    // Stores the whole word, so no timer bit is carried over from the row before. Nothing else in
    // the loop resets the state after a row that stopped the search.
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(c.bvFlags);
    g_Options.uSearchNodeLimit = c.uNodeLimit;
    s_ctx.sCounters.uNodeCount = c.uNodes;
    FLAG fStopped = FALSE;
    auto lines = PrintedLines([&] { fStopped = CheckSearchClock(&s_ctx); });
    EXPECT_EQ(fStopped != 0, c.szStopLine != nullptr);
    EXPECT_EQ(SearchStopped(), c.szStopLine != nullptr);
    if (c.szStopLine != nullptr) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].rfind(c.szStopLine, 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find("--> stop searching now"), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  // A search stopped already gives no second stop line.
  g_MoveTimer.SearchSoftTimeLimit = g_MoveTimer.SearchHardTimeLimit = SystemTimeStamp() - 1;
  SetSearchStopFlag();
  auto lines = PrintedLines([&] { EXPECT_TRUE(CheckSearchClock(&s_ctx)); });
  EXPECT_TRUE(lines.empty());
}

// At namespace scope because the hooks are plain function pointers: a lambda converts to one only
// if it captures nothing, so it cannot count in a local variable.
ULONG g_uParseCalls;

TEST_F(ClockTest, OnlyTheMainThreadHandlesPendingInput) {
  static SEARCHER_THREAD_CONTEXT s_ctx;
  ClearMoveTimer();
  g_uParseCalls = 0;
  // Input is reported as waiting on every call, so the thread number alone decides whether it gets
  // parsed.
  g_RootHooks.pfnPendingInputEvents = [] { return ULONG{1}; };
  g_RootHooks.pfnParseUserInput = [](FLAG fSearching) {
    EXPECT_EQ(fSearching, 1u);
    g_uParseCalls++;
  };
  s_ctx.uThreadNumber = 1;
  EXPECT_FALSE(CheckSearchClock(&s_ctx));
  EXPECT_EQ(g_uParseCalls, 0u);
  s_ctx.uThreadNumber = 0;
  EXPECT_FALSE(CheckSearchClock(&s_ctx));
  EXPECT_EQ(g_uParseCalls, 1u);
  // Input that stops the search (a command that may not run during it).
  g_RootHooks.pfnParseUserInput = [](FLAG) { SetSearchStopFlag(); };
  // The stop is set inside the hook, during this very call, and the same call must already return
  // true rather than leave it to the next check.
  EXPECT_TRUE(CheckSearchClock(&s_ctx));
  EXPECT_TRUE(SearchStopped());
}

// Milliseconds are cut, not rounded, so 59.9999 does not become a full minute. Negative values and
// NaN count as zero. From one hour on, the hours are padded to two places with a blank. The text
// is held to 12 characters: 360000 s is 100 hours and loses its last digit. The huge value is
// capped at 4294967295 s, which is 1193046:28:15, and is then cut after the 1.
TEST(TimeToStringTest, MinutesSecondsAndMillisecondsWithHoursFromOneHourOn) {
  const struct {
    double d;
    const char* sz;
  } cases[] = {
      {75.25, "01:15.250"},        {3725.5, " 1:02:05.500"},  {0, "00:00.000"},
      {59.9999, "00:59.999"},      {-3, "00:00.000"},         {360000, "100:00:00.00"},
      {1e300, "1193046:28:1"},     {std::nan(""), "00:00.000"},
  };
  for (const auto& c : cases) EXPECT_STREQ(TimeToString(c.d), c.sz) << c.d;
}

}  // namespace
