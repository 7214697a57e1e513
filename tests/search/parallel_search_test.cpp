// The engine's own search with helper threads: positions with one clear
// solution give the same best move and, for mates, the same mate distance
// with 1, 2, 4 and 8 searcher threads.
#include <gtest/gtest.h>

#include <string>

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
    static std::once_flag s_once;
    std::call_once(s_once, [] { SystemDependentInitialization(); });
    g_pfnSearchSplitMove = SearchSplitMove;
  }
  void TearDown() override {
    CleanupHelperThreads();
    g_Options.uSearcherThreads = 1;
  }
};

TEST_F(ParallelSearchTest, SameSolutionWithOneToEightThreads) {
  for (const SOLUTION_CASE& c : g_SolutionCases) {
    if (c.fLong && !VANTREL_LONG_TESTS) continue;
    for (ULONG uThreads : {1u, 2u, 4u, 8u}) {
      SCOPED_TRACE(std::string(c.szName) + " with " + std::to_string(uThreads) + " threads");
      search_test::ResetEngine(1u << 18);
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
      if (uThreads > 1) {
        EXPECT_GT(ctx->sCounters.uSplitCount, 0u);
      }
      CleanupHelperThreads();
    }
  }
}

}  // namespace
