// The search over 3-men endings with the tablebases set up: where no
// recognizer answers first, the root score is the table's; in every case
// the move chosen keeps the table's result.  And endings the recognizers
// know, with the tables and without them: a drawn line scores as a draw,
// not as the material the evaluation counts, and a win that only one move
// keeps is played at once.
#include <gtest/gtest.h>

#include <cstdio>

#include "board/options.h"
#include "search/egtb.h"
#include "search_fixture.h"

namespace {

using search_test::ContextPtr;
using search_test::NewContext;
using search_test::ResetEngine;
using search_test::SearchRoot;

class EndgameSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::snprintf(g_Options.EGTBPath, sizeof(g_Options.EGTBPath), "%s", "/usr/share/gaviotatb/gtb4");
    InitializeEgtb();
  }
  static void TearDownTestSuite() { CleanupEgtb(); }
  void SetUp() override {
    ResetEngine();
    ASSERT_EQ(g_uEgtbMaxMen, 3u);
  }
};

// The table's score of a position, from the side to move's view.
INT TableScore(const std::string& fen) {
  ContextPtr ctx = NewContext(fen);
  INT iScore = 0;
  EXPECT_TRUE(ProbeEgtb(ctx.get(), &iScore)) << fen;
  return iScore;
}

INT Sign(INT v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The table's verdict after the move, from the mover's view: +1 win, 0 draw, -1 loss.
INT VerdictAfter(SEARCHER_THREAD_CONTEXT* ctx, MOVE mv) {
  EXPECT_TRUE(MakeMove(ctx, mv));
  INT iScore = 0;
  const POSITION* pos = &ctx->sPosition;
  const ULONG uMen = pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] + pos->uPawnCount[WHITE] +
                     pos->uPawnCount[BLACK];
  if (uMen > 2) {
    EXPECT_TRUE(ProbeEgtb(ctx, &iScore));
  }
  UnmakeMove(ctx, mv);
  return -Sign(iScore);
}

struct ENDING_CASE {
  const char* szName;
  const char* szFen;
  bool fTableScore;  // no recognizer answers first: the root score is the table's
};

void PrintTo(const ENDING_CASE& c, std::ostream* os) { *os << c.szName; }

class EndingTable : public EndgameSearchTest, public ::testing::WithParamInterface<ENDING_CASE> {};

TEST_P(EndingTable, SearchKeepsTheTableResult) {
  const ENDING_CASE& c = GetParam();
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), 4);
  ASSERT_NE(r.mvBest.uMove, 0u);
  if (c.fTableScore) {
    EXPECT_EQ(r.iScore, TableScore(c.szFen));
  }
  EXPECT_EQ(VerdictAfter(ctx.get(), r.mvBest), Sign(TableScore(c.szFen))) << search_test::MoveText(r.mvBest);
}

const ENDING_CASE g_Endings[] = {
    {"KqkWhiteToMove", "8/8/8/2k5/8/8/8/3QK3 w - - 0 1", true},
    {"KqkBlackToMove", "8/8/8/2k5/8/8/8/3QK3 b - - 0 1", true},
    {"KrkWhiteToMove", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true},
    {"KrkBlackToMove", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1", true},
    {"KqkColoursExchanged", "3qk3/8/8/8/4K3/8/8/8 b - - 0 1", true},
    {"KrkColoursExchangedLoserToMove", "r3k3/8/8/8/4K3/8/8/8 w - - 0 1", true},
    {"KrkRookHangs", "8/8/8/8/8/3k4/1r6/K7 w - - 0 1", true},
    {"KpkWin", "7k/8/3K4/8/3P4/8/8/8 w - - 0 1", false},
    {"KpkDraw", "8/8/8/4k3/4P3/8/8/4K3 w - - 0 1", false},
    {"KpkDefenderToMove", "8/8/4k3/8/8/4K3/4P3/8 b - - 0 1", false},
    {"KpkRookPawn", "8/8/8/8/k7/8/P7/2K5 w - - 0 1", false},
};

INSTANTIATE_TEST_SUITE_P(ThreeMen, EndingTable, ::testing::ValuesIn(g_Endings),
                         [](const auto& info) { return std::string(info.param.szName); });

// One capture away from KQK: taking the knight leaves a table position.
TEST_F(EndgameSearchTest, CaptureIntoTheTable) {
  const char* szFen = "8/8/8/3k4/8/2n5/8/2Q1K3 w - - 0 1";
  ContextPtr ctx = NewContext(szFen);
  const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), 4);
  EXPECT_EQ(search_test::MoveText(r.mvBest), "c1c3");
  ASSERT_TRUE(MakeMove(ctx.get(), r.mvBest));
  INT iAfter = 0;
  ASSERT_TRUE(ProbeEgtb(ctx.get(), &iAfter));
  UnmakeMove(ctx.get(), r.mvBest);
  EXPECT_EQ(r.iScore, -iAfter - 1) << "a win one ply further away";
}

