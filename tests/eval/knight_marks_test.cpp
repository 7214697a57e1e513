// The knight's attack marks: every square a knight reaches carries the
// minor-piece attack bit of its colour after a full evaluation, whatever
// stands there, and a piece that only a knight attacks is seen as hanging.

#include <gtest/gtest.h>

#include <string>

#include "board/threat_table.h"
#include "eval_fixture.h"

namespace {

COOR Square(const char* sz) { return static_cast<COOR>((('8' - sz[1]) << 4) | (sz[0] - 'a')); }

class KnightMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ctx = eval_test::NewContext();
    ClearThreatTable();
  }
  void TearDown() override { ClearThreatTable(); }
  eval_test::ContextPtr m_ctx;
};

// The white knight on d4 reaches an own pawn (f3), an enemy rook (b5) and
// six empty squares; black is to move.
constexpr const char* KNIGHT_D4 = "7k/8/8/1r6/3N4/5P2/8/7K b - - 0 1";

TEST_F(KnightMarksTest, EverySquareTheKnightReachesIsMarked) {
  for (const bool fFlipped : {false, true}) {
    const std::string fen = fFlipped ? eval_test::FlipFen(KNIGHT_D4) : KNIGHT_D4;
    SCOPED_TRACE(fen);
    ASSERT_TRUE(eval_test::Load(m_ctx.get(), fen));
    Eval(m_ctx.get(), eval_test::kFullAlpha, eval_test::kFullBeta);
    const POSITION& pos = m_ctx->sPosition;
    const ULONG uKnight = fFlipped ? BLACK : WHITE;
    auto marks = [&](const char* sz) {
      COOR sq = Square(sz);
      if (fFlipped) sq = static_cast<COOR>(0x70 - (sq & 0x70) + (sq & 7));
      return pos.rgSquare[sq | 8].bvAttacks[uKnight];
    };
    for (const char* sz : {"b3", "b5", "c2", "c6", "e2", "e6", "f3", "f5"}) {
      EXPECT_TRUE(marks(sz) & ATTACK_MINOR) << sz;
      EXPECT_FALSE(marks(sz) & (ATTACK_XRAY_MINOR | ATTACK_XRAY_ROOK | ATTACK_XRAY_QUEEN)) << sz;
    }
    for (const char* sz : {"d5", "d3", "c4", "e5", "a1", "g6"}) EXPECT_FALSE(marks(sz) & ATTACK_MINOR) << sz;

    // The rook on b5, attacked by the knight alone and not defended, is the
    // side to move's hanging piece.
    const THREAT_INFO threat = ReadThreatInfo(&pos, FLIP(uKnight));
    EXPECT_EQ(threat.uNumThreatened, 1u);
    EXPECT_EQ(threat.cThreatened, fFlipped ? Square("b4") : Square("b5"));
  }
}

}  // namespace
