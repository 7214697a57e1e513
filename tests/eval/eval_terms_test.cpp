// Single evaluation terms: each case raises one weight by 1000 and checks
// how far the score moves from white's view, which shows whether (and how
// often, and for which side) the term fires.  Then the pieces of state that
// a score cannot show: attack summaries, pawn-entry fields, king-zone
// counts and the king-danger count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eval/dna.h"
#include "eval_fixture.h"

namespace {

using eval_test::ScopedWeight;
using eval_test::WhiteEval;

struct TermCase {
  const char* szName;
  const char* szFen;
  INT* pWeight;
  INT64 iDelta;  // white's view, for the weight raised by 1000
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.szName; }

const TermCase kTerms[] = {
    // Rooks that see each other: each one's walk meets the other.
    {"RooksConnectedOnTheFirstRank", "4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", g_RooksConnectedRank, 2000},
    {"RooksConnectedOnTheAFile", "4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", g_RooksConnectedFile, 2000},
    {"RookShutInByItsKing", "6k1/5ppp/8/8/8/8/5PPP/6KR w - - 0 1", g_TrappedRook, 1000},
    {"RookOnTheSeventhAgainstAKingOnTheEighth", "6k1/1R3ppp/8/8/8/8/5PPP/6K1 w - - 0 1", g_RookOnSeventh, 1000},
    {"RookBehindItsPasser", "6k1/5ppp/8/P7/8/8/5PPP/R5K1 w - - 0 1", &g_RookBehindPasser[WHITE][5], 1000},
    {"RookInFrontOfItsPasser", "6k1/R4ppp/8/P7/8/8/5PPP/6K1 w - - 0 1", &g_RookInFrontOfPasser[WHITE][5], 1000},
    // A knight in front of a backward pawn: again when its own file holds
    // no own pawn (the second addition only follows the first).
    {"KnightBlockadeOnAFileWithoutOwnPawns", "4k3/8/3p4/3Np3/2P1P3/8/8/4K3 w - - 0 1", &g_KnightBlockade[WHITE][5],
     2000},
    {"KnightBlockadeWithAnOwnPawnBehind", "4k3/8/3p4/3Np3/2P1P3/8/3P4/4K3 w - - 0 1", &g_KnightBlockade[WHITE][5],
     1000},
    {"NoBlockadeNoBonusEvenOnAnEmptyFile", "4k3/8/8/3N4/8/8/8/4K3 w - - 0 1", &g_KnightBlockade[WHITE][5], 0},
    // Pawn structure.
    {"UnsupportedDoubledPawnsBothCount", "4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", g_WeakPawnDoubled, 2000},
    {"DoubledPawnsWithoutHeavyPieces", "4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", &g_DoubledPawns[0][2], 1000},
    {"DoubledPawnsWithQueenAndRook", "4k3/8/8/8/8/2P5/2P5/3QK2R w - - 0 1", &g_DoubledPawns[3][2], 1000},
    {"BackwardPawnOnAnOpenFile", "4k3/8/8/8/1p6/1P6/P7/4K3 w - - 0 1", &g_BackwardPawnOpen[0x60], 1000},
    {"APawnInFrontCancelsTheBackwardTest", "4k3/8/8/8/1p6/PP6/P7/4K3 w - - 0 1", &g_BackwardPawnOpen[0x60], 0},
    {"PasserWithAPawnBehindGetsHalf", "4k3/8/8/8/P7/P7/8/4K3 w - - 0 1", &g_PassedPawn[WHITE][4], 500},
    {"CandidateCountsTwiceAgainstABareKing", "4k3/8/2p5/8/1PP5/8/8/4K3 w - - 0 1", &g_CandidatePawn[WHITE][4], 2000},
    {"CandidateCountsOnceAgainstAPiece", "4kn2/8/2p5/8/1PP5/8/8/4K3 w - - 0 1", &g_CandidatePawn[WHITE][4], 1000},
    {"OutsidePasserWithNoEnemyPawnsOnTheQueenside", "4k3/5pp1/8/P7/8/8/5PP1/4K3 w - - 0 1", &g_OutsidePasser[4],
     1000},
    {"ConnectedPassersSideBySide", "4k3/8/8/2PP4/8/8/8/4K3 w - - 0 1", &g_ConnectedPassers[WHITE][5], 2000},
    // Pieces and kings.
    {"QueenRaysNextToTheEnemyKing", "7k/8/8/8/8/8/8/Q3K3 b - - 0 1", g_QueenKingZone, 2000},
    {"QueenRayStoppedByAPieceNextToTheKing", "7k/6n1/8/8/8/8/8/Q3K3 w - - 0 1", g_QueenKingZone, 1000},
    {"EarlyQueenWithFourUndevelopedMinors", "r1bqkbnr/pppppppp/2n5/8/3Q4/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1",
     &g_QueenEarly[4], 1000},
    {"UndevelopedMinorsOfAnUncastledKing", "r1bqkbnr/pppppppp/2n5/8/3Q4/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1",
     &g_UndevelopedMinors[3], -1000},
    {"LostCastlingRight", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", g_LostCastlingRight, 1000},
    {"BishopAgainstKnightWithPawnsOnBothWings", "4k3/p4np1/8/8/8/8/P5P1/2B1K3 w - - 0 1", g_BishopBothWings, 1000},
    {"OppositeBishopsHalveBothScores", "4k3/5p2/3b4/8/8/3B4/5P2/4K3 w - - 0 1", &g_KingEndgameSquare[0x74], 500},
    {"SameColouredBishopsKeepTheScores", "4k3/5p2/3b4/8/8/4B3/5P2/4K3 w - - 0 1", &g_KingEndgameSquare[0x74], 1000},
    // Imbalance classes: a queen against three minors wraps into class 2, a
    // queen against rook and minor is class 0.
    {"QueenAgainstThreeMinorsIsClassTwo", "1nb1kb2/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w - - 0 1",
     &g_TradePiecesBonus[2][4], 1000},
    {"QueenAgainstRookAndMinorIsClassZero", "2b1k2r/pppppppp/8/8/8/8/PPPPPPPP/3QK3 b - - 0 1",
     &g_TradePiecesBonus[0][3], 1000},
};

class EvalTermTest : public ::testing::TestWithParam<TermCase> {};

TEST_P(EvalTermTest, RaisingTheWeightMovesTheScoreByItsUses) {
  const TermCase& c = GetParam();
  auto ctx = eval_test::NewContext();
  const INT64 iBefore = WhiteEval(ctx.get(), c.szFen);
  ScopedWeight raised(c.pWeight, *c.pWeight + 1000);
  EXPECT_EQ(WhiteEval(ctx.get(), c.szFen) - iBefore, c.iDelta);
}

INSTANTIATE_TEST_SUITE_P(Terms, EvalTermTest, ::testing::ValuesIn(kTerms),
                         [](const ::testing::TestParamInfo<TermCase>& info) { return info.param.szName; });

// ---------------------------------------------------------------- state

class EvalStateTest : public ::testing::Test {
 protected:
  void SetUp() override { m_ctx = eval_test::NewContext(); }
  POSITION& Evaluated(const char* szFen) {
    EXPECT_TRUE(eval_test::Load(m_ctx.get(), szFen));
    Eval(m_ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta);
    return m_ctx->sPosition;
  }
  static ATTACK_BITV White(const POSITION& pos, COOR sq) { return pos.rgSquare[sq | 8].bvAttacks[WHITE]; }
  eval_test::ContextPtr m_ctx;
};

TEST_F(EvalStateTest, AQueenSeesThroughAnOwnBishopOnlyAlongItsDiagonal) {
  const POSITION& pos = Evaluated("4k3/8/8/8/8/3B4/4B3/3QK3 w - - 0 1");
  EXPECT_TRUE(White(pos, 0x64) & ATTACK_QUEEN);       // e2, the bishop itself
  EXPECT_TRUE(White(pos, 0x55) & ATTACK_XRAY_QUEEN);  // f3 behind it
  EXPECT_TRUE(White(pos, 0x37) & ATTACK_XRAY_QUEEN);  // h5
  EXPECT_TRUE(White(pos, 0x53) & ATTACK_QUEEN);       // d3, the bishop on the file
  EXPECT_FALSE(White(pos, 0x43) & (ATTACK_QUEEN | ATTACK_XRAY_QUEEN));  // d4: the file ray stopped
  EXPECT_TRUE(White(pos, 0x42) & ATTACK_XRAY_MINOR);  // c4 behind the d3 bishop for the e2 bishop
}

TEST_F(EvalStateTest, ARookSeesThroughAnOwnRookAlongTheRank) {
  const POSITION& pos = Evaluated("4k3/8/8/8/8/8/8/R4R1K w - - 0 1");
  EXPECT_TRUE(White(pos, 0x76) & ATTACK_ROOK);       // g1 from f1
  EXPECT_TRUE(White(pos, 0x76) & ATTACK_XRAY_ROOK);  // and from a1 through f1
  EXPECT_TRUE(White(pos, 0x70) & ATTACK_ROOK);       // a1 from f1
  EXPECT_FALSE(White(pos, 0x70) & ATTACK_XRAY_ROOK);
}

TEST_F(EvalStateTest, AKnightWithoutASafeSquareIsTheTrappedPiece) {
  // h8 knight: f7 is covered by the g6 pawn, g6 is a pawn guarded by f5.
  EXPECT_EQ(Evaluated("4k2n/8/6P1/5P2/8/8/8/4K3 w - - 0 1").cTrappedPiece[BLACK], 0x07u);
  EXPECT_EQ(Evaluated("4k2n/8/6P1/8/8/8/8/4K3 w - - 0 1").cTrappedPiece[BLACK], (COOR)ILLEGAL_COORD);
}

TEST_F(EvalStateTest, PawnEntryHoldsRamsBlockedPawnsPassersAndFileCounts) {
  const POSITION& pos = Evaluated("4k3/7p/8/4p3/4P3/8/PP6/4K3 w - - 0 1");
  const PAWN_HASH_ENTRY& e = m_ctx->rgPawnHash[PawnHashSlot(pos.sigPawn)];
  auto bit = [](COOR sq) { return 1ull << (((sq & 0x70) >> 1) | (sq & 7)); };
  EXPECT_EQ(e.sig, pos.sigPawn);
  EXPECT_EQ(e.uNumRams, 1u);
  EXPECT_TRUE(e.bvBlocked[WHITE] & bit(0x44));  // e4
  EXPECT_TRUE(e.bvBlocked[BLACK] & bit(0x34));  // e5
  EXPECT_EQ(e.bvPassers[WHITE], bit(0x60) | bit(0x61));  // a2, b2
  EXPECT_EQ(e.bvPassers[BLACK], bit(0x17));               // h7
  EXPECT_EQ(e.uNumPawnsOnFile[WHITE][1], 1u);  // file a
  EXPECT_EQ(e.uNumPawnsOnFile[WHITE][5], 1u);  // file e
  EXPECT_EQ(e.uNumPawnsOnFile[WHITE][0], 0u);  // guard files
  EXPECT_EQ(e.uNumPawnsOnFile[WHITE][9], 0u);
  EXPECT_EQ(e.uNumPawnsOnStartRank[WHITE], 2u);
  EXPECT_EQ(e.uNumPawnsOnStartRank[BLACK], 1u);
  // Closedness: 5 pawns + 1 ram - 3 on their start ranks.
  EXPECT_EQ(pos.uClosedness, 3u);
}

TEST_F(EvalStateTest, KingZoneAttackersCountEnemyPiecesThatReachTheZone) {
  struct Case {
    const char* szFen;
    ULONG uColor;
    ULONG uCount;
  };
  const Case kCases[] = {
      // Knight f6 reaches g8, bishop a2 the diagonal to g8; the rook on a1
      // and the queen on d1 reach none of f8, g8, h8.
      {"6k1/8/5N2/8/8/8/B7/R2QK3 b - - 0 1", BLACK, 2},
      // A king in the corner counts from the square beside it (g8): the
      // rook on f2 reaches f8, a piece on f8 or h8 always counts.
      {"5N1k/8/8/8/8/8/5R2/4K3 b - - 0 1", BLACK, 2},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.szFen);
    ASSERT_TRUE(eval_test::Load(m_ctx.get(), c.szFen));
    POSITION* pos = &m_ctx->sPosition;
    const COOR k = pos->cNonPawns[c.uColor][0];
    EXPECT_EQ(CountKingZoneAttackers(pos, c.uColor), c.uCount + (g_KingSquareDanger[c.uColor][k] >> 1));
    EXPECT_EQ(pos->uKingAttackers[c.uColor], c.uCount);
  }
}

TEST_F(EvalStateTest, NegativeSquareDangerNeverWrapsTheKingZoneCountBelowZero) {
  ASSERT_TRUE(eval_test::Load(m_ctx.get(), "7k/8/5N2/8/8/8/8/4K3 b - - 0 1"));
  POSITION* pos = &m_ctx->sPosition;
  // The corner king is counted from g8; only the h8 square danger is low.
  ScopedWeight low(&g_KingSquareDanger[BLACK][0x07], -100);
  EXPECT_EQ(CountKingZoneAttackers(pos, BLACK), 0u);  // -50 + 1
  EXPECT_EQ(pos->uKingAttackers[BLACK], 0u);
  ScopedWeight lowG8(&g_KingSquareDanger[BLACK][0x06], -100);
  EXPECT_EQ(CountKingZoneAttackers(pos, BLACK), 0u);
  EXPECT_EQ(pos->uKingAttackers[BLACK], 1u);  // -49 - (-100 >> 1)
}

TEST_F(EvalStateTest, ShelterOfThreePawnsOnTheKingsideAddsFour) {
  // The king-danger table as the identity, so that the white king's safety
  // is its zone count n: the quiet squares f2, g2, h2 in front of it give
  // 3; files f, g, h with white pawns only give 1 each and file h 1 more.
  std::vector<std::unique_ptr<ScopedWeight>> identity;
  for (INT i = 0; i < 42; i++) identity.push_back(std::make_unique<ScopedWeight>(&g_KingDanger[i], i));
  Evaluated("rnbqkbn1/ppppp3/8/8/8/8/5PPP/6K1 w q - 0 1");
  EXPECT_EQ(m_ctx->rgPlyInfo[0].iKingSafety[WHITE], 7);
  // Every king-danger index is held inside the table, whatever the weights.
  ScopedWeight hugeDanger(&g_KingSquareDanger[WHITE][0x76], 999999999);
  Evaluated("rnbqkbn1/ppppp3/8/8/8/8/5PPP/6K1 w q - 0 1");
  EXPECT_EQ(m_ctx->rgPlyInfo[0].iKingSafety[WHITE], 41);
  ScopedWeight negativeDanger(&g_KingSquareDanger[WHITE][0x76], -999999999);
  Evaluated("rnbqkbn1/ppppp3/8/8/8/8/5PPP/6K1 w q - 0 1");
  EXPECT_EQ(m_ctx->rgPlyInfo[0].iKingSafety[WHITE], 0);
}

}  // namespace

