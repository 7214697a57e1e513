// Iterative deepening: the root positions that are not searched, the stop
// rules, the aspiration windows, and a move even when nothing was searched.
#include <gtest/gtest.h>

#include "board/board_fixture.h"
#include "board/context.h"
#include "board/movetext.h"
#include "board/options.h"
#include "root/clock.h"
#include "root/iterate.h"
#include "root/think.h"
#include "root_fixture.h"
#include "search/iteration.h"

namespace {

using root_test::HasLine;
using root_test::PrintedLines;
using root_test::RootTest;

// Prepare hands out the shared g_ThinkContext, so a second call overwrites what the first search
// left there.
class IterateTest : public RootTest {
 protected:
  // Prepares the think context from szFen with the timer cleared.
  static SEARCHER_THREAD_CONTEXT* Prepare(const char* szFen) {
    POSITION pos = board_test::Fen(szFen);
    PrepareSearcherContext(&pos, &g_ThinkContext);
    // This also drops a stop left by an earlier search in the same test, and it makes sure that no
    // time limit ends the next one.
    ClearMoveTimer();
    return &g_ThinkContext;
  }
  static std::string San(MOVE mv, const char* szFen) {
    POSITION pos = board_test::Fen(szFen);
    const char* sz = MoveToSan(mv, &pos);
    // Building a std::string from null is undefined, so a missing text gets a name of its own.
    return sz != nullptr ? sz : "<none>";
  }
};

constexpr const char* ONLY_MOVE_FEN = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
// Ra8 mates on the back rank because the king's own pawns hold f7, g7 and h7.
constexpr const char* MATE_IN_ONE_FEN = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

TEST_F(IterateTest, AnOnlyMoveIsPlayedWithoutASearch) {
  SEARCHER_THREAD_CONTEXT* ctx = Prepare(ONLY_MOVE_FEN);
  GAME_RESULT s;
  auto lines = PrintedLines([&] { s = Iterate(ctx); });
  EXPECT_EQ(s.eResult, RESULT_IN_PROGRESS);
  EXPECT_EQ(lines, std::vector<std::string>{"ONLY MOVE --> stop searching now"});
  EXPECT_TRUE(SearchStopped());
  EXPECT_EQ(San(ctx->mvRootBest, ONLY_MOVE_FEN), "Kxg2");
  EXPECT_EQ(ctx->iRootScore, 0);
  EXPECT_EQ(ctx->uRootDepth, 0u);
  EXPECT_STREQ(ctx->szLastPv, "only");
  // The line is one move long: a zero move ends it.
  EXPECT_EQ(ctx->rgPlyInfo[0].mvPv[0].uMove, ctx->mvRootBest.uMove);
  EXPECT_EQ(ctx->rgPlyInfo[0].mvPv[1].uMove, 0u);

  // While pondering the search would go on: no stop.
  ctx = Prepare(ONLY_MOVE_FEN);
  g_Options.PonderingNow = 1;
  lines = PrintedLines([&] { Iterate(ctx); });
  EXPECT_EQ(lines, std::vector<std::string>{"ONLY PONDER --> move immediately if prediction correct."});
  EXPECT_FALSE(SearchStopped());
}

TEST_F(IterateTest, AFinishedRootIsReturnedWithoutASearch) {
  const struct {
    const char* szFen;
    INT eResult;
  } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RESULT_BLACK_WINS},
      {"7k/8/8/8/8/8/5q2/7K w - - 0 1", RESULT_DRAW},
      {"8/8/8/4k3/8/8/8/3NK3 w - - 0 1", RESULT_DRAW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szFen);
    SEARCHER_THREAD_CONTEXT* ctx = Prepare(c.szFen);
    // Posting is on, so the empty output comes from not searching, not from a quiet setting.
    g_Options.PostLines = 1;
    GAME_RESULT s;
    auto lines = PrintedLines([&] { s = Iterate(ctx); });
    EXPECT_EQ(s.eResult, c.eResult);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ctx->mvRootBest.uMove, 0u);
  }
}

TEST_F(IterateTest, DepthLimitsEndTheSearch) {
  SEARCHER_THREAD_CONTEXT* ctx = Prepare(START_FEN);
  g_Options.SearchDepthLimit = 1;
  auto lines = PrintedLines([&] { Iterate(ctx); });
  EXPECT_TRUE(HasLine(lines, "DEPTH LIMIT --> stop searching now"));
  EXPECT_EQ(g_uIterateDepth, 1u);
  EXPECT_NE(ctx->mvRootBest.uMove, 0u);
  // uRootDepth counts in fractions of ONE_PLY and ends half a ply above the single iteration.
  EXPECT_EQ(ctx->uRootDepth, static_cast<ULONG>(ONE_PLY + ONE_PLY / 2));

  // Nothing searched at all: still a legal move to play.
  ctx = Prepare(START_FEN);
  g_Options.SearchDepthLimit = 0;
  lines = PrintedLines([&] { Iterate(ctx); });
  EXPECT_FALSE(HasLine(lines, "DEPTH LIMIT --> stop searching now"));
  EXPECT_NE(San(ctx->mvRootBest, START_FEN), "<none>");
  EXPECT_NE(San(ctx->mvRootBest, START_FEN), "ILLEGAL");

}

