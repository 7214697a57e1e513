// The recognizers' answers on small endings, the table lookup with its
// shared slots, and the refusal of a broken position.
#include "search/recognizer.h"

#include <gtest/gtest.h>

#include "search_fixture.h"

namespace {

using search_test::ContextAt;

class RecognizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeRecognizers(); }
};

struct RECOGNIZER_CASE {
  const char* szName;
  const char* szFen;
  RECOGNIZER pfnExpected;
  ULONG uCode;
  INT iScore;  // checked when the code is not RECOGNIZED_NOTHING
};

void PrintTo(const RECOGNIZER_CASE& c, std::ostream* os) { *os << c.szName; }

class RecognizerAnswerTest : public RecognizerTest,
                             public ::testing::WithParamInterface<RECOGNIZER_CASE> {};

TEST_P(RecognizerAnswerTest, AnswersCodeAndScore) {
  const RECOGNIZER_CASE& c = GetParam();
  SEARCHER_THREAD_CONTEXT* ctx = ContextAt(c.szFen);
  const RECOGNIZER pfn = LookupRecognizer(&ctx->sPosition);
  ASSERT_EQ(pfn, c.pfnExpected) << "the table sends the position to another recognizer";
  INT iScore = 12345;
  EXPECT_EQ(pfn(ctx, &iScore), c.uCode);
  if (c.uCode != RECOGNIZED_NOTHING) {
    EXPECT_EQ(iScore, c.iScore);
  }
}

