// Game-over detection and the announcement of a finished game.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "game/gamelist.h"
#include "platform/types.h"

// One position: a draw by insufficient material, mate, stalemate, or a
// single legal move (handed back in *pmvForced, else 0).  The moves of the
// context's current ply must have been generated (evasions when in check).
GAME_RESULT MateOrMaterialCheck(SEARCHER_THREAD_CONTEXT* ctx, FLAG fInCheck, MOVE* pmvForced);
// Adds the fifty-move rule and the third repetition of the game position to
// the tests of the context's position (it generates the moves itself).
GAME_RESULT GameOverCheck(SEARCHER_THREAD_CONTEXT* ctx);
// GameOverCheck on the game position as it stands (after a move played).
GAME_RESULT GameOverCheckOfGamePosition();
// Prints a finished game's result line, stores the result, prints the game
// as PGN and enters force mode; a game in progress is left alone.
void AnnounceResult(GAME_RESULT sResult);

GAME_RESULT ResultInProgress();
