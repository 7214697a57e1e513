// Pondering on the move the table predicts: a predicted position that is
// already finished counts only once the opponent has really played that
// move; without a prediction nothing is searched.
#include <gtest/gtest.h>

#include "board/movetext.h"
#include "board/options.h"
#include "root/think.h"
#include "root_fixture.h"
#include "search/hash.h"

namespace {

using root_test::PrintedLines;
using root_test::RootTest;

// White to move mates with Ra8; the engine plays black.
constexpr const char* MATED_NEXT_FEN = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

class PonderTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    g_Options.uMainHashEntries = 1024;
    ASSERT_TRUE(InitializeHashSystem());
    g_Options.ePlayMode = MODE_PLAY_BLACK;
    g_Options.ComputerTimeRemainingSec = 600;
    ASSERT_TRUE(ResetGameFromFen(MATED_NEXT_FEN));
  }
  void TearDown() override {
    CleanupHashTable();
    RootTest::TearDown();
  }
  // The table predicts szSan for the game position; Ponder runs on it.
  static GAME_RESULT PonderOn(const char* szSan) {
    StoreExactScore(&g_RootPosition, 0, 4 * ONE_PLY, SanToMove(szSan, &g_RootPosition), 0);
    POSITION pos = g_RootPosition;
    GAME_RESULT s;
    PrintedLines([&] { s = Ponder(&pos); });
    return s;
  }
};

TEST_F(PonderTest, AFinishedPredictedPositionCountsOnlyWhenItIsReached) {
  EXPECT_EQ(PonderOn("Ra8").eResult, RESULT_IN_PROGRESS);
  EXPECT_EQ(PonderedPositionResult().eResult, RESULT_IN_PROGRESS);  // not played yet
  ASSERT_TRUE(OfficiallyMakeMove(SanToMove("Ra8", &g_RootPosition)));
  const GAME_RESULT s = PonderedPositionResult();
  EXPECT_EQ(s.eResult, RESULT_WHITE_WINS);
  EXPECT_STREQ(s.szComment, "white checkmated black");
  EXPECT_EQ(PonderedPositionResult().eResult, RESULT_IN_PROGRESS);  // handed out once

  // The opponent plays something else: no result.
  ASSERT_TRUE(ResetGameFromFen(MATED_NEXT_FEN));
  EXPECT_EQ(PonderOn("Ra8").eResult, RESULT_IN_PROGRESS);
  ASSERT_TRUE(OfficiallyMakeMove(SanToMove("h3", &g_RootPosition)));
  EXPECT_EQ(PonderedPositionResult().eResult, RESULT_IN_PROGRESS);
}

TEST_F(PonderTest, NoPonderingWithoutAPredictionInForceModeOrOnAShortClock) {
  POSITION pos = g_RootPosition;
  // An empty table predicts nothing.
  Ponder(&pos);
  EXPECT_EQ(g_Options.PonderingNow, 0u);
  StoreExactScore(&g_RootPosition, 0, 4 * ONE_PLY, SanToMove("h3", &g_RootPosition), 0);
  g_Options.ComputerTimeRemainingSec = 9;
  Ponder(&pos);
  EXPECT_EQ(g_Options.PonderingNow, 0u);
  g_Options.ComputerTimeRemainingSec = 600;
  g_Options.ePlayMode = MODE_FORCE;
  Ponder(&pos);
  EXPECT_EQ(g_Options.PonderingNow, 0u);
}

}  // namespace
