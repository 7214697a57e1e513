// Interior-node recognizers: small functions that settle endings of known
// material without a search (an exact score or a bound), looked up by the
// material classes of the two sides.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Answers of a recognizer; scores are from the side to move's view.
#define RECOGNIZED_NOTHING 0
#define RECOGNIZED_EXACT 1
#define RECOGNIZED_UPPER 2   // the node is worth at most the score
#define RECOGNIZED_LOWER 3   // the node is worth at least the score
#define RECOGNIZED_EXACT2 4  // no recognizer answers it; callers take it as exact

// Material class bits of one side (the king is not part of it).
#define MATERIAL_CLASS_PAWNS 1u
#define MATERIAL_CLASS_KNIGHTS 2u
#define MATERIAL_CLASS_BISHOPS 4u
#define MATERIAL_CLASS_ROOKS 8u
#define MATERIAL_CLASS_QUEENS 16u

// Recognizers are consulted only when both sides have at most this many
// non-pawn pieces, kings included.
#define RECOGNIZER_MAX_NON_PAWNS 3

using RECOGNIZER = ULONG (*)(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);

// Slot (a | b), plus 32 when both classes are non-zero; null where none.
extern RECOGNIZER g_Recognizers[64];
// Bit b of word a: a recognizer is registered for classes a and b.
extern ULONG g_bvRecognizerPairs[32];

// At start-up: clears both tables and registers every recognizer.
void InitializeRecognizers();
ULONG MaterialClass(ULONG fPawns, ULONG fKnights, ULONG fBishops, ULONG fRooks, ULONG fQueens);
void AddRecognizer(RECOGNIZER pfn, ULONG uClassA, ULONG uClassB);

// The lookup both searches make: the recognizer for the position's material,
// or null when there is none or a side has too many pieces.
RECOGNIZER LookupRecognizer(const POSITION* pos);

ULONG RecognizeBareKings(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeKingPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizePawnsVsKnight(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeBishopAndPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeKnights(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeBishops(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeMinorPieces(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
