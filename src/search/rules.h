// The decisions that shape the tree below a main-search node: the null move
// with its threat analysis, the per-move extensions, the internal iterative
// deepening, and the helpers that price threats and move gains for pruning.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Indexed by the null-move depth in whole plies (0..6): the null move is not
// tried when alpha is this far above the static estimate.
extern const INT g_NullMoveMargins[7];
// By piece type: the extension for a refutation of the null move that wins
// the same kind of piece as the one two plies up (-1 where never used).
extern const INT g_BotvinnikMarkoffExtension[7];
// By the child's ply: how close the static estimate must be to the last
// root score for the recapture and endgame extensions (-1: never).
extern const INT g_RecaptureWindow[MAX_PLY_PER_SEARCH];

// The null-move search of a node with null-move depth iNullDepth.  1 when the
// node may return *piScore at once; may set *pfThreat and raise the node
// extension.  A search stopped meanwhile answers 1 with INVALID_SCORE: the
// node returns it without storing anything.
FLAG TryNullMove(SEARCHER_THREAD_CONTEXT* ctx, FLAG* pfThreat, INT iAlpha, INT iBeta, INT iNullDepth,
                 INT* piNodeExtension, INT* piScore);
// After the move at list index iMoveIndex (-1 for the hash move) was made:
// adds the move's own extension to *piExtension (the node extension on
// entry), caps and damps it, and stores it in iExtend of the node's ply.
void ComputeMoveExtension(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iMoveIndex, INT iEstimate,
                          INT iDepth, INT* piExtension);
// Internal iterative deepening: rewrites the ordering scores of the node's
// list with shallower search scores.
void RescoreMovesViaSearch(SEARCHER_THREAD_CONTEXT* ctx, INT iDepth, INT iAlpha, INT iBeta);
// Value of the colour's most valuable threatened piece, 0 for none.
ULONG ThreatValue(const POSITION* pos, ULONG uColor);
// The same, counting the threatened square only when two or more threats
// were recorded.
ULONG ThreatValueMax2(const POSITION* pos, ULONG uColor);
// Material gain of the move at list index iMoveIndex (-1 for the hash move).
INT GetMoveMaterialScore(SEARCHER_THREAD_CONTEXT* ctx, INT iMoveIndex, MOVE mv);
