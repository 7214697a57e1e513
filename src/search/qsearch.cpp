// The quiescence search: captures, promotions and, for a few plies, checks
// until the position is quiet.  A normal node may stand pat; a node whose
// side to move has pieces in danger searches its moves instead; a node in
// check searches every evasion.
#include <algorithm>

#include "board/context.h"
#include "board/data.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/see.h"
#include "board/threat_table.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/movetimer.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "search/split.h"

namespace {

constexpr INT FUTILITY_BASE = 50;
constexpr INT GOOD_CAPTURE = 1 << 30;
// The side has more than a king and a minor piece, or more than a king and 800.
constexpr ULONG MORE_THAN_KING_AND_MINOR = 33067;
constexpr ULONG KING_AND_MORE_THAN_800 = 33568;

// In 64 bits: the positional size grows with the weights and may be as
// large as the 32-bit range holds.
inline INT Futility(INT iAlpha, INT iStatic, INT iPositional) {
  const INT64 iMargin = static_cast<INT64>(iAlpha) - iStatic - iPositional - FUTILITY_BASE;
  return iMargin > 0 ? static_cast<INT>(iMargin) : 0;
}

// The best remaining move of the ply's list (first of equal scores) to uIndex.
void PickByScore(MOVE_STACK* stack, ULONG uPly, ULONG uIndex) {
  ULONG uBest = uIndex;
  for (ULONG u = uIndex + 1; u < stack->uEnd[uPly]; u++) {
    if (stack->mvf[u].iValue > stack->mvf[uBest].iValue) uBest = u;
  }
  if (uBest != uIndex) std::swap(stack->mvf[uIndex], stack->mvf[uBest]);
}

// Whether a quiescence move is worth searching.  M is the futility margin,
// G whether checks are generated here; fNeedG clear drops the G condition
// (a threatened node looks at checks whenever they are there).
bool PassesFilter(const SEARCHER_THREAD_CONTEXT* ctx, MOVE mv, INT v, INT M, bool G, bool fNeedG) {
  const POSITION* pos = &ctx->sPosition;
  const bool fChecks = IS_CHECKING_MOVE(mv) && (G || !fNeedG);
  if (!IS_CAPTURE_OR_PROMOTION(mv)) return M < 300 || See(pos, mv) >= 0;
  if (mv.pPromoted != EMPTY) {
    const ULONG uType = PIECE_TYPE(mv.pPromoted);
    if (uType != QUEEN && !(uType == KNIGHT && fChecks)) return false;
  }
  if (v < GOOD_CAPTURE) return fChecks && M < 500;
  INT H = v & 0xFFFFFF;
  if (mv.pCaptured != EMPTY) {
    const ULONG uThem = FLIP(pos->uToMove);
    if (IS_PAWN(mv.pCaptured) ? pos->uPawnCount[uThem] == 1 : pos->uNonPawnCount[uThem][0] == 2) return true;
    if (IS_PAWN(mv.pMoved)) {
      const COOR cSeventh = PIECE_COLOR(mv.pMoved) == WHITE ? 0x10 : 0x60;
      if ((mv.cTo & 0xF0) == cSeventh) return true;
    }
    const INT iCaptured = static_cast<INT>(PIECE_VALUE(mv.pCaptured));
    H = std::max(H, iCaptured);
    const MOVE mvLast = ctx->rgPlyInfo[ctx->uPly - 1].mv;
    if (iCaptured == static_cast<INT>(PIECE_VALUE(mvLast.pCaptured)) && M < H + 200) return true;
  }
  if (H > M) return true;
  return fChecks && M < 500;
}

// Restores the side to move's stand-pat flag on every return of QSearch.
class STAND_PAT_RESTORE {
 public:
  explicit STAND_PAT_RESTORE(SEARCHER_THREAD_CONTEXT* ctx)
      : m_pFlag(&ctx->fStandPat[ctx->sPosition.uToMove]), m_fSaved(*m_pFlag) {}
  ~STAND_PAT_RESTORE() { *m_pFlag = m_fSaved; }
  STAND_PAT_RESTORE(const STAND_PAT_RESTORE&) = delete;
  STAND_PAT_RESTORE& operator=(const STAND_PAT_RESTORE&) = delete;

