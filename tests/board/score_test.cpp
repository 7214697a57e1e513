// Move scoring: the four scorers' values for the kinds of move they rank
// (captures by value and by exchange, killers, the threatened piece, the
// evasion rules) and the removal of the move to skip.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/data.h"
#include "board/generate.h"
#include "board/threat_table.h"
#include "perft_helper.h"
#include "threat_entry.h"
#include "board/context.h"

namespace {

using perft::ContextPtr;
using perft::MoveText;

COOR Sq(const char* sz) { return COORD_FROM_FILE_RANK(sz[0] - 'a', sz[1] - '0'); }

// Generates with the mode at the context's ply and gives the score of the
// move with that text; fails the test when the move is not in the range.
struct Scored {
  bool fFound = false;
  INT iValue = 0;
  MOVE mv{0};
};

Scored ScoreOf(SEARCHER_THREAD_CONTEXT* ctx, ULONG uMode, const std::string& text, MOVE mvSkip = g_mvNone) {
  GenerateMoves(ctx, uMode, mvSkip);
  const MOVE_STACK& stack = ctx->sMoveStack;
  Scored s;
  for (ULONG u = stack.uBegin[ctx->uPly]; u < stack.uEnd[ctx->uPly]; u++) {
    if (MoveText(stack.mvf[u].mv) == text) {
      s.fFound = true;
      s.iValue = stack.mvf[u].iValue;
      s.mv = stack.mvf[u].mv;
    }
  }
  return s;
}

INT Psqt(PIECE p, const char* szTo) { return static_cast<INT>(g_PSQT[p - 2][Sq(szTo)]); }

// Notes a threatened square for a colour directly in the shared table, as the
// evaluator would; the fixture removes the note again.
class ScoreTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearThreatTable(); }
  static void NoteThreat(const POSITION* pos, ULONG uColor, COOR c) {
    THREAT_ENTRY& e = board_test::ClaimThreatEntry(pos);
    e.cThreatened[uColor] = static_cast<UCHAR>(c);
    e.uNumThreatened[uColor] = 1;
  }
};

struct ValueCase {
  const char* szName;
  const char* szFen;
  ULONG uMode;
  const char* szMove;
  INT iExpected;
};

const ValueCase kValues[] = {
    // A winning capture by value alone: 200 gained, 3 captured, 1 moved.
    {"pawn_takes_knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", GENERATE_SEARCH, "e4d5", 0x40000000 + 120 + 200 + 3 - 1},
    {"pawn_takes_knight_quiescence", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", GENERATE_QUIESCENCE, "e4d5",
     0x40000000 + 120 + 200 + 3 - 1},
    // The queen takes a pawn that a pawn defends: the exchange value.
    {"queen_takes_defended_pawn", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", GENERATE_SEARCH, "d2d5", 100 - 975},
    {"quiet_knight_move", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", GENERATE_SEARCH, "g1f3", -1},
    // Evasions.
    {"king_takes_checker_exchange_300", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", GENERATE_ESCAPES, "e1e2",
     ((500 - 100) >> 1) | 0x40000000},
    {"quiet_pawn_interposition", "4k3/8/8/8/8/r6K/6P1/8 w - - 0 1", GENERATE_ESCAPES, "g2g3", -2},
    {"queen_interposition_lost", "4k3/8/8/8/6nb/8/3Q4/4K3 w - - 0 1", GENERATE_ESCAPES, "d2f2", -3},
    {"quiescence_quiet_check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", GENERATE_QUIESCENCE_CHECKS, "a1a8", 16},
    {"quiescence_quiet_non_check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", GENERATE_QUIESCENCE_CHECKS, "a1a7", 0},
    {"quiescence_losing_capture_with_check", "3k4/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", GENERATE_QUIESCENCE_CHECKS,
     "d1d5", 8},
};

TEST_F(ScoreTest, ValuesOfCapturesQuietMovesAndEvasions) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.szName);
    ContextPtr ctx = perft::NewContext(c.szFen);
    ASSERT_NE(ctx, nullptr);
    const Scored s = ScoreOf(ctx.get(), c.uMode, c.szMove);
    ASSERT_TRUE(s.fFound) << c.szMove;
    INT iExpected = c.iExpected;
    // Cases whose value depends on the piece-square table.
    if (c.iExpected == -1) iExpected = Psqt(WHITE_KNIGHT, "f3");
    if (c.iExpected == -2) iExpected = (Psqt(WHITE_PAWN, "g3") + 3900 - 400) | 0x08000000;
    if (c.iExpected == -3) iExpected = Psqt(WHITE_QUEEN, "f2") + 3900 - 3900 - 32767;
    EXPECT_EQ(s.iValue, iExpected) << std::hex << s.iValue << " vs " << iExpected;
  }
}

