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

// Ordering scores in MOVE_STACK_ENTRY.iValue, highest first: captures that
// win or break even lie at 0x40000000 and above (their low 24 bits grow with
// the gain), killers between 0x04000000 and 0x20000000 (0x40000000 more for
// a killer that found a mate), other quiet moves their g_PSQT entry, losing
// captures their negative exchange value.
#define SCORE_GOOD_CAPTURE 0x40000000

// [piece code - 2][0x88 square]: 0..999, 0 off the board.
extern const ULONG g_PSQT[12][128];

// Scores the range of the context's ply for an ordinary node and removes
// the move to skip (the hash move, already searched).
void ScoreAllMoves(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx, MOVE mvSkip);
// The same for a node in check; marks every move MOVE_FLAG_ESCAPING_CHECK.
void ScoreEscapes(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx, MOVE mvSkip);
// Quiescence nodes that look at checks: marks each checking move
// MOVE_FLAG_CHECKING and scores captures and checks.
void ScoreQuiescenceMoves(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx);
// Plain quiescence nodes: captures and promotions only, quiet moves 0.
void ScoreQuiescenceCaptures(MOVE_STACK* pStack, SEARCHER_THREAD_CONTEXT* ctx);

// MOVE_FLAG_CHECKING's value in the flag nibble (8) when the move gives
// check, else 0.  Valid only before the move is made, in a position whose
// gives-check table GenerateMoves (modes 1-4) filled at the context's ply.
ULONG MoveGivesCheck(const SEARCHER_THREAD_CONTEXT* ctx, MOVE mv);
#define MOVE_GIVES_CHECK 8u
// Walking from origin toward a, with a and b taken as empty: the square of
// the first piece of the colour opposite to origin's piece that attacks
// origin along that line, or ILLEGAL_COORD (also when blocker comes first).
COOR FirstEnemySliderBehind(const POSITION* pos, COOR a, COOR b, COOR cBlocker, COOR cOrigin);
// The square the threat table records as threatened for the colour in this
// position, or ILLEGAL_COORD.
COOR GetThreatenedSquare(const POSITION* pos, ULONG uColor);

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
