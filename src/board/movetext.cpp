// Move text in SAN and coordinate notation, both ways.  Text typed by a
// person, read from PGN or a script is checked character by character: only
// a file a-h and a rank 1-8 make a square, so a typo never lands on another
// square or off the board.
#include "board/movetext.h"

#include <cctype>
#include <cstring>

#include "board/data.h"
#include "board/generate.h"
#include "board/move.h"
#include "platform/posix.h"
#include "board/context.h"

namespace {

const char g_szDecoration[] = "?!x+#-=\r\n";
const char g_szPieceLetters[] = "PNBRQK";  // types 1..6
const char g_szPromotionLetters[] = "??NBRQ?";  // by type, for the writers

constexpr std::size_t MAX_STRIPPED = 8;

char g_szStripped[MAX_STRIPPED + 1];
char g_szSan[16];
char g_szCoordinate[8];
char g_szSquare[3];

// The scratch context for trying candidate moves.  Only its leading fields
// are set up, but it is allocated whole: the move scorers that generation
// runs read fields behind the ply records (the killer moves).  The untouched
// caches cost address space only.
SEARCHER_THREAD_CONTEXT* g_SanParseContext = nullptr;

SEARCHER_THREAD_CONTEXT* SanParseContext() {
  if (g_SanParseContext == nullptr) {
    g_SanParseContext =
        static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  }
  return g_SanParseContext;
}

bool IsBoardSquare(COOR sq) { return sq < 128 && IS_ON_BOARD(sq); }

char Upper(char c) { return (char)std::toupper((unsigned char)c); }
char Lower(char c) { return (char)std::tolower((unsigned char)c); }

bool IsFileLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'H'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// Piece type of an upper-case piece letter, 0 for any other character.
ULONG PieceLetterType(char c) {
  if (c == '\0') return 0;
  const char* p = std::strchr(g_szPieceLetters, c);
  return p ? (ULONG)(p - g_szPieceLetters) + 1 : 0;
}

// The square that two characters name, or ILLEGAL_COORD.  The second
// character is looked at only when the first is a file letter.
COOR TextToSquare(const char* p) {
  if (!IsFileLetter(p[0]) || !IsRankDigit(p[1])) return ILLEGAL_COORD;
  return COORD_FROM_FILE_RANK((COOR)(Lower(p[0]) - 'a'), (COOR)(p[1] - '0'));
}

void StripInto(char* szOut, const char* szText) {
  std::size_t n = 0;
  if (szText != nullptr) {
    for (const char* p = szText; *p != '\0' && n < MAX_STRIPPED; p++) {
      if (std::strchr(g_szDecoration, *p) == nullptr) szOut[n++] = *p;
    }
  }
  szOut[n] = '\0';
}

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; a++, b++) {
    if (Upper(*a) != Upper(*b)) return false;
  }
  return *a == *b;
}

bool IsKingSideCastleText(const char* s) { return EqualsNoCase(s, "OO") || std::strcmp(s, "00") == 0; }
bool IsQueenSideCastleText(const char* s) {
  return EqualsNoCase(s, "OOO") || std::strcmp(s, "000") == 0;
}

bool IsEmptySquare(const POSITION* pos, COOR sq) { return IS_EMPTY(pos->rgSquare[sq].pPiece); }

// Generates the legal-move candidates of the context's position in the mode
// that the matcher and the SAN parser use, and returns the range.
void GenerateForMatching(SEARCHER_THREAD_CONTEXT* ctx, ULONG* puBegin, ULONG* puEnd) {
  const POSITION* pos = &ctx->sPosition;
  const ULONG uMode = InCheck(pos, pos->uToMove) ? GENERATE_ESCAPES : GENERATE_SEARCH;
  GenerateMoves(ctx, uMode, g_mvNone);
  *puBegin = ctx->sMoveStack.uBegin[ctx->uPly];
  *puEnd = ctx->sMoveStack.uEnd[ctx->uPly];
}

