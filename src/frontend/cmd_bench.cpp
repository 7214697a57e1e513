// bench.
#include "frontend/cmd_bench.h"

#include "board/options.h"
#include "frontend/startup.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/think.h"

// Each row pairs a FEN with its search depth. Adding a row means raising NUM_BENCH_POSITIONS too,
// or the array does not compile.
const BENCH_POSITION g_BenchPositions[NUM_BENCH_POSITIONS] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 0", 11},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 0", 11},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 0", 13},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 0", 11},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 0", 11},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 0", 11},
};

COMMAND(BenchCommand) {
  const double dStart = SystemTimeStamp();
  UINT64 uTotal = 0;
  for (const BENCH_POSITION& b : g_BenchPositions) {
    // Leaving early still prints the totals for the positions searched so far.
    if (g_fExit.load()) break;
    PreGameReset(FALSE);
    if (!ResetGameFromFen(b.szFen)) continue;
    // Cleared for each position, so that the sum below cannot count an earlier search twice.
    g_Options.uLastSearchNodes = 0;
    g_Options.SearchDepthLimit = b.uDepth;
    // Think gets a local copy, so what it does through this pointer leaves g_RootPosition alone.
    POSITION sPos = g_RootPosition;
    Think(&sPos);
    uTotal += g_Options.uLastSearchNodes;
  }
  const double t = SystemTimeStamp() - dStart;
  Trace("Searched %llu nodes in %4.1f sec.\n", static_cast<unsigned long long>(uTotal), t);
  // The test avoids dividing by a zero time.
  Trace("BENCHMARK>> %8.1f nodes/sec\n", t > 0.0 ? static_cast<double>(uTotal) / t : 0.0);
  PreGameReset(TRUE);
}
