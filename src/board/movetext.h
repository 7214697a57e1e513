// Move text: SAN (Nf3, exd5, e8=Q, O-O) and coordinate notation (e2e4,
// e7e8Q), in both directions, plus the classifier of typed tokens and the
// matcher that makes a parsed move against the generated legal moves.
//
// Text results live in one static buffer per routine, valid until that
// routine's next call; the whole module belongs to the main thread.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// LooksLikeMove results.
#define MOVE_TEXT_NONE 0
#define MOVE_TEXT_COORDINATE 1
#define MOVE_TEXT_SAN 2

// SAN of a move in the position before it; "ILLEGAL" for a move that does not
// fit the position; null for the null move.
const char* MoveToSan(MOVE mv, const POSITION* pos);
// The move that a SAN text names in the position, or 0.
MOVE SanToMove(const char* szText, const POSITION* pos);
// The castling move of a stripped castling text when castling is legal now.
MOVE ParseCastleSan(const char* szStripped, const POSITION* pos);
// The single matching piece or pawn move of a stripped SAN text, or 0.
MOVE ParsePieceSan(const char* szStripped, const POSITION* pos);
// 1 when the move is plausible in the position.
FLAG SanityCheckMove(const POSITION* pos, MOVE mv);
// 0 not a move, 1 coordinate notation, 2 SAN.
ULONG LooksLikeMove(const char* szText);
// 1 when the first two characters name a board square.
FLAG IsSquareText(const char* szText);
// The text without decoration characters ("?!x+#-=\r\n"), at most 8 kept.
const char* StripMoveText(const char* szText);
// The move named by a coordinate text (e2e4, e7e8q, e1g1, O-O), or 0.
MOVE CoordinateToMove(const char* szText, const POSITION* pos);
// Coordinate text of a move; null for the null move or a bad promotion.
const char* MoveToCoordinate(MOVE mv);
// The move that a typed token names, read as LooksLikeMove classifies it.
// A coordinate text that starts with an upper-case B and is no legal move
// is read as SAN (B1f2: a bishop from the first rank).  0 when it names
// none; a move returned may still be illegal, as with the readers above.
MOVE TypedTextToMove(const char* szText, const POSITION* pos);
// Makes the generated legal move whose low 28 bits equal the move's; 1 when
// made (with the generator's flags), 0 when none matched or was legal.
FLAG MakeMatchingLegalMove(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv);
// "e4" for a board square, "-" for any other number.
const char* SquareToText(COOR cSquare);
