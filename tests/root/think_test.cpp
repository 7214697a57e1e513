// Think: the move line in both notations, the move in the game record, the
// engine's own mating move announced, resignation, and a move when nothing
// could be searched.
#include <gtest/gtest.h>

#include <cstdio>

#include "board/movetext.h"
#include "board/options.h"
#include "platform/posix.h"
#include "root/think.h"
#include "root_fixture.h"

namespace {

using root_test::HasLine;
using root_test::HasLineStartingWith;
using root_test::PrintedLines;
using root_test::RootTest;

class ThinkTest : public RootTest {
 protected:
  // Think gets a copy of the root position, so a change in g_RootPosition afterwards comes from
  // the move the engine played in the game. The set-up uses EXPECT because a gtest ASSERT cannot
  // be used in a function that returns a value.
  static GAME_RESULT ThinkOn(const char* szFen, std::vector<std::string>* pLines) {
    EXPECT_TRUE(ResetGameFromFen(szFen));
    POSITION pos = g_RootPosition;
    GAME_RESULT s;
    *pLines = PrintedLines([&] { s = Think(&pos); });
    return s;
  }
  static std::string LastGameSan() {
    const GAME_MOVE* p = nullptr;
    for (ULONG n = 0; GetNthGameMove(n) != nullptr; n++) p = GetNthGameMove(n);
    return p != nullptr ? p->szSan : "<none>";
  }
};

// The queen on g2 gives check, covers g1 and h2 and is undefended, so Kxg2 is the only legal move.
// The pawn on a7 keeps the game from ending as a draw between bare kings.
constexpr const char* ONLY_MOVE_FEN = "7k/p7/8/8/8/8/6q1/7K w - - 0 1";

TEST_F(ThinkTest, TheMoveLineUsesCoordinatesForXboardAndSanOtherwise) {
  std::vector<std::string> lines;
  g_Options.Xboard = 1;
  EXPECT_EQ(ThinkOn(ONLY_MOVE_FEN, &lines).eResult, RESULT_IN_PROGRESS);
  // The compared prefix ends before the move number, so that field is left open.
  EXPECT_TRUE(HasLineStartingWith(lines, "The root position is: 7k/p7/8/8/8/8/6q1/7K w - - 0 ")) << (lines.empty() ? "" : lines[0]);
  EXPECT_TRUE(HasLine(lines, "move h1g2"));
  EXPECT_EQ(LastGameSan(), "Kxg2");
  EXPECT_EQ(g_Options.ThinkingNow, 0u);

  g_Options.Xboard = 0;
  ThinkOn(ONLY_MOVE_FEN, &lines);
  EXPECT_TRUE(HasLine(lines, "move Kxg2"));
  EXPECT_EQ(g_RootPosition.uToMove, static_cast<ULONG>(BLACK));
}

TEST_F(ThinkTest, TheEnginesOwnMateEndsTheGame) {
  std::vector<std::string> lines;
  g_Options.Xboard = 1;
  g_Options.SearchDepthLimit = 3;
  GAME_RESULT s = ThinkOn("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", &lines);
  EXPECT_TRUE(HasLine(lines, "move a1a8"));
  EXPECT_EQ(s.eResult, RESULT_WHITE_WINS);
  EXPECT_STREQ(s.szComment, "white checkmated black");
  lines = PrintedLines([&] { AnnounceResult(s); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "1-0 {white checkmated black}");

}

// The statistics after an only move measure that move's own (empty)
// search, not up to the end of some earlier search.
TEST_F(ThinkTest, TheStatisticsOfAnOnlyMoveShowItsOwnTime) {
  std::vector<std::string> lines;
  g_Options.VerbosePosting = 1;
  // Measured from a fresh start to this stale end, the time would be about -4000 seconds and fail
  // the lower bound below.
  g_MoveTimer.dSearchEndTime = SystemTimeStamp() - 4000.0;  // an old search's end
  ThinkOn(ONLY_MOVE_FEN, &lines);
  // Stays negative if no line matches, so a missing statistics line fails as well.
  double dSeconds = -1.0;
  for (const std::string& s : lines) {
    std::sscanf(s.c_str(), "Searched for %lf seconds", &dSeconds);
  }
  EXPECT_GE(dSeconds, 0.0);
  EXPECT_LT(dSeconds, 5.0);
  EXPECT_TRUE(HasLineStartingWith(lines, "tellothers d0, +0.00, "));
}

TEST_F(ThinkTest, NothingSearchedStillPlaysALegalMove) {
  std::vector<std::string> lines;
  g_Options.Xboard = 1;
  g_Options.SearchDepthLimit = 0;
  ThinkOn(START_FEN, &lines);
  EXPECT_TRUE(HasLineStartingWith(lines, "move "));
  EXPECT_NE(LastGameSan(), "<none>");
}

TEST_F(ThinkTest, ThreeLosingSearchesInARowResign) {
  // White has a bare king against two queens; depth 2 searches.
  const char* szFen = "k7/8/8/8/8/8/qq6/7K w - - 0 1";
  g_Options.SearchDepthLimit = 2;
  g_Options.ResignThreshold = -500;
  // The fixture's set-up does not reset this global, and it must survive the ThinkOn calls below
  // for the third loss to resign.
  g_uResignCount = 0;
  std::vector<std::string> lines;
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ThinkOn(szFen, &lines).eResult, RESULT_IN_PROGRESS);
    // The first two lost searches leave the game as it was, with neither a move line nor a record
    // entry.
    EXPECT_FALSE(HasLineStartingWith(lines, "move "));
    EXPECT_EQ(LastGameSan(), "<none>");
  }
  GAME_RESULT s = ThinkOn(szFen, &lines);
  EXPECT_TRUE(HasLine(lines, "tellics resign"));
  EXPECT_EQ(s.eResult, RESULT_BLACK_WINS);
  EXPECT_STREQ(s.szComment, "white resigned");

  // A search that is not lost resets the count; a threshold of 0 never resigns.
  ThinkOn(START_FEN, &lines);
  EXPECT_EQ(g_uResignCount, 0u);
  g_Options.ResignThreshold = 0;
  // Three losses again, as many as resigned above. Each call overwrites lines, so the check below
  // sees the last search only.
  for (int i = 0; i < 3; i++) EXPECT_EQ(ThinkOn(szFen, &lines).eResult, RESULT_IN_PROGRESS);
  EXPECT_TRUE(HasLineStartingWith(lines, "move "));
}

TEST_F(ThinkTest, MakeTheMoveOnlyClearsTheFlagsWhenNotThinking) {
  ASSERT_TRUE(ResetGameFromFen(ONLY_MOVE_FEN));
  // A legal best move is ready, so the empty record below is due to ThinkingNow, which the fixture
  // left at 0.
  g_ThinkContext.mvRootBest = SanToMove("Kxg2", &g_RootPosition);
  g_Options.PonderingNow = 1;
  auto lines = PrintedLines([] { MakeTheMove(&g_ThinkContext); });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(g_Options.PonderingNow, 0u);
  EXPECT_EQ(LastGameSan(), "<none>");
}

}  // namespace
