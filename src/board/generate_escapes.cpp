// Check evasions, produced directly: king moves to squares that are not
// attacked, and with a single checker the captures of the checker and the
// interpositions by pieces that are not pinned to their king.
#include "board/data.h"
#include "board/generate.h"
#include "board/generate_internal.h"
#include "board/move.h"
#include "platform/posix.h"
#include "board/context.h"

namespace {

// Does t lie strictly between the checker X and the king K on their line?
// A knight or pawn checker, or one next to the king, has no such square.
inline FLAG IsBlockingSquare(COOR t, COOR cKing, COOR cChecker) {
  const INT iStep = VectorDelta(cChecker, cKing).iDelta;
  if (iStep == 0 || VectorDelta(cChecker, t).iDelta != iStep) return FALSE;
  // On the ray from the checker through the king: between them exactly when
  // on the checker's side of the king (the king's own square is not).
  return (t < cKing && cChecker < cKing) || (t > cKing && cChecker > cKing);
}

inline FLAG IsCandidate(COOR t, COOR cKing, COOR cChecker) {
  return t == cChecker || IsBlockingSquare(t, cKing, cChecker);
}

// The pin test of a piece is needed only once it reaches a candidate
// square, and then at most once.
struct PIN_CACHE {
  const POSITION* pos;
  COOR cPiece;
  COOR cKing;
  bool fKnown = false;
  COOR cPinner = ILLEGAL_COORD;
  COOR Pinner() {
    if (!fKnown) {
      cPinner = FindPinner(pos, cPiece, cKing);
      fKnown = true;
    }
    return cPinner;
  }
  // A move to t passes when the piece is not pinned or captures its pinner.
  FLAG Allows(COOR t) {
    const COOR c = Pinner();
    return c == ILLEGAL_COORD || c == t;
  }
};

template <std::size_t N>
inline void AddSlidingEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker,
                              const INT (&rgDir)[N]) {
  MOVE_APPENDER out(pStack);
  PIN_CACHE pin{pos, c, cKing};
  const PIECE p = pos->rgSquare[c].pPiece;
  for (INT iDir : rgDir) {
    for (COOR t = c + iDir; IS_ON_BOARD(t); t += iDir) {
      const PIECE x = pos->rgSquare[t].pPiece;
      if (IsCandidate(t, cKing, cChecker)) {
        if (pin.Allows(t)) {
          out.Add(MoveWord(c, t, p, x));
          break;
        }
        continue;
      }
      if (x != EMPTY) break;
    }
  }
}

// The pawn evasions of one colour.
template <ULONG kSide>
inline void AddPawnEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  constexpr INT iPush = (kSide == WHITE) ? -16 : +16;
  constexpr COOR cStartRow = (kSide == WHITE) ? 0x60 : 0x10;
  constexpr COOR cPromotionRow = (kSide == WHITE) ? 0x10 : 0x60;
  // Capture squares in order, each with the square of the pawn it would
  // take en passant.
  constexpr INT rgCapture[2] = {(kSide == WHITE) ? -15 : +15, (kSide == WHITE) ? -17 : +17};
  constexpr INT rgVictim[2] = {(kSide == WHITE) ? +1 : -1, (kSide == WHITE) ? -1 : +1};
  constexpr PIECE pPawn = MAKE_PIECE(PAWN, kSide);
  constexpr PIECE pEnemyPawn = MAKE_PIECE(PAWN, FLIP(kSide));

  MOVE_APPENDER out(pStack);
  PIN_CACHE pin{pos, c, cKing};
  const COOR cPush = c + iPush;

  if ((c & 0xF0) == cPromotionRow) {
    // MakeMove's full test refuses the push of a pinned pawn.
    if (pos->rgSquare[cPush].pPiece == EMPTY && IsBlockingSquare(cPush, cKing, cChecker)) {
      out.AddPromotions(MoveWord(c, cPush, pPawn, EMPTY), kSide);
    }
    for (INT iCapture : rgCapture) {
      const COOR t = c + iCapture;
      if (t == cChecker && pin.Allows(t)) {
        out.AddPromotions(MoveWord(c, t, pPawn, pos->rgSquare[t].pPiece), kSide);
      }
    }
    return;
  }

  if (pos->rgSquare[cPush].pPiece == EMPTY) {
    if (IsBlockingSquare(cPush, cKing, cChecker) && pin.Pinner() == ILLEGAL_COORD) {
      out.Add(MoveWord(c, cPush, pPawn, EMPTY));
    }
    const COOR cDouble = cPush + iPush;
    if ((c & 0xF0) == cStartRow && pos->rgSquare[cDouble].pPiece == EMPTY &&
        IsBlockingSquare(cDouble, cKing, cChecker) && pin.Pinner() == ILLEGAL_COORD) {
      out.Add(MoveWord(c, cDouble, pPawn, EMPTY) | MOVE_FLAG_SPECIAL);
    }
  }
  for (ULONG u = 0; u < 2; u++) {
    const COOR t = c + rgCapture[u];
    if (t == cChecker && pin.Allows(t)) out.Add(MoveWord(c, t, pPawn, pos->rgSquare[t].pPiece));
    // Only the pawn that has just made its double push can be the checker
    // taken en passant.  MakeMove's full test refuses a pinned capturer.
    if (t == pos->cEpSquare && cChecker == c + rgVictim[u]) {
      out.Add(MoveWord(c, t, pPawn, pEnemyPawn) | MOVE_FLAG_SPECIAL);
    }
  }
}

}  // namespace

