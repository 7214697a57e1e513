// The per-iteration tables: extension damping bands and split depths.
#include <gtest/gtest.h>

#include "search/iteration.h"

namespace {

TEST(IterationTablesTest, DampingBandsFollowTheIterationDepth) {
  SetIterationTables(5);
  EXPECT_EQ(g_uIterateDepth, 5u);
  EXPECT_EQ(g_uQsearchPlyLimit, 20u);
  // d = 5: bands end at plies 10, 12, 15 and 20.
  const struct {
    ULONG uPly;
    INT iDamping;
  } cases[] = {{0, 0}, {9, 0}, {10, 16}, {11, 16}, {12, 32}, {14, 32},
               {15, 48}, {19, 48}, {20, 320}, {63, 320}};
  for (const auto& c : cases) EXPECT_EQ(g_iExtensionDamping[c.uPly], c.iDamping) << c.uPly;
}

TEST(IterationTablesTest, SplitsNeedThreeTenthsOfTheDepthAndNeverTheLastPly) {
  SetIterationTables(10);  // trunc(0.3 * 10) = 3 plies left
  EXPECT_EQ(g_fSplitDepthOk[0], 0u);
  EXPECT_EQ(g_fSplitDepthOk[1], 0u);
  EXPECT_EQ(g_fSplitDepthOk[2], 1u);
  EXPECT_EQ(g_fSplitDepthOk[63], 1u);
  SetIterationTables(1);  // trunc(0.3) = 0: everything but entry 0
  EXPECT_EQ(g_fSplitDepthOk[0], 0u);
  EXPECT_EQ(g_fSplitDepthOk[1], 1u);
}

}  // namespace
