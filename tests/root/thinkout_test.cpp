// Thinking output: the xboard line layouts, when lines are printed at all,
// and the variation text with its end markers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "board/context.h"
#include "board/movetext.h"
#include "board/move.h"
#include "board/options.h"
#include "platform/posix.h"
#include "root/thinkout.h"
#include "root_fixture.h"
#include "search/iteration.h"

namespace {

using root_test::PrintedLines;
using root_test::RootTest;

// The time field of a printed line depends on how long the test took to
// reach the printer (a loaded machine takes milliseconds).  Replaces the
// third field by szExpected when the printed time lies between dFrom and
// dFrom + 1 second, so the rest of the layout is compared exactly.
double FieldSeconds(const std::string& sField) {
  const size_t uColon = sField.find(':');
  if (uColon == std::string::npos) return std::atof(sField.c_str()) / 100.0;  // centiseconds
  return std::atof(sField.substr(0, uColon).c_str()) * 60.0 + std::atof(sField.c_str() + uColon + 1);
}

std::vector<std::string> WithTimeField(std::vector<std::string> lines, const char* szExpected, double dFrom) {
  for (std::string& sLine : lines) {
    size_t uStart = 0;
    size_t uEnd = 0;
    for (int iField = 0; iField < 3; iField++) {
      uStart = sLine.find_first_not_of(' ', uEnd);
      if (uStart == std::string::npos) return lines;
      uEnd = sLine.find(' ', uStart);
      if (uEnd == std::string::npos) uEnd = sLine.size();
    }
    const std::string sField = sLine.substr(uStart, uEnd - uStart);
    const double d = FieldSeconds(sField);
    if (sField.size() == std::strlen(szExpected) && d >= dFrom - 0.0005 && d < dFrom + 1.0) {
      sLine.replace(uStart, uEnd - uStart, szExpected);
    }
  }
  return lines;
}

class ThinkOutTest : public RootTest {
 protected:
  static SEARCHER_THREAD_CONTEXT* Context(const char* szFen) {
    static SEARCHER_THREAD_CONTEXT s_ctx;
    POSITION pos = board_test::Fen(szFen);
    InitializeSearcherContext(&pos, &s_ctx);
    return &s_ctx;
  }
  // Stores the SAN moves (and then the marker, when not 0) as the root's
  // variation.
  static void SetPv(SEARCHER_THREAD_CONTEXT* ctx, std::initializer_list<const char*> moves, ULONG uMarker) {
    ULONG i = 0;
    POSITION pos = ctx->sPosition;
    static SEARCHER_THREAD_CONTEXT s_walk;
    InitializeSearcherContext(&pos, &s_walk);
    for (const char* sz : moves) {
      const MOVE mv = SanToMove(sz, &s_walk.sPosition);
      ASSERT_NE(mv.uMove, 0u) << sz;
      ctx->rgPlyInfo[0].mvPv[i++] = mv;
      ASSERT_TRUE(MakeMove(&s_walk, mv));
    }
    ctx->rgPlyInfo[0].mvPv[i++].uMove = uMarker;
    ctx->rgPlyInfo[0].mvPv[i].uMove = 0;
  }
  // Thinking lines are on, for a search that started dSecondsAgo.
  static void Posting(double dSecondsAgo) {
    g_Options.ThinkingNow = 1;
    g_Options.PostLines = 1;
    g_Options.Xboard = 1;
    g_MoveTimer.SearchStartedTime = SystemTimeStamp() - dSecondsAgo;
  }
};

TEST_F(ThinkOutTest, VariationsEndAtTheirMarkersAndLeaveTheContextAlone) {
  const struct {
    ULONG uMarker;
    const char* szText;
  } cases[] = {
      {0, "e4 e5 Nf3 "},
      {PV_MARK_RECOGNIZED, "e4 e5 Nf3 <REC>"},
      {PV_MARK_DRAW, "e4 e5 Nf3 <=>"},
      {PV_MARK_HASH, "e4 e5 Nf3 <TT> "},  // an empty table adds nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szText);
    SEARCHER_THREAD_CONTEXT* ctx = Context(START_FEN);
    const POSITION before = ctx->sPosition;
    SetPv(ctx, {"e4", "e5", "Nf3"}, c.uMarker);
    EXPECT_STREQ(PvToText(ctx), c.szText);
    EXPECT_EQ(ctx->uPly, 0u);
    EXPECT_EQ(PositionKey(&ctx->sPosition), PositionKey(&before));
  }
  // A move that does not fit the position ends the text there.
  SEARCHER_THREAD_CONTEXT* ctx = Context(START_FEN);
  SetPv(ctx, {"e4", "e5"}, 0);
  ctx->rgPlyInfo[0].mvPv[2] = ctx->rgPlyInfo[0].mvPv[0];  // e4 again, now impossible
  ctx->rgPlyInfo[0].mvPv[3].uMove = 0;
  EXPECT_STREQ(PvToText(ctx), "e4 e5 ");
  EXPECT_EQ(ctx->uPly, 0u);
}

TEST_F(ThinkOutTest, XboardLinesForAnExactScoreAFailHighAndAFailLow) {
  SEARCHER_THREAD_CONTEXT* ctx = Context(START_FEN);
  SetPv(ctx, {"e4", "e5"}, 0);
  SetIterationTables(7);
  ctx->sCounters.uNodeCount = 123456;
  const MOVE mvD4 = SanToMove("d4", &ctx->sPosition);

  Posting(1.255);
  auto lines = WithTimeField(PrintedLines([&] { PrintPv(ctx, -35, 40, -35, mvD4); }), "125", 1.25);
  EXPECT_EQ(lines, std::vector<std::string>{" 7    -35   125 123456       FL --"});
  Posting(1.255);
  lines = WithTimeField(PrintedLines([&] { PrintPv(ctx, -100, 100, 12, mvD4); }), "125", 1.25);
  EXPECT_EQ(lines, std::vector<std::string>{" 7     12   125 123456       e4 e5 "});
  EXPECT_STREQ(ctx->szLastPv, "e4 e5 ");
  Posting(1.255);
  lines = WithTimeField(PrintedLines([&] { PrintPv(ctx, -100, 100, 100, mvD4); }), "125", 1.25);
  EXPECT_EQ(lines, std::vector<std::string>{" 7    100   125 123456       d4 ++"});
  EXPECT_STREQ(ctx->szLastPv, "d4");
  // A mate score is printed as the number it is.
  Posting(1.255);
  lines = WithTimeField(PrintedLines([&] { PrintPv(ctx, -100, 32767, 32765, mvD4); }), "125", 1.25);
  EXPECT_EQ(lines, std::vector<std::string>{" 7  32765   125 123456       e4 e5 "});
}

TEST_F(ThinkOutTest, HumanLinesShowTheScoreInPawnsAndTheTime) {
  SEARCHER_THREAD_CONTEXT* ctx = Context(START_FEN);
  SetPv(ctx, {"e4", "e5"}, 0);
  SetIterationTables(12);
  ctx->sCounters.uNodeCount = 987654;
  const MOVE mvD4 = SanToMove("d4", &ctx->sPosition);
  const struct {
    INT iAlpha, iBeta, iScore;
    const char* szLine;
  } cases[] = {
      {-100, 100, 12, "12  +0.12  00:01.255  987654       e4 e5 "},
      {-100, 100, 100, "12+ +1.00  00:01.255  987654       d4 ++"},
      {-35, 100, -40, "12- -0.40  00:01.255  987654       FL --"},
      {-100, 32767, 32764, "12  +MATE1  00:01.255  987654       e4 e5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szLine);
    Posting(1.2555);
    g_Options.Xboard = 0;
    auto lines = WithTimeField(PrintedLines([&] { PrintPv(ctx, c.iAlpha, c.iBeta, c.iScore, mvD4); }),
                               "00:01.255", 1.255);
    EXPECT_EQ(lines, std::vector<std::string>{c.szLine});
  }
}

TEST_F(ThinkOutTest, LinesAppearOnlyWhenPostingWhileThinkingAfterAMoment) {
  SEARCHER_THREAD_CONTEXT* ctx = Context(START_FEN);
  SetPv(ctx, {"e4"}, 0);
  SetIterationTables(3);
  const struct {
    const char* szName;
    double dAgo;
    FLAG fVerbose;
    FLAG fThinking;
    FLAG fPost;
    bool fPrinted;
  } cases[] = {
      {"just started", 0.0, 1, 1, 1, false},
      {"0.2 s, verbose", 0.2, 1, 1, 1, true},
      {"0.2 s, not verbose", 0.2, 0, 1, 1, false},
      {"0.4 s, not verbose", 0.4, 0, 1, 1, true},
      {"pondering", 1.0, 1, 0, 1, false},
      {"nopost", 1.0, 1, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szName);
    Posting(c.dAgo);
    g_Options.VerbosePosting = c.fVerbose;
    g_Options.ThinkingNow = c.fThinking;
    g_Options.PostLines = c.fPost;
    auto lines = PrintedLines([&] { PrintPv(ctx, -10, 10, 0, MOVE{0}); });
    EXPECT_EQ(lines.size(), c.fPrinted ? 1u : 0u);
    // The text is kept whether or not it is printed.
    EXPECT_STREQ(ctx->szLastPv, "e4 ");
  }
}

TEST_F(ThinkOutTest, StatisticsMeasureTheSearchAndTellTheObservers) {
  SEARCHER_THREAD_CONTEXT* ctx = Context(START_FEN);
  ctx->sCounters.uNodeCount = 2000000;
  ctx->sCounters.uQNodeCount = 500000;
  ctx->sCounters.uBetaCutoffs = 99;
  ctx->sCounters.uBetaCutoffsOnFirstMove = 90;
  ctx->uRootDepth = 5 * ONE_PLY + ONE_PLY / 2;
  ctx->iRootScore = 12;
  std::snprintf(ctx->szLastPv, sizeof(ctx->szLastPv), "e4 e5 ");
  g_MoveTimer.SearchStartedTime = 100.0;
  g_MoveTimer.dSearchEndTime = 100.99;  // measured as 1.0 s
  g_Options.ThinkingNow = 1;
  auto lines = PrintedLines([&] { PrintSearchStatistics(ctx); });
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "---------------------------------------------");
  EXPECT_EQ(lines[1], "Searched for   1.0 seconds, saw 2000000 nodes (500000 qnodes) (2000000 nps).");
  EXPECT_EQ(lines[2], "tellothers d5, +0.12, 1.0s,   2000knps, PV=e4 e5 ");
  EXPECT_TRUE(root_test::HasLine(lines, "First move beta cutoff rate was 90.000 percent."));
  EXPECT_FALSE(root_test::HasLineStartingWith(lines, "Split "));
  // Not thinking (a ponder search that was not converted): no line for the
  // observers.
  g_Options.ThinkingNow = 0;
  lines = PrintedLines([&] { PrintSearchStatistics(ctx); });
  EXPECT_FALSE(root_test::HasLineStartingWith(lines, "tellothers "));
}

}  // namespace
