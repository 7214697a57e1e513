// Everything one searcher thread owns: its position, its move stack, the
// per-ply records of the current line, killers, statistics, its place in the
// parallel search and its private pawn and evaluation caches.  Types and the
// set-up routines' declarations only.
//
// A context is tens of megabytes: it lives in static storage or on the heap
// (SystemAllocateMemory, zero-filled), never on a thread's stack.
#pragma once

#include <cstddef>

#include "board/chess.h"
#include "board/eval_types.h"
#include "platform/types.h"

struct SPLIT_INFO;

// ---------------------------------------------------------------- move stack

#define MAX_MOVES 218
#define MOVE_STACK_ENTRIES (MAX_PLY_PER_SEARCH * MAX_MOVES)

// The most moves one generation can append: 15 queens (27 each), a king
// (8 steps and 2 castlings) and 8 pawns on the seventh rank (4 promotions
// and 8 promotion captures each).  A piece list cannot hold more.
#define MAX_MOVES_PER_GENERATION (15 * 27 + 10 + 8 * 12)

// Stamp counters of consecutive plies start this far apart.
#define UNBLOCKED_STAMP_SPACING 0x28F5C28u

// MOVE_STACK_ENTRY.bvFlags: the root move loop marks searched root moves.
#define MVF_MOVE_SEARCHED 0x1u

struct MOVE_STACK_ENTRY {
  INT iValue;     // ordering score; the highest is searched first
  MOVE mv;
  ULONG bvFlags;  // never written by generation or scoring
};

// One square of a ply's gives-check table: valid when uStamp equals that
// ply's current stamp.  A valid square lies on a line through the enemy
// king with nothing strictly between; iPointer is the step toward the king.
// The stamp is 64 bits wide so that it cannot wrap within any run.
struct UNBLOCKED_SQUARE {
  INT iPointer;
  UINT64 uStamp;
};

struct MOVE_STACK {
  UINT64 uUnblockedStamp[MAX_PLY_PER_SEARCH];
  UNBLOCKED_SQUARE sUnblockedSquares[MAX_PLY_PER_SEARCH][128];
  // The ranges of plies 0, 1, 2, ... follow each other in one flat array.
  MOVE_STACK_ENTRY mvf[MOVE_STACK_ENTRIES];
  ULONG uPly;                             // the ply the current generation fills
  ULONG uBegin[MAX_PLY_PER_SEARCH];
  ULONG uEnd[MAX_PLY_PER_SEARCH];
  // Byte 0: moves in the range; byte 1: king moves and byte 2: checkers of
  // the last evasion generation (mode GENERATE_ESCAPES only); byte 3: 0.
  ULONG uGenFlags[MAX_PLY_PER_SEARCH];
};

// ---------------------------------------------------------------- ply records

struct PLY_INFO {
  INT iExtend;            // extension of the move searched from this ply, 1/64 ply
  FLAG fInCheck;          // side to move here is in check
  FLAG fInQsearch;        // node belongs to the quiescence search
  MOVE mv;                // move played from this ply (0: null move)
  MOVE mvBest;
  MOVE mvPv[MAX_PLY_PER_SEARCH];
  INT iKingSafety[2];
  ULONG uMinMobility[2];
  // Undo data of the move played from this ply.
  UINT64 sigNonPawn;
  UINT64 sigPawn;
  UINT64 sig;             // full key before the move; the repetition tests read it
  ULONG uFifty;
  FLAG fCastled[2];
  ULONG uTotalNonPawns;   // non-pawn pieces of both sides (kings included) before the move
  BITV bvCastleInfo;
  COOR cEpSquare;
  // Piece-list bookkeeping of the move, so that unmake puts every list entry
  // back where it was and the position comes back byte for byte.
  ULONG uCapturedIndex;     // list index the captured piece had
  ULONG uPromotedIndex;     // pawn-list index of a promoting pawn
  COOR cOverwrittenEntry;   // the unused non-pawn list entry a promotion wrote over
};

// ---------------------------------------------------------------- counters

