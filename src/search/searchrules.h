// The decisions that shape the tree below a main-search node: the null-move
// search with its zugzwang verification and threat analysis, the per-move
// extensions with their cap and damping, internal iterative deepening by
// the rescoring search, and the pricing of threatened pieces.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// Value of the colour's most valuable threatened (or trapped) piece in the
// threat table's entry for the position; 0 for none.
ULONG ThreatValue(const POSITION* pos, ULONG uColor);
// The same, but the threatened square counts only when two or more threats
// were recorded.
ULONG ThreatValueMax2(const POSITION* pos, ULONG uColor);
