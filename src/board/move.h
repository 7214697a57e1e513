// Making and unmaking moves in a searcher context, with the legality test,
// and the square-attack tests.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Plays mv (0 = the null move) in ctx->sPosition and saves the undo data in
// ctx->rgPlyInfo[ctx->uPly].  1: the move stands and uPly is one higher.
// 0: the move left the mover's king attacked (or castled through an
// attacked square); the position and uPly are as before.
// The move must come from a generator or parser for exactly this position,
// with MOVE_FLAG_ESCAPING_CHECK set when the side to move is in check.
FLAG MakeMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv);

// Takes back the last move made (the same mv) and lowers uPly.  The
// position afterwards is the one before MakeMove, byte for byte.
void UnmakeMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv);

// Moves a non-pawn piece between two squares with its list entry and index;
// touches no key and no material.
void MovePieceOnBoard(POSITION* pos, COOR cFrom, COOR cTo);

// 1 when a piece of colour uColor attacks the square (pins are ignored).
FLAG IsAttacked(COOR cSquare, const POSITION* pos, ULONG uColor);

// 1 when the king of uColor is attacked by the other colour.
FLAG InCheck(const POSITION* pos, ULONG uColor);
