#include <gtest/gtest.h>

#include "platform/posix.h"

namespace {

struct BitsCase {
  UINT64 u;
  ULONG uMost;
  ULONG uLeast;
  ULONG uCount;
};

const BitsCase kBitsCases[] = {
    {0, 0, 0, 0},
    {1, 1, 1, 1},
    {2, 2, 2, 1},
    {0x80000000ull, 32, 32, 1},              // top of the low half
    {0x100000000ull, 33, 33, 1},             // bottom of the high half
    {0x8000000000000000ull, 64, 64, 1},
    {~0ull, 64, 1, 64},
    {0x8000000100000000ull, 64, 33, 2},      // both bits in the high half
    {0x0000000180000001ull, 33, 1, 3},       // bits on both sides of the halves
    {0xF0F0F0F0F0F0F0F0ull, 64, 5, 32},
};

TEST(BitsTest, OneBasedIndexesAndCounts) {
  for (const BitsCase& c : kBitsCases) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.u);
    EXPECT_EQ(MostSignificantBit64(c.u), c.uMost);
    EXPECT_EQ(LeastSignificantBit64(c.u), c.uLeast);
    EXPECT_EQ(CountBits64(c.u), c.uCount);
  }
}

TEST(BitsTest, EverySingleBit) {
  for (ULONG i = 0; i < 64; i++) {
    UINT64 u = 1ull << i;
    EXPECT_EQ(MostSignificantBit64(u), i + 1) << i;
    EXPECT_EQ(LeastSignificantBit64(u), i + 1) << i;
  }
}

}  // namespace