 private:
  FLAG* m_pFlag;
  FLAG m_fSaved;
};

inline bool Abandoned(const SEARCHER_THREAD_CONTEXT* ctx) { return SearchStopped() || SplitAborted(ctx); }

inline INT SearchChild(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta) {
  ctx->uQsearchNodes++;
  ctx->uQsearchPly++;
  const INT s = -QSearch(ctx, -iBeta, -iAlpha);
  ctx->uQsearchPly--;
  return s;
}

void CountCutoff(SEARCHER_THREAD_CONTEXT* ctx, ULONG uMade) {
  ctx->sCounters.uBetaCutoffs++;
  if (uMade == 1) ctx->sCounters.uBetaCutoffsOnFirstMove++;
}

// A move whose score s beat alpha: true when it also reaches beta (a
// cut-off, counted); otherwise its line becomes the node's variation, is
// stored as exact and raises alpha.
bool CutoffOrNewBest(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv, INT s, INT* piAlpha, INT iBeta, ULONG uMade) {
  if (s >= iBeta) {
    CountCutoff(ctx, uMade);
    return true;
  }
  UpdatePV(ctx, mv);
  StoreExactScore(&ctx->sPosition, s, 0, mv, 0);
  *piAlpha = s;
  return false;
}

}  // namespace

INT QSearch(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta) {
  const ULONG p = ctx->uPly;
  PLY_INFO* info = &ctx->rgPlyInfo[p];
  POSITION* pos = &ctx->sPosition;
  const ULONG uSide = pos->uToMove;
  STAND_PAT_RESTORE restore(ctx);
  ctx->sCounters.uQNodeCount++;
  info->iExtend = 0;

  INT iScore;
  if (SearchNodePrologue(ctx, &iAlpha, &iBeta, &iScore)) return iScore;

  {
    INT iKnown = 0;
    const ULONG uCode = ProbeRecognizer(ctx, &iKnown);
    if (RecognizedScoreSettles(ctx, uCode, iKnown, iAlpha, iBeta)) return iKnown;
  }

  if (info->fInCheck) return QSearchInCheck(ctx, iAlpha, iBeta);

  const THREAT_INFO threat = ReadThreatInfo(pos, uSide);
  if (threat.cTrapped != ILLEGAL_COORD || threat.uNumThreatened >= 2) return QSearchMoveLoop(ctx, iAlpha, iBeta);

  const INT iStatic = ClampEvalScore(Eval(ctx, iAlpha, iBeta));
  if (iStatic > iAlpha) {
    if (iStatic >= iBeta) return iStatic;
    iAlpha = iStatic;
  }
  INT iBest = iStatic;
  ctx->fStandPat[uSide] = 1;

  INT M = iAlpha >= MATE_SCORE_BOUND ? 0 : Futility(iAlpha, iStatic, ctx->iPositional);
  const bool G = ctx->uQsearchPly < ctx->uQcheckPlies && ctx->fStandPat[FLIP(uSide)] == 0 &&
                 pos->uNonPawnMaterial[uSide] > MORE_THAN_KING_AND_MINOR;
  GenerateMoves(ctx, G ? GENERATE_QUIESCENCE_CHECKS : GENERATE_QUIESCENCE, g_mvNone);

  MOVE_STACK* stack = &ctx->sMoveStack;
  ULONG uMade = 0;
  for (ULONG i = stack->uBegin[p]; i < stack->uEnd[p]; i++) {
    PickByScore(stack, p, i);
    const INT v = stack->mvf[i].iValue;
    if (v <= 0) break;
    if (!PassesFilter(ctx, stack->mvf[i].mv, v, M, G, true)) continue;
    if (!G) stack->mvf[i].mv.bvFlags |= MoveGivesCheck(ctx, stack->mvf[i].mv);
    const MOVE mv = stack->mvf[i].mv;
    if (!MakeMove(ctx, mv)) continue;
    uMade++;
    const INT s = SearchChild(ctx, iAlpha, iBeta);
    UnmakeMove(ctx, mv);
    // A child cut short by the stop or by a terminated split point returns a
    // score of a part of its tree: it must neither raise the node nor reach
    // the table.
    if (Abandoned(ctx)) return iBest;
    if (s > iBest) {
      iBest = s;
      info->mvBest = mv;
      if (s > iAlpha) {
        if (CutoffOrNewBest(ctx, mv, s, &iAlpha, iBeta, uMade)) return s;
        if (s < MATE_SCORE_BOUND) M = Futility(s, iStatic, ctx->iPositional);
      }
    }
  }
  return iBest;
}

