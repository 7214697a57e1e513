// The quiescence search: the stand pat, mate in check, the threatened node
// that may not stand pat, the stand-pat flags and the "q+" check plies.

#include <gtest/gtest.h>

#include "board/threat_entry.h"
#include "eval/eval.h"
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

}  // namespace