// Material balances: a pawn 100, a minor piece 300.
const RECOGNIZER_CASE g_Cases[] = {
    {"BareKings", "8/8/3k4/8/8/4K3/8/8 w - - 0 1", RecognizeBareKings, RECOGNIZED_EXACT, 0},

    // King and pawn: a drawn one is an exact draw, whoever is to move.
    {"KpkDefenderNearerPawnToMove", "8/8/8/4k3/4P3/8/8/4K3 w - - 0 1", RecognizeKingPawns,
     RECOGNIZED_EXACT, 0},
    {"KpkDefenderNearerDefenderToMove", "8/8/8/4k3/4P3/8/8/4K3 b - - 0 1", RecognizeKingPawns,
     RECOGNIZED_EXACT, 0},
    {"KpkDrawPawnSideToMove", "8/8/6k1/8/6K1/6P1/8/8 w - - 0 1", RecognizeKingPawns, RECOGNIZED_EXACT, 0},
    {"KpkDrawBlackPawn", "8/8/3k4/3p4/8/1K6/8/8 w - - 0 1", RecognizeKingPawns, RECOGNIZED_EXACT, 0},
    // King on the key square d6 of a d4 pawn: 100 - 32 x 4 ranks + 1175.
    {"KpkKeySquareReachedPawnToMove", "7k/8/3K4/8/3P4/8/8/8 w - - 0 1", RecognizeKingPawns,
     RECOGNIZED_LOWER, 1147},
    {"KpkKeySquareReachedDefenderToMove", "7k/8/3K4/8/3P4/8/8/8 b - - 0 1", RecognizeKingPawns,
     RECOGNIZED_UPPER, -1147},
    {"KpkBlackPawnKeySquareReached", "8/8/8/3p4/8/3k4/8/7K b - - 0 1", RecognizeKingPawns,
     RECOGNIZED_LOWER, 1147},
    // The defender to move is still too far from the pawn's path.
    {"KpkDefenderTooFar", "8/8/8/8/3P4/8/3K4/5k2 b - - 0 1", RecognizeKingPawns,
     RECOGNIZED_UPPER, -1147},
    // Kb5 wins; after d5 the defender holds; a stalemate is a draw.
    {"KpkKingLeadsThePawn", "8/1k6/8/8/1K1P4/8/8/8 w - - 0 1", RecognizeKingPawns,
     RECOGNIZED_LOWER, 100 - 32 * 4 + 1175},
    {"KpkKingStepsAside", "8/1k6/8/2K5/3P4/8/8/8 b - - 0 1", RecognizeKingPawns, RECOGNIZED_EXACT, 0},
    {"KpkPawnPushedTooEarly", "8/1k6/8/3P4/1K6/8/8/8 b - - 0 1", RecognizeKingPawns,
     RECOGNIZED_EXACT, 0},
    {"KpkStalemate", "k7/2K5/1P6/8/8/8/8/8 b - - 0 1", RecognizeKingPawns, RECOGNIZED_EXACT, 0},
    // The pawn gives check: the defender must step away, and the ending is
    // still drawn, or won.
    {"KpkDrawDefenderInCheck", "8/8/8/8/8/3k4/4P3/4K3 b - - 0 1", RecognizeKingPawns, RECOGNIZED_EXACT, 0},
    {"KppkTwoPawnsOnlyBound", "8/8/8/8/3PP3/8/8/k3K3 w - - 0 1", RecognizeKingPawns,
     RECOGNIZED_LOWER, 0},
    {"PawnsOnBothSides", "8/p7/8/8/8/8/P7/K6k w - - 0 1", RecognizeKingPawns, RECOGNIZED_NOTHING, 0},

    // Knights.
    {"KnkNoKingInCorner", "8/8/2k5/2n5/8/2N5/2K5/8 w - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkKingInCorner", "k7/8/2n5/8/8/2N5/2K5/8 w - - 0 1", RecognizeKnights, RECOGNIZED_NOTHING, 0},
    // A lone knight against a bare king: no mate is possible, wherever the
    // kings stand, whoever is to move, whatever the colours.
    {"KnkWhiteKnightWhiteToMove", "8/8/2k5/8/8/2N5/2K5/8 w - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkWhiteKnightBlackToMove", "8/8/2k5/8/8/2N5/2K5/8 b - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkBlackKnightWhiteToMove", "8/8/2k5/2n5/8/8/2K5/8 w - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkBlackKnightBlackToMove", "8/8/2k5/2n5/8/8/2K5/8 b - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkBareKingInCornerInCheck", "k7/8/1N6/1K6/8/8/8/8 b - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkBareKingStalemated", "7K/5k2/5n2/8/8/8/8/8 w - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkKnightNextToBareKing", "8/8/8/3kN3/8/8/8/K7 b - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    {"KnkKnightInCornerKingsOnEdge", "n6K/8/k7/8/8/8/8/8 w - - 0 1", RecognizeKnights, RECOGNIZED_EXACT, 0},
    // Two knights can mate a defender who helps.
    {"KnnkLeftToTheSearch", "k7/8/1K6/8/8/2NN4/8/8 w - - 0 1", RecognizeKnights, RECOGNIZED_NOTHING, 0},
    {"KnnkBlackKnights", "8/8/2k5/2nn4/8/8/7K/8 b - - 0 1", RecognizeKnights, RECOGNIZED_NOTHING, 0},
    {"KnightCannotWinAgainstPawnKnightToMove", "8/8/3k4/3p4/8/2N5/2K5/8 w - - 0 1",
     RecognizePawnsVsKnight, RECOGNIZED_UPPER, 0},
    {"KnightCannotWinAgainstPawnPawnToMove", "8/8/3k4/3p4/8/2N5/2K5/8 b - - 0 1",
     RecognizePawnsVsKnight, RECOGNIZED_LOWER, 0},
    {"KnightVsPawnKingOnEdge", "3k4/8/8/3p4/8/2N5/2K5/8 w - - 0 1", RecognizePawnsVsKnight,
     RECOGNIZED_NOTHING, 0},
    {"TwoKnightsVsPawnMayWin", "8/8/3k4/3p4/8/2N2N2/2K5/8 w - - 0 1", RecognizePawnsVsKnight,
     RECOGNIZED_NOTHING, 0},
    {"BlackKnightCannotWin", "8/8/2k5/2n5/8/4P3/4K3/8 b - - 0 1", RecognizePawnsVsKnight,
     RECOGNIZED_UPPER, 0},

    // Bishops.
    {"KbkbNoKingInCorner", "8/8/2k5/2b5/8/2B5/2K5/8 w - - 0 1", RecognizeBishops, RECOGNIZED_EXACT, 0},
    {"KbkbKingInCorner", "k7/8/2b5/8/8/2B5/2K5/8 w - - 0 1", RecognizeBishops, RECOGNIZED_NOTHING, 0},
    {"KbkOneBishop", "8/8/2k5/8/8/2B5/2K5/8 w - - 0 1", RecognizeBishops, RECOGNIZED_EXACT, 0},
    {"KbbkBishopsOnOneColour", "8/8/2k5/8/8/4B3/2K5/2B5 w - - 0 1", RecognizeBishops,
     RECOGNIZED_EXACT, 0},
    // Bishops of both colours, king in the corner: 600 - 16 x 2 + 975.
    {"KbbkCornerStrongSideToMove", "k7/8/2K5/3B4/3B4/8/8/8 w - - 0 1", RecognizeBishops,
     RECOGNIZED_LOWER, 1543},
    // The bare king to move two squares from the other king on the edge.
    {"KbbkCornerBareKingToMove", "k7/8/2K5/3B4/3B4/8/8/8 b - - 0 1", RecognizeBishops, RECOGNIZED_NOTHING, 0},
    // An unguarded bishop next to the bare king: left to the search.
    {"KbbkBishopNextToBareKing", "k7/B7/2K5/3B4/8/8/8/8 w - - 0 1", RecognizeBishops,
     RECOGNIZED_NOTHING, 0},
    // Drawn: the bare king to move forks both bishops, or every move of
    // the bishop it attacks stalemates or loses it.
    {"KbbkForkedBishops", "8/8/8/8/4k3/8/2BB4/6K1 b - - 0 1", RecognizeBishops, RECOGNIZED_NOTHING, 0},
    {"KbbkForcedStalemate", "8/8/8/8/8/8/B7/k1K1B3 w - - 0 1", RecognizeBishops, RECOGNIZED_NOTHING, 0},
    {"KbbkStalemate", "k7/8/1K6/4B3/8/7B/8/8 b - - 0 1", RecognizeBishops, RECOGNIZED_EXACT, 0},

    // Knight and bishop: 600 - 16 x king distance - 32 x corner distance + 700.
    {"KbnkStrongSideToMove", "k7/8/2K5/8/8/8/8/3BN3 w - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_LOWER, 600 - 16 * 2 + 700},
    // A light-squared bishop mates in a8 or h1, seven squares from h8.
    {"KbnkWrongCorner", "7k/8/3N4/3K4/8/8/8/3B4 w - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_LOWER, 600 - 16 * 4 - 32 * 7 + 700},
    {"KbnkTwoPiecesNextToBareKing", "kN6/B7/8/8/8/8/8/4K3 w - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_NOTHING, 0},
    {"KbnkBareKingStalemated", "k1B5/8/2N5/4K3/8/8/8/8 b - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_EXACT, 0},
    {"KbnkBareKingToMoveNotStalemated", "k7/8/3N4/4K3/8/8/8/2B5 b - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_UPPER, -(600 - 16 * 4 - 32 * 7 + 700)},
    {"KbnkBareKingInCheckNotStalemate", "k7/8/8/3B4/8/8/8/2N1K3 b - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_UPPER, -(600 - 16 * 7 + 700)},
    // Drawn: the bare king to move forks both pieces; the knight in the
    // corner is shut in; an unguarded piece two squares from the bare king.
    {"KbnkForkedPieces", "8/3BN3/8/4k3/8/4K3/8/8 b - - 0 1", RecognizeMinorPieces, RECOGNIZED_NOTHING, 0},
    {"KbnkKnightShutInTheCorner", "N7/8/2k5/8/8/B7/8/K7 w - - 0 1", RecognizeMinorPieces, RECOGNIZED_NOTHING, 0},
    {"KbnkUnguardedPieceNearBareKing", "k1B5/8/2N5/4K3/8/8/8/8 w - - 0 1", RecognizeMinorPieces,
     RECOGNIZED_NOTHING, 0},
    {"KnkbNoKingOnEdge", "8/8/2k5/2n5/8/2B5/2K5/8 w - - 0 1", RecognizeMinorPieces, RECOGNIZED_EXACT, 0},
    {"KnnkbTooManyPieces", "8/8/2bk4/8/8/2NNK3/8/8 w - - 0 1", RecognizeMinorPieces, RECOGNIZED_NOTHING, 0},
    {"KnkbKingOnAFile", "8/8/2k5/2n5/8/2B5/K7/8 w - - 0 1", RecognizeMinorPieces, RECOGNIZED_NOTHING, 0},

    // Bishop and rook pawn of the wrong colour.
    {"WrongRookPawnDraw", "8/1k6/8/P7/8/8/3B4/K7 w - - 0 1", RecognizeBishopAndPawns,
     RECOGNIZED_EXACT, 0},
    {"WrongRookPawnKingFarAway", "8/8/3k4/P7/8/8/3B4/K7 w - - 0 1", RecognizeBishopAndPawns,
     RECOGNIZED_NOTHING, 0},
    {"RightRookPawn", "8/1k6/8/P7/8/8/4B3/K7 w - - 0 1", RecognizeBishopAndPawns, RECOGNIZED_NOTHING, 0},
    {"BishopAndPawnVsPawnsBishopSideToMove", "8/1k5p/8/P7/8/8/3B4/K7 w - - 0 1",
     RecognizeBishopAndPawns, RECOGNIZED_NOTHING, 0},
    {"BishopAndPawnVsPawnsPawnSideToMove", "8/1k5p/8/P7/8/8/3B4/K7 b - - 0 1",
     RecognizeBishopAndPawns, RECOGNIZED_LOWER, 0},
    {"PawnsVsBishopKingInCorner", "7K/8/8/8/4P3/8/2b5/k7 b - - 0 1", RecognizeBishopAndPawns,
     RECOGNIZED_NOTHING, 0},
    {"PawnsVsBishopBishopSideToMove", "8/6K1/8/8/4P3/8/2b5/k7 b - - 0 1", RecognizeBishopAndPawns,
     RECOGNIZED_UPPER, 0},
    {"PawnsVsBishopPawnSideToMove", "8/6K1/8/8/4P3/8/2b5/k7 w - - 0 1", RecognizeBishopAndPawns,
     RECOGNIZED_LOWER, 0},
};

INSTANTIATE_TEST_SUITE_P(Endings, RecognizerAnswerTest, ::testing::ValuesIn(g_Cases),
                         [](const auto& info) { return std::string(info.param.szName); });

// Several pairs of classes share a slot: only the registered pairs may
// reach its recognizer.
TEST_F(RecognizerTest, LookupHonoursThePairTable) {
  const struct {
    const char* szFen;
    RECOGNIZER pfn;
  } rgCases[] = {
      {"8/8/3k4/8/8/4K3/R7/8 w - - 0 1", nullptr},                   // rook: no recognizer
      {"8/8/3k4/8/8/4K3/Q7/8 w - - 0 1", nullptr},                   // queen
      {"8/8/2nk4/8/8/3NK3/3P4/8 w - - 0 1", nullptr},                // N+P against N: slot of N, P
      {"8/8/2bk4/8/8/3BK3/3P4/8 w - - 0 1", nullptr},                // B+P against B: slot of B, P
      {"8/8/3k4/3p4/8/3BK3/3P4/8 w - - 0 1", RecognizeBishopAndPawns},  // B+P against P
      {"8/8/3k4/3p4/8/3BK3/8/8 b - - 0 1", RecognizeBishopAndPawns},    // B against P, either colour
      {"8/8/2bk4/8/8/3NK3/8/8 w - - 0 1", RecognizeMinorPieces},         // N against B
      {"8/8/3k4/8/8/1BNNK3/8/8 w - - 0 1", nullptr},                     // four pieces with the king
  };
  for (const auto& c : rgCases) {
    SEARCHER_THREAD_CONTEXT* ctx = ContextAt(c.szFen);
    EXPECT_EQ(LookupRecognizer(&ctx->sPosition), c.pfn) << c.szFen;
  }
}

TEST_F(RecognizerTest, MaterialClassAndSlots) {
  EXPECT_EQ(MaterialClass(1, 0, 1, 0, 0), MATERIAL_CLASS_PAWNS | MATERIAL_CLASS_BISHOPS);
  EXPECT_EQ(MaterialClass(0, 0, 0, 1, 1), MATERIAL_CLASS_ROOKS | MATERIAL_CLASS_QUEENS);
  // A pair of non-zero classes lives 32 slots above a pair with a bare king.
  EXPECT_EQ(g_Recognizers[MATERIAL_CLASS_PAWNS], RecognizeKingPawns);
  EXPECT_EQ(g_Recognizers[MATERIAL_CLASS_PAWNS + 32], RecognizeKingPawns);
  EXPECT_EQ(g_Recognizers[(MATERIAL_CLASS_KNIGHTS | MATERIAL_CLASS_PAWNS) + 32], RecognizePawnsVsKnight);
  EXPECT_EQ(g_Recognizers[MATERIAL_CLASS_KNIGHTS | MATERIAL_CLASS_PAWNS], nullptr);
  EXPECT_EQ(g_bvRecognizerPairs[MATERIAL_CLASS_PAWNS] & (1u << MATERIAL_CLASS_KNIGHTS), 1u << MATERIAL_CLASS_KNIGHTS);
  EXPECT_EQ(g_bvRecognizerPairs[MATERIAL_CLASS_KNIGHTS] & (1u << MATERIAL_CLASS_PAWNS), 1u << MATERIAL_CLASS_PAWNS);
}

// A king square off the board must not index the distance tables.
TEST_F(RecognizerTest, KingOffTheBoardIsNotRecognized) {
  const struct {
    const char* szFen;
    RECOGNIZER pfn;
  } rgCases[] = {
      {"7k/8/3K4/8/3P4/8/8/8 w - - 0 1", RecognizeKingPawns},
      {"k7/8/2K5/3B4/3B4/8/8/8 w - - 0 1", RecognizeBishops},
      {"k1B5/8/2N5/4K3/8/8/8/8 b - - 0 1", RecognizeMinorPieces},
      {"8/8/3k4/3p4/8/2N5/2K5/8 w - - 0 1", RecognizePawnsVsKnight},
      {"8/1k6/8/P7/8/8/3B4/K7 w - - 0 1", RecognizeBishopAndPawns},
      {"8/8/2k5/2n5/8/2N5/2K5/8 w - - 0 1", RecognizeKnights},
  };
  for (const auto& c : rgCases) {
    SEARCHER_THREAD_CONTEXT* ctx = ContextAt(c.szFen);
    ctx->sPosition.cNonPawns[BLACK][0] = ILLEGAL_COORD;
    INT iScore = 0;
    EXPECT_EQ(c.pfn(ctx, &iScore), static_cast<ULONG>(RECOGNIZED_NOTHING)) << c.szFen;
  }
}

}  // namespace

#include "eval/dna.h"
#include "eval/eval.h"

namespace {

// The defending king is too far from the a-pawn's square.  Not cached,
// the lone pawn's win bound (100 - 32 x 3 ranks + 1175); with the pawn
// structure cached, the race that the evaluator decides keeps its score.
TEST_F(RecognizerTest, CachedPawnRaceDecides) {
  const char* szFen = "8/4k3/8/P7/8/8/8/7K w - - 0 1";
  SEARCHER_THREAD_CONTEXT* ctx = ContextAt(szFen);
  INT iScore = 0;
  ASSERT_EQ(RecognizeKingPawns(ctx, &iScore), static_cast<ULONG>(RECOGNIZED_LOWER));
  EXPECT_EQ(iScore, 1179);

  FLAG fFromCache = TRUE;
  EvalPawns(ctx, &fFromCache);
  ASSERT_FALSE(fFromCache);
  EXPECT_EQ(RecognizeKingPawns(ctx, &iScore), static_cast<ULONG>(RECOGNIZED_LOWER));
  EXPECT_EQ(iScore, 100 + (g_UnstoppablePasser[0] - 4 * 3) + 200);

  // With the defender to move it reaches the square: the race the cache
  // holds does not override the table's draw.
  ctx->sPosition.uToMove = BLACK;
  iScore = 12345;
  EXPECT_EQ(RecognizeKingPawns(ctx, &iScore), static_cast<ULONG>(RECOGNIZED_EXACT));
  EXPECT_EQ(iScore, 0);
}

}  // namespace
