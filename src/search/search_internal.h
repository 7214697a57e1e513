// Pieces that the main search, the quiescence search and the split-point
// move search share.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// The recognizer answer for the context's position (RECOGNIZED_*), when both
// sides have at most three pieces and one is registered for their classes.
ULONG ProbeRecognizer(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
// Whether a recognizer's answer settles a node with the window; an exact
// score inside it becomes the node's variation marker.
bool RecognizedScoreSettles(SEARCHER_THREAD_CONTEXT* ctx, ULONG uCode, INT iScore, INT iAlpha, INT iBeta);
// The cheap static score of a node: the full evaluation near the root,
// deeper the evaluation cache (when fUseCache) or material plus the last
// positional part.
INT StaticEstimate(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, bool fUseCache);
// The late-move reduction rule for the move just made from the node.
bool IsReducibleMove(const SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth, ULONG uMovesMade, MOVE mv,
                     INT iExtension);
// Searches the move just made from the node with the given extension
// (negative: reduced): a full window, or a null window with a re-search;
// a reduced move that fails high again at the unreduced depth.
INT SearchMadeMove(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth, INT iExtension, bool fFullWindow);
