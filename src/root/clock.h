// The move timer's limits: the budget of a search from the engine's clock,
// the periodic clock check inside a search, and the time text of its
// messages.  The timer record itself and the stop bit are in
// search/movetimer.h.
#pragma once

#include "board/context.h"
#include "search/movetimer.h"
#include "platform/types.h"

// Fills the timer for a search of uSide's move.  fAlreadySearching (a ponder
// hit) keeps the start time and the flags of the running search, so the time
// already spent pondering counts against the new limits.
void SetMoveTimer(FLAG fAlreadySearching, ULONG uSide);
// A search without time limits (pondering, analysis).
void ClearMoveTimer();
// Run every SearchNodesBetweenTimeCheck + 1 nodes of a thread: the main
// thread handles pending input, then the limits are compared.  1 when the
// search is stopped (or the thread's split point was aborted).
FLAG CheckSearchClock(SEARCHER_THREAD_CONTEXT* ctx);
// "mm:ss.mmm", or "hh:mm:ss.mmm" from one hour on, in a static buffer that
// is valid until the next call.
const char* TimeToString(double dSeconds);

