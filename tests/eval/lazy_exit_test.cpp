// The lazy exit's margins: the running positional size and 50, widened by
// the king-danger estimate of the side whose king is under fire and by the
// passed pawns of either side.  Each case evaluates exactly on and one step
// inside both margins.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "eval/dna.h"
#include "eval_fixture.h"

namespace {

using eval_test::ScopedWeight;

// King danger of the lazy exit by king-zone count.
constexpr INT kLazyKingDanger[15] = {33, 50, 88, 146, 215, 245, 280, 430, 550, 630, 646, 646, 646, 646, 646};

struct LAZY_CASE {
  const char* szName;
  const char* szFen;
  INT iPositional;
  INT iPasserWeight;  // for a bare king's opponent; -1 leaves the weight
  // Margins below and above the lazy score, apart from the king danger.
  INT iLow;
  INT iHigh;
};

void PrintTo(const LAZY_CASE& c, std::ostream* os) { *os << c.szName; }

const LAZY_CASE kCases[] = {
    // Little material: both kings count 33, so each side gets 33 - 33 / 2.
    {"Plain", "4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", 133, -1, 17 + 133 + 50, 17 + 133 + 50},
    {"LargerPositionalSize", "4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", 250, -1, 17 + 250 + 50, 17 + 250 + 50},
    // White's h-pawn is passed.  The side to move's passer widens the margin
    // above, the opponent's the one below, by its weight less half of the
    // other side's.
    {"OwnPasser", "4k3/1p6/8/8/8/8/P6P/4K3 w - - 0 1", 133, 80, 17 + 133 + 50, 17 + 133 + 50 + 80},
    {"OpponentsPasser", "4k3/1p6/8/8/8/8/P6P/4K3 b - - 0 1", 133, 80, 17 + 133 + 50 + 80, 17 + 133 + 50},
    // The black queen near the white king: with more than 800 of black
    // piece material the white king's danger is counted (added below the
    // score for White to move, above it for Black), the black king's stays
    // 33.  Exactly 800 (a rook and a bishop) is not enough.
    {"KingUnderFire", "4k3/pp6/8/8/8/7q/PP6/6K1 w - - 0 1", 133, -1, 0, 0},
    {"OpponentsKingUnderFire", "4k3/pp6/8/8/8/7q/PP6/6K1 b - - 0 1", 133, -1, 0, 0},
    {"EightHundredIsNotEnough", "4k3/pp6/8/8/8/7b/PP3r2/6K1 w - - 0 1", 133, -1, 17 + 133 + 50, 17 + 133 + 50},
};

class LazyExitTest : public ::testing::TestWithParam<LAZY_CASE> {
 protected:
  void SetUp() override { m_ctx = eval_test::NewContext(); }

  // Evaluates the case's position afresh with the window; true when it
  // exited lazily (and then returned iLazy).
  bool Lazy(const LAZY_CASE& c, INT iAlpha, INT iBeta, INT iLazy) {
    EXPECT_TRUE(eval_test::Load(m_ctx.get(), c.szFen));
    m_ctx->iPositional = c.iPositional;
    const INT s = Eval(m_ctx.get(), iAlpha, iBeta);
    const bool fLazy = m_ctx->sCounters.uLazyEvals == 1;
    EXPECT_EQ(fLazy, m_ctx->sCounters.uFullEvals == 0);
    if (fLazy) {
      EXPECT_EQ(s, iLazy);
    }
    return fLazy;
  }

  eval_test::ContextPtr m_ctx;
};

TEST_P(LazyExitTest, ExitsExactlyAtTheMargins) {
  LAZY_CASE c = GetParam();
  std::unique_ptr<ScopedWeight> passer;
  if (c.iPasserWeight >= 0) passer = std::make_unique<ScopedWeight>(&g_PasserByMaterial[0], c.iPasserWeight);

  // The lazy score: material, pawns, imbalance and bishop pair.
  ASSERT_TRUE(eval_test::Load(m_ctx.get(), c.szFen));
  const INT L = Eval(m_ctx.get(), INFINITY_SCORE - 1, INFINITY_SCORE);
  ASSERT_EQ(m_ctx->sCounters.uLazyEvals, 1u);

  if (c.iLow == 0) {
    // King danger of each king: counted only with more than 800 of enemy
    // piece material, from the king-zone count.
    ASSERT_TRUE(eval_test::Load(m_ctx.get(), c.szFen));
    POSITION* pos = &m_ctx->sPosition;
    const ULONG stm = pos->uToMove;
    const ULONG n = CountKingZoneAttackers(pos, WHITE);
    ASSERT_GT(n, 0u);
    const INT D[2] = {kLazyKingDanger[0], kLazyKingDanger[std::min<ULONG>(n, 14)]};  // [BLACK], [WHITE]
    c.iLow = std::max(0, D[stm] - D[FLIP(stm)] / 2) + c.iPositional + 50;
    c.iHigh = std::max(0, D[FLIP(stm)] - D[stm] / 2) + c.iPositional + 50;
  }

  // Nothing is tried unless the window is more than the positional size
  // and 50 away, whatever the estimates.
  const INT iAbove = std::max(c.iHigh, c.iPositional + 51);
  const INT iBelow = std::max(c.iLow, c.iPositional + 51);
  EXPECT_TRUE(Lazy(c, L + iAbove, L + iAbove + 1, L)) << "alpha on the margin above";
  EXPECT_FALSE(Lazy(c, L + iAbove - 1, L + iAbove, L)) << "alpha inside the margin above";
  EXPECT_TRUE(Lazy(c, L - iBelow - 1, L - iBelow, L)) << "beta on the margin below";
  EXPECT_FALSE(Lazy(c, L - iBelow, L - iBelow + 1, L)) << "beta inside the margin below";
}

INSTANTIATE_TEST_SUITE_P(Margins, LazyExitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
