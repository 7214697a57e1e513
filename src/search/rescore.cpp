// Internal iterative deepening: a node without a hash move orders its moves
// by shallower searches of each, the deepest pass working on the order that
// a shallower one left.
#include <utility>

#include "board/context.h"
#include "board/generate.h"
#include "board/move.h"
#include "search/rules.h"
#include "search/search.h"

namespace {

// Each pass is this much shallower than the one after it.
constexpr INT RESCORE_STEP = 7 * ONE_PLY / 2;
// A score above every other score of the list, for the best entry.
constexpr INT BEST_ENTRY_BIT = 0x40000000;

void SwapHighestToFront(MOVE_STACK* stack, ULONG uIndex, ULONG uEnd) {
  ULONG uBest = uIndex;
  for (ULONG u = uIndex + 1; u < uEnd; u++) {
    if (stack->mvf[u].iValue > stack->mvf[uBest].iValue) uBest = u;
  }
  if (uBest != uIndex) std::swap(stack->mvf[uIndex], stack->mvf[uBest]);
}

}  // namespace

void RescoreMovesViaSearch(SEARCHER_THREAD_CONTEXT* ctx, INT iDepth, INT iAlpha, INT iBeta) {
  const INT iShallow = iDepth - RESCORE_STEP;
  if (iShallow >= RESCORE_STEP) RescoreMovesViaSearch(ctx, iShallow, iAlpha, iBeta);

  const ULONG p = ctx->uPly;
  MOVE_STACK* stack = &ctx->sMoveStack;
  const ULONG uEnd = stack->uEnd[p];
  INT iBest = -INFINITY_SCORE;
  MOVE_STACK_ENTRY* pBest = nullptr;
  for (ULONG u = stack->uBegin[p]; u < uEnd; u++) {
    SwapHighestToFront(stack, u, uEnd);
    MOVE_STACK_ENTRY* pEntry = &stack->mvf[u];
    if (MoveGivesCheck(ctx, pEntry->mv)) pEntry->mv.uMove |= MOVE_FLAG_CHECKING;
    if (!MakeMove(ctx, pEntry->mv)) continue;
    INT s;
    if (iBest == -INFINITY_SCORE) {
      s = -Search(ctx, -iBeta, -iAlpha, iShallow);
    } else {
      s = -Search(ctx, -iAlpha - 1, -iAlpha, iShallow);
      if (s > iAlpha) s = -Search(ctx, -iBeta, -iAlpha, iShallow);
    }
    UnmakeMove(ctx, pEntry->mv);
    pEntry->iValue = s;
    if (s > iBest) {
      iBest = s;
      pBest = pEntry;
      if (s >= iBeta) {
        for (ULONG v = u + 1; v < uEnd; v++) stack->mvf[v].iValue = -INFINITY_SCORE;
        break;
      }
    }
  }
  // With every move illegal there is no best entry to lift.
  if (pBest != nullptr) pBest->iValue |= BEST_ENTRY_BIT;
}
