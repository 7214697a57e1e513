// Move-ordering memories of earlier cut-offs: the history table (moved piece
// by target square) and the cut-off statistics per move, both shared by all
// searcher threads under one spin lock, and the killer moves, which live in
// each thread's own context.
#pragma once

#include <atomic>

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// [moved piece code][0x88 to-square].  Only columns 0..119 are aged and
// rescaled; every entry stays below 2^24.  Written under g_HistoryLock,
// read without it (HistoryValue).
extern ULONG g_History[14][128];

// One word per move index (the move's low 17 bits: from, to and the moved
// piece's colour): cut-offs in the low half, tries in the high half.  Both
// start at 1.  Written under g_HistoryLock, read without it.
#define CUTOFF_STATS_ENTRIES (1u << 17)
#define CUTOFF_STATS_INDEX(mv) ((mv).uMove & (CUTOFF_STATS_ENTRIES - 1))
extern ULONG g_MoveCutoffStats[CUTOFF_STATS_ENTRIES];

extern ULONG g_HistoryLock;

inline ULONG HistoryValue(MOVE mv) {
  return std::atomic_ref<ULONG>(g_History[mv.pMoved][mv.cTo]).load(std::memory_order_relaxed);
}

struct CUTOFF_STATS {
  ULONG uCutoffs;
  ULONG uTries;
};
inline CUTOFF_STATS ReadCutoffStats(MOVE mv) {
  const ULONG u = std::atomic_ref<ULONG>(g_MoveCutoffStats[CUTOFF_STATS_INDEX(mv)]).load(std::memory_order_relaxed);
  return {u & 0xFFFFu, u >> 16};
}

// At start-up: the lock free, then ClearHistory.  Returns 1.
FLAG InitializeHistory();
// History all 0; both statistics fields of every move 1.
void ClearHistory();
// Before each search: every history entry halved.  The statistics stay.
void AgeHistory();
// A move that cut off at the depth (in ONE_PLY units): history credit, and
// above three plies a cut-off and a try in its statistics.
void HistoryIncrement(INT iDepth, MOVE mv);
// A quiet move searched before the cut-off move: history debit and a try.
void HistoryDecrement(INT iDepth, MOVE mv);
// After a cut-off or a new best move at the context's ply: killers, the
// history credit of the move and the debits of the quiet moves before it
// in the ply's list (uListPositionAfter: its list index + 1; 0 when the
// move is not from the list, and nothing is debited).
void UpdateDynamicMoveOrdering(SEARCHER_THREAD_CONTEXT* ctx, INT iDepth, INT iScore, MOVE mv,
                               ULONG uListPositionAfter);
// Records a killer of the context's ply: the row for nodes in check when the
// move escapes check, else the ordinary row (flagged when it found a mate).
void RecordKillerMove(SEARCHER_THREAD_CONTEXT* ctx, ULONG uPly, MOVE mv, INT iScore);
// Cut-offs * 100 / tries of the move, in whole percent (0 without tries).
ULONG HistorySuccessRate(MOVE mv);
