// The move scorers of the four kinds of node, the gives-check test and the
// threat-table probe that the scorers use.  Captures are settled by a value
// comparison where it suffices and by the exchange evaluator otherwise;
// quiet moves by the piece-square table and the killers of the ply.
#include "board/context.h"
#include "board/data.h"
#include "board/generate.h"
#include "board/see.h"
#include "board/threat_table.h"

namespace {

inline INT Value(PIECE p) { return static_cast<INT>(PIECE_VALUE(p)); }
inline INT Pawns(PIECE p) { return static_cast<INT>(PIECE_VALUE_OVER_100(p)); }
// Piece codes start at 2, so the table drops the first two; a move word with pMoved below 2 would
// index before it.
inline INT Psqt(MOVE mv) { return static_cast<INT>(g_PSQT[mv.pMoved - 2][mv.cTo]); }

// The gain of a capture or promotion: the plain value difference when it
// is positive and (for the search scorers) no promotion is involved, else
// the exchange evaluation.
inline INT CaptureGain(const POSITION* pos, MOVE mv, bool fDifferenceSettlesPromotions) {
  // If the victim is worth more than the capturer, losing the capturer afterwards still leaves d.
  // A pawn (100) taking a piece of 500 returns 400 with no exchange evaluation; an equal trade
  // gives d = 0 and goes to See.
  const INT d = Value(mv.pCaptured) - Value(mv.pMoved);
  if (d > 0 && (fDifferenceSettlesPromotions || mv.pPromoted == EMPTY)) return d;
  return See(pos, mv);
}

inline INT GoodCaptureScore(MOVE mv, INT g) {
  // Callers pass g >= 0 only, so the sum starts from the good-capture base. The pawn-unit terms
  // merely separate captures of similar gain: a dearer victim or promotion first, then a cheaper
  // capturer.
  return SCORE_GOOD_CAPTURE + 120 + g + Pawns(mv.pCaptured) + Pawns(mv.pPromoted) - Pawns(mv.pMoved);
}

// Drops the entry equal to the move to skip: the range's last entry takes
// its place.
void RemoveEntry(MOVE_STACK* pStack, ULONG uPly, ULONG uIndex) {
  // The whole entry moves, score included, so the last entry must be scored before this runs. Move
  // order within the range is not kept. When uIndex is the last entry it copies onto itself and
  // the shorter range drops it.
  pStack->mvf[uIndex] = pStack->mvf[pStack->uEnd[uPly] - 1];
  pStack->uEnd[uPly]--;
}

inline bool IsSkipped(MOVE mv, MOVE mvSkip) { return mvSkip.uMove != 0 && IS_SAME_MOVE(mv, mvSkip); }

// The bonus of the king-neighbour rule: [own 0 / enemy 1][piece type].
constexpr INT g_KingNeighbourBonus[2][7] = {
    {0, 2000, 1250, 1500, 1100, 850, 0},
    {0, 1600, 100, 100, 50, -1, -1},
};
constexpr INT g_KingSteps[8] = {-17, -16, -15, -1, +1, +15, +16, +17};

// The sum is taken before the move is made, so the king on its old square is one of the neighbours
// and adds 0. Eight neighbours at 2000 plus the table's 999 stay far below 0x08000000, which ranks
// king moves under the quiet evasions that lose nothing.
INT KingEvasionScore(const POSITION* pos, MOVE mv) {
  INT iScore = Psqt(mv);
  const ULONG uSide = PIECE_COLOR(mv.pMoved);
  for (INT iStep : g_KingSteps) {
    const INT c = static_cast<INT>(mv.cTo) + iStep;
    // The index is signed because a step from the first row can go negative, such as 0 - 17.
    if (c < 0 || !IS_ON_BOARD(c)) continue;
    const PIECE p = pos->rgSquare[c].pPiece;
    if (p == EMPTY) continue;
    iScore += g_KingNeighbourBonus[PIECE_COLOR(p) == uSide ? 0 : 1][PIECE_TYPE(p)];
  }
  return iScore;
}

}  // namespace

// ---------------------------------------------------------------- threat probe

COOR GetThreatenedSquare(const POSITION* pos, ULONG uColor) { return ReadThreatInfo(pos, uColor).cThreatened; }

// ---------------------------------------------------------------- scorers

