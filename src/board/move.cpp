// Making and unmaking moves.  MakeMove keeps every redundant field of the
// position exact by small incremental updates, saves what unmake needs in
// the ply record and tests the move for legality; UnmakeMove restores the
// position byte for byte (piece lists in their old order included).
#include "board/move.h"

#include <cassert>

#include "board/data.h"
#include "board/generate.h"
#include "board/context.h"

namespace {

// Rights that survive a move from or to each square: a king or rook leaving
// its home square, or anything landing on a rook's home square, clears them.
struct CASTLE_MASKS {
  ULONG u[128];
  constexpr CASTLE_MASKS() : u() {
    for (ULONG& x : u) x = CASTLE_ALL_POSSIBLE;
    u[A8] = 7;
    u[E8] = 3;
    u[H8] = 11;
    u[A1] = 13;
    u[E1] = 12;
    u[H1] = 14;
  }
};
constexpr CASTLE_MASKS g_CastleMask;

// The square of a pawn captured en passant, seen from the capture's target:
// one rank behind it from the mover's side.
inline COOR EnPassantVictim(COOR cTo, ULONG uMover) { return uMover == WHITE ? cTo + 16 : cTo - 16; }

inline void SetSquare(POSITION* pos, COOR c, PIECE p, ULONG uIndex) {
  pos->rgSquare[c].pPiece = p;
  pos->rgSquare[c].uIndex = uIndex;
}

// An emptied square carries index 0, so that a square that is left and
// refilled comes back exactly.
inline void ClearSquare(POSITION* pos, COOR c) { SetSquare(pos, c, EMPTY, 0); }

inline void MovePawnOnBoard(POSITION* pos, COOR cFrom, COOR cTo) {
  const SQUARE s = pos->rgSquare[cFrom];
  pos->rgSquare[cTo] = s;
  pos->cPawns[PIECE_COLOR(s.pPiece)][s.uIndex] = cTo;
  ClearSquare(pos, cFrom);
}

inline void SwapCastleKey(POSITION* pos, BITV bvNew) {
  pos->sigNonPawn ^= g_CastleKeys[pos->bvCastleInfo] ^ g_CastleKeys[bvNew];
  pos->bvCastleInfo = bvNew;
}

// Takes the piece on c off the board and out of its list (the list's last
// entry fills the hole), with material, counts and signature.  Returns its
// list index, which the ply record keeps for the exact undo.
inline ULONG RemovePiece(POSITION* pos, COOR c) {
  const PIECE p = pos->rgSquare[c].pPiece;
  const ULONG uColor = PIECE_COLOR(p);
  const ULONG uIndex = pos->rgSquare[c].uIndex;
  const INT iValue = static_cast<INT>(PIECE_VALUE(p));
  pos->iMaterialBalance[uColor] -= iValue;
  pos->iMaterialBalance[FLIP(uColor)] += iValue;
  if (IS_PAWN(p)) {
    pos->uPawnMaterial[uColor] -= 100;
    pos->sigPawn ^= g_PawnKeys[c][uColor];
    const ULONG uLast = --pos->uPawnCount[uColor];
    const COOR cLast = pos->cPawns[uColor][uLast];
    pos->cPawns[uColor][uIndex] = cLast;
    pos->rgSquare[cLast].uIndex = uIndex;
  } else {
    pos->uNonPawnMaterial[uColor] -= static_cast<ULONG>(iValue);
    pos->sigNonPawn ^= g_PieceKeys[c][p];
    const ULONG uLast = --pos->uNonPawnCount[uColor][0];
    const COOR cLast = pos->cNonPawns[uColor][uLast];
    pos->cNonPawns[uColor][uIndex] = cLast;
    pos->rgSquare[cLast].uIndex = uIndex;
    pos->uNonPawnCount[uColor][PIECE_TYPE(p)]--;
    if (IS_BISHOP(p) && g_SquareColor[c]) pos->uWhiteSqBishopCount[uColor]--;
  }
  ClearSquare(pos, c);
  return uIndex;
}

// The inverse of RemovePiece: the piece returns to its old list index and
// the entry that filled the hole goes back to the end, where it came from.
inline void RestorePiece(POSITION* pos, ULONG uIndex, COOR c, PIECE p) {
  const ULONG uColor = PIECE_COLOR(p);
  const INT iValue = static_cast<INT>(PIECE_VALUE(p));
  pos->iMaterialBalance[uColor] += iValue;
  pos->iMaterialBalance[FLIP(uColor)] -= iValue;
  if (IS_PAWN(p)) {
    pos->uPawnMaterial[uColor] += 100;
    const ULONG uEnd = pos->uPawnCount[uColor]++;
    if (uIndex != uEnd) {
      const COOR cMoved = pos->cPawns[uColor][uIndex];
      pos->cPawns[uColor][uEnd] = cMoved;
      pos->rgSquare[cMoved].uIndex = uEnd;
    }
    pos->cPawns[uColor][uIndex] = c;
  } else {
    pos->uNonPawnMaterial[uColor] += static_cast<ULONG>(iValue);
    const ULONG uEnd = pos->uNonPawnCount[uColor][0]++;
    if (uIndex != uEnd) {
      const COOR cMoved = pos->cNonPawns[uColor][uIndex];
      pos->cNonPawns[uColor][uEnd] = cMoved;
      pos->rgSquare[cMoved].uIndex = uEnd;
    }
    pos->cNonPawns[uColor][uIndex] = c;
    pos->uNonPawnCount[uColor][PIECE_TYPE(p)]++;
    if (IS_BISHOP(p) && g_SquareColor[c]) pos->uWhiteSqBishopCount[uColor]++;
  }
  SetSquare(pos, c, p, uIndex);
}

inline void MoveNonPawnWithKeys(POSITION* pos, COOR cFrom, COOR cTo) {
  const PIECE p = pos->rgSquare[cFrom].pPiece;
  pos->sigNonPawn ^= g_PieceKeys[cFrom][p] ^ g_PieceKeys[cTo][p];
  MovePieceOnBoard(pos, cFrom, cTo);
}

inline void MovePawnWithKeys(POSITION* pos, COOR cFrom, COOR cTo, ULONG uColor) {
  pos->sigPawn ^= g_PawnKeys[cFrom][uColor] ^ g_PawnKeys[cTo][uColor];
  MovePawnOnBoard(pos, cFrom, cTo);
}

}  // namespace

