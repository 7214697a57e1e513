// Static exchange evaluation: the material outcome of a move on its target
// square when both sides keep capturing there with their cheapest usable
// piece and either may stop.  The board is never changed.
#pragma once

#include "board/chess.h"
#include "board/generate.h"
#include "platform/types.h"

// The mover's gain in centipawns.  The move need not be legal (the mover's
// own pin is not tested); for a quiet move it tells whether the moved piece
// can be won on its new square.
INT See(const POSITION* pos, MOVE mv);

// The attacker lists are min-heaps on uVal: restore the order below / above
// item i.
void SeeHeapSiftDown(SEE_LIST* pList, ULONG i);
void SeeHeapSiftUp(SEE_LIST* pList, ULONG i);
// Removes item i and keeps the heap order (the last item fills the hole and
// is sifted from there in whichever direction it belongs).
void SeeHeapRemove(SEE_LIST* pList, ULONG i);
