// History table, cut-off statistics and killers: the update amounts, the
// rescaling at 2^24, the halving of saturated statistics and the killer
// slot rules.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/context.h"
#include "board/context_ptr.h"
#include "platform/posix.h"
#include "search/history.h"

namespace {

// Squares are 0x88 style: the high digit counts ranks down from the eighth, the low digit is the
// file. So 0x76 to 0x55 is g1-f3.
MOVE Quiet(COOR cFrom, COOR cTo, PIECE pMoved) {
  MOVE mv;
  mv.uMove = MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(cFrom, cTo, pMoved, EMPTY);
  return mv;
}

const MOVE kNf3 = Quiet(0x76, 0x55, WHITE_KNIGHT);
const MOVE kNc3 = Quiet(0x71, 0x52, WHITE_KNIGHT);

// The history and statistics tables are globals, so each test starts from a fresh set-up and
// clears what it wrote.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeHistory(); }
  void TearDown() override { ClearHistory(); }
};

// Cleared statistics start at one cut-off in one try rather than at zero, which gives 100 percent
// and keeps the division defined.
TEST_F(HistoryTest, ClearedMovesHaveFullRate) {
  EXPECT_EQ(HistorySuccessRate(kNf3), 100u);
  EXPECT_EQ(HistoryValue(kNf3), 0u);
}

TEST_F(HistoryTest, IncrementAmountsAndStatistics) {
  struct Case {
    INT iDepth;
    ULONG uAmount;
    bool fCounts;
  };
  // The amount is the square of whole plies plus one, with 64 units to a ply: 192 gives (3 + 1)^2
  // = 16, and 640 gives (10 + 1)^2 = 121. Statistics count only above 192, so 193 adds the same 16
  // but also a try and a cut-off.
  const Case kCases[] = {
      {32, 1, false}, {64, 4, false}, {192, 16, false}, {193, 16, true}, {640, 121, true},
  };
  for (const Case& c : kCases) {
    ClearHistory();
    HistoryIncrement(c.iDepth, kNf3);
    EXPECT_EQ(HistoryValue(kNf3), c.uAmount) << c.iDepth;
    const CUTOFF_STATS s = ReadCutoffStats(kNf3);
    EXPECT_EQ(s.uCutoffs, c.fCounts ? 2u : 1u) << c.iDepth;
    EXPECT_EQ(s.uTries, c.fCounts ? 2u : 1u) << c.iDepth;
  }
}

TEST_F(HistoryTest, DecrementFloorsAtZeroAndCountsATryAtAnyDepth) {
  HistoryIncrement(0, kNf3);  // 1
  // The entry holds 1 and the decrement is larger, so it must stop at zero instead of wrapping
  // around as an unsigned value. The try is counted on top of the initial one, hence 1 cut-off in
  // 2 tries, or 50 percent.
  HistoryDecrement(320, kNf3);
  EXPECT_EQ(HistoryValue(kNf3), 0u);
  EXPECT_EQ(ReadCutoffStats(kNf3).uTries, 2u);
  EXPECT_EQ(ReadCutoffStats(kNf3).uCutoffs, 1u);
  EXPECT_EQ(HistorySuccessRate(kNf3), 50u);
  HistoryIncrement(640, kNf3);   // 121
  // A decrement is smaller than the increment of the same depth: 64 takes away 1 where it would
  // add 4.
  HistoryDecrement(64, kNf3);    // - 1
  EXPECT_EQ(HistoryValue(kNf3), 120u);
}

TEST_F(HistoryTest, ReachingTwoToTheTwentyFourRescalesTheWholeTable) {
  g_History[WHITE_KNIGHT][0x52] = 1600;
  g_History[WHITE_KNIGHT][0x55] = (1u << 24) - 1;
  g_History[WHITE_KNIGHT][120] = 77;  // beyond the aged columns
  HistoryIncrement(0, kNf3);
  // The increment brings the entry to exactly 2^24, and the table is divided by 16: 2^24 becomes
  // 2^20, and the 1600 of the other knight move becomes 100.
  EXPECT_EQ(HistoryValue(kNf3), 1u << 20);
  EXPECT_EQ(HistoryValue(kNc3), 100u);
  EXPECT_EQ(g_History[WHITE_KNIGHT][120], 77u);
  // Far above: divided until it is below 2^24 again.
  g_History[WHITE_KNIGHT][0x55] = 0xFFFFFFF0u;
  HistoryIncrement(0, kNf3);
  EXPECT_LT(HistoryValue(kNf3), 1u << 24);
  // The sum is 0xFFFFFFF1. One division by 16 leaves 0x0FFFFFFF, still too large, so a second is
  // needed, together a shift by 8.
  EXPECT_EQ(HistoryValue(kNf3), 0xFFFFFFF1u >> 8);
}

TEST_F(HistoryTest, AgeHalvesEveryEntry) {
  g_History[BLACK_PAWN][0x33] = 9;
  g_History[WHITE_KING][0x77] = 1;
  HistoryIncrement(640, kNf3);
  AgeHistory();
  EXPECT_EQ(g_History[BLACK_PAWN][0x33], 4u);
  // 0x77 is the last square of the board, so this pins the end of the aged range. Halving drops
  // the remainder, and 1 becomes 0.
  EXPECT_EQ(g_History[WHITE_KING][0x77], 0u);
  EXPECT_EQ(HistoryValue(kNf3), 60u);
  // Statistics are not aged.
  EXPECT_EQ(ReadCutoffStats(kNf3).uTries, 2u);
}

