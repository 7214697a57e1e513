// The constant tables of the board: piece data, square colours, the
// square-pair geometry table, the exchange table and king distances.

#include "board/data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/posix.h"

const PIECE_DATA g_PieceData[8] = {
    {0, 0, 0, "NONE"},
    {100, 1, 900, "PAWN"},
    {300, 3, 300, "KNIGHT"},
    {300, 3, 300, "BISHOP"},
    {500, 5, 180, "ROOK"},
    {975, 9, 100, "QUEEN"},
    {32767, 100, 1, "KING"},
    {0, 0, 0, "NONE"},
};

ULONG g_SquareColor[128];
VECTOR_DELTA g_VectorDelta[256];
// Points at the middle entry, so a difference of two squares, from -119 to 119, can index it
// directly without adding 128.
const VECTOR_DELTA* const g_pVectorDelta = &g_VectorDelta[128];
SCHAR g_ExchangeTable[14][32][32];
ULONG g_Distance[256];
const ULONG* const g_pDistance = &g_Distance[128];

// ---------------------------------------------------------------- square colours

void InitializeSquareColors() {
  std::memset(g_SquareColor, 0, sizeof(g_SquareColor));
  for (COOR c = 0; c < 120; c++) {
    // Moving one file or one row flips the low bit. a8 (0) gives 1 and a1 (112 - 7 + 1 = 106)
    // gives 0, so light squares are 1 and dark ones 0.
    if (IS_ON_BOARD(c)) g_SquareColor[c] = (c - (c >> 4) + 1) & 1;
  }
}

// ---------------------------------------------------------------- vector / delta

namespace {

// The sum that a correctly built VECTOR_DELTA table yields under the
// self-check below; a wrong geometry table must never reach the search.
constexpr INT64 kVectorDeltaChecksum = 727896;

const INT kKnightDirs[] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const INT kBishopDirs[] = {-17, -15, 15, 17, 0};
const INT kRookDirs[] = {-16, -1, 1, 16, 0};
const INT kQueenDirs[] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

// Directions per piece type (knight .. king); 0 ends a list.
const INT* const kPieceDirs[7] = {nullptr, nullptr, kKnightDirs, kBishopDirs,
                                  kRookDirs, kQueenDirs, kQueenDirs};

// Returns the single step that leads from a toward b, or 0 when no line joins them. From a1 (112)
// to h8 (7) both leave 7 modulo 15 and a is larger, so the step is -15. A knight's jump matches no
// test and yields 0.
SCHAR StepBetween(INT a, INT b) {
  if ((a & 15) == (b & 15)) return static_cast<SCHAR>(a < b ? 16 : -16);
  if ((a >> 4) == (b >> 4)) return static_cast<SCHAR>(a < b ? 1 : -1);
  if (a % 15 == b % 15) return static_cast<SCHAR>(a < b ? 15 : -15);
  if (a % 17 == b % 17) return static_cast<SCHAR>(a < b ? 17 : -17);
  return 0;
}

}  // namespace

// Entries depend only on the difference a - b. On a 0x88 board that difference fixes both the file
// and the row distance, so square pairs that share an entry write the same values into it.
void InitializeVectorDelta() {
  std::memset(g_VectorDelta, 0, sizeof(g_VectorDelta));

  // Pawn attacks: d = pawn square - attacked square.
  g_VectorDelta[128 + 15].iVector[WHITE] |= VECTOR_BIT(PAWN);
  g_VectorDelta[128 + 17].iVector[WHITE] |= VECTOR_BIT(PAWN);
  // Black pawns attack toward higher rows, so the difference is negative: a pawn on e5 (52)
  // attacks d4 (67) at -15 and f4 (69) at -17.
  g_VectorDelta[128 - 15].iVector[BLACK] |= VECTOR_BIT(PAWN);
  g_VectorDelta[128 - 17].iVector[BLACK] |= VECTOR_BIT(PAWN);

  for (INT a = 0; a < 120; a++) {
    if (!IS_ON_BOARD(a)) continue;
    for (ULONG uType = KNIGHT; uType <= KING; uType++) {
      const bool fSlider = (uType == BISHOP || uType == ROOK || uType == QUEEN);
      for (const INT* pDir = kPieceDirs[uType]; *pDir != 0; pDir++) {
        // The 0x88 test ends each ray at the board's edge, also for negative b, because the cast
        // to unsigned keeps bit 0x80 set for these small steps.
        for (INT b = a + *pDir; IS_ON_BOARD(b); b += *pDir) {
          VECTOR_DELTA* pEntry = &g_VectorDelta[a - b + 128];
          pEntry->iVector[BLACK] |= static_cast<UCHAR>(VECTOR_BIT(uType));
          pEntry->iVector[WHITE] |= static_cast<UCHAR>(VECTOR_BIT(uType));
          pEntry->iDelta = StepBetween(a, b);
          pEntry->iNegDelta = static_cast<SCHAR>(-pEntry->iDelta);
          if (!fSlider) break;
        }
      }
    }
  }

  INT64 iSum = 0;
  for (INT i = 0; i < 256; i++) {
    // Weighting by the index makes the sum depend on where an entry stands as well as on its
    // contents. iNegDelta is not part of it.
    iSum += static_cast<INT64>(i) * (g_VectorDelta[i].iVector[BLACK] +
                                     g_VectorDelta[i].iVector[WHITE] +
                                     g_VectorDelta[i].iDelta);
  }
  if (iSum != kVectorDeltaChecksum) {
    Panic(7, 0, "vector/delta", iSum, kVectorDeltaChecksum, "data", 181);
  }
}

