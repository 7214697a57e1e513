// The main search with helper threads at its split points (run it under
// ThreadSanitizer): the shared table, history and split points together.

#include <gtest/gtest.h>

#include "board/verify.h"
#include "search/split.h"
#include "search_fixture.h"

namespace {

using search_test::ContextPtr;
using search_test::NewContext;
using search_test::ResetEngine;
using search_test::SearchRoot;

// Runs whole fixed-depth searches with four searcher threads configured, so that split points open
// in the course of a real search. SetUp sets the thread count before the helpers start and then
// installs the function that searches a split move. TearDown ends the helpers first, so that none
// is left running when the function is cleared and the engine reset.
class SearchThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    g_Options.uSearcherThreads = 4;
    ASSERT_EQ(InitializeParallelSearch(), 1u);
    g_pfnSearchSplitMove = SearchSplitMove;
  }
  void TearDown() override {
    CleanupHelperThreads();
    g_Options.uSearcherThreads = 1;
    g_pfnSearchSplitMove = nullptr;
    ResetEngine();
  }
};

TEST_F(SearchThreadsTest, HelpersJoinAndTheResultStands) {
  struct Case {
    const char* szFen;
    ULONG uDepth;
    INT iExpected;  // INVALID_SCORE: any real score
  };
  // The rook mates in 4 moves, that is 2 * 4 - 1 = 7 plies, hence the score 32767 - 7 = 32760.
  const Case kCases[] = {
      {"7k/8/8/8/5K2/8/8/6R1 w - - 0 1", 7, INFINITY_SCORE - 7},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, INVALID_SCORE},
  };
  ULONG uSplits = 0;
  for (const Case& c : kCases) {
    ContextPtr ctx = NewContext(c.szFen);
    ASSERT_NE(ctx, nullptr);
    // A helper reaches a split node by replaying moves from the root position, so the root is set
    // before each search.
    SetSplitRootPosition(&ctx->sPosition);
    const UINT64 sig = ctx->sPosition.sigNonPawn;
    const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), c.uDepth);
    EXPECT_FALSE(r.fStopped);
    if (c.iExpected != INVALID_SCORE) {
      EXPECT_EQ(r.iScore, c.iExpected) << c.szFen;
    } else {
      EXPECT_TRUE(IsValidScore(r.iScore)) << r.iScore;
    }
    EXPECT_EQ(ctx->uPly, 0u);
    EXPECT_EQ(ctx->sPosition.sigNonPawn, sig);
    EXPECT_TRUE(VerifyPosition(&ctx->sPosition));
    uSplits += ctx->sCounters.uSplitCount;
  }
  EXPECT_GT(uSplits, 0u) << "no split point was ever opened";
}

}  // namespace