// The line test of SanityCheckMove for a piece moving from `from` to `to`:
// false when the move leaves a line onto its own king open to an enemy
// slider (a pin, or a check along that line that the move does not answer).
bool LineTestPasses(const POSITION* pos, COOR from, COOR to, ULONG uColor) {
  const COOR k = pos->cNonPawns[uColor][0];
  if (!IsBoardSquare(k) || k == from) return true;
  const VECTOR_DELTA& vd = VectorDelta(k, from);
  if (!(vd.iVector[BLACK] & VECTOR_BIT(QUEEN))) return true;
  const INT iStep = vd.iDelta;  // from the king toward `from`

  INT q = (INT)k + iStep;
  for (; q >= 0 && IsBoardSquare((COOR)q); q += iStep) {
    if ((COOR)q != from && !IsEmptySquare(pos, (COOR)q)) break;
  }
  if (q < 0 || !IsBoardSquare((COOR)q)) return true;
  const PIECE p = pos->rgSquare[q].pPiece;
  if (PIECE_COLOR(p) == uColor) return true;
  if (!(VectorDelta((COOR)q, k).iVector[PIECE_COLOR(p)] & VECTOR_BIT(PIECE_TYPE(p)))) return true;
  if ((COOR)q == to) return true;

  for (INT s = q - iStep; s != (INT)k; s -= iStep) {
    if ((COOR)s == to) return true;
    if ((COOR)s != from && !IsEmptySquare(pos, (COOR)s)) return true;
  }
  return false;
}

bool SlidePathIsEmpty(const POSITION* pos, COOR from, COOR to) {
  const INT iStep = VectorDelta(from, to).iDelta;
  if (iStep == 0) return false;
  for (INT s = (INT)from + iStep; s != (INT)to; s += iStep) {
    if (!IsEmptySquare(pos, (COOR)s)) return false;
  }
  return true;
}

bool SanityCheckPawn(const POSITION* pos, COOR from, COOR to, PIECE P, PIECE X, PIECE R, bool fSpecial) {
  const ULONG c = PIECE_COLOR(P);
  const INT iForward = (c == WHITE) ? -16 : 16;
  const ULONG uStartRow = (c == WHITE) ? 0x60 : 0x10;
  if (R != EMPTY) {
    const bool fToLast = (c == WHITE) ? (to & 0xF0) == 0x00 : (to & 0xF0) == 0x70;
    const bool fFromSeventh = (c == WHITE) ? (from & 0xF0) == 0x10 : (from & 0xF0) == 0x60;
    if (!fToLast && !fFromSeventh) return false;
    const ULONG t = PIECE_TYPE(R);
    if (t < KNIGHT || t > QUEEN) return false;
  }
  if (X == EMPTY) {
    if (!IsEmptySquare(pos, to)) return false;
    if ((INT)to == (INT)from + iForward) return true;
    return (INT)to == (INT)from + 2 * iForward && (from & 0xF0) == uStartRow &&
           IsEmptySquare(pos, (COOR)((INT)from + iForward));
  }
  if ((INT)to != (INT)from + iForward + 1 && (INT)to != (INT)from + iForward - 1) return false;
  const PIECE pTarget = pos->rgSquare[to].pPiece;
  const bool fEnemyOnTarget = !IS_EMPTY(pTarget) && PIECE_COLOR(pTarget) != c;
  if (!fSpecial || R != EMPTY) return fEnemyOnTarget;
  return IS_EMPTY(pTarget) && to == pos->cEpSquare;  // en passant
}

}  // namespace

const char* SquareToText(COOR cSquare) {
  if (!IsBoardSquare(cSquare)) {
    std::strcpy(g_szSquare, "-");
  } else {
    g_szSquare[0] = (char)FILE_LETTER(cSquare);
    g_szSquare[1] = (char)('0' + RANK(cSquare));
    g_szSquare[2] = '\0';
  }
  return g_szSquare;
}

const char* StripMoveText(const char* szText) {
  StripInto(g_szStripped, szText);
  return g_szStripped;
}

