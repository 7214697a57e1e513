// Interior-node recognizers: small judges of endings that settle a node
// without searching it, as an exact score or a bound, keyed by the material
// classes of the two sides.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// What a recognizer answers; scores are from the side to move's view.
#define UNRECOGNIZED 0
#define RECOGNIZED_EXACT 1
#define RECOGNIZED_UPPER_BOUND 2  // the node is worth at most the score
#define RECOGNIZED_LOWER_BOUND 3  // the node is worth at least the score
#define RECOGNIZED_EXACT_ALT 4    // no recognizer answers it; callers take it as exact

// Material class bits of one side (the king is not part of it).
#define CLASS_PAWNS 1u
#define CLASS_KNIGHTS 2u
#define CLASS_BISHOPS 4u
#define CLASS_ROOKS 8u
#define CLASS_QUEENS 16u

// Recognizers are consulted only when both sides have at most this many
// non-pawn pieces, kings included.
#define RECOGNIZER_MAX_NON_PAWNS 3

using RECOGNIZER_FUNC = ULONG (*)(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);

extern RECOGNIZER_FUNC g_Recognizers[64];
extern ULONG g_bvRecognizerPairs[32];

// Clears both tables and registers every recognizer (start-up).
void InitializeRecognizers();
ULONG MaterialClass(ULONG fPawns, ULONG fKnights, ULONG fBishops, ULONG fRooks, ULONG fQueens);
void AddRecognizer(RECOGNIZER_FUNC pfn, ULONG uClassA, ULONG uClassB);

// The lookup both searches make: the recognizer for the position's material,
// or null when there is none or a side has too many pieces.
RECOGNIZER_FUNC LookupRecognizer(const POSITION* pos);

ULONG RecognizeBareKings(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeKingPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizePawnsVsKnight(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeBishopAndPawns(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeKnights(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeBishops(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
ULONG RecognizeMinorPieces(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
