// The search's view of the parallel search: offering a node's remaining
// moves to idle helper threads, and noticing that a split point above the
// thread has been cut off.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Helper threads waiting for work; read without a lock.
extern ULONG g_uNumIdleHelpers;

// Shares the moves of the current ply's list from uMoveIndex on.  The node's
// best score after the split point, or INVALID_SCORE when none was opened.
INT StartSplit(SEARCHER_THREAD_CONTEXT* ctx, INT* piAlpha, INT iBeta, INT* piBestScore, MOVE* pmvBest,
               ULONG uMoveIndex, INT iNodeExtension, INT iDepth);
// 1 when the first split point the thread works under has been terminated.
FLAG SplitAborted(const SEARCHER_THREAD_CONTEXT* ctx);