FLAG IsSquareText(const char* szText) { return TextToSquare(szText) != ILLEGAL_COORD; }

ULONG LooksLikeMove(const char* szText) {
  char s[MAX_STRIPPED + 1];
  StripInto(s, szText);
  const std::size_t n = std::strlen(s);

  if (n < 2 || n > 7) return MOVE_TEXT_NONE;
  if ((Upper(s[0]) == 'O' && Upper(s[1]) == 'O') || (s[0] == '0' && s[1] == '0')) {
    return MOVE_TEXT_SAN;
  }
  if (IsFileLetter(s[0])) {
    if (IsRankDigit(s[1]) && IsSquareText(s + 2)) return MOVE_TEXT_COORDINATE;
    if (IsRankDigit(s[1]) && n == 2) return MOVE_TEXT_SAN;
  }
  if ((IsRankDigit(s[0]) || IsFileLetter(s[0])) && IsSquareText(s + 1)) return MOVE_TEXT_SAN;
  if (PieceLetterType(s[0]) != 0) {
    if (IsFileLetter(s[1]) && IsRankDigit(s[2])) return MOVE_TEXT_SAN;
    if (IsFileLetter(s[1]) && IsSquareText(s + 2)) return MOVE_TEXT_SAN;
    if (IsRankDigit(s[1]) && IsSquareText(s + 2)) return MOVE_TEXT_SAN;
  }
  if (n == 3 && IsSquareText(s) && PieceLetterType(s[2]) != 0) return MOVE_TEXT_SAN;
  return MOVE_TEXT_NONE;
}

FLAG SanityCheckMove(const POSITION* pos, MOVE mv) {
  const COOR from = mv.cFrom;
  const COOR to = mv.cTo;
  const PIECE P = mv.pMoved;
  const PIECE X = mv.pCaptured;
  const PIECE R = mv.pPromoted;
  const bool fSpecial = IS_SPECIAL_MOVE(mv);

  // Both squares must be board squares before the board is looked at.
  if (mv.uMove == 0 || from == to || !IsBoardSquare(from) || !IsBoardSquare(to)) return FALSE;
  if (IS_EMPTY(pos->rgSquare[from].pPiece) || PIECE_COLOR(P) != pos->uToMove) return FALSE;

  const PIECE pTarget = pos->rgSquare[to].pPiece;
  if (!IS_EMPTY(pTarget) && X == EMPTY) return FALSE;
  if (!fSpecial) {
    if (X == EMPTY && !IS_EMPTY(pTarget)) return FALSE;
    if (X != EMPTY && (pTarget != X || PIECE_COLOR(X) == PIECE_COLOR(P))) return FALSE;
  }

  if (fSpecial) {
    if (IS_KING(P)) return TRUE;  // castling; the legality match settles it
    if (!IS_PAWN(P)) return FALSE;
  }

  if (IS_PAWN(P)) return SanityCheckPawn(pos, from, to, P, X, R, fSpecial) ? TRUE : FALSE;

  const ULONG t = PIECE_TYPE(P);
  if (t < KNIGHT || t > KING) return FALSE;
  if (!(VectorDelta(from, to).iVector[BLACK] & VECTOR_BIT(t))) return FALSE;
  if ((t == BISHOP || t == ROOK || t == QUEEN) && !SlidePathIsEmpty(pos, from, to)) return FALSE;
  return LineTestPasses(pos, from, to, PIECE_COLOR(P)) ? TRUE : FALSE;
}

