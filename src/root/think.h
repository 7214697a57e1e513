// Thinking: the engine's search for its own move (Think), the search on the
// opponent's time (Ponder), analysis, and playing the chosen move.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "game/gamelist.h"
#include "root/clock.h"
#include "root/gameover.h"
#include "search/movetimer.h"
#include "platform/types.h"

// The contexts of the two searches; a converted ponder search ends in the
// ponder context.
extern SEARCHER_THREAD_CONTEXT g_ThinkContext;
extern SEARCHER_THREAD_CONTEXT g_PonderContext;
// Searches in a row whose score was below the resignation threshold.
extern ULONG g_uResignCount;

// Searches pos (the game position, engine to move) and plays the move.
// The finished game's result, or RESULT_IN_PROGRESS.
GAME_RESULT Think(POSITION* pos);
// Searches on the opponent's time; pos is the game position, opponent to
// move.  A finished game after a ponder hit and the engine's reply comes
// back; a finished predicted position is kept for PonderedPositionResult.
GAME_RESULT Ponder(POSITION* pos);
// Whether the last Ponder had a ponder hit and played the engine's reply
// (after the predicted move) into the game.
bool PonderPlayedTheReply();
// After the opponent's input: the result that the last Ponder found in the
// predicted position when the game has reached exactly that position (the
// opponent played the predicted move), else RESULT_IN_PROGRESS.
GAME_RESULT PonderedPositionResult();
// Analysis of pos without time limits; posts thinking lines, plays nothing.
void Analyze(POSITION* pos);
// Prints and records mvRootBest of ctx (after a ponder hit, the predicted
// move first); only clears the thinking flags unless ThinkingNow is set.
void MakeTheMove(SEARCHER_THREAD_CONTEXT* ctx);
