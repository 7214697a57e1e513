// The evaluation driver: cache probe, material and pawn structure, the lazy
// exit, then every piece in a fixed order (the later mobility walks read the
// attack summaries of the earlier ones), both kings, the passers, threat
// recording, endgame scaling, and the running size of the positional part.
#include "eval/eval.h"

#include <atomic>

#include "board/options.h"
#include "eval/dna.h"
#include "eval/eval_internal.h"
#include "eval/threat.h"
#include "platform/posix.h"

using namespace eval_detail;

namespace {

// King danger of the lazy exit by king-zone count (index capped at 14).
constexpr INT g_LazyKingDanger[15] = {33, 50, 88, 146, 215, 245, 280, 430, 550, 630, 646, 646, 646, 646, 646};

// A FEN position may hold up to 15 pieces besides the king, all of them rooks
// or queens.
constexpr ULONG kHeavyListSize = 16;

void EvalKnightSlot(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns) {
  EvalKnight(pos, cSquare, pPawns);
}
void EvalBishopSlot(POSITION* pos, COOR cSquare, const PAWN_HASH_ENTRY* pPawns) {
  EvalBishop(pos, cSquare, pPawns);
}

// Danger estimate of the lazy exit for the king of colour c.
INT LazyKingDanger(POSITION* pos, ULONG c) {
  if (pos->uNonPawnMaterial[FLIP(c)] < kEnoughAttackMaterial) return g_LazyKingDanger[0];
  const ULONG n = CountKingZoneAttackers(pos, c);
  return g_LazyKingDanger[n < 14 ? n : 14];
}

INT64 Max0(INT64 i) { return i > 0 ? i : 0; }

// Material imbalance: the side with more piece material gets a bonus by how
// many pieces the other side has (trade pieces) and by its own pawns (keep
// pawns).  The class comes from a 32-bit unsigned sum on purpose: fewer
// pieces for more material (a queen against three minors) wraps to class 2.
void EvalImbalance(POSITION* pos) {
  const ULONG* npm = pos->uNonPawnMaterial;
  if (npm[BLACK] == npm[WHITE]) return;
  const ULONG s = npm[BLACK] < npm[WHITE] ? WHITE : BLACK;
  const ULONG w = FLIP(s);
  const ULONG cntS = pos->uNonPawnCount[s][0], cntW = pos->uNonPawnCount[w][0];
  const ULONG X = ((cntS - cntW) * 128u + (npm[s] - npm[w])) >> 7;
  const ULONG k = X == 0 ? 0 : (X - 1 < 2 ? X - 1 : 2);
  if (pos->uPawnCount[s] > 0) AddScore(&pos->iScore[s], g_TradePiecesBonus[k][cntW]);
  AddScore(&pos->iScore[s], g_KeepPawnsBonus[k][pos->uPawnCount[s]]);
}

void EvalBishopPair(POSITION* pos) {
  const ULONG uPawns = pos->uPawnCount[BLACK] + pos->uPawnCount[WHITE];
  ULONG c;
  FOREACH_COLOR(c) {
    const ULONG uBishops = pos->uNonPawnCount[c][BISHOP];
    const ULONG uLight = pos->uWhiteSqBishopCount[c];
    const ULONG uPair = (uBishops >= 2 && uLight != 0 && uLight != uBishops) ? 1 : 0;
    AddScore(&pos->iScore[c], g_BishopPair[uPair][uPawns]);
  }
}

// Pieces en prise for the side to move, and trapped pieces of both sides,
// go to the shared threat table for move ordering and pruning.
void RecordThreats(POSITION* pos, ULONG stm) {
  const ULONG opp = FLIP(stm);
  for (ULONG i = 1; i < pos->uNonPawnCount[stm][0]; i++) {
    const COOR s = pos->cNonPawns[stm][i];
    if (ExchangeWonBy(ExchangeOn(pos, s), opp)) RecordThreat(pos, s);
  }
  ULONG c;
  FOREACH_COLOR(c) {
    const COOR s = pos->cTrappedPiece[c];
    if (!OnBoard(static_cast<INT>(s))) continue;
    if (!ExchangeWonBy(ExchangeOn(pos, s), FLIP(c))) continue;
    if (c == opp) {
      RecordThreat(pos, s);
    } else {
      RecordTrappedPiece(pos, s);
    }
  }
}

// At most one piece each besides the kings: opposite bishops draw-ish,
// a lone bishop against a knight likes pawns on both wings.
void EvalEndgameScaling(POSITION* pos, const PAWN_HASH_ENTRY* pPawns) {
  if (pos->uNonPawnCount[WHITE][0] > 2 || pos->uNonPawnCount[BLACK][0] > 2) return;
  const ULONG* bishops[2] = {&pos->uNonPawnCount[BLACK][BISHOP], &pos->uNonPawnCount[WHITE][BISHOP]};
  if (*bishops[BLACK] != 0 && *bishops[WHITE] != 0) {
    if (pos->uWhiteSqBishopCount[BLACK] + pos->uWhiteSqBishopCount[WHITE] == 1) {
      pos->iScore[BLACK] /= 2;
      pos->iScore[WHITE] /= 2;
    }
    return;
  }
  const UINT64 pawns = pPawns->bvPawns[BLACK] | pPawns->bvPawns[WHITE];
  const UINT64 queenSide = FileMask(0) | FileMask(1) | FileMask(2);
  const UINT64 kingSide = FileMask(5) | FileMask(6) | FileMask(7);
  if ((pawns & queenSide) == 0 || (pawns & kingSide) == 0) return;
  ULONG c;
  FOREACH_COLOR(c) {
    if (*bishops[c] != 0 && *bishops[FLIP(c)] == 0) {
      AddScore(&pos->iScore[c], static_cast<INT64>(g_BishopBothWings[0]) * *bishops[c]);
    }
  }
}

}  // namespace

