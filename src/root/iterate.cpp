/*
 * Deepens a search one iteration at a time from the context's current ply, keeping the best root
 * move, its score and its line in the context as it goes. Iterate generates the root moves once,
 * settles finished and forced positions, then calls RootSearch with a narrow window around the
 * last exact score. A score outside the window sends it through WidenAspirationWindow and back
 * into the same depth. The root entries on the move stack carry the state between passes: their
 * keys set the order, their searched marks say which moves a pass still owes.
 */
#include "root/iterate.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "board/generate.h"
#include "board/move.h"
#include "board/options.h"
#include "platform/posix.h"
#include "root/frontend_hooks.h"
#include "root/gameover.h"
#include "eval/eval.h"
#include "root/testsuite.h"
#include "search/history.h"
#include "search/split.h"
#include "search/search.h"
#include "root/thinkout.h"
#include "search/iteration.h"
#include "search/movetimer.h"

namespace {

constexpr INT ASPIRATION_WINDOW_HALF = 75;
constexpr INT FIRST_WIDENING = 150;
constexpr INT SECOND_WIDENING = 375;
// A score that moved this far from the last one opens the window at once.
constexpr INT FULL_WINDOW_JUMP = 600;
// The latest move to raise alpha gets this key, and earlier ones drop to FORMER_BEST_KEY. Both
// exceed any ordinary key of score plus capped node count, so the next iteration tries these moves
// first.
constexpr INT BEST_KEY = 0x7FFFFFFF;
constexpr INT FORMER_BEST_KEY = 0x3FFFFFFF;

// The atomic read-modify-write keeps a simultaneous change to another bit of the same word from
// being lost.
void TimerOr(ULONG bv) {
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).fetch_or(bv, std::memory_order_relaxed);
}
void TimerClear(ULONG bv) {
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).fetch_and(~bv, std::memory_order_relaxed);
}
bool TimerHas(ULONG bv) {
  return (std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).load(std::memory_order_relaxed) & bv) != 0;
}

// RootSearch skips marked entries, so a full pass needs this first. The keys stay, so the new pass
// inherits the order of the last one.
void ClearSearchedMarks(SEARCHER_THREAD_CONTEXT* ctx, ULONG p) {
  for (ULONG u = ctx->sMoveStack.uBegin[p]; u < ctx->sMoveStack.uEnd[p]; u++) {
    ctx->sMoveStack.mvf[u].bvFlags &= ~MVF_MOVE_SEARCHED;
  }
}

// The root's variation: mv, then the child's from index p + 1 on.
void SetRootPv(SEARCHER_THREAD_CONTEXT* ctx, ULONG p, MOVE mv) {
  PLY_INFO* pi = &ctx->rgPlyInfo[p];
  pi->mvPv[p] = mv;
  const PLY_INFO* piChild = &ctx->rgPlyInfo[p + 1];
  for (ULONG j = p + 1; j < MAX_PLY_PER_SEARCH; j++) {
    pi->mvPv[j] = piChild->mvPv[j];
    // The zero move is copied before the loop ends, so the tail of an older, longer line is cut
    // off.
    if (pi->mvPv[j].uMove == 0) break;
  }
}

void SetOnlyMoveAsPv(SEARCHER_THREAD_CONTEXT* ctx, ULONG p, MOVE mv) {
  ctx->rgPlyInfo[p].mvPv[p] = mv;
  if (p + 1 < MAX_PLY_PER_SEARCH) ctx->rgPlyInfo[p].mvPv[p + 1] = MOVE{0};
}

// A search stopped before any root move raised alpha still plays a move:
// the first legal one of the root list.
void EnsureRootMove(SEARCHER_THREAD_CONTEXT* ctx, ULONG p) {
  if (ctx->mvRootBest.uMove != 0) return;
  for (ULONG u = ctx->sMoveStack.uBegin[p]; u < ctx->sMoveStack.uEnd[p]; u++) {
    const MOVE mv = ctx->sMoveStack.mvf[u].mv;
    if (!MakeMove(ctx, mv)) continue;
    UnmakeMove(ctx, mv);
    ctx->mvRootBest = mv;
    SetOnlyMoveAsPv(ctx, p, mv);
    return;
  }
}

