// The glue to the endgame tablebases.
#pragma once

#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// 1 with the score from the side to move's view when the tablebases decide
// the context's position; 0 otherwise.
FLAG ProbeEgtb(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
