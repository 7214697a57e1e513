#include "root/think.h"

#include <atomic>
#include <cstdio>

#include "board/fen.h"
#include "board/move.h"
#include "board/movetext.h"
#include "board/options.h"
#include "book/book.h"
#include "platform/posix.h"
#include "root/frontend_hooks.h"
#include "root/iterate.h"
#include "root/testsuite.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/split.h"
#include "root/thinkout.h"
#include "search/iteration.h"

SEARCHER_THREAD_CONTEXT g_ThinkContext;
SEARCHER_THREAD_CONTEXT g_PonderContext;
ULONG g_uResignCount;

namespace {

// Searches in a row whose score stayed below the threshold before the
// engine resigns.
constexpr ULONG RESIGN_AFTER = 3;

// The result found in the predicted position, and that position's key.
GAME_RESULT g_sPonderedResult;
UINT64 g_uPonderedKey;
bool g_fPonderedResultHeld = false;
// The last Ponder became the engine's own search and played its move.
bool g_fPonderPlayedTheReply = false;

// Book misses in a row stop the probes; a test problem is searched.
MOVE ProbeBook(const POSITION* pos) {
  // After three misses in a row nothing here resets the count, since the reset needs a successful
  // probe.
  if (g_uBookProbeFailures >= 3 || TestProblemLoaded() || g_Options.BookFileName[0] == '\0') {
    return MOVE{0};
  }
  const MOVE mv = BookMove(pos, BOOK_CHOOSE_MOVE);
  if (mv.uMove != 0) {
    g_uBookProbeFailures = 0;
  } else {
    g_uBookProbeFailures++;
  }
  return mv;
}

// Relaxed order makes the store itself atomic but orders no other memory around it.
void ClearTimerFlags() { std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0, std::memory_order_relaxed); }

// A comment longer than the field is cut to fit.
GAME_RESULT MakeResult(INT eResult, const char* szComment) {
  GAME_RESULT s = ResultInProgress();
  s.eResult = eResult;
  std::snprintf(s.szComment, sizeof(s.szComment), "%s", szComment);
  return s;
}

}  // namespace

GAME_RESULT Think(POSITION* pos) {
  SEARCHER_THREAD_CONTEXT* ctx = &g_ThinkContext;
  PrepareSearcherContext(pos, ctx);
  // MakeTheMove plays nothing unless this is 1, so it must be set before either path below reaches
  // it.
  g_Options.ThinkingNow = 1;
  ClearTimerFlags();
  g_Options.PonderingNow = 0;
  g_Options.fPonderHit = 0;

  char* szFen = PositionToFen(&ctx->sPosition);
  if (szFen != nullptr) {
    Trace("The root position is: %s\n", szFen);
    SystemFreeMemory(szFen);
  }

  AgeHistory();
  IncrementHashDate();

  const MOVE mvBook = ProbeBook(pos);
  // A book move goes through mvRootBest like a searched one, so MakeTheMove handles both; no timer
  // is set and no search runs.
  if (mvBook.uMove != 0) {
    ctx->mvRootBest = mvBook;
    MakeTheMove(ctx);
    return GameOverCheckOfGamePosition();
  }

  const ULONG uSide = pos->uToMove;
  SetMoveTimer(FALSE, uSide);
  SetSplitRootPosition(pos);
  ClearHelperCounters();
  GAME_RESULT sResult = Iterate(ctx);
  if (sResult.eResult != RESULT_IN_PROGRESS) return sResult;

  if (g_Options.ResignThreshold != 0 && g_iLastRootScore[uSide] < g_Options.ResignThreshold) {
    g_uResignCount++;
    if (g_uResignCount < RESIGN_AFTER) return sResult;
    Trace("tellics resign\n");
    return uSide == WHITE ? MakeResult(RESULT_BLACK_WINS, "white resigned")
                          : MakeResult(RESULT_WHITE_WINS, "black resigned");
  }
  g_uResignCount = 0;

  MakeTheMove(ctx);
  return GameOverCheckOfGamePosition();
}

