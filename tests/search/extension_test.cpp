// The per-move extension rules, their cap and their damping, and the
// material gain that they and the pruning rule read.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "board/movetext.h"
#include "board/move.h"
#include "search/iteration.h"
#include "search/rules.h"
#include "search_fixture.h"

namespace {

struct EXTENSION_CASE {
  const char* szName;
  const char* szFen;
  const char* szMove;
  FLAG fChecks;        // the move gives check
  MOVE mvLast;         // the move that led to the node
  INT iEstimate;
  INT iAlpha;
  INT iDepth;
  INT iNodeExtension;
  INT iDamping;        // of the node's ply
  INT iExpected;
  ULONG uListSize = 5;  // moves in the node's list
  INT iRootScore = 0;   // the last root score of both sides
};

void PrintTo(const EXTENSION_CASE& c, std::ostream* os) { *os << c.szName; }

MOVE Move(ULONG u) {
  MOVE mv;
  mv.uMove = u;
  return mv;
}

constexpr ULONG CHECKING = MOVE_FLAG_CHECKING;
// Black's knight took a white knight on d5 (c7xd5).
const MOVE LAST_NXD5 = Move(MAKE_MOVE(0x12, 0x33, BLACK_KNIGHT, WHITE_KNIGHT, 0, 0));
// Black's queen gave check from e2 (e7-e2).
const MOVE LAST_QUEEN_CHECK = Move(MAKE_MOVE(0x14, 0x64, BLACK_QUEEN, 0, 0, CHECKING));
// Black's queen gave check from h3 (h7-h3).
const MOVE LAST_QUEEN_CHECK_H3 = Move(MAKE_MOVE(0x17, 0x57, BLACK_QUEEN, 0, 0, CHECKING));
const MOVE QUIET = Move(MAKE_MOVE(0x06, 0x07, BLACK_KING, 0, 0, 0));

class MoveExtensionTest : public ::testing::TestWithParam<EXTENSION_CASE> {};

TEST_P(MoveExtensionTest, ExtendsByTheRules) {
  const EXTENSION_CASE& c = GetParam();
  SEARCHER_THREAD_CONTEXT* ctx = search_test::ContextAt(c.szFen);
  g_iLastRootScore[WHITE] = g_iLastRootScore[BLACK] = c.iRootScore;
  std::memset(g_iExtensionDamping, 0, sizeof(g_iExtensionDamping));
  g_iExtensionDamping[1] = c.iDamping;

  // The node at ply 1, reached by mvLast, with a list of several moves.
  ctx->rgPlyInfo[0].mv = c.mvLast;
  ctx->uPly = 1;
  ctx->sMoveStack.uBegin[1] = 0;
  ctx->sMoveStack.uEnd[1] = c.uListSize;
  MOVE mv = CoordinateToMove(c.szMove, &ctx->sPosition);
  ASSERT_NE(mv.uMove, 0u) << c.szMove;
  if (c.fChecks) mv.uMove |= CHECKING;
  ASSERT_TRUE(MakeMove(ctx, mv));

  INT iExtension = c.iNodeExtension;
  ComputeMoveExtension(ctx, c.iAlpha, c.iAlpha + 1, -1, c.iEstimate, c.iDepth, &iExtension);
  EXPECT_EQ(iExtension, c.iExpected);
  EXPECT_EQ(ctx->rgPlyInfo[1].iExtend, c.iExpected);
  UnmakeMove(ctx, mv);
}

const EXTENSION_CASE g_Cases[] = {
    {"RookCheckFullPly", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1, QUIET, 0, 0, 512, 0, 0, 64},
    {"QuietMove", "4k3/8/8/8/8/8/5N2/4K3 w - - 0 1", "f2d3", 0, QUIET, 0, 0, 512, 0, 0, 0},
    {"KnightAndPawnsCheck", "8/8/4k3/8/8/5P2/5N2/4K3 w - - 0 1", "f2g4", 1, QUIET, 0, 0, 512, 0, 0, 16},
    {"PawnToSixth", "8/8/2K5/1P6/8/8/8/7k w - - 0 1", "b5b6", 0, QUIET, 0, 0, 512, 0, 0, 0},
    {"PawnReachesSeventhKingTwoAway", "8/8/1P1K4/8/8/8/8/7k w - - 0 1", "b6b7", 0, QUIET, 0, 0, 512, 0, 0, 64},
    {"PawnReachesSeventhKingThreeAway", "8/8/1P2K3/8/8/8/8/7k w - - 0 1", "b6b7", 0, QUIET, 0, 0, 512, 0, 0, 48},
    {"BlackPawnReachesSecond", "7K/8/8/8/8/1p2k3/8/8 b - - 0 1", "b3b2", 0, QUIET, 0, 0, 512, 0, 0, 48},
    {"CheckAndSeventhCappedAtOnePly", "2k5/8/1P2K3/8/8/8/8/8 w - - 0 1", "b6b7", 1, QUIET, 0, 0, 512, 0, 0, 64},
    {"NodeExtensionCapped", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1, QUIET, 0, 0, 512, 48, 0, 64},
    {"DampedAway", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1, QUIET, 0, 0, 512, 0, 320, 0},
    {"PartlyDamped", "8/8/1P2K3/8/8/8/8/7k w - - 0 1", "b6b7", 0, QUIET, 0, 0, 512, 0, 16, 32},
    // Recapturing the knight near the root score, at low depth.
    {"Recapture", "4k2r/8/8/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", 0, LAST_NXD5, 0, 0, 192, 0, 0, 32},
    {"RecaptureTooDeep", "4k2r/8/8/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", 0, LAST_NXD5, 0, 0, 256, 0, 0, 0},
    {"RecaptureFarFromRootScore", "4k2r/8/8/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", 0, LAST_NXD5, 600, 0, 192, 0, 0, 0},
    // Extreme weights can put the estimate and the root score at the ends of
    // the 32-bit range; the window around the root score reaches past them.
    {"RecaptureAtTheTopOfTheRange", "4k2r/8/8/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", 0, LAST_NXD5,
     INT_MAX - 100, 0, 192, 0, 0, 32, 5, INT_MAX - 100},
    {"RecaptureAtTheBottomOfTheRange", "4k2r/8/8/3n4/4P3/8/8/R3K3 w - - 0 1", "e4d5", 0, LAST_NXD5,
     INT_MIN + 100, 0, 192, 0, 0, 32, 5, INT_MIN + 100},
    // The last piece goes: only kings (and pawns) stay.
    {"EndgameSimplification", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", 0, QUIET, 900, 0, 512, 0, 0, 32},
    {"EndgameOutsideWindow", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", 0, QUIET, 1001, 0, 512, 0, 0, 0},
    // Taking the checking queen when alpha is well above the estimate.
    {"CapturingAnswerToCheck", "r3k3/8/8/8/8/8/4q3/R2K4 w - - 0 1", "d1e2", 0, LAST_QUEEN_CHECK, 0, 300, 512, 0, 0, 64},
    {"CapturingAnswerAlphaLow", "r3k3/8/8/8/8/8/4q3/R2K4 w - - 0 1", "d1e2", 0, LAST_QUEEN_CHECK, 0, 200, 512, 0, 0, 0},
    // The only reply to a check, with the attackers still near the king:
    // 16, and 32 more while the estimate and the gain are not far below alpha.
    {"OneReplyToCheck", "5rk1/8/8/8/8/7q/8/7K w - - 0 1", "h1g1", 0, LAST_QUEEN_CHECK_H3, 0, 0, 512, 0, 0, 48, 1},
    {"OneReplyToCheckFarBelowAlpha", "5rk1/8/8/8/8/7q/8/7K w - - 0 1", "h1g1", 0, LAST_QUEEN_CHECK_H3, 0, 300, 512, 0, 0, 16, 1},
    {"ReplyToCheckAmongSeveral", "5rk1/8/8/8/8/7q/8/7K w - - 0 1", "h1g1", 0, LAST_QUEEN_CHECK_H3, 0, 0, 512, 0, 0, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Rules, MoveExtensionTest, ::testing::ValuesIn(g_Cases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(MoveMaterialScoreTest, FromTheMoveOrFromItsOrderingScore) {
  SEARCHER_THREAD_CONTEXT* ctx = search_test::ContextAt("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  const MOVE mvPromotionCapture = Move(MAKE_MOVE(0x11, 0x00, WHITE_PAWN, BLACK_ROOK, WHITE_QUEEN, 0));
  EXPECT_EQ(GetMoveMaterialScore(ctx, -1, mvPromotionCapture), 500 + 975);
  const struct {
    INT iValue;
    INT iGain;
  } rgCases[] = {{0x40000000 | 350, 350}, {0x7F000000 | 200, 200}, {-120, -120}, {0x05000000, 0}, {17, 0}};
  for (const auto& c : rgCases) {
    ctx->sMoveStack.mvf[3].iValue = c.iValue;
    EXPECT_EQ(GetMoveMaterialScore(ctx, 3, mvPromotionCapture), c.iGain) << c.iValue;
  }
}

}  // namespace
