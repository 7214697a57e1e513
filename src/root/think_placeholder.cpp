// PLACEHOLDER for the root search.  Think plays the first legal move of the
// position into the game record and prints its move line; Ponder returns at
// once; SetMoveTimer only resets the timer; AnnounceResult prints the result
// line and enters force mode (no PGN yet).  This lets the protocol loop be
// driven end to end until the real search replaces this file.
#include <atomic>
#include <cstdio>

#include "board/generate.h"
#include "board/move.h"
#include "board/movetext.h"
#include "board/options.h"
#include "platform/posix.h"
#include "root/think.h"
#include "board/context.h"

void SetMoveTimer(FLAG fAlreadySearching, ULONG /*uSide*/) {
  if (!fAlreadySearching) {
    g_MoveTimer.SearchStartedTime = SystemTimeStamp();
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
  }
  g_MoveTimer.SearchSoftTimeLimit = -1.0;
  g_MoveTimer.SearchHardTimeLimit = -1.0;
}

static SEARCHER_THREAD_CONTEXT g_ThinkContext;

static GAME_RESULT _InProgress() {
  GAME_RESULT s;
  s.eResult = RESULT_IN_PROGRESS;
  s.szComment[0] = '\0';
  return s;
}

GAME_RESULT Think(POSITION* pos) {
  GAME_RESULT sResult = _InProgress();
  SEARCHER_THREAD_CONTEXT* ctx = &g_ThinkContext;
  InitializeSearcherContext(pos, ctx);
  g_Options.ThinkingNow = 1;
  g_Options.PonderingNow = 0;
  g_Options.fPonderHit = 0;
  SetMoveTimer(FALSE, pos->uToMove);

  FLAG fInCheck = InCheck(&ctx->sPosition, ctx->sPosition.uToMove);
  GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, MOVE{0});
  MOVE mvFirst{0};
  for (ULONG u = ctx->sMoveStack.uBegin[0]; u < ctx->sMoveStack.uEnd[0]; u++) {
    MOVE mv = ctx->sMoveStack.mvf[u].mv;
    if (MakeMove(ctx, mv)) {
      UnmakeMove(ctx, mv);
      mvFirst = mv;
      break;
    }
  }
  g_Options.ThinkingNow = 0;

  if (mvFirst.uMove == 0) {
    bool fWhite = pos->uToMove == WHITE;
    if (fInCheck) {
      sResult.eResult = fWhite ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
      std::snprintf(sResult.szComment, sizeof(sResult.szComment),
                    fWhite ? "black checkmated white" : "white checkmated black");
    } else {
      sResult.eResult = RESULT_DRAW;
      std::snprintf(sResult.szComment, sizeof(sResult.szComment), "%s stalemated %s",
                    fWhite ? "black" : "white", fWhite ? "white" : "black");
    }
    return sResult;
  }

  if (g_Options.Xboard) {
    Trace("move %s\n", MoveToCoordinate(mvFirst));
  } else {
    Trace("move %s\n", MoveToSan(mvFirst, pos));
  }
  if (!OfficiallyMakeMove(mvFirst)) {
    Panic(6, GetRootPosition(), mvFirst.uMove, 0, 0, "root", __LINE__);
  }
  return sResult;
}

GAME_RESULT Ponder(POSITION* /*pos*/) {
  g_Options.ThinkingNow = 0;
  g_Options.fPonderHit = 0;
  g_Options.PonderingNow = 0;
  return _InProgress();
}

void AnnounceResult(GAME_RESULT sResult) {
  switch (sResult.eResult) {
    case RESULT_WHITE_WINS:
      Trace("1-0 {%s}\n", sResult.szComment);
      break;
    case RESULT_BLACK_WINS:
      Trace("0-1 {%s}\n", sResult.szComment);
      break;
    case RESULT_DRAW:
      Trace("1/2-1/2 {%s}\n", sResult.szComment);
      Trace("tellics draw\n");
      break;
    case 3:
    case RESULT_UNKNOWN:
      break;
    default:
      return;
  }
  SetGameResult(sResult);
  g_Options.ePlayMode = MODE_FORCE;
}