const EVAL_PIECE_FN g_pfnEvalPiece[14] = {
    EvalInvalidPiece, EvalInvalidPiece, EvalInvalidPiece, EvalInvalidPiece,
    EvalKnightSlot,   EvalKnightSlot,   EvalBishopSlot,   EvalBishopSlot,
    EvalInvalidPiece, EvalInvalidPiece, EvalInvalidPiece, EvalInvalidPiece,
    EvalInvalidPiece, EvalInvalidPiece,
};

void EvalInvalidPiece(POSITION*, COOR, const PAWN_HASH_ENTRY*) { Panic(4, 0, 0, 0, 0, "eval", 2370); }

void ClearAttackBits(POSITION* pos) {
  for (COOR s = 0; s < 128; s += 16) {
    for (COOR f = 0; f < 8; f++) {
      pos->rgSquare[(s + f) | 8].bvAttacks[BLACK] = 0;
      pos->rgSquare[(s + f) | 8].bvAttacks[WHITE] = 0;
    }
  }
  for (ULONG i = 0; i < pos->uPawnCount[BLACK]; i++) {
    const INT s = static_cast<INT>(pos->cPawns[BLACK][i]);
    if (OnBoard(s + 15)) Attacks(pos, static_cast<COOR>(s + 15), BLACK) |= ATTACK_PAWN;
    if (OnBoard(s + 17)) Attacks(pos, static_cast<COOR>(s + 17), BLACK) |= ATTACK_PAWN;
  }
  for (ULONG i = 0; i < pos->uPawnCount[WHITE]; i++) {
    const INT s = static_cast<INT>(pos->cPawns[WHITE][i]);
    if (OnBoard(s - 17)) Attacks(pos, static_cast<COOR>(s - 17), WHITE) |= ATTACK_PAWN;
    if (OnBoard(s - 15)) Attacks(pos, static_cast<COOR>(s - 15), WHITE) |= ATTACK_PAWN;
  }
}