// Read at every iteration, not once: sd (or set) during a search limits the
// search already running.  A context holds MAX_ITERATION_DEPTH iterations,
// whatever the limit says.
ULONG DepthLimit() {
  return g_Options.SearchDepthLimit > MAX_ITERATION_DEPTH ? MAX_ITERATION_DEPTH : g_Options.SearchDepthLimit;
}

}  // namespace

// Precondition: iScore lies at or outside a bound; a score inside would move beta. Steps count
// from the score, not from the old bound. With last score 40 and window -35 to 115, a score of 115
// sets beta to 265, then 265 sets it to 640, and a third failure opens it. Both sides share the
// one count.
void WidenAspirationWindow(ASPIRATION_WINDOW* w, INT iScore, INT iLastScore) {
  const bool fOpen = std::abs(iLastScore - iScore) > FULL_WINDOW_JUMP || w->uWidenings == 2;
  const INT iStep = w->uWidenings == 0 ? FIRST_WIDENING : SECOND_WIDENING;
  if (iScore <= w->iAlpha) {
    w->iAlpha = fOpen ? -INFINITY_SCORE : iScore - iStep;
  } else {
    w->iBeta = fOpen ? INFINITY_SCORE : iScore + iStep;
  }
  w->uWidenings = fOpen ? 2 : w->uWidenings + 1;
}

INT RootSearch(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth) {
  const ULONG p = ctx->uPly;
  PLY_INFO* pi = &ctx->rgPlyInfo[p];
  MOVE_STACK* pStack = &ctx->sMoveStack;
  ctx->sCounters.uNodeCount++;
  pi->mvPv[p] = MOVE{0};
  pi->mvBest = MOVE{0};
  TimerOr(TIMER_SEARCHING_FIRST_MOVE);
  INT iBest = -INFINITY_SCORE;
  ULONG uMoves = 0;
  const INT iAlphaAtEntry = iAlpha;
  MOVE mvLast{0};

  for (ULONG uNext = pStack->uBegin[p]; uNext < pStack->uEnd[p]; uNext++) {
    // Selection: the unsearched entry with the largest key, nearest the
    // front on ties, swapped into the next place.
    ULONG uPick = pStack->uEnd[p];
    for (ULONG u = uNext; u < pStack->uEnd[p]; u++) {
      if ((pStack->mvf[u].bvFlags & MVF_MOVE_SEARCHED) != 0) continue;
      if (uPick == pStack->uEnd[p] || pStack->mvf[u].iValue > pStack->mvf[uPick].iValue) uPick = u;
    }
    // After a fail high, moves refuted earlier are still marked, so the candidates can run out
    // before uNext reaches the end.
    if (uPick == pStack->uEnd[p]) break;
    std::swap(pStack->mvf[uNext], pStack->mvf[uPick]);
    MOVE_STACK_ENTRY* pEntry = &pStack->mvf[uNext];
    pEntry->bvFlags |= MVF_MOVE_SEARCHED;

    pEntry->mv.uMove |= MoveGivesCheck(ctx, pEntry->mv) << 28;
    const MOVE mv = pEntry->mv;
    mvLast = mv;
    // An illegal move stays marked but is not counted, so the full window goes to the first legal
    // move.
    if (!MakeMove(ctx, mv)) continue;

    uMoves++;
    const UINT64 uNodesBefore = ctx->sCounters.uNodeCount;
    INT iChildDepth = iDepth - ONE_PLY;
    ctx->rgPlyInfo[p + 1].iExtend = 0;
    if (IS_CHECKING_MOVE(mv)) {
      // A check costs half a ply instead of a whole one: in iteration 3, iDepth is 224 and the
      // child gets 192 rather than 160.
      iChildDepth = iDepth - ONE_PLY / 2;
      ctx->rgPlyInfo[p + 1].iExtend = ONE_PLY / 2;
    }
    ctx->fVerifyNullmove = 1;
    ctx->uQsearchPly = 0;

    INT iScore;
    if (uMoves == 1) {
      iScore = -Search(ctx, -iBeta, -iAlpha, iChildDepth);
    } else {
      // Later moves need only prove they do not beat alpha. With alpha 40 and beta 115 the child
      // gets -41 to -40; a result of 60 is just a bound, so the full window is searched for the
      // real score.
      iScore = -Search(ctx, -iAlpha - 1, -iAlpha, iChildDepth);
      if (iAlpha < iScore && iScore < iBeta && !SearchStopped()) {
        iScore = -Search(ctx, -iBeta, -iAlpha, iChildDepth);
      }
    }
    ctx->fVerifyNullmove = 0;
    UnmakeMove(ctx, mv);

    // Tested after UnmakeMove, so the position is restored, and before the score is used, so an
    // interrupted subtree cannot replace mvRootBest.
    if (SearchStopped() || SplitAborted(ctx)) return INVALID_SCORE;

    const UINT64 uSubtree = (ctx->sCounters.uNodeCount - uNodesBefore) / 512;
    // Among refuted moves, the one that took more work sorts earlier: score 40 with 51200 nodes
    // gives key 140. The mask keeps the sum below FORMER_BEST_KEY.
    pEntry->iValue = iScore + static_cast<INT>(uSubtree & 0x1FFFFFFF);
    if (iScore > iBest) {
      iBest = iScore;
      pi->mvBest = mv;
      // Only a move that raises alpha reaches mvRootBest; after a fail low the context still holds
      // the best move of an earlier pass.
      if (iScore > iAlpha) {
        ctx->iRootScore = iScore;
        ctx->mvRootBest = mv;
        ctx->uRootDepth = static_cast<ULONG>(iDepth);
        for (ULONG u = pStack->uBegin[p]; u < uNext; u++) {
          if (pStack->mvf[u].iValue == BEST_KEY) pStack->mvf[u].iValue = FORMER_BEST_KEY;
        }
        pEntry->iValue = BEST_KEY;
        SetRootPv(ctx, p, mv);
        if (iScore < iBeta) {
          // Printed before alpha rises, so the score is still strictly inside the window passed
          // along.
          PrintPv(ctx, iAlpha, iBeta, iScore, mv);
          iAlpha = iScore;
        } else {
          UpdateDynamicMoveOrdering(ctx, iDepth, iScore, mv, uNext - pStack->uBegin[p] + 1);
          PrintPv(ctx, iAlpha, iBeta, iScore, mv);
          ctx->sCounters.uBetaCutoffs++;
          if (uMoves == 1) ctx->sCounters.uBetaCutoffsOnFirstMove++;
          // Unmarked so that the repeated pass with a higher beta searches this move again, while
          // the refuted ones are left out.
          pEntry->bvFlags &= ~MVF_MOVE_SEARCHED;
          return iScore;
        }
      }
    }
    TimerClear(TIMER_SEARCHING_FIRST_MOVE);
  }

  if (iAlpha == iAlphaAtEntry) PrintPv(ctx, iAlpha, iBeta, iBest, mvLast);
  return iBest;
}

