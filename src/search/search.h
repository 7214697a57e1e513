// The main search and the quiescence search of one searcher thread, the
// node bookkeeping they share and the repetition tests.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Markers stored in a principal variation in place of a move.
#define PV_MARK_HASH 0x11118888u        // the line ends in a table score
#define PV_MARK_RECOGNIZED 0x22228888u  // a recognizer or tablebase score
#define PV_MARK_DRAW 0x33338888u        // a draw by rule, repetition or stalemate

// Scores at or beyond this size are mates (or bounds standing for them).
#define MATE_SCORE_BOUND (INFINITY_SCORE - 200)
// Mated at ply p: p - INFINITY_SCORE.
inline constexpr INT MatedInPly(ULONG uPly) { return static_cast<INT>(uPly) - INFINITY_SCORE; }
// A child score outside -INFINITY..INFINITY means its search was stopped.
inline constexpr bool IsValidScore(INT iScore) { return iScore >= -INFINITY_SCORE && iScore <= INFINITY_SCORE; }

// Loaded weights of extreme size can give evaluations anywhere in the 32-bit
// range.  The search takes them held inside the scores that are no mate, so
// that an evaluation never passes for a mate or a stopped search, and
// negating it or adding a margin cannot overflow.
inline constexpr INT ClampEvalScore(INT64 iEval) {
  constexpr INT64 LIMIT = MATE_SCORE_BOUND - 1;
  return static_cast<INT>(iEval < -LIMIT ? -LIMIT : (iEval > LIMIT ? LIMIT : iEval));
}

// The per-iteration tables that the root search sets (g_uIterateDepth,
// g_uQsearchPlyLimit, g_iExtensionDamping, g_fSplitDepthOk, g_iLastRootScore).
#include "search/iteration.h"

// ---------------------------------------------------------------- move counts

// For a node at ply p: while fewer than g_MoveCountThresholds[p] moves have
// been made, the next one is picked by score; later ones in list order.
extern ULONG g_MoveCountThresholds[MAX_PLY_PER_SEARCH];
void InitializePlyMoveThresholds();

// ---------------------------------------------------------------- the game record

// The repetition tests look past the search's root into the game's moves.
// The game layer sits above the search, so it hands these in at start-up;
// while they are null the game record counts as empty.
//   in history: 1 when sig is the key after one of the game's moves since
//   its last capture or pawn move.
using GAME_HISTORY_HOOK = FLAG (*)(UINT64 sig);
extern GAME_HISTORY_HOOK g_pfnIsInGameHistory;

// ---------------------------------------------------------------- search

// The node at the context's ply (at least 1), window (alpha, beta), depth in
// ONE_PLY units.  INVALID_SCORE (or the last child's score) when the search
// was stopped: callers test the stop bit before they trust a result.
INT Search(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth);
// Node entry shared with the quiescence search: 1 when the node's score is
// decided (in *piScore), else 0 with the window possibly narrowed.
FLAG SearchNodePrologue(SEARCHER_THREAD_CONTEXT* ctx, INT* piAlpha, INT* piBeta, INT* piScore);
FLAG IsRepetitionInSearch(SEARCHER_THREAD_CONTEXT* ctx);
FLAG IsDrawByRuleOrRepetition(SEARCHER_THREAD_CONTEXT* ctx);
// The move followed by the child's principal variation becomes the node's.
void UpdatePV(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv);
// Swaps the best remaining move (score plus history for quiet moves) of the
// current ply's list to uIndex.
void SelectBestMove(SEARCHER_THREAD_CONTEXT* ctx, ULONG uIndex);

// The main search's part of a split point: searches the move just made from
// the split node (extension, reduction, null-window search with re-search);
// start-up installs it as the split module's g_pfnSearchSplitMove.
INT SearchSplitMove(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth, INT iNodeExtend,
                    ULONG uListIndex, ULONG uMovesMade);

// ---------------------------------------------------------------- quiescence

// Quiescence search of the node at the context's ply (fail-soft).
INT QSearch(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta);
// A node whose side to move has pieces in danger: no stand pat.
INT QSearchMoveLoop(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta);
// A node whose side to move is in check: every evasion.
INT QSearchInCheck(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta);
