// Scores worked out by hand from the default weights, and a DNA file that
// changes one weight moving the score by exactly that weight.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dna_fixture.h"
#include "eval/dna.h"
#include "eval_fixture.h"

namespace {

struct HandCase {
  const char* szName;
  const char* szFen;
  INT iExpected;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.szName; }

// Worked out from the default weights:
// - Bare kings, white Kd4 and black Ka8: only the endgame king squares,
//   23 for d4 and 0 for a8.
// - White Ke1 and Pe2 against Ke8: pawn structure -5 (square 0, weak-file
//   -10, weak open file -5, passer on rank 2 +13, one weak pawn -3); the
//   white king gains supported passer 1 + 2 and 12 x (6 - 1) from the pawn
//   distances = 63; the passer terms add king distance (-1 + 8) = 7 and
//   passer-by-material 60: 100 - 5 + 63 + 7 + 60 = 225.  No race bonus: the
//   black king stands on the queening square.
// - White Kh1 and Pa5 against Ke7: pawn structure 60 (square -8, weak-file
//   -7, weak open file -5, passer on rank 5 +62, one weak pawn -3, outside
//   passer 21); the white king 12 x (4 - 7) = -36, the black king's square
//   7; passer terms (-7 + 24) = 17 and 60.  With white to move the pawn
//   outruns the king (3 moves against 4): +800 - 4 x 3.  White to move:
//   100 + 60 + 788 - 36 + 17 + 60 - 7 = 982; black to move: -(982 - 788).
const HandCase kHandCases[] = {
    {"BareKings", "k7/8/8/8/3K4/8/8/8 w - - 0 1", 23},
    {"BareKingsBlackToMove", "k7/8/8/8/3K4/8/8/8 b - - 0 1", -23},
    {"KingAndPawnOnItsStartSquare", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 225},
    {"PawnRaceWhiteToMoveWins", "8/4k3/8/P7/8/8/8/7K w - - 0 1", 982},
    {"PawnRaceBlackToMoveCatchesThePawn", "8/4k3/8/P7/8/8/8/7K b - - 0 1", -194},
};

class HandScoreTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandScoreTest, DefaultWeightsGiveTheWorkedOutScore) {
  auto ctx = eval_test::NewContext();
  ASSERT_TRUE(eval_test::Load(ctx.get(), GetParam().szFen));
  EXPECT_EQ(Eval(ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta), GetParam().iExpected);
}

INSTANTIATE_TEST_SUITE_P(Positions, HandScoreTest, ::testing::ValuesIn(kHandCases),
                         [](const ::testing::TestParamInfo<HandCase>& info) { return info.param.szName; });

// ---------------------------------------------------------------- DNA file

class DnaChangesScoreTest : public dna_test::WeightsTest {
 protected:
  // The default DNA text with one weight of one array replaced.
  static std::string TextWithWeight(ULONG uArray, ULONG uIndex, INT iValue) {
    std::istringstream in(dna_test::DnaText());
    std::string out;
    ULONG uLine = 0;
    for (std::string line; std::getline(in, line); uLine++) {
      if (uLine == uArray) {
        std::vector<std::string> fields;
        std::istringstream fs(line);
        for (std::string f; std::getline(fs, f, ',');) fields.push_back(f);
        EXPECT_LT(uIndex, fields.size());
        fields[uIndex] = std::to_string(iValue);
        line.clear();
        for (std::size_t i = 0; i < fields.size(); i++) line += (i ? "," : "") + fields[i];
      }
      out += line + "\n";
    }
    return out;
  }
};

TEST_F(DnaChangesScoreTest, OneChangedWeightMovesTheScoreByExactlyThatWeight) {
  struct Change {
    const char* szFen;
    ULONG uArray;  // row of the DNA table
    ULONG uIndex;
    INT iValue;
    INT iDelta;  // expected change of the side to move's score
  };
  const Change kChanges[] = {
      // g_UnstoppablePasser: the race bonus 800 becomes 850.
      {"8/4k3/8/P7/8/8/8/7K w - - 0 1", 19, 0, 850, 50},
      // g_KingEndgameSquare of d4 (0x43): 23 becomes 40.
      {"k7/8/8/8/3K4/8/8/8 w - - 0 1", 53, 0x43, 40, 17},
      // g_RookOnSeventh for black's rook on b2: 22 becomes 30, black to move.
      {"6k1/5ppp/8/8/8/8/1r3PPP/6K1 b - - 0 1", 42, 0, 30, 8},
  };
  auto ctx = eval_test::NewContext();
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.szFen);
    ASSERT_TRUE(eval_test::Load(ctx.get(), c.szFen));
    const INT iBefore = Eval(ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta);
    const std::string path = PathOf(("one-" + std::to_string(c.uArray) + ".txt").c_str());
    std::ofstream(path) << TextWithWeight(c.uArray, c.uIndex, c.iValue);
    ASSERT_TRUE(ReadEvalDnaFile(path.c_str()));
    ASSERT_TRUE(eval_test::Load(ctx.get(), c.szFen));
    EXPECT_EQ(Eval(ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta), iBefore + c.iDelta);
    dna_test::SetWeights(m_saved);
  }
}

}  // namespace
