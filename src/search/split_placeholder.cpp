// PLACEHOLDER for the parallel search, until it is built: there are no
// helper threads, so no split is ever offered, and no split point exists to
// be terminated.
#include "search/split.h"

ULONG g_uNumIdleHelpers = 0;

INT StartSplit(SEARCHER_THREAD_CONTEXT*, INT*, INT, INT*, MOVE*, ULONG, INT, INT) { return INVALID_SCORE; }

FLAG SplitAborted(const SEARCHER_THREAD_CONTEXT*) { return 0; }
