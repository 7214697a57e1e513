// Piece terms and mobility.  Each piece walks its moves square by square;
// what stands on a reached square picks a small callback from a table by the
// mover's colour and that square's piece code.  The walks also fill the
// attack summaries: knights and bishops first, then rooks (whose safe-square
// test reads the enemy's minor-piece bits), then queens (which read the
// minor and rook bits too).
#include <array>
#include <cstdlib>

#include "eval/dna.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "platform/posix.h"

using namespace eval_detail;

namespace {

// (position, reached square, mobility count, mark): 1 ends the ray.
using MOBILITY_FN = FLAG (*)(POSITION* pos, COOR c, ULONG* pCount, ULONG* pMark);

// Offsets for a board whose rows are 16 apart: +16 is one row towards rank 1 and +1 is one file
// along. The closing zero is no move, and the walks loop until they read it.
constexpr INT g_KnightSteps[] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
constexpr INT g_BishopSteps[] = {-17, -15, 15, 17, 0};
constexpr INT g_RookSteps[] = {-1, 1, 16, -16, 0};
constexpr INT g_KingSteps[] = {-17, -16, -15, -1, 1, 17, 15, 16, 0};
// The first index is the colour, with black's squares first, the same order as in the callback
// tables.
constexpr COOR g_KnightHome[2][2] = {{B8, G8}, {B1, G1}};
constexpr COOR g_BishopHome[2][2] = {{C8, F8}, {C1, F1}};

// uMover is the colour of the walking piece, so the summary returned is the other side's.
inline ATTACK_BITV EnemyAttacks(const POSITION* pos, COOR c, ULONG uMover) { return AttacksOf(pos, c, FLIP(uMover)); }

// ---------------------------------------------------------------- callbacks

FLAG MobilityInvalidPiece(POSITION*, COOR, ULONG*, ULONG*) { Panic(4, 0, 0, 0, 0, "eval", 2403); }
FLAG MobilityStop(POSITION*, COOR, ULONG*, ULONG*) { return 1; }
// Used for captures that count even when the square is guarded, such as knight takes bishop, rook
// takes rook or queen takes queen.
FLAG MobilityCountStop(POSITION*, COOR, ULONG* pCount, ULONG*) {
  ++*pCount;
  return 1;
}

// An empty square guarded by an enemy pawn is left out of the count, yet the ray runs on past it,
// so squares behind it can still count.
template <ULONG C>
FLAG MobilityMinorEmpty(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  if (!(EnemyAttacks(pos, c, C) & ATTACK_PAWN)) ++*pCount;
  return 0;
}
// Taking an enemy pawn counts unless another enemy pawn guards it.
template <ULONG C>
FLAG MobilityMinorEnemyPawn(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  if (!(EnemyAttacks(pos, c, C) & ATTACK_PAWN)) ++*pCount;
  return 1;
}
template <ULONG C>
FLAG MobilityRookEmpty(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  if (!(EnemyAttacks(pos, c, C) & (ATTACK_PAWN | ATTACK_MINOR))) ++*pCount;
  return 0;
}
// Serves enemy pawns as well as knights and bishops: RookRow puts it in all three slots. Such a
// capture counts only where no enemy pawn or minor piece guards the square.
template <ULONG C>
FLAG MobilityRookEnemyMinor(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  if (!(EnemyAttacks(pos, c, C) & (ATTACK_PAWN | ATTACK_MINOR))) ++*pCount;
  return 1;
}
template <ULONG C>
FLAG MobilityQueenEmpty(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  if (!(EnemyAttacks(pos, c, C) & (ATTACK_PAWN | ATTACK_MINOR | ATTACK_ROOK))) ++*pCount;
  return 0;
}
template <ULONG C>
FLAG MobilityQueenEnemyPiece(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  if (!(EnemyAttacks(pos, c, C) & (ATTACK_PAWN | ATTACK_MINOR | ATTACK_ROOK))) ++*pCount;
  return 1;
}
// An own pawn on the bishop's colour counts when it can still move away.
FLAG MobilityBishopOwnPawn(POSITION* pos, COOR c, ULONG* pCount, ULONG*) {
  // The mask holds the squares of the bishop's colour where no blocked pawn stands. EvalBishop
  // must set it before its walk, or this test would read the mask of the bishop evaluated before.
  if (pos->bvBadBishopPawns & SquareBit(c)) ++*pCount;
  return 1;
}
FLAG MobilityBishopXrayOwn(POSITION*, COOR, ULONG*, ULONG* pMark) {
  *pMark = ATTACK_XRAY_MINOR;
  return 0;
}
// With a white bishop on a1 and a black rook on d4, b2 and c3 are counted as empty squares, d4 is
// counted here, and e5 onwards still count but carry the x-ray mark.
FLAG MobilityBishopXrayEnemy(POSITION*, COOR, ULONG* pCount, ULONG* pMark) {
  ++*pCount;
  *pMark = ATTACK_XRAY_MINOR;
  return 0;
}
FLAG MobilityRookXrayOwnQueen(POSITION*, COOR, ULONG*, ULONG* pMark) {
  *pMark = ATTACK_XRAY_ROOK;
  return 0;
}
FLAG MobilityRookXrayEnemy(POSITION*, COOR, ULONG* pCount, ULONG* pMark) {
  ++*pCount;
  *pMark = ATTACK_XRAY_ROOK;
  return 0;
}
// The score is added during the walk, so two rooks that see each other bring it in twice, once
// from each one's walk. The ray then continues, and squares behind the second rook can still
// count.
template <ULONG C>
FLAG MobilityRookOwnRook(POSITION* pos, COOR c, ULONG*, ULONG* pMark) {
  // cMobilitySquare is the walking rook's own square, set by EvalRook. A rook's ray keeps to one
  // rank or file, so a different row here means the same file.
  const bool fSameRank = ROW(c) == ROW(pos->cMobilitySquare);
  AddScore(&pos->iScore[C], fSameRank ? g_RooksConnectedRank[0] : g_RooksConnectedFile[0]);
  *pMark = ATTACK_XRAY_ROOK;
  return 0;
}
inline bool SharesRankOrFile(COOR a, COOR b) { return ROW(a) == ROW(b) || FILE(a) == FILE(b); }
// A queen sees through an own bishop only along a diagonal, through an own
// rook only along a line.
FLAG MobilityQueenOwnBishop(POSITION* pos, COOR c, ULONG*, ULONG* pMark) {
  *pMark = ATTACK_XRAY_QUEEN;
  // When the ray ends here the mark just set has no effect, because a mark applies only to squares
  // reached later.
  return SharesRankOrFile(c, pos->cMobilitySquare) ? 1 : 0;
}
FLAG MobilityQueenOwnRook(POSITION* pos, COOR c, ULONG*, ULONG* pMark) {
  *pMark = ATTACK_XRAY_QUEEN;
  return SharesRankOrFile(c, pos->cMobilitySquare) ? 0 : 1;
}
FLAG MobilityQueenOwnQueen(POSITION*, COOR, ULONG*, ULONG* pMark) {
  *pMark = ATTACK_XRAY_QUEEN;
  return 0;
}

// ---------------------------------------------------------------- tables

// Builds one row from the (own, enemy) pair per piece kind, in code order.
template <ULONG C>
constexpr std::array<MOBILITY_FN, 14> MobilityRow(MOBILITY_FN empty, const MOBILITY_FN (&own)[6],
                                                  const MOBILITY_FN (&enemy)[6]) {
  std::array<MOBILITY_FN, 14> row{};
  row[0] = empty;
  row[1] = MobilityInvalidPiece;
  // The lists run from pawn to king, so type - 1 picks the entry. Two entries for each of six
  // kinds plus the two fixed slots fill all 14; a slot left null would crash the walk that reached
  // it.
  for (ULONG type = PAWN; type <= KING; type++) {
    row[MAKE_PIECE(type, C)] = own[type - 1];
    row[MAKE_PIECE(type, FLIP(C))] = enemy[type - 1];
  }
  return row;
}

template <ULONG C>
constexpr std::array<MOBILITY_FN, 14> KnightRow() {
  return MobilityRow<C>(MobilityMinorEmpty<C>,
                        {MobilityStop, MobilityStop, MobilityStop, MobilityStop, MobilityStop, MobilityStop},
                        {MobilityMinorEnemyPawn<C>, MobilityCountStop, MobilityCountStop, MobilityCountStop,
                         MobilityCountStop, MobilityCountStop});
}
// Own bishops and queens, which also move on diagonals, let the ray through uncounted. Enemy
// rooks, queens and kings are counted and let it through as well; the remaining pieces end it.
template <ULONG C>
constexpr std::array<MOBILITY_FN, 14> BishopRow() {
  return MobilityRow<C>(MobilityMinorEmpty<C>,
                        {MobilityBishopOwnPawn, MobilityStop, MobilityBishopXrayOwn, MobilityStop,
                         MobilityBishopXrayOwn, MobilityStop},
                        {MobilityMinorEnemyPawn<C>, MobilityCountStop, MobilityCountStop, MobilityBishopXrayEnemy,
                         MobilityBishopXrayEnemy, MobilityBishopXrayEnemy});
}
// An own rook or queen lets the ray through uncounted, an enemy queen or king is counted and lets
// it through, and an enemy rook is counted but ends it.
template <ULONG C>
constexpr std::array<MOBILITY_FN, 14> RookRow() {
  return MobilityRow<C>(MobilityRookEmpty<C>,
                        {MobilityStop, MobilityStop, MobilityStop, MobilityRookOwnRook<C>, MobilityRookXrayOwnQueen,
                         MobilityStop},
                        {MobilityRookEnemyMinor<C>, MobilityRookEnemyMinor<C>, MobilityRookEnemyMinor<C>,
                         MobilityCountStop, MobilityRookXrayEnemy, MobilityRookXrayEnemy});
}
template <ULONG C>
constexpr std::array<MOBILITY_FN, 14> QueenRow() {
  return MobilityRow<C>(MobilityQueenEmpty<C>,
                        {MobilityStop, MobilityStop, MobilityQueenOwnBishop, MobilityQueenOwnRook,
                         MobilityQueenOwnQueen, MobilityStop},
                        {MobilityQueenEnemyPiece<C>, MobilityQueenEnemyPiece<C>, MobilityQueenEnemyPiece<C>,
                         MobilityQueenEnemyPiece<C>, MobilityCountStop, MobilityCountStop});
}

using MOBILITY_TABLE = std::array<std::array<MOBILITY_FN, 14>, 2>;
// Built at compile time and read as table[mover's colour][piece code on the reached square].
constexpr MOBILITY_TABLE g_pfnKnightMobility = {KnightRow<BLACK>(), KnightRow<WHITE>()};
constexpr MOBILITY_TABLE g_pfnBishopMobility = {BishopRow<BLACK>(), BishopRow<WHITE>()};
constexpr MOBILITY_TABLE g_pfnRookMobility = {RookRow<BLACK>(), RookRow<WHITE>()};
constexpr MOBILITY_TABLE g_pfnQueenMobility = {QueenRow<BLACK>(), QueenRow<WHITE>()};

// ---------------------------------------------------------------- walks

struct RAY_COUNTS {
  ULONG uTotal = 0;
  ULONG uLongest = 0;
};

// One count per direction (bishops and rooks).  The commonest case, a
// white piece reaching an empty square, is done in place.
RAY_COUNTS WalkRays(POSITION* pos, COOR s, ULONG c, const INT* pSteps, const MOBILITY_TABLE& table, ULONG uMark,
                    ATTACK_BITV bvEnemyStops) {
  RAY_COUNTS counts;
  const auto& row = table[c];
  for (; *pSteps != 0; pSteps++) {
    ULONG uCount = 0;
    // Each direction starts again with the direct mark. A callback may replace it with an x-ray
    // mark, which then lasts to the end of that ray.
    ULONG uRayMark = uMark;
    for (INT t = static_cast<INT>(s) + *pSteps; OnBoard(t); t += *pSteps) {
      const COOR sq = static_cast<COOR>(t);
      // Marked before the callback runs, so a piece that is seen through still gets the direct bit
      // and only the squares beyond it get the x-ray bit.
      Attacks(pos, sq, c) |= uRayMark;
      const PIECE p = pos->rgSquare[sq].pPiece;
      if (c == WHITE && p == EMPTY) {
        // This must agree with the table's callback for an empty square, so bvEnemyStops has to
        // name the same bits. Otherwise White and Black would be counted by different rules.
        if (!(AttacksOf(pos, sq, BLACK) & bvEnemyStops)) uCount++;
        continue;
      }
      if (row[p](pos, sq, &uCount, &uRayMark)) break;
    }
    // Rays with 3, 0, 5 and 2 counted squares give a total of 10 and a longest of 5.
    counts.uTotal += uCount;
    if (uCount > counts.uLongest) counts.uLongest = uCount;
  }
  return counts;
}

// No pawn of e that can still move stands on a file beside s ahead of a
// piece of colour c: no enemy pawn can drive it away.
bool IsOutpost(COOR s, ULONG c, const PAWN_HASH_ENTRY* pPawns) {
  const ULONG e = FLIP(c);
  // Blocked enemy pawns are dropped first, so one standing ahead on a neighbouring file does not
  // spoil the outpost.
  const UINT64 mobile = pPawns->bvPawns[e] & ~pPawns->bvBlocked[e];
  return (mobile & AdjacentFilesMask(FILE(s)) & FrontSpanMask(ROW(s), c)) == 0;
}

ULONG CountOwnPawnsAt(const POSITION* pos, INT a, INT b, ULONG c) {
  const PIECE pawn = MAKE_PIECE(PAWN, c);
  return (PieceAt(pos, a) == pawn ? 1u : 0u) + (PieceAt(pos, b) == pawn ? 1u : 0u);
}

// Keeps the lowest figure among the pieces of one colour, so uMinMobility must start from a large
// value before the first of them is evaluated.
void SetMinMobility(POSITION* pos, ULONG c, ULONG u) {
  if (u < pos->uMinMobility[c]) pos->uMinMobility[c] = u;
}

}  // namespace

