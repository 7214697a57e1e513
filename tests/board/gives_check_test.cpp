// The gives-check test against the truth: for every move of the perft trees
// (and a few positions built for the rare kinds of check), MoveGivesCheck
// before the move must agree with making it and asking InCheck.

#include <gtest/gtest.h>

#include <string>

#include "board/generate.h"
#include "board/move.h"
#include "perft_helper.h"
#include "board/context.h"

namespace {

// One context is shared by the whole recursion and the totals run over the entire tree, so a Walk
// serves one tree. Only the first mismatch is kept, since later ones would bury it.
struct Walk {
  SEARCHER_THREAD_CONTEXT* ctx;
  UINT64 uMoves = 0;
  UINT64 uChecks = 0;
  std::string sFirstMismatch;

  // uDepth counts the plies still to be made, this one included; 0 acts like 1, because recursion
  // needs a depth above 1.
  void Node(ULONG uDepth) {
    POSITION* pos = &ctx->sPosition;
    // Read before any move is made: pos points into the live context, so uToMove changes with
    // MakeMove while uSide must keep naming the mover.
    const ULONG uSide = pos->uToMove;
    GenerateMoves(ctx, InCheck(pos, uSide) ? GENERATE_ESCAPES : GENERATE_SEARCH, g_mvNone);
    const ULONG uPly = ctx->uPly;
    // The range is copied because the recursion generates its own moves at deeper plies;
    // UnmakeMove must bring uPly back before the next entry is used.
    const ULONG uBegin = ctx->sMoveStack.uBegin[uPly];
    const ULONG uEnd = ctx->sMoveStack.uEnd[uPly];
    for (ULONG u = uBegin; u < uEnd; u++) {
      const MOVE mv = ctx->sMoveStack.mvf[u].mv;
      // The prediction has to come first, as it judges the position before the move. For a move
      // that MakeMove then refuses it is thrown away.
      const ULONG uPredicted = MoveGivesCheck(ctx, mv);
      // A refused move leaves nothing to undo, so skipping UnmakeMove here is required, not a
      // shortcut.
      if (!MakeMove(ctx, mv)) continue;
      const bool fCheck = InCheck(&ctx->sPosition, FLIP(uSide)) != 0;
      uMoves++;
      if (fCheck) uChecks++;
      // Any value other than MOVE_GIVES_CHECK counts as "no check". The text reports what InCheck
      // found: a prediction of 0 for a checking move reads "... checks at ply N".
      if ((uPredicted == MOVE_GIVES_CHECK) != fCheck && sFirstMismatch.empty()) {
        sFirstMismatch = perft::MoveText(mv) + (fCheck ? " checks" : " does not check") + " at ply " +
                         std::to_string(uPly);
      }
      if (uDepth > 1) Node(uDepth - 1);
      UnmakeMove(ctx, mv);
    }
  }
};

struct GivesCheckCase {
  const char* szName;
  const char* szFen;
  ULONG uDepth;
  bool fLong = false;  // only with VANTREL_LONG_TESTS
};

using perft::kKiwipete;
using perft::kPos3;
using perft::kPos4;
using perft::kPos5;
using perft::kPos6;
using perft::kStart;
using perft::LongTestsEnabled;

// Each tree must hold at least one check, or the uChecks test fails. That sets the depths: with
// the knight on g5 neither side can check in the first two plies, so that case needs 3, for
// example e5d6, Kh4, Ra4+.
const GivesCheckCase kTrees[] = {
    {"start", kStart, 4},       {"kiwipete", kKiwipete, 3}, {"pos3", kPos3, 5},
    {"pos4", kPos4, 4},         {"pos5", kPos5, 3},         {"pos6", kPos6, 3},
    {"start_deep", kStart, 5, true}, {"kiwipete_deep", kKiwipete, 4, true}, {"pos3_deep", kPos3, 6, true},
    {"pos4_deep", kPos4, 5, true},   {"pos5_deep", kPos5, 4, true},         {"pos6_deep", kPos6, 4, true},
    // Positions for the kinds of check that the trees above rarely hold.
    {"promotion_behind_pawn", "K7/4P3/8/8/8/8/8/4k3 w - - 0 1", 2},
    {"long_castle_through_king_square", "8/8/8/8/8/8/8/R3K2k w Q - 0 1", 2},
    {"short_castle_black", "r3k2r/8/8/8/8/8/8/3K4 b kq - 0 1", 2},
    {"en_passant_opens_rank", "8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", 2},
    {"en_passant_rank_still_blocked", "8/8/8/R2pP1Nk/8/8/8/4K3 w - d6 0 1", 3},
    {"en_passant_opens_diagonal", "8/8/1B6/3pP3/8/8/8/k3K2b w - d6 0 1", 2},
    {"discovered_by_bishop_off_file", "4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", 2},
    {"underpromotions", "3r2k1/4P3/8/8/8/8/8/4K3 w - - 0 1", 2},
};

class GivesCheckTree : public ::testing::TestWithParam<GivesCheckCase> {};

TEST_P(GivesCheckTree, AgreesWithMakingTheMove) {
  const GivesCheckCase& c = GetParam();
  if (c.fLong && !LongTestsEnabled()) GTEST_SKIP() << "long test: set VANTREL_LONG_TESTS=1";
  perft::ContextPtr ctx = perft::NewContext(c.szFen);
  // Walk dereferences the context without testing it, so a null must end the test here.
  ASSERT_NE(ctx, nullptr);
  Walk walk;
  walk.ctx = ctx.get();
  walk.Node(c.uDepth);
  EXPECT_EQ(walk.sFirstMismatch, "");
  // An empty walk has no mismatch either; this and the next line keep it from passing.
  EXPECT_GT(walk.uMoves, 0u);
  EXPECT_GT(walk.uChecks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Trees, GivesCheckTree, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<GivesCheckCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, which binds every szName in kTrees.
                           return std::string(info.param.szName);
                         });

// The single moves that the rare cases are about, so that a walk that never
// reached them cannot pass silently.
struct SingleMoveCase {
  const char* szFen;
  const char* szMove;
  ULONG uExpected;
};

// Several entries are near twins with opposite answers: e5d6 opens the fifth rank from a5 to h5,
// but with a knight on g5 it does not; d2c4 hits a king on b6, not one on e8.
const SingleMoveCase kSingleMoves[] = {
    {"K7/4P3/8/8/8/8/8/4k3 w - - 0 1", "e7e8q", MOVE_GIVES_CHECK},
    {"8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1c1", MOVE_GIVES_CHECK},
    {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", "e5d6", MOVE_GIVES_CHECK},
    {"8/8/8/R2pP1Nk/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
    {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e4d5", MOVE_GIVES_CHECK},
    {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", 0},
    {"4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", "d2f3", 0},
    {"4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", "d2c4", 0},
    {"8/8/1k6/8/8/8/3N4/4K3 w - - 0 1", "d2c4", MOVE_GIVES_CHECK},
};

TEST(MoveGivesCheck, RareChecksOfSingleMoves) {
  for (const SingleMoveCase& c : kSingleMoves) {
    perft::ContextPtr ctx = perft::NewContext(c.szFen);
    ASSERT_NE(ctx, nullptr) << c.szFen;
    // White is to move and not in check in every entry, so the plain search generator fits without
    // the InCheck choice that Walk makes.
    GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
    MOVE mv{0};
    const MOVE_STACK& stack = ctx->sMoveStack;
    for (ULONG u = stack.uBegin[0]; u < stack.uEnd[0]; u++) {
      if (perft::MoveText(stack.mvf[u].mv) == c.szMove) mv = stack.mvf[u].mv;
    }
    // mv stays zero if no generated text matched, so a misspelt or ungenerated move fails instead
    // of being judged as a null move.
    ASSERT_NE(mv.uMove, 0u) << c.szMove << " in " << c.szFen;
    // Stricter than Walk: the raw return value is compared, so "no check" must be exactly 0.
    EXPECT_EQ(MoveGivesCheck(ctx.get(), mv), c.uExpected) << c.szMove << " in " << c.szFen;
  }
}

}  // namespace