// Search statistics of one thread.  Counters wrap silently.
struct COUNTERS {
  UINT64 uHashProbes;
  UINT64 uHashHits;
  UINT64 uHashUseful;
  UINT64 uHashUpperCuts;
  UINT64 uHashLowerCuts;
  UINT64 uHashExactCuts;
  UINT64 uPawnHashProbes;
  UINT64 uPawnHashHits;
  UINT64 uNodeCount;
  UINT64 uQNodeCount;
  UINT64 uNumDraws;
  UINT64 uBetaCutoffs;
  UINT64 uBetaCutoffsOnFirstMove;
  UINT64 uNullmoveTries;
  UINT64 uNullmoveCutoffs;
  UINT64 uEvalHashHits;
  UINT64 uLazyEvals;
  UINT64 uFullEvals;
  ULONG uSplitCount;
  ULONG uSplitsTerminated;
  ULONG uPawnPushExtensions;
  ULONG uCheckExtensions;
  ULONG uThreatExtensions;
  ULONG uRecaptureExtensions;
  ULONG uOneLegalMoveExtensions;
  ULONG uNoLegalKmovesExtensions;
  ULONG uMultiCheckExtensions;
  ULONG uZugExtensions;
  ULONG uSingularExtensions;
  ULONG uEndgameExtensions;
  ULONG uBotvinnikMarkoffExtensions;
  ULONG uQExtensions;
  ULONG uEgtbProbes;
  ULONG uEgtbHits;
};

// ---------------------------------------------------------------- context

#define NUM_SPLIT_SLOTS 8

struct SEARCHER_THREAD_CONTEXT {
  ULONG uPly;            // distance from the search root
  INT iPositional;       // positional part of the last full evaluation
  POSITION sPosition;
  MOVE_STACK sMoveStack;
  FLAG fAvoidNullmove;
  FLAG fVerifyNullmove;
  ULONG uQsearchPly;
  ULONG uQsearchNodes;
  ULONG uQcheckPlies;
  FLAG fStandPat[2];
  PLY_INFO rgPlyInfo[MAX_PLY_PER_SEARCH + 1];
  MOVE mvKiller[MAX_PLY_PER_SEARCH * 2][2];  // rows 64.. are the killers of nodes in check
  MOVE mvNullmoveRefutations[MAX_PLY_PER_SEARCH];
  COUNTERS sCounters;
  ULONG uThreadNumber;   // 0 for the main thread, i + 1 for helper i
  SPLIT_INFO* pSplitInfo[NUM_SPLIT_SLOTS];
  MOVE mvRootBest;
  INT iRootScore;
  ULONG uRootDepth;
  PAWN_HASH_ENTRY rgPawnHash[PAWN_HASH_ENTRIES];
  EVAL_HASH_ENTRY rgEvalHash[EVAL_HASH_ENTRIES];
  char szLastPv[256];
};

// The light initialiser works on the fields uPly .. rgPlyInfo only; a caller
// that only generates, makes and unmakes moves needs no more of the record.
#define SEARCHER_CONTEXT_LIGHT_SIZE \
  (offsetof(SEARCHER_THREAD_CONTEXT, rgPlyInfo) + sizeof(SEARCHER_THREAD_CONTEXT::rgPlyInfo))

#define INITIAL_POSITIONAL 133

// ---------------------------------------------------------------- set-up

// Scratch contexts (move parsing, book probing, perft): zeroes uPly through
// rgPlyInfo, copies the position when given, sets uPly 0 and iPositional
// 133 and seeds the stamp counters.  Killers, counters and caches are left
// alone.
void InitializeSearcherContext(const POSITION* pos, SEARCHER_THREAD_CONTEXT* ctx);
// Before a real search and for each helper thread: zeroes the whole
// context, caches included, then reinitialises it and seeds the stamps.
void PrepareSearcherContext(const POSITION* pos, SEARCHER_THREAD_CONTEXT* ctx);
// Reloads the position (when given) between uses: iPositional 133, uPly 0,
// counters zeroed; caches, killers and ply records are kept.
void ReInitializeSearcherContext(const POSITION* pos, SEARCHER_THREAD_CONTEXT* ctx);