ULONG EvalKnight(POSITION* pos, COOR s, const PAWN_HASH_ENTRY* pPawns) {
  const ULONG c = PIECE_COLOR(pos->rgSquare[s].pPiece);
  const ULONG e = FLIP(c);
  INT* pScore = &pos->iScore[c];
  // EvalQueen reads this count, so a colour's knights and bishops must be evaluated before its
  // queens.
  if (s == g_KnightHome[c][0] || s == g_KnightHome[c][1]) pos->uUndevelopedMinors[c]++;
  AddScore(pScore, static_cast<INT64>(g_KnightSquare[s]) + g_KnightClosedness[pos->uClosedness]);

  const ULONG kd = KingDistance(s, KingSquare(pos, e));
  if (IsOutpost(s, c, pPawns)) {
    // The squares from which an own pawn defends the knight.
    const ULONG n = (c == WHITE) ? CountOwnPawnsAt(pos, static_cast<INT>(s) + 15, static_cast<INT>(s) + 17, c)
                                 : CountOwnPawnsAt(pos, static_cast<INT>(s) - 17, static_cast<INT>(s) - 15, c);
    // n is 0, 1 or 2. A white knight on e5 looks for pawns on d4 and f4, a black one on e4 for
    // pawns on d5 and f5.
    const INT64 b = static_cast<INT64>(g_KnightOutpost[kd]) + g_KnightOutpostSupport[n];
    AddScore(&pos->iKingTropism[c], b);
    const ULONG uEnemyLight = pos->uWhiteSqBishopCount[e];
    // On a dark square the enemy needs a dark-squared bishop. Two bishops with one on light
    // squares give 1 != 2, so there is one; a single light-squared bishop gives 1 != 1, so there
    // is none.
    const bool fBishopCanTrade = g_SquareColor[s] ? uEnemyLight != 0 : uEnemyLight != pos->uNonPawnCount[e][BISHOP];
    // Two supporting pawns spare the knight this deduction. The bonus went to iKingTropism but the
    // deduction goes to iScore: with b = 30 the first gains 30 and the second loses 15.
    if (n != 2 && fBishopCanTrade) AddScore(pScore, -(b / 2));
  } else {
    AddScore(&pos->iKingTropism[c], g_KnightTropism[kd]);
  }

  // Blockading a blocked or backward enemy pawn; worth twice as much when
  // the knight's file holds no own pawn.
  const INT iFront = static_cast<INT>(s) + PawnStep(c);
  // OnBoard has to come first: a knight on the last rank has no square in front of it to turn into
  // a bit.
  if (OnBoard(iFront) && (pPawns->bvBlocked[e] & SquareBit(static_cast<COOR>(iFront)))) {
    const INT iBlockade = g_KnightBlockade[c][RankOf(s)];
    AddScore(pScore, iBlockade);
    if (pPawns->uNumPawnsOnFile[c][FILE(s) + 1] == 0) AddScore(pScore, iBlockade);
  }

  // Every square the knight reaches, whatever stands there, gets the
  // minor-piece attack bit, as the bishop's squares do: the rook and queen
  // walks that follow treat a knight-covered square as unsafe, and the
  // hanging-piece test counts the knight as an attacker or defender.  Only
  // the callbacks go without a mark of their own: a knight has no ray for
  // an x-ray mark to continue.
  ULONG uCount = 0;
  const auto& row = g_pfnKnightMobility[c];
  for (const INT* pStep = g_KnightSteps; *pStep != 0; pStep++) {
    const INT t = static_cast<INT>(s) + *pStep;
    if (!OnBoard(t)) continue;
    const COOR sq = static_cast<COOR>(t);
    Attacks(pos, sq, c) |= ATTACK_MINOR;
    const PIECE p = pos->rgSquare[sq].pPiece;
    if (c == WHITE && p == EMPTY) {
      if (!(AttacksOf(pos, sq, BLACK) & ATTACK_PAWN)) uCount++;
      continue;
    }
    ULONG uNoMark = 0;
    // The stop flag is dropped, since breaking out here would skip the knight's remaining jumps.
    row[p](pos, sq, &uCount, &uNoMark);
  }
  // Eight jumps add at most one each, so the index runs from 0 to 8.
  AddScore(pScore, g_KnightMobility[uCount]);
  // Trapped means that no square was counted, so a knight whose reachable empty squares are all
  // guarded by pawns can qualify. There is one slot per colour, and a later trapped piece replaces
  // this one.
  if (uCount == 0) pos->cTrappedPiece[c] = s;
  SetMinMobility(pos, c, uCount);
  return uCount;
}

