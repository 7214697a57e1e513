// The transposition table: the slot choice of the three stores, what each
// store writes, the probe's cut, hash move and flags, the date, the sizes it
// accepts, and many threads on one table (run it under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "board/context.h"
#include "board/context_ptr.h"
#include "board/options.h"
#include "platform/posix.h"
#include "search/hash.h"
#include "search/movetimer.h"

namespace {

using board_test::ContextPtr;

ContextPtr NewContext() { return board_test::AllocateContext(); }

// A position that only carries a key: the table looks at nothing else.
POSITION Keyed(ULONG uHigh, ULONG uLow) {
  POSITION pos;
  std::memset(static_cast<void*>(&pos), 0, sizeof(pos));
  pos.sigNonPawn = (static_cast<UINT64>(uHigh) << 32) | uLow;
  return pos;
}

MOVE Move(ULONG u) {
  MOVE mv;
  mv.uMove = u;
  return mv;
}

// A quiet move and a rook capture, for the hash-move choice.
const MOVE kQuiet = Move(MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x76, 0x55, WHITE_KNIGHT, EMPTY));
const MOVE kTakesRook = Move(MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x55, 0x34, WHITE_KNIGHT, BLACK_ROOK));

class HashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    g_Options.uMainHashEntries = 1024;
    ASSERT_TRUE(InitializeHashSystem());
  }
  void TearDown() override {
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    CleanupHashTable();
  }
  // The bucket that keys with this high half use.
  static HASH_ENTRY* Bucket(ULONG uHigh) { return &g_pHashTable[(g_uHashTableEntries - 4) & uHigh]; }
};

TEST_F(HashTest, WhatEachStoreWrites) {
  const POSITION pos = Keyed(0x40, 0x1234);
  HASH_ENTRY* b = Bucket(0x40);

  StoreLowerBound(&pos, -32567, 256, kQuiet, 0);
  EXPECT_EQ(b[0].uSigLow, 0u) << "a lower bound at the mated bound is not stored";
  StoreUpperBound(&pos, 32567, 256, 0);
  EXPECT_EQ(b[0].uSigLow, 0u) << "an upper bound at the mate bound is not stored";

  StoreExactScore(&pos, 32700, 256, kQuiet, 1);
  EXPECT_EQ(b[0].iValue, 32567);
  EXPECT_EQ(b[0].bvFlags & 0xF, HASH_FLAG_LOWER);
  EXPECT_EQ(b[0].uDepth, 16u);
  StoreExactScore(&pos, -32700, 256, kQuiet, 1);
  EXPECT_EQ(b[0].iValue, -32567);
  EXPECT_EQ(b[0].bvFlags & 0xF, HASH_FLAG_UPPER);

  StoreExactScore(&pos, 25, 256, kQuiet, 1);
  EXPECT_EQ(b[0].bvFlags & 0xF, HASH_FLAG_EXACT | HASH_FLAG_THREAT);
  EXPECT_EQ(b[0].iValue, 25);

  // A lower bound without a move keeps the move of the same position.
  StoreLowerBound(&pos, 40, 256, Move(0), 0);
  EXPECT_EQ(b[0].mv.uMove, kQuiet.uMove);
  EXPECT_EQ(b[0].iValue, 40);
  StoreLowerBound(&pos, 32600, 256, kTakesRook, 0);
  EXPECT_EQ(b[0].iValue, 32567);
  EXPECT_EQ(b[0].mv.uMove, kTakesRook.uMove);

  // An upper bound of a new position carries no move.
  const POSITION other = Keyed(0x40, 0x9999);
  StoreUpperBound(&other, -32700, 256, 0);
  EXPECT_EQ(b[0].uSigLow, 0x9999u);
  EXPECT_EQ(b[0].mv.uMove, 0u);
  EXPECT_EQ(b[0].iValue, -32567);
}

TEST_F(HashTest, DepthBeyondTheFieldIsClamped) {
  const POSITION pos = Keyed(0x40, 0x1234);
  StoreExactScore(&pos, 5, 64 * ONE_PLY + 32, kQuiet, 0);
  EXPECT_EQ(Bucket(0x40)[0].uDepth, 255u);
  // Slot 0 is deeper now, so the shallow result goes to slot 1.
  StoreExactScore(&pos, 5, 0, kQuiet, 0);
  EXPECT_EQ(Bucket(0x40)[1].uDepth, 0u);
  EXPECT_EQ(Bucket(0x40)[1].uSigLow, 0x1234u);
}

TEST_F(HashTest, NothingIsStoredWhileTheSearchIsStopped) {
  const POSITION pos = Keyed(0x40, 0x1234);
  SetSearchStopFlag();
  StoreLowerBound(&pos, 40, 256, kQuiet, 0);
  StoreExactScore(&pos, 40, 256, kQuiet, 0);
  StoreUpperBound(&pos, 40, 256, 0);
  for (ULONG u = 0; u < 4; u++) EXPECT_EQ(Bucket(0x40)[u].uSigLow, 0u);
}

