// The test problem and its scoring.
#include "root/testsuite.h"

#include <cmath>

#include "board/options.h"
#include "platform/posix.h"
#include "search/movetimer.h"

PROBLEM_MOVES g_SolutionMoves;
PROBLEM_MOVES g_AvoidMoves;
// Totals for the whole suite; ClearTestProblem resets just the two fields that belong to the
// current run of hits.
SCRIPT_STATS g_ScriptStats;

namespace {

bool _ListHasMove(const PROBLEM_MOVES* pList, MOVE mv) {
  for (ULONG u = 0; u < pList->uCount; u++) {
    if (pList->mv[u].cFrom == mv.cFrom && pList->mv[u].cTo == mv.cTo) return true;
  }
  return false;
}

}  // namespace

FLAG TestProblemLoaded() { return g_SolutionMoves.uCount != 0 || g_AvoidMoves.uCount != 0 ? TRUE : FALSE; }

void ClearTestProblem() {
  g_SolutionMoves = PROBLEM_MOVES{};
  g_AvoidMoves = PROBLEM_MOVES{};
  g_szProblemId[0] = '\0';
  g_ScriptStats.uConsecutiveHits = 0;
  g_ScriptStats.dFirstHitTime = 0.0;
}

bool AddProblemMove(PROBLEM_MOVES* pList, MOVE mv) {
  if (pList->uCount >= MAX_PROBLEM_MOVES) return false;
  pList->mv[pList->uCount++] = mv;
  return true;
}

// A limit of 10 seconds gives buckets of 1.25 seconds. Without a limit the width is 0, which the
// caller must test before dividing.
double HistogramBucketWidth() { return static_cast<double>(g_Options.SearchTimeLimit) * 0.125; }

FLAG CheckTestSuiteMove(INT iScore, ULONG uDepth, MOVE mv) {
  if (!TestProblemLoaded()) return FALSE;

  // Solution moves take precedence: the avoid list is consulted when there are none, and then any
  // move not on it is a hit.
  const bool fHit = g_SolutionMoves.uCount != 0 ? _ListHasMove(&g_SolutionMoves, mv)
                                                : !_ListHasMove(&g_AvoidMoves, mv);
  const double dNow = SystemTimeStamp();
  if (fHit) {
    // The time is taken at the start of a run and dropped by a miss. Hits at 2 and 5 seconds with
    // a miss between them leave 5, the moment the search settled on a solving move.
    if (g_ScriptStats.uConsecutiveHits == 0) {
      g_ScriptStats.dFirstHitTime = dNow - g_MoveTimer.SearchStartedTime;
    }
    g_ScriptStats.uConsecutiveHits++;
  } else {
    g_ScriptStats.uConsecutiveHits = 0;
    g_ScriptStats.dFirstHitTime = 0.0;
  }

  // Five iterations in a row on a solving move with a score that does not
  // look lost: a third of the budget is enough to call it solved.
  if (g_Options.FastScript && g_ScriptStats.uConsecutiveHits > 4 && iScore >= 0) {
    const bool fTimeUsed =
        g_Options.SearchTimeLimit != 0 &&
        dNow - g_MoveTimer.SearchStartedTime >= static_cast<double>(g_Options.SearchTimeLimit) / 3.0;
    // Whole division: a depth limit of 10 is satisfied from depth 3.
    const bool fDeepEnough =
        g_Options.SearchDepthLimit != 0 && uDepth >= g_Options.SearchDepthLimit / 3;
    if (fTimeUsed || fDeepEnough) {
      Trace("FAST SCRIPT --> stop searching now\n");
      SetSearchStopFlag();
    }
  }
  return fHit ? TRUE : FALSE;
}

void ReportTestSuiteProblem(SEARCHER_THREAD_CONTEXT* ctx) {
  if (!TestProblemLoaded()) return;
  SCRIPT_STATS* s = &g_ScriptStats;
  s->uTotal++;
  const ULONG uDepth = ctx->uRootDepth / ONE_PLY;
  s->uDepthSum += uDepth;
  // The score -1 keeps the fast-script rule out of this last look.
  if (CheckTestSuiteMove(-1, uDepth, ctx->mvRootBest)) {
    Trace("Problem %s solved in %3.1f sec.\n", g_szProblemId, s->dFirstHitTime);
    s->uCorrect++;
    s->dSolveTimeSum += s->dFirstHitTime;
    const double w = HistogramBucketWidth();
    // The last bucket is the default for long solutions and for searches without a time limit.
    // With a width of 1.25, a hit at 3.0 seconds gives floor(2.4), bucket 2, and one at 9.5
    // seconds stays in bucket 7.
    ULONG uBucket = HISTOGRAM_BUCKETS - 1;
    if (w > 0.0) {
      const double dBucket = std::floor(s->dFirstHitTime / w);
      if (dBucket <= 0.0) {
        uBucket = 0;
      } else if (dBucket < static_cast<double>(HISTOGRAM_BUCKETS - 1)) {
        uBucket = static_cast<ULONG>(dBucket);
      }
    }
    s->uHistogram[uBucket]++;
  } else {
    Trace(">>>>> Problem %s was not solved. <<<<<\n\n", g_szProblemId);
    s->uIncorrect++;
  }
  Trace("Current suite score: %u correct of %u problems.\n", s->uCorrect, s->uTotal);
  // Comes last because the messages above still need the problem id; it also keeps the same
  // problem from being scored twice.
  ClearTestProblem();
}