void EvalBishop(POSITION* pos, COOR s, const PAWN_HASH_ENTRY* pPawns) {
  const ULONG c = PIECE_COLOR(pos->rgSquare[s].pPiece);
  const ULONG e = FLIP(c);
  INT* pScore = &pos->iScore[c];
  if (s == g_BishopHome[c][0] || s == g_BishopHome[c][1]) pos->uUndevelopedMinors[c]++;

  const UINT64 M = BishopColourMask(s);
  INT64 iPawns = 16;
  // u &= u - 1 clears the lowest set bit, so 1100 in binary becomes 1000, and the loop ends after
  // the last pawn.
  for (UINT64 u = pPawns->bvPawns[c] & pPawns->bvBlocked[c] & M; u != 0; u &= u - 1) {
    iPawns += g_BishopBlockedPawn[SquareOfBit(LowestBit(u))];
  }
  const UINT64 free = M & ~(pPawns->bvBlocked[BLACK] | pPawns->bvBlocked[WHITE]);
  for (UINT64 u = pPawns->bvPawns[c] & free; u != 0; u &= u - 1) {
    iPawns += g_BishopColourPawn[SquareOfBit(LowestBit(u))];
  }
  for (UINT64 u = pPawns->bvPawns[e] & free; u != 0; u &= u - 1) {
    const COOR p = SquareOfBit(LowestBit(u));
    // An enemy pawn adds half its table value, and only when another enemy pawn defends it. The
    // pawn attack bits must therefore be in place before bishops are evaluated.
    if (AttacksOf(pos, p, e) & ATTACK_PAWN) iPawns += g_BishopColourPawn[p] / 2;
  }
  iPawns += g_BishopClosedness[pos->uClosedness];
  AddScore(pScore, iPawns);
  pos->bvBadBishopPawns = free;

  const RAY_COUNTS rays = WalkRays(pos, s, c, g_BishopSteps, g_pfnBishopMobility, ATTACK_MINOR, ATTACK_PAWN);
  AddScore(pScore, static_cast<INT64>(g_BishopMobility[rays.uTotal]) + g_BishopLongestRay[rays.uLongest]);
  if (rays.uTotal == 0) pos->cTrappedPiece[c] = s;
  // Entered at half, so a bishop with 7 counted squares competes as 3 against a knight's full
  // count. The trapped test above uses the full total.
  SetMinMobility(pos, c, rays.uTotal / 2);

  // Unlike a knight, a bishop gets nothing for an outpost that no own pawn defends.
  if (IsOutpost(s, c, pPawns) && (AttacksOf(pos, s, c) & ATTACK_PAWN)) {
    AddScore(&pos->iKingTropism[c], g_BishopOutpost[KingDistance(s, KingSquare(pos, e))]);
  }
}