void ScoreAllMoves(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx, MOVE mvSkip) {
  const ULONG uPly = ctx->uPly;
  const POSITION* pos = &ctx->sPosition;
  const COOR cThreatened = GetThreatenedSquare(pos, pos->uToMove);

  struct KILLER {
    MOVE mv;
    INT iBonus;
  };
  KILLER rgKiller[4] = {};
  ULONG uKillers = 0;
  // Empty killer slots are not stored, so rgKiller stays packed and a zero move is never compared.
  auto addKiller = [&](MOVE mv, INT iBonus) {
    if (mv.uMove == 0) return;
    if (mv.uMove & MOVE_FLAG_KILLERMATE) iBonus |= 0x40000000;
    rgKiller[uKillers++] = {mv, iBonus};
  };
  addKiller(ctx->mvKiller[uPly][0], 0x20000000);
  addKiller(ctx->mvKiller[uPly][1], 0x08000000);
  // Two plies back the same side was to move, so its killers may fit here too. The first of them
  // (0x10000000) outranks this ply's second (0x08000000).
  if (uPly >= 2) {
    addKiller(ctx->mvKiller[uPly - 2][0], 0x10000000);
    addKiller(ctx->mvKiller[uPly - 2][1], 0x04000000);
  }

  // Removal waits until the loop has ended: swapping the last entry in earlier would put a move
  // that has no score yet into a slot already passed.
  ULONG uSkip = ~0u;
  for (ULONG u = pStack->uBegin[uPly]; u < pStack->uEnd[uPly]; u++) {
    MOVE_STACK_ENTRY& e = pStack->mvf[u];
    const MOVE mv = e.mv;
    if (IsSkipped(mv, mvSkip)) {
      uSkip = u;
      continue;
    }
    if (IS_CAPTURE_OR_PROMOTION(mv)) {
      const INT g = CaptureGain(pos, mv, false);
      // A losing capture keeps its negative gain and so sorts behind the quiet moves, whose scores
      // start at 0.
      e.iValue = g < 0 ? g : GoodCaptureScore(mv, g);
      continue;
    }
    INT iScore = Psqt(mv);
    for (ULONG k = 0; k < uKillers; k++) {
      // OR instead of addition, because a move can sit in several killer slots: two mate killers
      // added together would carry 0x40000000 into the sign bit.
      if (IS_SAME_MOVE(mv, rgKiller[k].mv)) iScore |= rgKiller[k].iBonus;
    }
    // 0x2000000 puts a move of the threatened piece above plain quiet moves and below the weakest
    // killer. Half the piece value is ORed, not added: 250 with a table entry of 10 stays 250.
    if (mv.cFrom == cThreatened) iScore |= Value(mv.pMoved) / 2 + 0x2000000;
    e.iValue = iScore;
  }
  if (uSkip != ~0u) RemoveEntry(pStack, uPly, uSkip);
}

void ScoreEscapes(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx, MOVE mvSkip) {
  const ULONG uPly = ctx->uPly;
  const POSITION* pos = &ctx->sPosition;
  // Evasion killers live in the upper half of the killer table, apart from those of ordinary
  // nodes, so uPly must be below MAX_PLY_PER_SEARCH.
  const MOVE mvKiller0 = ctx->mvKiller[uPly + MAX_PLY_PER_SEARCH][0];
  const MOVE mvKiller1 = ctx->mvKiller[uPly + MAX_PLY_PER_SEARCH][1];

  ULONG uSkip = ~0u;
  for (ULONG u = pStack->uBegin[uPly]; u < pStack->uEnd[uPly]; u++) {
    MOVE_STACK_ENTRY& e = pStack->mvf[u];
    if (IsSkipped(e.mv, mvSkip)) {
      uSkip = u;
      continue;
    }
    // Set before the copy into mv, so the stored move and the one scored below carry the same
    // flags.
    e.mv.uMove |= MOVE_FLAG_ESCAPING_CHECK;
    const MOVE mv = e.mv;
    if (IS_CAPTURE_OR_PROMOTION(mv)) {
      const INT g = CaptureGain(pos, mv, false);
      if (g > 0) {
        INT iGain = g + Pawns(mv.pPromoted) - Pawns(mv.pMoved);
        if (IS_KING(mv.pMoved)) iGain >>= 1;
        e.iValue = iGain | 0x40000000;
      } else if (g == 0) {
        // The 20 offsets the mover's pawn units; a negative operand would keep its sign bit
        // through the OR and sort among the losing moves.
        e.iValue = (Pawns(mv.pPromoted) + 20 - Pawns(mv.pMoved)) | 0x20000000;
      } else {
        e.iValue = g;
      }
    } else if ((mvKiller0.uMove != 0 && IS_SAME_MOVE(mv, mvKiller0)) ||
               (mvKiller1.uMove != 0 && IS_SAME_MOVE(mv, mvKiller1))) {
      e.iValue = 0x10000000;
    } else if (IS_KING(mv.pMoved)) {
      e.iValue = KingEvasionScore(pos, mv);
    } else {
      // Cheap interposers come first: a pawn (100) gets 3500 plus its table entry, a piece of 900
      // gets 300. If the exchange loses, subtracting 32767 drops the pawn to about -29267, behind
      // a losing capture scored at, say, -200.
      const INT h = Psqt(mv) + 3900 - 4 * Value(mv.pMoved);
      e.iValue = See(pos, mv) >= 0 ? (h | 0x08000000) : h - 32767;
    }
  }
  if (uSkip != ~0u) RemoveEntry(pStack, uPly, uSkip);
}

