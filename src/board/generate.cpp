// GenerateMoves and the pseudo-legal generator: every move of the side to
// move, without testing whether it leaves the own king attacked (MakeMove
// does that when the move is played).
#include "board/generate.h"

#include <atomic>

#include "board/generate_internal.h"
#include "board/move.h"
#include "platform/posix.h"
#include "board/context.h"

// Asks for room for a whole generation in advance, counted from the ply's current end. On refusal
// GenerateAllMoves adds nothing, and since GenerateMoves has already emptied the ply's range, its
// caller gets a count of 0.
FLAG MoveStackHasRoom(const MOVE_STACK* pStack) {
  if (pStack->uPly < MAX_PLY_PER_SEARCH &&
      pStack->uEnd[pStack->uPly] + MAX_MOVES_PER_GENERATION <= MOVE_STACK_ENTRIES) {
    return TRUE;
  }
  // One flag for all threads: exchange returns the old value, so only the first caller to find the
  // stack full prints the message.
  static std::atomic<bool> s_fReported{false};
  if (!s_fReported.exchange(true)) {
    TraceError("GenerateMoves: move stack full at ply %u, no moves generated.\n", pStack->uPly);
  }
  return FALSE;
}

// ---------------------------------------------------------------- pieces

namespace {

// EMPTY has to be ruled out first, because a colour taken from an empty square's code would mean
// nothing.
inline FLAG IsEnemy(PIECE p, ULONG uSide) { return p != EMPTY && PIECE_COLOR(p) != uSide; }

// Knights and king steps: one step per offset.
template <std::size_t N>
inline void AddSteps(MOVE_APPENDER& out, const POSITION* pos, COOR c, PIECE p, const INT (&rgStep)[N]) {
  const ULONG uSide = PIECE_COLOR(p);
  for (INT iStep : rgStep) {
    const COOR t = c + iStep;
    // Must come before the board is read: a step right from h8 (0x07) gives 0x08, which lies in
    // the gap between two rows of the 16-wide board.
    if (!IS_ON_BOARD(t)) continue;
    const PIECE x = pos->rgSquare[t].pPiece;
    if (x == EMPTY) {
      out.Add(MoveWord(c, t, p, EMPTY));
    } else if (PIECE_COLOR(x) != uSide) {
      out.Add(MoveWord(c, t, p, x));
    }
  }
}

// Bishops, rooks, queens: walk each direction to the first piece.
template <std::size_t N>
inline void AddSlides(MOVE_APPENDER& out, const POSITION* pos, COOR c, const INT (&rgDir)[N]) {
  // The piece is read from the board rather than passed in, so one slider routine serves both
  // colours.
  const PIECE p = pos->rgSquare[c].pPiece;
  const ULONG uSide = PIECE_COLOR(p);
  for (INT iDir : rgDir) {
    for (COOR t = c + iDir; IS_ON_BOARD(t); t += iDir) {
      const PIECE x = pos->rgSquare[t].pPiece;
      if (x == EMPTY) {
        out.Add(MoveWord(c, t, p, EMPTY));
        continue;
      }
      if (PIECE_COLOR(x) != uSide) out.Add(MoveWord(c, t, p, x));
      // The first piece ends the line whatever its colour; only an enemy piece also yields a move,
      // the capture.
      break;
    }
  }
}

inline FLAG IsEmpty(const POSITION* pos, COOR c) { return pos->rgSquare[c].pPiece == EMPTY; }

}  // namespace

void GenerateKnightMovesBlack(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSteps(out, pos, c, BLACK_KNIGHT, g_KnightOffsets);
}

void GenerateKnightMovesWhite(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSteps(out, pos, c, WHITE_KNIGHT, g_KnightOffsets);
}

void GenerateBishopMoves(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSlides(out, pos, c, g_BishopDirections);
}

void GenerateRookMoves(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSlides(out, pos, c, g_RookDirections);
}

void GenerateQueenMoves(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSlides(out, pos, c, g_KingDirections);
}

// Castling comes from the rights and empty squares alone: MakeMove refuses
// castling through or onto an attacked square, and in check the evasion
// generator is used instead.
void GenerateKingMovesBlack(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSteps(out, pos, c, BLACK_KING, g_KingDirections);
  const BITV bv = pos->bvCastleInfo;
  if (bv & BLACK_CAN_CASTLE) {
    // Neither c nor the rook's square is compared here, so a set right must already imply king and
    // rook at home. FenParseCastling grants rights on that condition.
    if ((bv & BLACK_CAN_CASTLE_SHORT) && IsEmpty(pos, F8) && IsEmpty(pos, G8)) out.Add(BLACK_OO_MOVE);
    // B8 must be empty too: the king does not cross it, but the rook does on its way from a8.
    if ((bv & BLACK_CAN_CASTLE_LONG) && IsEmpty(pos, C8) && IsEmpty(pos, D8) && IsEmpty(pos, B8)) {
      out.Add(BLACK_OOO_MOVE);
    }
  }
}

