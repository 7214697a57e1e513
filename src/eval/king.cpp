// King safety (the attacked zone, the kinds of attackers, shelter and
// storm, development), king activity in the endgame, the cheap king-zone
// count of the lazy exit and the search, and pawn races against a bare king.
#include "eval/dna.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"

using namespace eval_detail;

namespace {

// Steps on the 16-wide board, where -16 is one row toward rank 8. The first eight are the
// neighbours and the last two lie two files aside on the king's row; KingDanger's i < 8 test and
// both weight tables depend on this order.
constexpr INT g_KingZoneOffsets[10] = {-17, -16, -15, -1, 1, 15, 16, 17, -2, 2};
// The three squares in front of the king (toward the enemy) weigh more.
constexpr INT g_KingZoneAttackedWeight[2][10] = {{1, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {2, 2, 2, 1, 1, 1, 1, 1, 1, 1}};
constexpr INT g_KingZoneQuietWeight[2][10] = {{0, 0, 0, 0, 0, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}};
// Indexed by how many colours have a pawn on the file: none, one or both.
constexpr INT g_ShelterFileWeight[3] = {2, 1, 0};
constexpr INT g_PawnStormWeight[8] = {0, 4, 3, 1, 0, 0, 0, 0};
// Indexed by the attacker-kind bits, 1 king, 2 queen, 4 rook, 8 minor, 16 pawn. A rook alone reads
// entry 4, weight 1; queen and rook read entry 2 + 4 = 6, weight 3.
constexpr INT g_AttackerKindWeight[32] = {0, 0, 2, 2, 1, 1, 3, 3, 1, 1, 3, 3, 2, 2, 4, 4,
                                          2, 2, 3, 3, 2, 2, 4, 4, 2, 2, 4, 4, 3, 4, 5, 5};
constexpr INT g_CrampedKingWeight[9] = {4, 2, 1, 0, 0, 0, 0, 0, 0};
constexpr INT g_KingSteps[8] = {-17, -16, -15, -1, 1, 17, 15, 16};

constexpr ULONG kKingDangerMax = 41;

void MarkKingNeighbours(POSITION* pos, COOR K, ULONG c) {
  for (const INT d : g_KingSteps) {
    const INT t = static_cast<INT>(K) + d;
    if (OnBoard(t)) Attacks(pos, static_cast<COOR>(t), c) |= ATTACK_KING;
  }
}

// Danger from the zone, shelter, storm and attackers of the king of c on K
// while the enemy has real attacking material.
INT64 KingDanger(POSITION* pos, COOR K, ULONG c, const PAWN_HASH_ENTRY* pPawns) {
  const ULONG e = FLIP(c);
  // Half of what CountKingZoneAttackers last stored for c, rounded down, so a stored 3 adds 1.
  INT64 n = static_cast<INT64>(pos->uKingAttackers[c] >> 1);
  if (pos->uNonPawnMaterial[e] > kHeavyAttackMaterial) n += g_KingSquareDanger[c][K];

  ULONG uAttackerKinds = 0;
  ULONG uOpen = 0;
  for (ULONG i = 0; i < 10; i++) {
    const INT it = static_cast<INT>(K) + g_KingZoneOffsets[i];
    if (!OnBoard(it)) continue;
    const COOR t = static_cast<COOR>(it);
    // Set before own is read, so own holds the king's bit and the choice of defenders below can
    // drop it again.
    Attacks(pos, t, c) |= ATTACK_KING;
    const ULONG own = AttacksOf(pos, t, c) & 0xFFu;
    const ULONG ea = AttacksOf(pos, t, e) & 0xFFu;
    const ULONG ex = AttacksOf(pos, t, e) >> 24;
    const PIECE p = pos->rgSquare[t].pPiece;
    if (ea != 0) {
      uAttackerKinds |= (ea | ex) >> 3;
      // The king defends its zone only against a single plain attacker.
      const bool fKingDefends = ex == 0 && BitCount(ea) == 1;
      // ea has one bit per kind, so two minors still look like a single attacker. With several
      // kinds, or an x-ray behind them, the king's bit is masked out, and a square with no other
      // guard costs the extra point below.
      const ULONG defenders = fKingDefends ? own : (own & ~ATTACK_KING);
      if (p == EMPTY) {
        n += g_KingZoneAttackedWeight[c][i];
      } else {
        n += PIECE_COLOR(p) == c ? 1 : 2;
      }
      if (defenders == 0) n += 1;
    } else {
      if (ex != 0) n += 1;
      n += g_KingZoneQuietWeight[c][i];
      // The two far squares are left out, which keeps uOpen within 0..8 for g_CrampedKingWeight.
      if (p == EMPTY && i < 8) uOpen++;
    }
  }

  const INT f = static_cast<INT>(FILE(K));
  for (INT ff = f - 1; ff <= f + 1; ff++) {
    if (ff < 0 || ff > 7) continue;
    const ULONG uFile = static_cast<ULONG>(ff);
    // Pawn counts are stored at file + 1. With a white king on g1, a wholly open h-file costs 2
    // for the file and 1 for the edge, 3 in all.
    const ULONG pc = (pPawns->uNumPawnsOnFile[WHITE][uFile + 1] > 0 ? 1u : 0u) +
                     (pPawns->uNumPawnsOnFile[BLACK][uFile + 1] > 0 ? 1u : 0u);
    n += g_ShelterFileWeight[pc];
    if (pc < 2 && (uFile == 0 || uFile == 7)) n += 1;
    const UINT64 storm = pPawns->bvPawns[e] & FileMask(uFile);
    if (storm != 0) {
      // Picks the enemy's most advanced pawn on the file: highest row against white, lowest
      // against black. With a white king on g1, a black pawn on g3 is at distance 2 and adds 3.
      const COOR p = SquareOfBit(c == WHITE ? HighestBit(storm) : LowestBit(storm));
      n += g_PawnStormWeight[KingDistance(K, p)];
    }
  }

  const INT k = g_AttackerKindWeight[uAttackerKinds];
  n += k;
  // A lone rook or minor weighs 1, so a boxed-in king costs nothing extra against it.
  if (k > 1) n += g_CrampedKingWeight[uOpen];

  // The scale is in eighths, so 8 leaves the danger unchanged. n contains loaded weights and may
  // fall outside the table, hence the clamp to 0..41.
  INT64 d = static_cast<INT64>(g_AttackScale[pos->uMaterialIndex[e]]) * g_KingDanger[ClampIndex(n, kKingDangerMax)] / 8;

  // The piece count includes the king, so this needs at least four others. EvalKnight and
  // EvalBishop count the undeveloped minors and must run first. That term goes straight into
  // iScore and stays out of iLastKingSafety; lost castling rights go through d.
  if (!pos->fCastled[c] && pos->uNonPawnCount[c][0] > 4) {
    AddScore(&pos->iScore[c], g_UndevelopedMinors[pos->uUndevelopedMinors[c]]);
    const BITV rights[2] = {BLACK_CAN_CASTLE_SHORT, BLACK_CAN_CASTLE_LONG};
    const BITV whiteRights[2] = {WHITE_CAN_CASTLE_SHORT, WHITE_CAN_CASTLE_LONG};
    for (ULONG i = 0; i < 2; i++) {
      const BITV r = (c == WHITE) ? whiteRights[i] : rights[i];
      if (!(pos->bvCastleInfo & r)) d += g_LostCastlingRight[0];
    }
  }
  return d;
}

// With few pieces left the king should be central, near its passers and,
// in a pure pawn ending, nearer the pawns than the other king.
INT64 KingActivity(const POSITION* pos, COOR K, ULONG c, const PAWN_HASH_ENTRY* pPawns) {
  INT64 d = g_KingEndgameSquare[K];
  const ULONG f = FILE(K);
  const UINT64 files = FileMask(f) | AdjacentFilesMask(f);
  for (UINT64 u = pPawns->bvPassers[c] & files; u != 0; u &= u - 1) {
    const COOR p = SquareOfBit(LowestBit(u));
    if (KingDistance(K, p) != 1) continue;
    d += static_cast<INT64>(g_SupportedPasser[c][RankOf(p)]) + 2;
    const INT iAhead = static_cast<INT>(p) + PawnStep(c);  // the row in front of the pawn
    const INT iK = static_cast<INT>(K);
    if (iK == iAhead - 1 || iK == iAhead || iK == iAhead + 1) d += 8;
  }
  // The sum covers both sides at once, so it is added for white alone. A pawn 4 from the black
  // king and 2 from the white one gives 12 * 2 = 24.
  if (pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] == 2 && c == WHITE) {
    const COOR bk = KingSquare(pos, BLACK);
    const COOR wk = KingSquare(pos, WHITE);
    INT64 iSum = 0;
    ULONG x;
    FOREACH_COLOR(x) {
      for (ULONG i = 0; i < pos->uPawnCount[x]; i++) {
        const COOR p = pos->cPawns[x][i];
        iSum += static_cast<INT64>(KingDistance(p, bk)) - static_cast<INT64>(KingDistance(p, wk));
      }
    }
    d += 12 * iSum;
  }
  return d;
}

}  // namespace

