// The quiescence search: the stand pat, mate in check, the threatened node
// that may not stand pat, the stand-pat flags and the "q+" check plies.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "board/threat_entry.h"
#include "eval/dna.h"
#include "eval/dna_fixture.h"
#include "eval/eval.h"
#include "search/movetimer.h"
#include "search/split.h"
#include "search_fixture.h"

namespace {

using search_test::ContextPtr;
using search_test::NewContextAtPly1;

class QSearchTest : public search_test::DepthSixTest {
 protected:
  // The static score as the quiescence search computes it.
  static INT Static(const char* szFen) {
    ContextPtr ctx = NewContextAtPly1(szFen);
    return Eval(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE);
  }
  static void NoteThreats(const POSITION* pos, ULONG uColor, ULONG uCount) {
    THREAT_ENTRY& e = board_test::ClaimThreatEntry(pos);
    e.uNumThreatened[uColor] = static_cast<UCHAR>(uCount);
  }
};

TEST_F(QSearchTest, StandPatAtOrAboveBetaReturnsTheStaticScore) {
  const char* szFen = "4k3/8/8/8/8/8/PPPP4/RNBQK3 w - - 0 1";
  const INT iStatic = Static(szFen);
  ContextPtr ctx = NewContextAtPly1(szFen);
  ctx->fStandPat[WHITE] = 0;
  EXPECT_EQ(QSearch(ctx.get(), iStatic - 10, iStatic - 5), iStatic);
  EXPECT_EQ(ctx->fStandPat[WHITE], 0u);
  EXPECT_EQ(ctx->sCounters.uQNodeCount, 1u);
  EXPECT_EQ(ctx->uPly, 1u);
}

TEST_F(QSearchTest, StandPatFlagIsRestoredAfterTheMoveLoop) {
  // A capture to look at below the stand pat.
  const char* szFen = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
  ContextPtr ctx = NewContextAtPly1(szFen);
  const INT s = QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE);
  EXPECT_TRUE(IsValidScore(s));
  EXPECT_GT(ctx->sCounters.uQNodeCount, 1u);
  EXPECT_EQ(ctx->fStandPat[WHITE], 0u);
  EXPECT_EQ(ctx->fStandPat[BLACK], 0u);
  EXPECT_EQ(ctx->uQsearchPly, 0u);
}

TEST_F(QSearchTest, InCheckWithoutEvasionIsMatedAtThisPly) {
  ContextPtr ctx = NewContextAtPly1("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  EXPECT_EQ(QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE), 1 - INFINITY_SCORE);
}

TEST_F(QSearchTest, ThreatenedSideDoesNotStandPat) {
  // Stalemate, so no move can improve: with two threats noted the node
  // gives the static estimate less a queen (not the mated bound that the
  // node's mate-distance window starts from), without them the stand pat.
  const char* szFen = "7k/5Q2/6K1/8/8/8/8/RRB5 b - - 0 1";
  ContextPtr ctx = NewContextAtPly1(szFen);
  const INT iStandPat = QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE);
  EXPECT_EQ(iStandPat, Static(szFen));

  ctx = NewContextAtPly1(szFen);
  NoteThreats(&ctx->sPosition, BLACK, 2);
  // Near the root the estimate is the full evaluation.
  EXPECT_EQ(QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE), Static(szFen) - 975);
  // With a window, the result is at least alpha.
  ctx = NewContextAtPly1(szFen);
  NoteThreats(&ctx->sPosition, BLACK, 2);
  EXPECT_EQ(QSearch(ctx.get(), -2000, 2000), -2000);
  // One threat is not enough.
  ctx = NewContextAtPly1(szFen);
  NoteThreats(&ctx->sPosition, BLACK, 1);
  EXPECT_EQ(QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE), iStandPat);
}

TEST_F(QSearchTest, SingleEvasionUnderAttackGetsTwoMoreCheckPlies) {
  // The white king in check from the rook has one evasion (Kh2); the black
  // queen and rook are near it.
  const char* szFen = "4k3/8/8/8/8/5q2/8/r5K1 w - - 0 1";
  ContextPtr ctx = NewContextAtPly1(szFen);
  ctx->uQcheckPlies = 1;
  ASSERT_EQ(QSearchInCheck(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE) > -INFINITY_SCORE, true);
  EXPECT_EQ(ctx->rgPlyInfo[1].iExtend, 2);
  EXPECT_EQ(ctx->sCounters.uQExtensions, 1u);
  EXPECT_EQ(ctx->uQcheckPlies, 1u);
}

