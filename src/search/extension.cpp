// The per-move extensions: checks, pawns reaching the seventh, answers to a
// check, and recaptures and simplifications near the root score; capped at
// one ply and damped by the ply, so that the tree stays finite.
#include "board/context.h"
#include "board/data.h"
#include "eval/eval.h"
#include "search/rules.h"
#include "search/search.h"

// By the child's ply: how close the static estimate must be to the root score.
const INT g_RecaptureWindow[MAX_PLY_PER_SEARCH] = {
    -1,  -1,  500, 500, 425, 425, 350, 350, 275, 275, 200, 200, 150, 150, 150, 150,
    150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150,
    150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150,
    150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150,
};

namespace {

// Non-pawn material with the king: more than a king and a minor piece.
constexpr ULONG CHECK_FULL_MATERIAL = 33067;
// The checking side has more than a king and 800 of pieces.
constexpr ULONG CHECKER_STRONG_MATERIAL = 33568;

bool CapturesPiece(MOVE mv) { return mv.pCaptured != EMPTY && !IS_PAWN(mv.pCaptured); }

// The extension rules proper; the result is not yet capped or damped.  The
// tests of the estimate e against alpha and the root score are made in 64
// bits: extreme weights can put any of the three near the ends of the 32-bit
// range, and the margins added to them would overflow.
INT MoveExtension(SEARCHER_THREAD_CONTEXT* ctx, INT64 iAlpha, INT iMoveIndex, INT64 e, INT iDepth, INT iExtension) {
  POSITION* pos = &ctx->sPosition;
  const ULONG p = ctx->uPly - 1;
  const MOVE mv = ctx->rgPlyInfo[p].mv;
  const MOVE lm = ctx->rgPlyInfo[p - 1].mv;
  const ULONG uMover = PIECE_COLOR(mv.pMoved);
  const INT64 g = GetMoveMaterialScore(ctx, iMoveIndex, mv);

  if (IS_CHECKING_MOVE(mv)) {
    ctx->sCounters.uCheckExtensions++;
    if (pos->uNonPawnMaterial[uMover] > CHECK_FULL_MATERIAL) return iExtension + ONE_PLY;
    iExtension += ONE_PLY / 4;
  }

  if (IS_PAWN(mv.pMoved) && RANK(mv.cTo) == (uMover == WHITE ? 7 : 2)) {
    const FLAG fKingNear = Distance(pos->cNonPawns[uMover][0], mv.cTo) < 3;
    ctx->sCounters.uPawnPushExtensions++;
    return iExtension + (fKingNear ? ONE_PLY : 3 * ONE_PLY / 4);
  }

  if (IS_CHECKING_MOVE(lm)) {
    const MOVE_STACK& stack = ctx->sMoveStack;
    if (stack.uEnd[p] - stack.uBegin[p] == 1 && pos->uNonPawnMaterial[FLIP(uMover)] >= CHECKER_STRONG_MATERIAL) {
      if (CountKingZoneAttackers(pos, uMover) > 1) {
        iExtension += ONE_PLY / 4;
        if (e + g + 300 > iAlpha) iExtension += ONE_PLY / 2;
        ctx->sCounters.uOneLegalMoveExtensions++;
      }
    }
    if (mv.pCaptured != EMPTY && iAlpha > e + 225 && iAlpha < e + g + 75) {
      ctx->sCounters.uSingularExtensions++;
      return iExtension + ONE_PLY;
    }
  }

  const INT64 T = g_RecaptureWindow[p + 1];
  const INT64 X = g_iLastRootScore[uMover];
  if (e < X - 2 * T || e > X + 2 * T) return iExtension;

  if (ctx->rgPlyInfo[1].uTotalNonPawns > 2 &&
      pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] == 2 &&
      (CapturesPiece(mv) || CapturesPiece(lm))) {
    iExtension += ONE_PLY / 2;
    ctx->sCounters.uEndgameExtensions++;
  }
  if (e >= X - T && e <= X + T && iDepth <= 3 * ONE_PLY && CapturesPiece(mv) &&
      (PIECE_VALUE(mv.pCaptured) == PIECE_VALUE(lm.pCaptured) || (IS_PROMOTION(lm) && mv.cTo == lm.cTo)) &&
      g >= 0) {
    iExtension += ONE_PLY / 2;
    ctx->sCounters.uRecaptureExtensions++;
  }
  return iExtension;
}

}  // namespace

void ComputeMoveExtension(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT, INT iMoveIndex, INT iEstimate,
                          INT iDepth, INT* piExtension) {
  const ULONG p = ctx->uPly - 1;  // the node's ply; its move has been made
  INT iExtension = MoveExtension(ctx, iAlpha, iMoveIndex, iEstimate, iDepth, *piExtension);
  if (iExtension > ONE_PLY) iExtension = ONE_PLY;
  iExtension -= g_iExtensionDamping[p];
  if (iExtension < 0) iExtension = 0;
  *piExtension = iExtension;
  ctx->rgPlyInfo[p].iExtend = iExtension;
}

INT GetMoveMaterialScore(SEARCHER_THREAD_CONTEXT* ctx, INT iMoveIndex, MOVE mv) {
  if (iMoveIndex < 0) return static_cast<INT>(PIECE_VALUE(mv.pCaptured) + PIECE_VALUE(mv.pPromoted));
  const INT s = ctx->sMoveStack.mvf[iMoveIndex].iValue;
  if (s >= 0x40000000) return s & 0x00FFFFFF;  // the scorer keeps a winning capture's gain in the low bits
  return s < 0 ? s : 0;
}
