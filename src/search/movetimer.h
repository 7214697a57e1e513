// The move timer: the limits of the running search and the flag word whose
// stop bit ends it.  It lives with the search because every searcher thread
// reads the stop bit; the root layer fills the limits and runs the clock
// check, which the search reaches through a hook set at start-up.
#pragma once

#include "board/context.h"
#include "platform/types.h"

// The bits of MOVE_TIMER.bvFlags.
#define TIMER_SEARCHING_FIRST_MOVE 0x001u
#define TIMER_RESOLVING_FAIL_LOW 0x004u
#define TIMER_RESOLVING_FAIL_HIGH 0x008u
#define TIMER_MANY_FAIL_LOWS 0x200u
#define TIMER_STOP_SEARCHING 0x400u

struct MOVE_TIMER {
  double SearchStartedTime;
  double dSearchEndTime;
  double SearchSoftTimeLimit;   // absolute; -1.0: no time limits
  double SearchHardTimeLimit;
  ULONG SearchNodesBetweenTimeCheck;
  ULONG bvFlags;                // changed only by atomic OR / AND
};

extern MOVE_TIMER g_MoveTimer;

// Sets the stop bit (an atomic OR): every search loop returns at once.
void SetSearchStopFlag();

// The stop bit, read with a relaxed load (searcher threads poll it).
bool SearchStopped();

// The periodic clock check of a running search (polls the input, compares
// the limits, may set the stop bit).  Set by the root layer at start-up;
// null means no check.
using CHECK_SEARCH_CLOCK_HOOK = FLAG (*)(SEARCHER_THREAD_CONTEXT* ctx);
extern CHECK_SEARCH_CLOCK_HOOK g_pfnCheckSearchClock;
