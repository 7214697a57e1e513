// The evaluation is one function of the position seen from either side: the
// same position with the other side to move scores the negation, and the
// colour-flipped position scores the same, except where the terms are
// asymmetric on purpose (each such case names its reason).
#include <gtest/gtest.h>

#include <string>

#include "eval_fixture.h"

namespace {

using eval_test::FlipFen;
using eval_test::OtherSideToMove;

enum ASYMMETRY {
  NONE,
  // The bare-king race counts a tempo for the side to move: the other side
  // to move does not score the negation (the colour flip still agrees).
  RACE_TEMPO,
  // The black king's zone is scored before the white king has marked its
  // squares, so with both kings close (and enough material for the danger
  // terms) only the white king sees the other king as an attacker.
  BLACK_KING_FIRST,
  // A rook on a file half-open toward enemy passers scores the enemy passer
  // nearest rank 8: white's most advanced one, black's rearmost one.
  PASSER_NEAREST_RANK_8,
};

struct SymmetryCase {
  const char* szName;
  const char* szFen;
  ASYMMETRY eAsymmetry;
};

void PrintTo(const SymmetryCase& c, std::ostream* os) { *os << c.szName; }

const SymmetryCase kCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", NONE},
    {"ItalianOpening", "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", NONE},
    {"OpenFilesForRooks", "r4rk1/pp3ppp/2n5/8/8/2N5/PP3PPP/R4RK1 w - - 0 1", NONE},
    {"KnightOutpostOnD5", "r1bq1rk1/pp3ppp/3p1n2/2pNp3/2P1P3/8/PP3PPP/R2QKB1R w KQ - 0 1", NONE},
    {"PassedPawnsAndKings", "8/5pk1/8/3P4/8/8/5PK1/8 w - - 0 1", NONE},
    {"BackwardPawn", "4k3/8/8/8/1p6/1P6/P7/4K3 w - - 0 1", NONE},
    {"CastledKingsPawnStorm", "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P1PP/2NP1N2/PPP2P2/R1BQK2R w KQ - 0 8", NONE},
    {"OppositeCastlingStorms", "2kr3r/ppp2ppp/2n1bn2/4p3/4P1P1/2N2P2/PPP4P/2KR1B1R w - - 0 1", NONE},
    {"BishopBlockedByOwnPawns", "4k3/8/8/2p1p3/2P1P3/3B4/8/4K3 w - - 0 1", NONE},
    {"TrappedRookBesideKing", "r5k1/5ppp/8/8/8/8/5PPP/6KR w - - 0 1", NONE},
    {"TrappedKnightInCorner", "N3k2r/p1P5/8/8/8/8/8/4K3 b - - 0 1", NONE},
    {"BackwardPawnBlockadedByKnight", "4k3/8/3p4/3Np3/2P1P3/8/8/4K3 w - - 0 1", NONE},
    {"QueenAgainstThreeMinors", "1nb1kb2/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w - - 0 1", NONE},
    {"QueenAgainstRookAndMinor", "2b1k2r/pppppppp/8/8/8/8/PPPPPPPP/3QK3 b - - 0 1", NONE},
    {"OppositeColouredBishops", "4k3/5p2/3b4/8/8/3B4/5P2/4K3 w - - 0 1", NONE},
    {"BishopAgainstKnightPawnsOnBothWings", "4k3/p4np1/8/8/8/8/P5P1/2B1K3 w - - 0 1", NONE},
    {"QueensideMajorityCandidate", "4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1", NONE},
    {"RookOnTheSeventh", "6k1/1R3ppp/8/8/8/8/5PPP/6K1 w - - 0 1", NONE},
    {"RookBehindPassedPawn", "6k1/5ppp/8/P7/8/8/5PPP/R5K1 b - - 0 1", NONE},
    {"DoubledAndIsolatedPawns", "4k3/pp3p2/8/8/8/2P5/2P2PP1/4K3 w - - 0 1", NONE},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", NONE},
    {"PinsInASymmetricMiddlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", NONE},
    {"PromotedQueens", "3qk3/8/8/8/8/8/8/QQ2K2R w K - 0 1", NONE},
    {"LoneKingRaceWhiteToMove", "8/4k3/8/P7/8/8/8/7K w - - 0 1", RACE_TEMPO},
    // More rooks than the ten an ordinary game can give one side.
    {"FourteenRooks", "1RR5/1RR5/1RR5/1RR5/1RR5/1RR5/1RR5/k3K3 w - - 0 1", NONE},
    {"KingsFaceEachOtherWithQueensOn", "r2q4/8/3k4/8/3K4/8/8/R2Q4 w - - 0 1", BLACK_KING_FIRST},
    {"RookFacesTwoEnemyPassersOnItsFile", "4k3/8/1p6/8/1p6/8/8/1R2K3 w - - 0 1", PASSER_NEAREST_RANK_8},
    {"LoneKingRaceBlackToMove", "8/8/8/8/p7/8/4K3/7k b - - 0 1", RACE_TEMPO},
};

class EvalSymmetryTest : public ::testing::TestWithParam<SymmetryCase> {
 protected:
  static void SetUpTestSuite() { s_ctx = eval_test::NewContext().release(); }
  static void TearDownTestSuite() { SystemFreeMemory(s_ctx); }

  static INT EvalOf(const std::string& fen) {
    EXPECT_TRUE(eval_test::Load(s_ctx, fen)) << fen;
    return Eval(s_ctx, eval_test::kFullAlpha, eval_test::kFullBeta);
  }

  static SEARCHER_THREAD_CONTEXT* s_ctx;
};
SEARCHER_THREAD_CONTEXT* EvalSymmetryTest::s_ctx = nullptr;

TEST_P(EvalSymmetryTest, ColourFlipScoresTheSameAndTheOtherSideToMoveTheNegation) {
  const SymmetryCase& c = GetParam();
  const std::string fen = c.szFen;
  const INT iScore = EvalOf(fen);
  const bool fFlipAgrees = c.eAsymmetry != BLACK_KING_FIRST && c.eAsymmetry != PASSER_NEAREST_RANK_8;
  EXPECT_EQ(EvalOf(FlipFen(fen)) == iScore, fFlipAgrees) << FlipFen(fen);
  EXPECT_EQ(EvalOf(FlipFen(OtherSideToMove(fen))) == EvalOf(OtherSideToMove(fen)), fFlipAgrees);
  EXPECT_EQ(EvalOf(OtherSideToMove(fen)) == -iScore, c.eAsymmetry != RACE_TEMPO) << OtherSideToMove(fen);
}

INSTANTIATE_TEST_SUITE_P(Positions, EvalSymmetryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SymmetryCase>& info) { return info.param.szName; });

}  // namespace