void GenerateKingMovesWhite(MOVE_STACK* pStack, const POSITION* pos, COOR c) {
  MOVE_APPENDER out(pStack);
  AddSteps(out, pos, c, WHITE_KING, g_KingDirections);
  const BITV bv = pos->bvCastleInfo;
  if (bv & WHITE_CAN_CASTLE) {
    if ((bv & WHITE_CAN_CASTLE_SHORT) && IsEmpty(pos, F1) && IsEmpty(pos, G1)) out.Add(WHITE_OO_MOVE);
    if ((bv & WHITE_CAN_CASTLE_LONG) && IsEmpty(pos, C1) && IsEmpty(pos, D1) && IsEmpty(pos, B1)) {
      out.Add(WHITE_OOO_MOVE);
    }
  }
}

// Reached when a square in the non-pawn list holds a pawn or nothing, which means that list and
// board disagree.
void GenerateInvalidPiece(MOVE_STACK*, const POSITION*, COOR) {
  Panic(4, 0, 0, 0, 0, "generate", 2067);
}

// Indexed by piece code, black before white in each pair: code 5, a white knight, selects
// GenerateKnightMovesWhite. Codes 0 to 3 cover the empty square and pawns; GenerateAllMoves
// handles pawns itself from their own list.
const PIECE_GENERATOR g_pfnGenerate[14] = {
    GenerateInvalidPiece,     GenerateInvalidPiece,     GenerateInvalidPiece,   GenerateInvalidPiece,
    GenerateKnightMovesBlack, GenerateKnightMovesWhite, GenerateBishopMoves,    GenerateBishopMoves,
    GenerateRookMoves,        GenerateRookMoves,        GenerateQueenMoves,     GenerateQueenMoves,
    GenerateKingMovesBlack,   GenerateKingMovesWhite,
};

// ---------------------------------------------------------------- all moves

void GenerateAllMoves(MOVE_STACK* pStack, const POSITION* pos) {
  if (!MoveStackHasRoom(pStack)) return;
  const ULONG uSide = pos->uToMove;

  // Pieces from the end of the list, so the king (entry 0) comes last.
  for (INT i = static_cast<INT>(pos->uNonPawnCount[uSide][0]) - 1; i >= 0; i--) {
    const COOR c = pos->cNonPawns[uSide][i];
    g_pfnGenerate[pos->rgSquare[c].pPiece](pStack, pos, c);
  }

  MOVE_APPENDER out(pStack);
  const PIECE pPawn = MAKE_PIECE(PAWN, uSide);
  const PIECE pEnemyPawn = MAKE_PIECE(PAWN, FLIP(uSide));
  // Row 0 is rank 8, so white moves toward lower squares: from e2 (0x64) the push goes to 0x54
  // (e3) and the captures to 0x55 (f3) and 0x53 (d3).
  const INT iPush = (uSide == WHITE) ? -16 : +16;
  const INT iCapture1 = (uSide == WHITE) ? -15 : +15;
  const INT iCapture2 = (uSide == WHITE) ? -17 : +17;
  const COOR cStartRow = (uSide == WHITE) ? 0x60 : 0x10;
  const COOR cPromotionRow = (uSide == WHITE) ? 0x10 : 0x60;
  const COOR cEp = pos->cEpSquare;

  for (ULONG u = 0; u < pos->uPawnCount[uSide]; u++) {
    const COOR c = pos->cPawns[uSide][u];
    const COOR cPush = c + iPush;
    const COOR rgCapture[2] = {c + iCapture1, c + iCapture2};
    if ((c & 0xF0) == cPromotionRow) {
      // cPush is read without an on-board test. That relies on no pawn standing on the first or
      // last rank, where PlacePiece refuses to put one.
      if (IsEmpty(pos, cPush)) out.AddPromotions(MoveWord(c, cPush, pPawn, EMPTY), uSide);
      for (COOR t : rgCapture) {
        if (!IS_ON_BOARD(t)) continue;
        const PIECE x = pos->rgSquare[t].pPiece;
        if (IsEnemy(x, uSide)) out.AddPromotions(MoveWord(c, t, pPawn, x), uSide);
      }
      continue;
    }
    if (IsEmpty(pos, cPush)) {
      out.Add(MoveWord(c, cPush, pPawn, EMPTY));
      // Nested in the single push, so both squares must be empty. The double step shares its flag
      // with en passant and differs from it by having no captured piece.
      if ((c & 0xF0) == cStartRow && IsEmpty(pos, cPush + iPush)) {
        out.Add(MoveWord(c, cPush + iPush, pPawn, EMPTY) | MOVE_FLAG_SPECIAL);
      }
    }
    for (COOR t : rgCapture) {
      if (!IS_ON_BOARD(t)) continue;
      // The target square of an en-passant capture is empty, so the captured pawn is named here
      // instead of being read from t. For the same reason the ordinary capture test below does not
      // add the move twice.
      if (t == cEp) out.Add(MoveWord(c, t, pPawn, pEnemyPawn) | MOVE_FLAG_SPECIAL);
      const PIECE x = pos->rgSquare[t].pPiece;
      if (IsEnemy(x, uSide)) out.Add(MoveWord(c, t, pPawn, x));
    }
  }
}