namespace {

// A piece code without an evaluator, or the never-placed code 1 on a square
// a piece walks to, stops the engine with the code-4 report.
TEST(EvalDeathTest, PieceCodesWithoutAnEvaluatorPanicWithTheirLocation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto ctx = eval_test::NewContext();
  ASSERT_TRUE(eval_test::Load(ctx.get(), "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1"));
  POSITION* pos = &ctx->sPosition;
  FLAG fFromCache = FALSE;
  const PAWN_HASH_ENTRY* pPawns = EvalPawns(ctx.get(), &fFromCache);
  const char kReport[] = "Vantrel PANIC 0x4 \\(\\(nil\\), \\(nil\\), \\(nil\\), \\(nil\\)\\)\n";
  EXPECT_EXIT(g_pfnEvalPiece[WHITE_ROOK](pos, 0x74, pPawns), ::testing::ExitedWithCode(255),
              std::string(kReport) + "Location: eval at line 2370\n");
  pos->rgSquare[0x52].pPiece = 1;  // c3, a target of the b1 knight
  EXPECT_EXIT(EvalKnight(pos, 0x71, pPawns), ::testing::ExitedWithCode(255),
              std::string(kReport) + "Location: eval at line 2403\n");
}

}  // namespace

namespace {

// The race rule on its own, as the king-and-pawns recognizer calls it: both
// scores cleared, then the bonus read back from them.
TEST(LoneKingRaceTest, TheRuleOfTheSquareDecidesWhoGetsTheBonus) {
  struct Case {
    const char* szFen;
    FLAG fBonus;
    INT iWhite;
    INT iBlack;
  };
  const Case kCases[] = {
      // a5 runs in 3 moves, the e7 king needs 4 to a8, one less on the move.
      {"8/4k3/8/P7/8/8/8/7K w - - 0 1", 1, 800 - 4 * 3, 0},
      {"8/4k3/8/P7/8/8/8/7K b - - 0 1", 0, 0, 0},
      // From its start square with both squares ahead free: 5 moves, the
      // e2 king needs 6.
      {"8/8/8/8/8/8/P3k3/7K w - - 0 1", 1, 800 - 4 * 5, 0},
      // Black's a4 pawn: 3 moves against the e2 king's 4 to a1.
      {"7k/8/8/8/p7/8/4K3/8 b - - 0 1", 1, 0, 800 - 4 * 3},
      // Both sides have a passer that is not skipped: no bonus for either.
      {"8/4k3/8/P7/7p/8/8/1K6 w - - 0 1", 0, 0, 0},
      // The king next to the pawn with its side to move: the pawn is skipped.
      {"8/8/1k6/P7/8/8/8/7K b - - 0 1", 0, 0, 0},
      // The c8 king stands next to b8, but the white king on a7 guards both
      // the pawn and its queening square from another file.
      {"2k5/K7/1P6/8/8/8/8/8 b - - 0 1", 1, 800 - 4 * 2, 0},
  };
  auto ctx = eval_test::NewContext();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.szFen);
    ASSERT_TRUE(eval_test::Load(ctx.get(), c.szFen));
    FLAG fFromCache = FALSE;
    const PAWN_HASH_ENTRY* pPawns = EvalPawns(ctx.get(), &fFromCache);
    POSITION* pos = &ctx->sPosition;
    pos->iScore[BLACK] = pos->iScore[WHITE] = 0;
    EXPECT_EQ(EvalLoneKing(pos, pPawns), c.fBonus);
    EXPECT_EQ(pos->iScore[WHITE], c.iWhite);
    EXPECT_EQ(pos->iScore[BLACK], c.iBlack);
  }
}

