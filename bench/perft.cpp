// Perft speed, single thread: the nodes the engine's perft counts (every
// node, which is every move made plus the root) per second, and the leaves.
// Run a Release build (./build.sh bench); the target is 25 million nodes/s.

#include <benchmark/benchmark.h>

#include "../tests/board/perft_helper.h"

namespace {

void RunPerft(benchmark::State& state, const char* szFen, ULONG uDepth) {
  perft::ContextPtr ctx = perft::NewContext(szFen);
  if (ctx == nullptr) {
    state.SkipWithError("FEN refused");
    return;
  }
  UINT64 uTotal = 0;
  UINT64 uLeaves = 0;
  for (auto _ : state) {
    const perft::COUNTS counts = perft::Perft(ctx.get(), uDepth);
    uTotal += counts.uTotal;
    uLeaves += counts.uLeaves;
    benchmark::DoNotOptimize(counts);
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(uTotal), benchmark::Counter::kIsRate);
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(uLeaves), benchmark::Counter::kIsRate);
}

void BM_PerftStartDepth6(benchmark::State& state) {
  RunPerft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6);
}

void BM_PerftKiwipeteDepth5(benchmark::State& state) {
  RunPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
}

BENCHMARK(BM_PerftStartDepth6)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_PerftKiwipeteDepth5)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
