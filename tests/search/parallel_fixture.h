// A small fixed-depth alpha-beta over material that offers split points the
// way the engine's search does, so that the split machinery runs with real
// helper threads, real move generation and real make/unmake.  Its result at
// the root of a full window is the minimax value, whatever the threads do.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "board/board_fixture.h"
#include "board/context.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/options.h"
#include "platform/posix.h"
#include "search/movetimer.h"
#include "search/split.h"

namespace parallel_test {

// Calls of the split-move routine that are still running, over all threads.
inline std::atomic<int> g_iSplitMovesRunning{0};
// When set, the split-move routine of a helper thread first waits this many
// milliseconds: a slow helper that the master has to wait for.
inline std::atomic<int> g_iHelperDelayMs{0};

inline bool IsAbort(INT i) { return i < -INFINITY_SCORE || i > INFINITY_SCORE; }

struct TOY_RESULT {
  INT iScore;
  MOVE mvBest;
};

INT ToySearch(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth);

inline INT ToySplitMove(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth, INT, ULONG,
                        ULONG) {
  g_iSplitMovesRunning.fetch_add(1);
  if (ctx->uThreadNumber != 0 && g_iHelperDelayMs.load() != 0) {
    const double dEnd = SystemTimeStamp() + g_iHelperDelayMs.load() / 1000.0;
    while (SystemTimeStamp() < dEnd) {
    }
  }
  const INT iScore = -ToySearch(ctx, -iBeta, -iAlpha, uDepth - ONE_PLY);
  g_iSplitMovesRunning.fetch_sub(1);
  return iScore;
}

// The node at ctx->uPly with uDepth (in ONE_PLY units) still to go.
inline INT ToySearch(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth) {
  ctx->sCounters.uNodeCount++;
  if (SearchStopped() || SplitAborted(ctx)) return INVALID_SCORE;
  POSITION* pos = &ctx->sPosition;
  if (uDepth < ONE_PLY) return pos->iMaterialBalance[pos->uToMove];

  const ULONG uPly = ctx->uPly;
  const bool fInCheck = InCheck(pos, pos->uToMove);
  GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, g_mvNone);
  MOVE_STACK* pStack = &ctx->sMoveStack;
  INT iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  ULONG uMade = 0;
  for (ULONG u = pStack->uBegin[uPly]; u < pStack->uEnd[uPly]; u++) {
    if (uPly > 0 && uMade >= 2 && g_uNumIdleHelpers.load(std::memory_order_relaxed) != 0 &&
        pStack->uEnd[uPly] - u > 3) {
      const INT iSplit = StartSplit(ctx, &iAlpha, iBeta, &iBest, &mvBest, u, 0, uDepth);
      if (iSplit != SPLIT_DECLINED) {
        if (IsAbort(iSplit)) return iSplit;
        ctx->rgPlyInfo[uPly].mvBest = mvBest;
        return iBest;
      }
    }
    const MOVE mv = pStack->mvf[u].mv;
    if (!MakeMove(ctx, mv)) continue;
    uMade++;
    const INT iScore = -ToySearch(ctx, -iBeta, -iAlpha, uDepth - ONE_PLY);
    UnmakeMove(ctx, mv);
    if (SearchStopped() || SplitAborted(ctx)) return iScore;
    if (iScore > iBest) {
      iBest = iScore;
      mvBest = mv;
      ctx->rgPlyInfo[uPly].mvBest = mv;
      if (iScore > iAlpha) iAlpha = iScore;
      if (iScore >= iBeta) {
        ctx->sCounters.uBetaCutoffs++;
        return iBest;
      }
    }
  }
  if (uMade == 0) return fInCheck ? static_cast<INT>(uPly) - INFINITY_SCORE : 0;
  return iBest;
}

// Owns a searching context and the helper threads of one test.
class ParallelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { SystemDependentInitialization(); });
  }

  void SetUp() override {
    board_test::EnsureBoardTables();
    ctx_ = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    g_pfnSearchSplitMove = ToySplitMove;
    g_iHelperDelayMs = 0;
  }

  void TearDown() override {
    CleanupHelperThreads();
    g_pfnSearchSplitMove = nullptr;
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    g_iHelperDelayMs = 0;
    SystemFreeMemory(ctx_);
  }

  static void StartHelpers(ULONG uThreads) {
    g_Options.uSearcherThreads = uThreads;
    InitializeParallelSearch();
  }

  // Prepares the context for a search of the position, as the root does.
  void Prepare(const char* szFen) {
    root_ = board_test::Fen(szFen);
    PrepareSearcherContext(&root_, ctx_);
    SetSplitRootPosition(&root_);
  }

  // A full-window search of the prepared position to uPlies.
  TOY_RESULT SearchRoot(ULONG uPlies) {
    const INT iScore = ToySearch(ctx_, -INFINITY_SCORE, INFINITY_SCORE, uPlies * ONE_PLY);
    return {iScore, ctx_->rgPlyInfo[0].mvBest};
  }

  SEARCHER_THREAD_CONTEXT* ctx_ = nullptr;
  POSITION root_{};
};

}  // namespace parallel_test