MOVE ParseCastleSan(const char* szStripped, const POSITION* pos) {
  struct CASTLE_RULE {
    ULONG uColor;
    COOR cKing;
    BITV bvRight;
    COOR cEmpty[3];     // ILLEGAL_COORD ends the list
    COOR cSafe[2];
    ULONG uMove;
  };
  static const CASTLE_RULE rgRules[2][2] = {
      // [side to move][0 king side, 1 queen side]
      {{BLACK, E8, BLACK_CAN_CASTLE_SHORT, {F8, G8, ILLEGAL_COORD}, {F8, G8}, BLACK_OO_MOVE},
       {BLACK, E8, BLACK_CAN_CASTLE_LONG, {D8, C8, B8}, {D8, C8}, BLACK_OOO_MOVE}},
      {{WHITE, E1, WHITE_CAN_CASTLE_SHORT, {F1, G1, ILLEGAL_COORD}, {F1, G1}, WHITE_OO_MOVE},
       {WHITE, E1, WHITE_CAN_CASTLE_LONG, {D1, C1, B1}, {D1, C1}, WHITE_OOO_MOVE}},
  };
  MOVE mv;
  mv.uMove = 0;
  if (szStripped == nullptr) return mv;
  int iSide;
  if (IsKingSideCastleText(szStripped)) {
    iSide = 0;
  } else if (IsQueenSideCastleText(szStripped)) {
    iSide = 1;
  } else {
    return mv;
  }
  const ULONG c = pos->uToMove & 1;
  const CASTLE_RULE& rule = rgRules[c][iSide];
  if (pos->rgSquare[rule.cKing].pPiece != MAKE_PIECE(KING, c)) return mv;
  if (InCheck(pos, c)) return mv;
  if (!(pos->bvCastleInfo & rule.bvRight)) return mv;
  for (COOR sq : rule.cEmpty) {
    if (sq != ILLEGAL_COORD && !IsEmptySquare(pos, sq)) return mv;
  }
  for (COOR sq : rule.cSafe) {
    if (IsAttacked(sq, pos, FLIP(c))) return mv;
  }
  mv.uMove = rule.uMove;
  return mv;
}

MOVE ParsePieceSan(const char* szStripped, const POSITION* pos) {
  MOVE mvNone;
  mvNone.uMove = 0;
  if (szStripped == nullptr) return mvNone;
  const char* s = szStripped;
  const ULONG uSide = pos->uToMove & 1;

  // Piece type.  An upper-case file letter that is not a piece letter (Exd5)
  // is a pawn's file, read by the disambiguation below like a lower-case one.
  ULONG uType = PAWN;
  if (std::isupper((unsigned char)s[0])) {
    const ULONG t = PieceLetterType(s[0]);
    if (t != 0) {
      uType = t;
      s++;
    } else if (!IsFileLetter(s[0])) {
      s++;
    }
  }
  if (*s == '\0') return mvNone;

  // Disambiguation by file and rank.
  INT iFile = -1;
  INT iRank = -1;
  while (!IsSquareText(s)) {
    if (IsFileLetter(*s)) {
      iFile = Lower(*s) - 'a';
    } else if (IsRankDigit(*s)) {
      iRank = *s - '0';
    } else {
      return mvNone;
    }
    s++;
    if (*s == '\0') return mvNone;
  }

  COOR from;
  COOR to;
  PIECE pPromoted = EMPTY;
  if (std::strlen(s) > 3 && IsSquareText(s + 2)) {
    // Both squares given: the piece letter and any disambiguation are not
    // compared.
    from = TextToSquare(s);
    to = TextToSquare(s + 2);
  } else {
    to = TextToSquare(s);
    switch (s[2]) {
      case 'N': pPromoted = MAKE_PIECE(KNIGHT, uSide); break;
      case 'B': pPromoted = MAKE_PIECE(BISHOP, uSide); break;
      case 'R': pPromoted = MAKE_PIECE(ROOK, uSide); break;
      case 'Q': pPromoted = MAKE_PIECE(QUEEN, uSide); break;
      default: break;
    }

    SEARCHER_THREAD_CONTEXT* ctx = SanParseContext();
    InitializeSearcherContext(pos, ctx);
    ULONG uBegin;
    ULONG uEnd;
    GenerateForMatching(ctx, &uBegin, &uEnd);
    ULONG uLegal = 0;
    from = ILLEGAL_COORD;
    for (ULONG i = uBegin; i < uEnd; i++) {
      const MOVE mv = ctx->sMoveStack.mvf[i].mv;
      if ((ULONG)PIECE_TYPE(mv.pMoved) != uType) continue;
      if (iFile >= 0 && (INT)FILE(mv.cFrom) != iFile) continue;
      if (iRank >= 0 && (INT)RANK(mv.cFrom) != iRank) continue;
      if (mv.cTo != to || mv.pPromoted != pPromoted) continue;
      if (MakeMove(ctx, mv)) {
        UnmakeMove(ctx, mv);
        uLegal++;
        from = mv.cFrom;
      }
    }
    if (uLegal != 1) return mvNone;
  }

  // Build the move from the board.
  const PIECE P = pos->rgSquare[from].pPiece;
  if (IS_EMPTY(P)) return mvNone;
  PIECE pCaptured = pos->rgSquare[to].pPiece;
  if (!IS_EMPTY(pCaptured) && PIECE_COLOR(pCaptured) == PIECE_COLOR(P)) return mvNone;
  ULONG uSpecial = (pPromoted != EMPTY) ? 1 : 0;
  if (IS_PAWN(P)) {
    if (to == pos->cEpSquare) {
      const COOR cVictim = (COOR)((INT)to + ((uSide == WHITE) ? 16 : -16));
      if (!IsBoardSquare(cVictim) || pos->rgSquare[cVictim].pPiece != MAKE_PIECE(PAWN, FLIP(uSide))) {
        return mvNone;
      }
      pCaptured = pos->rgSquare[cVictim].pPiece;
      uSpecial = 1;
    }
    if (Distance(from, to) > 1) uSpecial = 1;
  }
  MOVE mv;
  mv.uMove = (ULONG)from | ((ULONG)to << 8) | ((ULONG)P << 16) | ((ULONG)pCaptured << 20) |
             ((ULONG)pPromoted << 24) | (uSpecial << 28);
  return SanityCheckMove(pos, mv) ? mv : mvNone;
}

