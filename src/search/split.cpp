// Split points: opening one at a node, handing its moves out, collecting
// the results and closing it again.
#include "search/split.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "board/generate.h"
#include "board/move.h"
#include "platform/posix.h"
#include "search/movetimer.h"
#include "search/search.h"
#include "search/split_internal.h"

// The records, the split lock and the idle count each start a cache line
// of their own: idle helpers take the split lock every thousand polls,
// while every node of every thread reads the idle count and the records'
// terminate flags.
alignas(64) SPLIT_INFO g_SplitInfo[NUM_SPLIT_INFOS];
alignas(64) ULONG g_SplitLock;
alignas(64) std::atomic<ULONG> g_uNumIdleHelpers{0};
SPLIT_MOVE_SEARCH g_pfnSearchSplitMove = nullptr;

namespace {

// Written by the main thread between searches; read by every thread that
// opens a split point during one.
POSITION g_SplitRootPosition;

// Copies a variation from pFrom up to and including its first 0 entry, at
// most uRoom entries.
void CopyPv(MOVE* pTo, const MOVE* pFrom, ULONG uRoom) {
  for (ULONG u = 0; u < uRoom; u++) {
    pTo[u] = pFrom[u];
    if (pFrom[u].uMove == 0) break;
  }
}

// The shared moves, best first, each marked when it gives check, so that
// every thread searches them in the same order with the same flags.
void OrderAndMarkSplitMoves(SEARCHER_THREAD_CONTEXT* ctx, ULONG uFirst, ULONG uEnd) {
  MOVE_STACK_ENTRY* pList = ctx->sMoveStack.mvf;
  for (ULONG u = uFirst; u < uEnd; u++) {
    SelectBestMove(ctx, u);
    pList[u].mv.bvFlags |= MoveGivesCheck(ctx, pList[u].mv);
  }
}

void TerminateSplitPoint(SPLIT_INFO* pSplit) {
  AcquireSpinLock(&pSplit->uLock);
  std::atomic_ref<FLAG>(pSplit->fTerminate).store(1, std::memory_order_relaxed);
  pSplit->mvPv[0].uMove = 0;
  ReleaseSpinLock(&pSplit->uLock);
}

}  // namespace

// ---------------------------------------------------------------- shared words

ULONG SplitThreadCount(const SPLIT_INFO* pSplit, std::memory_order order) {
  return std::atomic_ref<ULONG>(const_cast<ULONG&>(pSplit->uNumThreadsHere)).load(order);
}

bool SplitTerminated(const SPLIT_INFO* pSplit) {
  return std::atomic_ref<FLAG>(const_cast<FLAG&>(pSplit->fTerminate)).load(std::memory_order_relaxed) != 0;
}

void CpuRelax(ULONG uSpin) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
  // On a machine with more runnable threads than processors, a spinning
  // thread can hold the processor that the thread it waits for needs: a
  // master waiting for a helper that is not running made eight threads
  // slower than one in our measurements.  Offering the processor now and
  // then costs nothing when no one else wants it.
  if (uSpin % SPINS_PER_YIELD == SPINS_PER_YIELD - 1) std::this_thread::yield();
}

void SetSplitRootPosition(const POSITION* pos) {
  std::memcpy(static_cast<void*>(&g_SplitRootPosition), pos, sizeof(POSITION));
}

// ---------------------------------------------------------------- opening

