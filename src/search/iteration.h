// Tables that iterative deepening sets at the start of every iteration and
// the search reads while that iteration runs, and the last exact root score.
// Written only on the main thread between root passes; helpers only read.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// The depth of the running iteration, in plies.
extern ULONG g_uIterateDepth;
// A node whose quiescence ply count has reached this is not searched further.
extern ULONG g_uQsearchPlyLimit;
// Subtracted from the extension of a move made at ply p (the result kept at
// least 0): 0 below ply 2d, then 16, 32, 48, and 320 from ply 4d on.
extern INT g_iExtensionDamping[MAX_PLY_PER_SEARCH];
// Entry (remaining depth in plies - 1) is 1 where a node may be split.
extern ULONG g_fSplitDepthOk[MAX_PLY_PER_SEARCH];
// Indexed by colour: the last exact root score from that colour's view.
extern INT g_iLastRootScore[2];

// Fills the four per-iteration tables for an iteration of uDepth plies.
void SetIterationTables(ULONG uDepth);