INT QSearchMoveLoop(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta) {
  const ULONG p = ctx->uPly;
  PLY_INFO* info = &ctx->rgPlyInfo[p];

  const INT iStatic = StaticEstimate(ctx, iAlpha, iBeta, true);
  const INT M = iAlpha >= MATE_SCORE_BOUND ? 0 : Futility(iAlpha, iStatic, ctx->iPositional);
  const bool G = ctx->uQsearchPly < g_uIterateDepth / 3;
  GenerateMoves(ctx, G ? GENERATE_QUIESCENCE_CHECKS : GENERATE_QUIESCENCE, g_mvNone);

  MOVE_STACK* stack = &ctx->sMoveStack;
  const INT iEntryAlpha = iAlpha;
  INT iBest = iAlpha;
  ULONG uMade = 0;
  for (ULONG i = stack->uBegin[p]; i < stack->uEnd[p]; i++) {
    PickByScore(stack, p, i);
    const INT v = stack->mvf[i].iValue;
    // Until something better than being mated is known, every move counts.
    // (The node's window starts at a mated bound, never at -INFINITY: the
    // prologue's mate-distance rule has raised it.)
    const bool fDesperate = iAlpha <= -MATE_SCORE_BOUND;
    if (!fDesperate) {
      if (v <= 0) break;
      if (!PassesFilter(ctx, stack->mvf[i].mv, v, M, G, false)) continue;
    }
    if (!G) stack->mvf[i].mv.bvFlags |= MoveGivesCheck(ctx, stack->mvf[i].mv);
    const MOVE mv = stack->mvf[i].mv;
    if (!MakeMove(ctx, mv)) continue;
    uMade++;
    const INT s = SearchChild(ctx, iAlpha, iBeta);
    UnmakeMove(ctx, mv);
    if (Abandoned(ctx)) break;  // as in QSearch: the child's score is not to be used
    if (s > iAlpha) {
      if (CutoffOrNewBest(ctx, mv, s, &iAlpha, iBeta, uMade)) return s;
      info->mvBest = mv;
      iBest = s;
    }
  }
  // Nothing found and nothing known: the estimate less a queen.
  return (iBest == iEntryAlpha && iEntryAlpha <= -MATE_SCORE_BOUND) ? iStatic - 975 : iBest;
}

INT QSearchInCheck(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta) {
  const ULONG p = ctx->uPly;
  PLY_INFO* info = &ctx->rgPlyInfo[p];
  POSITION* pos = &ctx->sPosition;
  const ULONG uSide = pos->uToMove;
  INT iBest = MatedInPly(p);

  GenerateMoves(ctx, GENERATE_ESCAPES, g_mvNone);
  MOVE_STACK* stack = &ctx->sMoveStack;
  const ULONG uEvasions = stack->uEnd[p] - stack->uBegin[p];
  const ULONG uKingMoves = (stack->uGenFlags[p] >> 8) & 0xFF;
  const ULONG uCheckers = (stack->uGenFlags[p] >> 16) & 0xFF;

  // "q+": a king under real attack gets more plies of checks.
  ULONG q = 0;
  if (uEvasions >= 1 && ctx->fStandPat[uSide] == 0 && ctx->uQsearchPly < g_uIterateDepth / 2 &&
      pos->uNonPawnMaterial[FLIP(uSide)] >= KING_AND_MORE_THAN_800) {
    if (CountKingZoneAttackers(pos, uSide) >= 2) {
      if (uEvasions == 1) {
        q = 2;
      } else if (uEvasions == 2 || uKingMoves == 0 || uCheckers >= 2) {
        q = 1;
      }
      if (q > 0) ctx->sCounters.uQExtensions++;
    }
    info->iExtend = static_cast<INT>(q);
  }

  ULONG uMade = 0;
  for (ULONG i = stack->uBegin[p]; i < stack->uEnd[p]; i++) {
    PickByScore(stack, p, i);
    stack->mvf[i].mv.bvFlags |= MoveGivesCheck(ctx, stack->mvf[i].mv);
    const MOVE mv = stack->mvf[i].mv;
    if (!MakeMove(ctx, mv)) continue;
    uMade++;
    ctx->uQcheckPlies += q;
    const INT s = SearchChild(ctx, iAlpha, iBeta);
    ctx->uQcheckPlies -= q;
    UnmakeMove(ctx, mv);
    if (Abandoned(ctx)) return s;
    if (s > iBest) {
      iBest = s;
      info->mvBest = mv;
      if (s > iAlpha && CutoffOrNewBest(ctx, mv, s, &iAlpha, iBeta, uMade)) return s;
    }
  }
  return iBest;
}
