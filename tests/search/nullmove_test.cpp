// The null-move search: fail highs with the mate cap, the zugzwang
// verification, what a refuted pass records (threat, refutation, killer,
// history, the extension for a repeated refutation), the fail low for a
// reduced move, and a stopped search.
#include <gtest/gtest.h>

#include <cstring>

#include "board/threat_table.h"
#include "search/split.h"
#include "search/rules.h"
#include "search_fixture.h"

namespace {

using search_test::ContextPtr;
using search_test::NewContextAtPly1;

class NullMoveTest : public search_test::DepthSixTest {
 protected:

  struct RESULT {
    FLAG fReturn;
    INT iScore;
    FLAG fThreat;
    INT iNodeExtension;
  };
  static RESULT Try(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iNullDepth) {
    RESULT r{0, 12345, 0, 0};
    r.fReturn = TryNullMove(ctx, &r.fThreat, iAlpha, iAlpha + 1, iNullDepth, &r.iNodeExtension, &r.iScore);
    EXPECT_EQ(ctx->uPly, 1u) << "the pass is taken back";
    return r;
  }
};

// After the pass black can only push a6-a5, and Qg7 mates.
constexpr const char* PASS_STILL_MATES = "7k/5K2/p5Q1/8/8/8/8/8 w - - 0 1";

TEST_F(NullMoveTest, FailHighScoreIsCappedBelowMate) {
  ContextPtr ctx = NewContextAtPly1(PASS_STILL_MATES);
  // A window only a mate reaches.
  const RESULT r = Try(ctx.get(), 32000, 3 * ONE_PLY);
  EXPECT_EQ(r.fReturn, 1u);
  EXPECT_EQ(r.iScore, MATE_SCORE_BOUND);
  EXPECT_EQ(ctx->sCounters.uNullmoveTries, 1u);
  EXPECT_EQ(ctx->sCounters.uNullmoveCutoffs, 1u);
}

// Mutual zugzwang: whoever moves loses his pawn.
constexpr const char* ZUGZWANG = "8/8/8/2Kp4/3Pk3/8/8/8 w - - 0 1";

TEST_F(NullMoveTest, ZugzwangVerification) {
  {
    ContextPtr ctx = NewContextAtPly1(ZUGZWANG);
    ctx->fVerifyNullmove = 0;
    const RESULT r = Try(ctx.get(), 0, 4 * ONE_PLY);
    EXPECT_EQ(r.fReturn, 1u) << "without verification the pass fails high";
    EXPECT_EQ(ctx->sCounters.uZugExtensions, 0u);
  }
  {
    ContextPtr ctx = NewContextAtPly1(ZUGZWANG);
    ctx->fVerifyNullmove = 1;
    const RESULT r = Try(ctx.get(), 0, 4 * ONE_PLY);
    EXPECT_EQ(r.fReturn, 0u) << "the verification finds the zugzwang";
    EXPECT_EQ(r.iNodeExtension, ONE_PLY);
    EXPECT_EQ(ctx->sCounters.uZugExtensions, 1u);
    EXPECT_EQ(ctx->sCounters.uNullmoveCutoffs, 0u);
    EXPECT_EQ(ctx->fVerifyNullmove, 1u);
  }
}

// A verification shallow enough to be a quiescence search runs at the
// node's own ply; the node's later moves must not inherit its mark.
TEST_F(NullMoveTest, VerificationLeavesNoQuiescenceMark) {
  ContextPtr ctx = NewContextAtPly1(ZUGZWANG);
  ctx->fVerifyNullmove = 1;
  Try(ctx.get(), 0, ONE_PLY);
  EXPECT_EQ(ctx->rgPlyInfo[1].fInQsearch, 0u);
}

// The knight on d4 takes the rook on e2 after a pass.
constexpr const char* ROOK_HANGS = "7k/8/8/8/3n4/8/4R3/4K3 w - - 0 1";

TEST_F(NullMoveTest, RefutingCaptureIsRecorded) {
  ContextPtr ctx = NewContextAtPly1(ROOK_HANGS);
  const RESULT r = Try(ctx.get(), 0, 2 * ONE_PLY);
  EXPECT_EQ(r.fReturn, 0u);
  EXPECT_EQ(r.fThreat, 0u) << "losing a rook is no mate threat";
  const MOVE mv = ctx->mvNullmoveRefutations[2];
  EXPECT_EQ(search_test::MoveText(mv), "d4e2");
  EXPECT_EQ(ThreatValue(&ctx->sPosition, WHITE), 500u);
  EXPECT_EQ(r.iNodeExtension, 0);
}

TEST_F(NullMoveTest, SameRefutationAgainExtends) {
  ContextPtr ctx = NewContextAtPly1(ROOK_HANGS);
  // Two plies up the same knight won a rook elsewhere.
  ctx->mvNullmoveRefutations[0].uMove = MAKE_MOVE(0x33, 0x14, BLACK_KNIGHT, WHITE_ROOK, 0, 0);
  const RESULT r = Try(ctx.get(), 0, 2 * ONE_PLY);
  EXPECT_EQ(r.iNodeExtension, g_BotvinnikMarkoffExtension[ROOK]);
  EXPECT_EQ(ctx->sCounters.uBotvinnikMarkoffExtensions, 1u);
}

TEST_F(NullMoveTest, ReducedMoveThatCreatedTheThreatFailsLow) {
  ContextPtr ctx = NewContextAtPly1(ROOK_HANGS);
  ctx->rgPlyInfo[0].mv.uMove = MAKE_MOVE(0x25, 0x43, BLACK_KNIGHT, 0, 0, 0);  // ...Nf6-d4
  ctx->rgPlyInfo[0].iExtend = -ONE_PLY;
  const RESULT r = Try(ctx.get(), 10, 2 * ONE_PLY);
  EXPECT_EQ(r.fReturn, 1u);
  EXPECT_EQ(r.iScore, 9);
}

// After a pass Ra1 mates on the back rank.
constexpr const char* MATE_THREAT = "r5k1/8/8/8/8/8/5PPP/6K1 w - - 0 1";

TEST_F(NullMoveTest, MateThreatSetsTheFlag) {
  ContextPtr ctx = NewContextAtPly1(MATE_THREAT);
  // A window that only a mate leaves below it.
  const RESULT r = Try(ctx.get(), -32000, 2 * ONE_PLY);
  EXPECT_EQ(r.fReturn, 0u);
  EXPECT_EQ(r.fThreat, 1u);
  EXPECT_EQ(search_test::MoveText(ctx->mvKiller[2][0]), "a8a1");
}

TEST_F(NullMoveTest, StoppedSearchProvesNothing) {
  ContextPtr ctx = NewContextAtPly1(MATE_THREAT);
  const UINT64 sig = ctx->sPosition.sigNonPawn;
  SetSearchStopFlag();
  const RESULT r = Try(ctx.get(), 0, 2 * ONE_PLY);
  EXPECT_EQ(r.fReturn, 1u);
  EXPECT_EQ(r.iScore, INVALID_SCORE);
  EXPECT_EQ(r.fThreat, 0u);
  EXPECT_EQ(r.iNodeExtension, 0);
  EXPECT_EQ(ctx->sCounters.uNullmoveTries, 0u);
  EXPECT_EQ(ctx->sPosition.sigNonPawn, sig);
}

// A split point whose work ends (another thread failed high) as soon as
// the null search has begun.
SPLIT_INFO g_Split;

FLAG TerminateInsideTheNullSearch(SEARCHER_THREAD_CONTEXT* ctx) {
  if (ctx->uPly >= 2) g_Split.fTerminate = 1;
  return 0;
}

// A null search cut short must not leave a bound in the table.
TEST_F(NullMoveTest, CutShortNullSearchStoresNothing) {
  ContextPtr ctx = NewContextAtPly1("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::memset(static_cast<void*>(&g_Split), 0, sizeof(g_Split));
  ctx->pSplitInfo[0] = &g_Split;
  g_MoveTimer.SearchNodesBetweenTimeCheck = 0;
  g_pfnCheckSearchClock = TerminateInsideTheNullSearch;
  const INT s = Search(ctx.get(), 0, 1, 4 * ONE_PLY);
  ctx->pSplitInfo[0] = nullptr;
  EXPECT_FALSE(IsValidScore(s) && s >= 1) << "no fail high from an unfinished null search";
  EXPECT_EQ(ctx->sCounters.uNullmoveTries, 0u);
  ULONG uUsed = 0;
  for (ULONG i = 0; i < g_uHashTableEntries; i++) uUsed += (g_pHashTable[i].bvFlags & 0x0F) != 0;
  EXPECT_EQ(uUsed, 0u);
}

}  // namespace
