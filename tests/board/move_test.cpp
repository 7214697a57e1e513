// Making and unmaking moves: castling through attacked squares, en-passant
// squares and en-passant discoveries, pins, promotions, the fifty-move
// counter, the null move and the attack test; and the context set-up.

#include <ostream>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/data.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "perft_helper.h"
#include "platform/posix.h"
#include "board/context.h"

namespace {

using perft::ContextPtr;
using perft::FindMove;
using perft::NewContext;

// Turns a square name such as "e3" into a board coordinate. The file is passed zero-based and the
// rank as written, so "e3" becomes file 4, rank 3. Nothing is range-checked: the argument must be
// a lower-case file letter followed by a rank digit.
COOR Sq(const char* sz) { return COORD_FROM_FILE_RANK(sz[0] - 'a', sz[1] - '0'); }

// Compares the signatures stored in the position with ones computed afresh, so a key that a move
// left stale, or applied twice, shows up as a mismatch.
bool SignaturesAgree(const POSITION* pos) {
  return pos->sigNonPawn == ComputeNonPawnSignature(pos) && pos->sigPawn == ComputePawnSignature(pos);
}

// ---------------------------------------------------------------- legality

struct LegalityCase {
  const char* szWhat;
  const char* szFen;
  // Coordinate text that FindMove looks up among the generated moves. Rows marked illegal must
  // therefore still be moves the generator emits; the refusal is expected from MakeMove.
  const char* szMove;
  bool fLegal;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as LegalityCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const LegalityCase& c, std::ostream* os) { *os << c.szWhat; }

// Most rows come in contrasting groups, so that a test that is too strict fails as surely as one
// that is too lax. In "e.p. opening a rank", b5xc6 empties both b5 and c5, and the rook on h5 then
// sees the king on a5; the next row adds a knight on e5, which still blocks the rank, and the same
// capture is legal.
const LegalityCase kLegalityCases[] = {
    // Castling: the rook's square and the king's target are tested, the
    // knight's square on the queen side is not.
    {"O-O through attacked f1", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1", false},
    {"O-O-O with f1 attacked", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1c1", true},
    {"O-O onto attacked g1", "4k3/8/8/8/8/7n/8/R3K2R w KQ - 0 1", "e1g1", false},
    {"O-O-O through attacked d1", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false},
    {"O-O with d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
    {"O-O-O onto attacked c1", "4k3/8/8/8/8/b7/8/R3K2R w KQ - 0 1", "e1c1", false},
    {"O-O-O with only b1 attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
    {"black O-O through attacked f8", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", false},
    {"black O-O-O with f8 attacked", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8c8", true},
    {"black O-O onto attacked g8", "r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8g8", false},
    {"black O-O-O through attacked d8", "r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", false},
    {"black O-O-O with only b8 attacked", "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true},
    // En passant empties two squares of the capturer's king's lines.
    {"e.p. opening a diagonal", "4k3/5b2/8/3pP3/8/8/K7/8 w - d6 0 1", "e5d6", false},
    {"e.p. opening a rank", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", false},
    {"e.p. with the rank still blocked", "8/8/8/KPp1n2r/8/8/8/4k3 w - c6 0 1", "b5c6", true},
    {"black e.p. opening a rank", "4K3/8/8/8/R2Pp2k/8/8/8 b - d3 0 1", "e4d3", false},
    // Pins.
    {"pinned rook along the pin", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", true},
    {"pinned rook takes the pinner", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e7", true},
    {"pinned rook leaves the pin", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", false},
    {"pinned bishop along the pin", "4k3/8/8/7b/8/8/4B3/3K4 w - - 0 1", "e2g4", true},
    {"pinned bishop takes the pinner", "4k3/8/8/7b/8/8/4B3/3K4 w - - 0 1", "e2h5", true},
    {"pinned bishop leaves the pin", "4k3/8/8/7b/8/8/4B3/3K4 w - - 0 1", "e2d3", false},
    {"pawn pinned on a file pushes", "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", true},
    {"pawn pinned on a file captures", "4k3/4r3/8/8/8/3b4/4P3/4K3 w - - 0 1", "e2d3", false},
    {"king steps next to the enemy king", "8/8/8/8/8/4k3/8/4K3 w - - 0 1", "e1e2", false},
    {"king steps along a rook's line", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", false},
};

class MakeMoveLegality : public ::testing::TestWithParam<LegalityCase> {};

// Runs one row through make and, if the move is accepted, unmake. Both outcomes must end with the
// ply and the position exactly as they started.
TEST_P(MakeMoveLegality, RefusesExactlyTheIllegalMoves) {
  const LegalityCase& c = GetParam();
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  const MOVE mv = FindMove(ctx.get(), c.szMove);
  // A zero move is the null move, which MakeMove can accept, so a mistyped case must stop here
  // instead of being tested as a pass.
  ASSERT_NE(mv.uMove, 0u) << c.szMove << " not generated";
  POSITION before;
  // Copied as raw bytes because the check at the end is a memcmp: a plain assignment need not
  // carry over padding bytes, and these would then differ for no real reason.
  std::memcpy(&before, &ctx->sPosition, sizeof(POSITION));

  const FLAG fLegal = MakeMove(ctx.get(), mv);
  EXPECT_EQ(fLegal != 0, c.fLegal);
  // Only an accepted move is unmade. A refused one is expected to have left ply 0 in place
  // already, so there is nothing to take back.
  if (fLegal) {
    EXPECT_EQ(ctx->uPly, 1u);
    EXPECT_TRUE(SignaturesAgree(&ctx->sPosition));
    UnmakeMove(ctx.get(), mv);
  }
  // Refused or taken back: the position is as it was.
  EXPECT_EQ(ctx->uPly, 0u);
  // The byte comparison also covers piece-list order, counts and signatures, which a look at the
  // squares alone would miss.
  EXPECT_EQ(std::memcmp(&before, &ctx->sPosition, sizeof(POSITION)), 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, MakeMoveLegality, ::testing::ValuesIn(kLegalityCases));

// ---------------------------------------------------------------- en-passant square

struct EpCase {
  const char* szFen;
  const char* szMove;
  // The square passed over, or ILLEGAL_COORD when no enemy pawn stands beside the landing square.
  // A black pawn on f4 makes e2e4 record e3; one on f3 does not, since it cannot capture en
  // passant there.
  COOR cExpected;
};

// Test names show the case, not a byte dump of it.
void PrintTo(const EpCase& c, std::ostream* os) { *os << c.szMove; }

class DoublePush : public ::testing::TestWithParam<EpCase> {};

TEST_P(DoublePush, SetsTheEnPassantSquareOnlyForAnAdjacentEnemyPawn) {
  const EpCase& c = GetParam();
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  const MOVE mv = FindMove(ctx.get(), c.szMove);
  ASSERT_NE(mv.uMove, 0u);
  ASSERT_TRUE(MakeMove(ctx.get(), mv));
  EXPECT_EQ(ctx->sPosition.cEpSquare, c.cExpected);
  // The FENs start the counter at 7, so a zero here proves that the pawn move reset it.
  EXPECT_EQ(ctx->sPosition.uFifty, 0u);
  // The en-passant key (or the no-square key) is in the signature.
  EXPECT_TRUE(SignaturesAgree(&ctx->sPosition));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, DoublePush,
    ::testing::Values(EpCase{"4k3/8/8/8/5p2/8/4P3/4K3 w - - 7 1", "e2e4", Sq("e3")},
                      EpCase{"4k3/8/8/8/3p4/8/4P3/4K3 w - - 7 1", "e2e4", Sq("e3")},
                      EpCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 7 1", "e2e4", ILLEGAL_COORD},
                      EpCase{"4k3/8/8/8/8/5p2/4P3/4K3 w - - 7 1", "e2e4", ILLEGAL_COORD},
                      // Beside the h-file is no square: a pawn on a4 is not next to h4.
                      EpCase{"4k3/8/8/8/p7/8/7P/4K3 w - - 7 1", "h2h4", ILLEGAL_COORD},
                      EpCase{"4k3/3p4/8/4P3/8/8/8/4K3 b - - 7 1", "d7d5", Sq("d6")},
                      // A new double push replaces an old en-passant square.
                      EpCase{"4k3/3p4/8/4P3/5pP1/8/8/4K3 b - g3 7 1", "d7d5", Sq("d6")}));

// ---------------------------------------------------------------- special moves

class MakeMoveEffects : public ::testing::Test {};

TEST_F(MakeMoveEffects, CastlingMovesTheRookClearsRightsAndResetsFifty) {
  ContextPtr ctx = NewContext("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10");
  ASSERT_NE(ctx, nullptr);
  const MOVE mv = FindMove(ctx.get(), "e1g1");
  // Compares the whole move word, flags included, with the castling constant, not just the from
  // and to squares.
  ASSERT_EQ(mv.uMove, WHITE_OO_MOVE);
  ASSERT_TRUE(MakeMove(ctx.get(), mv));
  const POSITION& pos = ctx->sPosition;
  EXPECT_EQ(pos.rgSquare[G1].pPiece, static_cast<PIECE>(WHITE_KING));
  EXPECT_EQ(pos.rgSquare[F1].pPiece, static_cast<PIECE>(WHITE_ROOK));
  EXPECT_EQ(pos.rgSquare[H1].pPiece, static_cast<PIECE>(EMPTY));
  // Entry 0 of the piece list is the king's and must follow it to g1.
  EXPECT_EQ(pos.cNonPawns[WHITE][0], static_cast<COOR>(G1));
  // Both white rights go at once, while black's two stay untouched.
  EXPECT_EQ(pos.bvCastleInfo, static_cast<BITV>(BLACK_CAN_CASTLE));
  EXPECT_EQ(pos.fCastled[WHITE], 1u);
  // The FEN sets the counter to 5. Castling resets it here, although it is neither a capture nor a
  // pawn move.
  EXPECT_EQ(pos.uFifty, 0u);
  EXPECT_TRUE(SignaturesAgree(&pos));
}

TEST_F(MakeMoveEffects, NullMoveCountsAPlyAndDropsTheEnPassantSquare) {
  ContextPtr ctx = NewContext("4k3/8/8/8/4Pp2/8/8/4K3 b - e3 3 1");
  ASSERT_NE(ctx, nullptr);
  // Makes sure the FEN reader kept the e3 square; otherwise the later check that the null move
  // drops it would prove nothing.
  ASSERT_EQ(ctx->sPosition.cEpSquare, static_cast<COOR>(Sq("e3")));
  POSITION before;
  std::memcpy(&before, &ctx->sPosition, sizeof(POSITION));
  // Set on the parent's record before the move, so that finding it in record 1 afterwards shows it
  // was passed down.
  ctx->rgPlyInfo[0].fInQsearch = 1;

  ASSERT_TRUE(MakeMove(ctx.get(), MOVE{0}));
  // The null move counts as a reversible ply: 3 becomes 4.
  EXPECT_EQ(ctx->sPosition.uFifty, 4u);
  EXPECT_EQ(ctx->sPosition.cEpSquare, static_cast<COOR>(ILLEGAL_COORD));
  EXPECT_EQ(ctx->sPosition.uToMove, static_cast<ULONG>(WHITE));
  EXPECT_TRUE(SignaturesAgree(&ctx->sPosition));
  // The ply record holds the undo data; the child inherits the marker.
  EXPECT_EQ(ctx->rgPlyInfo[0].sig, before.sigNonPawn ^ before.sigPawn);
  EXPECT_EQ(ctx->rgPlyInfo[0].mv.uMove, 0u);
  EXPECT_EQ(ctx->rgPlyInfo[1].fInQsearch, 1u);

  UnmakeMove(ctx.get(), MOVE{0});
  EXPECT_EQ(ctx->uPly, 0u);
  // Only the position is compared. The ply records lie outside it and may keep what the null move
  // wrote.
  EXPECT_EQ(std::memcmp(&before, &ctx->sPosition, sizeof(POSITION)), 0);
}

TEST_F(MakeMoveEffects, PromotionCaptureOnARookSquareClearsThatRight) {
  ContextPtr ctx = NewContext("r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1");
  ASSERT_NE(ctx, nullptr);
  POSITION before;
  std::memcpy(&before, &ctx->sPosition, sizeof(POSITION));
  const MOVE mv = FindMove(ctx.get(), "b7a8q");
  ASSERT_NE(mv.uMove, 0u);
  ASSERT_TRUE(MakeMove(ctx.get(), mv));
  const POSITION& pos = ctx->sPosition;
  // Neither the black king nor a rook has moved; the long right is lost because the rook on a8 was
  // captured. The rook on h8 keeps the short one.
  EXPECT_EQ(pos.bvCastleInfo, static_cast<BITV>(BLACK_CAN_CASTLE_SHORT));
  EXPECT_EQ(pos.rgSquare[Sq("a8")].pPiece, static_cast<PIECE>(WHITE_QUEEN));
  EXPECT_EQ(pos.uPawnCount[WHITE], 0u);
  EXPECT_EQ(pos.uNonPawnCount[WHITE][QUEEN], 1u);
  // Index 0 holds the total of all non-pawns, here the king and the new queen, while the other
  // indices count by piece type.
  EXPECT_EQ(pos.uNonPawnCount[WHITE][0], 2u);
  EXPECT_EQ(pos.uNonPawnCount[BLACK][ROOK], 1u);
  // The king's value is part of this sum, so it is king plus queen.
  EXPECT_EQ(pos.uNonPawnMaterial[WHITE], 32767u + 975u);
  // White gains a queen (975), gives up the pawn (100) and wins a rook (500), a swing of +1375.
  // Black's balance must be the exact negative.
  EXPECT_EQ(pos.iMaterialBalance[WHITE], before.iMaterialBalance[WHITE] + 975 - 100 + 500);
  EXPECT_EQ(pos.iMaterialBalance[BLACK], -pos.iMaterialBalance[WHITE]);
  EXPECT_TRUE(SignaturesAgree(&pos));
  UnmakeMove(ctx.get(), mv);
  EXPECT_EQ(std::memcmp(&before, &ctx->sPosition, sizeof(POSITION)), 0);
}

TEST_F(MakeMoveEffects, BishopPromotionCountsItsSquareColour) {
  // c8 is light, d8 dark.
  for (const auto& [szMove, uLight] : {std::pair{"c7c8b", 1u}, std::pair{"d7d8b", 0u}}) {
    ContextPtr ctx = NewContext("7k/2PP4/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_NE(ctx, nullptr);
    const MOVE mv = FindMove(ctx.get(), szMove);
    ASSERT_TRUE(MakeMove(ctx.get(), mv)) << szMove;
    // Despite the colour in its name, this counter is about the square, not the side: a white
    // bishop on c8 counts 1, one on d8 counts 0.
    EXPECT_EQ(ctx->sPosition.uWhiteSqBishopCount[WHITE], uLight) << szMove;
    EXPECT_EQ(ctx->sPosition.uNonPawnCount[WHITE][BISHOP], 1u);
  }
}

// The move is still generated, so the refusal has to come from MakeMove, and it must leave no
// trace in the position.
TEST_F(MakeMoveEffects, PromotionIsRefusedWhenThePieceListIsFull) {
  // King and fifteen knights fill all sixteen list entries.  With the pawn
  // that is one man more than the FEN reader takes, so the fifteenth knight
  // is added to the board by hand.
  POSITION pos{};
  ASSERT_TRUE(FenToPosition(&pos, "4k3/1P6/8/8/8/8/NNNNNNN1/NNNNKNNN w - - 0 1"));
  const COOR cH2 = Sq("h2");
  pos.rgSquare[cH2].pPiece = WHITE_KNIGHT;
  // The index is taken before the count grows. King and fourteen knights fill entries 0 to 14, so
  // this knight gets entry 15 and the next line raises the total to 16. Square and list must point
  // at each other.
  pos.rgSquare[cH2].uIndex = pos.uNonPawnCount[WHITE][0];
  pos.cNonPawns[WHITE][pos.uNonPawnCount[WHITE][0]++] = cH2;
  pos.uNonPawnCount[WHITE][KNIGHT]++;
  pos.uNonPawnMaterial[WHITE] += PIECE_VALUE(WHITE_KNIGHT);
  pos.iMaterialBalance[WHITE] += static_cast<INT>(PIECE_VALUE(WHITE_KNIGHT));
  pos.iMaterialBalance[BLACK] -= static_cast<INT>(PIECE_VALUE(WHITE_KNIGHT));
  // The board was edited directly, so the stored signature no longer fits and is recomputed once
  // the knight is in place.
  pos.sigNonPawn = ComputeNonPawnSignature(&pos);
  ContextPtr full = board_test::AllocateContext();
  InitializeSearcherContext(&pos, full.get());
  ASSERT_EQ(full->sPosition.uNonPawnCount[WHITE][0], 16u);
  POSITION before;
  std::memcpy(&before, &full->sPosition, sizeof(POSITION));
  const MOVE mv = FindMove(full.get(), "b7b8q");
  ASSERT_NE(mv.uMove, 0u);
  EXPECT_FALSE(MakeMove(full.get(), mv));
  EXPECT_EQ(std::memcmp(&before, &full->sPosition, sizeof(POSITION)), 0);

  // With one entry free the promotion stands.
  ContextPtr room = NewContext("4k3/1P6/8/8/8/8/NNNNNNN1/NNNNKNNN w - - 0 1");
  ASSERT_NE(room, nullptr);
  // Fifteen entries are in use here, and the new queen takes the sixteenth and last.
  EXPECT_TRUE(MakeMove(room.get(), FindMove(room.get(), "b7b8q")));
  EXPECT_EQ(room->sPosition.uNonPawnCount[WHITE][0], 16u);
}

TEST_F(MakeMoveEffects, UnmakeAfterACaptureRestoresThePieceLists) {
  // Black's list is K e8, R a8, B c8, B f8, N g8, R h8: the bishop taken
  // on c8 leaves a hole in the middle that the last entry fills.
  ContextPtr ctx = NewContext("r1b1kbnr/8/8/8/8/8/8/2R1K3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  POSITION before;
  std::memcpy(&before, &ctx->sPosition, sizeof(POSITION));
  // Pins down the list order that the rest of the test relies on: e8, a8, c8, f8, g8, h8 are
  // entries 0 to 5.
  ASSERT_EQ(before.rgSquare[Sq("c8")].uIndex, 2u);
  const MOVE mv = FindMove(ctx.get(), "c1c8");
  ASSERT_EQ(mv.pCaptured, static_cast<UCHAR>(BLACK_BISHOP));
  ASSERT_TRUE(MakeMove(ctx.get(), mv));
  EXPECT_EQ(ctx->sPosition.uNonPawnCount[BLACK][0], 5u);
  // The last entry, h8 at 5, moves into the gap at 2. The square's own index has to change with
  // it, or later moves of that rook would update the wrong entry.
  EXPECT_EQ(ctx->sPosition.cNonPawns[BLACK][2], static_cast<COOR>(H8));
  EXPECT_EQ(ctx->sPosition.rgSquare[H8].uIndex, 2u);
  // One more capture and its undo inside, then the first undo.
  const MOVE reply = FindMove(ctx.get(), "e8d7");
  // The rook on c8 gives check, and the king steps out of it to d7.
  ASSERT_TRUE(MakeMove(ctx.get(), reply));
  const MOVE rxa8 = FindMove(ctx.get(), "c8a8");
  // A second capture, of entry 1, shuffles the already shortened list again, so the undo has to
  // reverse two nested fillings.
  ASSERT_TRUE(MakeMove(ctx.get(), rxa8));
  // Moves are taken back in the reverse order of making, since each undo relies on the list as its
  // own move left it.
  UnmakeMove(ctx.get(), rxa8);
  UnmakeMove(ctx.get(), reply);
  UnmakeMove(ctx.get(), mv);
  // The bishop must return to entry 2 and the h8 rook to entry 5; the same pieces in another order
  // would fail the byte comparison.
  EXPECT_EQ(ctx->sPosition.rgSquare[Sq("c8")].uIndex, 2u);
  EXPECT_EQ(std::memcmp(&before, &ctx->sPosition, sizeof(POSITION)), 0);
}

// ---------------------------------------------------------------- attack tests

TEST(IsAttacked, CountsAPinnedPieceAndSeesThroughNothing) {
  ContextPtr ctx = NewContext("4k3/4n3/8/8/8/8/8/4R1K1 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  const POSITION* pos = &ctx->sPosition;
  // The knight on e7 is pinned to its king and still attacks d5.
  EXPECT_TRUE(IsAttacked(Sq("d5"), pos, BLACK));
  // The rook's file ends at the knight.
  EXPECT_TRUE(IsAttacked(Sq("e7"), pos, WHITE));
  // The knight on e7 shields the king from the rook on e1, so e8 is not attacked and InCheck must
  // agree.
  EXPECT_FALSE(IsAttacked(Sq("e8"), pos, WHITE));
  EXPECT_FALSE(InCheck(pos, BLACK));
  // Pawns attack diagonally forward only.
  ContextPtr pawns = NewContext("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  ASSERT_NE(pawns, nullptr);
  EXPECT_TRUE(IsAttacked(Sq("d5"), &pawns->sPosition, WHITE));
  EXPECT_TRUE(IsAttacked(Sq("e4"), &pawns->sPosition, BLACK));
  // e5 lies straight ahead of the e4 pawn and d3 diagonally behind it; neither is attacked.
  EXPECT_FALSE(IsAttacked(Sq("e5"), &pawns->sPosition, WHITE));
  EXPECT_FALSE(IsAttacked(Sq("d3"), &pawns->sPosition, WHITE));
}

// ---------------------------------------------------------------- context set-up

TEST(SearcherContext, PrepareZeroesEverythingAndSeedsTheStamps) {
  perft::EnsureBoardTables();
  ContextPtr ctx(static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT))));
  // Fills the block with a non-zero pattern first, so that a field the set-up forgets is not
  // hidden by memory that happened to arrive zeroed.
  std::memset(static_cast<void*>(ctx.get()), 0x5A, sizeof(SEARCHER_THREAD_CONTEXT));
  PrepareSearcherContext(nullptr, ctx.get());
  EXPECT_EQ(ctx->uPly, 0u);
  EXPECT_EQ(ctx->iPositional, 133);
  const POSITION zero{};
  EXPECT_EQ(std::memcmp(&zero, &ctx->sPosition, sizeof(POSITION)), 0);
  for (ULONG u = 0; u < MAX_PLY_PER_SEARCH; u++) {
    // Stamps start at 1 and lie 0x28F5C28 apart: ply 0 has 1, ply 1 has 0x28F5C29, ply 2 has
    // 0x51EB851. The index is widened to 64 bits before multiplying so that the product cannot
    // wrap.
    EXPECT_EQ(ctx->sMoveStack.uUnblockedStamp[u], 1 + UINT64{u} * 0x28F5C28u);
  }
  // The last entry is sampled, to show that the clearing reached the end of the table.
  EXPECT_EQ(ctx->rgEvalHash[EVAL_HASH_ENTRIES - 1].sig, 0u);
  EXPECT_EQ(ctx->szLastPv[255], 0);
}

TEST(SearcherContext, LightAndReInitialisersKeepWhatTheyMust) {
  ContextPtr ctx = NewContext("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  POSITION pos;
  std::memcpy(&pos, &ctx->sPosition, sizeof(POSITION));
  // Leaves a recognisable mark in each area, so that the checks below can tell what each
  // initialiser clears and what it keeps.
  ctx->mvKiller[3][1].uMove = 0x1234;
  ctx->rgEvalHash[77].sig = 0xABCDEF;
  ctx->sCounters.uNodeCount = 99;
  ctx->rgPlyInfo[5].mvBest.uMove = 7;
  ctx->uPly = 5;

  // With a null position the current one stays. Ply and counters go back to zero, while the
  // evaluation hash and the ply records survive.
  ReInitializeSearcherContext(nullptr, ctx.get());
  EXPECT_EQ(ctx->uPly, 0u);
  EXPECT_EQ(ctx->sCounters.uNodeCount, 0u);
  EXPECT_EQ(ctx->rgEvalHash[77].sig, 0xABCDEFu);
  EXPECT_EQ(ctx->rgPlyInfo[5].mvBest.uMove, 7u);
  EXPECT_EQ(std::memcmp(&pos, &ctx->sPosition, sizeof(POSITION)), 0);

  // Runs on the same context, so the mark in ply record 5 is still there for this call to clear.
  // That is why the lighter call comes first.
  InitializeSearcherContext(&pos, ctx.get());
  EXPECT_EQ(ctx->rgPlyInfo[5].mvBest.uMove, 0u);  // ply records are cleared
  EXPECT_EQ(ctx->mvKiller[3][1].uMove, 0x1234u);  // killers and caches are not
  EXPECT_EQ(ctx->rgEvalHash[77].sig, 0xABCDEFu);
  EXPECT_EQ(ctx->sMoveStack.uUnblockedStamp[1], 1u + 0x28F5C28u);
}

}  // namespace
