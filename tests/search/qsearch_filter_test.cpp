// Which captures, promotions and checks a quiescence node searches: the
// futility margin against the capture's expected gain, the captures that go
// through whatever the margin (the last pawn, the last piece, a pawn to the
// seventh), the promotions that are never searched, and quiet checks judged
// by the exchange value once the margin is large.  Each case sets the margin
// exactly and looks only at which children the node entered.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "eval/eval.h"
#include "eval/eval_fixture.h"
#include "node_spy.h"
#include "search_fixture.h"

namespace {

using search_test::ChildSpy;
using search_test::ContextPtr;
using search_test::NewContextAtPly1;

constexpr INT FUTILITY_BASE = 50;

// The futility margin of a fresh node in the position for the window
// (alpha, +inf): the static score and the positional size that the node's
// own evaluation leaves.
INT MarginAt(const std::string& fen, INT iAlpha) {
  ContextPtr ctx = NewContextAtPly1(fen);
  const INT s = Eval(ctx.get(), iAlpha, INFINITY_SCORE);
  ClearThreatTable();  // a full evaluation may note threats the node would read
  return std::max(0, iAlpha - s - ctx->iPositional - FUTILITY_BASE);
}

// The alpha that gives the node the margin M (far enough above the static
// score that the evaluation exits lazily, so the score does not move with
// alpha).
INT AlphaForMargin(const std::string& fen, INT M) {
  ContextPtr ctx = NewContextAtPly1(fen);
  const INT s = Eval(ctx.get(), INFINITY_SCORE - 1, INFINITY_SCORE);
  const INT iAlpha = s + ctx->iPositional + FUTILITY_BASE + M;
  ClearThreatTable();
  EXPECT_EQ(MarginAt(fen, iAlpha), M) << fen;
  return iAlpha;
}

std::set<std::string> Set(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// The colour-flipped coordinate text of a move.
std::string Flip(const std::string& mv) {
  std::string s = mv;
  s[1] = static_cast<char>('9' - (s[1] - '0'));
  s[3] = static_cast<char>('9' - (s[3] - '0'));
  return s;
}

struct FILTER_CASE {
  const char* szName;
  const char* szFen;  // white to move
  bool fChecks;       // checks are generated at the node
  INT iMargin;
  std::set<std::string> searched;  // exactly the children entered
};

void PrintTo(const FILTER_CASE& c, std::ostream* os) { *os << c.szName; }

// exd5 wins a knight: its expected gain H is 120 + 200 + 3 - 1 = 322.
constexpr const char* PAWN_TAKES_KNIGHT = "r3k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1";
// Ra8+ loses the rook to the knight; Re1+ is safe.
constexpr const char* TWO_QUIET_CHECKS = "4k3/7p/1n6/8/8/8/7P/R5K1 w - - 0 1";

const FILTER_CASE kCases[] = {
    {"GainAboveTheMarginIsSearched", PAWN_TAKES_KNIGHT, false, 321, Set({"e4d5"})},
    {"GainAtTheMarginIsNot", PAWN_TAKES_KNIGHT, false, 322, Set({})},
    // The opponent's last pawn or last piece goes, whatever the margin.
    {"LastPawn", "r3k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", false, 2000, Set({"e4d5"})},
    {"NotTheLastPawn", "r3k3/7p/8/3p4/4P3/8/8/4K3 w - - 0 1", false, 2000, Set({})},
    {"LastPiece", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", false, 2000, Set({"e4d5"})},
    {"NotTheLastPiece", PAWN_TAKES_KNIGHT, false, 2000, Set({})},
    // A pawn that captures onto its seventh rank, whatever the margin.
    {"PawnCapturesOntoTheSeventh", "r3k3/1n6/2P5/8/8/8/8/4K3 w - - 0 1", false, 2000, Set({"c6b7"})},
    {"PawnCapturesOntoTheSixth", "r3k3/8/1n6/2P5/8/8/8/4K3 w - - 0 1", false, 2000, Set({})},
    // Quiet checks: any below a margin of 300, from 300 on only those that
    // do not lose material.
    {"QuietChecksBelowThreeHundred", TWO_QUIET_CHECKS, true, 299, Set({"a1a8", "a1e1"})},
    {"QuietChecksFromThreeHundred", TWO_QUIET_CHECKS, true, 300, Set({"a1e1"})},
    {"SafeQuietCheckAtAnyMargin", TWO_QUIET_CHECKS, true, 2000, Set({"a1e1"})},
};

class QSearchFilterTest : public search_test::DepthSixTest, public ::testing::WithParamInterface<std::tuple<FILTER_CASE, bool>> {};

TEST_P(QSearchFilterTest, SearchesExactlyTheMovesTheRulesLetThrough) {
  const FILTER_CASE& c = std::get<0>(GetParam());
  const bool fFlipped = std::get<1>(GetParam());
  const std::string fen = fFlipped ? eval_test::FlipFen(c.szFen) : c.szFen;
  const INT iAlpha = AlphaForMargin(fen, c.iMargin);

  ContextPtr ctx = NewContextAtPly1(fen);
  const ULONG uThem = FLIP(ctx->sPosition.uToMove);
  // Checks are generated while the opponent has not stood pat above.
  ctx->fStandPat[uThem] = c.fChecks ? 0 : 1;
  ctx->uQcheckPlies = 1;
  std::set<std::string> searched;
  {
    ChildSpy spy(1);
    const INT s = QSearch(ctx.get(), iAlpha, INFINITY_SCORE);
    EXPECT_LE(s, iAlpha) << "no child may raise alpha, or the margin would change";
    searched = spy.Children();
  }
  std::set<std::string> expected;
  for (const std::string& mv : c.searched) expected.insert(fFlipped ? Flip(mv) : mv);
  EXPECT_EQ(searched, expected) << fen << " margin " << c.iMargin;
}

INSTANTIATE_TEST_SUITE_P(Rules, QSearchFilterTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<FILTER_CASE, bool>>& info) {
                           return std::string(std::get<0>(info.param).szName) +
                                  (std::get<1>(info.param) ? "_Black" : "_White");
                         });

// Promotions to a rook or a bishop are never searched, even without any
// margin; a knight only when it checks.  The threatened node's loop keeps
// its margin fixed, so the queen's better score cannot hide the rule.
using QSearchPromotionTest = search_test::DepthSixTest;

TEST_F(QSearchPromotionTest, RookAndBishopPromotionsAreNeverSearched) {
  const struct {
    const char* szFen;
    std::set<std::string> searched;
  } kPromotions[] = {
      {"8/1P6/2k5/8/8/8/8/4K3 w - - 0 1", Set({"b7b8q", "b7b8n"})},  // b8=N is check
      {"8/1P6/8/7k/8/8/8/4K3 w - - 0 1", Set({"b7b8q"})},
  };
  for (const auto& c : kPromotions) {
    for (const bool fFlipped : {false, true}) {
      const std::string fen = fFlipped ? eval_test::FlipFen(c.szFen) : c.szFen;
      SCOPED_TRACE(fen);
      const INT iAlpha = -5000;
      ASSERT_EQ(MarginAt(fen, iAlpha), 0);
      ContextPtr ctx = NewContextAtPly1(fen);
      ChildSpy spy(1);
      QSearchMoveLoop(ctx.get(), iAlpha, INFINITY_SCORE);
      std::set<std::string> expected;
      for (const std::string& mv : c.searched) expected.insert(fFlipped ? Flip(mv) : mv);
      EXPECT_EQ(spy.Children(), expected);
    }
  }
}

}  // namespace
