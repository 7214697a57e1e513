// Thinking: the engine's search for its own move (Think), the search on the
// opponent's time (Ponder), the announcement of a finished game, and the
// move timer whose stop bit ends a running search.
//
// Until the root search exists, think_placeholder.cpp stands in for all of
// it: Think plays the first legal move, Ponder returns at once.
#pragma once

#include "board/chess.h"
#include "game/gamelist.h"
#include "search/movetimer.h"
#include "platform/types.h"

// Fills the move timer for a search of side's move.
void SetMoveTimer(FLAG fAlreadySearching, ULONG uSide);

// Searches pos (the game position, engine to move) and plays the move.
GAME_RESULT Think(POSITION* pos);
// Searches on the opponent's time; pos is the game position, opponent to move.
GAME_RESULT Ponder(POSITION* pos);
// Prints and stores a finished game's result and enters force mode; a game
// in progress is left alone.
void AnnounceResult(GAME_RESULT sResult);