COOR FindPinner(const POSITION* pos, COOR cPiece, COOR cKing) {
  const VECTOR_DELTA& vd = VectorDelta(cKing, cPiece);
  if ((vd.iVector[BLACK] & VECTOR_BIT(QUEEN)) == 0) return ILLEGAL_COORD;
  const INT iStep = vd.iDelta;
  const ULONG uKingColor = PIECE_COLOR(pos->rgSquare[cKing].pPiece);
  for (COOR c = cKing + iStep; IS_ON_BOARD(c); c += iStep) {
    if (c == cPiece) continue;
    const PIECE p = pos->rgSquare[c].pPiece;
    if (p == EMPTY) continue;
    if (PIECE_COLOR(p) != uKingColor &&
        (VectorDelta(c, cKing).iVector[PIECE_COLOR(p)] & VECTOR_BIT(PIECE_TYPE(p))) != 0) {
      return c;
    }
    return ILLEGAL_COORD;
  }
  return ILLEGAL_COORD;
}

void GenerateKnightEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  MOVE_APPENDER out(pStack);
  PIN_CACHE pin{pos, c, cKing};
  const PIECE p = pos->rgSquare[c].pPiece;
  for (INT iStep : g_KnightOffsets) {
    const COOR t = c + iStep;
    if (!IS_ON_BOARD(t)) continue;
    if (IsCandidate(t, cKing, cChecker) && pin.Allows(t)) out.Add(MoveWord(c, t, p, pos->rgSquare[t].pPiece));
  }
}

void GenerateBishopEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  AddSlidingEscapes(pStack, pos, c, cKing, cChecker, g_BishopDirections);
}

void GenerateRookEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  AddSlidingEscapes(pStack, pos, c, cKing, cChecker, g_RookDirections);
}

void GenerateQueenEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  AddSlidingEscapes(pStack, pos, c, cKing, cChecker, g_KingDirections);
}

void GenerateWhitePawnEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  AddPawnEscapes<WHITE>(pStack, pos, c, cKing, cChecker);
}

void GenerateBlackPawnEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR c, COOR cKing, COOR cChecker) {
  AddPawnEscapes<BLACK>(pStack, pos, c, cKing, cChecker);
}

void GenerateEscapesInvalidPiece(MOVE_STACK*, const POSITION*, COOR, COOR, COOR) {
  Panic(4, 0, 0, 0, 0, "generate", 2099);
}

const PIECE_ESCAPE_GENERATOR g_pfnGenerateEscapes[14] = {
    GenerateEscapesInvalidPiece, GenerateEscapesInvalidPiece, GenerateEscapesInvalidPiece,
    GenerateEscapesInvalidPiece, GenerateKnightEscapes,       GenerateKnightEscapes,
    GenerateBishopEscapes,       GenerateBishopEscapes,       GenerateRookEscapes,
    GenerateRookEscapes,         GenerateQueenEscapes,        GenerateQueenEscapes,
    GenerateEscapesInvalidPiece, GenerateEscapesInvalidPiece,
};

ULONG GenerateEscapes(MOVE_STACK* pStack, const POSITION* pos) {
  if (!MoveStackHasRoom(pStack)) return 0;
  const ULONG uSide = pos->uToMove;
  const ULONG uEnemy = FLIP(uSide);
  const COOR cKing = pos->cNonPawns[uSide][0];
  const PIECE pKing = pos->rgSquare[cKing].pPiece;

  SEE_LIST checkers;
  GetAttackersForSee(&checkers, pos, cKing, uEnemy);
  ULONG uResult = checkers.uCount;

  {
    MOVE_APPENDER out(pStack);
    for (INT iDir : g_KingDirections) {
      const COOR t = cKing + iDir;
      if (!IS_ON_BOARD(t)) continue;
      const PIECE x = pos->rgSquare[t].pPiece;
      if (x != EMPTY && PIECE_COLOR(x) == uSide) continue;
      // The king still stands on its square and blocks lines through it,
      // hence the extra test of stepping back along a checking line.
      if (IsAttacked(t, pos, uEnemy)) continue;
      bool fOnCheckingLine = false;
      for (ULONG u = 0; u < checkers.uCount; u++) {
        const SEE_ITEM& item = checkers.rgItems[u];
        if (IS_PAWN(item.pPiece) || IS_KNIGHT(item.pPiece)) continue;
        if (VectorDelta(item.cLoc, cKing).iDelta == VectorDelta(item.cLoc, t).iDelta) {
          fOnCheckingLine = true;
          break;
        }
      }
      if (fOnCheckingLine) continue;
      out.Add(MoveWord(cKing, t, pKing, x));
      uResult += 0x10000;
    }
  }

  // Only king moves resolve a double check.  Without any checker (a caller
  // that broke the rule) there is nothing more to do either.
  if (checkers.uCount != 1) return uResult;

  const COOR cChecker = checkers.rgItems[0].cLoc;
  for (ULONG u = 1; u < pos->uNonPawnCount[uSide][0]; u++) {
    const COOR c = pos->cNonPawns[uSide][u];
    g_pfnGenerateEscapes[pos->rgSquare[c].pPiece](pStack, pos, c, cKing, cChecker);
  }
  for (ULONG u = 0; u < pos->uPawnCount[uSide]; u++) {
    const COOR c = pos->cPawns[uSide][u];
    if (uSide == WHITE) {
      GenerateWhitePawnEscapes(pStack, pos, c, cKing, cChecker);
    } else {
      GenerateBlackPawnEscapes(pStack, pos, c, cKing, cChecker);
    }
  }
  return uResult;
}
