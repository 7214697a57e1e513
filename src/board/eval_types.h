// The records of the per-thread evaluation and pawn-structure caches and
// the one rule that maps a key to its slot.  They live inside every searcher
// context; the evaluator fills and reads them, and the search probes them
// with the same slot rule.
#pragma once

#include "platform/types.h"

// One slot of the pawn-structure cache, keyed by the pawn signature.  Every
// array is [BLACK] then [WHITE].
struct PAWN_HASH_ENTRY {
  UINT64 sig;                        // the position's sigPawn
  UINT64 bvPawns[2];                 // the pawns of each colour
  UINT64 bvPassers[2];               // passed pawns
  UINT64 bvBlocked[2];               // pawns that cannot advance safely
  std::int16_t iScore[2];            // pawn-structure score (wraps at 16 bits)
  UCHAR uNumPawnsOnFile[2][10];      // index file + 1; 0 and 9 are guard files
  UCHAR uNumRams;                    // pairs of pawns blocking each other
  UCHAR uNumPawnsOnStartRank[2];
};

#define PAWN_HASH_ENTRIES 0xAAAAu
#define PAWN_HASH_SLOT_MASK (PAWN_HASH_ENTRIES - 1)

// One slot of the evaluation cache, keyed by the full key.
struct EVAL_HASH_ENTRY {
  UINT64 sig;            // sigNonPawn ^ sigPawn of the evaluated position
  INT iEval;             // its score, side to move's view
  INT iPositional;       // the context's iPositional after that evaluation
  ULONG cTrappedPiece[2];
};

#define EVAL_HASH_ENTRIES 0xAAAAAu
#define EVAL_HASH_SLOT_MASK (EVAL_HASH_ENTRIES - 1)

// The slot of a key: its low 32 bits AND (slot count - 1).  The masks are
// not of the form 2^n - 1 (0xAAAA9 has ten bits set, 0xAAA9 eight), so only
// 1,024 evaluation slots and 256 pawn slots are ever addressed; that small
// working set is deliberate.  Every probe of either cache goes through these.
inline ULONG EvalHashSlot(UINT64 sigFull) { return static_cast<ULONG>(sigFull) & EVAL_HASH_SLOT_MASK; }
inline ULONG PawnHashSlot(UINT64 sigPawn) { return static_cast<ULONG>(sigPawn) & PAWN_HASH_SLOT_MASK; }