MOVE SanToMove(const char* szText, const POSITION* pos) {
  MOVE mv;
  mv.uMove = 0;
  char s[MAX_STRIPPED + 1];
  StripInto(s, szText);
  // A bishop disambiguated by its rank (B1f2, B8e6: two bishops on one file
  // after an under-promotion) looks like coordinates; as SAN it is a bishop
  // move, and other programs write it so.
  const ULONG uLooks = LooksLikeMove(s);
  if (uLooks != MOVE_TEXT_SAN && !(uLooks == MOVE_TEXT_COORDINATE && s[0] == 'B')) return mv;
  mv = ParseCastleSan(s, pos);
  if (mv.uMove == 0) mv = ParsePieceSan(s, pos);
  if (mv.uMove == 0) return mv;
  if (InCheck(pos, pos->uToMove)) mv.uMove |= MOVE_FLAG_ESCAPING_CHECK;
  return mv;
}

const char* MoveToSan(MOVE mv, const POSITION* pos) {
  if (mv.uMove == 0) return nullptr;
  const char* szCheck = IS_CHECKING_MOVE(mv) ? "+" : "";

  if (IS_CASTLE(mv)) {
    if (mv.cTo == G1 || mv.cTo == G8) {
      std::snprintf(g_szSan, sizeof(g_szSan), "O-O%s", szCheck);
    } else if (mv.cTo == C1 || mv.cTo == C8) {
      std::snprintf(g_szSan, sizeof(g_szSan), "O-O-O%s", szCheck);
    } else {
      std::strcpy(g_szSan, "ILLEGAL");
    }
    return g_szSan;
  }

  // Squares off the board or a piece code that is no piece cannot be
  // written; such a move fits no position.
  const ULONG uType = PIECE_TYPE(mv.pMoved);
  if (!IsBoardSquare(mv.cFrom) || !IsBoardSquare(mv.cTo) || uType < PAWN || uType > KING) {
    std::strcpy(g_szSan, "ILLEGAL");
    return g_szSan;
  }
  char szTo[3];
  char szFrom[3];
  std::strcpy(szTo, SquareToText(mv.cTo));
  std::strcpy(szFrom, SquareToText(mv.cFrom));
  const char* szCapture = (mv.pCaptured != EMPTY) ? "x" : "";

  char szForm[16];
  const int iForms = IS_PAWN(mv.pMoved) ? 1 : 4;
  for (int iForm = 1; iForm <= iForms; iForm++) {
    if (IS_PAWN(mv.pMoved)) {
      char szFile[3] = {0, 0, 0};
      if (mv.pCaptured != EMPTY) {
        szFile[0] = szFrom[0];
        szFile[1] = 'x';
      }
      char szPromo[3] = {0, 0, 0};
      if (mv.pPromoted != EMPTY) {
        szPromo[0] = '=';
        szPromo[1] = g_szPromotionLetters[PIECE_TYPE(mv.pPromoted)];
      }
      std::snprintf(szForm, sizeof(szForm), "%s%s%s%s", szFile, szTo, szPromo, szCheck);
    } else {
      char szDisambiguation[3] = {0, 0, 0};
      if (iForm == 2) szDisambiguation[0] = szFrom[0];
      if (iForm == 3) szDisambiguation[0] = szFrom[1];
      if (iForm == 4) std::strcpy(szDisambiguation, szFrom);
      std::snprintf(szForm, sizeof(szForm), "%c%s%s%s%s", g_szPieceLetters[uType - 1],
                    szDisambiguation, szCapture, szTo, szCheck);
    }
    // A form that also reads as coordinates (B1f2) is left for the next
    // one: typed back to the engine it could name another piece's move.
    if (LooksLikeMove(szForm) != MOVE_TEXT_SAN) continue;
    const MOVE mvBack = SanToMove(szForm, pos);
    if (mvBack.uMove != 0 && mvBack.cFrom == mv.cFrom && mvBack.cTo == mv.cTo) {
      std::strcpy(g_szSan, szForm);
      return g_szSan;
    }
  }
  std::strcpy(g_szSan, "ILLEGAL");
  return g_szSan;
}

