// Iterative deepening with aspiration windows, and the root move loop.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "game/gamelist.h"
#include "platform/types.h"

// The deepest iteration a searcher context can hold.
#define MAX_ITERATION_DEPTH (MAX_PLY_PER_SEARCH - 1)

// The aspiration window of one iteration and how often it was widened.
struct ASPIRATION_WINDOW {
  INT iAlpha;
  INT iBeta;
  ULONG uWidenings;  // 2: the failing bound is open
};
// After a pass that failed low (iScore <= iAlpha) or high: moves the failing
// bound by 150, then 375, then to the end of the scale; at once when the
// score moved more than 600 from iLastScore.  The other bound stays.
void WidenAspirationWindow(ASPIRATION_WINDOW* pWindow, INT iScore, INT iLastScore);

// Searches the prepared context from its current ply until a stop rule or
// the timer ends it.  A finished root position (mate, stalemate, material
// draw) comes back as its result without a search; otherwise the best move
// is in mvRootBest, never empty while the root has a legal move.
GAME_RESULT Iterate(SEARCHER_THREAD_CONTEXT* ctx);
// One pass over the root moves at iDepth (1/64 plies) inside the window.
// INVALID_SCORE when the search was stopped during the pass.
INT RootSearch(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth);
