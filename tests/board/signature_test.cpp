// The Mersenne Twister and the signature keys.  Book files depend on these
// exact numbers, so they are checked against fixed vectors and an
// independent MT19937.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "board/data.h"
#include "board/fen.h"
#include "board_fixture.h"

namespace {

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Runs first in a fresh process (threadsafe death-test style re-executes the
// binary), so the generator there has never been seeded.
TEST(RandomDeathTest, UnseededGeneratorSeedsWith4357) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const ULONG uFirst = Random32();
        const ULONG uSecond = Random32();
        SeedRandom(4357);
        const bool fSame = (Random32() == uFirst) && (Random32() == uSecond);
        std::exit(fSame ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Random, SeedAndFirstDraws) {
  SeedRandom(2222);
  EXPECT_EQ(Random32(), 0x2BA6C53Cu);
  EXPECT_EQ(Random32(), 0x62FE56C0u);
  EXPECT_EQ(Random32(), 0xD3506F72u);
  // An even seed is made odd.
  SeedRandom(2223);
  const ULONG uOdd = Random32();
  SeedRandom(2222);
  EXPECT_EQ(Random32(), uOdd);
}

// Several refills against the standard library's MT19937, loaded with the
// state that SeedRandom builds (x, x * 69069, ...; libstdc++'s text form ends
// with the index, 624 meaning "refill on the next draw").
TEST(Random, MatchesStandardMt19937AcrossRefills) {
  for (ULONG uSeed : {2222u, 4357u, 1u, 0xFFFFFFFFu}) {
    std::stringstream ss;
    ULONG x = uSeed | 1;
    for (int k = 0; k < 624; k++, x *= 69069u) ss << x << ' ';
    ss << 624;
    std::mt19937 reference;
    ss >> reference;
    ASSERT_FALSE(ss.fail());

    SeedRandom(uSeed);
    for (int i = 0; i < 624 * 4 + 7; i++) {
      ASSERT_EQ(Random32(), static_cast<ULONG>(reference())) << "seed " << uSeed << " draw " << i;
    }
  }
}

class Signatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { board_test::EnsureBoardTables(); }
};

TEST_F(Signatures, KeyVectorsAndBitZero) {
  EXPECT_EQ(g_EpKeys[0], 0x2BA6C53C62FE56C0ull);
  EXPECT_EQ(g_EpKeys[8], 0x676DB3310D0F4AA4ull);
  EXPECT_EQ(g_CastleKeys[15], 0x37D98708D9AD2C00ull);

  // Bit 0 of every key is free for the side to move.
  for (UINT64 k : g_EpKeys) EXPECT_EQ(k & 1, 0u);
  for (UINT64 k : g_CastleKeys) EXPECT_EQ(k & 1, 0u);
  for (COOR s = 0; s < 128; s++) {
    for (ULONG c = 0; c < 2; c++) ASSERT_EQ(g_PawnKeys[s][c] & 1, 0u) << s;
    for (ULONG p = 0; p < 14; p++) ASSERT_EQ(g_PieceKeys[s][p] & 1, 0u) << s;
  }

  // Rebuilding gives the same keys: the generator is reseeded, not continued.
  const UINT64 uKing = g_PieceKeys[E1][WHITE_KING];
  Random32();
  InitializeSignatures();
  EXPECT_EQ(g_PieceKeys[E1][WHITE_KING], uKing);
}

TEST_F(Signatures, StartPositionAndSideToMove) {
  POSITION pos{};
  ASSERT_TRUE(FenToPosition(&pos, kStartFen));
  EXPECT_EQ(pos.sigNonPawn, 0xD46F3E84D897A443ull);
  EXPECT_EQ(pos.sigPawn, 0xA9341A54D7352D3Cull);
  EXPECT_EQ(pos.sigNonPawn ^ pos.sigPawn, 0x7D5B24D00FA2897Full);
  EXPECT_EQ(ComputeNonPawnSignature(&pos), pos.sigNonPawn);
  EXPECT_EQ(ComputePawnSignature(&pos), pos.sigPawn);

  POSITION black{};
  ASSERT_TRUE(FenToPosition(&black, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
  EXPECT_EQ(pos.sigNonPawn ^ black.sigNonPawn, 1u);
  EXPECT_EQ(pos.sigPawn, black.sigPawn);

  // Flipping the side by hand, as the colour commands do.
  black.uToMove = WHITE;
  EXPECT_EQ(ComputeNonPawnSignature(&black), pos.sigNonPawn);
}

// Every part of the state enters the signature it belongs to.
TEST_F(Signatures, EachStateComponentChangesTheRightSignature) {
  POSITION base{};
  ASSERT_TRUE(FenToPosition(&base, "r3k2r/pppp1ppp/8/8/4pP2/8/PPPP2PP/R3K2R b KQkq f3 0 1"));
  ASSERT_EQ(base.cEpSquare, static_cast<COOR>(0x55));

  POSITION noEp = base;
  noEp.cEpSquare = ILLEGAL_COORD;
  EXPECT_EQ(ComputeNonPawnSignature(&noEp) ^ base.sigNonPawn, g_EpKeys[5] ^ g_EpKeys[8]);

  POSITION fewerRights = base;
  fewerRights.bvCastleInfo = BLACK_CAN_CASTLE;
  EXPECT_EQ(ComputeNonPawnSignature(&fewerRights) ^ base.sigNonPawn,
            g_CastleKeys[CASTLE_ALL_POSSIBLE] ^ g_CastleKeys[BLACK_CAN_CASTLE]);

  // A pawn changes only the pawn signature, a piece only the other one.
  POSITION pawnMoved{};
  ASSERT_TRUE(FenToPosition(&pawnMoved, "r3k2r/pppp1ppp/8/8/4pP2/P7/1PPP2PP/R3K2R b KQkq - 0 1"));
  POSITION basePlain = base;
  basePlain.cEpSquare = ILLEGAL_COORD;
  EXPECT_EQ(pawnMoved.sigNonPawn, ComputeNonPawnSignature(&basePlain));
  EXPECT_EQ(pawnMoved.sigPawn ^ base.sigPawn, g_PawnKeys[0x60][WHITE] ^ g_PawnKeys[0x50][WHITE]);
}

}  // namespace