TEST_F(ScoreTest, LosingCaptureSortsBelowQuietMoves) {
  ContextPtr ctx = perft::NewContext("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
  const Scored capture = ScoreOf(ctx.get(), GENERATE_SEARCH, "d2d5");
  const Scored quiet = ScoreOf(ctx.get(), GENERATE_SEARCH, "d2d3");
  ASSERT_TRUE(capture.fFound && quiet.fFound);
  EXPECT_LT(capture.iValue, 0);
  EXPECT_GE(quiet.iValue, 0);
}

TEST_F(ScoreTest, KingEvasionCountsItsNeighbours) {
  // The king steps to g2 next to own pawns on f2 and h3 and the checking
  // rook on f1: 2000 + 2000 + 50 over its table value (its own from-square
  // counts 0).
  ContextPtr ctx = perft::NewContext("4k3/8/8/8/8/7P/5P2/5r1K w - - 0 1");
  const Scored s = ScoreOf(ctx.get(), GENERATE_ESCAPES, "h1g2");
  ASSERT_TRUE(s.fFound);
  EXPECT_EQ(s.iValue, Psqt(WHITE_KING, "g2") + 2000 + 2000 + 50);
  EXPECT_TRUE(IS_ESCAPING_CHECK(s.mv));
}

TEST_F(ScoreTest, KillersOfThePlyAndOfTwoPliesUp) {
  ContextPtr ctx = perft::NewContext("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  SEARCHER_THREAD_CONTEXT* c = ctx.get();
  const MOVE mvF3 = perft::FindMove(c, "g1f3");
  const MOVE mvH3 = perft::FindMove(c, "g1h3");
  const MOVE mvE2 = perft::FindMove(c, "g1e2");
  const INT iF3 = Psqt(WHITE_KNIGHT, "f3");

  // Ply 0 and 1: the killers of ply p - 2 play no part.
  c->mvKiller[0][0] = mvF3;
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1f3").iValue, iF3 | 0x20000000);
  c->mvKiller[0][0].uMove = mvF3.uMove | MOVE_FLAG_KILLERMATE;
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1f3").iValue, iF3 | 0x60000000);
  c->mvKiller[0][1] = mvH3;
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1h3").iValue, Psqt(WHITE_KNIGHT, "h3") | 0x08000000);

  // The same position searched at ply 2 (as after two moves).
  c->uPly = 2;
  c->sMoveStack.uBegin[2] = 0;
  std::memset(c->mvKiller, 0, sizeof(c->mvKiller));
  c->mvKiller[0][0] = mvF3;
  c->mvKiller[0][1] = mvE2;
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1f3").iValue, iF3 | 0x10000000);
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1e2").iValue, Psqt(WHITE_KNIGHT, "e2") | 0x04000000);
  c->mvKiller[2][0] = mvE2;
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1e2").iValue, Psqt(WHITE_KNIGHT, "e2") | 0x24000000);
  // The killers of nodes in check are not those of ordinary nodes.
  c->mvKiller[2 + MAX_PLY_PER_SEARCH][0] = mvH3;
  EXPECT_EQ(ScoreOf(c, GENERATE_SEARCH, "g1h3").iValue, Psqt(WHITE_KNIGHT, "h3"));
}

TEST_F(ScoreTest, InCheckKillerScoresEvasion) {
  ContextPtr ctx = perft::NewContext("4k3/8/8/8/8/8/r7/4K3 w - - 0 1");
  SEARCHER_THREAD_CONTEXT* c = ctx.get();
  GenerateMoves(c, GENERATE_ESCAPES, g_mvNone);
  c->mvKiller[MAX_PLY_PER_SEARCH][1] = ScoreOf(c, GENERATE_ESCAPES, "e1f1").mv;
  EXPECT_EQ(ScoreOf(c, GENERATE_ESCAPES, "e1f1").iValue, 0x10000000);
}

TEST_F(ScoreTest, ThreatenedPieceMovesFirst) {
  ContextPtr ctx = perft::NewContext("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  NoteThreat(&ctx->sPosition, WHITE, Sq("g1"));
  const INT iF3 = Psqt(WHITE_KNIGHT, "f3");
  EXPECT_EQ(ScoreOf(ctx.get(), GENERATE_SEARCH, "g1f3").iValue, iF3 | (150 + 0x2000000));
  // A note for the other colour, or for another position, is not this one's.
  NoteThreat(&ctx->sPosition, BLACK, Sq("g1"));
  EXPECT_EQ(ScoreOf(ctx.get(), GENERATE_SEARCH, "g1f3").iValue, iF3);
  EXPECT_EQ(GetThreatenedSquare(&ctx->sPosition, WHITE), static_cast<COOR>(ILLEGAL_COORD));
  NoteThreat(&ctx->sPosition, WHITE, Sq("g1"));
  g_ThreatTable[ThreatTableIndex(ThreatTableKey(&ctx->sPosition))].sig ^= 2;
  EXPECT_EQ(GetThreatenedSquare(&ctx->sPosition, WHITE), static_cast<COOR>(ILLEGAL_COORD));
}

TEST_F(ScoreTest, QuiescenceThreatenedAndRecaptureBonuses) {
  // Black just played ...Nxd5 (the move of ply 0); at ply 1 white recaptures
  // with the threatened pawn on e4.
  ContextPtr ctx = perft::NewContext("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
  SEARCHER_THREAD_CONTEXT* c = ctx.get();
  c->rgPlyInfo[0].mv.uMove = MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(Sq("f6"), Sq("d5"), BLACK_KNIGHT, WHITE_PAWN);
  c->uPly = 1;
  c->sMoveStack.uBegin[1] = 0;
  NoteThreat(&c->sPosition, WHITE, Sq("e4"));
  EXPECT_EQ(ScoreOf(c, GENERATE_QUIESCENCE_CHECKS, "e4d5").iValue,
            0x40000000 + 120 + 200 + 3 - 1 + 64 + 100 / 4);
}

struct SkipCase {
  const char* szName;
  ULONG uMode;
  const char* szSkip;  // null: a move that is not in the range
};

TEST_F(ScoreTest, MoveToSkipIsRemoved) {
  const char* szFen = "4k3/8/8/8/8/8/r7/4K2R w K - 0 1";
  const SkipCase kCases[] = {
      {"search_first", GENERATE_SEARCH, nullptr},
      {"escape", GENERATE_ESCAPES, nullptr},
  };
  for (const SkipCase& sc : kCases) {
    SCOPED_TRACE(sc.szName);
    ContextPtr ctx = perft::NewContext(sc.uMode == GENERATE_ESCAPES ? "4k3/8/8/8/8/8/8/r3K2R w - - 0 1" : szFen);
    SEARCHER_THREAD_CONTEXT* c = ctx.get();
    const ULONG uAll = GenerateMoves(c, sc.uMode, g_mvNone);
    ASSERT_GT(uAll, 2u);
    const MOVE_STACK& stack = c->sMoveStack;
    // Every entry in turn, the last one included, can be the one skipped.
    for (ULONG i = 0; i < uAll; i++) {
      GenerateMoves(c, sc.uMode, g_mvNone);
      const MOVE mvSkip = stack.mvf[i].mv;
      const ULONG uCount = GenerateMoves(c, sc.uMode, mvSkip);
      EXPECT_EQ(uCount, uAll - 1);
      EXPECT_EQ(c->sMoveStack.uBegin[1], stack.uEnd[0]);
      for (ULONG u = stack.uBegin[0]; u < stack.uEnd[0]; u++) {
        EXPECT_FALSE(IS_SAME_MOVE(stack.mvf[u].mv, mvSkip)) << MoveText(mvSkip);
      }
    }
    // A move that is not in the range changes nothing.
    MOVE mvAbsent;
    mvAbsent.uMove = MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(Sq("a8"), Sq("h1"), WHITE_QUEEN, EMPTY);
    EXPECT_EQ(GenerateMoves(c, sc.uMode, mvAbsent), uAll);
  }
}

}  // namespace
