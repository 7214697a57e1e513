// The rescoring search of internal iterative deepening: search scores in
// place of the ordering scores, the best entry lifted, the entries after a
// fail high pushed down, and a list of nothing but illegal moves.
#include <gtest/gtest.h>

#include <vector>

#include "search/rules.h"
#include "search_fixture.h"

namespace {

using search_test::ContextPtr;
using search_test::NewContextAtPly1;

class RescoreTest : public search_test::DepthSixTest {
 protected:

  static std::vector<INT> Scores(const SEARCHER_THREAD_CONTEXT* ctx) {
    std::vector<INT> v;
    for (ULONG u = ctx->sMoveStack.uBegin[1]; u < ctx->sMoveStack.uEnd[1]; u++) v.push_back(ctx->sMoveStack.mvf[u].iValue);
    return v;
  }
};

constexpr ULONG LIFT = 0x40000000;

TEST_F(RescoreTest, BestEntryLiftedAboveTheOthers) {
  // Black's queen hangs: Rxd8 is the one good move.
  ContextPtr ctx = NewContextAtPly1("3q2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
  RescoreMovesViaSearch(ctx.get(), 4 * ONE_PLY, -INFINITY_SCORE, INFINITY_SCORE);
  const MOVE_STACK& stack = ctx->sMoveStack;
  ULONG uLifted = 0;
  for (ULONG u = stack.uBegin[1]; u < stack.uEnd[1]; u++) {
    if ((stack.mvf[u].iValue & LIFT) && stack.mvf[u].iValue > 0) {
      uLifted++;
      EXPECT_EQ(search_test::MoveText(stack.mvf[u].mv), "d1d8");
      EXPECT_GT(stack.mvf[u].iValue & ~LIFT, 700);
    } else {
      EXPECT_LT(stack.mvf[u].iValue, 300);
    }
  }
  EXPECT_EQ(uLifted, 1u);
  EXPECT_EQ(ctx->uPly, 1u);
}

TEST_F(RescoreTest, FailHighPushesTheRestDown) {
  ContextPtr ctx = NewContextAtPly1("3q2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
  // Any move reaches a beta this low: the first one searched ends the pass.
  RescoreMovesViaSearch(ctx.get(), 4 * ONE_PLY, -5001, -5000);
  const std::vector<INT> v = Scores(ctx.get());
  ASSERT_GT(v.size(), 2u);
  EXPECT_NE(v[0] & LIFT, 0);
  for (std::size_t i = 1; i < v.size(); i++) EXPECT_EQ(v[i], -INFINITY_SCORE) << i;
}

TEST_F(RescoreTest, OnlyIllegalMovesLeaveTheScores) {
  // Stalemate: every king move is pseudo-legal only.
  ContextPtr ctx = NewContextAtPly1("7k/8/8/8/8/1q6/8/K7 w - - 0 1");
  GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
  const std::vector<INT> before = Scores(ctx.get());
  ASSERT_EQ(before.size(), 3u);
  RescoreMovesViaSearch(ctx.get(), 4 * ONE_PLY, -INFINITY_SCORE, INFINITY_SCORE);
  std::vector<INT> after = Scores(ctx.get());
  std::vector<INT> sortedBefore = before;
  std::sort(sortedBefore.begin(), sortedBefore.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, sortedBefore) << "no entry was marked best";
}

}  // namespace