// Counts enemy pieces that stand beside or bear on three squares: the king's square, moved one
// file inward from the a- or h-file, and its two side neighbours. A piece counts once at most. The
// vector lookup is given just two squares, so pieces in between make no difference.
ULONG CountKingZoneAttackers(POSITION* pos, ULONG c) {
  const ULONG a = FLIP(c);
  const COOR K = KingSquare(pos, c);
  COOR g = K;
  if (FILE(K) == 0) g = K + 1;
  if (FILE(K) == 7) g = K - 1;
  INT64 n = g_KingSquareDanger[c][K] >> 1;
  for (ULONG i = 1; i < pos->uNonPawnCount[a][0]; i++) {
    const COOR q = pos->cNonPawns[a][i];
    const ULONG uBit = VECTOR_BIT(PIECE_TYPE(pos->rgSquare[q].pPiece));
    if (q == g + 1 || q == g - 1 || (VectorDelta(q, g + 1).iVector[a] & uBit) ||
        (VectorDelta(q, g).iVector[a] & uBit) || (VectorDelta(q, g - 1).iVector[a] & uBit)) {
      n++;
    }
  }
  // Away from the edge files g equals K, so the square term cancels and the stored value is the
  // bare count, while the returned value keeps the term.
  const INT64 iStored = n - (g_KingSquareDanger[c][g] >> 1);
  pos->uKingAttackers[c] = ClampIndex(iStored, 0xFFFFFFFFu);
  return ClampIndex(n, 0xFFFFFFFFu);
}

