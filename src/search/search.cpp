// The main search: principal-variation alpha-beta with the transposition
// table, recognizers and tablebases, null move, internal iterative
// deepening, extensions, late-move reductions, shallow pruning, killer and
// history ordering and split points.  Below one ply it hands the node to
// the quiescence search.
#include "search/search.h"

#include <algorithm>

#include "board/context.h"
#include "board/eval_types.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/movetext.h"
#include "eval/eval.h"
#include "search/egtb.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/movetimer.h"
#include "search/recognizer.h"
#include "search/rules.h"
#include "search/search_internal.h"
#include "search/split.h"

namespace {

inline UINT64 FullKey(const POSITION* pos) { return pos->sigNonPawn ^ pos->sigPawn; }

MOVE Marker(ULONG u) {
  MOVE mv;
  mv.uMove = u;
  return mv;
}

// A hash move comes from an entry with this position's key, which another
// position may share.  It is made only when it fits this position: its
// piece on its from-square, a pattern the piece can play here, castling
// only with the right and a clear path, a promotion exactly when a pawn
// reaches the last rank.  Its flags are set for this position: escaping
// check when in check (so MakeMove tests the whole king), and no checking
// flag (MakeHashMove sets it from the position after the move).
bool FitHashMove(const SEARCHER_THREAD_CONTEXT* ctx, MOVE* pmv) {
  const POSITION* pos = &ctx->sPosition;
  MOVE mv = *pmv;
  mv.uMove &= ~(MOVE_FLAG_CHECKING | MOVE_FLAG_ESCAPING_CHECK | MOVE_FLAG_KILLERMATE);
  if (!SanityCheckMove(pos, mv)) return false;
  if (pos->rgSquare[mv.cFrom].pPiece != mv.pMoved) return false;
  if (IS_PAWN(mv.pMoved)) {
    const bool fLastRank = (mv.cTo & 0xF0) == 0x00 || (mv.cTo & 0xF0) == 0x70;
    if (fLastRank != (mv.pPromoted != EMPTY)) return false;
    if (mv.pPromoted != EMPTY && !IS_SPECIAL_MOVE(mv)) return false;
    const bool fEnPassant = mv.cTo == pos->cEpSquare && mv.pCaptured != EMPTY;
    if (fEnPassant && !IS_SPECIAL_MOVE(mv)) return false;
  } else if (mv.pPromoted != EMPTY) {
    return false;
  }
  if (IS_KING(mv.pMoved) && IS_SPECIAL_MOVE(mv)) {
    if (ctx->rgPlyInfo[ctx->uPly].fInCheck) return false;
    struct CASTLE {
      ULONG uMove;
      BITV bvRight;
      COOR cRook;
      COOR cEmpty[3];
    };
    static constexpr CASTLE kCastles[4] = {
        {WHITE_OO_MOVE, WHITE_CAN_CASTLE_SHORT, H1, {F1, G1, G1}},
        {WHITE_OOO_MOVE, WHITE_CAN_CASTLE_LONG, A1, {B1, C1, D1}},
        {BLACK_OO_MOVE, BLACK_CAN_CASTLE_SHORT, H8, {F8, G8, G8}},
        {BLACK_OOO_MOVE, BLACK_CAN_CASTLE_LONG, A8, {B8, C8, D8}},
    };
    bool fFound = false;
    for (const CASTLE& c : kCastles) {
      if ((mv.uMove & ~MOVE_FLAGS_MASK) != (c.uMove & ~MOVE_FLAGS_MASK)) continue;
      if (!(pos->bvCastleInfo & c.bvRight)) return false;
      if (pos->rgSquare[c.cRook].pPiece != MAKE_PIECE(ROOK, PIECE_COLOR(mv.pMoved))) return false;
      for (COOR s : c.cEmpty) {
        if (pos->rgSquare[s].pPiece != EMPTY) return false;
      }
      fFound = true;
    }
    if (!fFound) return false;
  }
  if (ctx->rgPlyInfo[ctx->uPly].fInCheck) mv.uMove |= MOVE_FLAG_ESCAPING_CHECK;
  *pmv = mv;
  return true;
}

// Makes a fitted hash move and marks it (in the ply record too, where the
// child reads it) with the checking flag of the position it reaches.
bool MakeHashMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE* pmv) {
  if (!MakeMove(ctx, *pmv)) return false;
  if (InCheck(&ctx->sPosition, ctx->sPosition.uToMove)) {
    pmv->uMove |= MOVE_FLAG_CHECKING;
    ctx->rgPlyInfo[ctx->uPly - 1].mv = *pmv;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- shared helpers

ULONG ProbeRecognizer(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const RECOGNIZER pfn = LookupRecognizer(&ctx->sPosition);
  return pfn == nullptr ? RECOGNIZED_NOTHING : pfn(ctx, piScore);
}

// 1 when the code and score settle a node with window (alpha, beta).
bool RecognizedScoreSettles(SEARCHER_THREAD_CONTEXT* ctx, ULONG uCode, INT iScore, INT iAlpha, INT iBeta) {
  switch (uCode) {
    case RECOGNIZED_EXACT:
    case RECOGNIZED_EXACT2:
      if (iAlpha < iScore && iScore < iBeta) UpdatePV(ctx, Marker(PV_MARK_RECOGNIZED));
      return true;
    case RECOGNIZED_UPPER:
      return iScore <= iAlpha;
    case RECOGNIZED_LOWER:
      return iScore >= iBeta;
    default:
      return false;
  }
}

INT StaticEstimate(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, bool fUseCache) {
  if (ctx->uPly <= 4) return ClampEvalScore(Eval(ctx, iAlpha, iBeta));
  const POSITION* pos = &ctx->sPosition;
  if (fUseCache) {
    const UINT64 key = FullKey(pos);
    const EVAL_HASH_ENTRY& e = ctx->rgEvalHash[static_cast<ULONG>(key) & EVAL_HASH_SLOT_MASK];
    if (e.sig == key) {
      ctx->iPositional = e.iPositional;
      return ClampEvalScore(e.iEval);
    }
  }
  return ClampEvalScore(static_cast<INT64>(pos->iMaterialBalance[pos->uToMove]) + ctx->iPositional);
}

bool IsKillerOfPly(const SEARCHER_THREAD_CONTEXT* ctx, ULONG uPly, MOVE mv) {
  return IS_SAME_MOVE(mv, ctx->mvKiller[uPly][0]) || IS_SAME_MOVE(mv, ctx->mvKiller[uPly][1]);
}

bool IsReducibleMove(const SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth, ULONG uMovesMade, MOVE mv,
                     INT iExtension) {
  const ULONG p = ctx->uPly - 1;  // the node's ply; the move has been made
  if (iDepth < 2 * ONE_PLY || iBeta != iAlpha + 1 || uMovesMade <= 5 || iExtension != 0) return false;
  if (IS_ESCAPING_CHECK(mv) || IS_CAPTURE_OR_PROMOTION(mv) || IS_CHECKING_MOVE(mv)) return false;
  if (IsKillerOfPly(ctx, p, mv)) return false;
  if (p >= 2 && IsKillerOfPly(ctx, p - 2, mv)) return false;
  return HistorySuccessRate(mv) <= 10;
}

INT SearchMadeMove(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth, INT iExtension, bool fFullWindow) {
  const ULONG p = ctx->uPly - 1;
  const INT iChildDepth = std::max(0, iDepth + iExtension - ONE_PLY);
  INT s;
  if (fFullWindow) {
    s = -Search(ctx, -iBeta, -iAlpha, iChildDepth);
  } else {
    s = -Search(ctx, -iAlpha - 1, -iAlpha, iChildDepth);
    if (iAlpha < s && s < iBeta) s = -Search(ctx, -iBeta, -iAlpha, iChildDepth);
  }
  if (iExtension < 0 && s >= iBeta) {
    ctx->rgPlyInfo[p].iExtend = 0;
    s = -Search(ctx, -iBeta, -iAlpha, std::max(0, iDepth - ONE_PLY));
  }
  return s;
}

INT SearchSplitMove(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth, INT iNodeExtend,
                    ULONG uListIndex, ULONG uMovesMade) {
  const INT iDepth = static_cast<INT>(uDepth);
  const ULONG p = ctx->uPly - 1;
  const MOVE mv = ctx->rgPlyInfo[p].mv;
  // The estimate belongs to the split node: take the move back for it.
  UnmakeMove(ctx, mv);
  const INT iEstimate = StaticEstimate(ctx, iAlpha, iBeta, true);
  MakeMove(ctx, mv);
  INT iExtension = iNodeExtend;
  ComputeMoveExtension(ctx, iAlpha, iBeta, static_cast<INT>(uListIndex), iEstimate, iDepth, &iExtension);
  if (IsReducibleMove(ctx, iAlpha, iBeta, iDepth, uMovesMade, mv, iExtension)) {
    iExtension = -ONE_PLY;
    ctx->rgPlyInfo[p].iExtend = -ONE_PLY;
  }
  return SearchMadeMove(ctx, iAlpha, iBeta, iDepth, iExtension, false);
}

// ---------------------------------------------------------------- Search

INT Search(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth) {
  const ULONG p = ctx->uPly;
  PLY_INFO* info = &ctx->rgPlyInfo[p];
  POSITION* pos = &ctx->sPosition;
  MOVE_STACK* stack = &ctx->sMoveStack;

  if (iDepth < ONE_PLY) {
    ctx->uQsearchPly = 0;
    ctx->uQsearchNodes = 0;
    ctx->uQcheckPlies = 1;
    ctx->fStandPat[BLACK] = ctx->fStandPat[WHITE] = 0;
    info->fInQsearch = 1;
    return QSearch(ctx, iAlpha, iBeta);
  }
  info->fInQsearch = 0;

  INT iScore;
  if (SearchNodePrologue(ctx, &iAlpha, &iBeta, &iScore)) return iScore;
  const INT iEntryAlpha = iAlpha;
  const ULONG uSide = pos->uToMove;

  // Null-move depth.
  const ULONG uMostPieces = std::max(pos->uNonPawnCount[BLACK][0], pos->uNonPawnCount[WHITE][0]);
  const INT iR = (iDepth > 8 * ONE_PLY || (iDepth > 6 * ONE_PLY && uMostPieces >= 3)) ? 3 * ONE_PLY : 2 * ONE_PLY;
  const INT iNullDepth = std::max(0, iDepth - iR - ONE_PLY);

  // Transposition table.
  const HASH_PROBE_RESULT hash = HashProbe(ctx, iAlpha, iBeta, iDepth, iNullDepth);
  MOVE mvHash = hash.mvHash;
  if (mvHash.uMove != 0 && !FitHashMove(ctx, &mvHash)) mvHash.uMove = 0;
  if (hash.fCut) {
    const INT v = hash.iValue;
    bool fTrusted = false;
    if (mvHash.uMove == 0) {
      // Without a move to test for a draw: a node that is to avoid the
      // null move takes no lower bound or exact score from the table.
      if (hash.uKind == HASH_FLAG_UPPER || !ctx->fAvoidNullmove) return v;
    } else if (MakeHashMove(ctx, &mvHash)) {
      const FLAG fDraw = IsDrawByRuleOrRepetition(ctx);
      UnmakeMove(ctx, mvHash);
      fTrusted = !fDraw || v == 0 || (hash.uKind == HASH_FLAG_LOWER && v >= iBeta && iBeta <= 0) ||
                 (hash.uKind == HASH_FLAG_UPPER && v <= iAlpha && iAlpha >= 0);
    } else {
      // The stored move is illegal here: the entry is another position's.
      mvHash.uMove = 0;
    }
    if (fTrusted) {
      if (iAlpha < v && v < iBeta) UpdatePV(ctx, Marker(PV_MARK_HASH));
      return v;
    }
  }

  // Recognizers and tablebases.
  {
    INT iKnown = 0;
    ULONG uCode = ProbeRecognizer(ctx, &iKnown);
    if (uCode == RECOGNIZED_NOTHING && p <= g_uIterateDepth / 2 &&
        pos->uNonPawnCount[BLACK][0] + pos->uNonPawnCount[WHITE][0] + pos->uPawnCount[BLACK] + pos->uPawnCount[WHITE] <=
            5 &&
        ProbeEgtb(ctx, &iKnown)) {
      if (iKnown >= MATE_SCORE_BOUND) iKnown -= static_cast<INT>(p);
      if (iKnown <= -MATE_SCORE_BOUND) iKnown += static_cast<INT>(p);
      uCode = RECOGNIZED_EXACT;
    }
    if (RecognizedScoreSettles(ctx, uCode, iKnown, iAlpha, iBeta)) return iKnown;
  }

  const INT iEstimate = StaticEstimate(ctx, iAlpha, iBeta, p <= g_uIterateDepth / 2);

  // One reserved entry, so that the searches below build their plies above.
  stack->uEnd[p] = stack->uBegin[p] + 1;
  stack->uBegin[p + 1] = stack->uEnd[p];

  // Null move and the threat extension.
  FLAG fThreat = hash.fThreat;
  INT iNodeExtension = 0;
  if (!hash.fNullmoveUseless && !fThreat && !ctx->fAvoidNullmove && pos->uNonPawnCount[uSide][0] >= 3 &&
      !info->fInCheck && iBeta != INFINITY_SCORE && iBeta == iAlpha + 1) {
    bool fTry = true;
    if (iNullDepth <= 6 * ONE_PLY) {
      const INT m = g_NullMoveMargins[iNullDepth / ONE_PLY];
      if (iAlpha >= iEstimate + m || (iAlpha >= iEstimate + m / 2 && ThreatValue(pos, uSide) != 0)) fTry = false;
    }
    INT s = 0;
    if (fTry && TryNullMove(ctx, &fThreat, iAlpha, iBeta, iNullDepth, &iNodeExtension, &s)) {
      // A null search cut short proves nothing: nothing is stored.
      if (IsValidScore(s) && s > iBeta && s > -MATE_SCORE_BOUND) StoreLowerBound(pos, s, iDepth, mvHash, 0);
      return s;
    }
  }
  if (fThreat) {
    iNodeExtension += 48;
    ctx->sCounters.uThreatExtensions++;
  }
  ctx->fAvoidNullmove = 0;

  INT iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  ULONG uMovesMade = 0;
  INT iMargin = 0;

  // What a searched move's score does to the node.  1 when the node ends
  // with a fail high (the score is in iScore).
  auto takeResult = [&](MOVE mv, INT s, ULONG uListPositionAfter) -> bool {
    if (s > iBest) {
      iBest = s;
      mvBest = mv;
      info->mvBest = mv;
      if (s > iAlpha && s < iBeta) {
        UpdatePV(ctx, mv);
        iAlpha = s;
      }
      if (s >= iBeta) {
        if (!IS_CAPTURE_OR_PROMOTION(mv)) {
          UpdateDynamicMoveOrdering(ctx, iDepth, s, mv, uListPositionAfter);
        } else if (uListPositionAfter != 0) {
          // Only the quiet moves before it lose history credit.
          const MOVE_STACK& st = ctx->sMoveStack;
          for (ULONG u = st.uBegin[p]; u + 1 < uListPositionAfter; u++) {
            if (!IS_CAPTURE_OR_PROMOTION(st.mvf[u].mv)) HistoryDecrement(iDepth, st.mvf[u].mv);
          }
        }
        StoreLowerBound(pos, s, iDepth, mv, fThreat);
        ctx->sCounters.uBetaCutoffs++;
        if (uMovesMade == 1) ctx->sCounters.uBetaCutoffsOnFirstMove++;
        iScore = iBest;
        return true;
      }
    }
    return false;
  };

  // The hash move first, before any generation.
  if (mvHash.uMove != 0 && MakeHashMove(ctx, &mvHash)) {
    uMovesMade++;
    INT iExtension = iNodeExtension;
    ComputeMoveExtension(ctx, iAlpha, iBeta, -1, iEstimate, iDepth, &iExtension);
    const INT s = SearchMadeMove(ctx, iAlpha, iBeta, iDepth, iExtension, true);
    UnmakeMove(ctx, mvHash);
    if (SearchStopped() || SplitAborted(ctx)) return s;
    if (takeResult(mvHash, s, 0)) return iScore;
  }

  // Generation.
  if (info->fInCheck) {
    GenerateMoves(ctx, GENERATE_ESCAPES, mvHash);
    const ULONG uFlags = stack->uGenFlags[p];
    if (((uFlags >> 16) & 0xFF) >= 2) {
      iNodeExtension += 16;
      ctx->sCounters.uMultiCheckExtensions++;
    } else if (((uFlags >> 8) & 0xFF) == 0) {
      iNodeExtension += 16;
      ctx->sCounters.uNoLegalKmovesExtensions++;
    }
  } else {
    GenerateMoves(ctx, GENERATE_SEARCH, mvHash);
  }
  const ULONG uBegin = stack->uBegin[p];
  if (stack->uEnd[p] > uBegin) {
    // The best by ordering score alone to the front.
    ULONG uTop = uBegin;
    for (ULONG u = uBegin + 1; u < stack->uEnd[p]; u++) {
      if (stack->mvf[u].iValue > stack->mvf[uTop].iValue) uTop = u;
    }
    std::swap(stack->mvf[uBegin], stack->mvf[uTop]);

    if (iBeta != iAlpha + 1 && mvHash.uMove == 0 && stack->mvf[uBegin].iValue < SCORE_GOOD_CAPTURE &&
        iDepth >= 4 * ONE_PLY) {
      ctx->fAvoidNullmove = 1;
      RescoreMovesViaSearch(ctx, iDepth, iAlpha, iBeta);
      ctx->fAvoidNullmove = 0;
    } else if (iEstimate + 500 <= iAlpha && iDepth <= 2 * ONE_PLY && p >= 2 && iNodeExtension == 0 &&
               ctx->rgPlyInfo[p - 2].iExtend <= 0 && ThreatValueMax2(pos, uSide) != 0) {
      iMargin = (iAlpha - iEstimate) / 2;
    }
  }

  for (ULONG i = uBegin; i < stack->uEnd[p]; i++) {
    if (uMovesMade < g_MoveCountThresholds[p]) SelectBestMove(ctx, i);
    stack->mvf[i].mv.bvFlags |= MoveGivesCheck(ctx, stack->mvf[i].mv);
    const MOVE mv = stack->mvf[i].mv;

    if (uMovesMade >= 2 && g_uNumIdleHelpers.load(std::memory_order_relaxed) != 0 && iMargin == 0 &&
        g_fSplitDepthOk[std::min(iDepth / ONE_PLY - 1, MAX_PLY_PER_SEARCH - 1)] &&
        stack->uEnd[p] - uBegin > 3) {
      INT iSplitBest = iBest;
      MOVE mvSplitBest = mvBest;
      const INT r = StartSplit(ctx, &iAlpha, iBeta, &iSplitBest, &mvSplitBest, i, iNodeExtension, iDepth);
      if (r != SPLIT_DECLINED) {
        if (!IsValidScore(r)) return r;
        iBest = iSplitBest;
        mvBest = mvSplitBest;
        info->mvBest = mvBest;
        if (iBest >= iBeta) {
          if (!IS_CAPTURE_OR_PROMOTION(mvBest)) UpdateDynamicMoveOrdering(ctx, iDepth, iBest, mvBest, 0);
          StoreLowerBound(pos, iBest, iDepth, mvBest, fThreat);
          return iBest;
        }
        uMovesMade += stack->uEnd[p] - i;
        break;
      }
    }

    if (!MakeMove(ctx, mv)) continue;
    uMovesMade++;

    INT iExtension = iNodeExtension;
    ComputeMoveExtension(ctx, iAlpha, iBeta, static_cast<INT>(i), iEstimate, iDepth, &iExtension);
    if (IsReducibleMove(ctx, iAlpha, iBeta, iDepth, uMovesMade, mv, iExtension)) {
      iExtension = -ONE_PLY;
      info->iExtend = -ONE_PLY;
    }
    if (iMargin != 0 && uMovesMade > 1 &&
        static_cast<ULONG>(GetMoveMaterialScore(ctx, static_cast<INT>(i), mv)) < static_cast<ULONG>(iMargin) &&
        iExtension <= 0 && !IS_ESCAPING_CHECK(mv)) {
      UnmakeMove(ctx, mv);
      continue;
    }

    const INT s = SearchMadeMove(ctx, iAlpha, iBeta, iDepth, iExtension, iBest == -INFINITY_SCORE);
    UnmakeMove(ctx, mv);
    if (SearchStopped() || SplitAborted(ctx)) return s;
    if (takeResult(mv, s, i + 1)) return iScore;
  }

  if (uMovesMade == 0) {
    if (info->fInCheck) return MatedInPly(p);
    if (iAlpha < DRAW_SCORE && DRAW_SCORE < iBeta) UpdatePV(ctx, Marker(PV_MARK_DRAW));
    return DRAW_SCORE;
  }

  if (iAlpha > iEntryAlpha) {
    if (!IS_CAPTURE_OR_PROMOTION(mvBest)) UpdateDynamicMoveOrdering(ctx, iDepth, iBest, mvBest, 0);
    StoreExactScore(pos, iBest, iDepth, mvBest, fThreat);
    return iBest;
  }
  if (iBest < MATE_SCORE_BOUND) StoreUpperBound(pos, iBest, iDepth, fThreat);
  return iBest;
}