INT StartSplit(SEARCHER_THREAD_CONTEXT* ctx, INT* piAlpha, INT iBeta, INT* piBestScore,
               MOVE* pmvBest, ULONG uFirstIndex, INT iNodeExtend, INT iDepth) {
  const ULONG uPly = ctx->uPly;
  MOVE_STACK* pStack = &ctx->sMoveStack;
  const ULONG uEnd = pStack->uEnd[uPly];

  // Nothing to share, more than a record holds, or no slot left in the
  // thread's list: the node goes on with its own loop.
  if (g_pfnSearchSplitMove == nullptr || uPly == 0 || uPly >= MAX_PLY_PER_SEARCH ||
      uFirstIndex >= uEnd || uEnd - uFirstIndex > MAX_MOVES) {
    return SPLIT_DECLINED;
  }
  ULONG uSlot = 0;
  while (uSlot < NUM_SPLIT_SLOTS && ctx->pSplitInfo[uSlot] != nullptr) uSlot++;
  if (uSlot == NUM_SPLIT_SLOTS) return SPLIT_DECLINED;

  AcquireSpinLock(&g_SplitLock);
  ULONG uSplit = 0;
  while (uSplit < NUM_SPLIT_INFOS && SplitThreadCount(&g_SplitInfo[uSplit], std::memory_order_relaxed) != 0) {
    uSplit++;
  }
  if (uSplit == NUM_SPLIT_INFOS) {
    ReleaseSpinLock(&g_SplitLock);
    return SPLIT_DECLINED;
  }
  SPLIT_INFO* pSplit = &g_SplitInfo[uSplit];
  std::atomic_ref<ULONG>(pSplit->uNumThreadsHere).store(2, std::memory_order_relaxed);

  for (ULONG u = 0; u < uPly; u++) pSplit->mvPathToHere[u] = ctx->rgPlyInfo[u].mv;
  pSplit->mvPathToHere[uPly].uMove = SPLIT_PATH_END;
  std::memcpy(static_cast<void*>(&pSplit->sRootPosition), &g_SplitRootPosition, sizeof(POSITION));

  if (SearchStopped()) {
    std::atomic_ref<ULONG>(pSplit->uNumThreadsHere).store(0, std::memory_order_relaxed);
    ReleaseSpinLock(&g_SplitLock);
    return SPLIT_DECLINED;
  }

  // The record's lock is left as it is: a thread that left the previous
  // use of this record may release it late, and resetting it here could
  // make that release free a lock that someone holds.
  std::atomic_ref<FLAG>(pSplit->fTerminate).store(0, std::memory_order_relaxed);
  pSplit->uDepth = static_cast<ULONG>(iDepth);
  pSplit->iExtend = iNodeExtend;
  pSplit->iAlpha = *piAlpha;
  pSplit->iBeta = iBeta;
  pSplit->iPositional = ctx->iPositional;
  pSplit->fAvoidNullmove = ctx->fAvoidNullmove;
  pSplit->fVerifyNullmove = ctx->fVerifyNullmove;
  pSplit->uQsearchPly = ctx->uQsearchPly;
  pSplit->uQsearchNodes = ctx->uQsearchNodes;
  pSplit->uQcheckPlies = ctx->uQcheckPlies;
  pSplit->fStandPat[0] = ctx->fStandPat[0];
  pSplit->fStandPat[1] = ctx->fStandPat[1];
  pSplit->mvBest = *pmvBest;
  pSplit->iBestScore = *piBestScore;
  std::memset(&pSplit->sCounters, 0, sizeof(COUNTERS));
  pSplit->mvPv[0].uMove = 0;

  pSplit->uAlreadyDone = uFirstIndex - pStack->uBegin[uPly] + 1;
  const ULONG uOldBegin = pStack->uBegin[uPly];
  pStack->uBegin[uPly] = uFirstIndex;

  OrderAndMarkSplitMoves(ctx, uFirstIndex, uEnd);
  const ULONG uNumMoves = uEnd - uFirstIndex;
  std::memcpy(pSplit->mvf, &pStack->mvf[uFirstIndex], uNumMoves * sizeof(MOVE_STACK_ENTRY));
  pSplit->uNumMoves = uNumMoves;
  pSplit->uRemainingMoves = uNumMoves;
  pSplit->uOnMove = 0;

  // Recruit every idle helper.  The release store publishes the filled
  // record to the helper, which polls its index with acquire loads.
  AcquireSpinLock(&pSplit->uLock);
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    std::atomic_ref<INT> iIndex(g_pHelperThreads[u].iSplitIndex);
    if (iIndex.load(std::memory_order_relaxed) != HELPER_IDLE) continue;
    std::atomic_ref<ULONG>(pSplit->uNumThreadsHere).fetch_add(1, std::memory_order_relaxed);
    g_uNumIdleHelpers.fetch_sub(1, std::memory_order_relaxed);
    iIndex.store(static_cast<INT>(uSplit), std::memory_order_release);
  }
  ReleaseSpinLock(&pSplit->uLock);
  ReleaseSpinLock(&g_SplitLock);

  ctx->pSplitInfo[uSlot] = pSplit;
  ctx->sCounters.uSplitCount++;

  SearchAtSplitPoint(ctx, uSplit);

  // Every helper must be out before the record can be freed or reused,
  // whatever else happens (also on the exit flag).  Taking the lock once
  // afterwards waits for the last leaver's release.
  for (ULONG uSpin = 0; SplitThreadCount(pSplit, std::memory_order_acquire) != 1; uSpin++) CpuRelax(uSpin);
  AcquireSpinLock(&pSplit->uLock);
  ReleaseSpinLock(&pSplit->uLock);

  if (SplitTerminated(pSplit)) ctx->sCounters.uSplitsTerminated++;
  ctx->sCounters.uBetaCutoffs = pSplit->sCounters.uBetaCutoffs;
  ctx->sCounters.uBetaCutoffsOnFirstMove = pSplit->sCounters.uBetaCutoffsOnFirstMove;
  ctx->pSplitInfo[uSlot] = nullptr;

  const INT iOldAlpha = *piAlpha;
  AcquireSpinLock(&g_SplitLock);
  ctx->sCounters.uNodeCount = pSplit->sCounters.uNodeCount;
  *piBestScore = pSplit->iBestScore;
  *pmvBest = pSplit->mvBest;
  if (iOldAlpha < *piBestScore && *piBestScore < iBeta) {
    CopyPv(&ctx->rgPlyInfo[uPly].mvPv[uPly], pSplit->mvPv, MAX_PLY_PER_SEARCH - uPly);
  }
  *piAlpha = pSplit->iAlpha;
  std::atomic_ref<ULONG>(pSplit->uNumThreadsHere).store(0, std::memory_order_relaxed);
  ReleaseSpinLock(&g_SplitLock);

  pStack->uBegin[uPly] = uOldBegin;

  // A split point ended by the stop bit or by an outer split point's fail
  // high holds a partial result: the node must not learn from it.
  if (SearchStopped() || SplitAborted(ctx)) return INVALID_SCORE;
  return *piBestScore;
}