void EvalRook(POSITION* pos, COOR s, const PAWN_HASH_ENTRY* pPawns) {
  const ULONG c = PIECE_COLOR(pos->rgSquare[s].pPiece);
  const ULONG e = FLIP(c);
  INT* pScore = &pos->iScore[c];
  const ULONG f = FILE(s);
  // Must be set before WalkRays, because the own-rook callback compares against it.
  pos->cMobilitySquare = s;
  const COOR cEnemyKing = KingSquare(pos, e);
  // File distance to the enemy king, 0 to 7, used as the index of the file tables below. The INT
  // casts keep the subtraction signed: files 2 and 5 give 3 in either order.
  const ULONG kf = static_cast<ULONG>(std::abs(static_cast<INT>(FILE(cEnemyKing)) - static_cast<INT>(f)));

  // File f is kept in slot f + 1, so file 0 is read from slot 1. When both sides have pawns on the
  // file, none of the branches below adds anything.
  const ULONG uOwn = pPawns->uNumPawnsOnFile[c][f + 1];
  const ULONG uEnemy = pPawns->uNumPawnsOnFile[e][f + 1];
  if (uOwn == 0 && uEnemy == 0) {
    AddScore(pScore, g_RookOpenFile[kf]);
  } else if (uOwn == 0) {
    AddScore(pScore, g_RookHalfOpenFile[kf]);
    const UINT64 enemyPassers = pPawns->bvPassers[e] & FileMask(f);
    if (enemyPassers != 0) {
      const COOR p = SquareOfBit(LowestBit(enemyPassers));  // the one nearest rank 8
      AddScore(pScore, g_PassedPawn[e][RankOf(p)] / 4);
    }
  } else if (uEnemy == 0) {
    AddScore(pScore, g_RookOwnPawnFile[kf]);
    for (UINT64 u = pPawns->bvPassers[c] & FileMask(f); u != 0; u &= u - 1) {
      const COOR p = SquareOfBit(LowestBit(u));
      // Rows count from rank 8 downwards, so a white pawn on row 3 is ahead of a rook on row 7 and
      // the rook stands behind it.
      const bool fBehind = (c == WHITE) ? ROW(p) < ROW(s) : ROW(p) > ROW(s);
      AddScore(pScore, fBehind ? g_RookBehindPasser[c][RankOf(p)] : g_RookInFrontOfPasser[c][RankOf(p)]);
    }
  }

  const ULONG uRank = RankOf(s);
  const ULONG uEnemyKingRank = RankOf(cEnemyKing);
  // The rook's rank alone is not enough: the enemy king must also be on its own first or second
  // rank.
  if ((c == WHITE && uRank >= 7 && uEnemyKingRank >= 7) || (c == BLACK && uRank <= 2 && uEnemyKingRank <= 2)) {
    AddScore(pScore, g_RookOnSeventh[0]);
  }
  AddScore(pScore, g_RookPawnCount[pos->uPawnCount[BLACK] + pos->uPawnCount[WHITE]]);

  const RAY_COUNTS rays =
      WalkRays(pos, s, c, g_RookSteps, g_pfnRookMobility, ATTACK_ROOK, ATTACK_PAWN | ATTACK_MINOR);
  // The product is formed before the division by 8, and the longest-ray term is added unscaled. A
  // mobility value of -20 with scale 3 gives -20 * 4 / 8 = -10; scale 7 leaves the value whole.
  AddScore(pScore, static_cast<INT64>(g_RookMobility[rays.uTotal]) *
                           (static_cast<INT64>(g_RookMobilityScale[pos->uMaterialIndex[e]]) + 1) / 8 +
                       g_RookLongestRay[rays.uLongest]);
  SetMinMobility(pos, c, rays.uTotal);

  if (rays.uTotal < 3) {
    if (rays.uTotal == 0) pos->cTrappedPiece[c] = s;
    // A rook shut in on its first rank by its own uncastled king.
    const COOR k = KingSquare(pos, c);
    const COOR cHomeRow = (c == WHITE) ? 0x70 : 0x00;
    if ((s & 0xF0) == cHomeRow && (k & 0xF0) == cHomeRow) {
      const ULONG kfile = FILE(k);
      // A king on file 6 with the rook on 7, or a king on file 2 with the rook on 0 or 1, brings
      // the term in. A king on file 3 or 4 does not.
      if ((kfile >= 5 && f > kfile) || (kfile <= 2 && f < kfile)) AddScore(pScore, g_TrappedRook[0]);
    }
  }
}

