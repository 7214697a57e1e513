// Pawn structure: the per-thread pawn cache keyed by the pawn signature, the
// structure terms computed on a miss, the passer terms that need the whole
// set of passers, and the passer terms that depend on pieces and kings.
#include <cstring>

#include "eval/dna.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"

using namespace eval_detail;

namespace {

constexpr COOR kPawnStartRow[2] = {0x10, 0x60};  // rank 7 for black, rank 2 for white

// The entry's scores are 16 bits wide and every addition wraps there.
void AddPawnScore(PAWN_HASH_ENTRY* e, ULONG c, INT64 iValue) {
  // The sum is made in 64 bits and then cut to 16, so 32767 plus 1 is stored as -32768.
  e->iScore[c] = static_cast<std::int16_t>(static_cast<UINT64>(static_cast<INT64>(e->iScore[c]) + iValue));
}

inline bool IsPawnOf(PIECE p, ULONG c) { return p == static_cast<PIECE>(MAKE_PIECE(PAWN, c)); }

// Rows are numbered from rank 8 (row 0) to rank 1 (row 7).
inline bool RowBehind(ULONG uRow, ULONG uPawnRow, ULONG c) {
  // A row level with the pawn counts as behind: for a white pawn on row 4, rows 4 to 7 qualify.
  return c == WHITE ? uRow >= uPawnRow : uRow <= uPawnRow;
}

// A neighbour file supports the pawn when an own pawn stands on it one row
// around the pawn, or when own pawns are on it and no enemy pawn on it is
// level with or behind the pawn (so an own pawn can still come up).
bool NeighbourFileSupports(const PAWN_HASH_ENTRY* e, INT iFile, ULONG uRow, ULONG c) {
  // Callers pass f - 1 and f + 1 unchecked, so an edge pawn asks about file -1 or 8 and gets no
  // support there.
  if (iFile < 0 || iFile > 7) return false;
  const UINT64 own = e->bvPawns[c] & FileMask(static_cast<ULONG>(iFile));
  if (own == 0) return false;
  // For a white pawn on d4, an own pawn on c3, c4 or c5 settles it. If the own pawn is on c2, the
  // enemy decides: a black pawn on c3 (row 5) denies support, one on c6 (row 2) does not.
  if ((own & NearRowsMask(uRow)) != 0) return true;
  UINT64 enemy = e->bvPawns[FLIP(c)] & FileMask(static_cast<ULONG>(iFile));
  while (enemy != 0) {
    const ULONG b = LowestBit(enemy);
    enemy &= enemy - 1;
    if (RowBehind(b >> 3, uRow, c)) return false;
  }
  return true;
}

// Walks from a support square toward the colour's own side looking for an
// own pawn that can come up to support the candidate.
ULONG CountSupporter(const POSITION* pos, INT iStart, ULONG c) {
  const ULONG e = FLIP(c);
  const INT iBack = -PawnStep(c);
  for (INT sq = iStart; OnBoard(sq); sq += iBack) {
    const ATTACK_BITV own = AttacksOf(pos, static_cast<COOR>(sq), c);
    const ATTACK_BITV enemy = AttacksOf(pos, static_cast<COOR>(sq), e);
    // A supporter could not safely cross a square that an enemy pawn guards and no own pawn
    // covers, so the walk ends. An enemy pawn on the start square is tolerated; one further back
    // ends the walk too.
    if ((enemy & ATTACK_PAWN) && !(own & ATTACK_PAWN)) return 0;
    const PIECE p = pos->rgSquare[sq].pPiece;
    if (IsPawnOf(p, c)) return 1;
    if (IsPawnOf(p, e) && sq != iStart) return 0;
  }
  return 0;
}

struct PAWN_COUNTERS {
  ULONG uUnsupported = 0;
  ULONG uDoubled = 0;
  ULONG uSpace = 0;
};

// Scores one pawn in stages: support, the square ahead, then passer or candidate. It reads the
// other colour's counts and bitboards, so ComputePawnEntry must have entered all pawns of both
// colours first. The ATTACK_PAWN marks on pos must be in place as well.
void EvalOnePawn(const POSITION* pos, PAWN_HASH_ENTRY* e, COOR s, ULONG c, PAWN_COUNTERS* pCount) {
  const ULONG x = FLIP(c);
  const ULONG f = FILE(s);
  const ULONG r = ROW(s);
  const ULONG uOwnOnFile = e->uNumPawnsOnFile[c][f + 1];
  const ULONG uEnemyOnFile = e->uNumPawnsOnFile[x][f + 1];

  const bool fSupported = NeighbourFileSupports(e, static_cast<INT>(f) - 1, r, c) ||
                          NeighbourFileSupports(e, static_cast<INT>(f) + 1, r, c);
  if (!fSupported) {
    AddPawnScore(e, c, g_WeakPawnFile[f + 1]);
    pCount->uUnsupported++;
    if (uEnemyOnFile == 0) AddPawnScore(e, c, g_WeakPawnOpenFile[0]);
    if (uOwnOnFile > 1) AddPawnScore(e, c, g_WeakPawnDoubled[0]);
  }
  // Runs for each pawn of the file, so a doubled pair adds 2.
  if (uOwnOnFile > 1) pCount->uDoubled++;

  const INT iFront = static_cast<INT>(s) + PawnStep(c);
  if (OnBoard(iFront)) {
    const COOR F = static_cast<COOR>(iFront);
    if (AttacksOf(pos, F, c) & ATTACK_PAWN) {
      // Adds the rank of the guarded square as seen from the pawn's own side: white's e5 and
      // black's e4 both give 5. ComputePawnEntry halves the total.
      pCount->uSpace += (c == WHITE) ? 8 - ROW(F) : ROW(F) + 1;
    } else if ((AttacksOf(pos, F, x) & ATTACK_PAWN) && !IS_PAWN(pos->rgSquare[F].pPiece)) {
      const ULONG uRank = RankOf(s);
      const bool fLowRank = (c == WHITE) ? (uRank == 2 || uRank == 3) : (uRank == 7 || uRank == 6);
      const bool fNeighbour = IsPawnOf(PieceAt(pos, iFront - 1), c) || IsPawnOf(PieceAt(pos, iFront + 1), c);
      // The own pawn beside the front square has already gone past, leaving this one behind. Its
      // bit joins the pawns blocked by a pawn in bvBlocked, which IsOutpost, EvalKnight and
      // EvalBishop read.
      if (fLowRank && fNeighbour) {
        e->bvBlocked[c] |= SquareBit(s);
        AddPawnScore(e, c, uEnemyOnFile == 0 ? g_BackwardPawnOpen[s] : g_BackwardPawn[s]);
      }
    }
  }

  // An enemy pawn ahead on the same file: neither passed nor a candidate.
  UINT64 enemyOnFile = e->bvPawns[x] & FileMask(f);
  while (enemyOnFile != 0) {
    const ULONG b = LowestBit(enemyOnFile);
    enemyOnFile &= enemyOnFile - 1;
    const ULONG uRow = b >> 3;
    if ((c == WHITE) ? uRow < r : uRow > r) return;
  }

  // For a white pawn on e4, A holds the black pawns on d5 to d7 and f5 to f7.
  const UINT64 A = e->bvPawns[x] & AdjacentFilesMask(f) & FrontSpanMask(r, c);
  const ULONG uRank = RankOf(s);
  if (A == 0) {
    e->bvPassers[c] |= SquareBit(s);
    const INT iValue = g_PassedPawn[c][uRank];
    AddPawnScore(e, c, iValue);
    // With a pawn of either colour directly behind, half the bonus is taken back: 41 becomes 41 -
    // 20 = 21.
    if (IS_PAWN(PieceAt(pos, static_cast<INT>(s) - PawnStep(c)))) AddPawnScore(e, c, -(iValue / 2));
    return;
  }

  const ULONG n = BitCount(A);
  const ULONG uSentry = (c == WHITE) ? HighestBit(A) : LowestBit(A);
  // The nearest enemy pawn guards the row in front of it, and a supporter must stand one row
  // further back to guard that same row. For a white pawn on e4 and a black one on d6 (row 2), the
  // support row is 4, so the walks start at f4 and d4.
  const INT iSupportRow = static_cast<INT>(uSentry >> 3) + (c == WHITE ? 2 : -2);
  ULONG uSupporters = 0;
  if (iSupportRow >= 0 && iSupportRow <= 7) {
    for (const INT iFile : {static_cast<INT>(f) + 1, static_cast<INT>(f) - 1}) {
      if (iFile < 0 || iFile > 7) continue;
      if (e->uNumPawnsOnFile[c][iFile + 1] == 0) continue;
      uSupporters += CountSupporter(pos, iSupportRow * 16 + iFile, c);
    }
  }
  // Because counts sit at file + 1, f and f + 2 are the neighbour files; slots 0 and 9 stay zero
  // for the edge pawns.
  const bool fOwnNeighbours = e->uNumPawnsOnFile[c][f] != 0 || e->uNumPawnsOnFile[c][f + 2] != 0;
  const bool fFarAdvanced = (c == WHITE) ? (uRank == 6 || uRank == 7) : (uRank == 3 || uRank == 2);
  if (uSupporters >= n || (fOwnNeighbours && fFarAdvanced)) {
    AddPawnScore(e, c, g_CandidatePawn[c][uRank]);
    if (pos->uNonPawnCount[x][0] == 1) AddPawnScore(e, c, g_CandidatePawn[c][uRank]);
  }
}

// Works in passes: the first fills counts and bitboards for both colours, the second scores single
// pawns against them, the third scores the totals. The entry must arrive zeroed, since everything
// is accumulated.
void ComputePawnEntry(const POSITION* pos, PAWN_HASH_ENTRY* e) {
  ULONG c;
  FOREACH_COLOR(c) {
    for (ULONG i = 0; i < pos->uPawnCount[c]; i++) {
      const COOR s = pos->cPawns[c][i];
      e->uNumPawnsOnFile[c][FILE(s) + 1]++;
      e->bvPawns[c] |= SquareBit(s);
      if ((s & 0xF0) == kPawnStartRow[c]) e->uNumPawnsOnStartRank[c]++;
      const PIECE pFront = PieceAt(pos, static_cast<INT>(s) + PawnStep(c));
      if (IS_PAWN(pFront)) {
        e->bvBlocked[c] |= SquareBit(s);
        if (PIECE_COLOR(pFront) != c) e->uNumRams++;
      }
      AddPawnScore(e, c, g_PawnSquare[s]);
    }
  }
  // Each ram was counted once from either side.
  e->uNumRams /= 2;

  PAWN_COUNTERS counters[2];
  FOREACH_COLOR(c) {
    for (ULONG i = 0; i < pos->uPawnCount[c]; i++) {
      EvalOnePawn(pos, e, pos->cPawns[c][i], c, &counters[c]);
    }
  }
  FOREACH_COLOR(c) {
    AddPawnScore(e, c, counters[c].uSpace / 2);
    const INT iHeavy = static_cast<INT>(pos->uNonPawnCount[c][ROOK] + 2 * pos->uNonPawnCount[c][QUEEN]) - 3;
    // This is rooks plus twice the queens, capped at 3: two rooks give row 2, queen and rook give
    // row 3, and so do a queen and two rooks.
    const ULONG h = static_cast<ULONG>(3 + (iHeavy < 0 ? iHeavy : 0));
    AddPawnScore(e, c, g_DoubledPawns[h][counters[c].uDoubled]);
    AddPawnScore(e, c, g_WeakPawnCount[counters[c].uUnsupported]);
  }
}

// The first file of the list (a, b, c, d or h, g, f, e) that holds pawns of
// the colour but none of its passers.
ULONG FirstFileWithoutPasser(const PAWN_HASH_ENTRY* e, ULONG x, const ULONG (&files)[4], ULONG uNone) {
  // uNone stands one past the searched files, 4 or 3, so an empty wing yields the greatest
  // distance.
  for (const ULONG f : files) {
    if (e->uNumPawnsOnFile[x][f + 1] != 0 && (e->bvPassers[x] & FileMask(f)) == 0) return f;
  }
  return uNone;
}

}  // namespace