// Both branches leave ATTACK_KING marks. KingDanger reads the enemy's attack marks, so the enemy's
// pieces must have been walked before this call.
void EvalKing(POSITION* pos, COOR K, const PAWN_HASH_ENTRY* pPawns) {
  const ULONG c = PIECE_COLOR(pos->rgSquare[K].pPiece);
  const ULONG e = FLIP(c);
  INT64 d = 0;
  if (pos->uNonPawnMaterial[e] < kEnoughAttackMaterial) {
    MarkKingNeighbours(pos, K, c);
  } else {
    d = KingDanger(pos, K, c, pPawns);
  }
  // Both kings are in the sum, so this starts at five other pieces and can add to the danger term.
  if (pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] < 8) d += KingActivity(pos, K, c, pPawns);
  AddScore(&pos->iScore[c], d);
  pos->iLastKingSafety = WrapToInt(d);
}

// For each side facing a bare king, finds the fewest moves in which a passer gets through. Returns
// 1 when a bonus was added. A best of 99 means no such pawn, so two sides at 99 fall through to 0.
FLAG EvalLoneKing(POSITION* pos, const PAWN_HASH_ENTRY* pPawns) {
  // A king far up the board with pawns of its own has counterplay.
  FLAG fCounterplay[2];
  fCounterplay[BLACK] = RankOf(KingSquare(pos, BLACK)) <= 3 && pos->uPawnCount[BLACK] > 0;
  fCounterplay[WHITE] = RankOf(KingSquare(pos, WHITE)) >= 6 && pos->uPawnCount[WHITE] > 0;
  if ((pPawns->bvPassers[BLACK] | pPawns->bvPassers[WHITE]) == 0) return 0;
  ULONG best[2] = {99, 99};
  ULONG c;
  FOREACH_COLOR(c) {
    const ULONG e = FLIP(c);
    if (pos->uNonPawnCount[e][0] != 1 || pPawns->bvPassers[c] == 0) continue;
    const COOR eK = KingSquare(pos, e);
    const COOR ownK = KingSquare(pos, c);
    const bool fEnemyToMove = pos->uToMove == e;
    for (UINT64 u = pPawns->bvPassers[c]; u != 0; u &= u - 1) {
      const COOR s = SquareOfBit(LowestBit(u));
      if (fEnemyToMove && KingDistance(eK, s) == 1) continue;
      const COOR promo = (c == WHITE) ? FILE(s) : 0x70 | FILE(s);
      // A white pawn on e5 is on row 3 and needs 3 moves; one on e2 needs 6, or 5 when the double
      // step is free.
      ULONG mtg = (c == WHITE) ? ROW(s) : 7 - ROW(s);
      const INT step = PawnStep(c);
      const bool fStartRank = (c == WHITE) ? RankOf(s) == 2 : RankOf(s) == 7;
      if (fStartRank && PieceAt(pos, static_cast<INT>(s) + step) == EMPTY &&
          PieceAt(pos, static_cast<INT>(s) + 2 * step) == EMPTY) {
        mtg--;
      }
      ULONG kd = KingDistance(eK, promo);
      if (kd > 0 && fEnemyToMove) kd--;
      // A white pawn on e5 needs 3 moves and a black king on a8 is 4 from e8: the pawn gets
      // through with white to move, but with black to move kd is 3 and it does not.
      if (mtg < kd && mtg < best[c]) best[c] = mtg;
      // The own king escorts the pawn to its square; a rook pawn's king in
      // front of it does not win.
      if (KingDistance(ownK, promo) <= 1 && KingDistance(ownK, s) <= 1) {
        if (FILE(ownK) != FILE(s)) {
          if (mtg < best[c]) best[c] = mtg;
        } else if (FILE(s) != 0 && FILE(s) != 7) {
          if (mtg + 1 < best[c]) best[c] = mtg + 1;
        }
      }
      // Reached even by a passer that can be caught, so one such pawn denies the other side its
      // bonus.
      fCounterplay[c] = 1;
    }
  }
  if (best[WHITE] < best[BLACK] && !fCounterplay[BLACK]) {
    AddScore(&pos->iScore[WHITE], static_cast<INT64>(g_UnstoppablePasser[0]) - 4 * static_cast<INT64>(best[WHITE]));
    return 1;
  }
  if (best[BLACK] < best[WHITE] && !fCounterplay[WHITE]) {
    AddScore(&pos->iScore[BLACK], static_cast<INT64>(g_UnstoppablePasser[0]) - 4 * static_cast<INT64>(best[BLACK]));
    return 1;
  }
  return 0;
}
