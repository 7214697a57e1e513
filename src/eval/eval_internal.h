// What the evaluator's modules share: pawn bitboards and their masks, the
// attack-summary accessors, king distance, and the arithmetic that keeps a
// loaded weight of any size from overflowing or indexing out of a table.
#pragma once

#include <array>

#include "board/chess.h"
#include "board/data.h"
#include "board/eval_types.h"
#include "platform/types.h"

namespace eval_detail {

// ---------------------------------------------------------------- bitboards

// Bit row * 8 + file, row 0 being rank 8: a8 is bit 0, h1 bit 63, so the
// lowest set bit is the square nearest rank 8.
constexpr ULONG BitIndex(COOR c) { return ((c & 0x70u) >> 1) | (c & 7u); }
constexpr COOR SquareOfBit(ULONG b) { return ((b & 0xF8u) << 1) | (b & 7u); }
constexpr UINT64 SquareBit(COOR c) { return 1ull << BitIndex(c); }
constexpr ULONG ROW(COOR c) { return c >> 4; }

constexpr UINT64 kFileA = 0x0101010101010101ull;
constexpr UINT64 kRow0 = 0xFFull;

struct MASKS {
  UINT64 file[8];
  UINT64 adjacentFiles[8];
  UINT64 nearRows[8];
  UINT64 frontSpan[8][2];  // [row][colour]: rows strictly ahead, never the last rank
  UINT64 colourSquares[2];  // [square colour]: 0 dark, 1 light
};

constexpr MASKS MakeMasks() {
  MASKS m{};
  for (ULONG f = 0; f < 8; f++) {
    m.file[f] = kFileA << f;
  }
  for (ULONG f = 0; f < 8; f++) {
    m.adjacentFiles[f] = (f > 0 ? m.file[f - 1] : 0) | (f < 7 ? m.file[f + 1] : 0);
  }
  for (ULONG r = 0; r < 8; r++) {
    UINT64 u = kRow0 << (8 * r);
    if (r > 0) u |= kRow0 << (8 * (r - 1));
    if (r < 7) u |= kRow0 << (8 * (r + 1));
    m.nearRows[r] = u;
    UINT64 black = 0, white = 0;
    for (ULONG q = r + 1; q <= 6; q++) black |= kRow0 << (8 * q);
    for (ULONG q = 1; q < r; q++) white |= kRow0 << (8 * q);
    m.frontSpan[r][BLACK] = black;
    m.frontSpan[r][WHITE] = white;
  }
  for (ULONG b = 0; b < 64; b++) {
    const ULONG row = b >> 3, file = b & 7;
    m.colourSquares[((row + file) & 1) == 0 ? 1 : 0] |= 1ull << b;
  }
  return m;
}

inline constexpr MASKS g_Masks = MakeMasks();

inline UINT64 FileMask(ULONG f) { return g_Masks.file[f]; }
inline UINT64 AdjacentFilesMask(ULONG f) { return g_Masks.adjacentFiles[f]; }
inline UINT64 NearRowsMask(ULONG r) { return g_Masks.nearRows[r]; }
inline UINT64 FrontSpanMask(ULONG r, ULONG c) { return g_Masks.frontSpan[r][c]; }
inline UINT64 BishopColourMask(COOR c) { return g_Masks.colourSquares[g_SquareColor[c]]; }

// Index of the lowest set bit (the set must not be empty).
inline ULONG LowestBit(UINT64 u) { return static_cast<ULONG>(__builtin_ctzll(u)); }
inline ULONG HighestBit(UINT64 u) { return 63u - static_cast<ULONG>(__builtin_clzll(u)); }
inline ULONG BitCount(UINT64 u) { return static_cast<ULONG>(__builtin_popcountll(u)); }

// ---------------------------------------------------------------- colours

// A pawn step is 16 times the direction: black toward rank 1, white toward rank 8.
constexpr INT kPawnDirection[2] = {+1, -1};
constexpr INT PawnStep(ULONG c) { return 16 * kPawnDirection[c]; }

// ---------------------------------------------------------------- squares

// Squares computed from a step may leave the board; every read goes through
// this test first, and an off-board square reads as empty.
inline bool OnBoard(INT c) { return c >= 0 && IS_ON_BOARD(c); }

inline PIECE PieceAt(const POSITION* pos, INT c) { return OnBoard(c) ? pos->rgSquare[c].pPiece : EMPTY; }

inline ATTACK_BITV& Attacks(POSITION* pos, COOR c, ULONG uColor) { return pos->rgSquare[c | 8].bvAttacks[uColor]; }
inline ATTACK_BITV AttacksOf(const POSITION* pos, COOR c, ULONG uColor) {
  return pos->rgSquare[c | 8].bvAttacks[uColor];
}
// The 5-bit attacker class (1 king, 2 queen, 4 rook, 8 minor, 16 pawn);
// x-ray attackers count as attackers of their kind.
inline ULONG AttackClass(ATTACK_BITV bv) { return ((bv & 0xFFu) | (bv >> 24)) >> 3; }
// The exchange table's verdict on the piece (or empty square) at c: > 0
// white wins the exchange, < 0 black wins it.
inline INT ExchangeOn(const POSITION* pos, COOR c) {
  return g_ExchangeTable[pos->rgSquare[c].pPiece][AttackClass(AttacksOf(pos, c, WHITE))]
                        [AttackClass(AttacksOf(pos, c, BLACK))];
}
inline bool ExchangeWonBy(INT iExchange, ULONG uColor) { return uColor == WHITE ? iExchange > 0 : iExchange < 0; }

inline ULONG KingDistance(COOR a, COOR b) { return Distance(a, b); }
inline COOR KingSquare(const POSITION* pos, ULONG c) { return pos->cNonPawns[c][0]; }

// Rank counted from white's side, 1..8, for the colour-indexed weight rows.
inline ULONG RankOf(COOR c) { return RANK(c); }

// ---------------------------------------------------------------- arithmetic

// Scores are summed in 64 bits and wrap when stored into a 32-bit word, so
// that a DNA file of extreme weights gives a meaningless but defined score.
inline void AddScore(INT* pScore, INT64 iValue) {
  *pScore = static_cast<INT>(static_cast<UINT64>(static_cast<INT64>(*pScore) + iValue));
}
inline INT WrapToInt(INT64 i) { return static_cast<INT>(static_cast<UINT64>(i)); }

// An index computed from weights, held inside its table.
inline ULONG ClampIndex(INT64 i, ULONG uMax) {
  if (i < 0) return 0;
  if (i > static_cast<INT64>(uMax)) return uMax;
  return static_cast<ULONG>(i);
}

// The colour's piece material in whole hundreds, king excluded, at most 31.
inline ULONG MaterialIndex(ULONG uNonPawnMaterial) {
  const ULONG u = (uNonPawnMaterial - 32767u) / 100u;
  return u < 31 ? u : 31;
}

constexpr ULONG kEnoughAttackMaterial = 33568;  // king + more than 800
constexpr ULONG kHeavyAttackMaterial = 34067;   // king + more than 1300

}  // namespace eval_detail