// ---------------------------------------------------------------- working

void SearchAtSplitPoint(SEARCHER_THREAD_CONTEXT* ctx, ULONG uSplit) {
  SPLIT_INFO* pSplit = &g_SplitInfo[uSplit];
  // These fields are filled before the record is published and never
  // change while threads work at it.
  ctx->fAvoidNullmove = pSplit->fAvoidNullmove;
  ctx->fVerifyNullmove = pSplit->fVerifyNullmove;
  ctx->uQsearchPly = pSplit->uQsearchPly;
  ctx->uQsearchNodes = pSplit->uQsearchNodes;
  ctx->uQcheckPlies = pSplit->uQcheckPlies;
  ctx->fStandPat[0] = pSplit->fStandPat[0];
  ctx->fStandPat[1] = pSplit->fStandPat[1];
  const INT iBeta = pSplit->iBeta;
  const ULONG uDepth = pSplit->uDepth;
  const INT iNodeExtend = pSplit->iExtend;
  const ULONG uAlreadyDone = pSplit->uAlreadyDone;
  const ULONG uBegin = ctx->sMoveStack.uBegin[ctx->uPly];

  for (;;) {
    ULONG uIndex = 0;
    INT iAlpha = 0;
    INT iBest = 0;
    const MOVE mv = GetNextSplitMove(uSplit, &uIndex, &iAlpha, &iBest);
    if (mv.uMove == 0) break;
    if (!MakeMove(ctx, mv)) continue;
    const INT iScore =
        g_pfnSearchSplitMove(ctx, iAlpha, iBeta, uDepth, iNodeExtend, uBegin + uIndex, uAlreadyDone + uIndex + 1);
    UnmakeMove(ctx, mv);
    if (SplitTerminated(pSplit) || SearchStopped()) break;
    if (SplitAborted(ctx)) {
      // A split point above this one failed high: this thread's result
      // here means nothing, and the threads that work only under this
      // split point must unwind too.
      TerminateSplitPoint(pSplit);
      break;
    }
    if (iScore > iBest) UpdateSplitPointBest(ctx, iScore, uSplit, mv);
  }
  LeaveSplitPoint(ctx, uSplit);
}

