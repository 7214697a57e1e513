// The board's constant tables (piece data, square colours, the square-pair
// geometry table, the exchange table, king distances) and the position
// signature keys with the engine's own Mersenne Twister.  Everything here is
// filled once on the main thread at start-up and read-only afterwards.
#pragma once

#include "board/chess.h"

// ---------------------------------------------------------------- piece data

struct PIECE_DATA {
  ULONG uValue;          // centipawns; the king 32767
  ULONG uValueOver100;   // in pawns
  ULONG uInvertedValue;
  const char* szName;
};

// Indexed by piece type (0..7).
extern const PIECE_DATA g_PieceData[8];

#define PIECE_VALUE(p) (g_PieceData[PIECE_TYPE(p)].uValue)
#define PIECE_VALUE_OVER_100(p) (g_PieceData[PIECE_TYPE(p)].uValueOver100)

// ---------------------------------------------------------------- square colours

// 1 on light on-board squares (a8, h1), 0 on dark squares and off the board.
extern ULONG g_SquareColor[128];

// ---------------------------------------------------------------- vector / delta

// One entry per square difference d = a - b.
struct VECTOR_DELTA {
  UCHAR iVector[2];  // [colour]: bit (1 << type) when that piece on a attacks b
  SCHAR iDelta;      // step from a toward b on a shared line, else 0
  SCHAR iNegDelta;   // step from b toward a
};
static_assert(sizeof(VECTOR_DELTA) == 4, "VECTOR_DELTA is four bytes");

// 256 entries indexed by (a - b) + 128.
extern VECTOR_DELTA g_VectorDelta[256];
// The middle entry, so that g_pVectorDelta[a - b] works for a signed a - b.
// Squares are unsigned (COOR): subtract them as signed integers (or use
// VectorDelta below), never as unsigned words.
extern const VECTOR_DELTA* const g_pVectorDelta;

inline const VECTOR_DELTA& VectorDelta(COOR a, COOR b) {
  return g_pVectorDelta[static_cast<INT>(a) - static_cast<INT>(b)];
}

// The attack bit of a piece type in VECTOR_DELTA.iVector.
#define VECTOR_BIT(type) (1u << (type))

// ---------------------------------------------------------------- exchange table

// [piece code on the square][white attacker summary][black attacker summary]:
// the outcome of the exchange in pawns from white's view.  A summary is a
// 5-bit set: 1 king, 2 queen, 4 rook, 8 knight or bishop, 16 pawn.
extern SCHAR g_ExchangeTable[14][32][32];

// ---------------------------------------------------------------- distance

// King distance, 256 entries indexed by (a - b) + 128.
extern ULONG g_Distance[256];
extern const ULONG* const g_pDistance;

inline ULONG Distance(COOR a, COOR b) {
  return g_pDistance[static_cast<INT>(a) - static_cast<INT>(b)];
}

// ---------------------------------------------------------------- builders

// Called once at start-up in this order, after InitializeSignatures.
void InitializeSquareColors();
void InitializeVectorDelta();     // checks itself; a wrong table is fatal (code 7)
void InitializeExchangeTable();
void InitializeDistanceTable();

// ---------------------------------------------------------------- random numbers

// The engine's Mersenne Twister (MT19937 with a 69069-multiplier seeding).
// Main thread only: start-up and the book's random choice.
void SeedRandom(ULONG uSeed);
ULONG Random32();

// ---------------------------------------------------------------- signatures

// Every key has bit 0 clear; bit 0 of sigNonPawn is the side to move.
extern UINT64 g_PieceKeys[128][14];  // [square][piece code], non-pawn codes 4..13 used
extern UINT64 g_PawnKeys[128][2];    // [square][colour]
extern UINT64 g_CastleKeys[16];      // [bvCastleInfo]
extern UINT64 g_EpKeys[9];           // [cEpSquare & 15]; [8] is "no en passant"

// Seeds the generator with 2222 and draws all keys in their fixed order, so
// that the keys are the same in every run (book files depend on it).
void InitializeSignatures();

// sigNonPawn from scratch: non-pawn piece keys, castling key, en-passant key,
// and bit 0 set when white is to move.
UINT64 ComputeNonPawnSignature(const POSITION* pos);
// sigPawn from scratch: the keys of all pawns (0 without pawns).
UINT64 ComputePawnSignature(const POSITION* pos);
