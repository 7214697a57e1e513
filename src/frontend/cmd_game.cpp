// Game-control commands.  Every handler that gives the engine a colour moves
// the engine's player record first, then sets the play mode.
#include "frontend/cmd_game.h"

#include <strings.h>

#include "board/data.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/options.h"
#include "frontend/startup.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"

static void _EnginePlays(ULONG uColor, ULONG eMode) {
  SetComputerColor(uColor);
  g_Options.ePlayMode = eMode;
}

COMMAND(ForceCommand) { _EnginePlays(BLACK, MODE_FORCE); }

COMMAND(GoCommand) {
  if (pos->uToMove == WHITE) {
    _EnginePlays(WHITE, MODE_PLAY_WHITE);
  } else {
    _EnginePlays(BLACK, MODE_PLAY_BLACK);
  }
}

COMMAND(PlayOtherCommand) {
  if (pos->uToMove == WHITE) {
    _EnginePlays(BLACK, MODE_PLAY_BLACK);
  } else {
    _EnginePlays(WHITE, MODE_PLAY_WHITE);
  }
}

// Hands the move to uColor in the game position.  An en-passant square
// belongs to the side that was to move; it cannot stay when the turn
// changes hands this way, or the position would offer a capture that no
// pawn move made possible.
static void _SetSideToMove(POSITION* pos, ULONG uColor) {
  if (pos->uToMove != uColor) pos->cEpSquare = ILLEGAL_COORD;
  pos->uToMove = uColor;
  pos->sigNonPawn = ComputeNonPawnSignature(pos);
}

// A side that attacks the other king may not get the move: its next move
// would capture the king, which no search, generator or takeback can
// handle.  setboard refuses such a position for the same reason.
static bool _RefuseTurnFor(const POSITION* pos, ULONG uColor, const char* szCommand) {
  if (!InCheck(pos, FLIP(uColor))) return false;
  Trace("Error (illegal position, the other king is in check): %s\n", szCommand);
  return true;
}

COMMAND(WhiteCommand) {
  if (_RefuseTurnFor(pos, WHITE, argv[0])) return;
  _EnginePlays(BLACK, MODE_PLAY_BLACK);
  _SetSideToMove(pos, WHITE);
}

COMMAND(BlackCommand) {
  if (_RefuseTurnFor(pos, BLACK, argv[0])) return;
  _EnginePlays(WHITE, MODE_PLAY_WHITE);
  _SetSideToMove(pos, BLACK);
}

// In analyze mode a new game or position only changes what is analysed, as
// a move does: the mode stays until exit.
static void _SetPlayModeUnlessAnalyzing(ULONG eMode) {
  if (g_Options.ePlayMode != MODE_ANALYZE) g_Options.ePlayMode = eMode;
}

COMMAND(NewCommand) {
  Trace("tellics -alias whisp*\n");
  PreGameReset(TRUE);
  SetComputerColor(BLACK);
  _SetPlayModeUnlessAnalyzing(MODE_PLAY_BLACK);
  g_Options.SearchDepthLimit = 63;
}

COMMAND(SetBoardCommand) {
  if (argc < 2) {
    char* szFen = PositionToFen(pos);
    Trace("Current board FEN is: %s\n", TextOrNull(szFen));
    SystemFreeMemoryIfSet(szFen);
    return;
  }
  // The tokens are cut from a copy of szInput that starts at the command
  // word, so the first argument's offset there is its offset here.
  const char* szFen = szInput + (argv[1] - argv[0]);
  if (ResetGameFromFen(szFen)) {
    PreGameReset(FALSE);
    _SetPlayModeUnlessAnalyzing(MODE_FORCE);
  } else {
    Trace("Error (malformed FEN): %s\n", szFen);
  }
}

COMMAND(UndoCommand) {
  if (!OfficiallyTakebackMove()) {
    Trace("Error (can't undo): %s\n", argv[0]);
  }
}

COMMAND(RemoveCommand) {
  if (!OfficiallyTakebackMove() || !OfficiallyTakebackMove()) {
    Trace("Error (unable to takeback move)\n");
  }
}

COMMAND(ResultCommand) {
  if (argc < 2) {
    Trace("Argc was %u\n", argc);
    Trace("Usage: result <result> [optional comment]\n");
    return;
  }
  GAME_RESULT sResult;
  sResult.szComment[0] = '\0';
  if (strncasecmp(argv[1], "1-0", 3) == 0) {
    sResult.eResult = RESULT_WHITE_WINS;
  } else if (strncasecmp(argv[1], "0-1", 3) == 0) {
    sResult.eResult = RESULT_BLACK_WINS;
  } else if (strncasecmp(argv[1], "1/2", 3) == 0 || argv[1][0] == '=') {
    sResult.eResult = RESULT_DRAW;
  } else {
    sResult.eResult = RESULT_UNKNOWN;
  }
  SetGameResult(sResult);
  if (g_Options.ePlayMode != MODE_FORCE) {
    DumpGameAsPgn();
    _EnginePlays(BLACK, MODE_FORCE);
  }
}
