// PLACEHOLDER for the parallel search: there are no helper threads and no
// split points yet, so no split point is ever aborted, there are no helper
// counters to clear and no busy report to print.  Replaced by the parallel
// search's SplitAborted, ClearHelperCounters and PrintHelperBusy.
#pragma once

#include "board/context.h"
#include "platform/types.h"

inline FLAG SplitAbortedPlaceholder(const SEARCHER_THREAD_CONTEXT* /*ctx*/) { return FALSE; }
inline void ClearHelperCountersPlaceholder() {}
inline void PrintHelperBusyPlaceholder() {}
