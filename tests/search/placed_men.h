// Moves the men of a position to other squares in place, keeping the
// board, the piece lists, the light-square bishop counts and both
// signatures as a FEN set-up would leave them: walks over every position
// of a material visit millions of them, too many for FEN texts.
#pragma once

#include <vector>

#include "board/chess.h"
#include "board/data.h"

namespace search_test {

// One man of the position: its colour, whether it is a pawn, and its slot
// in its list.
struct PLACED_MAN {
  ULONG uColor;
  bool fPawn;
  ULONG uIndex;
};

// The men in list order: white's pieces (king first), white's pawns, then
// black's.
inline std::vector<PLACED_MAN> MenOf(const POSITION* pos) {
  std::vector<PLACED_MAN> men;
  for (const ULONG c : {WHITE, BLACK}) {
    for (ULONG i = 0; i < pos->uNonPawnCount[c][0]; i++) men.push_back({c, false, i});
    for (ULONG i = 0; i < pos->uPawnCount[c]; i++) men.push_back({c, true, i});
  }
  return men;
}

inline COOR& SquareOfMan(POSITION* pos, const PLACED_MAN& m) {
  return m.fPawn ? pos->cPawns[m.uColor][m.uIndex] : pos->cNonPawns[m.uColor][m.uIndex];
}

// rgSquares[i] is the new 0x88 square of men[i]; the squares must differ.
inline void PlaceMen(POSITION* pos, const std::vector<PLACED_MAN>& men, const COOR* rgSquares) {
  PIECE rgPieces[32];
  for (std::size_t i = 0; i < men.size(); i++) {
    const COOR c = SquareOfMan(pos, men[i]);
    rgPieces[i] = pos->rgSquare[c].pPiece;
    if (men[i].fPawn) {
      pos->sigPawn ^= g_PawnKeys[c][men[i].uColor];
    } else {
      pos->sigNonPawn ^= g_PieceKeys[c][rgPieces[i]];
    }
    pos->rgSquare[c].pPiece = EMPTY;
    pos->rgSquare[c].uIndex = 0;
  }
  pos->uWhiteSqBishopCount[WHITE] = pos->uWhiteSqBishopCount[BLACK] = 0;
  for (std::size_t i = 0; i < men.size(); i++) {
    const COOR c = rgSquares[i];
    SquareOfMan(pos, men[i]) = c;
    pos->rgSquare[c].pPiece = rgPieces[i];
    pos->rgSquare[c].uIndex = men[i].uIndex;
    if (men[i].fPawn) {
      pos->sigPawn ^= g_PawnKeys[c][men[i].uColor];
    } else {
      pos->sigNonPawn ^= g_PieceKeys[c][rgPieces[i]];
    }
    if (IS_BISHOP(rgPieces[i]) && g_SquareColor[c]) pos->uWhiteSqBishopCount[men[i].uColor]++;
  }
}

// The side to move, with the signature's side bit.
inline void SetToMove(POSITION* pos, ULONG uColor) {
  pos->uToMove = uColor;
  if (uColor == WHITE) {
    pos->sigNonPawn |= 1;
  } else {
    pos->sigNonPawn &= ~static_cast<UINT64>(1);
  }
}

// 0x88 square of a square numbered a1 = 0, b1 = 1, ..., h8 = 63.
inline COOR Coor64(ULONG q) { return static_cast<COOR>(((7 - (q >> 3)) << 4) | (q & 7)); }

}  // namespace search_test
