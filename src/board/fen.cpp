// FEN reading and writing.  The reader is lenient where a repair is safe
// (it reports what it ignores and goes on) but refuses a board that no game
// can be played from, so that the move generator, make-move and the
// evaluator can rely on two kings, bounded piece lists and a usable
// en-passant square.

#include "board/fen.h"

#include <cstdio>
#include <cstring>

#include "board/data.h"
#include "board/move.h"
#include "platform/posix.h"

namespace {

constexpr ULONG kMaxPawns = 8;
constexpr ULONG kMaxOtherPieces = 15;  // non-pawn pieces besides the king
// Men of one side, king included: a game starts with 16 and never gains one.
// With more, a promotion would find the piece list full and be left out.
constexpr ULONG kMaxMen = 16;
constexpr std::size_t kFenBufferSize = 128;

// Piece letters of the board field: the letter at index i is piece code i + 2.
const char kFenPieceLetters[] = "pPnNbBrRqQkK";
// Letters of the written board by piece type.
const char kWrittenPieceLetters[] = "_pnbrqk";

const char* ColorName(ULONG c) { return c == WHITE ? "white" : "black"; }

bool IsFenSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

bool IsFieldEnd(char ch) { return ch == '\0' || IsFenSpace(ch); }

std::size_t FieldLength(const char* sz) {
  std::size_t u = 0;
  while (!IsFieldEnd(sz[u])) u++;
  return u;
}

// Places one piece on the board and in its colour's list.  0 when the board
// is refused (the message is printed here).  The piece must stand within the
// rank that the field is at: a digit can carry the square past the h-file,
// off the board or into the next row, whose squares a later '/' would then
// fill a second time.
FLAG PlacePiece(POSITION* pos, PIECE p, COOR cSquare, ULONG uRank, char chLetter) {
  const ULONG c = PIECE_COLOR(p);
  if (!IS_ON_BOARD(cSquare) || (cSquare >> 4) != uRank) {
    Trace("FenToPosition: Refusing piece '%c' placed off the board.\n", chLetter);
    return 0;
  }
  // The limits of one kind come first, so that their own message names the
  // fault; then the limit on all the men of the side.
  if (IS_PAWN(p)) {
    const ULONG uPawnRank = RANK(cSquare);
    if (uPawnRank == 1 || uPawnRank == 8) {
      Trace("FenToPosition: Refusing a pawn on the first or last rank.\n");
      return 0;
    }
    if (pos->uPawnCount[c] >= kMaxPawns) {
      Trace("FenToPosition: Refusing a board with more than 8 %s pawns.\n", ColorName(c));
      return 0;
    }
  } else if (IS_KING(p)) {
    if (pos->cNonPawns[c][0] != ILLEGAL_COORD) {
      Trace("_FenToPosition: I can't handle positions with more than one king, sorry.\n");
      return 0;
    }
  } else if (pos->uNonPawnCount[c][0] >= kMaxOtherPieces) {
    Trace("FenToPosition: Refusing a board with more than 15 %s pieces besides the king.\n",
          ColorName(c));
    return 0;
  }
  // uNonPawnCount[c][0] counts the pieces besides the king until the board
  // is complete.
  const ULONG uMen = pos->uPawnCount[c] + pos->uNonPawnCount[c][0] +
                     (pos->cNonPawns[c][0] != ILLEGAL_COORD ? 1 : 0);
  if (uMen >= kMaxMen) {
    Trace("FenToPosition: Refusing a board with more than 16 %s men.\n", ColorName(c));
    return 0;
  }

  if (IS_PAWN(p)) {
    const ULONG uIndex = pos->uPawnCount[c]++;
    pos->cPawns[c][uIndex] = cSquare;
    pos->rgSquare[cSquare].uIndex = uIndex;
    pos->uPawnMaterial[c] += PIECE_VALUE(p);
  } else if (IS_KING(p)) {
    pos->cNonPawns[c][0] = cSquare;
    pos->rgSquare[cSquare].uIndex = 0;
    pos->uNonPawnMaterial[c] += PIECE_VALUE(p);
  } else {
    // Other pieces go to list indices 1, 2, ... in board order; entry 0 is
    // the king's whenever it turns up.
    const ULONG uIndex = ++pos->uNonPawnCount[c][0];
    pos->cNonPawns[c][uIndex] = cSquare;
    pos->rgSquare[cSquare].uIndex = uIndex;
    pos->uNonPawnMaterial[c] += PIECE_VALUE(p);
    if (IS_BISHOP(p) && g_SquareColor[cSquare]) pos->uWhiteSqBishopCount[c]++;
  }
  pos->rgSquare[cSquare].pPiece = p;
  pos->uNonPawnCount[c][PIECE_TYPE(p)] += IS_PAWN(p) ? 0 : 1;
  return 1;
}

FLAG FenParseBoard(POSITION* pos, const char* szText) {
  ULONG uSquare = 0;
  ULONG uRank = 0;
  for (const char* pch = szText; !IsFieldEnd(*pch); pch++) {
    const char ch = *pch;
    const char* pLetter = (ch != '\0') ? std::strchr(kFenPieceLetters, ch) : nullptr;
    if (pLetter != nullptr) {
      const PIECE p = static_cast<PIECE>(pLetter - kFenPieceLetters) + 2;
      if (!PlacePiece(pos, p, uSquare, uRank, ch)) return 0;
      uSquare++;
    } else if (ch == '/' || ch == '\\') {
      uRank++;
      uSquare = uRank * 16;
    } else if (ch == '-') {
      uSquare++;
    } else if (ch >= '0' && ch <= '9') {
      uSquare += static_cast<ULONG>(ch - '0');
    } else {
      Trace("FenToPosition: Ignoring bad piece '%c' in FEN information.\n", ch);
    }
    if (!IsFieldEnd(pch[1]) && uSquare > 128) {
      Trace("FenToPosition: Ignoring extra piece/board information.\n");
      break;
    }
  }

  for (ULONG c = BLACK; c <= WHITE; c++) {
    if (pos->cNonPawns[c][0] == ILLEGAL_COORD) {
      Trace("FenToPosition: Refusing a board without a %s king.\n", ColorName(c));
      return 0;
    }
    // The count of others becomes the valid length of the list.
    pos->uNonPawnCount[c][0] += 1;
  }
  return 1;
}

FLAG FenParseSideToMove(POSITION* pos, const char* szText) {
  for (const char* pch = szText; !IsFieldEnd(*pch); pch++) {
    switch (*pch) {
      case 'W':
      case 'w':
      case '-':
        pos->uToMove = WHITE;
        return 1;
      case 'B':
      case 'b':
        pos->uToMove = BLACK;
        return 1;
      default:
        Trace("FenToPosition: Ignoring invalid side to move '%c'.\n", *pch);
        break;
    }
  }
  Trace("FenToPosition: Never figured out a side to move, defaulting to WHITE to move.\n");
  pos->uToMove = WHITE;
  return 1;
}

bool PieceOn(const POSITION* pos, COOR c, PIECE p) { return pos->rgSquare[c].pPiece == p; }

FLAG FenParseCastling(POSITION* pos, const char* szText) {
  pos->bvCastleInfo = 0;
  for (const char* pch = szText; !IsFieldEnd(*pch); pch++) {
    switch (*pch) {
      case 'K':
        if (PieceOn(pos, E1, WHITE_KING) && PieceOn(pos, H1, WHITE_ROOK)) {
          pos->bvCastleInfo |= WHITE_CAN_CASTLE_SHORT;
        }
        break;
      case 'Q':
        if (PieceOn(pos, E1, WHITE_KING) && PieceOn(pos, A1, WHITE_ROOK)) {
          pos->bvCastleInfo |= WHITE_CAN_CASTLE_LONG;
        }
        break;
      case 'k':
        if (PieceOn(pos, E8, BLACK_KING) && PieceOn(pos, H8, BLACK_ROOK)) {
          pos->bvCastleInfo |= BLACK_CAN_CASTLE_SHORT;
        }
        break;
      case 'q':
        if (PieceOn(pos, E8, BLACK_KING) && PieceOn(pos, A8, BLACK_ROOK)) {
          pos->bvCastleInfo |= BLACK_CAN_CASTLE_LONG;
        }
        break;
      case '-':
        break;
      default:
        Trace("FenToPosition: Ignoring invalid castling option character '%c'.\n", *pch);
        break;
    }
  }
  return 1;
}

// An en-passant square is kept only when an en-passant capture onto it is
// really possible: the right rank for the side to move, the enemy pawn just
// past it, the square and the pawn's origin empty, and a pawn of the side to
// move beside that enemy pawn.
FLAG FenParseEnPassant(POSITION* pos, const char* szText) {
  pos->cEpSquare = ILLEGAL_COORD;
  if (szText[0] == '-') return 1;

  // Quote at most the two characters that belong to the field.
  const int iQuoted = static_cast<int>(FieldLength(szText) < 2 ? FieldLength(szText) : 2);
  char chFile = szText[0];
  if (chFile >= 'A' && chFile <= 'Z') chFile = static_cast<char>(chFile - 'A' + 'a');
  const char chRank = (iQuoted == 2) ? szText[1] : '\0';

  const ULONG uUs = pos->uToMove;
  const char chOurRank = (uUs == WHITE) ? '6' : '3';
  if ((chRank != '3' && chRank != '6') || chFile < 'a' || chFile > 'h' || chRank != chOurRank) {
    Trace("FenToPosition: Ignoring bogus enpassant coord '%.*s'\n", iQuoted, szText);
    return 1;
  }

  const INT iSquare = COORD_FROM_FILE_RANK(chFile - 'a', chRank - '0');
  // Toward the side to move's own camp: where the enemy pawn now stands.
  const INT iBack = (uUs == WHITE) ? +16 : -16;
  const PIECE pOurPawn = MAKE_PIECE(PAWN, uUs);
  const PIECE pTheirPawn = MAKE_PIECE(PAWN, FLIP(uUs));
  const INT iCapturers[2] = {iSquare + iBack - 1, iSquare + iBack + 1};

  bool fCapturer = false;
  for (const INT c : iCapturers) {
    if (IS_ON_BOARD(c) && PieceOn(pos, static_cast<COOR>(c), pOurPawn)) fCapturer = true;
  }
  const bool fUsable = fCapturer && PieceOn(pos, static_cast<COOR>(iSquare + iBack), pTheirPawn) &&
                       PieceOn(pos, static_cast<COOR>(iSquare), EMPTY) &&
                       PieceOn(pos, static_cast<COOR>(iSquare - iBack), EMPTY);
  if (!fUsable) {
    Trace("FenToPosition: Ignoring bogus en-passant coordinate '%.*s'\n", iQuoted, szText);
    return 1;
  }
  pos->cEpSquare = static_cast<COOR>(iSquare);
  return 1;
}

void FenParseCounters(POSITION* pos, const char* szRest) {
  pos->uFifty = 0;
  if (szRest == nullptr) return;
  const char* pch = szRest;
  bool fNegative = false;
  if (*pch == '+' || *pch == '-') fNegative = (*pch++ == '-');
  ULONG uValue = 0;
  for (; *pch >= '0' && *pch <= '9'; pch++) {
    uValue = uValue * 10 + static_cast<ULONG>(*pch - '0');
    if (uValue >= 100) return;  // too large; also keeps the sum from wrapping
  }
  if (!fNegative && uValue >= 1 && uValue <= 99) pos->uFifty = uValue;
}

}  // namespace

