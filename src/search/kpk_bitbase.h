// King and pawn against king: which positions the pawn's side wins, for
// either side to move, from a small table solved once by retrograde
// analysis.  Read-only after it is built, so any thread may read it.
#pragma once

#include "platform/types.h"

// Builds the table if it is not built yet; the lookup builds it as well,
// so calling this at start-up only moves the work there.
void InitializeKpkBitbase();

// The side with the pawn (uStrong) wins with best play.  Squares are 0x88;
// the pawn stands on ranks 2..7 for its side and the three squares differ.
FLAG KpkWins(ULONG uStrong, COOR cStrongKing, COOR cPawn, COOR cWeakKing, ULONG uToMove);
