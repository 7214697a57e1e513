// Split points with real helper threads: results that do not depend on the
// number of threads, the cases where a split is declined, fail highs, the
// stop bit, the master's wait and the helpers' rebuilding of the node.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "board/movetext.h"
#include "parallel_fixture.h"
#include "search/split_internal.h"

namespace parallel_test {
namespace {

// Drives StartSplit through a small root search with one to eight threads, and directly at a
// single node. The direct tests prepare a position, play to the node, generate its moves and split
// from a chosen move index; they then look at the score, the window, the counters and the threads
// left behind. What happens to a shared move depends on g_pfnSearchSplitMove, which the tests
// replace to raise a flag or to copy the live split record. The copy in g_Captured lets
// LoadSplitNode be tested on a second context, without a running helper.
struct SEARCH_CASE {
  const char* szName;
  const char* szFen;
  ULONG uPlies;
};

// The names matter: the thread-count test picks the cases with a known mate score by "MatesInOne"
// and "WhiteMatesInTwo". A renamed case would still run but lose its score check.
const SEARCH_CASE g_SearchCases[] = {
    {"WhiteMatesInOne", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3},
    {"BlackMatesInOne", "6k1/8/8/8/8/8/r6r/4K3 b - - 0 1", 3},
    {"WhiteMatesInTwo", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 4},
    {"Opening", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 4},
    {"Middlegame", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 4},
};

TEST_F(ParallelTest, ResultDoesNotDependOnTheThreadCount) {
  for (const SEARCH_CASE& c : g_SearchCases) {
    TOY_RESULT sSerial{};
    // The single thread must come first, because its result is the reference that the later rounds
    // are compared with.
    for (ULONG uThreads : {1u, 2u, 4u, 8u}) {
      SCOPED_TRACE(std::string(c.szName) + " with " + std::to_string(uThreads) + " threads");
      StartHelpers(uThreads);
      Prepare(c.szFen);
      const TOY_RESULT sResult = SearchRoot(c.uPlies);
      if (uThreads == 1) {
        sSerial = sResult;
        EXPECT_EQ(ctx_->sCounters.uSplitCount, 0u);
      } else {
        EXPECT_GT(ctx_->sCounters.uSplitCount, 0u);
        EXPECT_EQ(sResult.iScore, sSerial.iScore);
        EXPECT_EQ(sResult.mvBest.uMove, sSerial.mvBest.uMove);
      }
      // A finished search leaves no split move running and no thread counted at a split point,
      // whatever the number of helpers.
      EXPECT_EQ(g_iSplitMovesRunning.load(), 0);
      for (const SPLIT_INFO& s : g_SplitInfo) EXPECT_EQ(SplitThreadCount(&s, std::memory_order_relaxed), 0u);
      CleanupHelperThreads();
    }
    if (std::string(c.szName).find("MatesInOne") != std::string::npos) {
      // Mate at ply 1 scores 32767 - 1 = 32766; mate in two moves comes at ply 3 and scores 32764.
      EXPECT_EQ(sSerial.iScore, INFINITY_SCORE - 1);
    }
    if (std::string(c.szName) == "WhiteMatesInTwo") {
      EXPECT_EQ(sSerial.iScore, INFINITY_SCORE - 3);
    }
  }
}

// Plays moves given in coordinate text ("null" for a null move) in ctx.
void Play(SEARCHER_THREAD_CONTEXT* ctx, std::initializer_list<const char*> moves) {
  for (const char* sz : moves) {
    if (std::strcmp(sz, "null") == 0) {
      ASSERT_TRUE(MakeMove(ctx, MOVE{0}));
    } else {
      // A failed ASSERT leaves Play but not the calling test, which goes on at a shallower ply. A
      // caller that depends on the depth has to check uPly itself.
      ASSERT_TRUE(MakeMatchingLegalMove(ctx, CoordinateToMove(sz, &ctx->sPosition))) << sz;
    }
  }
}

// The context at a node of ply 1 with its moves generated, ready to split.
void EnterNode(SEARCHER_THREAD_CONTEXT* ctx) {
  Play(ctx, {"e2e4"});
  GenerateMoves(ctx, GENERATE_SEARCH, g_mvNone);
}

// Each case spoils one condition a split needs. pfnRestore undoes changes to the global split
// points; the context is prepared anew, the split function set again and the stop bit cleared by
// the test loop itself.
struct DECLINE_CASE {
  const char* szName;
  void (*pfnArrange)(SEARCHER_THREAD_CONTEXT* ctx);
  void (*pfnRestore)();
};

// Stands in the thread's slots as a non-null pointer; its contents play no part in the case.
SPLIT_INFO g_DummySplit;

const DECLINE_CASE g_DeclineCases[] = {
    {"AllSplitPointsInUse",
     [](SEARCHER_THREAD_CONTEXT*) {
       for (SPLIT_INFO& s : g_SplitInfo) s.uNumThreadsHere = 2;
     },
     [] {
       for (SPLIT_INFO& s : g_SplitInfo) s.uNumThreadsHere = 0;
     }},
    {"AllSlotsOfTheThreadInUse",
     [](SEARCHER_THREAD_CONTEXT* ctx) {
       for (SPLIT_INFO*& p : ctx->pSplitInfo) p = &g_DummySplit;
     },
     [] {}},
    {"MoreMovesThanARecordHolds",
     [](SEARCHER_THREAD_CONTEXT* ctx) {
       MOVE_STACK* pStack = &ctx->sMoveStack;
       // The split starts two moves after uBegin, so this end leaves MAX_MOVES + 1 moves to share,
       // one more than a record can take.
       pStack->uEnd[1] = pStack->uBegin[1] + 2 + MAX_MOVES + 1;
     },
     [] {}},
    {"StopBitSet", [](SEARCHER_THREAD_CONTEXT*) { SetSearchStopFlag(); }, [] {}},
    {"NothingCanSearch", [](SEARCHER_THREAD_CONTEXT*) { g_pfnSearchSplitMove = nullptr; }, [] {}},
};

TEST_F(ParallelTest, DeclinedSplitLeavesTheNodeAsItWas) {
  StartHelpers(4);
  for (const DECLINE_CASE& c : g_DeclineCases) {
    SCOPED_TRACE(c.szName);
    Prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EnterNode(ctx_);
    // Set before pfnArrange, since the last case clears it again.
    g_pfnSearchSplitMove = ToySplitMove;
    const ULONG uBegin = ctx_->sMoveStack.uBegin[1];
    c.pfnArrange(ctx_);
    // Read after pfnArrange, because one case moves the end of the list; uBegin is left alone by
    // all of them.
    const ULONG uEnd = ctx_->sMoveStack.uEnd[1];
    INT iAlpha = -100, iBest = -200;
    MOVE mvBest{0};
    EXPECT_EQ(StartSplit(ctx_, &iAlpha, 100, &iBest, &mvBest, uBegin + 2, 0, 2 * ONE_PLY), SPLIT_DECLINED);
    EXPECT_EQ(iAlpha, -100);
    EXPECT_EQ(iBest, -200);
    EXPECT_EQ(ctx_->sMoveStack.uBegin[1], uBegin);
    EXPECT_EQ(ctx_->sMoveStack.uEnd[1], uEnd);
    EXPECT_EQ(ctx_->sCounters.uSplitCount, 0u);
    // Four threads are the main thread and three helpers. All three must still be idle, so a
    // declined split may not have claimed any of them.
    EXPECT_EQ(g_uNumIdleHelpers.load(), 3u);
    for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
      EXPECT_EQ(std::atomic_ref<INT>(g_pHelperThreads[u].iSplitIndex).load(), HELPER_IDLE);
    }
    c.pfnRestore();
    // A stop bit left over from its own case would make the next split decline for the wrong
    // reason.
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    for (const SPLIT_INFO& s : g_SplitInfo) EXPECT_EQ(SplitThreadCount(&s, std::memory_order_relaxed), 0u);
  }
}

TEST_F(ParallelTest, SplitWithoutHelpersIsSearchedByItsMaster) {
  Prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EnterNode(ctx_);
  const ULONG uFirst = ctx_->sMoveStack.uBegin[1] + 2;
  // Black has 20 replies to 1.e4. The first two are left out as if already searched, so 18 are
  // shared and the node count must rise by 18.
  const ULONG uShared = ctx_->sMoveStack.uEnd[1] - uFirst;
  const UINT64 uNodesBefore = ctx_->sCounters.uNodeCount;
  INT iAlpha = -INFINITY_SCORE, iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  // One ply to go: every shared move (all legal here) is one leaf node.
  const INT iScore = StartSplit(ctx_, &iAlpha, INFINITY_SCORE, &iBest, &mvBest, uFirst, 0, ONE_PLY);
  EXPECT_EQ(iScore, 0);  // no capture is possible after 1.e4
  EXPECT_EQ(iBest, 0);
  EXPECT_NE(mvBest.uMove, 0u);
  EXPECT_EQ(ctx_->sCounters.uNodeCount, uNodesBefore + uShared);
  EXPECT_EQ(ctx_->sCounters.uSplitCount, 1u);
  EXPECT_EQ(ctx_->sCounters.uSplitsTerminated, 0u);
}

// The main thread's first split move sets a flag while slow helpers are
// still searching theirs; the master must still wait for all of them.
template <int kWhat>
INT FlagOnMasterMove(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth, INT iExtend,
                     ULONG uIndex, ULONG uMade) {
  // Thread 0 is the main thread. It raises the flag before searching its move, while helpers go
  // straight to the toy search.
  if (ctx->uThreadNumber == 0) {
    if (kWhat == 0) g_fExit.store(1);
    if (kWhat == 1) SetSearchStopFlag();
  }
  return ToySplitMove(ctx, iAlpha, iBeta, uDepth, iExtend, uIndex, uMade);
}

TEST_F(ParallelTest, MasterWaitsForEveryHelperEvenOnTheExitFlag) {
  StartHelpers(4);
  Prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EnterNode(ctx_);
  g_iHelperDelayMs = 30;
  g_pfnSearchSplitMove = FlagOnMasterMove<0>;
  const ULONG uFirst = ctx_->sMoveStack.uBegin[1] + 2;
  const ULONG uShared = ctx_->sMoveStack.uEnd[1] - uFirst;
  const UINT64 uNodesBefore = ctx_->sCounters.uNodeCount;
  INT iAlpha = -INFINITY_SCORE, iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  const INT iScore = StartSplit(ctx_, &iAlpha, INFINITY_SCORE, &iBest, &mvBest, uFirst, 0, ONE_PLY);
  // Read directly after StartSplit returns: a helper still inside its delayed move would show up
  // here as a running split move.
  EXPECT_EQ(g_iSplitMovesRunning.load(), 0);
  EXPECT_EQ(SplitThreadCount(&g_SplitInfo[0], std::memory_order_relaxed), 0u);
  // The exit flag stops nothing by itself: the split point ran to its end.
  EXPECT_EQ(iScore, 0);
  // The total matches although helpers may have searched some of the moves, so their nodes must be
  // added to the master's counter before StartSplit returns.
  EXPECT_EQ(ctx_->sCounters.uNodeCount, uNodesBefore + uShared);
  CleanupHelperThreads();
  // The flag is global. It is lowered once the helpers are gone, so that none of them sees it
  // change and the next test finds it clear.
  g_fExit.store(0);
}

TEST_F(ParallelTest, StopBitAbandonsTheSplitPoint) {
  StartHelpers(4);
  Prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EnterNode(ctx_);
  g_iHelperDelayMs = 5;
  g_pfnSearchSplitMove = FlagOnMasterMove<1>;
  INT iAlpha = -INFINITY_SCORE, iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  const INT iScore =
      StartSplit(ctx_, &iAlpha, INFINITY_SCORE, &iBest, &mvBest, ctx_->sMoveStack.uBegin[1] + 2, 0, 3 * ONE_PLY);
  // INVALID_SCORE tells an abandoned split point from a finished one; under the exit flag alone
  // the same node ends with a real score of 0. The master still has to wait for the helpers here.
  EXPECT_EQ(iScore, INVALID_SCORE);
  EXPECT_EQ(g_iSplitMovesRunning.load(), 0);
  EXPECT_EQ(SplitThreadCount(&g_SplitInfo[0], std::memory_order_relaxed), 0u);
}

TEST_F(ParallelTest, FailHighTerminatesTheSplitPoint) {
  StartHelpers(4);
  Prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EnterNode(ctx_);
  // Every move scores far above beta.
  INT iAlpha = -30001, iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  // The window is one point wide, from -30001 to -30000, so the first finished move already
  // reaches beta. The score may lie above beta, which is why a range is checked instead of one
  // value.
  const INT iScore = StartSplit(ctx_, &iAlpha, -30000, &iBest, &mvBest, ctx_->sMoveStack.uBegin[1] + 2, 0, 3 * ONE_PLY);
  EXPECT_GE(iScore, -30000);
  EXPECT_LE(iScore, INFINITY_SCORE);
  EXPECT_EQ(iBest, iScore);
  EXPECT_NE(mvBest.uMove, 0u);
  // Several threads may reach beta at nearly the same time, yet the termination is counted once.
  EXPECT_EQ(ctx_->sCounters.uSplitsTerminated, 1u);
  EXPECT_EQ(g_iSplitMovesRunning.load(), 0);
}

// ---------------------------------------------------------------- rebuilding

SPLIT_INFO g_Captured;

// Copies the record from inside a split move, while the split point is still in use. An empty
// g_Captured means nothing has been taken yet, so a test must zero it first; later moves then
// leave the first copy alone. It reads entry 0, the one a single split point is expected to
// occupy.
INT CaptureSplitPoint(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, ULONG uDepth, INT iExtend,
                      ULONG uIndex, ULONG uMade) {
  if (ctx->uThreadNumber == 0 && g_Captured.uNumMoves == 0) {
    std::memcpy(static_cast<void*>(&g_Captured), &g_SplitInfo[0], sizeof(SPLIT_INFO));
  }
  return ToySplitMove(ctx, iAlpha, iBeta, uDepth, iExtend, uIndex, uMade);
}

TEST_F(ParallelTest, HelperRebuildsTheSplitNodeFromTheRootPosition) {
  // En passant, a null move, a promotion that captures and checks, a king
  // escaping the check, castling: then the split node, black to move.
  Prepare("r3k2r/pPpp1ppp/8/3Pp3/8/8/PPP2PPP/R3K2R w KQkq e6 0 1");
  Play(ctx_, {"d5e6", "null", "b7a8q", "e8e7", "e1g1"});
  // Catches a Play that stopped early, since every index below relies on ply 5.
  ASSERT_EQ(ctx_->uPly, 5u);
  GenerateMoves(ctx_, GENERATE_SEARCH, g_mvNone);
  std::memset(static_cast<void*>(&g_Captured), 0, sizeof(g_Captured));
  g_pfnSearchSplitMove = CaptureSplitPoint;
  const ULONG uFirst = ctx_->sMoveStack.uBegin[5] + 2;
  INT iAlpha = -INFINITY_SCORE, iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  StartSplit(ctx_, &iAlpha, INFINITY_SCORE, &iBest, &mvBest, uFirst, 0, ONE_PLY);
  ASSERT_NE(g_Captured.uNumMoves, 0u);

  SEARCHER_THREAD_CONTEXT* pHelper =
      static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  PrepareSearcherContext(nullptr, pHelper);
  LoadSplitNode(pHelper, &g_Captured);
  EXPECT_EQ(pHelper->uPly, 5u);
  // Compares the position byte for byte, which is stricter than comparing signatures: any field
  // that the replay leaves different fails, even with the same men on the board.
  EXPECT_EQ(std::memcmp(&pHelper->sPosition, &ctx_->sPosition, sizeof(POSITION)), 0);
  for (ULONG u = 0; u < 5; u++) {
    EXPECT_EQ(pHelper->rgPlyInfo[u].mv.uMove, ctx_->rgPlyInfo[u].mv.uMove) << u;
    EXPECT_EQ(pHelper->rgPlyInfo[u].sig, ctx_->rgPlyInfo[u].sig) << u;
  }
  const ULONG uShared = ctx_->sMoveStack.uEnd[5] - uFirst;
  ASSERT_EQ(pHelper->sMoveStack.uEnd[5] - pHelper->sMoveStack.uBegin[5], uShared);
  for (ULONG u = 0; u < uShared; u++) {
    // The helper's list holds just the shared moves and starts at index 0 of its stack, while in
    // the master's stack they start at uFirst.
    EXPECT_TRUE(IS_SAME_MOVE(pHelper->sMoveStack.mvf[u].mv, ctx_->sMoveStack.mvf[uFirst + u].mv)) << u;
  }
  // Two moves lie before uFirst, and the copy was taken during the master's first shared move: 2 +
  // 1 = 3.
  EXPECT_EQ(g_Captured.uAlreadyDone, 3u);
  SystemFreeMemory(pHelper);
}

TEST_F(ParallelTest, SharedMovesAreMarkedWhenTheyGiveCheck) {
  // White to move at ply 1 after 1...f6: Qh5+ is the one checking move.
  Prepare("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2");
  Play(ctx_, {"f7f6"});
  GenerateMoves(ctx_, GENERATE_SEARCH, g_mvNone);
  std::memset(static_cast<void*>(&g_Captured), 0, sizeof(g_Captured));
  g_pfnSearchSplitMove = CaptureSplitPoint;
  INT iAlpha = -INFINITY_SCORE, iBest = -INFINITY_SCORE;
  MOVE mvBest{0};
  // Splitting at uBegin puts every move of the node into the record, so the count below covers
  // them all and would also notice a quiet move marked by mistake.
  StartSplit(ctx_, &iAlpha, INFINITY_SCORE, &iBest, &mvBest, ctx_->sMoveStack.uBegin[1], 0, ONE_PLY);
  ULONG uChecks = 0;
  for (ULONG u = 0; u < g_Captured.uNumMoves; u++) {
    const MOVE mv = g_Captured.mvf[u].mv;
    if (IS_CHECKING_MOVE(mv)) {
      uChecks++;
      EXPECT_STREQ(MoveToCoordinate(mv), "d1h5");
    }
  }
  EXPECT_EQ(uChecks, 1u);
}

using ParallelDeathTest = ParallelTest;

TEST_F(ParallelDeathTest, PathThatCannotBeReplayedIsFatal) {
  // The king may not step onto the rook's file.
  std::memset(static_cast<void*>(&g_Captured), 0, sizeof(g_Captured));
  g_Captured.sRootPosition = board_test::Fen("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
  // 0x14 is e7: row 1 counted from the eighth rank, file 4. The rook on e2 attacks that square
  // along the open file, so the replayed move is illegal.
  g_Captured.mvPathToHere[0].uMove = MAKE_MOVE(E8, 0x14, BLACK_KING, EMPTY, EMPTY, 0);  // Ke8-e7
  // A zero move in a path is a null move, so the end needs a mark of its own; the zeroed entries
  // after it cannot serve as one.
  g_Captured.mvPathToHere[1].uMove = SPLIT_PATH_END;
  SEARCHER_THREAD_CONTEXT* pHelper =
      static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  PrepareSearcherContext(nullptr, pHelper);
  // The panic happens in a child process, so this one goes on and frees the context. The expected
  // text includes the source position of the panic and must be updated when that code moves.
  EXPECT_EXIT(LoadSplitNode(pHelper, &g_Captured), testing::ExitedWithCode(255),
              "PANIC 0x1 [^\n]*\nLocation: split at line 219");
  SystemFreeMemory(pHelper);
}

}  // namespace
}  // namespace parallel_test