void EvalQueen(POSITION* pos, COOR s, const PAWN_HASH_ENTRY*) {
  const ULONG c = PIECE_COLOR(pos->rgSquare[s].pPiece);
  const ULONG e = FLIP(c);
  INT* pScore = &pos->iScore[c];
  pos->cMobilitySquare = s;
  const COOR cEnemyKing = KingSquare(pos, e);

  // With two or more minor pieces at home and no castling, closeness to the enemy king earns
  // nothing. Off ranks 1 and 8 the early-queen term applies instead; on them neither does.
  if (!pos->fCastled[c] && pos->uUndevelopedMinors[c] > 1) {
    const ULONG uRank = RankOf(s);
    if (uRank != 1 && uRank != 8) AddScore(pScore, g_QueenEarly[pos->uUndevelopedMinors[c]]);
  } else {
    AddScore(pScore, g_QueenTropism[KingDistance(s, cEnemyKing)]);
  }

  ULONG uCount = 0;
  ULONG uNear = 0;
  const auto& row = g_pfnQueenMobility[c];
  for (const INT* pStep = g_KingSteps; *pStep != 0; pStep++) {
    ULONG uMark = ATTACK_QUEEN;
    for (INT t = static_cast<INT>(s) + *pStep; OnBoard(t); t += *pStep) {
      const COOR sq = static_cast<COOR>(t);
      Attacks(pos, sq, c) |= uMark;
      // Counts ray squares on or next to the enemy king even when they are guarded or reached only
      // through another piece, so uNear can exceed uCount.
      if (KingDistance(sq, cEnemyKing) <= 1) uNear++;
      if (row[pos->rgSquare[sq].pPiece](pos, sq, &uCount, &uMark)) break;
    }
  }
  AddScore(pScore, static_cast<INT64>(g_QueenMobility[uCount]) + static_cast<INT64>(uNear) * g_QueenKingZone[0]);
  // This runs after the minor pieces and rooks, so a queen without a counted square takes the
  // colour's slot from any of them.
  if (uCount == 0) pos->cTrappedPiece[c] = s;
  SetMinMobility(pos, c, uCount);
}
