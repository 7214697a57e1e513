// The engine's Mersenne Twister and the position signature keys.  The keys
// must come out the same in every run: book files written by one run are
// read by the next, so the generator, its seed and the order of the draws
// are fixed.

#include <cstring>

#include "board/data.h"

// ---------------------------------------------------------------- generator

namespace {

constexpr INT kMersenneWords = 624;
constexpr INT kMersenneShift = 397;
constexpr ULONG kMersenneMatrix = 0x9908B0DFu;
constexpr ULONG kUpperBit = 0x80000000u;
constexpr ULONG kLowerBits = 0x7FFFFFFFu;
constexpr ULONG kDefaultSeed = 4357;
constexpr ULONG kSignatureSeed = 2222;

ULONG g_MersenneState[kMersenneWords];
// State words still to hand out before the next refill; -1 until seeded.
INT g_iMersenneIndex = -1;
ULONG* g_pMersenneNext = g_MersenneState;

ULONG Temper(ULONG y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace

void SeedRandom(ULONG uSeed) {
  ULONG x = uSeed | 1;
  g_MersenneState[0] = x;
  for (INT k = 1; k < kMersenneWords; k++) {
    x *= 69069u;
    g_MersenneState[k] = x;
  }
  g_iMersenneIndex = 0;
}

ULONG Random32() {
  if (--g_iMersenneIndex >= 0) {
    return Temper(*g_pMersenneNext++);
  }
  if (g_iMersenneIndex < -1) SeedRandom(kDefaultSeed);
  g_iMersenneIndex = kMersenneWords - 1;
  g_pMersenneNext = &g_MersenneState[1];

  // Regenerate in place, in index order: the last words read the already
  // renewed low words, as MT19937 requires.
  for (INT k = 0; k < kMersenneWords; k++) {
    const ULONG y = (g_MersenneState[k] & kUpperBit) |
                    (g_MersenneState[(k + 1) % kMersenneWords] & kLowerBits);
    g_MersenneState[k] = g_MersenneState[(k + kMersenneShift) % kMersenneWords] ^ (y >> 1) ^
                         ((y & 1) ? kMersenneMatrix : 0);
  }
  return Temper(g_MersenneState[0]);
}

// ---------------------------------------------------------------- keys

UINT64 g_PieceKeys[128][14];
UINT64 g_PawnKeys[128][2];
UINT64 g_CastleKeys[16];
UINT64 g_EpKeys[9];

namespace {

// Two draws: the first is the high word, the second (bit 0 cleared, so
// that bit 0 of sigNonPawn stays free for the side to move) the low word.
UINT64 DrawKey() {
  const UINT64 uHigh = Random32();
  const UINT64 uLow = Random32() & ~1u;
  return (uHigh << 32) | uLow;
}

}  // namespace

void InitializeSignatures() {
  std::memset(g_PieceKeys, 0, sizeof(g_PieceKeys));
  std::memset(g_PawnKeys, 0, sizeof(g_PawnKeys));
  std::memset(g_CastleKeys, 0, sizeof(g_CastleKeys));
  std::memset(g_EpKeys, 0, sizeof(g_EpKeys));

  SeedRandom(kSignatureSeed);
  for (auto& uKey : g_EpKeys) uKey = DrawKey();
  for (COOR s = 0; s < 128; s++) {
    for (ULONG c = BLACK; c <= WHITE; c++) {
      g_PawnKeys[s][c] = DrawKey();
      for (ULONG p = c; p <= c + 12; p += 2) g_PieceKeys[s][p] = DrawKey();
    }
  }
  for (auto& uKey : g_CastleKeys) uKey = DrawKey();
}

// ---------------------------------------------------------------- signatures

UINT64 ComputeNonPawnSignature(const POSITION* pos) {
  UINT64 sig = 0;
  for (COOR c = 0; c < 120; c++) {
    if (!IS_ON_BOARD(c)) continue;
    const PIECE p = pos->rgSquare[c].pPiece;
    if (p != EMPTY && !IS_PAWN(p)) sig ^= g_PieceKeys[c][p];
  }
  sig ^= g_CastleKeys[pos->bvCastleInfo];
  sig ^= g_EpKeys[pos->cEpSquare & 15];
  if (pos->uToMove == WHITE) {
    sig |= 1;
  } else {
    sig &= ~static_cast<UINT64>(1);
  }
  return sig;
}

UINT64 ComputePawnSignature(const POSITION* pos) {
  UINT64 sig = 0;
  for (COOR c = 0; c < 120; c++) {
    if (!IS_ON_BOARD(c)) continue;
    const PIECE p = pos->rgSquare[c].pPiece;
    if (IS_PAWN(p)) sig ^= g_PawnKeys[c][PIECE_COLOR(p)];
  }
  return sig;
}