const char* NthToken(const char* szText, ULONG n) {
  if (n == 0) return szText;
  ULONG uCount = 0;
  const char* pch = szText;
  for (;;) {
    while (IsFenSpace(*pch)) pch++;
    if (*pch == '\0') return nullptr;
    if (++uCount == n) return pch;
    while (!IsFieldEnd(*pch)) pch++;
  }
}

FLAG FenToPosition(POSITION* pos, const char* szFen) {
  const char* szBoard = NthToken(szFen, 1);
  const char* szSide = NthToken(szFen, 2);
  const char* szCastle = NthToken(szFen, 3);
  const char* szEp = NthToken(szFen, 4);
  const char* szCounters = NthToken(szFen, 5);
  if (szBoard == nullptr || szSide == nullptr || szCastle == nullptr || szEp == nullptr) return 0;

  // Build in scratch memory, so that a refused FEN leaves *pos as it was.
  auto* pNew = static_cast<POSITION*>(SystemAllocateMemory(sizeof(POSITION)));
  for (auto& row : pNew->cPawns) {
    for (auto& c : row) c = ILLEGAL_COORD;
  }
  for (auto& row : pNew->cNonPawns) {
    for (auto& c : row) c = ILLEGAL_COORD;
  }

  FLAG fOk = FenParseBoard(pNew, szBoard);
  if (fOk) {
    FenParseSideToMove(pNew, szSide);
    FenParseCastling(pNew, szCastle);
    FenParseEnPassant(pNew, szEp);
    FenParseCounters(pNew, szCounters);

    const ULONG uThem = FLIP(pNew->uToMove);
    if (IsAttacked(pNew->cNonPawns[uThem][0], pNew, pNew->uToMove)) {
      Trace("FenToPosition: Refusing a position where the side not to move is in check.\n");
      fOk = 0;
    }
  }
  if (fOk) {
    pNew->sigNonPawn = ComputeNonPawnSignature(pNew);
    pNew->sigPawn = ComputePawnSignature(pNew);
    const INT iWhite = static_cast<INT>(pNew->uNonPawnMaterial[WHITE] + pNew->uPawnMaterial[WHITE]);
    const INT iBlack = static_cast<INT>(pNew->uNonPawnMaterial[BLACK] + pNew->uPawnMaterial[BLACK]);
    pNew->iMaterialBalance[WHITE] = iWhite - iBlack;
    pNew->iMaterialBalance[BLACK] = iBlack - iWhite;
    std::memcpy(pos, pNew, sizeof(POSITION));
  }
  SystemFreeMemory(pNew);
  return fOk;
}

