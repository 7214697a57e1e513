// What every node of the main and the quiescence search shares: the node
// prologue, the draw tests, the principal-variation copy and the pick of the
// next move.
#include <atomic>

#include "board/context.h"
#include "search/history.h"
#include "search/movetimer.h"
#include "search/search.h"
#include "search/split.h"

ULONG g_MoveCountThresholds[MAX_PLY_PER_SEARCH];
GAME_HISTORY_HOOK g_pfnIsInGameHistory = nullptr;

void InitializePlyMoveThresholds() {
  static constexpr ULONG kFirstPlies[6] = {0, 17, 12, 9, 7, 6};
  for (ULONG p = 0; p < MAX_PLY_PER_SEARCH; p++) g_MoveCountThresholds[p] = p < 6 ? kFirstPlies[p] : 5;
}

namespace {

inline UINT64 FullKey(const POSITION* pos) { return pos->sigNonPawn ^ pos->sigPawn; }

inline bool IsIrreversible(MOVE mv) { return mv.pCaptured != EMPTY || IS_PAWN(mv.pMoved); }

// The walk over the plies of the search, two at a time back from ply p - 2:
// 1 repetition, 0 no repetition possible, -1 undecided at the root.
INT WalkPliesForKey(const SEARCHER_THREAD_CONTEXT* ctx, UINT64 key) {
  for (INT k = static_cast<INT>(ctx->uPly) - 2; k >= 0; k -= 2) {
    const PLY_INFO& info = ctx->rgPlyInfo[k];
    if (info.sig == key) return 1;
    if (IsIrreversible(info.mv)) return 0;
  }
  return -1;
}

}  // namespace

FLAG IsRepetitionInSearch(SEARCHER_THREAD_CONTEXT* ctx) {
  const UINT64 key = FullKey(&ctx->sPosition);
  const INT iWalk = WalkPliesForKey(ctx, key);
  if (iWalk >= 0) return static_cast<FLAG>(iWalk);
  return g_pfnIsInGameHistory != nullptr ? g_pfnIsInGameHistory(key) : 0;
}

FLAG IsDrawByRuleOrRepetition(SEARCHER_THREAD_CONTEXT* ctx) {
  const ULONG uFifty = ctx->sPosition.uFifty;
  if (uFifty >= 100) return 1;
  if (uFifty < 4) return 0;
  return IsRepetitionInSearch(ctx);
}

void UpdatePV(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv) {
  const ULONG p = ctx->uPly;
  MOVE* pv = ctx->rgPlyInfo[p].mvPv;
  pv[p] = mv;
  if (p + 1 >= MAX_PLY_PER_SEARCH) return;
  const MOVE* child = ctx->rgPlyInfo[p + 1].mvPv;
  for (ULONG u = p + 1; u < MAX_PLY_PER_SEARCH; u++) {
    pv[u] = child[u];
    if (child[u].uMove == 0) break;
  }
}

void SelectBestMove(SEARCHER_THREAD_CONTEXT* ctx, ULONG uIndex) {
  MOVE_STACK& stack = ctx->sMoveStack;
  const ULONG uEnd = stack.uEnd[ctx->uPly];
  ULONG uBest = uIndex;
  INT64 iBest = 0;
  for (ULONG u = uIndex; u < uEnd; u++) {
    const MOVE mv = stack.mvf[u].mv;
    INT64 iValue = stack.mvf[u].iValue;
    if (!IS_CAPTURE_OR_PROMOTION(mv)) iValue += HistoryValue(mv);
    if (u == uIndex || iValue > iBest) {
      iBest = iValue;
      uBest = u;
    }
  }
  if (uBest != uIndex) {
    const MOVE_STACK_ENTRY tmp = stack.mvf[uIndex];
    stack.mvf[uIndex] = stack.mvf[uBest];
    stack.mvf[uBest] = tmp;
  }
}

FLAG SearchNodePrologue(SEARCHER_THREAD_CONTEXT* ctx, INT* piAlpha, INT* piBeta, INT* piScore) {
  const ULONG p = ctx->uPly;
  PLY_INFO& info = ctx->rgPlyInfo[p];

  ctx->sCounters.uNodeCount++;
  const ULONG uMask = std::atomic_ref<ULONG>(g_MoveTimer.SearchNodesBetweenTimeCheck).load(std::memory_order_relaxed);
  if ((static_cast<ULONG>(ctx->sCounters.uNodeCount) & uMask) == 0 && g_pfnCheckSearchClock != nullptr) {
    g_pfnCheckSearchClock(ctx);
  }
  if (SearchStopped() || SplitAborted(ctx)) {
    info.mvBest.uMove = 0;
    *piScore = INVALID_SCORE;
    return 1;
  }
  if (p >= MAX_PLY_PER_SEARCH - 1 || ctx->uQsearchPly >= g_uQsearchPlyLimit) {
    *piScore = *piBeta;
    return 1;
  }
  if (p + 2 < MAX_PLY_PER_SEARCH) {
    ctx->mvKiller[p + 2][0].uMove = 0;
    ctx->mvKiller[p + 2][1].uMove = 0;
  }
  info.fInCheck = IS_CHECKING_MOVE(ctx->rgPlyInfo[p - 1].mv) ? 1 : 0;
  info.mvPv[p].uMove = 0;
  info.mvBest.uMove = 0;
  info.iExtend = 0;

  const ULONG uFifty = ctx->sPosition.uFifty;
  if (uFifty >= 100 || (uFifty >= 4 && IsRepetitionInSearch(ctx))) {
    ctx->sCounters.uNumDraws++;
    *piScore = DRAW_SCORE;
    if (*piAlpha < DRAW_SCORE && DRAW_SCORE < *piBeta) {
      MOVE mark;
      mark.uMove = PV_MARK_DRAW;
      UpdatePV(ctx, mark);
    }
    return 1;
  }

  // Mate-distance pruning: no line from here can do better than mating at
  // the next ply, nor worse than being mated here (or at the ply after
  // when not in check).
  const INT iLower = static_cast<INT>(p) - INFINITY_SCORE + (info.fInCheck ? 0 : 2);
  if (iLower > *piAlpha) {
    *piAlpha = iLower;
    if (iLower >= *piBeta) {
      *piScore = iLower;
      return 1;
    }
  }
  const INT iUpper = INFINITY_SCORE - 1 - static_cast<INT>(p);
  if (iUpper < *piBeta) {
    *piBeta = iUpper;
    if (iUpper <= *piAlpha) {
      *piScore = iUpper;
      return 1;
    }
  }
  return 0;
}
