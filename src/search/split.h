// The parallel search: split points that a searcher thread opens at a node
// of its search, the helper threads that join them, and the helpers'
// busy-time statistics.
//
// Locks: g_SplitLock first, then a split point's own uLock, never the other
// way round and never together with any other lock of the engine.  Waiting
// is busy spinning everywhere.
#pragma once

#include <atomic>

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

#define NUM_SPLIT_INFOS 20
#define MAX_HELPER_THREADS 63
// Ends mvPathToHere.
#define SPLIT_PATH_END 0x1DDD8888u
// StartSplit opened no split point: the node goes on with its own loop.
// Outside the score range, and distinct from INVALID_SCORE (an abort).
#define SPLIT_DECLINED ((INT)0x8001)
// HELPER_THREAD.iSplitIndex of a helper waiting for work, and of one that
// has seen the exit flag and will take no more (it stays counted among the
// idle helpers, so that quit's wait for idle helpers ends).
#define HELPER_IDLE (-1)
#define HELPER_ENDING (-2)

struct SPLIT_INFO {
  ULONG uLock;
  // 0 free; 2 when claimed (its master), +1 per helper that joins, -1 per
  // thread that leaves; 1 once every helper has left.  Polled by the master
  // without a lock: every access goes through std::atomic_ref.
  ULONG uNumThreadsHere;
  // 1 after a fail high; read without a lock by every thread below it.
  FLAG fTerminate;
  ULONG uRemainingMoves;
  ULONG uOnMove;
  ULONG uNumMoves;
  ULONG uAlreadyDone;             // moves of the node made before the split, plus 1
  MOVE_STACK_ENTRY mvf[MAX_MOVES];  // the moves to share, best first, checks marked
  POSITION sRootPosition;         // ply 0 of the master's search
  MOVE mvPathToHere[MAX_PLY_PER_SEARCH];  // ply 0 .. p - 1, then SPLIT_PATH_END
  ULONG uDepth;
  INT iExtend;
  INT iAlpha;
  INT iBeta;
  INT iPositional;
  FLAG fAvoidNullmove;
  FLAG fVerifyNullmove;
  ULONG uQsearchPly;
  ULONG uQsearchNodes;
  ULONG uQcheckPlies;
  FLAG fStandPat[2];
  MOVE mvBest;
  INT iBestScore;
  COUNTERS sCounters;             // sums of uNodeCount, uBetaCutoffs, uBetaCutoffsOnFirstMove
  MOVE mvPv[MAX_PLY_PER_SEARCH];  // variation from the split node, entry 0 its first move
};

struct HELPER_THREAD {
  ULONG uThreadId;
  // The split point the helper works at, -1 when idle.  Written under
  // g_SplitLock with a release store once the split point is filled; the
  // helper polls it with acquire loads.
  INT iSplitIndex;
  SEARCHER_THREAD_CONTEXT sContext;
  UINT64 uIdleCycles;             // atomic_ref: the helper adds, the main thread clears and reads
  UINT64 uBusyCycles;
  // 1 once the helper has ended and touches its record no more.
  FLAG fEnded;
};

extern SPLIT_INFO g_SplitInfo[NUM_SPLIT_INFOS];
extern ULONG g_SplitLock;
extern ULONG g_uNumHelperThreads;
extern HELPER_THREAD* g_pHelperThreads;
// Helpers with iSplitIndex -1; changed under g_SplitLock, read without it.
extern std::atomic<ULONG> g_uNumIdleHelpers;

// ---------------------------------------------------------------- threads

// With uSearcherThreads of 2 or more: clears the split points and starts
// uSearcherThreads - 1 helpers, each with its own context, waiting for work.
// 1 when helpers were started, 0 for a single thread.  A thread that cannot
// be created is fatal.
FLAG InitializeParallelSearch();

// Ends every helper (they leave on the exit flag or on this request while
// idle), waits until each has ended, then frees their records; helper count
// 0.  Returns 1.
FLAG CleanupHelperThreads();

// The body of helper thread i.  Returns 0 when it ends.
ULONG HelperThreadLoop(ULONG uIndex);

// Under g_SplitLock: both busy-time counters of every helper to 0.
void ClearHelperCounters();

// Prints each helper's busy share.
void PrintHelperBusy();

// Rebuilds the split node in a helper's context: the root position, the
// path replayed with MakeMove (a move it refuses is fatal), the shared moves
// as the node's list.  The context then stands at the split node.
void LoadSplitNode(SEARCHER_THREAD_CONTEXT* ctx, const SPLIT_INFO* pSplit);

// The position at ply 0 of the search being started; helpers rebuild split
// nodes from it.  Set by whoever starts a search, before the search runs.
void SetSplitRootPosition(const POSITION* pos);

// ---------------------------------------------------------------- split points

// Offers the rest of the node's list, from uFirstIndex on, to the idle
// helpers and searches it together with them.  The node's best score after
// the split point (alpha, best score and best move updated, the node's
// variation copied when the score is inside the old window);
// INVALID_SCORE when the split point was abandoned by the stop bit or by a
// fail high above it (return it at once, learn nothing from it); or
// SPLIT_DECLINED when no split point was opened (none free, all slots of
// the thread in use, the remaining moves do not fit a record, the stop bit
// set) -- the node then goes on with its own loop.
INT StartSplit(SEARCHER_THREAD_CONTEXT* ctx, INT* piAlpha, INT iBeta, INT* piBestScore,
               MOVE* pmvBest, ULONG uFirstIndex, INT iNodeExtend, INT iDepth);

// Takes moves from split point uSplit until none is left or it is
// terminated, searches them and reports improvements; leaves it on return.
void SearchAtSplitPoint(SEARCHER_THREAD_CONTEXT* ctx, ULONG uSplit);

// The next move to search (0 when none is left or the split point is
// terminated), with its index in mvf and the split point's alpha and best
// score, read in the same locked step.
MOVE GetNextSplitMove(ULONG uSplit, ULONG* puIndex, INT* piAlpha, INT* piBestScore);

// Reports a move's score to the split point: a new best score, a raised
// alpha with the thread's variation, or a fail high that terminates it.
void UpdateSplitPointBest(SEARCHER_THREAD_CONTEXT* ctx, INT iScore, ULONG uSplit, MOVE mv);

// Adds the thread's node and cut-off counts to the split point and leaves.
void LeaveSplitPoint(SEARCHER_THREAD_CONTEXT* ctx, ULONG uSplit);

// 1 when the first split point in the thread's list is terminated.
FLAG SplitAborted(const SEARCHER_THREAD_CONTEXT* ctx);

// ---------------------------------------------------------------- the search's part

// Searches one move of a split point; the move has been made in ctx (the
// context stands one ply below the split node).  Returns the move's score
// from the split node's side (or an abort value outside -32767..32767).
// uListIndex is the move's position in the thread's list of the split node,
// uMovesMade the number of moves of the node made with it.
using SPLIT_MOVE_SEARCH = INT (*)(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta,
                                  ULONG uDepth, INT iNodeExtend, ULONG uListIndex,
                                  ULONG uMovesMade);
// Set by the main search; null means nothing can search at a split point,
// and StartSplit declines.
extern SPLIT_MOVE_SEARCH g_pfnSearchSplitMove;