const char* CastleInfoString(BITV bvCastleInfo) {
  static char s_szBuffer[8];
  char* pch = s_szBuffer;
  if (bvCastleInfo & WHITE_CAN_CASTLE_SHORT) *pch++ = 'K';
  if (bvCastleInfo & WHITE_CAN_CASTLE_LONG) *pch++ = 'Q';
  if (bvCastleInfo & BLACK_CAN_CASTLE_SHORT) *pch++ = 'k';
  if (bvCastleInfo & BLACK_CAN_CASTLE_LONG) *pch++ = 'q';
  if (pch == s_szBuffer) *pch++ = '-';
  *pch = '\0';
  return s_szBuffer;
}

char* PositionToFen(const POSITION* pos) {
  // At most 64 letters, 7 slashes and " w ": 74 characters.
  char szBoard[80];
  std::size_t u = 0;
  for (ULONG uRow = 0; uRow < 8; uRow++) {
    ULONG uEmpty = 0;
    for (ULONG uFile = 0; uFile < 8; uFile++) {
      const PIECE p = pos->rgSquare[uRow * 16 + uFile].pPiece;
      if (p == EMPTY) {
        uEmpty++;
        continue;
      }
      if (uEmpty != 0) szBoard[u++] = static_cast<char>('0' + uEmpty);
      uEmpty = 0;
      const ULONG uType = PIECE_TYPE(p);
      char ch = (uType <= KING) ? kWrittenPieceLetters[uType] : '?';
      if (PIECE_COLOR(p) == WHITE && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      szBoard[u++] = ch;
    }
    if (uEmpty != 0) szBoard[u++] = static_cast<char>('0' + uEmpty);
    if (uRow != 7) szBoard[u++] = '/';
  }
  szBoard[u++] = ' ';
  szBoard[u++] = (pos->uToMove == WHITE) ? 'w' : 'b';
  szBoard[u++] = ' ';
  szBoard[u] = '\0';

  char szEp[3] = "-";
  if (pos->cEpSquare != ILLEGAL_COORD && IS_ON_BOARD(pos->cEpSquare)) {
    szEp[0] = static_cast<char>(FILE_LETTER(pos->cEpSquare));
    szEp[1] = static_cast<char>('0' + RANK(pos->cEpSquare));
    szEp[2] = '\0';
  }

  auto* szFen = static_cast<char*>(SystemAllocateMemory(kFenBufferSize));
  std::snprintf(szFen, kFenBufferSize, "%s%s %s %u %u", szBoard, CastleInfoString(pos->bvCastleInfo),
                szEp, pos->uFifty, 0u);
  return szFen;
}