// Returns a pointer into the thread's cache, valid until another pawn signature claims the slot.
// On a hit ClearAttackBits is not run here, and pfFromCache tells the caller so.
PAWN_HASH_ENTRY* EvalPawns(SEARCHER_THREAD_CONTEXT* ctx, FLAG* pfFromCache) {
  POSITION* pos = &ctx->sPosition;
  PAWN_HASH_ENTRY* e = &ctx->rgPawnHash[PawnHashSlot(pos->sigPawn)];
  ctx->sCounters.uPawnHashProbes++;
  if (e->sig == pos->sigPawn) {
    ctx->sCounters.uPawnHashHits++;
    *pfFromCache = TRUE;
    return e;
  }
  std::memset(e, 0, sizeof(*e));
  e->sig = pos->sigPawn;
  // Must precede ComputePawnEntry, which tests ATTACK_PAWN marks on pos.
  ClearAttackBits(pos);
  ComputePawnEntry(pos, e);
  FinishPawnEntry(pos, e);
  *pfFromCache = FALSE;
  return e;
}

// Runs after all passers are known, because a neighbour's passer bit and the enemy's passer files
// decide the terms. The neighbour steps cover both sides and the two squares diagonally behind, so
// a side-by-side pair scores from each pawn and a diagonal pair once, from the front one.
void FinishPawnEntry(const POSITION* pos, PAWN_HASH_ENTRY* e) {
  static constexpr INT kNeighbours[2][4] = {{+1, -1, -17, -15}, {-1, +1, +17, +15}};
  static constexpr ULONG kQueenSide[4] = {0, 1, 2, 3};
  static constexpr ULONG kKingSide[4] = {7, 6, 5, 4};
  ULONG c;
  FOREACH_COLOR(c) {
    if (e->bvPassers[c] == 0) continue;
    const ULONG x = FLIP(c);
    ULONG uFirstFile = 8, uLastFile = 0;
    for (ULONG f = 0; f < 8; f++) {
      UINT64 passers = e->bvPassers[c] & FileMask(f);
      while (passers != 0) {
        const COOR s = SquareOfBit(LowestBit(passers));
        passers &= passers - 1;
        if (uFirstFile == 8) uFirstFile = f;
        uLastFile = f;
        const ULONG uRank = RankOf(s);
        for (const INT d : kNeighbours[c]) {
          const INT t = static_cast<INT>(s) + d;
          if (!OnBoard(t)) continue;
          if (!IsPawnOf(pos->rgSquare[t].pPiece, c)) continue;
          if (e->bvPassers[c] & SquareBit(static_cast<COOR>(t))) {
            AddPawnScore(e, c, g_ConnectedPassers[c][uRank]);
          } else {
            AddPawnScore(e, c, g_SupportedPasser[c][uRank]);
          }
        }
      }
    }
    const ULONG k = FirstFileWithoutPasser(e, x, kQueenSide, 4);
    // A passer on the a-file against a first ordinary enemy pawn on the d-file gives index 3. The
    // index cannot exceed 4 on either wing.
    if (k > uFirstFile) AddPawnScore(e, c, g_OutsidePasser[k - uFirstFile]);
    const ULONG l = FirstFileWithoutPasser(e, x, kKingSide, 3);
    if (l < uLastFile) AddPawnScore(e, c, g_OutsidePasser[uLastFile - l]);
  }
}

