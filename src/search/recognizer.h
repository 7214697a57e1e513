// Interior-node recognizers: small functions that settle endings of known
// material without a search, looked up by the material classes of the two
// sides.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Answers of a recognizer.
#define RECOGNIZED_NOTHING 0
#define RECOGNIZED_EXACT 1
#define RECOGNIZED_UPPER 2
#define RECOGNIZED_LOWER 3
#define RECOGNIZED_EXACT2 4

// Material class bits of one side (the king is not part of it).
#define MATERIAL_CLASS_PAWNS 1u
#define MATERIAL_CLASS_KNIGHTS 2u
#define MATERIAL_CLASS_BISHOPS 4u
#define MATERIAL_CLASS_ROOKS 8u
#define MATERIAL_CLASS_QUEENS 16u

using RECOGNIZER = ULONG (*)(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);

// Slot (a | b), plus 32 when both classes are non-zero; null where none.
extern RECOGNIZER g_Recognizers[64];
// Bit b of word a: a recognizer is registered for classes a and b.
extern ULONG g_bvRecognizerPairs[32];

// At start-up: fills the two tables.
void InitializeRecognizers();
