// The rules that shape the main search's tree at one node: which moves are
// searched a ply shallower, when the null move is not even tried because
// alpha is out of reach, and which moves a node far below alpha prunes
// without a search.  The null-move and pruning cases look only at which
// children the node entered.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "board/move.h"
#include "board/threat_table.h"
#include "eval/eval.h"
#include "eval/eval_fixture.h"
#include "eval/threat.h"
#include "node_spy.h"
#include "search/history.h"
#include "search/rules.h"
#include "search/search_internal.h"
#include "search_fixture.h"

namespace {

using search_test::ChildSpy;
using search_test::ContextPtr;
using search_test::NewContextAtPly1;

MOVE Move(ULONG u) {
  MOVE mv;
  mv.uMove = u;
  return mv;
}

// ---------------------------------------------------------------- reductions

// White's Rd1-d3 and the moves that differ from it in one respect.
const MOVE QUIET = Move(MAKE_MOVE(0x73, 0x53, WHITE_ROOK, 0, 0, 0));
const MOVE OTHER_QUIET = Move(MAKE_MOVE(0x76, 0x77, WHITE_KING, 0, 0, 0));
const MOVE CAPTURE = Move(MAKE_MOVE(0x73, 0x03, WHITE_ROOK, BLACK_ROOK, 0, 0));
const MOVE PROMOTION = Move(MAKE_MOVE(0x12, 0x02, WHITE_PAWN, 0, WHITE_QUEEN, 0));

struct REDUCTION_CASE {
  const char* szName;
  MOVE mv;
  INT iDepth;
  INT iWindow;  // beta - alpha
  ULONG uMovesMade;
  INT iExtension;
  ULONG uCutoffs, uTries;  // the move's cut-off statistics
  MOVE mvKillerHere[2];    // killers of the node's ply
  MOVE mvKillerUp1;        // a killer one ply up (never counts)
  MOVE mvKillerUp2;        // a killer two plies up
  bool fReduced;
};

void PrintTo(const REDUCTION_CASE& c, std::ostream* os) { *os << c.szName; }

const MOVE NONE{0};
const REDUCTION_CASE kReductions[] = {
    {"LateQuietMove", QUIET, 128, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE, true},
    {"NoTriesRatesZero", QUIET, 128, 1, 6, 0, 0, 0, {NONE, NONE}, NONE, NONE, true},
    {"OneInTenStillReduced", QUIET, 128, 1, 6, 0, 10, 100, {NONE, NONE}, NONE, NONE, true},
    {"MoreThanTenPercentIsNot", QUIET, 128, 1, 6, 0, 11, 100, {NONE, NONE}, NONE, NONE, false},
    {"BelowTwoPlies", QUIET, 127, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"WideWindow", QUIET, 128, 2, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"OnlyFiveMovesMade", QUIET, 128, 1, 5, 0, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"Extended", QUIET, 128, 1, 6, 16, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"Capture", CAPTURE, 128, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"Promotion", PROMOTION, 128, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"GivesCheck", Move(QUIET.uMove | MOVE_FLAG_CHECKING), 128, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE, false},
    {"EscapesCheck", Move(QUIET.uMove | MOVE_FLAG_ESCAPING_CHECK), 128, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, NONE,
     false},
    {"FirstKiller", QUIET, 128, 1, 6, 0, 1, 10, {QUIET, NONE}, NONE, NONE, false},
    {"SecondKiller", QUIET, 128, 1, 6, 0, 1, 10, {OTHER_QUIET, QUIET}, NONE, NONE, false},
    // Killers are compared without their flag bits.
    {"KillerWithTheMateFlag", QUIET, 128, 1, 6, 0, 1, 10, {Move(QUIET.uMove | MOVE_FLAG_KILLERMATE), NONE}, NONE, NONE,
     false},
    {"OtherKiller", QUIET, 128, 1, 6, 0, 1, 10, {OTHER_QUIET, NONE}, NONE, NONE, true},
    {"KillerTwoPliesUp", QUIET, 128, 1, 6, 0, 1, 10, {NONE, NONE}, NONE, QUIET, false},
    {"KillerOnePlyUpDoesNotCount", QUIET, 128, 1, 6, 0, 1, 10, {NONE, NONE}, QUIET, NONE, true},
};

class ReductionTest : public search_test::FreshEngineTest, public ::testing::WithParamInterface<REDUCTION_CASE> {};

TEST_P(ReductionTest, ReducesOnlyLateQuietMovesThatRarelyCutOff) {
  const REDUCTION_CASE& c = GetParam();
  SEARCHER_THREAD_CONTEXT* ctx = search_test::ContextAt("3r2k1/2P5/8/8/8/8/8/3R2K1 w - - 0 1");
  // The node at ply 3; the move has been made, so the context is one deeper.
  const ULONG p = 3;
  ctx->uPly = p + 1;
  ctx->mvKiller[p][0] = c.mvKillerHere[0];
  ctx->mvKiller[p][1] = c.mvKillerHere[1];
  ctx->mvKiller[p - 1][0] = c.mvKillerUp1;
  ctx->mvKiller[p - 2][0] = c.mvKillerUp2;
  g_MoveCutoffStats[CUTOFF_STATS_INDEX(c.mv)] = (c.uTries << 16) | c.uCutoffs;
  EXPECT_EQ(IsReducibleMove(ctx, 100, 100 + c.iWindow, c.iDepth, c.uMovesMade, c.mv, c.iExtension), c.fReduced);
}

INSTANTIATE_TEST_SUITE_P(Rules, ReductionTest, ::testing::ValuesIn(kReductions),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---------------------------------------------------------------- helpers

// The static estimate of a node near the root for a window far above it:
// the lazy score, which does not move with alpha.
INT LazyEstimate(const std::string& fen) {
  ContextPtr ctx = NewContextAtPly1(fen);
  return Eval(ctx.get(), INFINITY_SCORE - 1, INFINITY_SCORE);
}

// The same estimate with the node's own window, which must agree.
INT EstimateFor(const std::string& fen, INT iAlpha) {
  ContextPtr ctx = NewContextAtPly1(fen);
  return Eval(ctx.get(), iAlpha, iAlpha + 1);
}

// A node at ply uPly (1 or 2) reached by null moves, without check.
ContextPtr NodeAt(const std::string& fen, ULONG uPly) {
  ContextPtr ctx = NewContextAtPly1(fen);
  if (uPly == 2) {
    ctx->rgPlyInfo[1].mv = NONE;
    ctx->rgPlyInfo[1].sig = ctx->rgPlyInfo[0].sig ^ 1;
    ctx->uPly = 2;
    ctx->sMoveStack.uBegin[2] = 0;
  }
  return ctx;
}

COOR Square(const std::string& sq) {
  return static_cast<COOR>((('8' - sq[1]) << 4) | (sq[0] - 'a'));
}

std::string FlipSquare(const std::string& sq) { return {sq[0], static_cast<char>('9' - (sq[1] - '0'))}; }
std::string FlipMove(const std::string& mv) { return FlipSquare(mv.substr(0, 2)) + FlipSquare(mv.substr(2, 2)); }

// ---------------------------------------------------------------- null move

// White has three pieces with its king, so the null move is allowed.
constexpr const char* TWO_ROOKS = "6k1/5ppp/8/8/8/8/5PPP/R2R2K1 w - - 0 1";

struct NULL_MARGIN_CASE {
  INT iDepth;
  INT iMargin;  // 0: no margin at this depth, the null move is always tried
};

// The null-move depth is the depth less three plies beyond six plies (or
// beyond four with three pieces), else less two, less one more; its margin
// grows with it.
const NULL_MARGIN_CASE kNullMargins[] = {
    {192, 700}, {256, 950}, {320, 1110}, {384, 1150}, {448, 1150}, {576, 1230}, {640, 1270}, {704, 0},
};

class NullMoveMarginTest : public search_test::DepthSixTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Whether the node (at ply 1, in ctx, with the position pos) tried the
  // null move before anything else.  The search stops at its first child,
  // before anything is stored, so one context serves every call.
  static bool TriesNullMove(SEARCHER_THREAD_CONTEXT* ctx, const POSITION& pos, INT iAlpha, INT iDepth,
                            const char* szThreatened) {
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    InitializeSearcherContext(&pos, ctx);
    ctx->rgPlyInfo[0].mv = NONE;
    ctx->rgPlyInfo[0].sig = ~(pos.sigNonPawn ^ pos.sigPawn);
    ctx->uPly = 1;
    ctx->sMoveStack.uBegin[1] = 0;
    g_ThreatTable[ThreatTableIndex(ThreatTableKey(&pos))] = THREAT_ENTRY{};
    if (szThreatened != nullptr) RecordThreat(&ctx->sPosition, Square(szThreatened));
    ChildSpy spy(1, true);
    Search(ctx, iAlpha, iAlpha + 1, iDepth);
    EXPECT_EQ(spy.Children().size(), 1u);
    return spy.Searched("null");
  }
};

TEST_P(NullMoveMarginTest, SkippedWhenAlphaIsOutOfReach) {
  const bool fFlipped = GetParam();
  const std::string fen = fFlipped ? eval_test::FlipFen(TWO_ROOKS) : TWO_ROOKS;
  const std::string rook = fFlipped ? "a8" : "a1";
  const INT e = LazyEstimate(fen);
  // The closest window of all below: the estimate does not move with alpha.
  ASSERT_EQ(EstimateFor(fen, e + 700 / 2 - 1), e);
  ContextPtr ctx = NodeAt(fen, 1);
  const POSITION pos = ctx->sPosition;
  for (const NULL_MARGIN_CASE& c : kNullMargins) {
    SCOPED_TRACE(c.iDepth);
    if (c.iMargin == 0) {
      EXPECT_TRUE(TriesNullMove(ctx.get(), pos, e + 5000, c.iDepth, nullptr));
      EXPECT_TRUE(TriesNullMove(ctx.get(), pos, e + 5000, c.iDepth, rook.c_str()));
      continue;
    }
    EXPECT_TRUE(TriesNullMove(ctx.get(), pos, e + c.iMargin - 1, c.iDepth, nullptr));
    EXPECT_FALSE(TriesNullMove(ctx.get(), pos, e + c.iMargin, c.iDepth, nullptr));
    // With a piece of the side to move threatened, half the margin is enough.
    EXPECT_TRUE(TriesNullMove(ctx.get(), pos, e + c.iMargin / 2 - 1, c.iDepth, rook.c_str()));
    EXPECT_FALSE(TriesNullMove(ctx.get(), pos, e + c.iMargin / 2, c.iDepth, rook.c_str()));
    EXPECT_TRUE(TriesNullMove(ctx.get(), pos, e + c.iMargin / 2, c.iDepth, nullptr));
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, NullMoveMarginTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Black" : "White"); });

// ---------------------------------------------------------------- pruning

// White to move, far below alpha, with pieces in danger.  The first move
// is exd5 (pawn takes rook, material score 120 + 400 + 5 - 1 = 524); Rxa4
// wins the loose bishop (120 + 300 + 3 - 5 = 418); Nxd7 loses the knight
// to the rook (a negative score); Nf7+ and Nxg6+ check; the rest are quiet.
constexpr const char* LOOSE_PIECES = "7k/3p3p/6p1/3rN3/b3P3/8/5PPP/R5K1 w - - 0 1";
// The same without the black rook: Rxa4 comes first.
constexpr const char* LOOSE_BISHOP = "7k/7p/6p1/4N3/b3P3/8/5PPP/R5K1 w - - 0 1";

struct PRUNING_CASE {
  const char* szName;
  const char* szFen;
  ULONG uPly;
  INT iDepth;
  INT iAbove;       // alpha - estimate
  INT iExtendUp2;   // extension of the move two plies up
  ULONG uThreats;   // threats noted for the side to move
  std::set<std::string> searched;
  std::set<std::string> pruned;
};

void PrintTo(const PRUNING_CASE& c, std::ostream* os) { *os << c.szName; }

const PRUNING_CASE kPruning[] = {
    // Margin (alpha - estimate) / 2 = 418: a gain equal to it is searched.
    // Margin (alpha - estimate) / 2 = 418: a gain equal to it is searched.
    // Checks (extended) and a losing capture (a negative gain) are never
    // pruned.
    {"GainAtTheMarginIsSearched", LOOSE_PIECES, 2, 128, 836, 0, 2, {"e4d5", "a1a4", "e5d7", "e5f7", "e5g6"},
     {"h2h3", "g1f1", "e5d3"}},
    {"GainBelowTheMarginIsPruned", LOOSE_PIECES, 2, 128, 838, 0, 2, {"e4d5", "e5d7", "e5f7", "e5g6"},
     {"a1a4", "h2h3", "g1f1", "e5d3"}},
    // Margin 550: the first move is searched even so.
    {"FirstMoveIsNeverPruned", LOOSE_PIECES, 2, 128, 1100, 0, 2, {"e4d5", "e5d7", "e5f7"}, {"a1a4", "h2h3"}},
    {"OddDistanceRoundsDown", LOOSE_PIECES, 2, 128, 837, 0, 2, {"e4d5", "a1a4", "e5f7"}, {"h2h3"}},
    // Only from 500 below alpha.
    {"FiveHundredBelowAlpha", LOOSE_BISHOP, 2, 128, 500, 0, 2, {"a1a4", "e5f7", "e5g6"}, {"h2h3", "g1f1", "e5d3"}},
    {"LessThanFiveHundredBelow", LOOSE_BISHOP, 2, 128, 499, 0, 2, {"a1a4", "e5f7", "h2h3", "g1f1", "e5d3"}, {}},
    // Not above one ply of depth, not at ply 1, not after an extended move
    // two plies up, not without two threats.
    {"TwoPliesDeep", LOOSE_PIECES, 2, 192, 1500, 0, 2, {"e4d5", "a1a4", "h2h3", "g1f1", "e5d3"}, {}},
    {"AtPlyOne", LOOSE_PIECES, 1, 128, 838, 0, 2, {"e4d5", "a1a4", "h2h3", "g1f1", "e5d3"}, {}},
    {"AfterAnExtension", LOOSE_PIECES, 2, 128, 838, 16, 2, {"e4d5", "a1a4", "h2h3", "g1f1", "e5d3"}, {}},
    {"OneThreatOnly", LOOSE_PIECES, 2, 128, 838, 0, 1, {"e4d5", "a1a4", "h2h3", "g1f1", "e5d3"}, {}},
};

class ShallowPruningTest : public search_test::DepthSixTest,
                           public ::testing::WithParamInterface<std::tuple<PRUNING_CASE, bool>> {};

TEST_P(ShallowPruningTest, PrunesMovesThatCannotReachAlpha) {
  const PRUNING_CASE& c = std::get<0>(GetParam());
  const bool fFlipped = std::get<1>(GetParam());
  const std::string fen = fFlipped ? eval_test::FlipFen(c.szFen) : c.szFen;
  auto text = [&](const std::string& mv) { return fFlipped ? FlipMove(mv) : mv; };
  const INT e = LazyEstimate(fen);
  const INT iAlpha = e + c.iAbove;
  ASSERT_EQ(EstimateFor(fen, iAlpha), e) << "the estimate must not move with alpha";

  ContextPtr ctx = NodeAt(fen, c.uPly);
  ctx->rgPlyInfo[0].iExtend = c.iExtendUp2;
  const char* rgThreatened[] = {"a1", "e5"};
  for (ULONG u = 0; u < c.uThreats; u++) {
    RecordThreat(&ctx->sPosition, Square(fFlipped ? FlipSquare(rgThreatened[u]) : rgThreatened[u]));
  }
  ChildSpy spy(c.uPly);
  const INT s = Search(ctx.get(), iAlpha, iAlpha + 1, c.iDepth);
  EXPECT_LE(s, iAlpha) << "the node fails low: every move was looked at";
  for (const std::string& mv : c.searched) EXPECT_TRUE(spy.Searched(text(mv))) << mv;
  for (const std::string& mv : c.pruned) EXPECT_FALSE(spy.Searched(text(mv))) << mv;
}

INSTANTIATE_TEST_SUITE_P(Rules, ShallowPruningTest, ::testing::Combine(::testing::ValuesIn(kPruning), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<PRUNING_CASE, bool>>& info) {
                           return std::string(std::get<0>(info.param).szName) +
                                  (std::get<1>(info.param) ? "_Black" : "_White");
                         });

}  // namespace
