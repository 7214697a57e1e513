// Pricing threatened and trapped pieces from the threat table.
#include <gtest/gtest.h>

#include "eval/threat.h"
#include "search/rules.h"
#include "search_fixture.h"

namespace {

// White: Qd4, Rh1, Ne4; black: Bb4.
constexpr const char* FEN = "4k3/8/8/8/1b1QN3/8/8/4K2R w - - 0 1";

class ThreatValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearThreatTable();
    pos = search_test::ContextAt(FEN)->sPosition;
  }
  POSITION pos{};
};

TEST_F(ThreatValueTest, NothingRecordedPricesZero) {
  EXPECT_EQ(ThreatValue(&pos, WHITE), 0u);
  EXPECT_EQ(ThreatValueMax2(&pos, WHITE), 0u);
}

TEST_F(ThreatValueTest, PricesThreatenedAndTrappedPieces) {
  const COOR e4 = 0x44, d4 = 0x43, h1 = 0x77, b4 = 0x41;
  RecordThreat(&pos, e4);
  EXPECT_EQ(ThreatValue(&pos, WHITE), 300u);
  EXPECT_EQ(ThreatValueMax2(&pos, WHITE), 0u) << "one threat is not enough";
  EXPECT_EQ(ThreatValue(&pos, BLACK), 0u);

  RecordThreat(&pos, d4);  // the last square recorded counts, with two threats
  EXPECT_EQ(ThreatValue(&pos, WHITE), 975u);
  EXPECT_EQ(ThreatValueMax2(&pos, WHITE), 975u);

  RecordTrappedPiece(&pos, h1);  // the larger of threatened and trapped
  EXPECT_EQ(ThreatValue(&pos, WHITE), 975u);
  RecordThreat(&pos, e4);
  EXPECT_EQ(ThreatValue(&pos, WHITE), 500u);

  RecordTrappedPiece(&pos, b4);
  EXPECT_EQ(ThreatValueMax2(&pos, BLACK), 300u) << "a trapped piece counts without two threats";
}

TEST_F(ThreatValueTest, OtherPositionAndEmptySquare) {
  RecordThreat(&pos, 0x44);
  POSITION other = pos;
  other.sigPawn ^= 0x1000;
  EXPECT_EQ(ThreatValue(&other, WHITE), 0u);
  // The piece has left the recorded square.
  pos.rgSquare[0x44].pPiece = EMPTY;
  EXPECT_EQ(ThreatValue(&pos, WHITE), 0u);
}

}  // namespace
