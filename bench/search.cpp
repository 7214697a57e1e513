// Main-search speed, one thread: nodes per second and the time to a fixed
// depth over a fixed set of positions, each searched from a fresh engine
// state (empty table, cleared history) with the fixed-depth root loop of
// the search tests.  Run a Release build (./build.sh bench).

#include <benchmark/benchmark.h>

#include "../tests/search/root_driver.h"

namespace {

void RunSearch(benchmark::State& state, const char* szFen, ULONG uDepth) {
  UINT64 uNodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    search_test::ResetEngine(1u << 20);  // a 16 MB table
    search_test::ContextPtr ctx = search_test::NewContext(szFen);
    state.ResumeTiming();
    if (ctx == nullptr) {
      state.SkipWithError("FEN refused");
      return;
    }
    const search_test::ROOT_RESULT r = search_test::SearchRoot(ctx.get(), uDepth);
    benchmark::DoNotOptimize(r);
    uNodes += ctx->sCounters.uNodeCount;
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(uNodes), benchmark::Counter::kIsRate);
  state.counters["nodes"] =
      benchmark::Counter(static_cast<double>(uNodes), benchmark::Counter::kAvgIterations);
}

void BM_SearchStartDepth8(benchmark::State& state) {
  RunSearch(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8);
}
void BM_SearchKiwipeteDepth6(benchmark::State& state) {
  RunSearch(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6);
}
void BM_SearchEndgameDepth12(benchmark::State& state) {
  RunSearch(state, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 12);
}
void BM_SearchMiddlegameDepth6(benchmark::State& state) {
  RunSearch(state, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 6);
}

BENCHMARK(BM_SearchStartDepth8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchKiwipeteDepth6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchEndgameDepth12)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchMiddlegameDepth6)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
