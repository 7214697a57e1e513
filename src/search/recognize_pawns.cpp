// Recognizers of endings with pawns: king and pawns, knights against
// pawns, and bishop and rook pawns of the wrong colour.
#include <array>

#include "board/context.h"
#include "eval/eval.h"
#include "search/recognizer_internal.h"
#include "search/search.h"

using namespace recognizer;

namespace {

// The square that the king of a lone pawn's side must reach in front of
// the pawn; for a rook pawn the square next to the corner.
constexpr COOR KeySquare(ULONG c, COOR cPawn) {
  const ULONG f = cPawn & 7;
  const ULONG r = 8 - (cPawn >> 4);  // rank 1..8
  if (c == WHITE) {
    if (f == 0) return COORD_FROM_FILE_RANK(1, 7);
    if (f == 7) return COORD_FROM_FILE_RANK(6, 7);
    constexpr ULONG kRank[9] = {0, 0, 4, 5, 6, 6, 7, 8, 8};
    return static_cast<COOR>(COORD_FROM_FILE_RANK(f, kRank[r]));
  }
  if (f == 0) return COORD_FROM_FILE_RANK(1, 2);
  if (f == 7) return COORD_FROM_FILE_RANK(6, 2);
  constexpr ULONG kRank[9] = {1, 1, 1, 2, 3, 3, 4, 5, 1};
  return static_cast<COOR>(COORD_FROM_FILE_RANK(f, kRank[r]));
}

constexpr std::array<std::array<COOR, 128>, 2> MakeKeySquares() {
  std::array<std::array<COOR, 128>, 2> a{};
  for (ULONG c = 0; c < 2; c++) {
    for (COOR q = 0; q < 128; q++) a[c][q] = IS_ON_BOARD(q) ? KeySquare(c, q) : ILLEGAL_COORD;
  }
  return a;
}

}  // namespace

constexpr std::array<std::array<COOR, 128>, 2> g_KeySquare = MakeKeySquares();

// [colour][file]: the square where a pawn of that file promotes.
constexpr COOR g_PromotionSquare[2][8] = {
    {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77},  // black: rank 1
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},  // white: rank 8
};

ULONG RecognizeKingPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;

  // A pawn race that the cached pawn structure already decides.
  const PAWN_HASH_ENTRY* pEntry = &ctx->rgPawnHash[PawnHashSlot(pos->sigPawn)];
  if (pEntry->sig == pos->sigPawn) {
    pos->iScore[BLACK] = 0;
    pos->iScore[WHITE] = 0;
    if (EvalLoneKing(pos, pEntry)) {
      const ULONG v = pos->iScore[BLACK] > 0 ? BLACK : WHITE;
      // The race score grows with the loaded weights: summed in 64 bits and
      // held inside the scores that are no mate.
      const INT64 iRace = static_cast<INT64>(pos->iMaterialBalance[v]) + pos->iScore[v] + 200;
      return WinsAtLeast(pos, v, ClampEvalScore(iRace), piScore);
    }
  }

  if (pos->uPawnCount[WHITE] != 0 && pos->uPawnCount[BLACK] != 0) return RECOGNIZED_NOTHING;
  const ULONG s = pos->uPawnCount[WHITE] != 0 ? WHITE : BLACK;
  const ULONG w = FLIP(s);
  if (pos->uPawnCount[s] >= 2) return BoundZero(pos, s, piScore);

  const COOR p = pos->cPawns[s][0];
  const COOR sk = KingSquare(pos, s);
  const COOR wk = KingSquare(pos, w);
  if (Distance(wk, p) < Distance(sk, p)) return BoundZero(pos, s, piScore);

  const COOR k = g_KeySquare[s][p];
  const FLAG fRookPawn = File(p) == 0 || File(p) == 7;
  const COOR rgTargets[3] = {static_cast<COOR>(fRookPawn ? k : k - 1), k,
                             static_cast<COOR>(fRookPawn ? k : k + 1)};
  for (const COOR t : rgTargets) {
    ULONG ds = Distance(sk, t);
    ULONG dw = Distance(wk, t);
    if (pos->uToMove == w) {
      if (dw > 0) dw -= 1;
      if (ds > 0) ds += 2;
    }
    if (ds < dw) {
      const COOR cPromotion = g_PromotionSquare[s][File(p)];
      const INT iRanks = static_cast<INT>(Row(p) > Row(cPromotion) ? Row(p) - Row(cPromotion)
                                                                   : Row(cPromotion) - Row(p));
      return WinsAtLeast(pos, s, pos->iMaterialBalance[s] - 32 * iRanks + 1175, piScore);
    }
  }
  return BoundZero(pos, s, piScore);
}

ULONG RecognizePawnsVsKnight(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;
  const ULONG s = pos->uNonPawnCount[BLACK][0] == 1 ? WHITE : BLACK;
  // Two knights can still mate a king whose pawns block its escape.
  if (pos->uNonPawnCount[s][KNIGHT] >= 2) return RECOGNIZED_NOTHING;
  if (OnEdge(KingSquare(pos, FLIP(s)))) return RECOGNIZED_NOTHING;
  return CannotWin(pos, s, piScore);
}

namespace {

// All of s's pawns on one rook file, no bishop of s on the colour of that
// file's promotion square, and the other king next to (or on) that square.
FLAG IsWrongRookPawn(const POSITION* pos, ULONG s) {
  if (pos->uPawnCount[s] == 0) return FALSE;
  const ULONG f = File(pos->cPawns[s][0]);
  if (f != 0 && f != 7) return FALSE;
  for (ULONG i = 1; i < pos->uPawnCount[s]; i++) {
    if (File(pos->cPawns[s][i]) != f) return FALSE;
  }
  const COOR cPromotion = g_PromotionSquare[s][f];
  const ULONG uLight = pos->uWhiteSqBishopCount[s];
  const ULONG uDark = pos->uNonPawnCount[s][BISHOP] - uLight;
  if ((g_SquareColor[cPromotion] ? uLight : uDark) != 0) return FALSE;
  return Distance(KingSquare(pos, FLIP(s)), cPromotion) <= 1;
}

}  // namespace

ULONG RecognizeBishopAndPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;
  const ULONG s = pos->uNonPawnCount[BLACK][BISHOP] != 0 ? BLACK : WHITE;

  if (IsBareKing(pos, WHITE) || IsBareKing(pos, BLACK)) {
    if (!IsWrongRookPawn(pos, s)) return RECOGNIZED_NOTHING;
    *piScore = 0;
    return RECOGNIZED_EXACT;
  }
  if (pos->uPawnCount[s] != 0) {
    if (pos->uToMove == s || !IsWrongRookPawn(pos, s)) return RECOGNIZED_NOTHING;
    *piScore = 0;
    return RECOGNIZED_LOWER;
  }
  // Pawns against a lone bishop.
  if (pos->uNonPawnCount[s][BISHOP] > 1) return RECOGNIZED_NOTHING;
  if (CornerDistance(KingSquare(pos, FLIP(s))) == 0) return RECOGNIZED_NOTHING;
  return CannotWin(pos, s, piScore);
}