// ---------------------------------------------------------------- entry

namespace {

// The squares that see the enemy king: along each line from the king up to
// and including the first occupied square.  A new stamp invalidates the
// previous generation's entries without clearing them.
void FillUnblockedSquares(MOVE_STACK* pStack, const POSITION* pos, ULONG uPly) {
  // An entry counts only if its stamp equals the ply's current one, so a reader must compare
  // stamps before using iPointer.
  const UINT64 uStamp = ++pStack->uUnblockedStamp[uPly];
  UNBLOCKED_SQUARE* rg = pStack->sUnblockedSquares[uPly];
  const COOR cKing = pos->cNonPawns[FLIP(pos->uToMove)][0];
  for (INT iDir : g_KingDirections) {
    for (COOR c = cKing + iDir; IS_ON_BOARD(c); c += iDir) {
      // The step from this square back toward the king: with the king on e8 (0x04), square 0x34 on
      // the same file gets -16. The entry is written before the occupancy test, so the first
      // piece's own square is included.
      rg[c].iPointer = -iDir;
      rg[c].uStamp = uStamp;
      if (pos->rgSquare[c].pPiece != EMPTY) break;
    }
  }
}

}  // namespace

// Fills the current ply's range of the shared move stack and returns its length. Ranges lie end to
// end: each call starts the next ply where this one ends, so uBegin for this ply must be set
// beforehand, and generating again at a ply replaces its list.
ULONG GenerateMoves(SEARCHER_THREAD_CONTEXT* ctx, ULONG uMode, MOVE mvSkip) {
  const ULONG uPly = ctx->uPly;
  if (uPly >= MAX_PLY_PER_SEARCH) return 0;
  MOVE_STACK* pStack = &ctx->sMoveStack;
  const POSITION* pos = &ctx->sPosition;

  pStack->uPly = uPly;
  pStack->uEnd[uPly] = pStack->uBegin[uPly];
  pStack->uGenFlags[uPly] = 0;

  // Depends on the numeric order of the GENERATE_ constants. The table is filled before the switch
  // so that it is ready when the scoring routines run.
  if (uMode >= GENERATE_SEARCH && uMode <= GENERATE_QUIESCENCE) FillUnblockedSquares(pStack, pos, uPly);

  switch (uMode) {
    case GENERATE_SEARCH:
      GenerateAllMoves(pStack, pos);
      ScoreAllMoves(pStack, ctx, mvSkip);
      break;
    case GENERATE_ESCAPES: {
      const ULONG uResult = GenerateEscapes(pStack, pos);
      // Moves bits 16-23 of the result to bits 8-15 and bits 0-7 to bits 16-23, leaving the low
      // byte free for the move count. A result of 0x20001 becomes 0x10200, and with five moves the
      // final word is 0x10205.
      pStack->uGenFlags[uPly] = ((uResult >> 16) & 0xFF) << 8 | (uResult & 0xFF) << 16;
      ScoreEscapes(pStack, ctx, mvSkip);
      break;
    }
    case GENERATE_QUIESCENCE_CHECKS:
      GenerateAllMoves(pStack, pos);
      ScoreQuiescenceMoves(pStack, ctx);
      break;
    case GENERATE_QUIESCENCE:
      GenerateAllMoves(pStack, pos);
      ScoreQuiescenceCaptures(pStack, ctx);
      break;
    case GENERATE_PLAIN:
      // Plain mode runs no scoring routine, so the escape flag is set on each move here.
      if (InCheck(pos, pos->uToMove)) {
        GenerateEscapes(pStack, pos);
        for (ULONG u = pStack->uBegin[uPly]; u < pStack->uEnd[uPly]; u++) {
          pStack->mvf[u].mv.uMove |= MOVE_FLAG_ESCAPING_CHECK;
        }
      } else {
        GenerateAllMoves(pStack, pos);
      }
      break;
    // An unknown mode leaves the range empty and returns 0.
    default:
      break;
  }

  const ULONG uCount = pStack->uEnd[uPly] - pStack->uBegin[uPly];
  // Or-ed in so that the escape bytes survive. Only the low eight bits of the count fit here; the
  // return value carries it in full.
  pStack->uGenFlags[uPly] |= uCount & 0xFF;
  // Ply 63 is the last one with a range: there is no ply 64 to start.
  if (uPly + 1 < MAX_PLY_PER_SEARCH) pStack->uBegin[uPly + 1] = pStack->uEnd[uPly];
  return uCount;
}