// The iteration in which the clock check lowered the depth limit.
ULONG g_uLoweredAtDepth;

// sd typed during a search reaches Iterate through the clock check, on the
// main thread: the iteration that is running becomes the last one.
TEST_F(IterateTest, ADepthLimitLoweredDuringTheSearchEndsTheRunningIteration) {
  SEARCHER_THREAD_CONTEXT* ctx = Prepare(START_FEN);
  const CHECK_SEARCH_CLOCK_HOOK pfnSaved = g_pfnCheckSearchClock;
  g_pfnCheckSearchClock = CheckSearchClock;
  g_uLoweredAtDepth = 0;
  g_RootHooks.pfnPendingInputEvents = [] { return ULONG{1}; };
  g_RootHooks.pfnParseUserInput = [](FLAG) {
    if (g_uLoweredAtDepth == 0 && g_uIterateDepth >= 3) {
      g_uLoweredAtDepth = g_uIterateDepth;
      g_Options.SearchDepthLimit = 2;
    }
    // Ends a search that ignores the new limit, so that the test fails
    // instead of searching for ever.
    if (g_uLoweredAtDepth != 0 && g_uIterateDepth > g_uLoweredAtDepth + 1) SetSearchStopFlag();
  };
  auto lines = PrintedLines([&] { Iterate(ctx); });
  g_pfnCheckSearchClock = pfnSaved;
  ASSERT_NE(g_uLoweredAtDepth, 0u);
  EXPECT_TRUE(HasLine(lines, "DEPTH LIMIT --> stop searching now"));
  EXPECT_EQ(g_uIterateDepth, g_uLoweredAtDepth);
  EXPECT_EQ(ctx->uRootDepth, static_cast<ULONG>(g_uLoweredAtDepth * ONE_PLY + ONE_PLY / 2));
}

TEST_F(IterateTest, AForcedMateStopsTheDeepening) {
  SEARCHER_THREAD_CONTEXT* ctx = Prepare(MATE_IN_ONE_FEN);
  g_Options.SearchDepthLimit = 6;
  auto lines = PrintedLines([&] { Iterate(ctx); });
  EXPECT_TRUE(HasLine(lines, "FORCED MATE --> stop searching now"));
  EXPECT_FALSE(HasLine(lines, "DEPTH LIMIT --> stop searching now"));
  EXPECT_EQ(San(ctx->mvRootBest, MATE_IN_ONE_FEN), "Ra8+");
  // Mate one ply from the root scores one below INFINITY_SCORE, and the search ends without
  // reaching the depth limit of 6.
  EXPECT_EQ(ctx->iRootScore, INFINITY_SCORE - 1);
}

// The first fail puts the bound 150 past the score, -80 to -230, the second 375 past it, -250 to
// -625, and the third opens it. The other bound stays put.
TEST(AspirationWindowTest, FailingBoundsWidenInTwoStepsThenOpen) {
  ASPIRATION_WINDOW w{-55, 95, 0};
  WidenAspirationWindow(&w, -80, 20);
  EXPECT_EQ(w.iAlpha, -230);
  EXPECT_EQ(w.iBeta, 95);
  WidenAspirationWindow(&w, -250, 20);
  EXPECT_EQ(w.iAlpha, -625);
  WidenAspirationWindow(&w, -700, 20);
  EXPECT_EQ(w.iAlpha, -INFINITY_SCORE);
  EXPECT_EQ(w.iBeta, 95);

  // A jump of more than 600 opens the bound at once.
  w = ASPIRATION_WINDOW{-55, 95, 0};
  // The jump is measured from the last argument, 20: 700 is 680 away and opens beta, while 620 is
  // exactly 600 away and takes the first step to 620 + 150 = 770.
  WidenAspirationWindow(&w, 700, 20);
  EXPECT_EQ(w.iBeta, INFINITY_SCORE);
  EXPECT_EQ(w.iAlpha, -55);
  w = ASPIRATION_WINDOW{-55, 95, 0};
  WidenAspirationWindow(&w, 620, 20);  // exactly 600: one step
  EXPECT_EQ(w.iBeta, 770);

  // Fail lows and fail highs share the count.
  w = ASPIRATION_WINDOW{-55, 95, 0};
  WidenAspirationWindow(&w, 100, 20);
  EXPECT_EQ(w.iBeta, 250);
  // The fail high before it used the first step, so this fail low takes the second: -60 - 375 =
  // -435. The next fail is the third and opens beta, though 260 is only 240 from 20.
  WidenAspirationWindow(&w, -60, 20);
  EXPECT_EQ(w.iAlpha, -435);
  WidenAspirationWindow(&w, 260, 20);
  EXPECT_EQ(w.iBeta, INFINITY_SCORE);
}

}  // namespace