void ScoreQuiescenceMoves(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx) {
  const ULONG uPly = ctx->uPly;
  const POSITION* pos = &ctx->sPosition;
  const COOR cThreatened = GetThreatenedSquare(pos, pos->uToMove);
  // The square the previous move went to; taking there is a recapture. Ply 0 has no previous entry
  // to read.
  const COOR cRecapture = uPly > 0 ? ctx->rgPlyInfo[uPly - 1].mv.cTo : ILLEGAL_COORD;

  for (ULONG u = pStack->uBegin[uPly]; u < pStack->uEnd[uPly]; u++) {
    MOVE_STACK_ENTRY& e = pStack->mvf[u];
    // The check flag has to be in the stored move before mv is copied, since iCheck is read from
    // the copy.
    e.mv.bvFlags |= MoveGivesCheck(ctx, e.mv);
    const MOVE mv = e.mv;
    const INT iCheck = IS_CHECKING_MOVE(mv) ? 1 : 0;
    INT iScore;
    if (IS_CAPTURE_OR_PROMOTION(mv)) {
      const INT g = CaptureGain(pos, mv, false);
      if (g < 0) {
        // A losing capture that checks (8) ranks below a quiet check (16); without check both
        // kinds get 0.
        iScore = iCheck ? 8 : 0;
      } else {
        iScore = GoodCaptureScore(mv, g) + 32 * iCheck + (mv.cTo == cRecapture ? 64 : 0);
      }
    } else {
      iScore = iCheck ? 16 : 0;
    }
    // The bonus raises only moves that already score, so a quiet move without check stays at 0
    // even if its piece is threatened.
    if (iScore > 0 && mv.cFrom == cThreatened) iScore += Value(mv.pMoved) / 4;
    e.iValue = iScore;
  }
}

void ScoreQuiescenceCaptures(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx) {
  const ULONG uPly = ctx->uPly;
  const POSITION* pos = &ctx->sPosition;
  for (ULONG u = pStack->uBegin[uPly]; u < pStack->uEnd[uPly]; u++) {
    MOVE_STACK_ENTRY& e = pStack->mvf[u];
    const MOVE mv = e.mv;
    if (!IS_CAPTURE_OR_PROMOTION(mv)) {
      e.iValue = 0;
      continue;
    }
    // Here a positive difference settles capturing promotions as well, leaving the promotion's own
    // gain out of g and saving the exchange evaluation.
    const INT g = CaptureGain(pos, mv, true);
    e.iValue = g < 0 ? g : GoodCaptureScore(mv, g);
  }
}

// ---------------------------------------------------------------- gives check

COOR FirstEnemySliderBehind(const POSITION* pos, COOR a, COOR b, COOR cBlocker, COOR cOrigin) {
  // Unless a shares a line with the origin there is no step to walk. A queen's lines are the same
  // for both colours, so the BLACK entry serves either.
  if (!(VectorDelta(cOrigin, a).iVector[BLACK] & VECTOR_BIT(QUEEN))) return ILLEGAL_COORD;
  const INT iStep = VectorDelta(cOrigin, a).iDelta;
  const ULONG uOriginColor = PIECE_COLOR(pos->rgSquare[cOrigin].pPiece);
  for (INT q = static_cast<INT>(cOrigin) + iStep; q >= 0 && IS_ON_BOARD(q); q += iStep) {
    const COOR c = static_cast<COOR>(q);
    if (c == a || c == b) continue;
    if (c == cBlocker) return ILLEGAL_COORD;
    const PIECE p = pos->rgSquare[c].pPiece;
    if (p == EMPTY) continue;
    // The first remaining piece decides: it must be of the other colour and of a type that attacks
    // along this line from that distance, otherwise it shields the origin.
    if (PIECE_COLOR(p) != uOriginColor &&
        (VectorDelta(c, cOrigin).iVector[PIECE_COLOR(p)] & VECTOR_BIT(PIECE_TYPE(p)))) {
      return c;
    }
    return ILLEGAL_COORD;
  }
  return ILLEGAL_COORD;
}