void MovePieceOnBoard(POSITION* pos, COOR cFrom, COOR cTo) {
  const SQUARE s = pos->rgSquare[cFrom];
  pos->rgSquare[cTo] = s;
  pos->cNonPawns[PIECE_COLOR(s.pPiece)][s.uIndex] = cTo;
  ClearSquare(pos, cFrom);
}

FLAG IsAttacked(COOR cSquare, const POSITION* pos, ULONG uColor) {
  for (INT i = static_cast<INT>(pos->uNonPawnCount[uColor][0]) - 1; i >= 0; i--) {
    const COOR c = pos->cNonPawns[uColor][i];
    const PIECE p = pos->rgSquare[c].pPiece;
    const VECTOR_DELTA& vd = VectorDelta(c, cSquare);
    if ((vd.iVector[uColor] & VECTOR_BIT(PIECE_TYPE(p))) == 0) continue;
    if (IS_KNIGHT(p) || IS_KING(p)) return TRUE;
    const INT iStep = vd.iNegDelta;
    COOR x = cSquare + iStep;
    while (x != c && pos->rgSquare[x].pPiece == EMPTY) x += iStep;
    if (x == c) return TRUE;
  }
  const PIECE pPawn = MAKE_PIECE(PAWN, uColor);
  const COOR c1 = (uColor == WHITE) ? cSquare + 15 : cSquare - 17;
  const COOR c2 = c1 + 2;
  if (IS_ON_BOARD(c1) && pos->rgSquare[c1].pPiece == pPawn) return TRUE;
  if (IS_ON_BOARD(c2) && pos->rgSquare[c2].pPiece == pPawn) return TRUE;
  return FALSE;
}

FLAG InCheck(const POSITION* pos, ULONG uColor) {
  return IsAttacked(pos->cNonPawns[uColor][0], pos, FLIP(uColor));
}

