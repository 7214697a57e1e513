// Game over: material draws, mate, stalemate, the forced move, the fifty-move
// rule and the third repetition, and the result lines with the game's PGN.
#include <gtest/gtest.h>

#include "board/board_fixture.h"
#include "board/context.h"
#include "board/generate.h"
#include "board/movetext.h"
#include "board/options.h"
#include "root/gameover.h"
#include "root_fixture.h"

namespace {

using root_test::PrintedLines;
using root_test::RootTest;

// CheckFen judges a position apart from the game, while Play moves the game itself on through
// g_RootPosition.
class GameOverTest : public RootTest {
 protected:
  // uFifty: the fifty-move count to set (a FEN holds at most 99).
  static GAME_RESULT CheckFen(const char* szFen, ULONG uFifty = 0) {
    static SEARCHER_THREAD_CONTEXT s_ctx;
    POSITION pos = board_test::Fen(szFen);
    if (uFifty != 0) pos.uFifty = uFifty;
    InitializeSearcherContext(&pos, &s_ctx);
    return GameOverCheck(&s_ctx);
  }
  // Each SAN text is resolved on the position the move before it left, so the list must be in
  // playing order. A failed ASSERT leaves only Play; the calling test is marked failed but goes
  // on.
  static void Play(std::initializer_list<const char*> moves) {
    for (const char* sz : moves) {
      ASSERT_TRUE(OfficiallyMakeMove(SanToMove(sz, &g_RootPosition))) << sz;
    }
  }
};

struct RESULT_CASE {
  const char* szName;
  const char* szFen;
  INT eResult;
  const char* szComment;
  ULONG uFifty = 0;
};

// Material draws are bare kings, a lone minor piece, or bishops all on one shade: f1 and c8 are
// both light, while f8 is dark and the game goes on. The fifty-move count is in plies, so 100
// draws and 99 does not. The two rows with 100 would also be a material draw and a mate; their
// comment shows that the fifty-move rule is tested first.
TEST_F(GameOverTest, PositionsThatEndTheGameAndPositionsThatDoNot) {
  const RESULT_CASE cases[] = {
      {"bare kings", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", RESULT_DRAW, "insufficient material"},
      {"king and knight", "8/8/8/4k3/8/8/8/3NK3 b - - 0 1", RESULT_DRAW, "insufficient material"},
      {"king and bishop", "8/8/8/4k3/8/8/8/4KB2 w - - 0 1", RESULT_DRAW, "insufficient material"},
      {"black king and bishop", "8/8/8/3bk3/8/8/8/4K3 w - - 0 1", RESULT_DRAW, "insufficient material"},
      {"two knights", "8/8/8/4k3/8/8/8/2N1KN2 w - - 0 1", RESULT_IN_PROGRESS, ""},
      {"two bishops on light squares", "8/8/8/4k3/8/3B4/8/4KB2 w - - 0 1", RESULT_DRAW,
       "insufficient material"},
      {"two bishops of both shades", "8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1", RESULT_IN_PROGRESS, ""},
      {"light bishop against light bishop", "2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", RESULT_DRAW,
       "insufficient material"},
      {"light bishop against dark bishop", "4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", RESULT_IN_PROGRESS, ""},
      {"bishop and knight", "8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1", RESULT_IN_PROGRESS, ""},
      {"a rook", "8/8/8/4k3/8/8/8/4K2R w - - 0 1", RESULT_IN_PROGRESS, ""},
      {"a pawn", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", RESULT_IN_PROGRESS, ""},
      {"white mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", RESULT_BLACK_WINS,
       "black checkmated white"},
      {"black mated", "rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 3", RESULT_WHITE_WINS,
       "white checkmated black"},
      {"white stalemated", "7k/8/8/8/8/8/5q2/7K w - - 0 1", RESULT_DRAW, "black stalemated white"},
      {"black stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", RESULT_DRAW, "white stalemated black"},
      {"fifty moves before the material test", "8/8/8/4k3/8/8/8/4K3 w - - 0 80", RESULT_DRAW,
       "fifty moves without progress", 100},
      {"fifty moves before mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 3",
       RESULT_DRAW, "fifty moves without progress", 100},
      {"99 plies", "8/8/8/4k3/8/8/4P3/4K3 w - - 99 80", RESULT_IN_PROGRESS, ""},
  };
  for (const RESULT_CASE& c : cases) {
    SCOPED_TRACE(c.szName);
    const GAME_RESULT s = CheckFen(c.szFen, c.uFifty);
    EXPECT_EQ(s.eResult, c.eResult);
    EXPECT_STREQ(s.szComment, c.szComment);
  }
}

TEST_F(GameOverTest, ASingleLegalMoveIsHandedBack) {
  static SEARCHER_THREAD_CONTEXT s_ctx;
  // Both sides to move are in check with one way out. In the first the king must take the queen on
  // g2; in the second the rook on a1 rakes the first rank and the king's own pawns hold d2 and e2,
  // which leaves f2.
  for (const char* szFen : {"7k/8/8/8/8/8/6q1/7K w - - 0 1", "4k3/8/8/8/8/8/3PP3/r3K3 w - - 0 1"}) {
    SCOPED_TRACE(szFen);
    POSITION pos = board_test::Fen(szFen);
    InitializeSearcherContext(&pos, &s_ctx);
    // The generator has to fit the flag passed on: GENERATE_ESCAPES with TRUE for a side in check,
    // GENERATE_SEARCH with FALSE further down.
    GenerateMoves(&s_ctx, GENERATE_ESCAPES, g_mvNone);
    // mv is left unset, so the check itself must write it, with the move or with zero.
    MOVE mv;
    const GAME_RESULT s = MateOrMaterialCheck(&s_ctx, TRUE, &mv);
    EXPECT_EQ(s.eResult, RESULT_IN_PROGRESS);
    EXPECT_NE(mv.uMove, 0u);
    EXPECT_STREQ(MoveToSan(mv, &pos), std::string(szFen)[0] == '7' ? "Kxg2" : "Kf2") << MoveToSan(mv, &pos);
  }
  POSITION pos = board_test::Fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  InitializeSearcherContext(&pos, &s_ctx);
  GenerateMoves(&s_ctx, GENERATE_SEARCH, g_mvNone);
  MOVE mv;
  EXPECT_EQ(MateOrMaterialCheck(&s_ctx, FALSE, &mv).eResult, RESULT_IN_PROGRESS);
  EXPECT_EQ(mv.uMove, 0u);
}

TEST_F(GameOverTest, TheThirdOccurrenceSinceTheLastPawnMoveDraws) {
  Play({"e4", "e5", "Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1"});
  // After 5. Ng1 the position has come up only twice, after 3. Ng1 and now, so the game goes on.
  EXPECT_EQ(GameOverCheckOfGamePosition().eResult, RESULT_IN_PROGRESS);
  Play({"Ng8"});  // after 1...e5, 3...Ng8 and now 5...Ng8
  GAME_RESULT s = GameOverCheckOfGamePosition();
  EXPECT_EQ(s.eResult, RESULT_DRAW);
  EXPECT_STREQ(s.szComment, "third repetition of position");
  // A fourth occurrence is not this test's business.
  Play({"Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(GameOverCheckOfGamePosition().eResult, RESULT_IN_PROGRESS);
}

TEST_F(GameOverTest, TheGamePositionAfterAMoveIsTestedNotTheOneBefore) {
  ASSERT_TRUE(ResetGameFromFen("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2"));
  EXPECT_EQ(GameOverCheckOfGamePosition().eResult, RESULT_IN_PROGRESS);
  // White is mated only after Qh4, so the two answers show which position was read.
  Play({"Qh4"});
  const GAME_RESULT s = GameOverCheckOfGamePosition();
  EXPECT_EQ(s.eResult, RESULT_BLACK_WINS);
  EXPECT_STREQ(s.szComment, "black checkmated white");
}

TEST_F(GameOverTest, ResultLinesAndTheirEffects) {
  // fStored does not follow from a printed result line: RESULT_UNKNOWN and 3 print none yet are
  // stored, while 17 is ignored like a game in progress. A draw prints a second line.
  const struct {
    INT eResult;
    const char* szComment;
    std::vector<std::string> lines;
    bool fStored;
  } cases[] = {
      {RESULT_WHITE_WINS, "white checkmated black", {"1-0 {white checkmated black}"}, true},
      {RESULT_BLACK_WINS, "white resigned", {"0-1 {white resigned}"}, true},
      {RESULT_DRAW, "insufficient material", {"1/2-1/2 {insufficient material}", "tellics draw"}, true},
      {RESULT_UNKNOWN, "", {}, true},
      {3, "", {}, true},
      {RESULT_IN_PROGRESS, "", {}, false},
      {17, "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eResult);
    // Each row needs a fresh game, since AnnounceResult can leave a stored result and a changed
    // play mode behind.
    SetUp();
    // The fixture starts in MODE_FORCE, so another mode is needed to see the switch to it.
    g_Options.ePlayMode = MODE_PLAY_BLACK;
    GAME_RESULT s = ResultInProgress();
    s.eResult = c.eResult;
    std::snprintf(s.szComment, sizeof(s.szComment), "%s", c.szComment);
    std::vector<std::string> printed = PrintedLines([&] { AnnounceResult(s); });
    // The result lines, then the game as PGN when the result is stored.
    std::vector<std::string> head;
    // From the first [Event line on, everything is PGN and stays out of head.
    bool fPgn = false;
    for (const std::string& l : printed) {
      if (l.rfind("[Event ", 0) == 0) fPgn = true;
      if (!fPgn) head.push_back(l);
    }
    EXPECT_EQ(head, c.lines);
    EXPECT_EQ(fPgn, c.fStored);
    EXPECT_EQ(g_Options.ePlayMode, c.fStored ? MODE_FORCE : MODE_PLAY_BLACK);
    EXPECT_EQ(GetGameResult().eResult, c.fStored ? c.eResult : RESULT_IN_PROGRESS);
  }
}

}  // namespace