ULONG MoveGivesCheck(const SEARCHER_THREAD_CONTEXT* ctx, MOVE mv) {
  const ULONG uPly = ctx->uPly;
  const POSITION* pos = &ctx->sPosition;
  const ULONG uSide = PIECE_COLOR(mv.pMoved);
  const COOR cKing = pos->cNonPawns[FLIP(uSide)][0];
  const UINT64 uStamp = ctx->sMoveStack.uUnblockedStamp[uPly];
  const UNBLOCKED_SQUARE* rgSeen = ctx->sMoveStack.sUnblockedSquares[uPly];
  // A square counts as seen from the enemy king only if its stamp is this ply's current one, so
  // older entries are ignored without clearing the table. iPointer is the step from such a square
  // toward that king.
  auto sees = [&](COOR c) { return rgSeen[c].uStamp == uStamp; };

  COOR cFrom = mv.cFrom;
  COOR cTo = mv.cTo;
  PIECE pArriving = mv.pPromoted != EMPTY ? static_cast<PIECE>(mv.pPromoted) : static_cast<PIECE>(mv.pMoved);

  if (IS_KING(mv.pMoved)) {
    // A king cannot give check itself, so an ordinary king move can only uncover another piece.
    if (!IS_SPECIAL_MOVE(mv)) goto discovered;
    // Castling: the rook is what can give check.  With the enemy king on the
    // far side of the vacated king square, the rook checks through it.
    switch (cTo) {
      case C1:
        if (sees(E1) && rgSeen[E1].iPointer == +1) return MOVE_GIVES_CHECK;
        // From here on cTo is the rook's square, which the direct and discovered tests below both
        // use.
        cTo = D1;
        break;
      case G1:
        if (sees(E1) && rgSeen[E1].iPointer == -1) return MOVE_GIVES_CHECK;
        cTo = F1;
        break;
      case C8:
        if (sees(E8) && rgSeen[E8].iPointer == +1) return MOVE_GIVES_CHECK;
        cTo = D8;
        break;
      case G8:
        if (sees(E8) && rgSeen[E8].iPointer == -1) return MOVE_GIVES_CHECK;
        cTo = F8;
        break;
      default:
        goto discovered;
    }
    pArriving = MAKE_PIECE(ROOK, uSide);
  }

  // Direct check by the piece that stands on the to-square afterwards.
  if (VectorDelta(cTo, cKing).iVector[uSide] & VECTOR_BIT(PIECE_TYPE(pArriving))) {
    // The vector test covers geometry only; a seen square adds that nothing stands between.
    // Knights need no free line.
    if (sees(cTo) || IS_KNIGHT(pArriving)) return MOVE_GIVES_CHECK;
    // A promoting pawn that stood between its new piece and the king.
    if (mv.pPromoted != EMPTY && sees(cFrom) &&
        static_cast<INT>(cFrom) - static_cast<INT>(cTo) == rgSeen[cFrom].iPointer) {
      // Example: a pawn goes from e7 (0x14) to e8 (0x04) with the king on e5 (0x34). The pawn hid
      // e8 from the king, but 0x14 - 0x04 = +16 equals its pointer, so the new queen or rook
      // checks through e7.
      return MOVE_GIVES_CHECK;
    }
  }

discovered:
  // A piece of the mover's behind the from-square, now uncovered.
  if (sees(cFrom) && VectorDelta(cTo, cKing).iDelta != rgSeen[cFrom].iPointer) {
    const INT iAway = -rgSeen[cFrom].iPointer;
    for (INT q = static_cast<INT>(cFrom) + iAway; q >= 0 && IS_ON_BOARD(q); q += iAway) {
      const PIECE p = pos->rgSquare[q].pPiece;
      if (p == EMPTY) continue;
      if (PIECE_COLOR(p) == uSide &&
          (VectorDelta(static_cast<COOR>(q), cKing).iVector[uSide] & VECTOR_BIT(PIECE_TYPE(p)))) {
        return MOVE_GIVES_CHECK;
      }
      break;
    }
  }

  // En passant: the captured pawn leaves a square of its own.
  if (IS_SPECIAL_MOVE(mv) && mv.pCaptured != EMPTY && mv.pPromoted == EMPTY) {
    const COOR cVictim = uSide == WHITE ? cTo + 16 : cTo - 16;
    // Two pawns leave the row at once, which the test above can miss. White e5xd6 with the black
    // king on a5 and a white rook on h5: d5 hides e5 from the king, yet the walk skips both
    // squares and finds the rook. "Enemy" is relative to the king passed as origin, hence the
    // mover's piece.
    if ((sees(cVictim) || sees(cFrom)) &&
        FirstEnemySliderBehind(pos, cVictim, cFrom, cTo, cKing) != ILLEGAL_COORD) {
      return MOVE_GIVES_CHECK;
    }
  }
  return 0;
}
