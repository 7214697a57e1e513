// Recognizers of endings with pawns: king and pawns, knights against
// pawns, and bishop and rook pawns of the wrong colour.
#include "board/context.h"
#include "eval/eval.h"
#include "search/kpk_bitbase.h"
#include "search/recognizer_internal.h"
#include "search/search.h"

using namespace recognizer;

// [colour][file]: the square where a pawn of that file promotes.
constexpr COOR g_PromotionSquare[2][8] = {
    {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77},  // black: rank 1
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},  // white: rank 8
};

namespace {

// The win bound of a lone pawn: worth more the nearer it is to promotion.
ULONG LonePawnWins(const POSITION* pos, ULONG s, COOR p, INT* piScore) {
  const COOR cPromotion = g_PromotionSquare[s][File(p)];
  const INT iRanks = static_cast<INT>(Row(p) > Row(cPromotion) ? Row(p) - Row(cPromotion)
                                                               : Row(cPromotion) - Row(p));
  return WinsAtLeast(pos, s, pos->iMaterialBalance[s] - 32 * iRanks + 1175, piScore);
}

// The pawn race that the cached pawn structure decides, if any: its
// winner, and the race's own score for the winner.
FLAG CachedRace(SEARCHER_THREAD_CONTEXT* ctx, ULONG* puWinner, INT* piRaceScore) {
  POSITION* pos = &ctx->sPosition;
  const PAWN_HASH_ENTRY* pEntry = &ctx->rgPawnHash[PawnHashSlot(pos->sigPawn)];
  if (pEntry->sig != pos->sigPawn) return FALSE;
  pos->iScore[BLACK] = 0;
  pos->iScore[WHITE] = 0;
  if (!EvalLoneKing(pos, pEntry)) return FALSE;
  const ULONG v = pos->iScore[BLACK] > 0 ? BLACK : WHITE;
  *puWinner = v;
  // The race score grows with the loaded weights: summed in 64 bits and
  // held inside the scores that are no mate.
  *piRaceScore = ClampEvalScore(static_cast<INT64>(pos->iMaterialBalance[v]) + pos->iScore[v] + 200);
  return TRUE;
}

}  // namespace

ULONG RecognizeKingPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;

  ULONG v = WHITE;
  INT iRaceScore = 0;
  const FLAG fRace = CachedRace(ctx, &v, &iRaceScore);

  // A lone pawn: the table knows the answer, and what it does not call
  // won is a draw, so that no search goes on to score it by the
  // evaluation.  A race the cache decides keeps its own score, but only
  // where the table confirms the win.
  if (pos->uPawnCount[WHITE] + pos->uPawnCount[BLACK] == 1) {
    const ULONG s = pos->uPawnCount[WHITE] != 0 ? WHITE : BLACK;
    const COOR p = pos->cPawns[s][0];
    if (!KpkWins(s, KingSquare(pos, s), p, KingSquare(pos, FLIP(s)), pos->uToMove)) {
      *piScore = 0;
      return RECOGNIZED_EXACT;
    }
    if (fRace && v == s) return WinsAtLeast(pos, s, iRaceScore, piScore);
    return LonePawnWins(pos, s, p, piScore);
  }

  if (fRace) return WinsAtLeast(pos, v, iRaceScore, piScore);
  if (pos->uPawnCount[WHITE] != 0 && pos->uPawnCount[BLACK] != 0) return RECOGNIZED_NOTHING;
  // Two or more pawns against the bare king.
  const ULONG s = pos->uPawnCount[WHITE] != 0 ? WHITE : BLACK;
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
