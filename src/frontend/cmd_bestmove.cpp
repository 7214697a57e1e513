// bestmove: a test suite from the middle games of a PGN file.  Each position
// before a game move 21 to 59 is searched for three seconds; where the game
// goes on, the position, the move played and the engine's choice become
// script lines.
#include <atomic>
#include <cstdio>

#include "board/context.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/options.h"
#include "frontend/cmd_bench.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"
#include "root/game_state_guard.h"
#include "root/iterate.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/movetimer.h"
#include "search/split.h"

namespace {

constexpr double BESTMOVE_SECONDS = 3.0;

void _SearchGameMove(SEARCHER_THREAD_CONTEXT* ctx, const GAME_MOVE* p) {
  POSITION sPos;
  if (!FenToPosition(&sPos, p->szFen)) return;
  PrepareSearcherContext(&sPos, ctx);
  g_Options.ThinkingNow = 1;
  g_Options.PonderingNow = 0;
  g_Options.fPonderHit = 0;
  AgeHistory();
  IncrementHashDate();
  g_MoveTimer.SearchNodesBetweenTimeCheck = 0xFFF;
  g_MoveTimer.SearchStartedTime = SystemTimeStamp();
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
  g_MoveTimer.SearchSoftTimeLimit = g_MoveTimer.SearchStartedTime + BESTMOVE_SECONDS;
  g_MoveTimer.SearchHardTimeLimit = g_MoveTimer.SearchStartedTime + BESTMOVE_SECONDS;
  g_Options.SearchDepthLimit = MAX_PLY_PER_SEARCH - 1;
  ClearHelperCounters();
  SetSplitRootPosition(&sPos);
  const GAME_RESULT sResult = Iterate(ctx);
  if (sResult.eResult != RESULT_IN_PROGRESS) return;
  Trace("setboard %s\n", p->szFen);
  Trace("gmmove %s\n", TextOrNull(p->szSan));
  // A pass cut off by the timer before its first move came back leaves the
  // root variation empty, though the search has its best move: that move
  // is the engine's choice.  Only a search without any move prints (null).
  MOVE mvChoice = ctx->rgPlyInfo[0].mvPv[0];
  if (mvChoice.uMove == 0) mvChoice = ctx->mvRootBest;
  Trace("solution %s\n", TextOrNull(MoveToSan(mvChoice, &sPos)));
}

}  // namespace

COMMAND(BestmoveCommand) {
  if (argc < 2) {
    Trace("Error (missing filename)\n");
    return;
  }
  const char* szFile = argv[1];
  if (!SystemDoesFileExist(szFile)) {
    Trace("BestmoveCommand: file \"%s\" doesn't exist.\n", szFile);
    return;
  }
  SYSTEM_FILE_STATUS sStatus{};
  if (SystemStatFile(szFile, &sStatus) != 0) {
    Trace("Stat failed.\n");
    return;
  }
  // Only a regular file: a FIFO would block the open and a device such as
  // /dev/zero never ends.
  std::FILE* pFile = SystemOpenRegularFileForReading(szFile);
  if (pFile == nullptr) {
    Trace("BestmoveCommand: error reading file \"%s\".\n", szFile);
    return;
  }
  // The games replace the game record and every search sets its own depth
  // limit: the user's game and limits come back afterwards.
  const GAME_STATE_GUARD keepGame;
  SEARCHER_THREAD_CONTEXT* ctx =
      static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  const FLAG fPostLines = g_Options.PostLines;
  g_Options.PostLines = 0;

  while (!g_fExit.load()) {
    char* szGame = ReadNextPgnGame(pFile);
    if (szGame == nullptr) break;
    const long lPos = std::ftell(pFile);
    std::printf("(%5.2f%% done)\r", sStatus.uSize > 0 && lPos > 0
                                        ? 100.0 * static_cast<double>(lPos) / static_cast<double>(sStatus.uSize)
                                        : 0.0);
    std::fflush(stdout);
    if (LoadPgnGame(szGame)) {
      for (ULONG n = 0; !g_fExit.load(); n++) {
        const GAME_MOVE* p = GetNthGameMove(n);
        if (p == nullptr) break;
        if (p->uNumber < 21 || p->uNumber > 59 || p->szFen == nullptr) continue;
        _SearchGameMove(ctx, p);
      }
    }
    SystemFreeMemory(szGame);
  }
  std::fclose(pFile);
  SystemFreeMemory(ctx);
  g_Options.PostLines = fPostLines;
}
