// Static exchange evaluation: the material outcome of a move on its target
// square when both sides keep capturing there with their cheapest usable
// piece and either may stop.  The board is never changed.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// The mover's gain in centipawns.  The move need not be legal (the mover's
// own pin is not tested); for a quiet move it tells whether the moved piece
// can be won on its new square.
INT See(const POSITION* pos, MOVE mv);
