// Static evaluation speed, single thread, on a fixed set of positions:
// full-window Eval calls per second with the caches cold (both slots made to
// miss before every call, so pawns and pieces are evaluated each time) and
// warm (every call after the first of a position is an evaluation-cache
// hit), and with the evaluation cache cold but the pawn cache warm, the
// common case inside a search.  Run a Release build (./build.sh bench).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../tests/board/board_tables.h"
#include "board/context.h"
#include "board/fen.h"
#include "eval/eval.h"
#include "eval/threat.h"
#include "platform/posix.h"

namespace {

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P1PP/2NP1N2/PPP2P2/R1BQK2R w KQ - 0 8",
    "6k1/5ppp/8/P7/8/8/5PPP/R5K1 b - - 0 1",
};

enum CACHES { COLD, PAWNS_WARM, WARM };

std::vector<POSITION> LoadPositions() {
  board_test::EnsureBoardTables();
  ClearThreatTable();
  std::vector<POSITION> positions;
  for (const char* szFen : kPositions) {
    POSITION pos{};
    if (FenToPosition(&pos, szFen)) positions.push_back(pos);
  }
  return positions;
}

void RunEval(benchmark::State& state, CACHES eCaches) {
  const std::vector<POSITION> positions = LoadPositions();
  auto* ctx = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  PrepareSearcherContext(&positions[0], ctx);
  UINT64 uCalls = 0;
  for (auto _ : state) {
    for (const POSITION& pos : positions) {
      std::memcpy(static_cast<void*>(&ctx->sPosition), &pos, sizeof(POSITION));
      if (eCaches != WARM) {
        const UINT64 sig = pos.sigNonPawn ^ pos.sigPawn;
        ctx->rgEvalHash[EvalHashSlot(sig)].sig = ~sig;
      }
      if (eCaches == COLD) ctx->rgPawnHash[PawnHashSlot(pos.sigPawn)].sig = ~pos.sigPawn;
      benchmark::DoNotOptimize(Eval(ctx, -INFINITY_SCORE, INFINITY_SCORE));
      uCalls++;
    }
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(uCalls), benchmark::Counter::kIsRate);
  SystemFreeMemory(ctx);
}

void BM_EvalCachesCold(benchmark::State& state) { RunEval(state, COLD); }
void BM_EvalPawnCacheWarm(benchmark::State& state) { RunEval(state, PAWNS_WARM); }
void BM_EvalCachesWarm(benchmark::State& state) { RunEval(state, WARM); }

BENCHMARK(BM_EvalCachesCold);
BENCHMARK(BM_EvalPawnCacheWarm);
BENCHMARK(BM_EvalCachesWarm);

}  // namespace
