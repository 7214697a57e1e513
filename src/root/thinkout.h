// Thinking output: the line printed for a new best move, a fail high or a
// fail low at the root, the principal variation as SAN text with its end
// markers, and the statistics block after a move.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

// Markers the search stores in a variation in place of a move.
#define PV_MARK_HASH 0x11118888u        // the rest comes from the table
#define PV_MARK_RECOGNIZED 0x22228888u  // scored by a recognizer or tablebase
#define PV_MARK_DRAW 0x33338888u        // a draw by rule or repetition

void PrintPv(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iScore, MOVE mv);
// The variation of the context's current ply in SAN, in a static buffer
// valid until the next call.  The context is left as it was.
const char* PvToText(SEARCHER_THREAD_CONTEXT* ctx);
// Appends the line of best moves that the table holds for the context's
// position, never more than uRoom characters including the terminator.
void AppendHashLineToText(SEARCHER_THREAD_CONTEXT* ctx, char* szText, ULONG uRoom);
void PrintSearchStatistics(const SEARCHER_THREAD_CONTEXT* ctx);
