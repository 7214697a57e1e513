// Thinking output: the line printed for a new best move, a fail high or a
// fail low at the root, the principal variation as SAN text with its end
// markers, and the statistics block after a move.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

// The variation's end markers (PV_MARK_HASH, PV_MARK_RECOGNIZED, PV_MARK_DRAW).
#include "search/search.h"

void PrintPv(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iScore, MOVE mv);
// The variation of the context's current ply in SAN, in a static buffer
// valid until the next call.  The context is left as it was.
const char* PvToText(SEARCHER_THREAD_CONTEXT* ctx);
// Appends the line of best moves that the table holds for the context's
// position, never more than uRoom characters including the terminator.
void AppendHashLineToText(SEARCHER_THREAD_CONTEXT* ctx, char* szText, ULONG uRoom);
void PrintSearchStatistics(const SEARCHER_THREAD_CONTEXT* ctx);
