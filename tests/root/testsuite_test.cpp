// The test problem: which best moves are hits, the fast-script stop, and
// how a finished problem is scored into the statistics.
#include <atomic>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "board/context.h"
#include "board/options.h"
#include "platform/posix.h"
#include "root/testsuite.h"
#include "search/movetimer.h"

namespace {

// A move from one 0x88 square to another with the given piece words.
MOVE Move(COOR cFrom, COOR cTo, ULONG pMoved = 0, ULONG pPromoted = 0, ULONG bvFlags = 0) {
  MOVE mv{0};
  mv.cFrom = static_cast<UCHAR>(cFrom);
  mv.cTo = static_cast<UCHAR>(cTo);
  mv.pMoved = pMoved;
  mv.pPromoted = pPromoted;
  mv.bvFlags = bvFlags;
  return mv;
}

constexpr COOR F3 = 0x55, E2 = 0x64, E4 = 0x44, E7 = 0x14;  // G1, E8 come with the board

SEARCHER_THREAD_CONTEXT g_Ctx;

class TestSuiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(SystemDependentInitialization()); }
  void SetUp() override {
    ClearTestProblem();
    g_ScriptStats = SCRIPT_STATS{};
    g_Options.FastScript = 0;
    g_Options.SearchTimeLimit = 0;
    g_Options.SearchDepthLimit = 63;
    g_MoveTimer.SearchStartedTime = SystemTimeStamp();
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
  }
  // Pretends the search started this many seconds ago.
  static void StartedAgo(double d) { g_MoveTimer.SearchStartedTime = SystemTimeStamp() - d; }
};

TEST_F(TestSuiteTest, HitsMatchFromAndToSquaresOnly) {
  EXPECT_FALSE(CheckTestSuiteMove(0, 1, Move(G1, F3)));  // nothing loaded
  EXPECT_EQ(g_ScriptStats.uConsecutiveHits, 0u);

  AddProblemMove(&g_SolutionMoves, Move(G1, F3, 5, 0, 0));
  AddProblemMove(&g_SolutionMoves, Move(E7, E8, 3, 11, 1));
  EXPECT_TRUE(CheckTestSuiteMove(0, 1, Move(G1, F3, 4, 0, 8)));   // other flags and piece word
  EXPECT_TRUE(CheckTestSuiteMove(0, 2, Move(E7, E8, 3, 5, 1)));   // another promotion piece
  EXPECT_EQ(g_ScriptStats.uConsecutiveHits, 2u);
  EXPECT_FALSE(CheckTestSuiteMove(0, 3, Move(G1, E2)));
  EXPECT_EQ(g_ScriptStats.uConsecutiveHits, 0u);
  EXPECT_EQ(g_ScriptStats.dFirstHitTime, 0.0);

  // Only moves to avoid: everything else is a hit.
  ClearTestProblem();
  AddProblemMove(&g_AvoidMoves, Move(E2, E4));
  EXPECT_TRUE(CheckTestSuiteMove(0, 1, Move(G1, F3)));
  EXPECT_FALSE(CheckTestSuiteMove(0, 1, Move(E2, E4)));
  // With solution moves set, avoid moves do not count.
  AddProblemMove(&g_SolutionMoves, Move(E2, E4));
  EXPECT_TRUE(CheckTestSuiteMove(0, 1, Move(E2, E4)));

  for (int i = 0; i < 4; i++) AddProblemMove(&g_AvoidMoves, Move(G1, F3));
  EXPECT_EQ(g_AvoidMoves.uCount, 4u);  // a fifth move is dropped
  ClearTestProblem();
  EXPECT_FALSE(TestProblemLoaded());
}

TEST_F(TestSuiteTest, TheFirstHitTimeIsKeptOverARunOfHits) {
  AddProblemMove(&g_SolutionMoves, Move(G1, F3));
  StartedAgo(2.0);
  CheckTestSuiteMove(0, 1, Move(G1, F3));
  const double dFirst = g_ScriptStats.dFirstHitTime;
  EXPECT_GE(dFirst, 2.0);
  EXPECT_LT(dFirst, 3.0);
  StartedAgo(5.0);
  CheckTestSuiteMove(0, 2, Move(G1, F3));
  EXPECT_EQ(g_ScriptStats.dFirstHitTime, dFirst);
}

