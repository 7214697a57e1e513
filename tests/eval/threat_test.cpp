// The shared threat table: recording, taking over an entry for a new
// position, reading back, and the lock under concurrent writers.
#include "eval/threat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// A position that is only what the table looks at: its two signatures and
// the pieces on the recorded squares.
POSITION MakePosition(UINT64 sigNonPawn, UINT64 sigPawn) {
  POSITION pos;
  std::memset(&pos, 0, sizeof(pos));
  pos.sigNonPawn = sigNonPawn;
  pos.sigPawn = sigPawn;
  pos.rgSquare[0x44].pPiece = WHITE_KNIGHT;  // e4
  pos.rgSquare[0x33].pPiece = WHITE_ROOK;    // d5
  pos.rgSquare[0x22].pPiece = BLACK_BISHOP;  // c6
  pos.rgSquare[0x11].pPiece = BLACK_QUEEN;   // b7
  return pos;
}

class ThreatTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearThreatTable(); }
};

TEST_F(ThreatTableTest, RepeatedThreatsCountAndKeepTheLastSquare) {
  const POSITION pos = MakePosition(0x123456789ABCDEF1ull, 0x0F0F0F0F00000000ull);
  RecordThreat(&pos, 0x44);
  RecordThreat(&pos, 0x33);
  const THREAT_INFO w = ReadThreatInfo(&pos, WHITE);
  EXPECT_EQ(w.cThreatened, 0x33u);
  EXPECT_EQ(w.uNumThreatened, 2u);
  EXPECT_EQ(w.cTrapped, (COOR)ILLEGAL_COORD);
  const THREAT_INFO b = ReadThreatInfo(&pos, BLACK);
  EXPECT_EQ(b.cThreatened, (COOR)ILLEGAL_COORD);
  EXPECT_EQ(b.uNumThreatened, 0u);
  EXPECT_EQ(b.cTrapped, (COOR)ILLEGAL_COORD);
}

TEST_F(ThreatTableTest, ANewPositionTakesTheEntryOverAndResetsBothColours) {
  // Keys that differ above bit 20 share an entry.
  const POSITION a = MakePosition(0x1000000000000002ull, 0);
  const POSITION b = MakePosition(0x2000000000000002ull, 0);
  ASSERT_EQ(ThreatTableIndex(ThreatTableKey(&a)), ThreatTableIndex(ThreatTableKey(&b)));

  RecordThreat(&a, 0x22);        // black bishop
  RecordTrappedPiece(&a, 0x11);  // black queen
  RecordThreat(&a, 0x44);        // white knight
  RecordThreat(&b, 0x33);        // white rook, new position

  const THREAT_INFO w = ReadThreatInfo(&b, WHITE);
  EXPECT_EQ(w.cThreatened, 0x33u);
  EXPECT_EQ(w.uNumThreatened, 1u);
  EXPECT_EQ(w.cTrapped, (COOR)ILLEGAL_COORD);
  const THREAT_INFO bl = ReadThreatInfo(&b, BLACK);
  EXPECT_EQ(bl.cThreatened, (COOR)ILLEGAL_COORD);
  EXPECT_EQ(bl.uNumThreatened, 0u);
  EXPECT_EQ(bl.cTrapped, (COOR)ILLEGAL_COORD);

  // The earlier position now reads as unknown, never as b's notes.
  const THREAT_INFO old = ReadThreatInfo(&a, WHITE);
  EXPECT_EQ(old.cThreatened, (COOR)ILLEGAL_COORD);
  EXPECT_EQ(old.uNumThreatened, 0u);
  EXPECT_EQ(old.cTrapped, (COOR)ILLEGAL_COORD);
}

TEST_F(ThreatTableTest, TrappedPieceOfANewPositionLeavesTheCountAtZero) {
  const POSITION a = MakePosition(0x00000000000A0002ull, 0);
  const POSITION b = MakePosition(0x70000000000A0002ull, 0);
  RecordThreat(&a, 0x22);
  RecordTrappedPiece(&b, 0x22);
  const THREAT_INFO info = ReadThreatInfo(&b, BLACK);
  EXPECT_EQ(info.cTrapped, 0x22u);
  EXPECT_EQ(info.cThreatened, (COOR)ILLEGAL_COORD);
  EXPECT_EQ(info.uNumThreatened, 0u);
  // A threat afterwards in the same position keeps the trapped square.
  RecordThreat(&b, 0x11);
  const THREAT_INFO after = ReadThreatInfo(&b, BLACK);
  EXPECT_EQ(after.cTrapped, 0x22u);
  EXPECT_EQ(after.cThreatened, 0x11u);
  EXPECT_EQ(after.uNumThreatened, 1u);
}

TEST_F(ThreatTableTest, BothSidesToMoveShareOneEntry) {
  const POSITION whiteToMove = MakePosition(0x5555555555555555ull, 0x1111111111111110ull);
  const POSITION blackToMove = MakePosition(0x5555555555555554ull, 0x1111111111111110ull);
  RecordThreat(&whiteToMove, 0x44);
  const THREAT_INFO info = ReadThreatInfo(&blackToMove, WHITE);
  EXPECT_EQ(info.cThreatened, 0x44u);
  EXPECT_EQ(info.uNumThreatened, 1u);
}

TEST_F(ThreatTableTest, TheCountIsAnEightBitCounter) {
  const POSITION pos = MakePosition(0x0000000000000042ull, 0);
  for (int i = 0; i < 257; i++) RecordThreat(&pos, 0x44);
  EXPECT_EQ(ReadThreatInfo(&pos, WHITE).uNumThreatened, 1u);
}

TEST_F(ThreatTableTest, ConcurrentWritersLoseNoRecord) {
  // Many threads hammer one entry; without the lock increments get lost.
  const POSITION pos = MakePosition(0x0000000000777772ull, 0);
  RecordThreat(&pos, 0x44);  // the entry takes the key: count 1
  constexpr int kThreads = 8;
  constexpr int kPerThread = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&pos, t] {
      for (int i = 0; i < kPerThread; i++) {
        RecordThreat(&pos, (t & 1) ? 0x44 : 0x33);
        (void)ReadThreatInfo(&pos, WHITE);
      }
    });
  }
  for (auto& th : threads) th.join();
  const THREAT_INFO info = ReadThreatInfo(&pos, WHITE);
  EXPECT_EQ(info.uNumThreatened, (1u + kThreads * kPerThread) % 256u);
  EXPECT_TRUE(info.cThreatened == 0x44u || info.cThreatened == 0x33u);
}

}  // namespace