// ---------------------------------------------------------------- exchange table

namespace {

// Summary bits, cheapest first: pawn 16, minor 8, rook 4, queen 2, king 1.
ULONG CheapestAttacker(ULONG uSummary) {
  for (ULONG uBit = 16; uBit != 0; uBit >>= 1) {
    if (uSummary & uBit) return uBit;
  }
  return 0;
}

// One bit stands for both minors, so the knight's value serves for bishops too. The king's bit
// must not get here; PlayOutExchange leaves its loop before asking for it.
ULONG AttackerValue(ULONG uBit) {
  switch (uBit) {
    case 16: return g_PieceData[PAWN].uValue;
    case 8: return g_PieceData[KNIGHT].uValue;
    case 4: return g_PieceData[ROOK].uValue;
    case 2: return g_PieceData[QUEEN].uValue;
    default: break;
  }
  Panic(4, 0, 0, 0, 0, "data", 495);
}

// Plays out the exchange on a square holding piece p with the given white
// and black attacker summaries; the result in pawns from white's view.
SCHAR PlayOutExchange(PIECE p, ULONG uWhite, ULONG uBlack) {
  ULONG uAttackers[2];
  INT iGain[2] = {0, 0};
  uAttackers[WHITE] = uWhite;
  uAttackers[BLACK] = uBlack;
  ULONG uOnSquare = PIECE_VALUE(p);
  // The side that does not own the piece captures first.
  ULONG uSide = FLIP(PIECE_COLOR(p));

  // With nothing to capture it, a piece that is defended earns its owner a bonus of 100, one pawn;
  // with no attackers on either side the result is 0.
  if (uAttackers[uSide] == 0) {
    if (uAttackers[FLIP(uSide)] != 0) iGain[FLIP(uSide)] += 100;
  } else {
    for (;;) {
      const ULONG uBit = CheapestAttacker(uAttackers[uSide]);
      // Captures are forced, with no option to stop. A white queen taking a black pawn that a pawn
      // defends gains 100 and loses 975, so the result is -875 / 100 = -8.
      iGain[uSide] += static_cast<INT>(uOnSquare);
      if (uBit == 1) {
        // A king may only take a piece that nobody defends.
        if (uAttackers[FLIP(uSide)] != 0) {
          iGain[uSide] -= static_cast<INT>(uOnSquare);
          iGain[FLIP(uSide)] += 100;
        }
        break;
      }
      uOnSquare = AttackerValue(uBit);
      // A summary has one bit per kind, so two rooks count as a single attacker. Clearing a bit
      // each time also guarantees that the loop ends.
      uAttackers[uSide] &= ~uBit;
      uSide = FLIP(uSide);
      if (uAttackers[uSide] == 0) {
        // The last capturer earns the bonus only if it has another attacker left to hold the
        // square.
        if (uAttackers[FLIP(uSide)] != 0) iGain[FLIP(uSide)] += 100;
        break;
      }
    }
  }

  INT iResult = 0;
  if (iGain[WHITE] > iGain[BLACK]) {
    // A lead of less than one pawn would divide to 0; the max keeps its sign visible as 1.
    iResult = std::max(1, (iGain[WHITE] - iGain[BLACK]) / 100);
  } else if (iGain[BLACK] > iGain[WHITE]) {
    iResult = -std::max(1, (iGain[BLACK] - iGain[WHITE]) / 100);
  }
  // The king's value of 32767 comes to 327 pawns, which would not fit the signed byte.
  if (iResult > 127) iResult = 127;
  if (iResult < -127) iResult = -127;
  return static_cast<SCHAR>(iResult);
}

}  // namespace

void InitializeExchangeTable() {
  for (ULONG w = 0; w < 32; w++) {
    for (ULONG b = 0; b < 32; b++) {
      // Comparing summaries as numbers favours the cheaper attacker: a lone pawn (16) outranks all
      // the other kinds together (8 + 4 + 2 + 1 = 15).
      const SCHAR iControl = static_cast<SCHAR>(w > b ? 1 : (w < b ? -1 : 0));
      g_ExchangeTable[EMPTY][w][b] = iControl;
      // Real pieces start at 2, so the unused code 1 is filled like an empty square.
      g_ExchangeTable[1][w][b] = iControl;
      for (PIECE p = BLACK_PAWN; p <= WHITE_KING; p++) {
        g_ExchangeTable[p][w][b] = PlayOutExchange(p, w, b);
      }
    }
  }
}

// ---------------------------------------------------------------- distance

void InitializeDistanceTable() {
  std::memset(g_Distance, 0, sizeof(g_Distance));
  for (INT a = 0; a < 120; a++) {
    if (!IS_ON_BOARD(a)) continue;
    for (INT b = 0; b < 120; b++) {
      if (!IS_ON_BOARD(b)) continue;
      const INT iFiles = std::abs((a & 15) - (b & 15));
      const INT iRanks = std::abs((a >> 4) - (b >> 4));
      // The larger of the two distances is the number of king steps: a1 to h7 is 7 files and 6
      // rows, hence 7.
      g_Distance[a - b + 128] = static_cast<ULONG>(std::max(iFiles, iRanks));
    }
  }
}
