// Parallel speed-up: the time to search the bench positions to a fixed
// depth with 1, 2, 4 and 8 searcher threads, one run each in the same
// sitting.  Run a Release build (./build.sh bench); the aim is at least 5x
// at 8 threads.  Besides the time it reports the nodes that the searches
// counted (a split point's master takes over its helpers' counts).
// VANTREL_BENCH_DEPTH overrides the depth (default 10).  The table has
// 64 MB, so that the threads share more than the engine's 1 MB default.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "board/options.h"
#include "frontend/cmd_bench.h"
#include "frontend/startup.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/think.h"
#include "search/split.h"

namespace {

ULONG BenchDepth() {
  const char* sz = std::getenv("VANTREL_BENCH_DEPTH");
  const long l = sz != nullptr ? std::strtol(sz, nullptr, 10) : 0;
  return l > 0 && l < 64 ? static_cast<ULONG>(l) : 10;
}

void StartEngineOnce() {
  static bool s_fStarted = false;
  if (s_fStarted) return;
  s_fStarted = true;
  SystemDependentInitialization();
  char szProgram[] = "bench_parallel";
  char szLog[] = "--logfile";
  char szBook[] = "--book";
  char szNone[] = "-";
  char szHash[] = "--hash";
  char szSize[] = "64m";
  char* argv[] = {szProgram, szLog, szNone, szBook, szNone, szHash, szSize, nullptr};
  InitializeEngine(7, argv);
}

void UseThreads(ULONG uThreads) {
  CleanupHelperThreads();
  g_Options.uSearcherThreads = uThreads;
  InitializeParallelSearch();
}

void BM_BenchPositionsToFixedDepth(benchmark::State& state) {
  StartEngineOnce();
  const ULONG uThreads = static_cast<ULONG>(state.range(0));
  UseThreads(uThreads);
  const ULONG uDepth = BenchDepth();
  UINT64 uNodes = 0;
  for (auto _ : state) {
    for (const BENCH_POSITION& b : g_BenchPositions) {
      PreGameReset(FALSE);
      if (!ResetGameFromFen(b.szFen)) {
        state.SkipWithError("bench position refused");
        return;
      }
      g_Options.Xboard = 1;
      g_Options.PostLines = 0;
      g_Options.VerbosePosting = 0;
      g_Options.ePlayMode = MODE_FORCE;
      g_Options.eClockMode = CLOCK_DISABLED;
      g_Options.SearchDepthLimit = uDepth;
      g_Options.uLastSearchNodes = 0;
      POSITION sPos = g_RootPosition;
      Think(&sPos);
      uNodes += g_Options.uLastSearchNodes;
    }
  }
  state.counters["threads"] = static_cast<double>(uThreads);
  state.counters["depth"] = static_cast<double>(uDepth);
  state.counters["nodes"] = static_cast<double>(uNodes);
  UseThreads(1);
}

BENCHMARK(BM_BenchPositionsToFixedDepth)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
