// Move generation: the five generation modes over a searcher context's move
// stack, all pseudo-legal moves, the check evasions, and the attacker lists
// that the evasion generator and the exchange evaluator share.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct MOVE_STACK;
struct SEARCHER_THREAD_CONTEXT;

// ---------------------------------------------------------------- modes

#define GENERATE_SEARCH 1             // all moves, gives-check table, search scores
#define GENERATE_ESCAPES 2            // only in check: the evasions, escape scores
#define GENERATE_QUIESCENCE_CHECKS 3  // all moves, checks marked, quiescence scores
#define GENERATE_QUIESCENCE 4         // all moves, capture scores
#define GENERATE_PLAIN 5              // evasions in check, else all moves; no scores

// The move to skip when there is none.
inline constexpr MOVE g_mvNone{};

// Fills the range of the context's ply with the moves of the side to move
// and returns their number.  Modes 1-4 also fill the ply's gives-check
// table and score the moves; mode 5 marks evasions MOVE_FLAG_ESCAPING_CHECK.
// Modes 1 and 2 leave the move to skip out.  Another mode value generates
// nothing.
ULONG GenerateMoves(SEARCHER_THREAD_CONTEXT* ctx, ULONG uMode, MOVE mvSkip);

// Appends every pseudo-legal move of the side to move to the range of the
// stack's uPly: the own king may be left attacked and castling may pass an
// attacked square (MakeMove refuses those).
void GenerateAllMoves(MOVE_STACK* pStack, const POSITION* pos);

// The side to move must be in check.  Appends the evasions and returns
// (king moves << 16) | checkers.  Every move is legal except a promotion
// push or an en-passant capture by a pinned pawn, which MakeMove refuses.
ULONG GenerateEscapes(MOVE_STACK* pStack, const POSITION* pos);

#define ESCAPE_KING_MOVES(u) ((u) >> 16)
#define ESCAPE_CHECKERS(u) ((u) & 0xFFFFu)

// The square of the enemy piece that pins the piece on cPiece to the king
// on cKing, or ILLEGAL_COORD.
COOR FindPinner(const POSITION* pos, COOR cPiece, COOR cKing);

// Per-piece generators, indexed by piece code.  Pawns are generated inline;
// the slots of codes 0-3 (and, for evasions, the kings) are fatal.
using PIECE_GENERATOR = void (*)(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
using PIECE_ESCAPE_GENERATOR = void (*)(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare,
                                        COOR cKing, COOR cChecker);
extern const PIECE_GENERATOR g_pfnGenerate[14];
extern const PIECE_ESCAPE_GENERATOR g_pfnGenerateEscapes[14];

void GenerateKnightMovesBlack(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
void GenerateKnightMovesWhite(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
void GenerateBishopMoves(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
void GenerateRookMoves(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
void GenerateQueenMoves(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
void GenerateKingMovesBlack(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
void GenerateKingMovesWhite(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);
[[noreturn]] void GenerateInvalidPiece(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare);

void GenerateKnightEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare, COOR cKing,
                           COOR cChecker);
void GenerateBishopEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare, COOR cKing,
                           COOR cChecker);
void GenerateRookEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare, COOR cKing,
                         COOR cChecker);
void GenerateQueenEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare, COOR cKing,
                          COOR cChecker);
void GenerateWhitePawnEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare, COOR cKing,
                              COOR cChecker);
void GenerateBlackPawnEscapes(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare, COOR cKing,
                              COOR cChecker);
[[noreturn]] void GenerateEscapesInvalidPiece(MOVE_STACK* pStack, const POSITION* pos, COOR cSquare,
                                              COOR cKing, COOR cChecker);

// ---------------------------------------------------------------- scorers

// Placeholders until move ordering is built: every score is 0.  They already
// do the rest of their job: ScoreAllMoves and ScoreEscapes drop the move to
// skip, ScoreEscapes marks every move MOVE_FLAG_ESCAPING_CHECK.
void ScoreAllMoves(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx, MOVE mvSkip);
void ScoreEscapes(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx, MOVE mvSkip);
void ScoreQuiescenceMoves(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx);
void ScoreQuiescenceCaptures(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx);

// ---------------------------------------------------------------- attackers

#define SEE_LIST_SIZE 16

struct SEE_ITEM {
  PIECE pPiece;
  COOR cLoc;
  ULONG uVal;  // PIECE_DATA value, 100 for a pawn
};

// The pieces of one colour that attack one square.
struct SEE_LIST {
  ULONG uCount;
  SEE_ITEM rgItems[SEE_LIST_SIZE];
};

// Fills the list with the direct attackers of colour uSide on cSquare:
// pawns first, then the other pieces from the end of the piece list, the
// king last.  A list holds at most SEE_LIST_SIZE attackers; further ones
// (possible only with absurd material) are left out.
void GetAttackersForSee(SEE_LIST* pList, const POSITION* pos, COOR cSquare, ULONG uSide);
