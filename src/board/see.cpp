// Static exchange evaluation over two attacker min-heaps.  Pieces behind a
// capturer join as x-rays once the capturer has been used; the board is never
// changed, so pieces that have captured still stand on their squares.
#include "board/see.h"

#include "board/data.h"
#include "board/generate.h"

namespace {

bool IsBoardSquare(INT sq) { return sq >= 0 && sq < 128 && IS_ON_BOARD(sq); }

void Swap(SEE_LIST* pList, ULONG a, ULONG b) {
  const auto tmp = pList->rgItems[a];
  pList->rgItems[a] = pList->rgItems[b];
  pList->rgItems[b] = tmp;
}

void AddXrayItem(SEE_LIST* pList, PIECE p, COOR sq) {
  // A colour has at most 16 pieces, so a full list cannot grow; the guard
  // only keeps a corrupted position from writing past the list.
  if (pList->uCount >= ARRAY_LENGTH(pList->rgItems)) return;
  const ULONG i = pList->uCount++;
  pList->rgItems[i].pPiece = p;
  pList->rgItems[i].cLoc = sq;
  pList->rgItems[i].uVal = PIECE_VALUE(p);
  SeeHeapSiftUp(pList, i);
}

// After the piece from f has captured on to: the first piece behind f on the
// line away from to joins its colour's list when it attacks to along it.
void AddXray(const POSITION* pos, SEE_LIST list[2], COOR f, COOR to) {
  const VECTOR_DELTA& vd = VectorDelta(to, f);
  if (!(vd.iVector[BLACK] & VECTOR_BIT(QUEEN))) return;
  const INT iStep = -VectorDelta(f, to).iDelta;  // from f, away from to
  for (INT q = (INT)f + iStep; IsBoardSquare(q); q += iStep) {
    const PIECE p = pos->rgSquare[q].pPiece;
    if (IS_EMPTY(p)) continue;
    if (VectorDelta((COOR)q, to).iVector[PIECE_COLOR(p)] & VECTOR_BIT(PIECE_TYPE(p))) {
      AddXrayItem(&list[PIECE_COLOR(p)], p, (COOR)q);
    }
    return;
  }
}

bool IsLastRank(COOR sq) { return (sq & 0xF0) == 0x00 || (sq & 0xF0) == 0x70; }

}  // namespace

void SeeHeapSiftDown(SEE_LIST* pList, ULONG i) {
  for (;;) {
    const ULONG l = 2 * i + 1;
    if (l >= pList->uCount) return;
    ULONG uSmallest = i;
    if (pList->rgItems[l].uVal < pList->rgItems[uSmallest].uVal) uSmallest = l;
    const ULONG r = l + 1;
    if (r < pList->uCount && pList->rgItems[r].uVal < pList->rgItems[uSmallest].uVal) {
      uSmallest = r;
    }
    if (uSmallest == i) return;
    Swap(pList, i, uSmallest);
    i = uSmallest;
  }
}

void SeeHeapSiftUp(SEE_LIST* pList, ULONG i) {
  while (i > 0) {
    const ULONG uParent = (i - 1) / 2;
    if (!(pList->rgItems[i].uVal < pList->rgItems[uParent].uVal)) return;
    Swap(pList, i, uParent);
    i = uParent;
  }
}

void SeeHeapRemove(SEE_LIST* pList, ULONG i) {
  // The last item fills the hole; it may belong below or above it (it came
  // from another branch of the heap), so it is sifted both ways from there.
  const ULONG uLast = pList->uCount - 1;
  if (i != uLast) {
    pList->rgItems[i] = pList->rgItems[uLast];
  }
  pList->uCount = uLast;
  if (i < pList->uCount) {
    SeeHeapSiftDown(pList, i);
    SeeHeapSiftUp(pList, i);
  }
}

INT See(const POSITION* pos, MOVE mv) {
  const COOR from = mv.cFrom;
  const COOR to = mv.cTo;
  const ULONG uMover = PIECE_COLOR(mv.pMoved);
  SEE_LIST list[2];
  // One gain per capture: at most every piece of both sides captures once.
  INT iGain[2 * ARRAY_LENGTH(list[0].rgItems) + 2];

  GetAttackersForSee(&list[uMover], pos, to, uMover);
  GetAttackersForSee(&list[FLIP(uMover)], pos, to, FLIP(uMover));
  for (ULONG c = BLACK; c <= WHITE; c++) {
    for (INT i = (INT)list[c].uCount / 2 - 1; i >= 0; i--) SeeHeapSiftDown(&list[c], (ULONG)i);
  }

  iGain[1] = (INT)(PIECE_VALUE(mv.pCaptured) + PIECE_VALUE(mv.pPromoted));
  INT iOnSquare = (INT)(PIECE_VALUE(mv.pMoved) + PIECE_VALUE(mv.pPromoted));
  COOR cLastCapturer = from;

  for (ULONG i = 0; i < list[uMover].uCount; i++) {
    if (list[uMover].rgItems[i].cLoc == from) {
      SeeHeapRemove(&list[uMover], i);
      break;
    }
  }
  AddXray(pos, list, from, to);

  ULONG n = 1;
  INT iSign = 1;
  ULONG uSide = uMover;
  for (;;) {
    uSide = FLIP(uSide);
    iSign = -iSign;
    SEE_LIST* pList = &list[uSide];
    if (pList->uCount == 0) break;

    bool fFound = false;
    PIECE pCapturer = EMPTY;
    for (ULONG i = 0; i < pList->uCount; i++) {
      const PIECE p = pList->rgItems[i].pPiece;
      const COOR sq = pList->rgItems[i].cLoc;
      if (IS_KING(p)) {
        // The king may take only a square the other side no longer attacks.
        if (list[FLIP(uSide)].uCount != 0) continue;
        pList->uCount = 0;
        pCapturer = p;
        cLastCapturer = sq;
        fFound = true;
        break;
      }
      // A pin ends once the pinner has left its square to capture.
      const COOR cPinner = FindPinner(pos, sq, pos->cNonPawns[uSide][0]);
      if (cPinner != ILLEGAL_COORD && cPinner != cLastCapturer) continue;
      pCapturer = p;
      cLastCapturer = sq;
      SeeHeapRemove(pList, i);
      fFound = true;
      break;
    }
    if (!fFound) break;
    if (n + 1 >= ARRAY_LENGTH(iGain)) break;

    const INT iPromo = (IS_PAWN(pCapturer) && IsLastRank(to)) ? 975 : 0;
    iGain[n + 1] = iGain[n] + iSign * (iOnSquare + iPromo);
    n++;
    iOnSquare = (INT)PIECE_VALUE(pCapturer) + iPromo;
    AddXray(pos, list, cLastCapturer, to);
  }

  for (ULONG k = n - 1; k >= 1; k--) {
    if (k & 1) {
      if (iGain[k + 1] < iGain[k]) iGain[k] = iGain[k + 1];
    } else {
      if (iGain[k + 1] > iGain[k]) iGain[k] = iGain[k + 1];
    }
  }
  return iGain[1];
}
