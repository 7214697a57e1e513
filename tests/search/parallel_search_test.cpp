// The engine's own search with helper threads: positions with one clear
// solution give the same best move and, for mates, the same mate distance
// with 1, 2, 4 and 8 searcher threads; other positions a legal move and a
// score that no abandoned split point has leaked into.
#include <gtest/gtest.h>

#include <string>

#include "board/movetext.h"
#include "search/split.h"
#include "root_driver.h"

namespace {

using search_test::MoveText;

struct SOLUTION_CASE {
  const char* szName;
  const char* szFen;
  ULONG uDepth;
  const char* szBest;  // coordinate text
  INT iScore;          // the exact score for mates, 0 when only the move is fixed
  bool fLong;          // only with VANTREL_LONG_TESTS
};

// A mate score is INFINITY_SCORE less the plies to the mate, and mate in n takes 2n - 1 plies:
// mate in two gives 3, mate in five gives 9. Both sides' mates are positive, since the score is
// from the side to move.
const SOLUTION_CASE g_SolutionCases[] = {
    {"WAC001MatesInTwo", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 7, "g3g6",
     INFINITY_SCORE - 3, false},
    {"WAC004MatesInTwo", "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", 7, "h6h7",
     INFINITY_SCORE - 3, false},
    {"WAC005BlackMatesInTwo", "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 7, "c6c4",
     INFINITY_SCORE - 3, false},
    {"WAC003WinsMaterial", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", 6, "e3g3", 0, false},
    {"WAC008WinsMaterial", "r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1", 7, "e7f7", 0, true},
    {"WAC009BlackMatesInFive", "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 7, "d6h2",
     INFINITY_SCORE - 9, true},
};

class ParallelSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, but the platform initialisation must run once per process.
    static std::once_flag s_once;
    std::call_once(s_once, [] { SystemDependentInitialization(); });
    // The split hook is a global that other fixtures set and clear, so each test installs the
    // engine's routine again.
    g_pfnSearchSplitMove = SearchSplitMove;
  }
  void TearDown() override {
    // This also stops the helpers when an ASSERT leaves the test body before its own cleanup.
    CleanupHelperThreads();
    g_Options.uSearcherThreads = 1;
  }
};

TEST_F(ParallelSearchTest, SameSolutionWithOneToEightThreads) {
  for (const SOLUTION_CASE& c : g_SolutionCases) {
    if (c.fLong && !VANTREL_LONG_TESTS) continue;
    for (ULONG uThreads : {1u, 2u, 4u, 8u}) {
      SCOPED_TRACE(std::string(c.szName) + " with " + std::to_string(uThreads) + " threads");
      // A fresh hash table and history for each thread count, so that no run can take its answer
      // from the one before.
      search_test::ResetEngine(1u << 18);
      // The thread count reaches InitializeParallelSearch only through this global, so it is set
      // first.
      g_Options.uSearcherThreads = uThreads;
      InitializeParallelSearch();
      search_test::ContextPtr ctx = search_test::NewContext(c.szFen);
      ASSERT_NE(ctx, nullptr);
      SetSplitRootPosition(&ctx->sPosition);
      const search_test::ROOT_RESULT r = search_test::SearchRoot(ctx.get(), c.uDepth);
      EXPECT_FALSE(r.fStopped);
      EXPECT_EQ(MoveText(r.mvBest), c.szBest);
      if (c.iScore != 0) {
        EXPECT_EQ(r.iScore, c.iScore);
      }
      EXPECT_GT(r.iScore, -INFINITY_SCORE);
      // Without at least one split the run would say nothing about the parallel code.
      if (uThreads > 1) {
        EXPECT_GT(ctx->sCounters.uSplitCount, 0u);
      }
      // The helpers end while the context still exists, and before the next pass starts its own
      // set.
      CleanupHelperThreads();
    }
  }
}

// Quiet middlegames and an endgame without a mate in sight.
const char* const g_OpenPositions[] = {
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
};

TEST_F(ParallelSearchTest, OtherPositionsGiveALegalMoveAndASoundScore) {
  for (const char* szFen : g_OpenPositions) {
    for (ULONG uThreads : {2u, 8u}) {
      SCOPED_TRACE(std::string(szFen) + " with " + std::to_string(uThreads) + " threads");
      search_test::ResetEngine(1u << 18);
      g_Options.uSearcherThreads = uThreads;
      InitializeParallelSearch();
      search_test::ContextPtr ctx = search_test::NewContext(szFen);
      ASSERT_NE(ctx, nullptr);
      SetSplitRootPosition(&ctx->sPosition);
      const search_test::ROOT_RESULT r = search_test::SearchRoot(ctx.get(), 8);
      EXPECT_FALSE(r.fStopped);
      EXPECT_GT(ctx->sCounters.uSplitCount, 0u);
      // The score that marks an abandoned search lies outside plus or minus INFINITY_SCORE, so a
      // leaked one fails one of these two bounds.
      EXPECT_GT(r.iScore, -MATE_SCORE_BOUND);
      EXPECT_LT(r.iScore, MATE_SCORE_BOUND);
      // Back at ply 0, the context holds the root position again, which the legality check below
      // needs. That check makes the move on the context, so it comes last.
      EXPECT_EQ(ctx->uPly, 0u);
      EXPECT_TRUE(MakeMatchingLegalMove(ctx.get(), r.mvBest)) << MoveText(r.mvBest);
      CleanupHelperThreads();
    }
  }
}

}  // namespace