// Random positions of the piece endings, either colour stronger, either
// side to move: the search's score is the table's, and its move keeps the
// table's result.
TEST_F(EndgameSearchTest, RandomPieceEndingsFollowTheTables) {
  std::mt19937 random(20261226);
  ULONG uChecked = 0;
  for (const char cPiece : {'Q', 'q', 'R', 'r', 'B', 'n'}) {
    for (ULONG i = 0; i < 24; i++) {
      const std::string fen = search_test::RandomThreeMenFen(&random, cPiece, i & 1);
      ResetEngine();
      ContextPtr ctx = NewContext(fen);
      if (ctx == nullptr) continue;  // kings touching, or the side not to move in check
      const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), 4);
      if (r.mvBest.uMove == 0) continue;  // mate or stalemate on the board
      uChecked++;
      const INT iTable = TableScore(fen);
      EXPECT_EQ(r.iScore, iTable) << fen;
      EXPECT_EQ(VerdictAfter(ctx.get(), r.mvBest), Sign(iTable)) << fen << " " << search_test::MoveText(r.mvBest);
    }
  }
  EXPECT_GT(uChecked, 100u);
}

// ---------------------------------------------------------------- known endings

struct KNOWN_ENDING_CASE {
  const char* szName;
  const char* szFen;
  ULONG uDepth;
  INT iLowest, iHighest;  // the root score lies within these
  const char* szMove;     // the move to play, or null when any will do
};

void PrintTo(const KNOWN_ENDING_CASE& c, std::ostream* os) { *os << c.szName; }

const KNOWN_ENDING_CASE g_KnownEndings[] = {
    // Drawn king and pawn against king, the pawn of either colour.
    {"KpkDrawDepth8", "8/8/6k1/8/6K1/6P1/8/8 w - - 0 1", 8, -5, 5, nullptr},
    {"KpkDrawDepth10", "8/8/6k1/8/6K1/6P1/8/8 w - - 0 1", 10, -5, 5, nullptr},
    {"KpkDrawBlackPawnDepth10", "8/8/3k4/3p4/8/1K6/8/8 w - - 0 1", 10, -5, 5, nullptr},
    {"KpkDrawBlackPawnDepth20", "8/8/3k4/3p4/8/1K6/8/8 w - - 0 1", 20, -5, 5, nullptr},
    // Only Kb5 wins: Kc5 and d5 let the defender hold.
    {"KpkOnlyWinDepth1", "8/1k6/8/8/1K1P4/8/8/8 w - - 0 1", 1, 1, MATE_SCORE_BOUND, "b4b5"},
    {"KpkOnlyWinDepth6", "8/1k6/8/8/1K1P4/8/8/8 w - - 0 1", 6, 1, MATE_SCORE_BOUND, "b4b5"},
    // Lines that end in a lone knight against a bare king: the bare king
    // forks both pieces, or wins the knight shut in its corner.
    {"ForkLeavesLoneKnight", "8/3BN3/8/4k3/8/4K3/8/8 b - - 0 1", 8, -50, 50, nullptr},
    {"TrappedKnightLeavesLoneKnight", "N7/8/2k5/8/8/B7/8/K7 w - - 0 1", 8, -50, 50, nullptr},
};

void SearchKnownEnding(const KNOWN_ENDING_CASE& c) {
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), c.uDepth);
  ASSERT_NE(r.mvBest.uMove, 0u);
  EXPECT_GE(r.iScore, c.iLowest) << search_test::MoveText(r.mvBest);
  EXPECT_LE(r.iScore, c.iHighest) << search_test::MoveText(r.mvBest);
  if (c.szMove != nullptr) {
    EXPECT_EQ(search_test::MoveText(r.mvBest), c.szMove);
  }
}

class KnownEndingWithoutTables : public ::testing::TestWithParam<KNOWN_ENDING_CASE> {
 protected:
  void SetUp() override {
    ResetEngine();
    ASSERT_EQ(g_uEgtbMaxMen, 0u);
  }
};

class KnownEndingWithTables : public EndgameSearchTest, public ::testing::WithParamInterface<KNOWN_ENDING_CASE> {};

TEST_P(KnownEndingWithoutTables, ScoresAndMoves) { SearchKnownEnding(GetParam()); }
TEST_P(KnownEndingWithTables, ScoresAndMoves) { SearchKnownEnding(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Endings, KnownEndingWithoutTables, ::testing::ValuesIn(g_KnownEndings),
                         [](const auto& info) { return std::string(info.param.szName); });
INSTANTIATE_TEST_SUITE_P(Endings, KnownEndingWithTables, ::testing::ValuesIn(g_KnownEndings),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
