// Searcher threads evaluate at the same time, each in its own context; they
// share only the weights (read), the threat table (locked) and LastEval
// (relaxed atomic).  Run it under ThreadSanitizer (./build.sh test-tsan Eval).
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "board/options.h"
#include "eval_fixture.h"

namespace {

TEST(EvalThreadsTest, ContextsOnSeveralThreadsGiveTheSingleThreadScores) {
  const char* const kFens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::vector<INT> expected;
  {
    auto ctx = eval_test::NewContext();
    for (const char* szFen : kFens) {
      ASSERT_TRUE(eval_test::Load(ctx.get(), szFen));
      expected.push_back(Eval(ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta));
    }
  }
  constexpr int kThreads = 4;
  std::vector<eval_test::ContextPtr> contexts;
  for (int t = 0; t < kThreads; t++) contexts.push_back(eval_test::NewContext());
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      SEARCHER_THREAD_CONTEXT* ctx = contexts[t].get();
      for (int round = 0; round < 200; round++) {
        const std::size_t i = static_cast<std::size_t>(round + t) % std::size(kFens);
        POSITION pos{};
        FenToPosition(&pos, kFens[i]);
        // Cold caches for every evaluation, so every term runs.
        InitializeSearcherContext(&pos, ctx);
        ctx->rgEvalHash[EvalHashSlot(pos.sigNonPawn ^ pos.sigPawn)].sig = ~(pos.sigNonPawn ^ pos.sigPawn);
        ctx->rgPawnHash[PawnHashSlot(pos.sigPawn)].sig = ~pos.sigPawn;
        if (Eval(ctx, eval_test::kFullAlpha, eval_test::kFullBeta) != expected[i]) mismatches[t]++;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  const INT iLast = std::atomic_ref<INT>(g_Options.LastEval).load(std::memory_order_relaxed);
  EXPECT_NE(std::find(expected.begin(), expected.end(), iLast), expected.end());
}

}  // namespace