TEST_F(HashTest, SlotChoice) {
  HASH_ENTRY* b = Bucket(0x80);
  const POSITION a = Keyed(0x80, 1), c = Keyed(0x80, 2), d = Keyed(0x80, 3), e = Keyed(0x80, 4);

  // Same kind and key: in place.  Another position: the old slot 0 moves to 2.
  StoreExactScore(&a, 10, 128, kQuiet, 0);
  StoreExactScore(&a, 11, 128, kQuiet, 0);
  EXPECT_EQ(b[0].iValue, 11);
  EXPECT_EQ(b[2].uSigLow, 0u);
  StoreExactScore(&c, 12, 128, kQuiet, 0);
  EXPECT_EQ(b[0].uSigLow, 2u);
  EXPECT_EQ(b[2].uSigLow, 1u);
  EXPECT_EQ(b[2].iValue, 11);

  // Slot 0 deeper and current: shallower results go to slot 1, pushing it to 3.
  StoreExactScore(&d, 13, 64, kQuiet, 0);
  EXPECT_EQ(b[0].uSigLow, 2u);
  EXPECT_EQ(b[1].uSigLow, 3u);
  StoreExactScore(&e, 14, 64, kQuiet, 0);
  EXPECT_EQ(b[1].uSigLow, 4u);
  EXPECT_EQ(b[3].uSigLow, 3u);

  // A current mate bound in slot 1 is protected: a normal score goes to 3.
  StoreLowerBound(&d, 32600, 64, kQuiet, 0);
  ASSERT_EQ(b[1].uSigLow, 3u);
  ASSERT_EQ(b[1].iValue, 32567);
  HASH_ENTRY saved[3];
  std::memcpy(static_cast<void*>(saved), b, sizeof(saved));
  StoreExactScore(&a, 15, 64, kQuiet, 0);
  EXPECT_EQ(std::memcmp(saved, b, sizeof(saved)), 0);
  EXPECT_EQ(b[3].uSigLow, 1u);
  EXPECT_EQ(b[3].iValue, 15);

  // An older slot 0 is no longer protected.
  IncrementHashDate();
  StoreExactScore(&e, 16, 64, kQuiet, 0);
  EXPECT_EQ(b[0].uSigLow, 4u);
  EXPECT_EQ(b[2].uSigLow, 2u);
}

TEST_F(HashTest, ProbeCutsHashMoveAndFlags) {
  ContextPtr ctx = NewContext();
  ctx->sPosition = Keyed(0x100, 7);
  HASH_ENTRY* b = Bucket(0x100);

  // A shallow entry: its move, a renewed date, no cut.
  StoreExactScore(&ctx->sPosition, 30, 128, kQuiet, 1);
  IncrementHashDate();
  HASH_PROBE_RESULT r = HashProbe(ctx.get(), -100, 100, 256, 0);
  EXPECT_FALSE(r.fCut);
  EXPECT_EQ(r.mvHash.uMove, kQuiet.uMove);
  EXPECT_TRUE(r.fThreat);
  EXPECT_TRUE(r.fNullmoveUseless);
  EXPECT_EQ(b[0].bvFlags & HASH_DATE_MASK, g_uHashDate);
  EXPECT_EQ(ctx->sCounters.uHashProbes, 1u);
  EXPECT_EQ(ctx->sCounters.uHashHits, 1u);
  EXPECT_EQ(ctx->sCounters.uHashUseful, 0u);

  // Deep enough: an exact score cuts.
  r = HashProbe(ctx.get(), -100, 100, 128, 0);
  EXPECT_TRUE(r.fCut);
  EXPECT_EQ(r.uKind, HASH_FLAG_EXACT);
  EXPECT_EQ(r.iValue, 30);
  EXPECT_EQ(ctx->sCounters.uHashExactCuts, 1u);

  // Bounds cut only on their side of the window.
  struct BoundCase {
    ULONG uKind;
    INT iValue;
    INT iAlpha, iBeta;
    bool fCut;
  };
  const BoundCase kBounds[] = {
      {HASH_FLAG_LOWER, 50, -100, 50, true},  {HASH_FLAG_LOWER, 49, -100, 50, false},
      {HASH_FLAG_UPPER, -20, -20, 50, true},  {HASH_FLAG_UPPER, -19, -20, 50, false},
  };
  for (const BoundCase& c : kBounds) {
    std::memset(static_cast<void*>(b), 0, 4 * sizeof(HASH_ENTRY));
    if (c.uKind == HASH_FLAG_LOWER) StoreLowerBound(&ctx->sPosition, c.iValue, 128, kQuiet, 0);
    if (c.uKind == HASH_FLAG_UPPER) StoreUpperBound(&ctx->sPosition, c.iValue, 128, 0);
    r = HashProbe(ctx.get(), c.iAlpha, c.iBeta, 128, 0);
    EXPECT_EQ(r.fCut != 0, c.fCut) << c.uKind << " " << c.iValue;
    // A lower bound never says that the null move is useless.
    EXPECT_EQ(r.fNullmoveUseless != 0, c.uKind == HASH_FLAG_UPPER && c.iValue < c.iBeta);
  }

  // Two entries of the position: the capture is the hash move.
  std::memset(static_cast<void*>(b), 0, 4 * sizeof(HASH_ENTRY));
  b[0] = {kQuiet, 4, static_cast<UCHAR>(g_uHashDate | HASH_FLAG_LOWER), 0, 7, 0x100};
  b[3] = {kTakesRook, 4, static_cast<UCHAR>(g_uHashDate | HASH_FLAG_LOWER), 0, 7, 0x100};
  r = HashProbe(ctx.get(), -100, 100, 1024, 0);
  EXPECT_EQ(r.mvHash.uMove, kTakesRook.uMove);
  EXPECT_EQ(HashProbeBestMove(&ctx->sPosition).uMove, kQuiet.uMove);
  const POSITION stranger = Keyed(0x100, 8);
  EXPECT_EQ(HashProbeBestMove(&stranger).uMove, 0u);
}

