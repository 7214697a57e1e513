// The evaluator's side of the threat table: recording threatened and trapped
// pieces.  The table itself and its readers are in board/threat_table.h.
#pragma once

#include "board/chess.h"
#include "board/threat_table.h"
#include "platform/types.h"

// Records the piece on the square as threatened for its colour.
void RecordThreat(const POSITION* pos, COOR cSquare);
// Records the piece on the square as trapped for its colour.
void RecordTrappedPiece(const POSITION* pos, COOR cSquare);
