// PLACEHOLDERS for the search layer's routines that the root calls, until
// the main search, the transposition table, history and the evaluator land:
//   SearchPlaceholder            a plain material-only alpha-beta (no
//                                quiescence, no table), with the stop bit and
//                                the clock check, so the root loop can run;
//   MoveGivesCheckPlaceholder    makes the move and tests the check;
//   HashProbeBestMovePlaceholder no table: never a move (so no pondering);
//   AgeHistoryPlaceholder, AdvanceHashDatePlaceholder,
//   UpdateDynamicMoveOrderingPlaceholder  nothing to age, date or order;
//   EvalAtRootPlaceholder        the material balance of the side to move;
//   ScoreToStringPlaceholder     the score in centipawns as a number.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

INT SearchPlaceholder(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth);
FLAG MoveGivesCheckPlaceholder(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv);
MOVE HashProbeBestMovePlaceholder(const POSITION* pos);
inline void AgeHistoryPlaceholder() {}
inline void AdvanceHashDatePlaceholder() {}
inline void UpdateDynamicMoveOrderingPlaceholder(SEARCHER_THREAD_CONTEXT*, INT, INT, MOVE, ULONG) {}
INT EvalAtRootPlaceholder(SEARCHER_THREAD_CONTEXT* ctx);
const char* ScoreToStringPlaceholder(INT iScore);