GAME_RESULT Ponder(POSITION* pos) {
  SEARCHER_THREAD_CONTEXT* ctx = &g_PonderContext;
  PrepareSearcherContext(pos, ctx);
  g_fPonderedResultHeld = false;
  g_fPonderPlayedTheReply = false;
  g_Options.ThinkingNow = 0;
  g_Options.fPonderHit = 0;

  if (g_Options.ePlayMode == MODE_FORCE || g_Options.ComputerTimeRemainingSec < 10) {
    g_Options.PonderingNow = 0;
    return ResultInProgress();
  }
  g_Options.PonderingNow = 1;
  g_Options.MoveToPonder = HashProbeBestMove(pos);
  const MOVE mv = g_Options.MoveToPonder;
  if (mv.uMove == 0) {
    g_Options.PonderingNow = 0;
    return ResultInProgress();
  }

  AgeHistory();
  IncrementHashDate();
  // A table move may come from another position that shares the key: it is
  // made only when it fits this one.
  if (!SanityCheckMove(&ctx->sPosition, mv) || !MakeMove(ctx, mv)) {
    g_Options.PonderingNow = 0;
    return ResultInProgress();
  }

  ClearMoveTimer();
  RootShowStatusPrompt();
  SetSplitRootPosition(pos);
  ClearHelperCounters();
  GAME_RESULT sResult = Iterate(ctx);
  if (sResult.eResult != RESULT_IN_PROGRESS) {
    // The predicted position is already finished; it counts only once the
    // opponent has really played the predicted move.
    g_sPonderedResult = sResult;
    g_uPonderedKey = PositionKey(&ctx->sPosition);
    g_fPonderedResultHeld = true;
    return ResultInProgress();
  }

  const bool fMovePlayed = g_Options.ThinkingNow == 1;
  MakeTheMove(ctx);
  g_fPonderPlayedTheReply = fMovePlayed;
  return fMovePlayed ? GameOverCheckOfGamePosition() : ResultInProgress();
}

bool PonderPlayedTheReply() { return g_fPonderPlayedTheReply; }

GAME_RESULT PonderedPositionResult() {
  if (!g_fPonderedResultHeld) return ResultInProgress();
  // On a mismatch the result stays held; a match releases it, so it is reported once.
  if (PositionKey(&g_RootPosition) != g_uPonderedKey) return ResultInProgress();
  g_fPonderedResultHeld = false;
  g_Options.PonderingNow = 0;
  return g_sPonderedResult;
}

void Analyze(POSITION* pos) {
  SEARCHER_THREAD_CONTEXT* ctx = &g_ThinkContext;
  PrepareSearcherContext(pos, ctx);
  // Thinking lines are posted only while ThinkingNow is set; with no move
  // to ponder, any move typed during the analysis stops it.
  g_Options.ThinkingNow = 1;
  g_Options.PonderingNow = 0;
  g_Options.fPonderHit = 0;
  g_Options.MoveToPonder = MOVE{0};
  AgeHistory();
  IncrementHashDate();
  ClearMoveTimer();
  SetSplitRootPosition(pos);
  ClearHelperCounters();
  // The result is dropped and MakeTheMove is not called, so the game record stays as it was.
  Iterate(ctx);
  g_Options.ThinkingNow = 0;
}

void MakeTheMove(SEARCHER_THREAD_CONTEXT* ctx) {
  const MOVE mv = ctx->mvRootBest;
  if (g_Options.ThinkingNow == 1) {
    // The search ran in the position after the predicted move, so that move has to enter the game
    // record before the engine's reply to it.
    if (g_Options.fPonderHit == 1) {
      if (!OfficiallyMakeMove(g_Options.MoveToPonder)) {
        Panic(6, GetRootPosition(), g_Options.MoveToPonder.uMove, 0, 0, "root", 1299);
      }
      g_Options.fPonderHit = 0;
    }
    if (g_Options.Xboard) {
      Trace("move %s\n", TextOrNull(MoveToCoordinate(mv)));
    } else {
      Trace("move %s\n", TextOrNull(MoveToSan(mv, &ctx->sPosition)));
    }
    if (!OfficiallyMakeMove(mv)) {
      Panic(6, GetRootPosition(), mv.uMove, 0, 0, "root", 1319);
    }
    // The statistics come before the flags are cleared, because their summary line for the other
    // players is printed only while ThinkingNow is set.
    if (g_Options.VerbosePosting) {
      PrintSearchStatistics(ctx);
      ReportTestSuiteProblem(ctx);
    }
  }
  g_Options.ThinkingNow = 0;
  g_Options.PonderingNow = 0;
}