TEST(KingMarksTest, AgainstLittleMaterialTheKingMarksOnlyItsEightNeighbours) {
  auto ctx = eval_test::NewContext();
  struct Case {
    const char* szFen;
    bool fFarSquaresMarked;  // the squares two files away on the king's rank
  };
  // The white king on e4; black has a rook (500) or a queen and a rook.
  for (const Case c : {Case{"4k3/r7/8/8/4K3/8/8/8 w - - 0 1", false}, Case{"q3k3/r7/8/8/4K3/8/8/8 w - - 0 1", true}}) {
    SCOPED_TRACE(c.szFen);
    ASSERT_TRUE(eval_test::Load(ctx.get(), c.szFen));
    Eval(ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta);
    const POSITION& pos = ctx->sPosition;
    auto marked = [&](COOR sq) { return (pos.rgSquare[sq | 8].bvAttacks[WHITE] & ATTACK_KING) != 0; };
    for (const COOR sq : {0x33u, 0x34u, 0x35u, 0x43u, 0x45u, 0x53u, 0x54u, 0x55u}) EXPECT_TRUE(marked(sq)) << sq;
    EXPECT_EQ(marked(0x42), c.fFarSquaresMarked);  // c4
    EXPECT_EQ(marked(0x46), c.fFarSquaresMarked);  // g4
  }
}