TEST_F(HistoryTest, SaturatedStatisticsAreHalved) {
  // One word packs the tries in the upper 16 bits and the cut-offs in the lower 16. A full half
  // cannot take another count, so both are halved to keep their ratio.
  g_MoveCutoffStats[CUTOFF_STATS_INDEX(kNf3)] = (65535u << 16) | 1000u;
  HistoryDecrement(0, kNf3);
  EXPECT_EQ(ReadCutoffStats(kNf3).uTries, 32768u);
  EXPECT_EQ(ReadCutoffStats(kNf3).uCutoffs, 500u);
  g_MoveCutoffStats[CUTOFF_STATS_INDEX(kNf3)] = (100u << 16) | 65535u;
  HistoryIncrement(256, kNf3);
  EXPECT_EQ(ReadCutoffStats(kNf3).uCutoffs, 32768u);
  // Halving comes before counting: 100 / 2 + 1 = 51, whereas counting first would give 101 / 2 =
  // 50. The depth of 256 is above 192, so the cut-off is counted as well.
  EXPECT_EQ(ReadCutoffStats(kNf3).uTries, 51u);
}

// The steps build on each other: each call starts from the killers the previous ones left at ply
// 3, so their order matters.
TEST_F(HistoryTest, KillerSlots) {
  board_test::ContextPtr owner = board_test::AllocateContext();
  SEARCHER_THREAD_CONTEXT* ctx = owner.get();
  ctx->uPly = 3;
  const MOVE kRefutation = Quiet(0x10, 0x20, BLACK_PAWN);
  ctx->mvNullmoveRefutations[3] = kRefutation;

  // An empty first slot: the second takes the null-move refutation.
  UpdateDynamicMoveOrdering(ctx, 64, 10, kNf3, 0);
  EXPECT_EQ(ctx->mvKiller[3][0].uMove, kNf3.uMove);
  EXPECT_EQ(ctx->mvKiller[3][1].uMove, kRefutation.uMove);
  // The same killer again changes nothing, with or without the mate flag.
  UpdateDynamicMoveOrdering(ctx, 64, 10, kNf3, 0);
  // The comparison with the stored killer ignores the mate flag, and the stored move does not gain
  // it either.
  UpdateDynamicMoveOrdering(ctx, 64, 32600, kNf3, 0);
  EXPECT_EQ(ctx->mvKiller[3][0].uMove, kNf3.uMove);
  EXPECT_EQ(ctx->mvKiller[3][1].uMove, kRefutation.uMove);
  // A new killer that found a mate carries the flag and pushes the old one.
  UpdateDynamicMoveOrdering(ctx, 64, 32600, kNc3, 0);
  EXPECT_EQ(ctx->mvKiller[3][0].uMove, kNc3.uMove | MOVE_FLAG_KILLERMATE);
  EXPECT_EQ(ctx->mvKiller[3][1].uMove, kNf3.uMove);
  // Evasions go to the row of nodes in check.
  MOVE mvEscape = kNf3;
  mvEscape.uMove |= MOVE_FLAG_ESCAPING_CHECK;
  UpdateDynamicMoveOrdering(ctx, 64, 10, mvEscape, 0);
  EXPECT_EQ(ctx->mvKiller[3 + 64][0].uMove, mvEscape.uMove);
  EXPECT_EQ(ctx->mvKiller[3][0].uMove, kNc3.uMove | MOVE_FLAG_KILLERMATE);
  // Captures are no killers and earn no history.
  MOVE mvCapture;
  mvCapture.uMove = MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x55, 0x34, WHITE_KNIGHT, BLACK_PAWN);
  const ULONG uBefore = g_History[WHITE_KNIGHT][0x34];
  UpdateDynamicMoveOrdering(ctx, 64, 10, mvCapture, 0);
  EXPECT_EQ(ctx->mvKiller[3][0].uMove, kNc3.uMove | MOVE_FLAG_KILLERMATE);
  EXPECT_EQ(g_History[WHITE_KNIGHT][0x34], uBefore);
}

TEST_F(HistoryTest, QuietMovesBeforeTheBestAreDebited) {
  board_test::ContextPtr owner = board_test::AllocateContext();
  SEARCHER_THREAD_CONTEXT* ctx = owner.get();
  ctx->uPly = 1;
  MOVE_STACK& stack = ctx->sMoveStack;
  // The list fills slots 10 to 13, and uEnd is one past the last.
  stack.uBegin[1] = 10;
  stack.uEnd[1] = 14;
  const MOVE kBe2 = Quiet(0x75, 0x64, WHITE_BISHOP);
  MOVE mvCapture;
  mvCapture.uMove = MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x55, 0x34, WHITE_KNIGHT, BLACK_PAWN);
  stack.mvf[10].mv = kNc3;
  stack.mvf[11].mv = mvCapture;
  stack.mvf[12].mv = kNf3;  // the best move: position after it is 13
  stack.mvf[13].mv = kBe2;
  g_History[WHITE_KNIGHT][0x52] = 10;
  g_History[WHITE_BISHOP][0x64] = 10;
  // Depth 64 debits 1 from the quiet move in slot 10, so 10 becomes 9. The bishop move in slot 13
  // comes after the best move and keeps its 10, while the best move earns (1 + 1)^2 = 4.
  UpdateDynamicMoveOrdering(ctx, 64, 50, kNf3, 13);
  EXPECT_EQ(g_History[WHITE_KNIGHT][0x52], 9u);
  EXPECT_EQ(g_History[WHITE_BISHOP][0x64], 10u);
  EXPECT_EQ(HistoryValue(kNf3), 4u);
  EXPECT_EQ(ReadCutoffStats(kNc3).uTries, 2u);
}

}  // namespace