MOVE CoordinateToMove(const char* szText, const POSITION* pos) {
  MOVE mv;
  mv.uMove = 0;
  const char* s = StripMoveText(szText);
  const ULONG uSide = pos->uToMove & 1;
  const ULONG uBase = InCheck(pos, uSide) ? MOVE_FLAG_ESCAPING_CHECK : 0;

  const COOR from = TextToSquare(s);
  const COOR to = (from != ILLEGAL_COORD) ? TextToSquare(s + 2) : (COOR)ILLEGAL_COORD;

  // Castling typed as squares counts only for the side to move.
  const bool fWhiteKingHome = uSide == WHITE && from == E1 && pos->rgSquare[E1].pPiece == WHITE_KING;
  const bool fBlackKingHome = uSide == BLACK && from == E8 && pos->rgSquare[E8].pPiece == BLACK_KING;
  if (IsKingSideCastleText(s) || (fWhiteKingHome && to == G1) || (fBlackKingHome && to == G8)) {
    const BITV bvRight = (uSide == WHITE) ? WHITE_CAN_CASTLE_SHORT : BLACK_CAN_CASTLE_SHORT;
    if (pos->bvCastleInfo & bvRight) mv.uMove = (uSide == WHITE) ? WHITE_OO_MOVE : BLACK_OO_MOVE;
    return mv;
  }
  if (IsQueenSideCastleText(s) || (fWhiteKingHome && to == C1) || (fBlackKingHome && to == C8)) {
    const BITV bvRight = (uSide == WHITE) ? WHITE_CAN_CASTLE_LONG : BLACK_CAN_CASTLE_LONG;
    if (pos->bvCastleInfo & bvRight) mv.uMove = (uSide == WHITE) ? WHITE_OOO_MOVE : BLACK_OOO_MOVE;
    return mv;
  }

  if (from == ILLEGAL_COORD || to == ILLEGAL_COORD) return mv;
  const PIECE P = pos->rgSquare[from].pPiece;
  const PIECE pTarget = pos->rgSquare[to].pPiece;
  if (IS_EMPTY(P) || PIECE_COLOR(P) != uSide) return mv;
  if (!IS_EMPTY(pTarget) && PIECE_COLOR(pTarget) == uSide) return mv;
  ULONG uMove = uBase | (ULONG)from | ((ULONG)to << 8) | ((ULONG)P << 16) | ((ULONG)pTarget << 20);

  if (IS_PAWN(P)) {
    if (s[4] != '\0') {
      const bool fLastRank = (uSide == WHITE) ? (to & 0xF0) == 0x00 : (to & 0xF0) == 0x70;
      if (!fLastRank) return mv;
      ULONG uType;
      switch (Lower(s[4])) {
        case 'n': uType = KNIGHT; break;
        case 'b': uType = BISHOP; break;
        case 'r': uType = ROOK; break;
        case 'q': uType = QUEEN; break;
        default: return mv;
      }
      uMove |= ((ULONG)MAKE_PIECE(uType, uSide) << 24) | MOVE_FLAG_SPECIAL;
    }
    if (to == pos->cEpSquare) {
      const COOR cVictim = (COOR)((INT)to + ((uSide == WHITE) ? 16 : -16));
      const PIECE pVictim = IsBoardSquare(cVictim) ? pos->rgSquare[cVictim].pPiece : (PIECE)EMPTY;
      uMove = (uMove & ~0x00F00000u) | ((ULONG)pVictim << 20) | MOVE_FLAG_SPECIAL;
    }
    const ULONG uRanks = (from > to) ? (from - to) >> 4 : (to - from) >> 4;
    if (uRanks >= 2) uMove |= MOVE_FLAG_SPECIAL;
  }
  mv.uMove = uMove;
  return mv;
}

