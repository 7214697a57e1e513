/*
 * Decides whether a position ends the game, and closes the game when it does. GameOverCheck
 * generates the moves, applies the rules that depend on the game's history and hands the context
 * to MateOrMaterialCheck, which plays moves to learn which are legal. The verdict travels by value
 * as a code with its text, and AnnounceResult turns it into output and stored game state. Checks
 * of the game position share one static context, so two of them must not overlap.
 */
#include "root/gameover.h"

#include <cstdio>

#include "board/generate.h"
#include "board/move.h"
#include "board/options.h"
#include "game/pgn.h"
#include "platform/posix.h"

namespace {

// The game position after a move is tested in a context of its own, so the
// context of the search that chose the move keeps its root for statistics.
SEARCHER_THREAD_CONTEXT g_GameOverContext;

GAME_RESULT MakeResult(INT eResult, const char* szComment) {
  GAME_RESULT s;
  s.eResult = eResult;
  // The "%s" keeps a '%' in the comment literal, and a text that is too long is cut but still
  // terminated.
  std::snprintf(s.szComment, sizeof(s.szComment), "%s", szComment);
  return s;
}

const char* ColorName(ULONG uColor) { return uColor == WHITE ? "white" : "black"; }

// uColor's pieces besides the king are bishops only, all on light squares
// (fLight) or all on dark squares.  No bishop at all counts as both.
bool OnlyBishopsOfOneShade(const POSITION* pos, ULONG uColor, bool fLight) {
  const ULONG uBishops = pos->uNonPawnCount[uColor][BISHOP];
  // Entry 0 counts the king too: a king with two bishops gives 3 == 1 + 2, while an extra knight
  // makes it 4 and fails.
  if (pos->uNonPawnCount[uColor][0] != 1 + uBishops) return false;
  const ULONG uLight = pos->uWhiteSqBishopCount[uColor];
  return fLight ? uLight == uBishops : uLight == 0;
}

bool IsMaterialDraw(const POSITION* pos) {
  if (pos->uPawnCount[WHITE] != 0 || pos->uPawnCount[BLACK] != 0) return false;
  for (ULONG c : {ULONG{BLACK}, ULONG{WHITE}}) {
    const ULONG o = FLIP(c);
    if (pos->uNonPawnCount[c][0] == 1 && pos->uNonPawnCount[o][ROOK] == 0 &&
        pos->uNonPawnCount[o][QUEEN] == 0) {
      const ULONG uKnights = pos->uNonPawnCount[o][KNIGHT];
      const ULONG uBishops = pos->uNonPawnCount[o][BISHOP];
      const ULONG uLight = pos->uWhiteSqBishopCount[o];
      // One minor piece, or bishops of one shade, cannot mate a bare king. Two bare kings pass as
      // well, since 0 == 0. Two knights do not: their sum is 2 and uKnights is not 0.
      if (uKnights + uBishops == 1 || (uKnights == 0 && (uLight == uBishops || uLight == 0))) {
        return true;
      }
    }
    // Here neither side has to be bare: a light-squared bishop against another light-squared
    // bishop is a draw too.
    for (bool fLight : {true, false}) {
      if (OnlyBishopsOfOneShade(pos, c, fLight) && OnlyBishopsOfOneShade(pos, o, fLight)) return true;
    }
  }
  return false;
}

}  // namespace

GAME_RESULT ResultInProgress() { return MakeResult(RESULT_IN_PROGRESS, ""); }

GAME_RESULT MateOrMaterialCheck(SEARCHER_THREAD_CONTEXT* ctx, FLAG fInCheck, MOVE* pmvForced) {
  *pmvForced = MOVE{0};
  const POSITION* pos = &ctx->sPosition;
  if (IsMaterialDraw(pos)) return MakeResult(RESULT_DRAW, "insufficient material");

  const ULONG uPly = ctx->uPly;
  ULONG uLegal = 0;
  MOVE mvOnly{0};
  for (ULONG u = ctx->sMoveStack.uBegin[uPly]; u < ctx->sMoveStack.uEnd[uPly]; u++) {
    const MOVE mv = ctx->sMoveStack.mvf[u].mv;
    // Generated moves may be illegal; one that MakeMove refuses is neither counted nor taken back.
    if (!MakeMove(ctx, mv)) continue;
    UnmakeMove(ctx, mv);
    // A second legal move rules out mate, stalemate and a forced move, so the rest of the list is
    // not tried.
    if (++uLegal >= 2) return ResultInProgress();
    mvOnly = mv;
  }
  if (uLegal == 1) {
    *pmvForced = mvOnly;
    return ResultInProgress();
  }

  const ULONG uToMove = pos->uToMove;
  // No legal move is left, and only the check tells mate from stalemate.
  if (fInCheck) {
    return uToMove == WHITE ? MakeResult(RESULT_BLACK_WINS, "black checkmated white")
                            : MakeResult(RESULT_WHITE_WINS, "white checkmated black");
  }
  GAME_RESULT s = MakeResult(RESULT_DRAW, "");
  std::snprintf(s.szComment, sizeof(s.szComment), "%s stalemated %s", ColorName(FLIP(uToMove)),
                ColorName(uToMove));
  return s;
}

GAME_RESULT GameOverCheck(SEARCHER_THREAD_CONTEXT* ctx) {
  const FLAG fInCheck = InCheck(&ctx->sPosition, ctx->sPosition.uToMove);
  if (ctx->sPosition.uFifty >= 100) return MakeResult(RESULT_DRAW, "fifty moves without progress");
  GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, g_mvNone);
  // The key is that of the game position, whatever position ctx holds.
  if (CountRepetitions(PositionKey(&g_RootPosition)) == 3) {
    return MakeResult(RESULT_DRAW, "third repetition of position");
  }
  MOVE mvForced;
  return MateOrMaterialCheck(ctx, fInCheck, &mvForced);
}

GAME_RESULT GameOverCheckOfGamePosition() {
  InitializeSearcherContext(&g_RootPosition, &g_GameOverContext);
  return GameOverCheck(&g_GameOverContext);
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
    // These two print no result line, yet the game is still stored and dumped below.
    case 3:
    case RESULT_UNKNOWN:
      break;
    default:
      return;
  }
  SetGameResult(sResult);
  DumpGameAsPgn();
  g_Options.ePlayMode = MODE_FORCE;
}
