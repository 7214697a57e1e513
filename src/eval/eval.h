// The static evaluation: the driver with its evaluation cache and lazy exit,
// the pawn structure with its cache, the piece terms with their mobility
// walks, king safety and the bare-king pawn races.  Scores are centipawns
// from the side to move's view.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "board/eval_types.h"
#include "platform/types.h"

// The static score of ctx->sPosition for the side to move.  The window only
// decides whether a lazy exit is allowed; pass -32767 and 32767 for a full
// evaluation (which is also the only kind that is cached).
INT Eval(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta);

// The king-zone count of the king of uColor: half its square danger plus the
// enemy's pieces near the king.  Stores the enemy-piece part into
// pos->uKingAttackers[uColor] (never below 0), where EvalKing reads it back.
ULONG CountKingZoneAttackers(POSITION* pos, ULONG uColor);

// Resets the attack summaries of all 64 squares and seeds the pawn attacks.
void ClearAttackBits(POSITION* pos);

// The pawn-structure entry of the context's position, from the pawn cache
// when *pfFromCache comes back 1, computed now (attack summaries cleared and
// pawn attacks seeded) when it comes back 0.
PAWN_HASH_ENTRY* EvalPawns(SEARCHER_THREAD_CONTEXT* ctx, FLAG* pfFromCache);
// The passer terms that need the whole set of passed pawns; the end of a
// pawn-cache miss.
void FinishPawnEntry(const POSITION* pos, PAWN_HASH_ENTRY* pPawns);
// The passer terms that depend on pieces and kings (never cached).
void EvalPassers(POSITION* pos, const PAWN_HASH_ENTRY* pPawns);

// Piece evaluators, called by Eval in its fixed order: every knight and
// bishop of both colours, then the rooks, then the queens.
ULONG EvalKnight(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);
void EvalBishop(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);
void EvalRook(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);
void EvalQueen(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);

// Scores the king on cSquare into its colour's iScore and iLastKingSafety.
void EvalKing(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);
// Pawn races against a bare king by the rule of the square: 1 when a bonus
// went into pos->iScore of the winning colour.
FLAG EvalLoneKing(POSITION* pos, const PAWN_HASH_ENTRY* pPawns);

// The evaluator slot of a piece code: knights and bishops; every other code
// holds EvalInvalidPiece, which stops the program.
using EVAL_PIECE_FN = void (*)(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);
extern const EVAL_PIECE_FN g_pfnEvalPiece[14];
[[noreturn]] void EvalInvalidPiece(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns);