const char* MoveToCoordinate(MOVE mv) {
  if (mv.uMove == 0) return nullptr;
  char szFrom[3];
  std::strcpy(szFrom, SquareToText(mv.cFrom));
  std::snprintf(g_szCoordinate, sizeof(g_szCoordinate), "%s%s", szFrom, SquareToText(mv.cTo));
  if (mv.pPromoted != EMPTY) {
    const ULONG t = PIECE_TYPE(mv.pPromoted);
    if (t < KNIGHT || t > QUEEN) return nullptr;
    const std::size_t n = std::strlen(g_szCoordinate);
    g_szCoordinate[n] = g_szPromotionLetters[t];
    g_szCoordinate[n + 1] = '\0';
  }
  return g_szCoordinate;
}

MOVE TypedTextToMove(const char* szText, const POSITION* pos) {
  switch (LooksLikeMove(szText)) {
    case MOVE_TEXT_SAN:
      return SanToMove(szText, pos);
    case MOVE_TEXT_COORDINATE: {
      const MOVE mv = CoordinateToMove(szText, pos);
      const char* s = StripMoveText(szText);
      if (s[0] != 'B') return mv;
      // B1f2 is b1f2 when that is a legal move, else a bishop from rank 1.
      if (mv.uMove != 0) {
        SEARCHER_THREAD_CONTEXT* ctx = SanParseContext();
        InitializeSearcherContext(pos, ctx);
        if (MakeMatchingLegalMove(ctx, mv)) return mv;
      }
      return SanToMove(szText, pos);
    }
    default:
      return g_mvNone;
  }
}

FLAG MakeMatchingLegalMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv) {
  ULONG uBegin;
  ULONG uEnd;
  GenerateForMatching(ctx, &uBegin, &uEnd);
  for (ULONG i = uBegin; i < uEnd; i++) {
    const MOVE mvGenerated = ctx->sMoveStack.mvf[i].mv;
    if (IS_SAME_MOVE(mvGenerated, mv) && MakeMove(ctx, mvGenerated)) return TRUE;
  }
  return FALSE;
}
