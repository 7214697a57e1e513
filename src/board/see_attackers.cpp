// The direct attackers of one colour on one square, for the exchange
// evaluator and for finding the pieces that give check.
#include "board/data.h"
#include "board/generate.h"

namespace {

inline void AddAttacker(SEE_LIST* pList, PIECE p, COOR c) {
  if (pList->uCount >= SEE_LIST_SIZE) return;
  SEE_ITEM& item = pList->rgItems[pList->uCount++];
  item.pPiece = p;
  item.cLoc = c;
  item.uVal = PIECE_VALUE(p);
}

}  // namespace

void GetAttackersForSee(SEE_LIST* pList, const POSITION* pos, COOR cSquare, ULONG uSide) {
  pList->uCount = 0;

  const PIECE pPawn = MAKE_PIECE(PAWN, uSide);
  const COOR cPawn = (uSide == WHITE) ? cSquare + 15 : cSquare - 17;
  if (IS_ON_BOARD(cPawn) && pos->rgSquare[cPawn].pPiece == pPawn) AddAttacker(pList, pPawn, cPawn);
  if (IS_ON_BOARD(cPawn + 2) && pos->rgSquare[cPawn + 2].pPiece == pPawn) AddAttacker(pList, pPawn, cPawn + 2);

  for (INT i = static_cast<INT>(pos->uNonPawnCount[uSide][0]) - 1; i >= 0; i--) {
    const COOR c = pos->cNonPawns[uSide][i];
    const PIECE p = pos->rgSquare[c].pPiece;
    const VECTOR_DELTA& vd = VectorDelta(c, cSquare);
    if ((vd.iVector[BLACK] & VECTOR_BIT(PIECE_TYPE(p))) == 0) continue;
    if (!IS_KNIGHT(p) && !IS_KING(p)) {
      const INT iStep = vd.iNegDelta;  // from the square toward the piece
      COOR x = cSquare + iStep;
      while (x != c && pos->rgSquare[x].pPiece == EMPTY) x += iStep;
      if (x != c) continue;
    }
    AddAttacker(pList, p, c);
  }
}