GAME_RESULT Iterate(SEARCHER_THREAD_CONTEXT* ctx) {
  const ULONG p = ctx->uPly;
  POSITION* pos = &ctx->sPosition;
  const ULONG uSide = pos->uToMove;
  const FLAG fInCheck = InCheck(pos, uSide);

  // At the root the estimate is the full evaluation.
  const INT iEstimate = ClampEvalScore(Eval(ctx, -INFINITY_SCORE, INFINITY_SCORE));
  // These estimates stand until an iteration gives an exact score; Think's resignation test reads
  // them even if the search stops before that.
  g_iLastRootScore[uSide] = iEstimate;
  g_iLastRootScore[FLIP(uSide)] = -iEstimate;

  ctx->rgPlyInfo[p].fInCheck = fInCheck;
  GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, g_mvNone);

  MOVE mvForced;
  GAME_RESULT sResult = MateOrMaterialCheck(ctx, fInCheck, &mvForced);
  if (sResult.eResult != RESULT_IN_PROGRESS) return sResult;

  if (mvForced.uMove != 0) {
    ctx->mvRootBest = mvForced;
    ctx->iRootScore = 0;
    ctx->uRootDepth = 0;
    SetOnlyMoveAsPv(ctx, p, mvForced);
    std::snprintf(ctx->szLastPv, sizeof(ctx->szLastPv), "only");
    // While pondering no stop is requested; the caller gets the forced move at once, and
    // MakeTheMove plays it only if ThinkingNow has been set.
    if (g_Options.PonderingNow) {
      Trace("ONLY PONDER --> move immediately if prediction correct.\n");
    } else {
      Trace("ONLY MOVE --> stop searching now\n");
      SetSearchStopFlag();
    }
    // The statistics of the move played measure the search from its start
    // to here; an end left from an earlier search gives a senseless time.
    g_MoveTimer.dSearchEndTime = SystemTimeStamp();
    return sResult;
  }

  ASPIRATION_WINDOW w{-INFINITY_SCORE, INFINITY_SCORE, 0};
  ULONG uFailLows = 0;
  // In iteration d this equals INFINITY_SCORE - d, so deeper iterations accept longer mates: at d
  // = 5 a score within 5 of either end stops the search.
  INT iMateBound = INFINITY_SCORE - 1;

  for (ULONG d = 1; d <= DepthLimit(); d++, iMateBound--) {
    ClearSearchedMarks(ctx, p);
    SetIterationTables(d);
    INT iScore;
    for (;;) {
      // Near a mate score the window of 75 either side can run past the scale; fExact below relies
      // on the clamped ends.
      if (w.iBeta > INFINITY_SCORE) w.iBeta = INFINITY_SCORE;
      if (w.iAlpha < -INFINITY_SCORE) w.iAlpha = -INFINITY_SCORE;
      if (w.iAlpha >= w.iBeta) w.iAlpha = w.iBeta - 1;
      iScore = RootSearch(ctx, w.iAlpha, w.iBeta, static_cast<INT>(ONE_PLY * d + ONE_PLY / 2));
      if (SearchStopped()) break;
      // A score at a bound that is already at the end of the scale cannot be
      // widened: it is the exact score.
      const bool fExact = (w.iAlpha < iScore && iScore < w.iBeta) ||
                          (iScore <= w.iAlpha && w.iAlpha <= -INFINITY_SCORE) ||
                          (iScore >= w.iBeta && w.iBeta >= INFINITY_SCORE);
      if (fExact) {
        g_iLastRootScore[uSide] = iScore;
        g_iLastRootScore[FLIP(uSide)] = -iScore;
        TimerClear(TIMER_RESOLVING_FAIL_HIGH | TIMER_RESOLVING_FAIL_LOW);
        CheckTestSuiteMove(iScore, d, ctx->mvRootBest);
        w = ASPIRATION_WINDOW{iScore - ASPIRATION_WINDOW_HALF, iScore + ASPIRATION_WINDOW_HALF, 0};
        break;
      }
      if (iScore <= w.iAlpha) {
        TimerOr(TIMER_RESOLVING_FAIL_LOW);
        // The count runs over the whole search, not one iteration, so the fourth fail low sets the
        // flag.
        if (++uFailLows > 3) TimerOr(TIMER_MANY_FAIL_LOWS);
        WidenAspirationWindow(&w, iScore, g_iLastRootScore[uSide]);
        // Every move is searched again under the lower bound.
        ClearSearchedMarks(ctx, p);
      } else {
        TimerOr(TIMER_RESOLVING_FAIL_HIGH);
        // Moves already refuted stay marked; the one that failed high leads.
        WidenAspirationWindow(&w, iScore, g_iLastRootScore[uSide]);
      }
    }

    // The range test is needed because a stopped pass leaves INVALID_SCORE here, which must not be
    // taken for a mate.
    if (-INFINITY_SCORE <= iScore && iScore <= INFINITY_SCORE && std::abs(iScore) >= iMateBound) {
      Trace("FORCED MATE --> stop searching now\n");
      SetSearchStopFlag();
    }
    if (d >= DepthLimit()) {
      Trace("DEPTH LIMIT --> stop searching now\n");
      SetSearchStopFlag();
    }
    if (SearchStopped()) break;
  }

  g_Options.uLastSearchNodes = ctx->sCounters.uNodeCount;
  g_MoveTimer.dSearchEndTime = SystemTimeStamp();
  // Also covers a depth limit of 0, where the loop above never runs.
  EnsureRootMove(ctx, p);
  // A fail low left unresolved means the line behind the best move was not confirmed at this
  // depth, so only the move itself is kept.
  if (TimerHas(TIMER_RESOLVING_FAIL_LOW)) SetOnlyMoveAsPv(ctx, p, ctx->mvRootBest);
  return sResult;
}