struct FastCase {
  const char* szName;
  ULONG uTimeLimit;
  ULONG uDepthLimit;
  double dElapsed;
  ULONG uDepth;
  INT iScore;
  int nHits;
  bool fStops;
};

TEST_F(TestSuiteTest, FastScriptStopsAProblemThatLooksSolved) {
  const FastCase cases[] = {
      {"a third of the time after five hits", 30, 0, 10.5, 3, 0, 5, true},
      {"before a third of the time", 30, 0, 9.0, 3, 0, 5, false},
      {"only four hits", 30, 0, 10.5, 3, 0, 4, false},
      {"a losing score", 30, 0, 10.5, 3, -1, 5, false},
      {"a third of the depth", 0, 63, 0.0, 21, 0, 5, true},
      {"short of a third of the depth", 0, 63, 0.0, 20, 0, 5, false},
      {"no limits at all", 0, 0, 100.0, 40, 5, 9, false},
  };
  for (const FastCase& c : cases) {
    SCOPED_TRACE(c.szName);
    SetUp();
    g_Options.FastScript = 1;
    g_Options.SearchTimeLimit = c.uTimeLimit;
    g_Options.SearchDepthLimit = c.uDepthLimit;
    AddProblemMove(&g_SolutionMoves, Move(G1, F3));
    StartedAgo(c.dElapsed);
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < c.nHits; i++) CheckTestSuiteMove(c.iScore, c.uDepth, Move(G1, F3));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(SearchStopped(), c.fStops);
    EXPECT_EQ(out, c.fStops ? "FAST SCRIPT --> stop searching now\n" : "");
  }
  // Off, nothing stops.
  SetUp();
  g_Options.SearchTimeLimit = 30;
  AddProblemMove(&g_SolutionMoves, Move(G1, F3));
  StartedAgo(20.0);
  for (int i = 0; i < 6; i++) CheckTestSuiteMove(0, 3, Move(G1, F3));
  EXPECT_FALSE(SearchStopped());
}

TEST_F(TestSuiteTest, AFinishedProblemIsScoredAndCleared) {
  ::testing::internal::CaptureStdout();
  ReportTestSuiteProblem(&g_Ctx);  // nothing loaded: nothing happens
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(g_ScriptStats.uTotal, 0u);

  // Solved 4.2 s into a 10 s search: the bucket of [3.75, 5.0).
  g_Options.SearchTimeLimit = 10;
  std::strcpy(g_szProblemId, "WAC.001");
  AddProblemMove(&g_SolutionMoves, Move(G1, F3));
  StartedAgo(4.2);
  g_Ctx.mvRootBest = Move(G1, F3);
  g_Ctx.uRootDepth = 9 * ONE_PLY;
  ::testing::internal::CaptureStdout();
  ReportTestSuiteProblem(&g_Ctx);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Problem WAC.001 solved in 4.2 sec.\nCurrent suite score: 1 correct of 1 problems.\n");
  EXPECT_EQ(g_ScriptStats.uHistogram[3], 1u);
  EXPECT_EQ(g_ScriptStats.uDepthSum, 9u);
  EXPECT_GE(g_ScriptStats.dSolveTimeSum, 4.2);
  EXPECT_FALSE(TestProblemLoaded());
  EXPECT_STREQ(g_szProblemId, "");

  // Missed.
  std::strcpy(g_szProblemId, "WAC.002");
  AddProblemMove(&g_SolutionMoves, Move(E2, E4));
  ::testing::internal::CaptureStdout();
  ReportTestSuiteProblem(&g_Ctx);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            ">>>>> Problem WAC.002 was not solved. <<<<<\n\n"
            "Current suite score: 1 correct of 2 problems.\n");
  EXPECT_EQ(g_ScriptStats.uIncorrect, 1u);
  EXPECT_EQ(g_ScriptStats.uDepthSum, 18u);

  // Without a time limit a solved problem goes to the last bucket, and one
  // solved after the whole limit as well.
  for (ULONG uLimit : {0u, 2u}) {
    SCOPED_TRACE(uLimit);
    g_Options.SearchTimeLimit = uLimit;
    g_ScriptStats.uHistogram[7] = 0;
    AddProblemMove(&g_SolutionMoves, Move(G1, F3));
    StartedAgo(3.0);
    ::testing::internal::CaptureStdout();
    ReportTestSuiteProblem(&g_Ctx);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_ScriptStats.uHistogram[7], 1u);
  }
}

}  // namespace
