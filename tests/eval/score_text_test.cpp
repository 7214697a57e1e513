// Scores as text: pawns with two decimals, mates as moves to go.
#include "eval/score_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScoreTextTest, ScoresPrintAsPawnsOrMateDistances) {
  struct Case {
    INT iScore;
    const char* szText;
  };
  const Case kCases[] = {
      {123, "+1.23"},     {-5, "-0.05"},       {0, "+0.00"},      {32566, "+325.66"},
      {-32566, "-325.66"}, {32567, "+MATE100"}, {32764, "+MATE1"}, {32765, "+MATE1"},
      {-32765, "-MATE1"},  {-32767, "-MATE"},   {-32766, "-MATE"},
      // Outside the score range (odd weights) the text stays a number.
      {2000000000, "+20000000.00"}, {-2147483647 - 1, "-21474836.48"},
  };
  for (const Case& c : kCases) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(std::string(ScoreToString(c.iScore)), c.szText) << c.iScore;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.iScore;
  }
}

TEST(ScoreTextTest, MateWithTheNextMoveAlsoAnnouncesIt) {
  for (const INT iScore : {32766, 32767}) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(std::string(ScoreToString(iScore)), "+MATE");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "computer mates\n");
  }
}

}  // namespace
