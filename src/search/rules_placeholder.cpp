// PLACEHOLDER for the null move, the move extensions, the internal iterative
// deepening and the pruning helpers, until they are built: no null move is
// ever tried, no move is extended by its own rules (the node's extension is
// only capped and damped), the ordering is never rescored, and no move
// has a material gain.
#include "search/rules.h"

#include "board/context.h"
#include "search/search.h"

const INT g_NullMoveMargins[7] = {700, 950, 1110, 1150, 1190, 1230, 1270};

FLAG TryNullMove(SEARCHER_THREAD_CONTEXT*, FLAG*, INT, INT, INT, INT*, INT*) { return 0; }

void ComputeMoveExtension(SEARCHER_THREAD_CONTEXT* ctx, INT, INT, INT, INT, INT, INT* piExtension) {
  const ULONG uPly = ctx->uPly - 1;  // the node's ply; the move has been made
  INT iExtension = *piExtension > ONE_PLY ? ONE_PLY : *piExtension;
  iExtension -= g_iExtensionDamping[uPly];
  if (iExtension < 0) iExtension = 0;
  *piExtension = iExtension;
  ctx->rgPlyInfo[uPly].iExtend = iExtension;
}

void RescoreMovesViaSearch(SEARCHER_THREAD_CONTEXT*, INT, INT, INT) {}

INT GetMoveMaterialScore(SEARCHER_THREAD_CONTEXT*, INT, MOVE) { return 0; }