FLAG MakeMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv) {
  // A context holds MAX_PLY_PER_SEARCH + 1 ply records: a move made at
  // ply 64 would write past them.
  assert(ctx->uPly < MAX_PLY_PER_SEARCH);
  POSITION* pos = &ctx->sPosition;
  PLY_INFO* pi = &ctx->rgPlyInfo[ctx->uPly];
  const ULONG uMover = pos->uToMove;

  pi->sigNonPawn = pos->sigNonPawn;
  pi->sigPawn = pos->sigPawn;
  pi->sig = pos->sigNonPawn ^ pos->sigPawn;
  pi->uFifty = pos->uFifty;
  pi->fCastled[BLACK] = pos->fCastled[BLACK];
  pi->fCastled[WHITE] = pos->fCastled[WHITE];
  pi->uTotalNonPawns = pos->uNonPawnCount[BLACK][0] + pos->uNonPawnCount[WHITE][0];
  pi->bvCastleInfo = pos->bvCastleInfo;
  pi->cEpSquare = pos->cEpSquare;
  pi[1].fInQsearch = pi->fInQsearch;

  const COOR cFrom = mv.cFrom;
  const COOR cTo = mv.cTo;
  const PIECE pMoved = mv.pMoved;

  if (mv.uMove == 0) {
    pos->uFifty++;
  } else if (IS_SPECIAL_MOVE(mv)) {
    if (IS_KING(pMoved)) {
      // Castling.  The king's own square is not tested: castling is only
      // generated when the side to move is not in check.
      COOR cRookFrom;
      COOR cRookTo;
      BITV bvCleared;
      switch (cTo) {
        case G1: cRookFrom = H1; cRookTo = F1; bvCleared = WHITE_CAN_CASTLE; break;
        case C1: cRookFrom = A1; cRookTo = D1; bvCleared = WHITE_CAN_CASTLE; break;
        case G8: cRookFrom = H8; cRookTo = F8; bvCleared = BLACK_CAN_CASTLE; break;
        default: cRookFrom = A8; cRookTo = D8; bvCleared = BLACK_CAN_CASTLE; break;
      }
      const ULONG uThem = FLIP(uMover);
      if (IsAttacked(cRookTo, pos, uThem) || IsAttacked(cTo, pos, uThem)) return FALSE;
      SwapCastleKey(pos, pos->bvCastleInfo & ~bvCleared);
      pos->fCastled[uMover] = TRUE;
      MoveNonPawnWithKeys(pos, cFrom, cTo);
      MoveNonPawnWithKeys(pos, cRookFrom, cRookTo);
      pos->uFifty = 0;
    } else if (mv.pPromoted != EMPTY) {
      // Refused when the mover's piece list is full: no legal position gets
      // there, and the list has no room for the new piece.
      if (pos->uNonPawnCount[uMover][0] >= ARRAY_LENGTH(pos->cNonPawns[0])) return FALSE;
      // The pawn leaves as if captured by its own side.
      pi->uPromotedIndex = RemovePiece(pos, cFrom);
      if (mv.pCaptured != EMPTY) pi->uCapturedIndex = RemovePiece(pos, cTo);
      // The new piece joins the end of the list.
      const PIECE pNew = mv.pPromoted;
      const INT iValue = static_cast<INT>(PIECE_VALUE(pNew));
      const ULONG uIndex = pos->uNonPawnCount[uMover][0]++;
      pi->cOverwrittenEntry = pos->cNonPawns[uMover][uIndex];
      pos->cNonPawns[uMover][uIndex] = cTo;
      SetSquare(pos, cTo, pNew, uIndex);
      pos->uNonPawnCount[uMover][PIECE_TYPE(pNew)]++;
      pos->uNonPawnMaterial[uMover] += static_cast<ULONG>(iValue);
      pos->iMaterialBalance[uMover] += iValue;
      pos->iMaterialBalance[FLIP(uMover)] -= iValue;
      pos->sigNonPawn ^= g_PieceKeys[cTo][pNew];
      if (IS_BISHOP(pNew) && g_SquareColor[cTo]) pos->uWhiteSqBishopCount[uMover]++;
      pos->uFifty = 0;
      goto castle_rights;
    } else if (mv.pCaptured != EMPTY) {
      // En passant.
      pi->uCapturedIndex = RemovePiece(pos, EnPassantVictim(cTo, uMover));
      MovePawnWithKeys(pos, cFrom, cTo, uMover);
      pos->uFifty = 0;
    } else {
      // Double push: an en-passant square only when an enemy pawn stands
      // beside the destination to use it.
      MovePawnWithKeys(pos, cFrom, cTo, uMover);
      pos->uFifty = 0;
      const PIECE pEnemyPawn = MAKE_PIECE(PAWN, FLIP(uMover));
      if ((IS_ON_BOARD(cTo - 1) && pos->rgSquare[cTo - 1].pPiece == pEnemyPawn) ||
          (IS_ON_BOARD(cTo + 1) && pos->rgSquare[cTo + 1].pPiece == pEnemyPawn)) {
        const COOR cEp = (cFrom + cTo) / 2;
        pos->sigNonPawn ^= g_EpKeys[pos->cEpSquare & 15] ^ g_EpKeys[cEp & 15];
        pos->cEpSquare = cEp;
        goto flip_side;
      }
    }
    goto clear_ep;
  } else {
    if (mv.pCaptured != EMPTY) {
      pos->uFifty = 0;
      pi->uCapturedIndex = RemovePiece(pos, cTo);
    } else {
      pos->uFifty++;
    }
    if (IS_PAWN(pMoved)) {
      MovePawnWithKeys(pos, cFrom, cTo, uMover);
      pos->uFifty = 0;
    } else {
      MoveNonPawnWithKeys(pos, cFrom, cTo);
    }
  castle_rights:
    if (pos->bvCastleInfo != CASTLE_NONE_POSSIBLE) {
      const BITV bvNew = pos->bvCastleInfo & g_CastleMask.u[cFrom] & g_CastleMask.u[cTo];
      if (bvNew != pos->bvCastleInfo) SwapCastleKey(pos, bvNew);
    }
  }

clear_ep:
  if (pos->cEpSquare != ILLEGAL_COORD) {
    pos->sigNonPawn ^= g_EpKeys[pos->cEpSquare & 15] ^ g_EpKeys[ILLEGAL_COORD & 15];
    pos->cEpSquare = ILLEGAL_COORD;
  }

flip_side:
  pos->uToMove = FLIP(uMover);
  pos->sigNonPawn ^= 1;
  pi->mv = mv;
  ctx->uPly++;

  // Legality: was the mover's king left attacked?
  if (mv.uMove == 0) return TRUE;
  const COOR cKing = pos->cNonPawns[uMover][0];
  FLAG fIllegal;
  if (IS_KING(pMoved) || IS_ESCAPING_CHECK(mv)) {
    fIllegal = IsAttacked(cKing, pos, FLIP(uMover));
  } else {
    // Only a line through the vacated from-square can have opened; an
    // en-passant capture also vacates the captured pawn's square.
    fIllegal = FindPinner(pos, cFrom, cKing) != ILLEGAL_COORD;
    if (!fIllegal && IS_SPECIAL_MOVE(mv) && mv.pCaptured != EMPTY && mv.pPromoted == EMPTY) {
      fIllegal = FindPinner(pos, EnPassantVictim(cTo, uMover), cKing) != ILLEGAL_COORD;
    }
  }
  if (fIllegal) {
    UnmakeMove(ctx, mv);
    return FALSE;
  }
  return TRUE;
}

void UnmakeMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv) {
  POSITION* pos = &ctx->sPosition;
  ctx->uPly--;
  const PLY_INFO* pi = &ctx->rgPlyInfo[ctx->uPly];

  if (mv.uMove != 0) {
    const COOR cFrom = mv.cFrom;
    const COOR cTo = mv.cTo;
    const PIECE pMoved = mv.pMoved;
    const ULONG uMover = PIECE_COLOR(pMoved);
    if (IS_CASTLE(mv)) {
      switch (cTo) {
        case G1: MovePieceOnBoard(pos, F1, H1); break;
        case C1: MovePieceOnBoard(pos, D1, A1); break;
        case G8: MovePieceOnBoard(pos, F8, H8); break;
        default: MovePieceOnBoard(pos, D8, A8); break;
      }
      MovePieceOnBoard(pos, cTo, cFrom);
    } else {
      if (mv.pPromoted != EMPTY) {
        // The promoted piece is the last of its list.
        const PIECE pNew = mv.pPromoted;
        const INT iValue = static_cast<INT>(PIECE_VALUE(pNew));
        const ULONG uIndex = --pos->uNonPawnCount[uMover][0];
        pos->cNonPawns[uMover][uIndex] = pi->cOverwrittenEntry;
        pos->uNonPawnCount[uMover][PIECE_TYPE(pNew)]--;
        pos->uNonPawnMaterial[uMover] -= static_cast<ULONG>(iValue);
        pos->iMaterialBalance[uMover] -= iValue;
        pos->iMaterialBalance[FLIP(uMover)] += iValue;
        if (IS_BISHOP(pNew) && g_SquareColor[cTo]) pos->uWhiteSqBishopCount[uMover]--;
        ClearSquare(pos, cTo);
        // The pawn returns to its old pawn-list index.
        RestorePiece(pos, pi->uPromotedIndex, cFrom, pMoved);
      } else if (IS_PAWN(pMoved)) {
        MovePawnOnBoard(pos, cTo, cFrom);
      } else {
        MovePieceOnBoard(pos, cTo, cFrom);
      }
      if (mv.pCaptured != EMPTY) {
        const COOR cVictim =
            (IS_SPECIAL_MOVE(mv) && IS_PAWN(pMoved) && mv.pPromoted == EMPTY) ? EnPassantVictim(cTo, uMover)
                                                                              : cTo;
        RestorePiece(pos, pi->uCapturedIndex, cVictim, mv.pCaptured);
      }
    }
  }

  pos->sigNonPawn = pi->sigNonPawn;
  pos->sigPawn = pi->sigPawn;
  pos->uFifty = pi->uFifty;
  pos->fCastled[BLACK] = pi->fCastled[BLACK];
  pos->fCastled[WHITE] = pi->fCastled[WHITE];
  pos->bvCastleInfo = pi->bvCastleInfo;
  pos->cEpSquare = pi->cEpSquare;
  pos->uToMove = FLIP(pos->uToMove);
}
