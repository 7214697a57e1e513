// Shared pieces of the move generators (generate.cpp, generate_escapes.cpp):
// the step tables, whose order is the order moves come out in, and the
// appending of moves to a ply's range.
#pragma once

#include "board/chess.h"
#include "board/context.h"

inline constexpr INT g_KnightOffsets[8] = {-33, -31, -18, -14, +14, +18, +31, +33};
inline constexpr INT g_KingDirections[8] = {-17, -16, -15, -1, +1, +17, +15, +16};
inline constexpr INT g_BishopDirections[4] = {-17, -15, +15, +17};
inline constexpr INT g_RookDirections[4] = {-1, +1, +16, -16};
inline constexpr ULONG g_PromotionTypes[4] = {QUEEN, ROOK, BISHOP, KNIGHT};

// Can one more generation (at most MAX_MOVES_PER_GENERATION moves) append to
// the range of the stack's ply without running past the flat array?  Only
// a line of absurdly many moves per ply gets here; that ply then gets no
// moves instead of a write past the stack.
FLAG MoveStackHasRoom(const MOVE_STACK* pStack);

// The generators keep the end of the range in a local and write it back.
struct MOVE_APPENDER {
  MOVE_STACK* pStack;
  ULONG uEnd;
  explicit MOVE_APPENDER(MOVE_STACK* p) : pStack(p), uEnd(p->uEnd[p->uPly]) {}
  ~MOVE_APPENDER() { pStack->uEnd[pStack->uPly] = uEnd; }
  MOVE_APPENDER(const MOVE_APPENDER&) = delete;
  MOVE_APPENDER& operator=(const MOVE_APPENDER&) = delete;
  void Add(ULONG uMove) { pStack->mvf[uEnd++].mv.uMove = uMove; }
  // The four promotions, queen first, of a move word without its piece.
  void AddPromotions(ULONG uMove, ULONG uColor) {
    for (ULONG uType : g_PromotionTypes) {
      Add(uMove | (static_cast<ULONG>(MAKE_PIECE(uType, uColor)) << 24) | MOVE_FLAG_SPECIAL);
    }
  }
};

inline ULONG MoveWord(COOR cFrom, COOR cTo, PIECE pMoved, PIECE pCaptured) {
  return MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(cFrom, cTo, pMoved, pCaptured);
}
