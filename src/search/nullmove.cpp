// The null-move search: pass, and if the opponent still cannot reach beta
// the node fails high.  Near zugzwang the fail high is verified by a search
// without passing; a pass that loses to a capture or to a mate records the
// threat for ordering, pruning and the threat extension.
#include "board/context.h"
#include "board/move.h"
#include "eval/threat.h"
#include "search/history.h"
#include "search/movetimer.h"
#include "search/rules.h"
#include "search/search.h"
#include "search/split.h"

const INT g_NullMoveMargins[7] = {700, 950, 1110, 1150, 1190, 1230, 1270};

// By the type of the piece that the same refutation keeps winning.
const INT g_BotvinnikMarkoffExtension[7] = {-1, -1, 16, 16, 32, 32, -1};

namespace {

// Below this many pieces (king included) passing may be the best move.
constexpr ULONG ZUGZWANG_PIECES = 4;

bool Aborted(const SEARCHER_THREAD_CONTEXT* ctx) { return SearchStopped() || SplitAborted(ctx); }

}  // namespace

FLAG TryNullMove(SEARCHER_THREAD_CONTEXT* ctx, FLAG* pfThreat, INT iAlpha, INT iBeta, INT iNullDepth,
                 INT* piNodeExtension, INT* piScore) {
  const ULONG p = ctx->uPly;
  POSITION* pos = &ctx->sPosition;
  const MOVE mvNull{};

  MakeMove(ctx, mvNull);
  ctx->fAvoidNullmove = 1;
  const INT s = -Search(ctx, -iBeta, -iBeta + 1, iNullDepth);
  ctx->fAvoidNullmove = 0;
  // A stopped null search proves nothing: the node returns at once, with
  // nothing stored, recorded or counted.
  if (Aborted(ctx)) {
    UnmakeMove(ctx, mvNull);
    *piScore = INVALID_SCORE;
    return 1;
  }
  ctx->sCounters.uNullmoveTries++;

  if (s >= iBeta) {
    UnmakeMove(ctx, mvNull);
    if (pos->uNonPawnCount[pos->uToMove][0] < ZUGZWANG_PIECES && ctx->fVerifyNullmove == 1) {
      ctx->fVerifyNullmove = 0;
      ctx->fAvoidNullmove = 1;  // the verification itself does not pass
      const INT iVerifyDepth = iNullDepth - ONE_PLY > 0 ? iNullDepth - ONE_PLY : 0;
      const INT v = Search(ctx, iAlpha, iBeta, iVerifyDepth);
      ctx->fVerifyNullmove = 1;
      // The re-search ran at this very ply; a quiescence verdict there must
      // not leak into the moves this node makes next.
      ctx->rgPlyInfo[p].fInQsearch = 0;
      if (Aborted(ctx)) {
        *piScore = INVALID_SCORE;
        return 1;
      }
      if (v < iBeta) {
        *piNodeExtension += ONE_PLY;
        ctx->sCounters.uZugExtensions++;
        return 0;
      }
    }
    ctx->sCounters.uNullmoveCutoffs++;
    *piScore = s > MATE_SCORE_BOUND ? MATE_SCORE_BOUND : s;
    return 1;
  }

  // The opponent's best reply to the pass.
  const MOVE r = ctx->rgPlyInfo[p + 1].mvBest;
  if (r.pCaptured != EMPTY && !IS_PAWN(r.pCaptured)) {
    RecordThreat(pos, r.cTo);
    const MOVE m = ctx->mvNullmoveRefutations[p - 1];
    if (m.uMove != 0 && m.pCaptured == r.pCaptured && m.pMoved == r.pMoved && m.cTo != r.cTo) {
      // The same attacker wins the same kind of piece again elsewhere.
      *piNodeExtension += g_BotvinnikMarkoffExtension[PIECE_TYPE(r.pCaptured)];
      ctx->sCounters.uBotvinnikMarkoffExtensions++;
    }
    ctx->mvNullmoveRefutations[p + 1] = r;
  }

  const PLY_INFO& parent = ctx->rgPlyInfo[p - 1];
  if (r.uMove != 0 && r.cFrom == parent.mv.cTo && parent.iExtend < 0) {
    // The reduced move that led here created the threat: fail low, so that
    // the parent searches that move again at full depth.
    UnmakeMove(ctx, mvNull);
    *piScore = iAlpha - 1;
    return 1;
  }

  if (s <= -MATE_SCORE_BOUND) {
    if (r.uMove != 0 && !IS_CAPTURE_OR_PROMOTION(r)) {
      RecordKillerMove(ctx, p + 1, r, 0);
      HistoryIncrement(iNullDepth + 2 * ONE_PLY, r);
    }
    *pfThreat = 1;
  }
  UnmakeMove(ctx, mvNull);
  return 0;
}