MOVE GetNextSplitMove(ULONG uSplit, ULONG* puIndex, INT* piAlpha, INT* piBestScore) {
  SPLIT_INFO* pSplit = &g_SplitInfo[uSplit];
  MOVE mv{0};
  AcquireSpinLock(&pSplit->uLock);
  if (!SplitTerminated(pSplit) && pSplit->uRemainingMoves > 0) {
    *puIndex = pSplit->uOnMove;
    mv = pSplit->mvf[pSplit->uOnMove].mv;
    pSplit->uOnMove++;
    pSplit->uRemainingMoves--;
  }
  *piAlpha = pSplit->iAlpha;
  *piBestScore = pSplit->iBestScore;
  ReleaseSpinLock(&pSplit->uLock);
  return mv;
}

void UpdateSplitPointBest(SEARCHER_THREAD_CONTEXT* ctx, INT iScore, ULONG uSplit, MOVE mv) {
  SPLIT_INFO* pSplit = &g_SplitInfo[uSplit];
  AcquireSpinLock(&pSplit->uLock);
  if (!SplitTerminated(pSplit) && iScore > pSplit->iBestScore) {
    pSplit->iBestScore = iScore;
    pSplit->mvBest = mv;
    if (iScore > pSplit->iAlpha) {
      if (iScore >= pSplit->iBeta) {
        std::atomic_ref<FLAG>(pSplit->fTerminate).store(1, std::memory_order_relaxed);
        pSplit->mvPv[0].uMove = 0;
      } else {
        pSplit->iAlpha = iScore;
        UpdatePV(ctx, mv);
        const ULONG uPly = ctx->uPly;
        CopyPv(pSplit->mvPv, &ctx->rgPlyInfo[uPly].mvPv[uPly], MAX_PLY_PER_SEARCH - uPly);
      }
    }
  }
  ReleaseSpinLock(&pSplit->uLock);
}

void LeaveSplitPoint(SEARCHER_THREAD_CONTEXT* ctx, ULONG uSplit) {
  SPLIT_INFO* pSplit = &g_SplitInfo[uSplit];
  AcquireSpinLock(&pSplit->uLock);
  pSplit->sCounters.uNodeCount += ctx->sCounters.uNodeCount;
  pSplit->sCounters.uBetaCutoffs += ctx->sCounters.uBetaCutoffs;
  pSplit->sCounters.uBetaCutoffsOnFirstMove += ctx->sCounters.uBetaCutoffsOnFirstMove;
  std::atomic_ref<ULONG>(pSplit->uNumThreadsHere).fetch_sub(1, std::memory_order_release);
  ReleaseSpinLock(&pSplit->uLock);
}

FLAG SplitAborted(const SEARCHER_THREAD_CONTEXT* ctx) {
  for (const SPLIT_INFO* pSplit : ctx->pSplitInfo) {
    if (pSplit != nullptr) return SplitTerminated(pSplit) ? 1 : 0;
  }
  return 0;
}
