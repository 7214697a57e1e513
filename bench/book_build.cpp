// Book build time from PGN: the 685 World Championship games that Debian's
// python3-networkx ships, and synthetic collections of 5,000 to 20,000
// random games that share their first few moves, to show that the build
// grows as n log n.  Run a Release build (./build.sh bench).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <algorithm>
#include <cstring>

#include <benchmark/benchmark.h>

#include "board/context.h"
#include "board/data.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/movetext.h"
#include "board/options.h"
#include "book/book.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "../tests/board/board_tables.h"

namespace {

const char* kWccArchive = "/usr/share/doc/python3-networkx/examples/drawing/chess_masters_WCC.pgn.bz2";

// The lambda runs once, on the first call, so engine start-up and the board tables are done before
// any caller parses or generates a move. Every later call returns the same directory.
std::filesystem::path WorkDirectory() {
  static std::filesystem::path s_dir = [] {
    SystemDependentInitialization();
    board_test::EnsureBoardTables();
    // mkdtemp replaces the trailing X's in place, hence a writable string rather than a literal.
    std::string sTemplate = (std::filesystem::temp_directory_path() / "vantrel-bookbench-XXXXXX").string();
    return std::filesystem::path(mkdtemp(sTemplate.data()));
  }();
  return s_dir;
}

// Random legal games; the first six plies pick among the first three
// moves so that openings repeat and survive the strain.
std::string MakeSyntheticPgn(int nGames) {
  const std::string sPath = (WorkDirectory() / ("synthetic" + std::to_string(nGames) + ".pgn")).string();
  // The game count is part of the name, so a repeated run with the same count reuses the file.
  if (std::filesystem::exists(sPath)) return sPath;
  std::ofstream f(sPath, std::ios::binary);
  // Reseeded for each file, so the 10,000-game collection begins with the same games as the
  // 5,000-game one.
  std::mt19937 rng(2222);
  auto* ctx = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  const char* rgResults[] = {"1-0", "0-1", "1/2-1/2"};
  for (int g = 0; g < nGames; g++) {
    POSITION sPos;
    ResetGameToStart();
    sPos = g_RootPosition;
    const char* szResult = rgResults[rng() % 3];
    f << "[White \"a\"]\n[Black \"b\"]\n[Result \"" << szResult << "\"]\n\n";
    for (int ply = 0; ply < 60; ply++) {
      // Resets the ply to 0, which is why the generated moves are read from range 0 below.
      InitializeSearcherContext(&sPos, ctx);
      GenerateMoves(ctx, InCheck(&sPos, sPos.uToMove) ? GENERATE_ESCAPES : GENERATE_SEARCH, MOVE{0});
      std::vector<MOVE> vLegal;
      for (ULONG u = ctx->sMoveStack.uBegin[0]; u < ctx->sMoveStack.uEnd[0]; u++) {
        const MOVE mv = ctx->sMoveStack.mvf[u].mv;
        // The generator also yields illegal moves; MakeMove's result filters them. Only a move
        // that was made is unmade, leaving the context at sPos again.
        if (MakeMove(ctx, mv)) {
          UnmakeMove(ctx, mv);
          vLegal.push_back(mv);
        }
      }
      if (vLegal.empty()) break;
      // Three choices over six plies give at most 3^6 = 729 openings, so 5,000 games must share
      // them. The empty check above keeps the modulus from being zero.
      const std::size_t uPick = ply < 6 ? rng() % std::min<std::size_t>(3, vLegal.size()) : rng() % vLegal.size();
      const MOVE mv = vLegal[uPick];
      if (sPos.uToMove == WHITE) f << (ply / 2 + 1) << ". ";
      // The SAN text needs the position before the move, so it is written ahead of MakeMove.
      f << MoveToSan(mv, &sPos) << (ply % 10 == 9 ? "\n" : " ");
      MakeMove(ctx, mv);
      sPos = ctx->sPosition;
    }
    f << szResult << "\n\n";
  }
  SystemFreeMemory(ctx);
  return sPath;
}

// One build into a fresh book; the engine's output goes to /dev/null.
void BuildOnce(benchmark::State& state, const std::string& sPgn) {
  const std::filesystem::path dir = WorkDirectory();
  if (chdir(dir.c_str()) != 0) {
    state.SkipWithError("chdir");
    return;
  }
  std::memset(static_cast<void*>(&g_Options), 0, sizeof(g_Options));
  // Must follow the memset, which would wipe the name. The relative name relies on the chdir
  // above.
  std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "bench.bin");
  for (auto _ : state) {
    std::remove("bench.bin");
    // Text still buffered here would otherwise end up in /dev/null.
    std::fflush(stdout);
    const int fdSaved = dup(1);
    const int fdNull = open("/dev/null", O_WRONLY);
    dup2(fdNull, 1);
    LearnPgnOpenings(sPgn.c_str());
    // Flushed before descriptor 1 is restored, or the engine's buffered output would reach the
    // real stdout.
    std::fflush(stdout);
    dup2(fdSaved, 1);
    close(fdNull);
    close(fdSaved);
  }
  SYSTEM_FILE_STATUS sStatus{};
  SystemStatFile("bench.bin", &sStatus);
  state.counters["records"] = static_cast<double>(sStatus.uSize / sizeof(BOOK_ENTRY));
}

void BM_BookBuildWcc(benchmark::State& state) {
  const std::string sPgn = (WorkDirectory() / "wcc.pgn").string();
  if (!std::filesystem::exists(sPgn) &&
      std::system(("bzcat " + std::string(kWccArchive) + " > '" + sPgn + "'").c_str()) != 0) {
    state.SkipWithError("the WCC games need python3-networkx");
    return;
  }
  BuildOnce(state, sPgn);
  state.counters["games"] = 685;
}

void BM_BookBuildSynthetic(benchmark::State& state) {
  // Generated before the timing loop, so writing the games is not measured.
  const std::string sPgn = MakeSyntheticPgn(static_cast<int>(state.range(0)));
  BuildOnce(state, sPgn);
  state.counters["games"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_BookBuildWcc)->Unit(benchmark::kSecond)->Iterations(3);
// With n log n growth, each doubling should take about 2.15 times as long: 2 * log(10000) /
// log(5000) is 2.16.
BENCHMARK(BM_BookBuildSynthetic)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