// A split point whose work ends (another thread failed high) once the
// search below the node under test has gone two plies deep.
SPLIT_INFO g_Split;

FLAG TerminateTwoPliesDown(SEARCHER_THREAD_CONTEXT* ctx) {
  if (ctx->uPly >= 3) g_Split.fTerminate = 1;
  return 0;
}

ULONG UsedHashEntries() {
  ULONG uUsed = 0;
  for (ULONG i = 0; i < g_uHashTableEntries; i++) uUsed += (g_pHashTable[i].bvFlags & 0x0F) != 0;
  return uUsed;
}

// White wins the queen with exd5; black's Rxd5 below it is cut short.  The
// reply's partial score would raise the node's alpha and be stored as exact;
// under a terminated split point nothing may reach the table, whether the
// node stands pat or (with two threatened pieces) searches without it.
TEST_F(QSearchTest, TerminatedSplitPointStoresNothing) {
  const char* szFen = "3rk3/8/8/3q4/4P3/8/8/4K3 w - - 0 1";
  for (const ULONG uThreats : {0u, 2u}) {
    SCOPED_TRACE(uThreats);
    ClearHashTable();
    ContextPtr ctx = NewContextAtPly1(szFen);
    if (uThreats != 0) NoteThreats(&ctx->sPosition, WHITE, uThreats);
    std::memset(static_cast<void*>(&g_Split), 0, sizeof(g_Split));
    ctx->pSplitInfo[0] = &g_Split;
    g_MoveTimer.SearchNodesBetweenTimeCheck = 0;
    g_pfnCheckSearchClock = TerminateTwoPliesDown;
    QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE);
    ctx->pSplitInfo[0] = nullptr;
    g_pfnCheckSearchClock = nullptr;
    EXPECT_EQ(g_Split.fTerminate, 1u) << "the search went deep enough to be cut short";
    EXPECT_EQ(UsedHashEntries(), 0u);

    // Without the termination the same search does store its best capture.
    ClearHashTable();
    ctx = NewContextAtPly1(szFen);
    if (uThreats != 0) NoteThreats(&ctx->sPosition, WHITE, uThreats);
    QSearch(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE);
    EXPECT_GT(UsedHashEntries(), 0u);
  }
}

// Weights loaded from a file may be as large as 32 bits hold.  The searches
// take the evaluations they give held inside the scores that are no mate:
// a short search of a middlegame must neither overflow its score
// arithmetic (which the sanitizer build traps) nor come back with a score
// that passes for a mate or a stopped search.
TEST_F(QSearchTest, ExtremeWeightsKeepTheSearchScoresInRange) {
  const std::vector<INT> saved = dna_test::CurrentWeights();
  std::mt19937 random(20270101);
  const INT kValues[] = {INT_MAX, INT_MIN, 0, 1, -1, 999999999, -999999999};
  std::vector<std::vector<INT>> sets = {std::vector<INT>(DNA_WEIGHT_COUNT, INT_MAX),
                                        std::vector<INT>(DNA_WEIGHT_COUNT, INT_MIN)};
  for (int n = 0; n < 3; n++) {
    std::vector<INT> weights(DNA_WEIGHT_COUNT);
    for (INT& w : weights) w = kValues[random() % std::size(kValues)];
    sets.push_back(weights);
  }
  for (std::size_t i = 0; i < sets.size(); i++) {
    SCOPED_TRACE(i);
    dna_test::SetWeights(sets[i]);
    search_test::ResetEngine();
    ContextPtr ctx = search_test::NewContext("r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1");
    const search_test::ROOT_RESULT r = search_test::SearchRoot(ctx.get(), 3);
    EXPECT_FALSE(r.fStopped);
    EXPECT_NE(r.mvBest.uMove, 0u);
    EXPECT_LT(r.iScore, MATE_SCORE_BOUND);
    EXPECT_GT(r.iScore, -MATE_SCORE_BOUND);
  }
  dna_test::SetWeights(saved);
}

}  // namespace
