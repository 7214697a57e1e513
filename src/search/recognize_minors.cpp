// Recognizers of endings with minor pieces only: knights, bishops, knight
// against bishop, and the mates with two minor pieces against a bare king.
#include <cstring>

#include "board/context.h"
#include "board/move.h"
#include "search/recognizer_internal.h"

using namespace recognizer;

namespace {

constexpr INT g_KingSteps[8] = {-17, -16, -15, -1, 1, 15, 16, 17};

// Every square around the bare king w is attacked, seen with the king
// itself off the board so that it does not shield the squares behind it.
FLAG BareKingBoxed(const POSITION* pos, ULONG w) {
  const COOR wk = KingSquare(pos, w);
  const ULONG s = FLIP(w);
  POSITION copy;
  std::memcpy(static_cast<void*>(&copy), pos, sizeof(copy));
  copy.rgSquare[wk].pPiece = EMPTY;
  for (const INT iStep : g_KingSteps) {
    const COOR t = static_cast<COOR>(wk + iStep);
    if (!IS_ON_BOARD(t)) continue;
    if (!IsAttacked(t, &copy, s)) return FALSE;
  }
  return TRUE;
}

}  // namespace

namespace recognizer {

ULONG MatingRule(const POSITION* pos, ULONG s, ULONG z, INT iConstant, INT* piScore) {
  const ULONG w = FLIP(s);
  const COOR wk = KingSquare(pos, w);
  const COOR sk = KingSquare(pos, s);
  if (!IsAttacked(wk, pos, s) && BareKingBoxed(pos, w)) {
    if (pos->uToMove == w) {
      *piScore = 0;  // stalemate
      return RECOGNIZED_EXACT;
    }
    // The stronger side to move may have nothing but stalemating moves:
    // leave it to the search.
    return RECOGNIZED_NOTHING;
  }
  ULONG n = 0;
  for (ULONG i = 1; i < pos->uNonPawnCount[s][0]; i++) {
    const COOR c = pos->cNonPawns[s][i];
    n += Distance(c, wk) == 1;
    // A piece the bare king can reach at once, or fork or trap with its
    // next move, unless the stronger king guards it; a knight in a corner
    // has two squares to go to, which the king shuts from one step further.
    const ULONG uReach = (IS_KNIGHT(pos->rgSquare[c].pPiece) && CornerDistance(c) == 0) ? 3 : 2;
    if (Distance(c, wk) <= uReach && Distance(c, sk) != 1) return RECOGNIZED_NOTHING;
  }
  if (n > 1) return RECOGNIZED_NOTHING;
  const ULONG d = Distance(wk, sk);
  if (pos->uToMove == w) {
    // The bare king may take a piece, or slip out of the edge.
    if (n == 1) return RECOGNIZED_NOTHING;
    if (d == 2 && OnEdge(wk)) return RECOGNIZED_NOTHING;
  }
  const INT iScore = pos->iMaterialBalance[s] - 16 * static_cast<INT>(d) - 32 * static_cast<INT>(z) + iConstant;
  return WinsAtLeast(pos, s, iScore, piScore);
}

}  // namespace recognizer

namespace {

FLAG OnePieceEach(const POSITION* pos, ULONG uType) {
  return pos->uNonPawnCount[WHITE][0] == 2 && pos->uNonPawnCount[BLACK][0] == 2 &&
         pos->uNonPawnCount[WHITE][uType] == 1 && pos->uNonPawnCount[BLACK][uType] == 1;
}

FLAG NeitherKingInCorner(const POSITION* pos) {
  return CornerDistance(KingSquare(pos, WHITE)) > 0 && CornerDistance(KingSquare(pos, BLACK)) > 0;
}

}  // namespace

ULONG RecognizeKnights(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;
  if (OnePieceEach(pos, KNIGHT) && NeitherKingInCorner(pos)) {
    *piScore = 0;
    return RECOGNIZED_EXACT;
  }
  // A lone knight cannot mate a bare king, whatever the other side plays.
  // Two knights can, against a defender who helps: left to the search.
  if ((IsBareKing(pos, WHITE) || IsBareKing(pos, BLACK)) &&
      pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] == 3) {
    *piScore = 0;
    return RECOGNIZED_EXACT;
  }
  return RECOGNIZED_NOTHING;
}

ULONG RecognizeBishops(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;
  if (OnePieceEach(pos, BISHOP) && NeitherKingInCorner(pos)) {
    *piScore = 0;
    return RECOGNIZED_EXACT;
  }
  if (!IsBareKing(pos, WHITE) && !IsBareKing(pos, BLACK)) return RECOGNIZED_NOTHING;
  const ULONG s = pos->uNonPawnCount[WHITE][0] > 1 ? WHITE : BLACK;
  const ULONG uBishops = pos->uNonPawnCount[s][BISHOP];
  const ULONG uLight = pos->uWhiteSqBishopCount[s];
  if (uBishops == 1 || uLight == 0 || uLight == uBishops) {
    *piScore = 0;
    return RECOGNIZED_EXACT;
  }
  return MatingRule(pos, s, CornerDistance(KingSquare(pos, FLIP(s))), 975, piScore);
}

ULONG RecognizeMinorPieces(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const POSITION* pos = &ctx->sPosition;
  if (!KingsOnBoard(pos)) return RECOGNIZED_NOTHING;
  if (!IsBareKing(pos, WHITE) && !IsBareKing(pos, BLACK)) {
    // Knight against bishop.
    if (pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] > 4) return RECOGNIZED_NOTHING;
    if (OnEdge(KingSquare(pos, WHITE)) || OnEdge(KingSquare(pos, BLACK))) return RECOGNIZED_NOTHING;
    *piScore = 0;
    return RECOGNIZED_EXACT;
  }
  // Knight and bishop against the bare king.
  const ULONG s = IsBareKing(pos, BLACK) ? WHITE : BLACK;
  const COOR wk = KingSquare(pos, FLIP(s));
  const COOR cThird = pos->cNonPawns[s][2];
  if (CornerDistance(cThird) == 0 && Distance(wk, cThird) == 1) return RECOGNIZED_NOTHING;
  // The mate needs the corner of the bishop's colour.
  const FLAG fLight = pos->uWhiteSqBishopCount[s] != 0;
  const COOR cCornerA = fLight ? A8 : H8;
  const COOR cCornerB = fLight ? H1 : A1;
  const ULONG dA = Distance(wk, cCornerA);
  const ULONG dB = Distance(wk, cCornerB);
  return MatingRule(pos, s, dA < dB ? dA : dB, 700, piScore);
}