TEST(PawnCacheTest, AnEntryKeepsThePieceDependentTermsOfThePositionThatFilledIt) {
  // The candidate on b4 counts twice against a bare king.  The same pawns
  // with a black knight added reuse that entry from the pawn cache.
  auto ctx = eval_test::NewContext();
  ASSERT_TRUE(eval_test::Load(ctx.get(), "4k3/8/2p5/8/1PP5/8/8/4K3 w - - 0 1"));
  FLAG fFromCache = TRUE;
  const INT iBare = EvalPawns(ctx.get(), &fFromCache)->iScore[WHITE];
  EXPECT_EQ(fFromCache, FALSE);
  POSITION withKnight{};
  ASSERT_TRUE(FenToPosition(&withKnight, "4kn2/8/2p5/8/1PP5/8/8/4K3 w - - 0 1"));
  ReInitializeSearcherContext(&withKnight, ctx.get());
  EXPECT_EQ(EvalPawns(ctx.get(), &fFromCache)->iScore[WHITE], iBare);
  EXPECT_EQ(fFromCache, TRUE);
  // Filled afresh with the knight on the board, it counts once.
  PrepareSearcherContext(&withKnight, ctx.get());
  EXPECT_EQ(EvalPawns(ctx.get(), &fFromCache)->iScore[WHITE], iBare - g_CandidatePawn[WHITE][4]);
  EXPECT_EQ(fFromCache, FALSE);
}

}  // namespace