// Scores passers against pieces and kings, straight into iScore. ExchangeOn needs the finished
// attack marks of both colours, so the pieces must have been walked before.
void EvalPassers(POSITION* pos, const PAWN_HASH_ENTRY* e) {
  ULONG n[2] = {0, 0};
  ULONG c;
  FOREACH_COLOR(c) {
    if (e->bvPassers[c] == 0) continue;
    const ULONG x = FLIP(c);
    const COOR cOwnKing = KingSquare(pos, c);
    const COOR cEnemyKing = KingSquare(pos, x);
    const INT iKingScale = g_PasserKingScale[pos->uMaterialIndex[x]];
    n[c] = BitCount(e->bvPassers[c]);
    UINT64 passers = e->bvPassers[c];
    while (passers != 0) {
      const COOR s = SquareOfBit(LowestBit(passers));
      passers &= passers - 1;
      const INT64 R = g_PassedPawn[c][RankOf(s)];
      const INT iFront = static_cast<INT>(s) + PawnStep(c);
      if (OnBoard(iFront)) {
        const COOR F = static_cast<COOR>(iFront);
        const INT iExchange = ExchangeOn(pos, F);
        const PIECE p = pos->rgSquare[F].pPiece;
        if (iExchange != 0) {
          // With R at 80, a front square the enemy wins costs 20 + 5 = 25; an even one occupied by
          // an enemy piece costs 20.
          if (ExchangeWonBy(iExchange, x)) AddScore(&pos->iScore[c], -(R / 4 + R / 16));
        } else if (p != EMPTY && PIECE_COLOR(p) == x) {
          AddScore(&pos->iScore[c], -(R / 4));
        }
      }
      INT64 o = -static_cast<INT64>(KingDistance(s, cOwnKing));
      const bool fKingBehind = (c == WHITE) ? ROW(cEnemyKing) > ROW(s) : ROW(cEnemyKing) < ROW(s);
      // An enemy king behind the pawn must catch up, so its full distance counts; level or ahead,
      // just the files between do. With the own king 2 away, an enemy king 4 behind gives -2 + 16
      // + 18 = 32, and one ahead and 3 files off gives -2 + 12 + 8 = 18.
      if (fKingBehind) {
        o += 4 * static_cast<INT64>(KingDistance(s, cEnemyKing)) + 18;
      } else {
        const INT iFiles = static_cast<INT>(FILE(cEnemyKing)) - static_cast<INT>(FILE(s));
        o += 4 * static_cast<INT64>(iFiles < 0 ? -iFiles : iFiles) + 8;
      }
      // The scale follows the enemy's material and is in eighths, so 8 leaves o unchanged.
      AddScore(&pos->iScore[c], o * iKingScale / 8);
      if (pos->uNonPawnCount[c][0] > pos->uNonPawnCount[x][0]) AddScore(&pos->iScore[c], R / 2);
    }
  }
  AddScore(&pos->iScore[WHITE], static_cast<INT64>(n[WHITE]) * g_PasserByMaterial[pos->uMaterialIndex[BLACK]]);
  AddScore(&pos->iScore[BLACK], static_cast<INT64>(n[BLACK]) * g_PasserByMaterial[pos->uMaterialIndex[WHITE]]);
}
