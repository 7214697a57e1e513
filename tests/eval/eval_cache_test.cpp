// The evaluation driver's caches, lazy exit and running positional size.
#include <gtest/gtest.h>

#include "eval_fixture.h"

namespace {

using eval_test::kFullAlpha;
using eval_test::kFullBeta;

const char* const kMiddlegame = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P1PP/2NP1N2/PPP2P2/R1BQK2R w KQ - 0 8";

class EvalCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { m_ctx = eval_test::NewContext(); }
  SEARCHER_THREAD_CONTEXT* Ctx() { return m_ctx.get(); }
  const COUNTERS& Counters() { return m_ctx->sCounters; }
  eval_test::ContextPtr m_ctx;
};

TEST_F(EvalCacheTest, ASecondFullEvaluationComesFromTheCacheWithItsPositionalSizeAndTrappedPieces) {
  // The black knight on h8 has no safe square: it is the trapped piece.
  ASSERT_TRUE(eval_test::Load(Ctx(), "4k2n/8/6P1/5P2/8/8/8/4K3 w - - 0 1"));
  const INT iFirst = Eval(Ctx(), kFullAlpha, kFullBeta);
  EXPECT_EQ(Counters().uFullEvals, 1u);
  EXPECT_EQ(Counters().uPawnHashProbes, 1u);
  EXPECT_EQ(Ctx()->sPosition.cTrappedPiece[BLACK], 0x07u);
  const INT iPositional = Ctx()->iPositional;

  Ctx()->iPositional = 999;
  Ctx()->sPosition.cTrappedPiece[BLACK] = 0;
  EXPECT_EQ(Eval(Ctx(), kFullAlpha, kFullBeta), iFirst);
  EXPECT_EQ(Counters().uEvalHashHits, 1u);
  EXPECT_EQ(Counters().uFullEvals, 1u);
  EXPECT_EQ(Counters().uPawnHashProbes, 1u);  // a hit evaluates nothing
  EXPECT_EQ(Ctx()->iPositional, iPositional);
  EXPECT_EQ(Ctx()->sPosition.cTrappedPiece[BLACK], 0x07u);
  EXPECT_EQ(Ctx()->sPosition.uMinMobility[WHITE], 100u);
}

TEST_F(EvalCacheTest, AStoredInvalidScoreIsAMissThatStillRestoresTheSlotsFields) {
  ASSERT_TRUE(eval_test::Load(Ctx(), kMiddlegame));
  const INT iScore = Eval(Ctx(), kFullAlpha, kFullBeta);
  const POSITION& pos = Ctx()->sPosition;
  EVAL_HASH_ENTRY& slot = Ctx()->rgEvalHash[EvalHashSlot(pos.sigNonPawn ^ pos.sigPawn)];
  slot.iEval = INVALID_SCORE;
  EXPECT_EQ(Eval(Ctx(), kFullAlpha, kFullBeta), iScore);
  EXPECT_EQ(Counters().uEvalHashHits, 0u);
  EXPECT_EQ(Counters().uFullEvals, 2u);
  EXPECT_EQ(Counters().uPawnHashHits, 1u);  // the pawn entry came from its cache
  EXPECT_EQ(slot.iEval, iScore);
}

TEST_F(EvalCacheTest, SlotsUseTenBitsOfTheKeyAndPawnSlotsEight) {
  EXPECT_EQ(EvalHashSlot(0xFFFFFFFFull), 0xAAAA9u);
  EXPECT_EQ(EvalHashSlot(0xFFFFFFFF00000000ull), 0u);
  EXPECT_EQ(EvalHashSlot(0x55556ull), 0u);  // the bits outside the mask
  EXPECT_EQ(PawnHashSlot(0xFFFFFFFFull), 0xAAA9u);
  EXPECT_EQ(PawnHashSlot(0x5556ull), 0u);
  // Two keys that agree in the ten mask bits share a slot; the second
  // evaluation overwrites the first.
  ASSERT_TRUE(eval_test::Load(Ctx(), kMiddlegame));
  Eval(Ctx(), kFullAlpha, kFullBeta);
  POSITION& pos = Ctx()->sPosition;
  const UINT64 sig = pos.sigNonPawn ^ pos.sigPawn;
  pos.sigNonPawn ^= 0x55556ull;  // a different key in the same slot
  const INT iAgain = Eval(Ctx(), kFullAlpha, kFullBeta);
  EXPECT_EQ(Counters().uEvalHashHits, 0u);
  EXPECT_EQ(Ctx()->rgEvalHash[EvalHashSlot(sig)].sig, sig ^ 0x55556ull);
  EXPECT_EQ(Ctx()->rgEvalHash[EvalHashSlot(sig)].iEval, iAgain);
}

