// PLACEHOLDER search: see search_placeholder.h.
#include "root/search_placeholder.h"

#include "board/generate.h"
#include "board/move.h"
#include "search/movetimer.h"

// Negamax: the score is from the side to move's view and may lie outside the window, as the best
// value found is returned unclamped. INVALID_SCORE means stopped, not a value.
INT SearchPlaceholder(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth) {
  const ULONG uPly = ctx->uPly;
  PLY_INFO* pi = &ctx->rgPlyInfo[uPly];
  // Emptied first, so that a parent copying this line finds its end even when the node returns
  // early.
  pi->mvPv[uPly] = MOVE{0};
  ctx->sCounters.uNodeCount++;
  if ((ctx->sCounters.uNodeCount & g_MoveTimer.SearchNodesBetweenTimeCheck) == 0 &&
      g_pfnCheckSearchClock != nullptr) {
    g_pfnCheckSearchClock(ctx);
  }
  if (SearchStopped()) return INVALID_SCORE;
  const POSITION* pos = &ctx->sPosition;
  if (iDepth < ONE_PLY || uPly >= MAX_PLY_PER_SEARCH - 2) return pos->iMaterialBalance[pos->uToMove];

  const FLAG fInCheck = InCheck(pos, pos->uToMove);
  GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, g_mvNone);
  INT iBest = -INFINITY_SCORE;
  ULONG uLegal = 0;
  for (ULONG u = ctx->sMoveStack.uBegin[uPly]; u < ctx->sMoveStack.uEnd[uPly]; u++) {
    const MOVE mv = ctx->sMoveStack.mvf[u].mv;
    if (!MakeMove(ctx, mv)) continue;
    uLegal++;
    const INT iScore = -SearchPlaceholder(ctx, -iBeta, -iAlpha, iDepth - ONE_PLY);
    UnmakeMove(ctx, mv);
    // Tested after UnmakeMove so the position is restored, and before the comparison, where a
    // negated INVALID_SCORE could pass for a real score.
    if (SearchStopped()) return INVALID_SCORE;
    if (iScore > iBest) {
      iBest = iScore;
      if (iScore > iAlpha) {
        iAlpha = iScore;
        pi->mvPv[uPly] = mv;
        ULONG j = uPly + 1;
        for (; j < MAX_PLY_PER_SEARCH && ctx->rgPlyInfo[uPly + 1].mvPv[j].uMove != 0; j++) {
          pi->mvPv[j] = ctx->rgPlyInfo[uPly + 1].mvPv[j];
        }
        if (j < MAX_PLY_PER_SEARCH) pi->mvPv[j] = MOVE{0};
        if (iScore >= iBeta) return iScore;
      }
    }
  }
  // A mate found at ply 3 scores -(INFINITY_SCORE - 3), so the winning side prefers the shorter
  // mate.
  if (uLegal == 0) return fInCheck ? -(INFINITY_SCORE - static_cast<INT>(uPly)) : DRAW_SCORE;
  return iBest;
}