TEST_F(HashTest, DateWrapsAfterSixteenSearches) {
  const UCHAR uStart = g_uHashDate;
  for (int i = 0; i < 15; i++) {
    IncrementHashDate();
    EXPECT_NE(g_uHashDate, uStart);
  }
  IncrementHashDate();
  EXPECT_EQ(g_uHashDate, uStart);
  ClearHashTable();
  EXPECT_EQ(g_uHashDate, 0u);
}

TEST_F(HashTest, SizesAndNoTable) {
  struct SizeCase {
    ULONG uEntries;
    bool fAccepted;
  };
  const SizeCase kSizes[] = {{0, true}, {1, false}, {2, false}, {4, true}, {1000, false}, {1u << 16, true}};
  for (const SizeCase& c : kSizes) {
    g_Options.uMainHashEntries = 1024;
    ASSERT_TRUE(InitializeHashSystem());
    g_Options.uMainHashEntries = c.uEntries;
    EXPECT_EQ(InitializeHashSystem() != 0, c.fAccepted) << c.uEntries;
    EXPECT_EQ(g_uHashTableEntries, c.fAccepted ? c.uEntries : 1024u) << c.uEntries;
    EXPECT_EQ(g_uHashTableBytes, static_cast<std::size_t>(g_uHashTableEntries) * 16);
  }
  // No table: stores do nothing and probes find nothing.
  g_Options.uMainHashEntries = 0;
  ASSERT_TRUE(InitializeHashSystem());
  EXPECT_EQ(g_pHashTable, nullptr);
  const POSITION pos = Keyed(1, 2);
  StoreExactScore(&pos, 5, 256, kQuiet, 0);
  ContextPtr ctx = NewContext();
  ctx->sPosition = pos;
  const HASH_PROBE_RESULT r = HashProbe(ctx.get(), -1, 1, 64, 0);
  EXPECT_FALSE(r.fCut);
  EXPECT_EQ(r.mvHash.uMove, 0u);
  EXPECT_EQ(HashProbeBestMove(&pos).uMove, 0u);
  EXPECT_EQ(ctx->sCounters.uHashProbes, 1u);
}

// Threads store and probe entries whose fields are all derived from their
// key; a probe copy whose fields disagree would be a torn bucket.  Keys
// crowd a few buckets so that the threads meet on the same locks.
void HammerTable(ULONG uEntries, ULONG uKeysPerThread) {
  g_Options.uMainHashEntries = uEntries;
  ASSERT_TRUE(InitializeHashSystem());
  constexpr int kThreads = 4;
  std::atomic<int> iTorn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      ContextPtr ctx = NewContext();
      for (ULONG i = 0; i < uKeysPerThread; i++) {
        const ULONG uLow = (i * 7919u + static_cast<ULONG>(t)) % 64 + 1;
        const ULONG uHigh = (uEntries - 4) & (i * 0x9E3779B9u) & 0xFFC0u;
        ctx->sPosition = Keyed(uHigh, uLow);
        const INT iValue = static_cast<INT>(uLow * 3);
        StoreExactScore(&ctx->sPosition, iValue, static_cast<INT>(uLow) * 16, Move(uLow * 0x101), 0);
        const HASH_PROBE_RESULT r = HashProbe(ctx.get(), -32767, 32767, 0, 0);
        if (r.fCut && (r.iValue != iValue || r.mvHash.uMove != uLow * 0x101)) iTorn++;
        if (r.mvHash.uMove != 0 && r.mvHash.uMove % 0x101 != 0) iTorn++;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(iTorn.load(), 0);
  CleanupHashTable();
}

TEST_F(HashTest, ThreadsShareOneMegabyteTable) { HammerTable(1u << 16, 20000); }

TEST_F(HashTest, ThreadsShareOneGigabyteTable) { HammerTable(1u << 26, 5000); }

}  // namespace