INT Eval(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta) {
  POSITION* pos = &ctx->sPosition;
  const ULONG stm = pos->uToMove;
  const ULONG opp = FLIP(stm);
  ULONG c;

  pos->uMinMobility[BLACK] = pos->uMinMobility[WHITE] = 100;
  pos->cTrappedPiece[BLACK] = pos->cTrappedPiece[WHITE] = ILLEGAL_COORD;

  const UINT64 sig = pos->sigNonPawn ^ pos->sigPawn;
  EVAL_HASH_ENTRY* pHash = &ctx->rgEvalHash[EvalHashSlot(sig)];
  if (pHash->sig == sig) {
    ctx->iPositional = pHash->iPositional;
    pos->cTrappedPiece[BLACK] = pHash->cTrappedPiece[BLACK];
    pos->cTrappedPiece[WHITE] = pHash->cTrappedPiece[WHITE];
    if (pHash->iEval != INVALID_SCORE) {
      ctx->sCounters.uEvalHashHits++;
      return pHash->iEval;
    }
  }

  FOREACH_COLOR(c) { pos->iScore[c] = static_cast<INT>(pos->uPawnMaterial[c] + pos->uNonPawnMaterial[c]); }

  FLAG fPawnsFromCache = FALSE;
  const PAWN_HASH_ENTRY* pPawns = EvalPawns(ctx, &fPawnsFromCache);
  AddScore(&pos->iScore[BLACK], pPawns->iScore[BLACK]);
  AddScore(&pos->iScore[WHITE], pPawns->iScore[WHITE]);

  if (pos->uNonPawnCount[BLACK][0] == 1 || pos->uNonPawnCount[WHITE][0] == 1) {
    EvalLoneKing(pos, pPawns);
  }
  EvalImbalance(pos);
  EvalBishopPair(pos);

  // Lazy exit: far outside the window even with a generous positional
  // margin, widened by cheap estimates of king danger and passed pawns.
  const INT64 P = ctx->iPositional;
  INT64 score = static_cast<INT64>(pos->iScore[stm]) - pos->iScore[opp];
  if (iAlpha > score + P + 50 || iBeta < score - P - 50) {
    INT64 D[2];
    FOREACH_COLOR(c) { D[c] = LazyKingDanger(pos, c); }
    INT64 lowMargin = Max0(D[stm] - D[opp] / 2) + P + 50;
    INT64 highMargin = Max0(D[opp] - D[stm] / 2) + P + 50;
    INT64 PD[2];
    FOREACH_COLOR(c) {
      const ULONG m = MaterialIndex(pos->uNonPawnMaterial[FLIP(c)]);
      PD[c] = static_cast<INT64>(BitCount(pPawns->bvPassers[c])) * g_PasserByMaterial[m];
    }
    lowMargin += Max0(PD[opp] - PD[stm] / 2);
    highMargin += Max0(PD[stm] - PD[opp] / 2);
    if (iAlpha >= score + highMargin || iBeta <= score - lowMargin) {
      ctx->sCounters.uLazyEvals++;
      if (ctx->iPositional > 200) ctx->iPositional = 200;
      return WrapToInt(score);
    }
  }

  if (fPawnsFromCache) ClearAttackBits(pos);

  FOREACH_COLOR(c) {
    pos->uMaterialIndex[c] = MaterialIndex(pos->uNonPawnMaterial[c]);
    pos->iKingTropism[c] = 0;
    pos->uUndevelopedMinors[c] = 0;
  }
  pos->uClosedness = pos->uPawnCount[BLACK] + pos->uPawnCount[WHITE] + pPawns->uNumRams -
                     pPawns->uNumPawnsOnStartRank[BLACK] - pPawns->uNumPawnsOnStartRank[WHITE];

  COOR cRooks[2][kHeavyListSize];
  COOR cQueens[2][kHeavyListSize];
  ULONG uRooks[2] = {0, 0};
  ULONG uQueens[2] = {0, 0};
  for (const ULONG side : {stm, opp}) {
    for (ULONG i = 1; i < pos->uNonPawnCount[side][0]; i++) {
      const COOR s = pos->cNonPawns[side][i];
      const PIECE p = pos->rgSquare[s].pPiece;
      if (IS_KNIGHT_OR_BISHOP_OR_KING(p)) {
        g_pfnEvalPiece[p](pos, s, pPawns);
      } else if (IS_ROOK(p)) {
        cRooks[side][uRooks[side]++] = s;
      } else {
        cQueens[side][uQueens[side]++] = s;
      }
    }
  }
  for (const ULONG side : {stm, opp}) {
    for (ULONG i = 0; i < uRooks[side]; i++) EvalRook(pos, cRooks[side][i], pPawns);
  }
  for (const ULONG side : {stm, opp}) {
    for (ULONG i = 0; i < uQueens[side]; i++) EvalQueen(pos, cQueens[side][i], pPawns);
  }

  PLY_INFO* pPly = &ctx->rgPlyInfo[ctx->uPly];
  EvalKing(pos, KingSquare(pos, BLACK), pPawns);
  pPly->iKingSafety[BLACK] = pos->iLastKingSafety;
  EvalKing(pos, KingSquare(pos, WHITE), pPawns);
  pPly->iKingSafety[WHITE] = pos->iLastKingSafety;

  if ((pPawns->bvPassers[BLACK] | pPawns->bvPassers[WHITE]) != 0) EvalPassers(pos, pPawns);

  pPly->uMinMobility[BLACK] = pos->uMinMobility[BLACK];
  pPly->uMinMobility[WHITE] = pos->uMinMobility[WHITE];

  RecordThreats(pos, stm);
  EvalEndgameScaling(pos, pPawns);

  FOREACH_COLOR(c) {
    AddScore(&pos->iScore[c],
             static_cast<INT64>(pos->iKingTropism[c]) * g_AttackScale[pos->uMaterialIndex[c]] / 8);
  }

  const INT iScore = WrapToInt(static_cast<INT64>(pos->iScore[stm]) - pos->iScore[opp]);
  INT64 B = static_cast<INT64>(pos->iMaterialBalance[stm]) - iScore;
  if (B < 0) B = -B;
  const INT64 iNewPositional = B > P ? B : (P - (P - B) / 4 > 100 ? P - (P - B) / 4 : 100);
  // A size, never negative: held at the top of the range rather than wrapped,
  // should weights of extreme size make it that large.
  ctx->iPositional = static_cast<INT>(ClampIndex(iNewPositional, 0x7FFFFFFF));

  // Written by every searcher thread; the last writer wins.
  std::atomic_ref<INT>(g_Options.LastEval).store(iScore, std::memory_order_relaxed);
  ctx->sCounters.uFullEvals++;
  pHash->sig = sig;
  pHash->iEval = iScore;
  pHash->iPositional = ctx->iPositional;
  pHash->cTrappedPiece[BLACK] = pos->cTrappedPiece[BLACK];
  pHash->cTrappedPiece[WHITE] = pos->cTrappedPiece[WHITE];
  return iScore;
}
