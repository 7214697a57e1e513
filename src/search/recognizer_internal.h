// Board geometry and answer forms shared by the recognizers.
#pragma once

#include "board/chess.h"
#include "board/data.h"
#include "search/recognizer.h"

namespace recognizer {

inline ULONG Row(COOR c) { return c >> 4; }
inline ULONG File(COOR c) { return c & 7; }

// King distance to the nearest corner: 0 exactly on a1, h1, a8 and h8.
inline ULONG CornerDistance(COOR c) {
  const ULONG r = Row(c), f = File(c);
  const ULONG uRow = r < 7 - r ? r : 7 - r;
  const ULONG uFile = f < 7 - f ? f : 7 - f;
  return uRow > uFile ? uRow : uFile;
}

inline FLAG OnEdge(COOR c) { return Row(c) == 0 || Row(c) == 7 || File(c) == 0 || File(c) == 7; }

inline COOR KingSquare(const POSITION* pos, ULONG c) { return pos->cNonPawns[c][0]; }

// Both kings are on the board, so the distance tables may be indexed.
inline FLAG KingsOnBoard(const POSITION* pos) {
  return pos->uNonPawnCount[WHITE][0] != 0 && pos->uNonPawnCount[BLACK][0] != 0 &&
         IS_ON_BOARD(KingSquare(pos, WHITE)) && IS_ON_BOARD(KingSquare(pos, BLACK));
}

// The colour has nothing but its king.
inline FLAG IsBareKing(const POSITION* pos, ULONG c) {
  return pos->uNonPawnCount[c][0] == 1 && pos->uPawnCount[c] == 0;
}

// s is worth at least 0: a lower bound when s is to move, else an upper bound.
inline ULONG BoundZero(const POSITION* pos, ULONG s, INT* piScore) {
  *piScore = 0;
  return pos->uToMove == s ? RECOGNIZED_LOWER : RECOGNIZED_UPPER;
}

// s cannot win: worth at most 0 to s.
inline ULONG CannotWin(const POSITION* pos, ULONG s, INT* piScore) {
  *piScore = 0;
  return pos->uToMove == s ? RECOGNIZED_UPPER : RECOGNIZED_LOWER;
}

// s wins with at least iScore (s's view).
inline ULONG WinsAtLeast(const POSITION* pos, ULONG s, INT iScore, INT* piScore) {
  if (pos->uToMove == s) {
    *piScore = iScore;
    return RECOGNIZED_LOWER;
  }
  *piScore = -iScore;
  return RECOGNIZED_UPPER;
}

// King and two minor pieces of s against the bare king of the other side;
// z is how far the bare king is from the corner where it can be mated.
ULONG MatingRule(const POSITION* pos, ULONG s, ULONG z, INT iConstant, INT* piScore);

}  // namespace recognizer