TEST_F(EvalCacheTest, ALazyExitReturnsTheMaterialAndPawnScoreWithoutStoringAndCapsThePositionalSize) {
  // White is a queen up; the window is far below.
  ASSERT_TRUE(eval_test::Load(Ctx(), "4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - - 0 1"));
  Ctx()->iPositional = 300;
  const INT iLazy = Eval(Ctx(), -1000, -999);
  EXPECT_EQ(Counters().uLazyEvals, 1u);
  EXPECT_EQ(Counters().uFullEvals, 0u);
  EXPECT_EQ(Ctx()->iPositional, 200);
  const POSITION& pos = Ctx()->sPosition;
  EXPECT_NE(Ctx()->rgEvalHash[EvalHashSlot(pos.sigNonPawn ^ pos.sigPawn)].sig, pos.sigNonPawn ^ pos.sigPawn);
  // The lazy score is material, pawns, imbalance and bishop pair only.
  const PAWN_HASH_ENTRY& pawns = Ctx()->rgPawnHash[PawnHashSlot(pos.sigPawn)];
  EXPECT_EQ(iLazy, 975 + pawns.iScore[WHITE] - pawns.iScore[BLACK] + 150 /* trade pieces */ + 15 /* keep pawns */);
  // The lazy test counted the pieces near the black king: the queen on d1
  // reaches d8 beside it.
  EXPECT_EQ(pos.uKingAttackers[BLACK], 1u);

  // A small positional size is kept, never raised.
  Ctx()->iPositional = 120;
  Eval(Ctx(), -1000, -999);
  EXPECT_EQ(Ctx()->iPositional, 120);
  // The full window never exits early.
  Eval(Ctx(), kFullAlpha, kFullBeta);
  EXPECT_EQ(Counters().uLazyEvals, 2u);
  EXPECT_EQ(Counters().uFullEvals, 1u);
}

TEST_F(EvalCacheTest, ThePositionalSizeRisesAtOnceAndFallsByAQuarterOfTheGapNeverBelow100) {
  // Bare kings: the positional part is 23 (the d4 king square).
  const char* const kBare = "k7/8/8/8/3K4/8/8/8 w - - 0 1";
  struct Step {
    INT iBefore;
    INT iAfter;
  };
  for (const Step s : {Step{133, 106}, Step{500, 381}, Step{100, 100}, Step{10, 23}}) {
    ASSERT_TRUE(eval_test::Load(Ctx(), kBare));
    Ctx()->iPositional = s.iBefore;
    EXPECT_EQ(Eval(Ctx(), kFullAlpha, kFullBeta), 23);
    EXPECT_EQ(Ctx()->iPositional, s.iAfter) << "from " << s.iBefore;
  }
}

TEST_F(EvalCacheTest, TheFullEvaluationRecordsKingSafetyAndMobilityInThePlyRecord) {
  ASSERT_TRUE(eval_test::Load(Ctx(), "k7/8/8/8/3K4/8/8/8 w - - 0 1"));
  Ctx()->uPly = 3;
  Eval(Ctx(), kFullAlpha, kFullBeta);
  EXPECT_EQ(Ctx()->rgPlyInfo[3].iKingSafety[WHITE], 23);
  EXPECT_EQ(Ctx()->rgPlyInfo[3].iKingSafety[BLACK], 0);
  EXPECT_EQ(Ctx()->rgPlyInfo[3].uMinMobility[WHITE], 100u);
}

}  // namespace
