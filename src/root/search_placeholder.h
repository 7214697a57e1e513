// PLACEHOLDER for the main search until it lands: a plain material-only
// alpha-beta (no quiescence, no table, no repetition test) that keeps a
// principal variation and honours the stop bit and the clock check, so the
// root loop, the timer and the protocol can run end to end.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

INT SearchPlaceholder(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth);
