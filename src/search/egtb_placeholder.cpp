// PLACEHOLDER for the tablebase glue, until it is built: no position is in
// the tablebases.
#include "search/egtb.h"

FLAG ProbeEgtb(SEARCHER_THREAD_CONTEXT*, INT*) { return 0; }
